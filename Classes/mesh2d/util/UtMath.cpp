/*
 * Small numeric helpers: angle differences, a sine ease, and float arrays built from variadic
 * arguments or printed through UtDebug.
 */
#include "util/UtMath.h"

#include <cmath>
#include <string>

#include "memory/UtMemory.h"
#include "util/UtDebug.h"

namespace mesh2d {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double UtMath::getAngleDiff(double a, double b) {
    // Whole turns are added or removed until the value is in range: a = 3 and b = -3 give 6, and
    // one turn off leaves about -0.283.
    double d = a - b;
    while (d < -kPi) d += 2 * kPi;
    while (d > kPi) d -= 2 * kPi;
    return d;
}

double UtMath::getAngleNotAbs(float px, float py, float qx, float qy) {
    return getAngleDiff(std::atan2(py, px), std::atan2(qy, qx));
}

float UtMath::fsin(float x) { return std::sin(x); }

float UtMotion::getEasingSine(float t) {
    if (t < 0) return 0;
    if (t > 1) return 1;
    const float factor = 3.1415f;
    return static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(t * factor)));
}

float* UtArray::floatArray(MemoryParam* param, int count, ...) {
    if (count <= 0) return nullptr;
    float* out = static_cast<float*>(UtMemory::malloc_exe(param, sizeof(float) * static_cast<size_t>(count)));
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        // A float passed through the ellipsis arrives as a double, so that type is read. When the
        // allocation failed, the arguments are still read and null is returned.
        double v = va_arg(args, double);
        if (out) out[i] = static_cast<float>(v);
    }
    va_end(args);
    return out;
}

void UtArray::dumpPoints(const float* points, int width, int height) {
    char cell[64];
    // Each row is a separate print, so the 255-byte cut applies to a row and not to the whole
    // grid.
    for (int y = 0; y < height; ++y) {
        std::string line;
        for (int x = 0; x < width; ++x) {
            const float* p = points + 2 * (y * width + x);
            std::snprintf(cell, sizeof cell, "(% 7.3f , % 7.3f) , ", p[0], p[1]);
            line += cell;
        }
        line += "\n";
        UtDebug::print("%s", line.c_str());
    }
}

}  // namespace mesh2d
