// A parts group: a named layer of the model with its deformers, its drawables and an
// initial visibility; and the per-context record of its current opacity.
#pragma once

#include "io/ISerializableV2.h"
#include "type/LDVector.h"

namespace mesh2d {

class IBaseData;
class IDrawData;
class ModelContext;
class PartsData;
class PartsDataID;

class PartsDataContext : public LDObject {
public:
    explicit PartsDataContext(PartsData* partsData);
    ~PartsDataContext() override {}

    float getPartsOpacity() const { return partsOpacity; }
    void setPartsOpacity(float opacity) { partsOpacity = opacity; }
    PartsData* getPartsData() const { return partsData; }

private:
    float partsOpacity = 0;
    PartsData* partsData;
};

class PartsData : public ISerializableV2 {
public:
    PartsData();
    ~PartsData() override;

    // Two flag bits from one byte (the unused flag, then visible), the identifier, then
    // the deformer and drawable lists.
    void readV2(BReader& reader, MemoryParam* param) override;
    // The group's context from the model context's memory; opacity 1 when visible, else 0.
    PartsDataContext* init(ModelContext& ctx);
    // Empty deformer and drawable lists from param.
    void initDirect(MemoryParam* param);

    // Replace a list; a different list that was set is deleted with its elements, last
    // element first. Setting the list the group already has deletes nothing.
    void setBaseData(LDVector<IBaseData*>* list);
    void setDrawData(LDVector<IDrawData*>* list);
    // Append to a list; a group without that list ignores the call.
    void addBaseData(IBaseData* baseData);
    void addDrawData(IDrawData* drawData);

    PartsDataID* getPartsDataID() const { return partsDataID; }
    void setPartsDataID(PartsDataID* id) { partsDataID = id; }
    bool isVisible() const { return visible; }
    bool getUnusedFlag() const { return unusedFlag; }
    LDVector<IBaseData*>* getBaseData() const { return baseDataList; }
    LDVector<IDrawData*>* getDrawData() const { return drawDataList; }

    static int INSTANCE_COUNT;

private:
    bool visible = true;
    bool unusedFlag = false;  // stored, never used
    PartsDataID* partsDataID = nullptr;
    LDVector<IBaseData*>* baseDataList = nullptr;
    LDVector<IDrawData*>* drawDataList = nullptr;
};

}  // namespace mesh2d
