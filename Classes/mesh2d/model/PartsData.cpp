/*
 * Holds a group's deformer and drawable lists, filled either by readV2 from a stream or by
 * initDirect followed by the add methods. The group owns both lists and their elements, while init
 * produces a separate context that only points back at the group.
 */
#include "model/PartsData.h"

#include "id/ID.h"
#include "io/BReader.h"
#include "model/IBaseData.h"
#include "model/IDrawData.h"
#include "model/ModelContext.h"

namespace mesh2d {

int PartsData::INSTANCE_COUNT = 0;

PartsDataContext::PartsDataContext(PartsData* partsData) : partsData(partsData) {}

PartsData::PartsData() { ++INSTANCE_COUNT; }

PartsData::~PartsData() {
    // Both lists go with their elements; the identifier is not deleted here.
    deleteOwnedList(baseDataList);
    deleteOwnedList(drawDataList);
    --INSTANCE_COUNT;
}

void PartsData::readV2(BReader& reader, MemoryParam* param) {
    // The order of these reads is the stream's layout, including the flag that is merely stored.
    unusedFlag = reader.readBit();
    visible = reader.readBit();
    partsDataID = reader.readObjectAs<PartsDataID>(param);
    baseDataList = reader.readVectorOf<IBaseData>(param);
    drawDataList = reader.readVectorOf<IDrawData>(param);
}

PartsDataContext* PartsData::init(ModelContext& ctx) {
    PartsDataContext* context = new (ctx.getMemoryParam()) PartsDataContext(this);
    // If the allocation gives null, the opacity is skipped and the caller receives that null.
    if (context) context->setPartsOpacity(visible ? 1.0f : 0.0f);
    return context;
}

void PartsData::initDirect(MemoryParam* param) {
    if (!baseDataList) baseDataList = new (param) LDVector<IBaseData*>(param);
    if (!drawDataList) drawDataList = new (param) LDVector<IDrawData*>(param);
}

void PartsData::setBaseData(LDVector<IBaseData*>* list) {
    // Without this test the list would be deleted and then kept as a dangling pointer.
    if (list == baseDataList) return;
    deleteOwnedList(baseDataList);
    baseDataList = list;
}

void PartsData::setDrawData(LDVector<IDrawData*>* list) {
    if (list == drawDataList) return;
    deleteOwnedList(drawDataList);
    drawDataList = list;
}

void PartsData::addBaseData(IBaseData* baseData) {
    if (baseDataList) baseDataList->push_back(baseData);
}

void PartsData::addDrawData(IDrawData* drawData) {
    if (drawDataList) drawDataList->push_back(drawData);
}

}  // namespace mesh2d
