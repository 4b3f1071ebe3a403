// Motion and pose files parsed once per content and shared by every model that loads the
// same bytes, as the model data of a file is (ModelFileCache): fifty avatars of one look
// hold one copy of their motions, not fifty.
//
// A shared motion is one object that every queue playing it points at. What the motion
// keeps of one play (the entry's start, fade and last weight) lives in the queue entry of
// each model; the motion's own fields are those of the file and of the fades it was asked
// for, the same for every model that shares it. A queue entry never deletes a shared
// motion (AMotion::isShared); it goes with its last release.
//
// A pose keeps the last update's time and model per model: every caller gets a pose of
// its own, copied from the one parse of the file.
//
// Main thread only. Entries made under other identifier tables (a runtime disposed and
// started again) are never handed out again.
#pragma once

namespace mesh2d {
class AMotion;
class Mesh2DMotion;
namespace framework {

class M2DPose;

class M2DFileCache {
public:
    // The looping motion of these bytes with these motion-level fades (milliseconds),
    // parsed on the first call and the same object for every later call with the same
    // bytes and fades until the last release. Null for no bytes. Each call is matched by
    // one releaseMotion.
    static Mesh2DMotion* acquireMotion(const void* bytes, int length, int fadeInMSec, int fadeOutMSec);
    // Gives one acquisition back; the last lets go of the motion once no queue entry plays
    // it (AMotion::releaseWhenUnplayed). Null, or a motion the cache did not hand out,
    // does nothing.
    static void releaseMotion(AMotion* motion);
    // A new pose that the caller owns and deletes, for these bytes; the file is parsed
    // once while any pose of it lives.
    static M2DPose* newPose(const void* bytes, int length);

    // Motions held (for tests).
    static int motionCount();
};

}  // namespace framework
}  // namespace mesh2d
