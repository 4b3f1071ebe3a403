#include "deformer/BDBoxGrid.h"

#include <cstring>

#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "param/PivotManager.h"
#include "param/UtInterpolate.h"
#include "util/UtDebug.h"

namespace mesh2d {

BDBoxGridContext::~BDBoxGridContext() {
    UtMemory::free_exe(transformedPoints);
    UtMemory::free_exe(interpolatedPoints);
}

BDBoxGrid::~BDBoxGrid() {
    delete pivotManager;
    if (pivotPoints) {
        for (int i = pivotPoints->size() - 1; i >= 0; --i) delete (*pivotPoints)[i];
        delete pivotPoints;
    }
}

void BDBoxGrid::readV2(BReader& reader, MemoryParam* param) {
    IBaseData::readV2(reader, param);
    row = reader.readInt();
    col = reader.readInt();
    pivotManager = reader.readObjectAs<PivotManager>(param);
    pivotPoints = reader.readVectorOf<LDVector<float>>(param);
    if (reader.getFormatVersion() >= format::kFirstVersionWithOpacityAndReflect) readV2_opacity(reader, param);
}

void BDBoxGrid::initDirect(MemoryParam* param) {
    if (!pivotManager) {
        pivotManager = new (param) PivotManager();
        if (pivotManager) pivotManager->initDirect(param);
    }
}

namespace {

float* zeroedPoints(MemoryParam* param, int numPts) {
    if (numPts <= 0) return nullptr;
    const size_t bytes = sizeof(float) * 2 * static_cast<size_t>(numPts);
    float* points = static_cast<float*>(UtMemory::malloc_exe(param, bytes));
    if (points) std::memset(points, 0, bytes);
    return points;
}

}  // namespace

IBaseContext* BDBoxGrid::init(ModelContext& ctx) {
    MemoryParam* param = ctx.getMemoryParam();
    BDBoxGridContext* context = new (param) BDBoxGridContext(this);
    if (!context) return nullptr;
    // Grids outside the limits the loader checks get no lattice and never warp.
    const bool sized = col >= 1 && row >= 1 && (static_cast<long long>(col) + 1) * (static_cast<long long>(row) + 1) <= 0xFFFF;
    const int numPts = sized ? getNumPts() : 0;
    context->interpolatedPoints = zeroedPoints(param, numPts);
    if (needTransform()) context->transformedPoints = zeroedPoints(param, numPts);
    return context;
}

void BDBoxGrid::setupInterpolate(ModelContext& ctx, IBaseContext* baseContext) {
    BDBoxGridContext* context = static_cast<BDBoxGridContext*>(baseContext);
    if (!pivotManager || !pivotPoints || !context->interpolatedPoints) return;
    if (!pivotManager->checkParamUpdated(ctx)) return;
    bool outside = false;
    const int m = UtInterpolate::prepareTable(ctx, *pivotManager, &outside);
    UtInterpolate::interpolatePointsFromTable(ctx, m, &outside, getNumPts(), *pivotPoints, context->interpolatedPoints, 0, 2);
    context->setOutsideParam(outside);
    interpolateOpacity(ctx, m, context);
}

void BDBoxGrid::setupTransform(ModelContext& ctx, IBaseContext* baseContext) {
    BDBoxGridContext* context = static_cast<BDBoxGridContext*>(baseContext);
    context->setAvailable(true);
    if (!needTransform()) {
        context->setTotalOpacity(context->getInterpolatedOpacity());
        return;
    }
    if (context->targetIndex == -2) context->targetIndex = ctx.getBaseDataIndex(targetBaseDataID);
    if (context->targetIndex < 0) {
        UtDebug::println("Target baseData[%s] is not available.", targetBaseDataID->c_str());
        context->setAvailable(false);
        return;
    }
    IBaseData* parent = ctx.getBaseData(context->targetIndex);
    IBaseContext* parentContext = ctx.getBaseContext(context->targetIndex);
    if (!parent || !parentContext || !parentContext->isAvailable() || parentContext->isOutsideParam() ||
        !context->interpolatedPoints || !context->transformedPoints) {
        context->setAvailable(false);
        return;
    }
    context->setTotalScale(parentContext->getTotalScale());
    context->setTotalOpacity(parentContext->getTotalOpacity() * context->getInterpolatedOpacity());
    parent->transformPoints(ctx, parentContext, context->interpolatedPoints, context->transformedPoints, getNumPts(), 0, 2);
    context->setAvailable(true);
}

void BDBoxGrid::transformPoints(ModelContext& ctx, IBaseContext* baseContext, float* src, float* dst, int numPoint,
                                int ptOffset, int ptStep) {
    (void)ctx;
    BDBoxGridContext* context = static_cast<BDBoxGridContext*>(baseContext);
    const float* g = context->transformedPoints ? context->transformedPoints : context->interpolatedPoints;
    if (!g) return;
    warpPoints(g, col, row, src, dst, numPoint, ptOffset, ptStep);
}

namespace {

struct Vec {
    float x, y;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }

// The affine frame of the whole grid, F(u, v) = O + u U + v V, from its four corners.
struct Frame {
    Vec o, u, v;
    Vec at(float a, float b) const { return {o.x + a * u.x + b * v.x, o.y + a * u.y + b * v.y}; }
};

// A quad split like a grid cell, the first triangle taken when s + t <= 1.
inline Vec quad(Vec q00, Vec q10, Vec q01, Vec q11, float s, float t) {
    if (s + t <= 1) return q00 + (q10 - q00) * s + (q01 - q00) * t;
    return q11 + (q01 - q11) * (1 - s) + (q10 - q11) * (1 - t);
}

}  // namespace

void BDBoxGrid::warpPoints(const float* g, int col, int row, const float* src, float* dst, int numPoint, int ptOffset,
                           int ptStep) {
    const int stride = col + 1;
    auto G = [g, stride](int i, int j) {
        const float* p = g + 2 * (i + j * stride);
        return Vec{p[0], p[1]};
    };
    const float fcol = static_cast<float>(col);
    const float frow = static_cast<float>(row);
    bool haveFrame = false;
    Frame frame{};
    auto F = [&](float a, float b) {
        if (!haveFrame) {
            const Vec c00 = G(0, 0), c10 = G(col, 0), c01 = G(0, row), c11 = G(col, row);
            const Vec centre = (c00 + c10 + c01 + c11) * 0.25f;
            const Vec diag = c11 - c00, anti = c10 - c01;
            frame.u = (diag + anti) * 0.5f;
            frame.v = (diag - anti) * 0.5f;
            frame.o = centre - (frame.u + frame.v) * 0.5f;
            haveFrame = true;
        }
        return frame.at(a, b);
    };

    const int end = numPoint * ptStep;
    for (int k = ptOffset; k < end; k += ptStep) {
        const float x = src[k], y = src[k + 1];
        const float X = x * fcol, Y = y * frow;
        Vec r;
        if ((X >= 0 && X < fcol && Y >= 0 && Y < frow) || (x > 0 && x < 1 && y > 0 && y < 1)) {
            // Inside; a point the scaled test puts on the far edge is warped in the last cell.
            int i = static_cast<int>(X);
            int j = static_cast<int>(Y);
            if (i >= col) i = col - 1;
            if (j >= row) j = row - 1;
            const float s = X - static_cast<float>(i), t = Y - static_cast<float>(j);
            const float* a = g + 2 * (i + j * stride);  // G(i, j), G(i + 1, j) follows
            const float* b = a + 2 * stride;            // G(i, j + 1), G(i + 1, j + 1) follows
            if (s + t < 1) {
                const float w = 1 - s - t;
                dst[k] = a[0] * w + a[2] * s + b[0] * t;
                dst[k + 1] = a[1] * w + a[3] * s + b[1] * t;
            } else {
                const float w = s + t - 1, u = 1 - s, v = 1 - t;
                dst[k] = b[2] * w + b[0] * u + a[2] * v;
                dst[k + 1] = b[3] * w + b[1] * u + a[3] * v;
            }
            continue;
        } else if (!(x > -2 && x < 3 && y > -2 && y < 3)) {
            // Far outside (and anything that is not a number): the grid's frame alone.
            r = F(x, y);
        } else {
            const int bx = x <= 0 ? 0 : (x >= 1 ? 2 : 1);
            const int by = y <= 0 ? 0 : (y >= 1 ? 2 : 1);
            int i = static_cast<int>(X);
            int j = static_cast<int>(Y);
            if (i >= col) i = col - 1;
            if (j >= row) j = row - 1;
            if (i < 0) i = 0;
            if (j < 0) j = 0;
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            const float sl = (x + 2) * 0.5f, sr = (x - 1) * 0.5f;
            const float tt = (y + 2) * 0.5f, tb = (y - 1) * 0.5f;
            switch (by * 3 + bx) {
                case 0:  // left, top
                    r = quad(F(-2, -2), F(0, -2), F(-2, 0), G(0, 0), sl, tt);
                    break;
                case 6:  // left, bottom
                    r = quad(F(-2, 1), G(0, row), F(-2, 3), F(0, 3), sl, tb);
                    break;
                case 2:  // right, top
                    r = quad(F(1, -2), F(3, -2), G(col, 0), F(3, 0), sr, tt);
                    break;
                case 8:  // right, bottom
                    r = quad(G(col, row), F(3, 1), F(1, 3), F(3, 3), sr, tb);
                    break;
                case 3:  // left, middle
                    r = quad(F(-2, fj / frow), G(0, j), F(-2, (fj + 1) / frow), G(0, j + 1), sl, Y - fj);
                    break;
                case 5:  // right, middle
                    r = quad(G(col, j), F(3, fj / frow), G(col, j + 1), F(3, (fj + 1) / frow), sr, Y - fj);
                    break;
                case 1:  // middle, top
                    r = quad(F(fi / fcol, -2), F((fi + 1) / fcol, -2), G(i, 0), G(i + 1, 0), X - fi, tt);
                    break;
                case 7:  // middle, bottom
                    r = quad(G(i, row), G(i + 1, row), F(fi / fcol, 3), F((fi + 1) / fcol, 3), X - fi, tb);
                    break;
                default:  // middle, middle is inside
                    r = F(x, y);
                    break;
            }
        }
        dst[k] = r.x;
        dst[k + 1] = r.y;
    }
}

}  // namespace mesh2d
