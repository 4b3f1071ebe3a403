// The affine deformer: an origin, a uniform scale, a rotation and mirror flags per pivot
// combination, interpolated from the parameters and chained to the parent deformer.
#pragma once

#include "model/IBaseData.h"

namespace mesh2d {

class PivotManager;

// One affine state: origin, scale, rotation in degrees and the two mirror flags.
class AffineEnt : public ISerializableV2 {
public:
    AffineEnt() {}
    ~AffineEnt() override {}

    // Five floats, then the two mirror flags from format version 10 on.
    void readV2(BReader& reader, MemoryParam* param) override;
    // Copies all seven fields.
    void init(const AffineEnt& other);
    void DUMP() const;

    float originX = 0;
    float originY = 0;
    float scaleX = 1;
    float scaleY = 1;
    float rotationDeg = 0;
    bool reflectX = false;
    bool reflectY = false;
};

class BDAffineContext : public IBaseContext {
public:
    explicit BDAffineContext(IBaseData* baseData) : IBaseContext(baseData) {}
    ~BDAffineContext() override;

    // -2: the parent has not been looked up yet; -1: it is not in the model.
    int targetIndex = -2;
    AffineEnt* interpolatedAffine = nullptr;
    // Present only for a deformer under another deformer.
    AffineEnt* transformedAffine = nullptr;
    // The sine and cosine of the rotation the transform used last.
    float cachedRotationDeg = 0;
    float cachedCos = 1;
    float cachedSin = 0;
};

class BDAffine : public IBaseData {
public:
    BDAffine() {}
    ~BDAffine() override;

    void readV2(BReader& reader, MemoryParam* param) override;
    // An empty pivot manager and entry list, for a deformer built without a model file.
    void initDirect(MemoryParam* param);

    IBaseContext* init(ModelContext& ctx) override;
    void setupInterpolate(ModelContext& ctx, IBaseContext* context) override;
    void setupTransform(ModelContext& ctx, IBaseContext* context) override;
    void transformPoints(ModelContext& ctx, IBaseContext* context, float* src, float* dst, int numPoint, int ptOffset,
                         int ptStep) override;
    int getType() const override { return TYPE_BD_AFFINE; }

    PivotManager* getPivotManager() const override { return pivotManager; }
    // One entry per pivot combination, in the pivot manager's table order.
    LDVector<AffineEnt*>* getAffines() const { return affines; }

private:
    PivotManager* pivotManager = nullptr;
    LDVector<AffineEnt*>* affines = nullptr;
};

// The direction in the parent's output space of the local vector d at point p: the
// difference of the mapped points p + s d and p, with s shrinking tenfold up to ten times
// until the mapping tells them apart. False when it never does.
bool getDirectionOnDst(ModelContext& ctx, IBaseData& parent, IBaseContext* parentContext, const float p[2],
                       const float d[2], float out[2]);

}  // namespace mesh2d
