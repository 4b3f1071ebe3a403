// The textured triangle mesh, the one kind of drawable: vertex positions per pivot
// combination, fixed texture coordinates and triangles, a texture number, and option
// bits for the blend mode and culling.
#pragma once

#include <cstdint>

#include "model/IDrawData.h"

namespace mesh2d {

class DDTextureContext : public IDrawContext {
public:
    explicit DDTextureContext(IDrawData* drawData) : IDrawContext(drawData) {}
    ~DDTextureContext() override;

    // The vertices drawn last, as x, y pairs; count is the vertex count.
    float* getTransformedPoints(int* count);

    int targetIndex = -2;
    // 2 x numPts floats, zeroed at creation: the blended vertices of a mesh that hangs on
    // no deformer, the placed ones of a mesh under one (whose blend goes through the
    // model's point scratch).
    float* interpolatedPoints = nullptr;
    float* transformedPoints = nullptr;
    float* currentPoints = nullptr;
    uint8_t unchangedUpdates = 0;  // updates in a row without a parameter change
    bool interpolatedNow = true;   // the vertices were interpolated in this update
    int numPts = 0;
};

class DDTexture : public IDrawData {
public:
    // The option bits of format version 8 and later.
    static constexpr int OPTION_FLAG_HAS_DATA = 0x01;
    static constexpr int OPTION_FLAG_COLOR_COMPOSITION_MASK = 0x1E;
    static constexpr int OPTION_FLAG_NO_CULLING = 0x20;

    // Blend modes (colorCompositionType).
    static constexpr int COLOR_COMPOSITION_NORMAL = 0;
    static constexpr int COLOR_COMPOSITION_SCREEN = 1;  // additive
    static constexpr int COLOR_COMPOSITION_MULTIPLY = 2;

    DDTexture() {}
    ~DDTexture() override;

    void readV2(BReader& reader, MemoryParam* param) override;
    void initDirect(MemoryParam* param);

    IDrawContext* init(ModelContext& ctx) override;
    void setupInterpolate(ModelContext& ctx, IDrawContext* context) override;
    void setupTransform(ModelContext& ctx, IDrawContext* context) override;
    void draw(DrawParam& dp, ModelContext& ctx, IDrawContext* context) override;
    int getType() const override { return TYPE_DD_TEXTURE; }

    // The triangles' vertex indices; count is the triangle count.
    unsigned short* getIndexArray(int* count);

    int getTextureNo() const { return textureNo; }
    void setTextureNo(int no) { textureNo = no; }
    int getNumPoints() const { return numPts; }
    int getNumPolygons() const { return numPolygons; }
    int getOptionFlag() const { return optionFlag; }
    int getOptionData() const { return optionData; }
    int getColorCompositionType() const { return colorCompositionType; }
    bool isCulling() const { return culling; }
    LDVector<unsigned short>* getIndices() const { return indexArray; }
    LDVector<LDVector<float>*>* getPivotPoints() const { return pivotPoints; }
    LDVector<float>* getUvMap() const { return uvmap; }

private:
    // Blends the vertices over the pivot table of m parameters just filled: into the
    // model's point scratch under a deformer, into the context's own array otherwise.
    float* interpolatePoints(ModelContext& ctx, DDTextureContext* context, int m);

    int textureNo = -1;
    int numPts = 0;
    int numPolygons = 0;
    int optionFlag = 0;
    int optionData = 0;
    LDVector<unsigned short>* indexArray = nullptr;
    LDVector<LDVector<float>*>* pivotPoints = nullptr;
    LDVector<float>* uvmap = nullptr;
    int colorCompositionType = COLOR_COMPOSITION_NORMAL;
    bool culling = true;
};

}  // namespace mesh2d
