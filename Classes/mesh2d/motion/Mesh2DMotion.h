// A keyframe motion read from .mtn text: parameter tracks with one value per frame at a
// frame rate, optional fades per track, played once or looping.
//
// The text, line by line ("\n" or "\r" ends a line):
//   # comment
//   $fps=30             frame rate, taken when 5 < fps < 121
//   $fadein=500         fade-in and fade-out of the motion in ms, taken when >= 0
//   $fadeout=500
//   $fadein:NAME=200    fade-in (or fade-out) of the track NAME only
//   NAME=0,1.5,3        a track: the values of frames 0, 1, 2, ...
//   VISIBLE:PARTS=1,0   a track that sets the parameter without blending
//   LAYOUT:X=0,0.1      a layout track (kept, never applied)
// Anything else on a line is passed over. A track without any value is dropped, so every
// kept track has at least one frame.
#pragma once

#include <cstdint>

#include "motion/AMotion.h"
#include "type/LDString.h"
#include "type/LDVector.h"

namespace mesh2d {

class MemoryHolderFixed;
class MemoryParam;
class Motion;

class Mesh2DMotion : public AMotion {
public:
    Mesh2DMotion();
    ~Mesh2DMotion() override;

    Mesh2DMotion(const Mesh2DMotion&) = delete;
    Mesh2DMotion& operator=(const Mesh2DMotion&) = delete;

    // A new motion from .mtn text, owned by the caller; never null for readable memory.
    static Mesh2DMotion* loadMotion(const void* bytes, int length);
    // The same from a file; null (and error 1001) when the file cannot be loaded.
    static Mesh2DMotion* loadMotion(const LDString& path);

    // -1 while looping: a looping motion has no end of its own.
    int getDurationMSec() override { return loop ? -1 : loopDurationMSec; }
    int getLoopDurationMSec() override { return loopDurationMSec; }
    void updateParamExe(AMesh2DModel* model, int64_t timeMSec, float weight, MotionQueueEnt* entry) override;

    void setLoop(bool on) { loop = on; }
    bool isLoop() const { return loop; }
    void setLoopFadeIn(bool on) { loopFadeIn = on; }
    bool isLoopFadeIn() const { return loopFadeIn; }

    // The fades of the first track of that name; setting does nothing without such a
    // track, reading gives -1.
    void setParamFadeIn(const LDString& paramName, int msec);
    void setParamFadeOut(const LDString& paramName, int msec);
    int getParamFadeIn(const LDString& paramName) const;
    int getParamFadeOut(const LDString& paramName) const;

    float getFps() const { return fps; }
    int getMaxLength() const { return maxLength; }
    int getMotionNo() const { return motionNo; }
    float getLastWeight() const { return lastWeight; }
    const LDVector<Motion*>& getMotions() const { return *motions; }
    void dump();

    static int static_motionNo;

private:
    Motion* findTrack(const LDString& paramName) const;
    void parse(const char* text, int length);

    LDVector<Motion*>* motions;
    float fps = 30;
    int maxLength = 0;
    int loopDurationMSec = -1;
    bool loop = false;
    bool loopFadeIn = true;
    int motionNo;
    float lastWeight = 0;
    MemoryParam* memoryParam;
    MemoryHolderFixed* memoryHolder;
};

}  // namespace mesh2d
