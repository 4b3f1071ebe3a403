// What every renderer of the model needs: base colour, the culling switch of the drawable
// being drawn, the 4 x 4 matrix, the premultiplied-alpha mode, anisotropy and per-texture
// colour settings. The GLES2 renderer derives from it.
#pragma once

#include "memory/LDObject.h"
#include "type/LDVector.h"

namespace mesh2d {

class DrawDataID;

// The colour settings of one texture number; only r, g, b and scale affect drawing.
class TextureInfo : public LDObject {
public:
    TextureInfo() {}
    ~TextureInfo() override {}

    float a = 1.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float scale = 1.0f;
    float interpolate = 1.0f;
    int blendMode = 0;
};

class DrawParam : public LDObject {
public:
    static constexpr int DEFAULT_FIXED_TEXTURE_COUNT = 32;

    DrawParam();
    ~DrawParam() override;

    // Called once at the start of every model draw.
    virtual void setupDraw() {}
    // Draws indexCount indices of triangles over vertexCount vertices (x, y pairs) with
    // their texture coordinates, at an opacity, with a blend mode (0 normal, 1 additive,
    // 2 multiplicative).
    virtual void drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indices, float* vertices,
                             float* uvs, float opacity, int colorCompositionType) = 0;
    virtual int generateModelTextureNo() { return -1; }
    virtual void releaseModelTextureNo(int no) { (void)no; }
    // Each value is clamped to 0 .. 1.
    virtual void setBaseColor(float alpha, float red, float green, float blue);

    float getBaseAlpha() const { return baseAlpha; }
    float getBaseRed() const { return baseRed; }
    float getBaseGreen() const { return baseGreen; }
    float getBaseBlue() const { return baseBlue; }

    void setCulling(bool on) { culling = on; }
    bool isCulling() const { return culling; }
    // Column-major, as handed to the shader.
    void setMatrix(const float m[16]);
    const float* getMatrix() const { return matrix; }
    void setPremultipliedAlpha(bool on) { premultipliedAlpha = on; }
    bool isPremultipliedAlpha() const { return premultipliedAlpha; }
    void setAnisotropy(int n) { anisotropy = n; }
    int getAnisotropy() const { return anisotropy; }

    // True when no is below the size of the texture info list and has an entry.
    bool enabledTextureInfo(int no) const {
        return textureInfoList && no >= 0 && no < textureInfoList->size() && (*textureInfoList)[no] != nullptr;
    }
    TextureInfo* getTextureInfo(int no) const { return enabledTextureInfo(no) ? (*textureInfoList)[no] : nullptr; }
    int getTextureInfoCount() const { return textureInfoList ? textureInfoList->size() : 0; }
    // Write the texture info of no when it exists; otherwise nothing.
    void setTextureColor(int no, float r, float g, float b, float a);
    void setTextureScale(int no, float scale);
    void setTextureInterpolate(int no, float interpolate);
    void setTextureBlendMode(int no, int mode);

    void setpCurrentDrawDataID(DrawDataID* id) { currentDrawDataID = id; }
    DrawDataID* getpCurrentDrawDataID() const { return currentDrawDataID; }

protected:
    int fixedTextureCount = DEFAULT_FIXED_TEXTURE_COUNT;
    float baseAlpha = 1.0f;
    float baseRed = 1.0f;
    float baseGreen = 1.0f;
    float baseBlue = 1.0f;
    bool culling = false;
    float matrix[16];
    bool premultipliedAlpha = true;
    int anisotropy = -1;
    LDVector<TextureInfo*>* textureInfoList;
    DrawDataID* currentDrawDataID = nullptr;
};

}  // namespace mesh2d
