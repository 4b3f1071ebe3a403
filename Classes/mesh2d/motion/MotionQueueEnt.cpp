/*
 * Ties a motion's lifetime to the entries playing it: an entry either deletes its motion with
 * itself or counts itself in a play state that the motion's other non-owning entries share.
 */
#include "motion/MotionQueueEnt.h"

#include "motion/AMotion.h"
#include "util/UtSystem.h"

namespace mesh2d {

int MotionQueueEnt::static_motionQueueEntNo = 0;

MotionQueueEnt::MotionQueueEnt(AMotion* motion, bool autoDelete)
    : autoDelete(autoDelete && !(motion && motion->isShared())), motion(motion), motionQueueEntNo(++static_motionQueueEntNo) {
    if (!motion || this->autoDelete) return;
    if (!motion->playState) {
        motion->playState = std::make_shared<MotionPlayState>();
        motion->playState->motion = motion;
    }
    playState = motion->playState;
    ++playState->entries;
}

MotionQueueEnt::~MotionQueueEnt() {
    if (autoDelete) {
        delete motion;
    } else if (playState && --playState->entries == 0 && playState->released && playState->motion) {
        // Its owner let go of it while this entry played it, and nothing plays it now.
        delete playState->motion;
    }
}

void MotionQueueEnt::startFadeout(int64_t fadeOutMSec) {
    // With an end at 1500 and a user time of 1000, a fade of 200 moves the end to 1200, while one
    // of 800 leaves it at 1500.
    const int64_t t = UtSystem::getUserTimeMSec() + fadeOutMSec;
    if (endTimeMSec < 0 || t < endTimeMSec) endTimeMSec = t;
}

}  // namespace mesh2d
