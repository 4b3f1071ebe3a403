// A 4x4 float matrix in column-major order (row r, column c at index r + 4c), used for 2D
// scale and translation: tr[0] and tr[5] are the x and y scale, tr[12] and tr[13] the x
// and y translation. A new matrix is the identity.
#pragma once

namespace mesh2d {
namespace framework {

class M2DMatrix44 {
public:
    M2DMatrix44() { identity(); }
    virtual ~M2DMatrix44() {}

    // The 16 values, as the model's setMatrix takes them.
    float* getArray() { return tr; }
    const float* getArray() const { return tr; }
    void identity();
    // dst = a * b; dst may be a or b.
    static void mul(const float* a, const float* b, float* dst);
    // this = T(x, y) * this.
    void multTranslate(float x, float y);
    // this = S(x, y) * this.
    void multScale(float x, float y);
    // this = m * this.
    void append(const M2DMatrix44& m);

    void translate(float x, float y) {
        tr[12] = x;
        tr[13] = y;
    }
    void translateX(float x) { tr[12] = x; }
    void translateY(float y) { tr[13] = y; }
    void scale(float x, float y) {
        tr[0] = x;
        tr[5] = y;
    }
    float getScaleX() const { return tr[0]; }
    float getScaleY() const { return tr[5]; }
    float transformX(float x) const { return tr[0] * x + tr[12]; }
    float transformY(float y) const { return tr[5] * y + tr[13]; }
    float invertTransformX(float x) const { return (x - tr[12]) / tr[0]; }
    float invertTransformY(float y) const { return (y - tr[13]) / tr[5]; }
    void setMatrix(const float* values);

protected:
    float tr[16];
};

}  // namespace framework
}  // namespace mesh2d
