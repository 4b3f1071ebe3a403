/*
 * Adds priorities and a restarting base motion to the motion queue.
 */
#include "framework/M2DMotionManager.h"

#include "util/UtDebug.h"

namespace mesh2d {
namespace framework {

bool M2DMotionManager::reserveMotion(int priority) {
    // An equal priority is refused too: with 2 reserved, 2 fails and 3 is granted.
    if (reservePriority >= priority || currentPriority >= priority) return false;
    reservePriority = priority;
    return true;
}

int M2DMotionManager::startMotionPrio(AMotion* motion, bool autoDelete, int priority) {
    if (priority == reservePriority) reservePriority = 0;
    currentPriority = priority;
    return startMotion(motion, autoDelete);
}

int M2DMotionManager::setMotion(AMotion* motion, bool autoDelete) {
    if (motion && autoDelete) {
        UtDebug::error("M2DMotionManager::setMotion() refused: a base motion is restarted and must not be auto-deleted");
        return -1;
    }
    baseMotion = motion;
    baseMotionEntNo = startMotion(motion, false);
    return baseMotionEntNo;
}

bool M2DMotionManager::updateParam(AMesh2DModel* model) {
    const bool updated = MotionQueueManager::updateParam(model);
    // This comes before the restart, which would make the queue busy again and leave the old
    // priority standing.
    if (isFinished()) currentPriority = 0;
    // Entry numbers of 0 or below mean there is no base motion to restart.
    if (baseMotionEntNo > 0 && isFinished(baseMotionEntNo)) setMotion(baseMotion, false);
    return updated;
}

}  // namespace framework
}  // namespace mesh2d
