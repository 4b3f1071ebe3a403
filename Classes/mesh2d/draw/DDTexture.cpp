/*
 * Blends a mesh's stored vertex sets by the current parameters, places the result through its
 * parent deformer and issues one textured triangle draw. After readV2, init makes the per-model
 * context, and each update then runs setupInterpolate, setupTransform and draw in that order.
 * interpolatedNow tells setupTransform whether fresh vertices are waiting, and currentPoints tells
 * draw which array to use. Under a deformer the blend lies in the model's shared point scratch, so
 * setupTransform must run for a mesh before another mesh blends there.
 */
#include "draw/DDTexture.h"

#include <cstring>

#include "graphics/DrawParam.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "model/IBaseData.h"
#include "model/ModelContext.h"
#include "param/PivotManager.h"
#include "param/UtInterpolate.h"
#include "util/UtDebug.h"

namespace mesh2d {

DDTextureContext::~DDTextureContext() {
    UtMemory::free_exe(transformedPoints);
    UtMemory::free_exe(interpolatedPoints);
}

// init makes just one of the two arrays, so the pointer tells which kind of mesh this is: placed
// vertices under a deformer, blended ones otherwise. The count is filled in even when the pointer
// is null.
float* DDTextureContext::getTransformedPoints(int* count) {
    if (count) *count = numPts;
    return transformedPoints ? transformedPoints : interpolatedPoints;
}

DDTexture::~DDTexture() {
    delete indexArray;
    deleteOwnedList(pivotPoints);
    delete uvmap;
}

void DDTexture::readV2(BReader& reader, MemoryParam* param) {
    // The reads follow the order of the stream: base fields, texture number, vertex count,
    // triangle count, indices, vertex sets, texture coordinates, options. Moving one shifts every
    // read after it.
    IDrawData::readV2(reader, param);
    textureNo = reader.readInt();
    numPts = reader.readInt();
    numPolygons = reader.readInt();

    // Indices and texture coordinates go where the GPU-side data lives, when the param has
    // such a holder.
    const bool gpu = param && param->getMemoryHolderGPU();
    LDAllocator::Type previous = LDAllocator::MAIN;
    if (gpu) previous = param->setAllocType(LDAllocator::GPU);
    indexArray = reader.readObjectAs<LDVector<unsigned short>>(param, -1, format::kReadFlagIntArrayAsUShort);
    if (gpu) param->setAllocType(previous);
    // The vertex sets are input to the blend and are not handed to the draw call, so the
    // allocation type is switched back for them and set again for the texture coordinates.
    pivotPoints = reader.readVectorOf<LDVector<float>>(param);
    if (gpu) previous = param->setAllocType(LDAllocator::GPU);
    uvmap = reader.readObjectAs<LDVector<float>>(param);
    if (gpu) param->setAllocType(previous);

    if (reader.getFormatVersion() >= format::kFirstVersionWithOptionFlags) {
        optionFlag = reader.readInt();
        // The extra integer is in the stream only when its bit is set; reading it regardless would
        // consume bytes of whatever follows.
        if (optionFlag & OPTION_FLAG_HAS_DATA) optionData = reader.readInt();
    }
    // Bits 1 to 4 hold the blend mode. A flag of 0x24 gives 0x24 & 0x1E = 4, shifted to 2
    // (multiply), and its 0x20 bit turns culling off. Formats without flags leave 0: normal
    // blending, culling on.
    colorCompositionType = (optionFlag & OPTION_FLAG_COLOR_COMPOSITION_MASK) >> 1;
    culling = (optionFlag & OPTION_FLAG_NO_CULLING) == 0;
}

void DDTexture::initDirect(MemoryParam* param) {
    // An existing pivot manager is kept, so a mesh that was read from a stream does not lose its
    // parameters here.
    if (!pivotManager) {
        pivotManager = new (param) PivotManager();
        if (pivotManager) pivotManager->initDirect(param);
    }
}

unsigned short* DDTexture::getIndexArray(int* count) {
    if (count) *count = numPolygons;
    return indexArray ? indexArray->getPtr() : nullptr;
}

IDrawContext* DDTexture::init(ModelContext& ctx) {
    MemoryParam* param = ctx.getMemoryParam();
    DDTextureContext* context = new (param) DDTextureContext(this);
    if (!context) return nullptr;
    // Indices are 16 bits wide, so a vertex count outside 1 to 65535 becomes 0 here. A mesh of
    // 70000 vertices thus gets empty arrays, and draw skips it because the context's count differs
    // from the mesh's.
    const int n = numPts > 0 && numPts <= 0xFFFF ? numPts : 0;
    context->numPts = n;
    // The vertex arrays are handed to GL each frame: they live on the GPU side.
    const LDAllocator::Type previous = param->setAllocType(LDAllocator::GPU);
    if (needTransform()) {
        context->transformedPoints = UtMemory::zeroedPoints(param, n);
        // Room for this mesh's blend is requested now, because setupInterpolate writes n points to
        // the scratch without asking for more.
        ctx.reservePointScratch(n);
    } else {
        context->interpolatedPoints = UtMemory::zeroedPoints(param, n);
    }
    param->setAllocType(previous);
    context->currentPoints = context->transformedPoints ? context->transformedPoints : context->interpolatedPoints;
    return context;
}

void DDTexture::setupInterpolate(ModelContext& ctx, IDrawContext* drawContext) {
    DDTextureContext* context = static_cast<DDTextureContext*>(drawContext);
    // Cleared first, so that the early return below leaves setupTransform knowing that the scratch
    // holds nothing new for this mesh.
    context->interpolatedNow = false;
    if (!pivotManager || !pivotManager->checkParamUpdated(ctx, &context->pivotParams)) {
        ++context->unchangedUpdates;  // wraps at 256
        // Without a pivot manager there is nothing to evaluate, and marking the mesh as outside
        // makes setupTransform and draw pass over it.
        if (!pivotManager) context->outsideParam = true;
        return;
    }
    context->unchangedUpdates = 0;
    context->interpolatedNow = true;
    const int m = interpolateOrderAndOpacity(ctx, context);
    // Outside the parameter range the vertices are left unblended although interpolatedNow is
    // true; setupTransform tests outsideParam before it looks at that flag.
    if (m < 0 || context->outsideParam) return;
    interpolatePoints(ctx, context, m);
}

float* DDTexture::interpolatePoints(ModelContext& ctx, DDTextureContext* context, int m) {
    // The choice matches the array init made: a mesh under a deformer has no interpolatedPoints,
    // so its blend must go to the scratch.
    float* out = needTransform() ? ctx.getPointScratch() : context->interpolatedPoints;
    if (!out) return nullptr;
    if (!pivotPoints) {
        // Nothing to blend: the vertices stay where they were made, at the origin.
        std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(context->numPts));
        return out;
    }
    bool outside = false;  // not kept: the draw order and opacity decided it
    UtInterpolate::interpolatePointsFromTable(ctx, m, &outside, context->numPts, *pivotPoints, out, 0, 2);
    return out;
}

