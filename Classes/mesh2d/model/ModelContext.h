// The per-model runtime state: the parameter values with their ranges and change flags,
// and the pivot scratch tables that every deformer and drawable of the model shares
// during one interpolation.
//
// This is the parameter half of the model context. The lists of parts, deformers and
// drawables with their contexts, init, update and draw are built on top of it.
#pragma once

#include "Mesh2DDef.h"
#include "memory/LDObject.h"
#include "type/LDVector.h"

namespace mesh2d {

class AMesh2DModel;
class MemoryHolderFixed;
class MemoryParam;
class ParamID;

class ModelContext : public LDObject {
public:
    static constexpr unsigned short PIVOT_TABLE_END = 0xFFFF;

    explicit ModelContext(AMesh2DModel* model);
    ~ModelContext() override;

    AMesh2DModel* getModel() const { return model; }
    MemoryParam* getMemoryParam() const { return memoryParam; }

    // Raised by every init; pivot managers compare it to drop their cached indices.
    int getInitVersion() const { return initVersion; }
    void nextInitVersion() { ++initVersion; }

    // True until the end of the first update after construction or init.
    bool requireSetup() const { return forceUpdate; }
    void setForceUpdate(bool on) { forceUpdate = on; }

    // The index of the parameter; one the context does not know is added with value 0
    // and range -1000000 .. 1000000. Searches from the last index down.
    int getParamIndex(ParamID* id);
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

    // The pivot scratch tables: PIVOT_TABLE_SIZE combination indices with their end mark,
    // and the ratios with theirs.
    unsigned short* getTmpPivotTableIndicesRef() { return pivotTableIndices; }
    float* getTmpPivotTableWeightsRef() { return pivotTableRatios; }

private:
    bool forceUpdate = true;
    AMesh2DModel* model;
    int initVersion = -1;

    LDVector<ParamID*>* paramIDList;
    LDVector<float>* paramValues;
    LDVector<float>* lastParamValues;
    LDVector<float>* paramMinValues;
    LDVector<float>* paramMaxValues;
    LDVector<float>* savedParamValues;
    LDVector<char>* paramUpdated;

    unsigned short pivotTableIndices[DEF::PIVOT_TABLE_SIZE + 1];
    float pivotTableRatios[DEF::PIVOT_RATIO_TABLE_SIZE];

    MemoryParam* memoryParam;
    MemoryHolderFixed* contextHolder;
    MemoryHolderFixed* contextHolderGPU;
};

}  // namespace mesh2d
