/*
 * Blends the affine states stored per pivot combination into one current state, places it under
 * the parent deformer and maps points through the result. In an update, setupInterpolate has to
 * run before setupTransform, which reads the blended entry and the changed flag it leaves. The
 * parent has to be set up earlier still, because setupTransform reads the parent's context and
 * sends points through its transformPoints. The loaded data stays in BDAffine, while whatever
 * varies from update to update lives in BDAffineContext, including the sine and cosine that
 * transformPoints caches.
 */
#include "deformer/BDAffine.h"

#include <cmath>

#include "Mesh2DDef.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "param/PivotManager.h"
#include "param/UtInterpolate.h"
#include "util/UtDebug.h"
#include "util/UtMath.h"

namespace mesh2d {

// ---------------------------------------------------------------- AffineEnt

void AffineEnt::readV2(BReader& reader, MemoryParam* param) {
    (void)param;
    originX = reader.readFloat();
    originY = reader.readFloat();
    scaleX = reader.readFloat();
    scaleY = reader.readFloat();
    rotationDeg = reader.readFloat();
    // Older streams do not hold the two flags. Reading them anyway would shift every later read,
    // so the flags keep their default of false.
    if (reader.getFormatVersion() >= format::kFirstVersionWithOpacityAndReflect) {
        reflectX = reader.readBoolean();
        reflectY = reader.readBoolean();
    }
}

void AffineEnt::init(const AffineEnt& other) {
    originX = other.originX;
    originY = other.originY;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    rotationDeg = other.rotationDeg;
    reflectX = other.reflectX;
    reflectY = other.reflectY;
}

void AffineEnt::DUMP() const {
    UtDebug::print("origin(%7.2f,%7.2f) scale(%7.2f,%7.2f) rotate(%5.1fdeg)\n", originX, originY, scaleX, scaleY,
                   rotationDeg);
}

BDAffineContext::~BDAffineContext() {
    // The context owns both entries. This one is null for a deformer without a parent, which
    // delete accepts.
    delete transformedAffine;
    delete interpolatedAffine;
}

// ---------------------------------------------------------------- BDAffine

BDAffine::~BDAffine() {
    delete pivotManager;
    if (affines) {
        // The vector holds plain pointers, so the entries are deleted one by one before the list
        // itself.
        for (int i = affines->size() - 1; i >= 0; --i) delete (*affines)[i];
        delete affines;
    }
}

void BDAffine::readV2(BReader& reader, MemoryParam* param) {
    IBaseData::readV2(reader, param);
    pivotManager = reader.readObjectAs<PivotManager>(param);
    affines = reader.readVectorOf<AffineEnt>(param);
    // The opacity data follows the entries in the stream, so it has to be read last, and only from
    // the version that introduced it.
    if (reader.getFormatVersion() >= format::kFirstVersionWithOpacityAndReflect) readV2_opacity(reader, param);
}

void BDAffine::initDirect(MemoryParam* param) {
    // Each part is made only when absent, so a repeated call keeps what is already there.
    if (!pivotManager) {
        pivotManager = new (param) PivotManager();
        if (pivotManager) pivotManager->initDirect(param);
    }
    if (!affines) affines = new (param) LDVector<AffineEnt*>(param);
}

IBaseContext* BDAffine::init(ModelContext& ctx) {
    MemoryParam* param = ctx.getMemoryParam();
    BDAffineContext* context = new (param) BDAffineContext(this);
    if (!context) return nullptr;
    context->interpolatedAffine = new (param) AffineEnt();
    // Whether this entry exists also decides which state transformPoints applies: the placed one
    // if present, otherwise the interpolated one.
    if (needTransform()) context->transformedAffine = new (param) AffineEnt();
    return context;
}

namespace {

// The five float fields of an affine entry, blended as w0 a + w1 b.
void blend(AffineEnt& out, const AffineEnt& a, float wa, const AffineEnt& b, float wb) {
    out.originX = a.originX * wa + b.originX * wb;
    out.originY = a.originY * wa + b.originY * wb;
    out.scaleX = a.scaleX * wa + b.scaleX * wb;
    out.scaleY = a.scaleY * wa + b.scaleY * wb;
    out.rotationDeg = a.rotationDeg * wa + b.rotationDeg * wb;
}

// Blends the five floats and leaves the mirror flags of out alone. Degrees are treated as plain
// numbers, with no wrap at 360: halfway from 350 to 10 is 350 + (10 - 350) * 0.5 = 180, not 0.
void lerp(AffineEnt& out, const AffineEnt& a, const AffineEnt& b, float t) {
    out.originX = a.originX + (b.originX - a.originX) * t;
    out.originY = a.originY + (b.originY - a.originY) * t;
    out.scaleX = a.scaleX + (b.scaleX - a.scaleX) * t;
    out.scaleY = a.scaleY + (b.scaleY - a.scaleY) * t;
    out.rotationDeg = a.rotationDeg + (b.rotationDeg - a.rotationDeg) * t;
}

// The n = 2 formula over the four entries from e.
void blend2(AffineEnt& out, AffineEnt* const* e, const float* t) {
    AffineEnt lo, hi;
    // The first axis varies fastest in the table: entries 0 and 1 differ only in it, as do 2 and
    // 3, and the second axis separates the two pairs.
    lerp(lo, *e[0], *e[1], t[0]);
    lerp(hi, *e[2], *e[3], t[0]);
    lerp(out, lo, hi, t[1]);
}

void blend3(AffineEnt& out, AffineEnt* const* e, const float* t) {
    AffineEnt a, b;
    // Eight entries are two groups of four, which differ only in the third axis.
    blend2(a, e, t);
    blend2(b, e + 4, t);
    blend(out, a, 1 - t[2], b, t[2]);
}

}  // namespace

void BDAffine::setupInterpolate(ModelContext& ctx, IBaseContext* baseContext) {
    BDAffineContext* context = static_cast<BDAffineContext*>(baseContext);
    // Cleared first, so that each early return below reports an unchanged state to setupTransform
    // and to the children.
    context->setChanged(false);
    if (!pivotManager || !affines || !context->interpolatedAffine) return;
    if (!pivotManager->checkParamUpdated(ctx, &context->pivotParams)) return;
    context->setChanged(true);

    bool outside = false;
    const int n = UtInterpolate::prepareTable(ctx, *pivotManager, &outside, &context->pivotParams);
    context->setOutsideParam(outside);
    // Done before the entries are checked, so the opacity is still updated when an entry turns out
    // to be missing.
    interpolateOpacity(ctx, n, context);

    const unsigned short* indices = ctx.getTmpPivotTableIndicesRef();
    const float* t = ctx.getTmpPivotTableWeightsRef();

    // Each of the n blended axes doubles the number of entries: n = 2 needs 4, n = 3 needs 8. Bit
    // j of k tells which side of axis j entry k lies on.
    const int count = 1 << n;
    AffineEnt* e[DEF::PIVOT_TABLE_SIZE];
    for (int k = 0; k < count; ++k) {
        const int index = indices[k];
        e[k] = index < affines->size() ? (*affines)[index] : nullptr;
        if (!e[k]) {
            // The data does not cover this combination: keep the last state.
            context->setOutsideParam(true);
            // The changed flag is already true here, so setupTransform places the old entry again
            // instead of taking its shortcut.
            return;
        }
    }

    AffineEnt& out = *context->interpolatedAffine;
    switch (n) {
        case 0:
            out.init(*e[0]);
            break;
        case 1:
            lerp(out, *e[0], *e[1], t[0]);
            break;
        case 2:
            blend2(out, e, t);
            break;
        case 3:
            blend3(out, e, t);
            break;
        case 4: {
            AffineEnt c, d;
            blend3(c, e, t);
            blend3(d, e + 8, t);
            blend(out, c, 1 - t[3], d, t[3]);
            break;
        }
        // Five axes or more: each entry is weighted by a product over the axes, t[j] where bit j
        // of k is set and 1 - t[j] where it is clear. With n = 5, k = 5 (binary 00101) gets t[0]
        // (1 - t[1]) t[2] (1 - t[3]) (1 - t[4]). The weights add up to 1, apart from rounding.
        default: {
            float* w = static_cast<float*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, sizeof(float) * count));
            AffineEnt** entries =
                static_cast<AffineEnt**>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, sizeof(AffineEnt*) * count));
            // If either allocation fails, the five floats keep the values of the last update.
            if (w && entries) {
                for (int k = 0; k < count; ++k) {
                    float weight = 1;
                    for (int j = 0; j < n; ++j) weight *= (k >> j) & 1 ? t[j] : 1 - t[j];
                    w[k] = weight;
                    entries[k] = e[k];
                }
                float ox = 0, oy = 0, sx = 0, sy = 0, r = 0;
                for (int k = 0; k < count; ++k) {
                    ox += w[k] * entries[k]->originX;
                    oy += w[k] * entries[k]->originY;
                    sx += w[k] * entries[k]->scaleX;
                    sy += w[k] * entries[k]->scaleY;
                    r += w[k] * entries[k]->rotationDeg;
                }
                out.originX = ox;
                out.originY = oy;
                out.scaleX = sx;
                out.scaleY = sy;
                out.rotationDeg = r;
            }
            UtMemory::free_exe(entries);
            UtMemory::free_exe(w);
            break;
        }
    }
    // Flags cannot be blended, so the first entry of the table decides and a mirror flips at once
    // rather than gradually.
    out.reflectX = e[0]->reflectX;
    out.reflectY = e[0]->reflectY;
}

