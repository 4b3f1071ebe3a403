// Parameter definitions of a model: range and default of each float parameter.
#pragma once

#include "io/ISerializableV2.h"
#include "type/LDVector.h"

namespace mesh2d {

class ParamID;

class ParamDefFloat : public ISerializableV2 {
public:
    ParamDefFloat() {}
    ~ParamDefFloat() override {}

    void readV2(BReader& reader, MemoryParam* param) override;

    float getMinValue() const { return minValue; }
    float getMaxValue() const { return maxValue; }
    float getDefaultValue() const { return defaultValue; }
    ParamID* getParamID() const { return paramID; }

private:
    float minValue = 0;
    float maxValue = 0;
    float defaultValue = 0;
    ParamID* paramID = nullptr;
};

class ParamDefSet : public ISerializableV2 {
public:
    ParamDefSet() {}
    ~ParamDefSet() override;

    void readV2(BReader& reader, MemoryParam* param) override;
    // An empty list, for a set built without a model file.
    void initDirect(MemoryParam* param);

    // The definitions in file order; null when the file had none. Entries may be null.
    LDVector<ParamDefFloat*>* getParamDefFloatList() const { return paramDefList; }

private:
    LDVector<ParamDefFloat*>* paramDefList = nullptr;
};

}  // namespace mesh2d
