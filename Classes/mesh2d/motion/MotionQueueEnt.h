// One playing motion of a motion queue: when it started, when it ends, and whether the
// queue deletes its motion with it. An entry that does not own its motion counts itself
// in the motion's play state, so that an owner letting go of the motion meanwhile
// (AMotion::releaseWhenUnplayed) leaves it to the last such entry to delete; a motion
// deleted outright before its entries is never touched by them. A shared motion
// (AMotion::isShared) is never owned by an entry: auto-delete is dropped for it.
#pragma once

#include <cstdint>
#include <memory>

#include "memory/LDObject.h"

namespace mesh2d {

class AMotion;
struct MotionPlayState;

class MotionQueueEnt : public LDObject {
public:
    MotionQueueEnt(AMotion* motion, bool autoDelete);
    // Deletes the motion when the entry was made with auto-delete, or when its owner let
    // go of it and this was the last entry playing it.
    ~MotionQueueEnt() override;

    MotionQueueEnt(const MotionQueueEnt&) = delete;
    MotionQueueEnt& operator=(const MotionQueueEnt&) = delete;

    // Ends the entry fadeOutMSec from the user time now; never postpones an end it has.
    void startFadeout(int64_t fadeOutMSec);

    AMotion* getMotion() const { return motion; }
    bool isAutoDelete() const { return autoDelete; }
    bool isAvailable() const { return available; }
    void setAvailable(bool on) { available = on; }
    bool isFinished() const { return finished; }
    void setFinished(bool on) { finished = on; }
    bool isStarted() const { return started; }
    void setStarted(bool on) { started = on; }
    int64_t getStartTimeMSec() const { return startTimeMSec; }
    void setStartTimeMSec(int64_t t) { startTimeMSec = t; }
    int64_t getFadeInStartTimeMSec() const { return fadeInStartTimeMSec; }
    void setFadeInStartTimeMSec(int64_t t) { fadeInStartTimeMSec = t; }
    // -1 when the entry has no end time.
    int64_t getEndTimeMSec() const { return endTimeMSec; }
    void setEndTimeMSec(int64_t t) { endTimeMSec = t; }
    int getMotionQueueEntNo() const { return motionQueueEntNo; }
    int64_t getLastUpdateTimeMSec() const { return lastUpdateTimeMSec; }
    float getLastWeight() const { return lastWeight; }
    void setLastUpdate(int64_t t, float w) {
        lastUpdateTimeMSec = t;
        lastWeight = w;
    }

    // Numbers the entries of the whole process. The counter starts at 0 and the first
    // entry gets 1: the motion manager reads a base entry number of 0 as "none", so an
    // entry numbered 0 would be a base motion that never restarts.
    static int static_motionQueueEntNo;

private:
    bool autoDelete;
    AMotion* motion;
    std::shared_ptr<MotionPlayState> playState;  // shared with the motion when not owning it
    bool available = true;
    bool finished = false;
    bool started = false;
    int64_t startTimeMSec = -1;
    int64_t fadeInStartTimeMSec = 0;
    int64_t endTimeMSec = -1;
    int motionQueueEntNo;
    int64_t lastUpdateTimeMSec = 0;
    float lastWeight = 0;
};

}  // namespace mesh2d
