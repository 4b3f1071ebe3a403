// Angles, the sine easing and small float-array helpers.
#pragma once

#include <cstdarg>

namespace mesh2d {

class MemoryParam;

class UtMath {
public:
    static constexpr float RAD_TO_DEG_F = 57.29578f;
    static constexpr double RAD_TO_DEG_D = 57.29577951308232;
    static constexpr float DEG_TO_RAD_F = 0.017453292f;
    static constexpr double DEG_TO_RAD_D = 0.017453292519943295;

    // a - b brought into [-pi, pi].
    static double getAngleDiff(double a, double b);
    // The angle from q to p for the vectors p = (px, py) and q = (qx, qy).
    static double getAngleNotAbs(float px, float py, float qx, float qy);
    static float fsin(float x);
};

class UtMotion {
public:
    // 0 below 0, 1 above 1, else 0.5 - 0.5 cos(t * 3.1415).
    static float getEasingSine(float t);
};

class UtArray {
public:
    // count floats from param, filled from count double arguments.
    static float* floatArray(MemoryParam* param, int count, ...);
    static void dumpPoints(const float* points, int width, int height);
};

}  // namespace mesh2d
