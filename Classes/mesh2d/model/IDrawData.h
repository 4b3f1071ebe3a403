// The base of the drawables of a model file (textured meshes), and the per-model context
// each drawable keeps its current state in.
//
// Each update a drawable interpolates its draw order, opacity and shape from the
// parameters and pushes its points through its parent deformer; the model context then
// draws the available ones in draw-order sequence.
#pragma once

#include "id/ID.h"
#include "io/ISerializableV2.h"
#include "param/PivotManager.h"
#include "type/LDVector.h"

namespace mesh2d {

class BaseDataID;
class DrawDataID;
class DrawParam;
class IDrawContext;
class ModelContext;
class PivotManager;

class IDrawData : public ISerializableV2 {
public:
    enum Type { TYPE_DD_BASE = 0, TYPE_DD_TEXTURE = 2 };

    // Draw orders a model file may use. Values outside are refused by the loader and never
    // widen the process-wide range below.
    static constexpr int DRAW_ORDER_MIN_LIMIT = -1000;
    static constexpr int DRAW_ORDER_MAX_LIMIT = 2000;
    // The process-wide range of the draw orders read so far (both start at 500); it only
    // ever widens, and every model context sizes its order table by it.
    static int totalMinOrder;
    static int totalMaxOrder;

    IDrawData() {}
    ~IDrawData() override;

    // The identifier part: name, parent, pivot manager, one kept int, the draw orders and
    // opacities per pivot combination. Each draw order within the limits widens the
    // process-wide range.
    void readV2(BReader& reader, MemoryParam* param) override;

    virtual IDrawContext* init(ModelContext& ctx) = 0;
    // Draw order and opacity from the parameters; outsideParam tells a parameter outside
    // its pivots.
    virtual void setupInterpolate(ModelContext& ctx, IDrawContext* context);
    virtual void setupTransform(ModelContext& ctx, IDrawContext* context) { (void)ctx; (void)context; }
    virtual void draw(DrawParam& dp, ModelContext& ctx, IDrawContext* context) = 0;
    virtual int getType() const { return TYPE_DD_BASE; }
    virtual void deviceLost(IDrawContext* context) { (void)context; }
    virtual void setZ_TestImpl(ModelContext& ctx, IDrawContext* context, float z) {
        (void)ctx;
        (void)context;
        (void)z;
    }

    // True when the parent is a deformer (neither null nor "DST_BASE"); asked several times
    // per object and frame, so inline.
    bool needTransform() const {
        return targetBaseDataID != nullptr && targetBaseDataID != BaseDataID::DST_BASE_ID();
    }

    DrawDataID* getDrawDataID() const { return drawDataID; }
    BaseDataID* getTargetBaseDataID() const { return targetBaseDataID; }
    void setDrawDataID(DrawDataID* id) { drawDataID = id; }
    void setTargetBaseDataID(BaseDataID* id) { targetBaseDataID = id; }
    PivotManager* getPivotManager() const { return pivotManager; }
    LDVector<int>* getPivotDrawOrder() const { return pivotDrawOrder; }
    LDVector<float>* getPivotOpacity() const { return pivotOpacity; }
    // Fills the pivot table once and interpolates the draw order and, when no parameter
    // lies outside, the opacity; returns the table's number of interpolating parameters,
    // or -1 without the lists.
    int interpolateOrderAndOpacity(ModelContext& ctx, IDrawContext* context);

    // True when every draw order read lay within the limits.
    bool drawOrdersWithinLimits() const { return drawOrdersInLimits; }

    // Widens the process-wide range by one draw order.
    static void widenOrderRange(int order);

protected:
    PivotManager* pivotManager = nullptr;
    int averageDrawOrder = 0;  // read and kept; drawing does not use it
    DrawDataID* drawDataID = nullptr;
    BaseDataID* targetBaseDataID = nullptr;
    LDVector<int>* pivotDrawOrder = nullptr;
    LDVector<float>* pivotOpacity = nullptr;
    bool drawOrdersInLimits = true;
    // Every pivot combination has the same draw order (opacity): fixed per drawable, so the
    // frame takes it as it is instead of blending equal values.
    bool sameDrawOrders = false;
    bool sameOpacities = false;
};

class IDrawContext : public LDObject {
public:
    explicit IDrawContext(IDrawData* drawData) : drawData(drawData) {}
    ~IDrawContext() override {}

    IDrawData* getDrawData() const { return drawData; }
    int getPartsIndex() const { return partsIndex; }
    void setPartsIndex(int index) { partsIndex = index; }
    bool isAvailable() const { return available; }
    bool isOutsideParam() const { return outsideParam; }

    int drawOrder = 0;
    float interpolatedOpacity = 0;
    bool outsideParam = false;
    float partsOpacity = 0;
    bool available = true;
    float baseOpacity = 1.0f;
    // This model's indexes of the drawable's pivot parameters.
    PivotParamIndices pivotParams;

private:
    IDrawData* drawData;
    int partsIndex = 0;
};

}  // namespace mesh2d