bool getDirectionOnDst(ModelContext& ctx, IBaseData& parent, IBaseContext* parentContext, const float p[2],
                       const float d[2], float out[2]) {
    // Both points are mapped in place as a single packed pair, so the parent's transformPoints has
    // to accept src equal to dst.
    float q0[2] = {p[0], p[1]};
    parent.transformPoints(ctx, parentContext, q0, q0, 1, 0, 2);
    float s = 1.0f;
    for (int tries = 0; tries < 10; ++tries) {
        float q[2] = {p[0] + s * d[0], p[1] + s * d[1]};
        parent.transformPoints(ctx, parentContext, q, q, 1, 0, 2);
        float dx = q[0] - q0[0], dy = q[1] - q0[1];
        if (dx != 0 || dy != 0) {
            out[0] = dx;
            out[1] = dy;
            return true;
        }
        // The forward step gave no difference, so the same distance is tried backwards. That
        // difference points the opposite way and is negated below.
        q[0] = p[0] - s * d[0];
        q[1] = p[1] - s * d[1];
        parent.transformPoints(ctx, parentContext, q, q, 1, 0, 2);
        dx = q[0] - q0[0];
        dy = q[1] - q0[1];
        if (dx != 0 || dy != 0) {
            out[0] = -dx;
            out[1] = -dy;
            return true;
        }
        // The step runs from 1 down to about 1e-9. The result is not scaled back by s, so only its
        // direction is meaningful, not its length.
        s *= 0.1f;
    }
    UtDebug::println("failed to transform BDAffine\xEF\xBC\xBCn");
    return false;
}

