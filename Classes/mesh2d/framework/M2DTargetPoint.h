// A point that follows a target (where the user drags to) with a limited speed and
// acceleration and slows down as it arrives, for turning a face and eyes toward a finger.
// Steps are measured in frames of 1/30 s on the runtime's user time. The time of the last
// step is shared by every target point: the first one stepped after a pause gets the whole
// elapsed time, the others of the same frame almost none.
#pragma once

#include <cstdint>

namespace mesh2d {
namespace framework {

class M2DTargetPoint {
public:
    static constexpr int FRAME_RATE = 30;
    // The top speed per frame, 4 units a second.
    static constexpr float MAX_V = 4.0f / FRAME_RATE;
    // Frames to reach the top speed (0.15 s).
    static constexpr float TIME_TO_MAX_SPEED_FRAMES = 0.15f * FRAME_RATE;

    M2DTargetPoint() {}
    virtual ~M2DTargetPoint() {}

    void set(float x, float y) {
        faceTargetX = x;
        faceTargetY = y;
    }
    // One step toward the target; the very first step of the process only takes the time.
    void update();
    float getX() const { return faceX; }
    float getY() const { return faceY; }

    // Forgets the shared time of the last step (tests).
    static void resetLastTime() { lastTimeMSec = 0; }

private:
    float faceTargetX = 0, faceTargetY = 0;
    float faceX = 0, faceY = 0;
    float faceVX = 0, faceVY = 0;

    static int64_t lastTimeMSec;
};

}  // namespace framework
}  // namespace mesh2d