void DDTexture::setupTransform(ModelContext& ctx, IDrawContext* drawContext) {
    DDTextureContext* context = static_cast<DDTextureContext*>(drawContext);
    // The shortcut needs an earlier successful placement: available must be true and the parent's
    // index already found. On the first update targetIndex is still -2, so the full path runs.
    if (!context->outsideParam && needTransform() && !context->interpolatedNow && context->available &&
        context->targetIndex >= 0) {
        // Neither the vertices nor the deformer they hang on moved: last update's placed
        // vertices and opacity hold.
        const IBaseContext* parentContext = ctx.getBaseContext(context->targetIndex);
        if (parentContext && !parentContext->isChanged()) {
            context->currentPoints = context->transformedPoints;
            return;
        }
    }
    if (!context->outsideParam && needTransform()) {
        // -2 means not looked up yet. The result is stored even when negative, so a lookup that
        // gives -1 is not repeated each update.
        if (context->targetIndex == -2) context->targetIndex = ctx.getBaseDataIndex(targetBaseDataID);
        if (context->targetIndex < 0) {
            UtDebug::println("Target BaseData[%s] is not available.", targetBaseDataID->c_str());
            context->available = false;
        } else {
            IBaseData* parent = ctx.getBaseData(context->targetIndex);
            IBaseContext* parentContext = ctx.getBaseContext(context->targetIndex);
            float* blended = nullptr;
            if (parent && parentContext && parentContext->isAvailable() && !parentContext->isOutsideParam() &&
                context->transformedPoints) {
                if (context->interpolatedNow) {
                    blended = ctx.getPointScratch();
                } else if (pivotManager) {
                    // The vertices kept still but their deformer moved: blend them again,
                    // from the same parameters, to the same values as before.
                    bool outside = false;
                    // The scratch may have been overwritten by other meshes since the last blend,
                    // so both the pivot table and the vertices are made anew.
                    const int m = UtInterpolate::prepareTable(ctx, *pivotManager, &outside, &context->pivotParams);
                    if (m >= 0) blended = interpolatePoints(ctx, context, m);
                }
            }
            if (!blended) {
                // Vertices that cannot be placed are not drawn.
                context->available = false;
            } else {
                // Source and destination are separate buffers, which keeps the unplaced blend
                // apart from the placed vertices that the shortcut above reuses later.
                parent->transformPoints(ctx, parentContext, blended, context->transformedPoints, context->numPts, 0, 2);
                context->available = true;
            }
            // Kept in the context, so the shortcut can leave it untouched while the parent is
            // unchanged.
            if (parentContext) context->baseOpacity = parentContext->getTotalOpacity();
        }
    }
    context->currentPoints = needTransform() ? context->transformedPoints : context->interpolatedPoints;
}

void DDTexture::draw(DrawParam& dp, ModelContext& ctx, IDrawContext* drawContext) {
    (void)ctx;
    DDTextureContext* context = static_cast<DDTextureContext*>(drawContext);
    if (context->outsideParam) return;
    // A negative number, such as the initial -1, becomes texture 1 and is stored in the mesh, so
    // later draws use it too.
    if (textureNo < 0) textureNo = 1;
    // Data that does not cover the mesh (a model that skipped the loader's checks) is not drawn.
    if (!context->currentPoints || !indexArray || !uvmap || numPolygons < 0 || context->numPts != numPts ||
        indexArray->size() < 3LL * numPolygons || uvmap->size() < 2LL * numPts) {
        // The sizes are compared in 64 bits, so a huge count cannot overflow. With 100 triangles
        // and 80 vertices, the mesh needs at least 300 indices and 160 texture coordinate floats.
        return;
    }
    // The factors are the mesh's own blended opacity, its part's and its deformer's: 0.5 x 0.8 x
    // 0.5 draws at 0.2.
    const float opacity = context->interpolatedOpacity * context->partsOpacity * context->baseOpacity;
    // Culling and the drawable's identifier are passed to the draw param ahead of drawTexture,
    // which takes neither as an argument.
    dp.setCulling(culling);
    dp.setpCurrentDrawDataID(drawDataID);
    dp.drawTexture(textureNo, 3 * numPolygons, numPts, indexArray->getPtr(), context->currentPoints, uvmap->getPtr(),
                   opacity, colorCompositionType);
}

}  // namespace mesh2d