void BDAffine::setupTransform(ModelContext& ctx, IBaseContext* baseContext) {
    BDAffineContext* context = static_cast<BDAffineContext*>(baseContext);
    // The shortcut needs a parent found earlier and a last placement that succeeded; otherwise the
    // stored results cannot be reused.
    if (needTransform() && context->transformedAffine && !context->isChanged() && context->targetIndex >= 0 &&
        context->isAvailable()) {
        // Neither this deformer nor its parent moved: the placed entry, scale and opacity
        // of the last update hold.
        IBaseContext* parentContext = ctx.getBaseContext(context->targetIndex);
        if (parentContext && !parentContext->isChanged()) return;
    }
    context->setAvailable(true);
    const AffineEnt& interp = *context->interpolatedAffine;
    // Without a parent the interpolated entry is already final. Only scaleX enters the total
    // scale, which is the scale transformPoints uses.
    if (!needTransform() || !context->transformedAffine) {
        context->setTotalScale(interp.scaleX);
        context->setTotalOpacity(context->getInterpolatedOpacity());
        return;
    }
    // Set even when only the parent moved, so that deformers below this one do not take their own
    // shortcut.
    context->setChanged(true);

    // The lookup happens once: the result replaces -2, and a -1 for a missing parent is kept as
    // well.
    if (context->targetIndex == -2) context->targetIndex = ctx.getBaseDataIndex(targetBaseDataID);
    if (context->targetIndex < 0) {
        UtDebug::println("Target BaseData[%s] is not available", targetBaseDataID->c_str());
        context->setAvailable(false);
        return;
    }
    IBaseData* parent = ctx.getBaseData(context->targetIndex);
    IBaseContext* parentContext = ctx.getBaseContext(context->targetIndex);
    if (!parent || !parentContext) {
        context->setAvailable(false);
        return;
    }

    const float p[2] = {interp.originX, interp.originY};
    // The probe vector suits the parent's local units: a box grid takes coordinates in a unit
    // square, where a step of 10 would land far outside, so its step is 0.1.
    const float d[2] = {0.0f, parent->getType() == TYPE_BD_AFFINE ? -10.0f : -0.1f};
    float dst[2] = {d[0], d[1]};
    double a = 0;  // no direction found: no rotation from the parent
    if (getDirectionOnDst(ctx, *parent, parentContext, p, d, dst)) {
        a = UtMath::getAngleNotAbs(d[0], d[1], dst[0], dst[1]);
    }
    float mapped[2] = {p[0], p[1]};
    parent->transformPoints(ctx, parentContext, mapped, mapped, 1, 0, 2);

    AffineEnt& out = *context->transformedAffine;
    // The origin is now in the parent's output space. Together with the adjusted rotation and the
    // total scale, this lets transformPoints map a point in one step without calling the parent
    // again.
    out.originX = mapped[0];
    out.originY = mapped[1];
    out.scaleX = interp.scaleX;
    out.scaleY = interp.scaleY;
    // The angle between the probe and its image is the turn the parent adds at this origin. It is
    // converted from radians to degrees before it is combined with the entry's own rotation.
    out.rotationDeg = interp.rotationDeg - static_cast<float>(a * UtMath::RAD_TO_DEG_F);
    out.reflectX = interp.reflectX;
    out.reflectY = interp.reflectY;

    // Scales multiply down the chain: a parent total of 2 and an own scale of 0.5 give 1.
    context->setTotalScale(parentContext->getTotalScale() * out.scaleX);
    context->setTotalOpacity(parentContext->getTotalOpacity() * context->getInterpolatedOpacity());
    // A parent outside its parameter range makes this deformer unavailable too, and through this
    // flag the affine deformers below it.
    context->setAvailable(parentContext->isAvailable() && !parentContext->isOutsideParam());
}

