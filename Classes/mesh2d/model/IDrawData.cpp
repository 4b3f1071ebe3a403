#include "model/IDrawData.h"

#include "id/ID.h"
#include "io/BReader.h"
#include "param/PivotManager.h"
#include "param/UtInterpolate.h"

namespace mesh2d {

int IDrawData::totalMinOrder = 500;
int IDrawData::totalMaxOrder = 500;

IDrawData::~IDrawData() {
    delete pivotManager;
    delete pivotDrawOrder;
    delete pivotOpacity;
}

void IDrawData::widenOrderRange(int order) {
    if (order < totalMinOrder) {
        totalMinOrder = order;
    } else if (order > totalMaxOrder) {
        totalMaxOrder = order;
    }
}

void IDrawData::readV2(BReader& reader, MemoryParam* param) {
    drawDataID = reader.readObjectAs<DrawDataID>(param);
    targetBaseDataID = reader.readObjectAs<BaseDataID>(param);
    pivotManager = reader.readObjectAs<PivotManager>(param);
    averageDrawOrder = reader.readInt();
    pivotDrawOrder = reader.readArrayIntAsVector(param);
    pivotOpacity = reader.readArrayFloatAsVector(param);
    if (pivotDrawOrder) {
        for (int order : *pivotDrawOrder) {
            if (order < DRAW_ORDER_MIN_LIMIT || order > DRAW_ORDER_MAX_LIMIT) {
                drawOrdersInLimits = false;
                continue;
            }
            widenOrderRange(order);
        }
    }
}

bool IDrawData::needTransform() const {
    return targetBaseDataID != nullptr && targetBaseDataID != BaseDataID::DST_BASE_ID();
}

void IDrawData::setupInterpolate(ModelContext& ctx, IDrawContext* context) { interpolateOrderAndOpacity(ctx, context); }

int IDrawData::interpolateOrderAndOpacity(ModelContext& ctx, IDrawContext* context) {
    context->outsideParam = false;
    if (!pivotManager || !pivotDrawOrder || !pivotOpacity) {
        context->outsideParam = true;
        return -1;
    }
    const int m = UtInterpolate::prepareTable(ctx, *pivotManager, &context->outsideParam, &context->pivotParams);
    context->drawOrder = UtInterpolate::interpolateIntFromTable(ctx, m, &context->outsideParam, *pivotDrawOrder);
    if (!context->outsideParam) {
        context->interpolatedOpacity =
            UtInterpolate::interpolateFloatFromTable(ctx, m, &context->outsideParam, *pivotOpacity);
    }
    return m;
}

}  // namespace mesh2d
