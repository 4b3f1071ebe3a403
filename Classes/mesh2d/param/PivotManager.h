// Pivots: the chosen values of a few parameters at which a deformer or drawable stores
// its shape, and the pivot manager that turns the current parameter values into the
// combinations around them and their ratios.
#pragma once

#include "io/ISerializableV2.h"
#include "type/LDVector.h"

namespace mesh2d {

class ModelContext;
class ParamID;

// The parameter indexes of one pivot manager in one model context, kept by the object's
// per-model context: the manager is shared by every model of the file, and a parameter's
// index may differ from one model to the next. Each slot is resolved the first time the
// manager asks for it (so parameters a model lacks are added when they always were) and
// holds while the context's parameter layout does (ModelContext::getParamLayoutVersion).
// Managers with more parameters than slots look the rest up each time.
struct PivotParamIndices {
    static constexpr int kSlots = 4;
    static constexpr int kUnresolved = -2;
    int layoutVersion = -1;
    int index[kSlots] = {kUnresolved, kUnresolved, kUnresolved, kUnresolved};
    // The object's shared pivot table in the model context (ModelContext::SharedPivotTable),
    // -1 when no other object of the model has the same pivots.
    int sharedTable = -1;
};

class ParamPivots : public ISerializableV2 {
public:
    static constexpr int PARAM_INDEX_NOT_INIT = -2;

    ParamPivots() {}
    ~ParamPivots() override;

    // Reads the parameter, the pivot count and the ascending pivot values. The count is
    // held to the number of values actually read.
    void readV2(BReader& reader, MemoryParam* param) override;

    ParamID* getParamID() const { return paramID; }
    int getPivotCount() const { return pivotCount; }
    // False when the file's pivot count differed from the number of pivot values.
    bool pivotCountMatched() const { return countMatched; }
    const float* getPivotValues() const { return pivotValues ? pivotValues->getPtr() : nullptr; }

    // The index of the last lookup, when it was made for this init version. Only a record:
    // the pivots of a model file are shared by all its models, so interpolation asks the
    // model context for the index.
    int getParamIndex(int initVersion) const { return initVersion == paramIndexVersion ? paramIndex : PARAM_INDEX_NOT_INIT; }
    void setParamIndex(int index, int initVersion) {
        paramIndex = index;
        paramIndexVersion = initVersion;
    }
    // The interval of the last calcPivotValue, read by the calcPivotIndexies that follows it
    // in the same interpolation.
    int getTmpPivotIndex() const { return pivotIndex; }
    void setTmpPivotIndex(int index) { pivotIndex = index; }
    float getTmpT() const { return pivotRatio; }
    void setTmpT(float t) { pivotRatio = t; }

private:
    ParamID* paramID = nullptr;
    int pivotCount = 0;
    LDVector<float>* pivotValues = nullptr;
    bool countMatched = true;

    int paramIndex = PARAM_INDEX_NOT_INIT;
    int paramIndexVersion = -1;
    int pivotIndex = 0;
    float pivotRatio = 0;
};

class PivotManager : public ISerializableV2 {
public:
    PivotManager() {}
    ~PivotManager() override;

    void readV2(BReader& reader, MemoryParam* param) override;
    // An empty list, for objects built without a model file.
    void initDirect(MemoryParam* param);

    // True when the context has not been updated since its creation or when a parameter
    // of this manager changed since the last update.
    bool checkParamUpdated(ModelContext& ctx, PivotParamIndices* indices = nullptr) const;
    // Sets each parameter's pivot index and ratio; sets *outside (never clears it) when a
    // value lies outside the pivots. Returns the number of parameters strictly between
    // two pivots.
    int calcPivotValue(ModelContext& ctx, bool* outside, PivotParamIndices* indices = nullptr);
    // Fills the pivot table: 2^m' combination indices and the m' ratios, each list with
    // its end mark, where m' is m held to DEF::MAX_INTERPOLATING_PARAMS. Parameters past
    // that many take their lower pivot.
    void calcPivotIndexies(unsigned short* indices, float* ratios, int m);

    // True when both have the same parameters in the same order with the same pivots: in
    // one context they check and fill the same table.
    bool samePivotsAs(const PivotManager& other) const;

    // The parameters; their order fixes the order of the combination index. Entries may
    // be null.
    LDVector<ParamPivots*>* getParamPivotTable() const { return paramPivotTable; }

private:
    bool fillTableDirect(unsigned short* indices, float* ratios, int m) const;

    LDVector<ParamPivots*>* paramPivotTable = nullptr;
};

}  // namespace mesh2d
