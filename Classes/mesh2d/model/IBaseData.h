// The base of the deformers of a model file (affine and box-grid), and the per-model
// context each deformer keeps its current state in.
//
// Every deformer maps points given in its own local space into the space of its parent;
// the root of the tree is the canvas, named "DST_BASE". The model context orders the
// deformers parent first and, once per update, calls setupInterpolate and then
// setupTransform for each, in that order.
#pragma once

#include "id/ID.h"
#include "io/ISerializableV2.h"
#include "param/PivotManager.h"
#include "type/LDVector.h"

namespace mesh2d {

class BaseDataID;
class IBaseContext;
class ModelContext;
class PivotManager;

class IBaseData : public ISerializableV2 {
public:
    enum Type { TYPE_BD_AFFINE = 1, TYPE_BD_BOX_GRID = 2 };

    IBaseData() {}
    ~IBaseData() override;

    // The identifier part: this deformer's name, then its parent's.
    void readV2(BReader& reader, MemoryParam* param) override;

    // A new context from the model context's memory.
    virtual IBaseContext* init(ModelContext& ctx) = 0;
    // Derives the deformer's shape from the parameters; skips the work when none of its
    // parameters changed.
    virtual void setupInterpolate(ModelContext& ctx, IBaseContext* context) = 0;
    // Maps the shape into canvas space through the parent.
    virtual void setupTransform(ModelContext& ctx, IBaseContext* context) = 0;
    // Maps points of this deformer's local space to canvas space: the points at ptOffset,
    // ptOffset + ptStep, ... (numPoint of them, x then y); src and dst may be the same.
    virtual void transformPoints(ModelContext& ctx, IBaseContext* context, float* src, float* dst, int numPoint,
                                 int ptOffset, int ptStep) = 0;
    virtual int getType() const = 0;
    // The deformer's pivots, null for none.
    virtual PivotManager* getPivotManager() const { return nullptr; }

    // True when the parent is a deformer (neither null nor "DST_BASE"); asked several times
    // per object and frame, so inline.
    bool needTransform() const {
        return targetBaseDataID != nullptr && targetBaseDataID != BaseDataID::DST_BASE_ID();
    }

    BaseDataID* getBaseDataID() const { return baseDataID; }
    BaseDataID* getTargetBaseDataID() const { return targetBaseDataID; }
    void setBaseDataID(BaseDataID* id) { baseDataID = id; }
    void setTargetBaseDataID(BaseDataID* id) { targetBaseDataID = id; }
    // Opacity per pivot combination; null in files older than format version 10.
    LDVector<float>* getPivotOpacity() const { return pivotOpacity; }

protected:
    // The opacity list (a plain float array), read from format version 10 on.
    void readV2_opacity(BReader& reader, MemoryParam* param);
    // The deformer's own opacity for this frame: interpolated from the list over the pivot
    // table already filled for m interpolating parameters, 1 without a list.
    void interpolateOpacity(ModelContext& ctx, int m, IBaseContext* context);

    BaseDataID* baseDataID = nullptr;
    BaseDataID* targetBaseDataID = nullptr;
    LDVector<float>* pivotOpacity = nullptr;
};

class IBaseContext : public LDObject {
public:
    explicit IBaseContext(IBaseData* baseData) : baseData(baseData) {}
    ~IBaseContext() override {}

    IBaseData* getBaseData() const { return baseData; }
    int getPartsIndex() const { return partsIndex; }
    void setPartsIndex(int index) { partsIndex = index; }
    bool isOutsideParam() const { return outsideParam; }
    void setOutsideParam(bool outside) { outsideParam = outside; }
    bool isAvailable() const { return available; }
    void setAvailable(bool on) { available = on; }
    float getTotalScale() const { return totalScale; }
    void setTotalScale(float scale) { totalScale = scale; }
    float getInterpolatedOpacity() const { return interpolatedOpacity; }
    void setInterpolatedOpacity(float opacity) { interpolatedOpacity = opacity; }
    float getTotalOpacity() const { return totalOpacity; }
    void setTotalOpacity(float opacity) { totalOpacity = opacity; }

    // This model's indexes of the deformer's pivot parameters.
    PivotParamIndices pivotParams;
    // Whether the deformer's mapping may differ from the last update's: its own shape was
    // interpolated again, or its parent's mapping changed. Children whose own shape did
    // not change either keep what they placed through it.
    bool isChanged() const { return changed; }
    void setChanged(bool on) { changed = on; }

private:
    IBaseData* baseData;
    int partsIndex = 0;
    bool outsideParam = false;
    bool available = true;
    float totalScale = 1.0f;
    float interpolatedOpacity = 1.0f;
    float totalOpacity = 1.0f;
    bool changed = true;
};

}  // namespace mesh2d
