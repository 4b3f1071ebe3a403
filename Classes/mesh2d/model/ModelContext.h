// The per-model runtime state: the parameter values with their ranges and change flags,
// the flattened lists of parts groups, deformers and drawables with one context each, the
// draw-order table, and the pivot scratch tables that every deformer and drawable of the
// model shares during one interpolation.
//
// init builds the lists from the model data once after loading; update recomputes the
// deformers and drawables whose parameters changed and sorts the drawables by draw order
// into buckets; draw hands the available drawables, back to front, to the draw parameters.
#pragma once

#include <cstdint>

#include "Mesh2DDef.h"
#include "id/ID.h"
#include "memory/LDObject.h"
#include "type/LDVector.h"

namespace mesh2d {

class AMesh2DModel;
class BaseDataID;
class DrawDataID;
class DrawParam;
class IBaseContext;
class IBaseData;
class IDrawContext;
class IDrawData;
class MemoryHolderFixed;
class MemoryParam;
class ModelImpl;
class ParamID;
class PartsData;
class PartsDataContext;
class PartsDataID;

class ModelContext : public LDObject {
public:
    static constexpr unsigned short PIVOT_TABLE_END = 0xFFFF;
    // The end of a draw-order chain.
    static constexpr unsigned short NOT_USED_ORDER = 0xFFFF;

    explicit ModelContext(AMesh2DModel* model);
    ~ModelContext() override;

    AMesh2DModel* getModel() const { return model; }
    MemoryParam* getMemoryParam() const { return memoryParam; }

    // Raised by every init; pivot managers compare it to drop their cached indices.
    int getInitVersion() const { return initVersion; }
    // Raised whenever an identifier's index may change (init, release, an identifier
    // listed again): the parameter indexes objects keep (PivotParamIndices) hold while it
    // stays. Adding a new parameter does not raise it: indexes only grow.
    int getParamLayoutVersion() const { return paramLayoutVersion; }
    void nextInitVersion() { ++initVersion; }

    // True until the end of the first update after construction or init.
    bool requireSetup() const { return forceUpdate; }
    void setForceUpdate(bool on) { forceUpdate = on; }

    // The index of the parameter; one the context does not know is added with value 0
    // and range -1000000 .. 1000000. An identifier listed twice gives its last index.
    int getParamIndex(ParamID* id) {
        // The per-frame case inline: a known parameter by its identifier's number.
        const int no = id ? id->getNo() : -1;
        if (no >= 0 && no < paramIndexByID->size()) {
            const int index = (*paramIndexByID)[no];
            if (index >= 0) return index;
        }
        return findOrAddParam(id);
    }
    // Appends a parameter (value also as last value, change flag 1); returns its index.
    int addFloatParam(ParamID* id, float value, float min, float max);
    int getParamCount() const { return paramIDList->size(); }
    ParamID* getParamID(int index) const { return (*paramIDList)[index]; }

    float getParamFloat(int index) const { return (*paramValues)[index]; }
    float getParamMin(int index) const { return (*paramMinValues)[index]; }
    float getParamMax(int index) const { return (*paramMaxValues)[index]; }
    // NaN becomes 0, the value is clamped to the range; an index at or past the count is
    // ignored.
    void setParamFloat(unsigned index, float value);
    bool isParamUpdated(int index) const { return (*paramUpdated)[index] != 0; }

    void saveParam();
    void loadParam();

    // The first step of an update: flags every parameter whose value differs from the
    // last update's (a NaN always differs) and takes the value over as the last value.
    void markChangedParams();
    // The last step of an update: clears the change flags and the forced update.
    void clearChangedParams();

    // Builds the lists from the model's data (the owning model's, or the given one).
    void init();
    void init(ModelImpl* modelImpl);
    // Deletes every context and empties the lists; the data objects stay with the model.
    void release();
    void update();
    void draw(DrawParam& dp);

    void setPartsOpacity(int index, float opacity);
    float getPartsOpacity(int index) const;

    // Indices searched from the last down, skipping empty slots; -1 when absent.
    int getBaseDataIndex(BaseDataID* id) const;
    int getDrawDataIndex(DrawDataID* id) const;
    int getPartsDataIndex(PartsDataID* id) const;

    int getBaseDataCount() const { return baseDataList->size(); }
    IBaseData* getBaseData(int index) const { return index >= 0 && index < baseDataList->size() ? (*baseDataList)[index] : nullptr; }
    IBaseContext* getBaseContext(int index) const {
        return index >= 0 && index < baseContextList->size() ? (*baseContextList)[index] : nullptr;
    }
    int getDrawDataCount() const { return drawDataList->size(); }
    IDrawData* getDrawData(int index) const { return index >= 0 && index < drawDataList->size() ? (*drawDataList)[index] : nullptr; }
    IDrawContext* getDrawContext(int index) const {
        return index >= 0 && index < drawContextList->size() ? (*drawContextList)[index] : nullptr;
    }
    int getPartsDataCount() const { return partsDataList->size(); }
    PartsDataContext* getPartsContext(int index) const {
        return index >= 0 && index < partsContextList->size() ? (*partsContextList)[index] : nullptr;
    }

