// The base of everything a motion queue plays: fade-in and fade-out times, a weight, and
// the step that turns the time of a queue entry into a fade weight before the motion
// itself changes the model.
#pragma once

#include <cstdint>

#include "memory/LDObject.h"

namespace mesh2d {

class AMesh2DModel;
class MotionQueueEnt;

class AMotion : public LDObject {
public:
    AMotion() {}
    ~AMotion() override {}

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

protected:
    // The motion-level fade factors of an entry at now: 1 for a fade time of 0 (and for
    // the fade-out of an entry without an end time).
    float fadeInFactor(const MotionQueueEnt* entry, int64_t now) const;
    float fadeOutFactor(const MotionQueueEnt* entry, int64_t now) const;

    int fadeInMSec = 1000;
    int fadeOutMSec = 1000;
    float weight = 1.0f;
    int offsetMSec = 0;
};

}  // namespace mesh2d
