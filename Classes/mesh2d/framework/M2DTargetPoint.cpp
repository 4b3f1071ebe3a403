/*
 * Steers a point by bending its velocity toward the target, then capping the speed so that it can
 * brake in time. The velocity carries over between updates, so a new target turns the motion
 * gradually instead of restarting it.
 */
#include "framework/M2DTargetPoint.h"

#include <cmath>

#include "util/UtSystem.h"

namespace mesh2d {
namespace framework {

int64_t M2DTargetPoint::lastTimeMSec = 0;

void M2DTargetPoint::update() {
    const int64_t now = UtSystem::getUserTimeMSec();
    if (lastTimeMSec == 0) {
        lastTimeMSec = now;
        return;
    }
    const float frames = static_cast<float>(now - lastTimeMSec) * FRAME_RATE / 1000.0f;
    lastTimeMSec = now;

    // The largest velocity change in this step: 100 ms are 3 frames, giving 3 * 0.1333 / 4.5,
    // about 0.089.
    const float maxA = frames * MAX_V / TIME_TO_MAX_SPEED_FRAMES;
    const float dx = faceTargetX - faceX;
    const float dy = faceTargetY - faceY;
    // Leaves before d, which would be zero, is divided by; the shared time has already moved on.
    if (dx == 0 && dy == 0) return;

    const float d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const float wantVX = MAX_V * dx / d;
    const float wantVY = MAX_V * dy / d;
    float ax = wantVX - faceVX;
    float ay = wantVY - faceVY;
    const float a = static_cast<float>(std::sqrt(static_cast<double>(ax * ax + ay * ay)));
    if (a < -maxA || a > maxA) {
        ax *= maxA / a;
        ay *= maxA / a;
    }
    faceVX += ax;
    faceVY += ay;

    // The speed from which the point can still stop at the target.
    const float maxV = 0.5f * (static_cast<float>(std::sqrt(static_cast<double>(
                                   maxA * maxA + 16.0f * maxA * d - 8.0f * maxA * d))) -
                               maxA);
    // maxV solves v * (v + maxA) = 2 * maxA * d, the distance covered while losing maxA per step.
    const float v = static_cast<float>(std::sqrt(static_cast<double>(faceVX * faceVX + faceVY * faceVY)));
    if (v > maxV) {
        faceVX *= maxV / v;
        faceVY *= maxV / v;
    }
    faceX += faceVX;
    faceY += faceVY;
}

}  // namespace framework
}  // namespace mesh2d
