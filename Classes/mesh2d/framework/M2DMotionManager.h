// The motion queue of one model with priorities and a base motion.
//
// Priorities keep a motion of low importance from interrupting one of higher importance:
// a caller asks reserveMotion(priority) before it spends time loading a motion, and starts
// it with startMotionPrio only when the reservation was granted. The current priority
// falls back to 0 in the first update in which nothing plays any more.
//
// The base motion is the one setMotion set last: whenever its entry has ended, the next
// update starts it again (which fades out everything still playing). The manager does not
// own it, so the caller keeps it alive while it is the base motion; for the same reason a
// base motion cannot be handed over with auto-delete (the queue would delete it when its
// entry ends and the restart would use it again): setMotion refuses that.
#pragma once

#include "motion/MotionQueueManager.h"

namespace mesh2d {

class AMesh2DModel;
class AMotion;

namespace framework {

class M2DMotionManager : public MotionQueueManager {
public:
    M2DMotionManager() {}
    ~M2DMotionManager() override {}

    int getCurrentPriority() const { return currentPriority; }
    int getReservePriority() const { return reservePriority; }
    // Sets the reservation without a test.
    void setReservePriority(int priority) { reservePriority = priority; }
    // Reserves the priority unless a reservation or the motion playing has at least it.
    bool reserveMotion(int priority);
    // Starts the motion with the priority (using up a reservation of that priority); -1 for
    // a null motion. Does not test the priority: reserve first.
    int startMotionPrio(AMotion* motion, bool autoDelete, int priority);
    // Starts the motion as the base motion and returns its entry number. Refused (-1,
    // nothing started, the base motion unchanged, the motion still the caller's) with
    // autoDelete; a null motion gives -1 and disables the restart.
    int setMotion(AMotion* motion, bool autoDelete);
    AMotion* getBaseMotion() const { return baseMotion; }
    int getBaseMotionEntNo() const { return baseMotionEntNo; }

    // Advances the queue, resets the priority once nothing plays and restarts the base
    // motion when its entry has ended. Returns what the queue's update returned.
    bool updateParam(AMesh2DModel* model);

private:
    int currentPriority = 0;
    int reservePriority = 0;
    AMotion* baseMotion = nullptr;
    int baseMotionEntNo = 0;
};

}  // namespace framework
}  // namespace mesh2d
