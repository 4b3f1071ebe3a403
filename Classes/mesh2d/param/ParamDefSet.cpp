/*
 * Loads a model's float parameter definitions, each read as minimum, maximum, default and
 * identifier in that fixed order.
 */
#include "param/ParamDefSet.h"

#include "id/ID.h"
#include "io/BReader.h"

namespace mesh2d {

void ParamDefFloat::readV2(BReader& reader, MemoryParam* param) {
    minValue = reader.readFloat();
    maxValue = reader.readFloat();
    defaultValue = reader.readFloat();
    paramID = reader.readObjectAs<ParamID>(param);
}

ParamDefSet::~ParamDefSet() { deleteOwnedList(paramDefList); }

void ParamDefSet::readV2(BReader& reader, MemoryParam* param) { paramDefList = reader.readVectorOf<ParamDefFloat>(param); }

void ParamDefSet::initDirect(MemoryParam* param) {
    // A list already present is kept, so a second call changes nothing.
    if (!paramDefList) paramDefList = new (param) LDVector<ParamDefFloat*>(param);
}

}  // namespace mesh2d
