/*
 * Applies 2D affine transforms to packed points and blends two of them through their factors. The
 * matrix fields are public, and transform trusts the mode that update derives from them, so update
 * must follow any direct change. The constructors and setFactor call it themselves.
 */
#include "type/LDAffineTransform.h"

#include <cmath>

#include "util/UtDebug.h"

namespace mesh2d {

LDAffineTransform::LDAffineTransform() { update(); }

LDAffineTransform::LDAffineTransform(float m00, float m10, float m01, float m11, float m02, float m12)
    : m00(m00), m10(m10), m01(m01), m11(m11), m02(m02), m12(m12) {
    update();
}

void LDAffineTransform::update() {
    const bool translated = m02 != 0 || m12 != 0;
    if (m01 == 0 && m10 == 0) {
        if (m00 == 1 && m11 == 1) {
            mode = translated ? 1 : 0;
            cachedKind = mode;
            return;
        }
        // The mode adds 1 for translation, 2 for scaling and 4 for the off-diagonal terms: m00 =
        // m11 = 2 with m02 = 5 gives 3.
        mode = translated ? 3 : 2;
    } else if (m00 == 0 && m11 == 0) {
        mode = translated ? 5 : 4;
    } else {
        mode = translated ? 7 : 6;
    }
    cachedKind = -1;
}

void LDAffineTransform::transform(const float* src, float* dst, int count) const {
    for (int i = 0; i < count; ++i) {
        // Both coordinates are read before either is written, so src and dst may be the same
        // array.
        const float x = src[2 * i];
        const float y = src[2 * i + 1];
        float ox, oy;
        switch (mode) {
            case 0: ox = x; oy = y; break;
            case 1: ox = x + m02; oy = y + m12; break;
            case 2: ox = m00 * x; oy = m11 * y; break;
            case 3: ox = m00 * x + m02; oy = m11 * y + m12; break;
            case 4: ox = m01 * y; oy = m10 * x; break;
            case 5: ox = m01 * y + m02; oy = m10 * x + m12; break;
            default: ox = m00 * x + m01 * y + m02; oy = m10 * x + m11 * y + m12; break;
        }
        dst[2 * i] = ox;
        dst[2 * i + 1] = oy;
    }
}

void LDAffineTransform::getMatrix(float* out) const {
    out[0] = m00;
    out[1] = m10;
    out[2] = m01;
    out[3] = m11;
    out[4] = m02;
    out[5] = m12;
}

void LDAffineTransform::factorize(float* out) const {
    getMatrix(out);
    const float r = std::sqrt(m00 * m00 + m10 * m10);
    if (r == 0) {
        UtDebug::println("-----------------------------");
        UtDebug::println(" LDAffineTransform::factorize() / rt==0");
        UtDebug::println("-----------------------------");
        return;
    }
    const float det = m00 * m11 - m01 * m10;
    const float f1 = det / r;
    out[0] = r;
    out[1] = f1;
    // A zero determinant has no shear to recover, and 0 avoids the division. For m00 = 0, m10 = 2,
    // m01 = -3, m11 = 0 the factors are 2, 3, 0 and 90 degrees in radians, from which setFactor
    // rebuilds the same matrix.
    out[2] = f1 != 0 ? (m10 * m11 + m00 * m01) / det : 0;
    out[3] = std::atan2(m10, m00);
    out[4] = m02;
    out[5] = m12;
}

void LDAffineTransform::setFactor(const float* in) {
    const float c = std::cos(in[3]);
    const float s = std::sin(in[3]);
    m00 = in[0] * c;
    m10 = in[0] * s;
    m01 = in[1] * (c * in[2] - s);
    m11 = in[1] * (s * in[2] + c);
    m02 = in[4];
    m12 = in[5];
    update();
}

// Blending factors keeps the size during a turn: halfway between 0 and 90 degrees at scale 1 is 45
// degrees, still at scale 1. out may be a or b, since both are factorised first.
void LDAffineTransform::interpolate(const LDAffineTransform& a, const LDAffineTransform& b, float t, LDAffineTransform& out) {
    float fa[6], fb[6], f[6];
    a.factorize(fa);
    b.factorize(fb);
    for (int i = 0; i < 6; ++i) f[i] = fa[i] + (fb[i] - fa[i]) * t;
    out.setFactor(f);
}

}  // namespace mesh2d
