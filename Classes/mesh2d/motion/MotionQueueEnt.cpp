#include "motion/MotionQueueEnt.h"

#include "motion/AMotion.h"
#include "util/UtSystem.h"

namespace mesh2d {

int MotionQueueEnt::static_motionQueueEntNo = 0;

MotionQueueEnt::MotionQueueEnt(AMotion* motion, bool autoDelete)
    : autoDelete(autoDelete), motion(motion), motionQueueEntNo(++static_motionQueueEntNo) {}

MotionQueueEnt::~MotionQueueEnt() {
    if (autoDelete) delete motion;
}

void MotionQueueEnt::startFadeout(int64_t fadeOutMSec) {
    const int64_t t = UtSystem::getUserTimeMSec() + fadeOutMSec;
    if (endTimeMSec < 0 || t < endTimeMSec) endTimeMSec = t;
}

}  // namespace mesh2d
