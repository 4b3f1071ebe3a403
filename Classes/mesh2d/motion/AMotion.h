// The base of everything a motion queue plays: fade-in and fade-out times, a weight, and
// the step that turns the time of a queue entry into a fade weight before the motion
// itself changes the model.
#pragma once

#include <cstdint>
#include <memory>

#include "memory/LDObject.h"

namespace mesh2d {

class AMesh2DModel;
class AMotion;
class MotionQueueEnt;

// What a motion shares with the queue entries that play it without owning it. An entry
// reads only this, never the motion itself: the motion may have been deleted first.
struct MotionPlayState {
    AMotion* motion = nullptr;  // null once the motion is gone
    int entries = 0;            // non-owning entries playing it
    bool released = false;      // its owner let go of it while entries played it
};

class AMotion : public LDObject {
public:
    AMotion() {}
    ~AMotion() override;
    // A motion is one object that queue entries point at: it is never copied.
    AMotion(const AMotion&) = delete;
    AMotion& operator=(const AMotion&) = delete;

    // The length of one play in milliseconds; -1 for a motion without an end of its own.
    virtual int getDurationMSec() { return -1; }
    virtual int getLoopDurationMSec() { return -1; }
    // Applies the motion at timeMSec with the entry's current weight.
    virtual void updateParamExe(AMesh2DModel* model, int64_t timeMSec, float weight, MotionQueueEnt* entry) = 0;

    // Advances one queue entry: starts it on its first call, computes the fade weight at
    // the user time now, applies the motion and marks the entry finished once its end
    // time has passed. Does nothing for an entry that is unavailable or finished.
    void updateParam(AMesh2DModel* model, MotionQueueEnt* entry);

    void setFadeIn(int msec) { fadeInMSec = msec; }
    void setFadeOut(int msec) { fadeOutMSec = msec; }
    int getFadeIn() const { return fadeInMSec; }
    int getFadeOut() const { return fadeOutMSec; }
    void setWeight(float w) { weight = w; }
    float getWeight() const { return weight; }
    void setOffsetMSec(int msec) { offsetMSec = msec; }
    int getOffsetMSec() const { return offsetMSec; }

    // A cubic easing from 0 to 1 over totalTime, accelerating for accelTime.
    static float getEasing(float time, float totalTime, float accelTime);

    // For an owner letting go of a motion (a reload replacing it): deletes it at once, or,
    // while queue entries that do not own it still play it, when the last of them goes.
    // Null does nothing. The caller must not use the motion afterwards.
    static void releaseWhenUnplayed(AMotion* motion);
    // Queue entries playing this motion without owning it.
    int getPlayingEntryCount() const { return playState ? playState->entries : 0; }

    // A motion parsed once and played by many models (M2DFileCache): no queue entry owns
    // it, whatever its auto-delete says, and only the cache lets go of it.
    bool isShared() const { return shared; }
    void setShared(bool on) { shared = on; }

protected:
    // The motion-level fade factors of an entry at now: 1 for a fade time of 0 (and for
    // the fade-out of an entry without an end time).
    float fadeInFactor(const MotionQueueEnt* entry, int64_t now) const;
    float fadeOutFactor(const MotionQueueEnt* entry, int64_t now) const;

    int fadeInMSec = 1000;
    int fadeOutMSec = 1000;
    float weight = 1.0f;
    int offsetMSec = 0;

private:
    bool shared = false;
    // Made by the first non-owning entry (MotionQueueEnt), which counts itself in and out.
    friend class MotionQueueEnt;
    std::shared_ptr<MotionPlayState> playState;
};

}  // namespace mesh2d
