/*
 * Reads a drawable list and a deformer list and owns them until replacePartsData() hands them to a
 * parts group.
 */
#include "model/AvatarPartsItem.h"

#include "io/BReader.h"
#include "model/IBaseData.h"
#include "model/IDrawData.h"
#include "model/PartsData.h"

namespace mesh2d {

int AvatarPartsItem::INSTANCE_COUNT = 0;

AvatarPartsItem::AvatarPartsItem() { ++INSTANCE_COUNT; }

AvatarPartsItem::~AvatarPartsItem() {
    deleteOwnedList(baseDataList);
    deleteOwnedList(drawDataList);
    --INSTANCE_COUNT;
}

void AvatarPartsItem::readV2(BReader& reader, MemoryParam* param) {
    // The order of the three reads must match the order in the file.
    firstObject = reader.readObject(param);
    drawDataList = reader.readVectorOf<IDrawData>(param);
    baseDataList = reader.readVectorOf<IBaseData>(param);
}

void AvatarPartsItem::replacePartsData(PartsData* parts) {
    if (!parts) return;
    parts->setBaseData(baseDataList);
    parts->setDrawData(drawDataList);
    // Without this the destructor would delete lists the parts group now holds.
    baseDataList = nullptr;
    drawDataList = nullptr;
}

}  // namespace mesh2d
