/*
 * Holds the drawing state that a renderer reads while it draws. The constructor sets an identity
 * matrix and a list of empty texture slots; the texture setters write only to slots that have an
 * entry.
 */
#include "graphics/DrawParam.h"

#include "memory/UtMemory.h"

namespace mesh2d {

namespace {
float clamp01(float v) {
    // Written as a negated test because each comparison with NaN is false; 1.7 becomes 1 and -0.2
    // becomes 0.
    if (!(v >= 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}
}  // namespace

DrawParam::DrawParam() {
    // Indices 0, 5, 10 and 15 are the diagonal, which makes the identity.
    for (int i = 0; i < 16; ++i) matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    textureInfoList = new (UtMemory::tmpMemoryParam) LDVector<TextureInfo*>(UtMemory::tmpMemoryParam);
    // The slots start null, so texture setters have no effect on a number until its entry exists.
    if (textureInfoList) textureInfoList->updateSize(DEFAULT_FIXED_TEXTURE_COUNT, nullptr);
}

DrawParam::~DrawParam() {
    if (textureInfoList) {
        // The list owns its entries; deleting an empty slot does nothing.
        for (int i = textureInfoList->size() - 1; i >= 0; --i) delete (*textureInfoList)[i];
        delete textureInfoList;
    }
}

void DrawParam::setBaseColor(float alpha, float red, float green, float blue) {
    baseAlpha = clamp01(alpha);
    baseRed = clamp01(red);
    baseGreen = clamp01(green);
    baseBlue = clamp01(blue);
}

void DrawParam::setMatrix(const float m[16]) {
    for (int i = 0; i < 16; ++i) matrix[i] = m[i];
}

// Unlike the base colour, these values are stored unclamped.
void DrawParam::setTextureColor(int no, float r, float g, float b, float a) {
    if (TextureInfo* info = getTextureInfo(no)) {
        info->r = r;
        info->g = g;
        info->b = b;
        info->a = a;
    }
}

void DrawParam::setTextureScale(int no, float scale) {
    if (TextureInfo* info = getTextureInfo(no)) info->scale = scale;
}

void DrawParam::setTextureInterpolate(int no, float interpolate) {
    if (TextureInfo* info = getTextureInfo(no)) info->interpolate = interpolate;
}

void DrawParam::setTextureBlendMode(int no, int mode) {
    if (TextureInfo* info = getTextureInfo(no)) info->blendMode = mode;
}

}  // namespace mesh2d
