// A 2D affine transform (x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12) with a mode
// that picks the cheapest arithmetic, and its factorised form for blending.
#pragma once

#include "memory/LDObject.h"

namespace mesh2d {

class LDAffineTransform : public LDObject {
public:
    LDAffineTransform();
    LDAffineTransform(float m00, float m10, float m01, float m11, float m02, float m12);

    void update();
    void transform(const float* src, float* dst, int count) const;
    void getMatrix(float* out) const;
    // Scale, determinant over scale, shear term, angle, and the two translations.
    void factorize(float* out) const;
    void setFactor(const float* in);
    static void interpolate(const LDAffineTransform& a, const LDAffineTransform& b, float t, LDAffineTransform& out);

    int getMode() const { return mode; }
    int getCachedKind() const { return cachedKind; }

    float m00 = 1, m10 = 0, m01 = 0, m11 = 1, m02 = 0, m12 = 0;

private:
    int mode = 0;
    int cachedKind = 0;
};

}  // namespace mesh2d
