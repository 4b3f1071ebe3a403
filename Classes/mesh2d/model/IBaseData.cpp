/*
 * Implements the shared part of the deformers: reading the two identifiers and the opacity list,
 * and interpolating an opacity into the context.
 */
#include "model/IBaseData.h"

#include "id/ID.h"
#include "io/BReader.h"
#include "param/PivotManager.h"
#include "param/UtInterpolate.h"

namespace mesh2d {

// Only the opacity list is deleted; the two identifiers are left alone.
IBaseData::~IBaseData() { delete pivotOpacity; }

void IBaseData::readV2(BReader& reader, MemoryParam* param) {
    baseDataID = reader.readObjectAs<BaseDataID>(param);
    targetBaseDataID = reader.readObjectAs<BaseDataID>(param);
}

void IBaseData::readV2_opacity(BReader& reader, MemoryParam* param) {
    pivotOpacity = reader.readArrayFloatAsVector(param);
}

void IBaseData::interpolateOpacity(ModelContext& ctx, int m, IBaseContext* context) {
    if (!pivotOpacity) {
        context->setInterpolatedOpacity(1.0f);
        return;
    }
    bool outside = false;  // the shape's interpolation reports it
    context->setInterpolatedOpacity(UtInterpolate::interpolateFloatFromTable(ctx, m, &outside, *pivotOpacity));
}

}  // namespace mesh2d
