/*
 * Builds and combines 4x4 matrices; the mult methods and append all go through mul with the new
 * factor on the left, so it acts after what the matrix already does.
 */
#include "framework/M2DMatrix44.h"

#include <cstring>

namespace mesh2d {
namespace framework {

void M2DMatrix44::identity() {
    for (int i = 0; i < 16; ++i) tr[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void M2DMatrix44::mul(const float* a, const float* b, float* dst) {
    // The product is collected apart because dst may be one of the factors still being read.
    float c[16];
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[row + 4 * k] * b[k + 4 * col];
            c[row + 4 * col] = sum;
        }
    }
    std::memcpy(dst, c, sizeof c);
}

void M2DMatrix44::multTranslate(float x, float y) {
    M2DMatrix44 t;
    t.tr[12] = x;
    t.tr[13] = y;
    mul(t.tr, tr, tr);
}

// An existing translation is scaled too: x translation 3 with factor 2 becomes 6.
void M2DMatrix44::multScale(float x, float y) {
    M2DMatrix44 s;
    s.tr[0] = x;
    s.tr[5] = y;
    mul(s.tr, tr, tr);
}

void M2DMatrix44::append(const M2DMatrix44& m) { mul(m.tr, tr, tr); }

void M2DMatrix44::setMatrix(const float* values) { std::memcpy(tr, values, sizeof tr); }

}  // namespace framework
}  // namespace mesh2d
