/*
 * Reads a drawable's shared record from a model file and turns the current parameters into one
 * draw order and one opacity per update. readV2 also works out facts that stay fixed for the
 * drawable, namely whether its orders keep to the limits and whether its lists hold one repeated
 * value. interpolateOrderAndOpacity relies on those flags to skip blending, and writes its results
 * into the context passed in. The order range is static, so loading one model widens it for all.
 */
#include "model/IDrawData.h"

#include <cmath>

#include "id/ID.h"
#include "io/BReader.h"
#include "param/PivotManager.h"
#include "param/UtInterpolate.h"

namespace mesh2d {

int IDrawData::totalMinOrder = 500;
int IDrawData::totalMaxOrder = 500;

// Only the manager and the two lists are deleted here; the identifiers are left alone.
IDrawData::~IDrawData() {
    delete pivotManager;
    delete pivotDrawOrder;
    delete pivotOpacity;
}

// One else suffices because the minimum never exceeds the maximum: both start at 500, so 450 and
// then 700 give 450 to 700.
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
            // An order such as 2001 clears the flag but leaves the shared range untouched, so it
            // cannot enlarge the order tables of every model.
            if (order < DRAW_ORDER_MIN_LIMIT || order > DRAW_ORDER_MAX_LIMIT) {
                drawOrdersInLimits = false;
                continue;
            }
            widenOrderRange(order);
        }
    }
    auto allSame = [](const auto* list) {
        if (!list || list->size() == 0) return false;
        for (int k = 1; k < list->size(); ++k) {
            if (!((*list)[k] == (*list)[0])) return false;
        }
        return true;
    };
    sameDrawOrders = drawOrdersInLimits && allSame(pivotDrawOrder);
    // The order of the tests matters: allSame is false for a null or empty list, so element 0 is
    // read only when it exists.
    sameOpacities = allSame(pivotOpacity) && std::isfinite((*pivotOpacity)[0]);
}

void IDrawData::setupInterpolate(ModelContext& ctx, IDrawContext* context) { interpolateOrderAndOpacity(ctx, context); }

int IDrawData::interpolateOrderAndOpacity(ModelContext& ctx, IDrawContext* context) {
    context->outsideParam = false;
    // Marking the context as outside makes ModelContext::draw skip this drawable.
    if (!pivotManager || !pivotDrawOrder || !pivotOpacity) {
        context->outsideParam = true;
        return -1;
    }
    const int m = UtInterpolate::prepareTable(ctx, *pivotManager, &context->outsideParam, &context->pivotParams);
    // Equal draw orders within the limits blend to themselves exactly in the nested steps
    // (up to four interpolating parameters), and so do equal finite opacities over at most
    // one (a + (a - a) t); otherwise the blend, whose products may round.
    if (sameDrawOrders && m <= 4) {
        const bool covered = UtInterpolate::tableCovers(ctx, m, pivotDrawOrder->size(), &context->outsideParam);
        context->drawOrder = covered ? (*pivotDrawOrder)[0] : 0;
    } else {
        context->drawOrder = UtInterpolate::interpolateIntFromTable(ctx, m, &context->outsideParam, *pivotDrawOrder);
    }
    // When a parameter lies outside, the opacity keeps its previous value, which goes unused
    // because the drawable is not drawn.
    if (!context->outsideParam) {
        if (sameOpacities && m <= 1) {
            const bool covered = UtInterpolate::tableCovers(ctx, m, pivotOpacity->size(), &context->outsideParam);
            context->interpolatedOpacity = covered ? (*pivotOpacity)[0] : 0.0f;
        } else {
            context->interpolatedOpacity =
                UtInterpolate::interpolateFloatFromTable(ctx, m, &context->outsideParam, *pivotOpacity);
        }
    }
    return m;
}

}  // namespace mesh2d
