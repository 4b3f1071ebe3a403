/*
 * Inverts 4x4 matrices by cofactor expansion and finds the upright box around a transformed
 * rectangle. The invertibility test and the inverse itself both run the same expansion and compare
 * the determinant with the same cut-off of 1e-12, so a change to one limit has to be made in the
 * other. The bounds function needs no inverse: it pushes the corners through the matrix and keeps
 * the extremes.
 */
#include "math/Math.h"

#include <algorithm>

namespace vantor {
namespace {
// Cofactor expansion of a 4x4 matrix; returns the determinant and fills inv (unscaled).
float adjugate(const float* a, float* inv) {
    // Each entry is a signed 3x3 minor, already placed in transposed position, so inv only needs
    // dividing by the determinant. The input and output arrays must not overlap, because later
    // entries still read a.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // inv[0], inv[4], inv[8] and inv[12] are the cofactors of a[0] to a[3], so this sum reuses
    // finished work instead of expanding again.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}
} // namespace

bool Mat4::isInvertible() const {
    float inv[16];
    // The limit is absolute, not relative to the entries. With x and y scaled by 0.001 and z by 1,
    // the determinant is about 1e-6, which passes; a zero scale on one axis gives 0 and fails.
    return std::fabs(adjugate(m, inv)) > 1e-12f;
}

Mat4 Mat4::inverse() const {
    Mat4 r;
    float inv[16];
    float det = adjugate(m, inv);
    if (std::fabs(det) <= 1e-12f) return Mat4();
    // For scaling(2, 4), det is 8 and inv[0] is 4, so r.m[0] becomes 0.5.
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

Rect transformedBounds(const Mat4& t, const Rect& rect) {
    // Four corners are needed because a rotation can make a different one the extreme on each
    // side. Turning Rect(0, 0, 2, 1) by 90 degrees gives (0, 0), (0, 2), (-1, 0) and (-1, 2),
    // hence Rect(-1, 0, 1, 2), apart from rounding.
    const Vec2 corners[4] = {
        t.transformPoint(Vec2(rect.getMinX(), rect.getMinY())),
        t.transformPoint(Vec2(rect.getMaxX(), rect.getMinY())),
        t.transformPoint(Vec2(rect.getMinX(), rect.getMaxY())),
        t.transformPoint(Vec2(rect.getMaxX(), rect.getMaxY())),
    };
    // Starting from a real corner, not from 0, keeps the origin out of the box when the rectangle
    // lies far from it.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace vantor
