/*
 * Drives a queue entry through one play: updateParam stamps its times on the first call, combines
 * the fades into a weight and passes that to the motion's own updateParamExe. The remaining code
 * settles a motion's lifetime against entries that still play it, through the shared playState.
 */
#include "motion/AMotion.h"

#include "motion/MotionQueueEnt.h"
#include "util/UtMath.h"
#include "util/UtSystem.h"

namespace mesh2d {

float AMotion::fadeInFactor(const MotionQueueEnt* entry, int64_t now) const {
    if (fadeInMSec == 0) return 1;
    return UtMotion::getEasingSine(static_cast<float>(now - entry->getFadeInStartTimeMSec()) / static_cast<float>(fadeInMSec));
}

float AMotion::fadeOutFactor(const MotionQueueEnt* entry, int64_t now) const {
    if (fadeOutMSec == 0 || entry->getEndTimeMSec() < 0) return 1;
    // Counts down to the end: with a 1000 ms fade and 250 ms left, the easing receives 0.25.
    return UtMotion::getEasingSine(static_cast<float>(entry->getEndTimeMSec() - now) / static_cast<float>(fadeOutMSec));
}

void AMotion::updateParam(AMesh2DModel* model, MotionQueueEnt* entry) {
    if (!entry->isAvailable() || entry->isFinished()) return;
    const int64_t now = UtSystem::getUserTimeMSec();
    if (!entry->isStarted()) {
        entry->setStarted(true);
        // The offset moves the start into the past, so a 1000 ms motion with offset 200 ends 800
        // ms from now, while its fade-in still begins now.
        entry->setStartTimeMSec(now - offsetMSec);
        entry->setFadeInStartTimeMSec(now);
        if (entry->getEndTimeMSec() < 0) {
            const int duration = getDurationMSec();
            entry->setEndTimeMSec(duration > 0 ? entry->getStartTimeMSec() + duration : -1);
        }
    }
    const float w = weight * fadeInFactor(entry, now) * fadeOutFactor(entry, now);
    entry->setLastUpdate(now, w);
    updateParamExe(model, now, w, entry);
    // Tested after applying, so the first update past the end still reaches the model.
    if (entry->getEndTimeMSec() > 0 && now > entry->getEndTimeMSec()) entry->setFinished(true);
}

AMotion::~AMotion() {
    // Entries may outlive the motion; clearing the pointer tells them it is gone.
    if (playState) playState->motion = nullptr;
}

void AMotion::releaseWhenUnplayed(AMotion* motion) {
    if (!motion) return;
    if (motion->playState && motion->playState->entries > 0) {
        motion->playState->released = true;
    } else {
        delete motion;
    }
}

float AMotion::getEasing(float time, float totalTime, float accelTime) {
    const float t = time / totalTime;
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float c = accelTime / totalTime;
    const float d = 1 - c;
    const float e = 1 - d * d;
    const float p1 = d * 0.333333f * e + (c * 0.666666f + d * 0.333333f) * (1 - e);
    const float p2 = (c + d * 0.666666f) * e + (c * 0.333333f + d * 0.666666f) * (1 - e);
    // These are the coefficients of a cubic Bezier from 0 to 1 with inner values p1 and p2; at t =
    // 1 they add up to exactly 1.
    const float a = 1 - 3 * p2 + 3 * p1;
    const float b = 3 * p2 - 6 * p1;
    return a * t * t * t + b * t * t + 3 * p1 * t;
}

}  // namespace mesh2d