namespace {

// The __restrict pointers promise that the arrays do not overlap, so the caller has to check that
// first.
MESH2D_POINT_LOOP void transformPacked(const float* __restrict src, float* __restrict dst, int numPoint, float m00, float m01, float m10,
                     float m11, float tx, float ty) {
    for (int i = 0; i < numPoint; ++i) {
        const float x = src[2 * i], y = src[2 * i + 1];
        dst[2 * i] = m00 * x + m01 * y + tx;
        dst[2 * i + 1] = m10 * x + m11 * y + ty;
    }
}

}  // namespace

void BDAffine::transformPoints(ModelContext& ctx, IBaseContext* baseContext, float* src, float* dst, int numPoint,
                               int ptOffset, int ptStep) {
    (void)ctx;
    BDAffineContext* context = static_cast<BDAffineContext*>(baseContext);
    const AffineEnt* e = context->transformedAffine ? context->transformedAffine : context->interpolatedAffine;
    if (!e) return;
    // The cache starts at 0 degrees with cosine 1 and sine 0, so it is valid before its first
    // refresh.
    if (e->rotationDeg != context->cachedRotationDeg) {
        const float r = e->rotationDeg * UtMath::DEG_TO_RAD_F;
        context->cachedRotationDeg = e->rotationDeg;
        context->cachedCos = static_cast<float>(std::cos(static_cast<double>(r)));
        context->cachedSin = static_cast<float>(std::sin(static_cast<double>(r)));
    }
    const float c = context->cachedCos;
    const float s = context->cachedSin;
    const float scale = context->getTotalScale();
    const float mx = e->reflectX ? -1.0f : 1.0f;
    const float my = e->reflectY ? -1.0f : 1.0f;
    // Mirroring acts first, in local axes, then scale and rotation, then the origin is added. At
    // 90 degrees, scale 2 and origin (5, 0), the point (1, 0) lands at about (5, 2), or at (5, -2)
    // with reflectX.
    const float m00 = c * scale * mx, m01 = -s * scale * my;
    const float m10 = s * scale * mx, m11 = c * scale * my;
    const float tx = e->originX, ty = e->originY;
    // In-place calls, such as the single points mapped by setupTransform, fail the overlap test
    // and take the general loop.
    if (ptOffset == 0 && ptStep == 2 && (src + 2 * numPoint <= dst || dst + 2 * numPoint <= src)) {
        // The packed arrays of the drawables and grids: a loop the compiler vectorises.
        transformPacked(src, dst, numPoint, m00, m01, m10, m11, tx, ty);
        return;
    }
    const int end = numPoint * ptStep;
    for (int i = ptOffset; i < end; i += ptStep) {
        // Both coordinates are read before either is written, which keeps the loop correct when
        // src and dst are the same array. Floats between the points are not touched.
        const float x = src[i], y = src[i + 1];
        dst[i] = m00 * x + m01 * y + tx;
        dst[i + 1] = m10 * x + m11 * y + ty;
    }
}

}  // namespace mesh2d