    // The draw-order table of the last update: per order value (from
    // IDrawData::totalMinOrder) the first and last drawable, and per drawable the next one
    // of the same order; NOT_USED_ORDER ends a chain.
    const LDVector<unsigned short>& getOrderListFirst() const { return *orderListFirst; }
    const LDVector<unsigned short>& getOrderListLast() const { return *orderListLast; }
    const LDVector<unsigned short>& getNextList() const { return *nextList; }

    // The pivot scratch tables: PIVOT_TABLE_SIZE combination indices with their end mark,
    // and the ratios with theirs.
    unsigned short* getTmpPivotTableIndicesRef() { return pivotTableIndices; }
    float* getTmpPivotTableWeightsRef() { return pivotTableRatios; }

    // What the objects of this model with the same pivots (PivotManager::samePivotsAs)
    // share within one update: whether a parameter changed, and the filled pivot table,
    // each made by the first of them that asks in the update (stamped with it).
    struct SharedPivotTable {
        unsigned checkedStamp;
        bool updated;
        unsigned tableStamp;
        int m;
        bool outside;
        unsigned short indices[DEF::PIVOT_TABLE_SIZE + 1];
        float ratios[DEF::PIVOT_RATIO_TABLE_SIZE];
    };
    // The shared table of that number while an update runs, null otherwise.
    SharedPivotTable* getSharedPivotTable(int number) {
        return updating && number >= 0 && number < sharedPivotTableCount ? &sharedPivotTables[number] : nullptr;
    }
    unsigned getUpdateStamp() const { return updateStamp; }

    // Where a drawable under a deformer blends its vertices before the deformer places
    // them: one array for the whole model, as large as its largest such mesh (each
    // drawable reserves its size at init), used only between the two steps of one
    // drawable's update. A per-drawable copy would be read once a frame and then sit
    // cold, and the per-model state of many avatars would no longer fit the caches.
    // The array is made once init has seen every drawable; null until then.
    void reservePointScratch(int numPts) {
        if (numPts > pointScratchPoints) pointScratchPoints = numPts;
    }
    float* getPointScratch() const { return pointScratch; }

private:
    // Numbers the objects' pivot managers that another object shares (at init).
    void shareEqualPivots();
    int findOrAddParam(ParamID* id);

    bool forceUpdate = true;
    AMesh2DModel* model;
    int initVersion = -1;
    int paramLayoutVersion = 0;

    LDVector<ParamID*>* paramIDList;
    LDVector<float>* paramValues;
    LDVector<float>* lastParamValues;
    LDVector<float>* paramMinValues;
    LDVector<float>* paramMaxValues;
    LDVector<float>* savedParamValues;
    LDVector<char>* paramUpdated;
    // Per parameter identifier number (ParamID::getNo), its last index in the lists above,
    // -1 for none: the per-frame lookups by identifier take one step.
    LDVector<int>* paramIndexByID;

    LDVector<IBaseData*>* baseDataList;
    LDVector<IDrawData*>* drawDataList;
    LDVector<PartsData*>* partsDataList;
    LDVector<IBaseContext*>* baseContextList;
    LDVector<IDrawContext*>* drawContextList;
    LDVector<PartsDataContext*>* partsContextList;
    LDVector<unsigned short>* orderListFirst;
    LDVector<unsigned short>* orderListLast;
    LDVector<unsigned short>* nextList;
    // One bit per order value of orderListFirst, set where a drawable has that order: the
    // draw visits the few orders in use, not the whole range every model shares.
    LDVector<uint64_t>* usedOrderBits;
    int orderBase = 0;  // the draw order of orderListFirst[0] at the last update

    unsigned short pivotTableIndices[DEF::PIVOT_TABLE_SIZE + 1];
    float pivotTableRatios[DEF::PIVOT_RATIO_TABLE_SIZE];

    SharedPivotTable* sharedPivotTables = nullptr;
    int sharedPivotTableCount = 0;
    float* pointScratch = nullptr;
    int pointScratchPoints = 0;
    unsigned updateStamp = 0;
    bool updating = false;

    MemoryParam* memoryParam;
    MemoryHolderFixed* contextHolder;
    MemoryHolderFixed* contextHolderGPU;
};

}  // namespace mesh2d
