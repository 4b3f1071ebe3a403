#include "deformer/BDBoxGrid.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Mesh2DDef.h"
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
    UtMemory::free_exe(triangles);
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

IBaseContext* BDBoxGrid::init(ModelContext& ctx) {
    MemoryParam* param = ctx.getMemoryParam();
    BDBoxGridContext* context = new (param) BDBoxGridContext(this);
    if (!context) return nullptr;
    // Grids outside the limits the loader checks get no lattice and never warp.
    const bool sized = col >= 1 && row >= 1 && (static_cast<long long>(col) + 1) * (static_cast<long long>(row) + 1) <= 0xFFFF;
    const int numPts = sized ? getNumPts() : 0;
    context->interpolatedPoints = UtMemory::zeroedPoints(param, numPts);
    if (needTransform()) context->transformedPoints = UtMemory::zeroedPoints(param, numPts);
    if (numPts > 0) {
        context->triangles = static_cast<float*>(
            UtMemory::malloc_exe(param, sizeof(float) * static_cast<size_t>(triangleTableFloats(col, row))));
    }
    return context;
}

void BDBoxGrid::setupInterpolate(ModelContext& ctx, IBaseContext* baseContext) {
    BDBoxGridContext* context = static_cast<BDBoxGridContext*>(baseContext);
    context->setChanged(false);
    if (!pivotManager || !pivotPoints || !context->interpolatedPoints) return;
    if (!pivotManager->checkParamUpdated(ctx, &context->pivotParams)) return;
    context->setChanged(true);
    context->trianglesCurrent = false;
    bool outside = false;
    const int m = UtInterpolate::prepareTable(ctx, *pivotManager, &outside, &context->pivotParams);
    UtInterpolate::interpolatePointsFromTable(ctx, m, &outside, getNumPts(), *pivotPoints, context->interpolatedPoints, 0, 2);
    context->setOutsideParam(outside);
    interpolateOpacity(ctx, m, context);
}

void BDBoxGrid::setupTransform(ModelContext& ctx, IBaseContext* baseContext) {
    BDBoxGridContext* context = static_cast<BDBoxGridContext*>(baseContext);
    if (needTransform() && context->targetIndex >= 0 && context->isAvailable() && !context->isChanged()) {
        // Neither the lattice nor the parent moved: the placed lattice, scale and opacity
        // of the last update hold.
        IBaseContext* parentContext = ctx.getBaseContext(context->targetIndex);
        if (parentContext && !parentContext->isChanged()) return;
    }
    context->setAvailable(true);
    if (!needTransform()) {
        context->setTotalOpacity(context->getInterpolatedOpacity());
        return;
    }
    context->setChanged(true);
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
    context->trianglesCurrent = false;
    parent->transformPoints(ctx, parentContext, context->interpolatedPoints, context->transformedPoints, getNumPts(), 0, 2);
    context->setAvailable(true);
}

void BDBoxGrid::transformPoints(ModelContext& ctx, IBaseContext* baseContext, float* src, float* dst, int numPoint,
                                int ptOffset, int ptStep) {
    (void)ctx;
    BDBoxGridContext* context = static_cast<BDBoxGridContext*>(baseContext);
    const float* g = context->transformedPoints ? context->transformedPoints : context->interpolatedPoints;
    if (!g) return;
    if (!context->triangles) {
        warpPoints(g, col, row, src, dst, numPoint, ptOffset, ptStep);
        return;
    }
    if (!context->trianglesCurrent) {
        buildTriangleTable(g, col, row, context->triangles);
        context->trianglesCurrent = true;
    }
    warpPoints(context->triangles, g, col, row, src, dst, numPoint, ptOffset, ptStep);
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

namespace {

// One point that the cell rule does not place: the grid's frame far out, the frame
// blended into the border within two units of the grid.
__attribute__((noinline)) Vec warpOutside(const float* g, int col, int row, Frame& frame, bool& haveFrame, float x, float y) {
    const int stride = col + 1;
    auto G = [g, stride](int i, int j) {
        const float* p = g + 2 * (i + j * stride);
        return Vec{p[0], p[1]};
    };
    const float fcol = static_cast<float>(col);
    const float frow = static_cast<float>(row);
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
    if (!(x > -2 && x < 3 && y > -2 && y < 3)) {
        // Far outside (and anything that is not a number): the grid's frame alone.
        return F(x, y);
    }
    const float X = x * fcol, Y = y * frow;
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
            return quad(F(-2, -2), F(0, -2), F(-2, 0), G(0, 0), sl, tt);
        case 6:  // left, bottom
            return quad(F(-2, 1), G(0, row), F(-2, 3), F(0, 3), sl, tb);
        case 2:  // right, top
            return quad(F(1, -2), F(3, -2), G(col, 0), F(3, 0), sr, tt);
        case 8:  // right, bottom
            return quad(G(col, row), F(3, 1), F(1, 3), F(3, 3), sr, tb);
        case 3:  // left, middle
            return quad(F(-2, fj / frow), G(0, j), F(-2, (fj + 1) / frow), G(0, j + 1), sl, Y - fj);
        case 5:  // right, middle
            return quad(G(col, j), F(3, fj / frow), G(col, j + 1), F(3, (fj + 1) / frow), sr, Y - fj);
        case 1:  // middle, top
            return quad(F(fi / fcol, -2), F((fi + 1) / fcol, -2), G(i, 0), G(i + 1, 0), X - fi, tt);
        case 7:  // middle, bottom
            return quad(G(i, row), G(i + 1, row), F(fi / fcol, 3), F((fi + 1) / fcol, 3), X - fi, tb);
        default:  // middle, middle is inside
            return F(x, y);
    }
}

}  // namespace

namespace {

// The two triangles of cell (i, j) of a col x row grid, whose corners are a = G(i, j),
// a + 2 = G(i + 1, j), b = G(i, j + 1) and b + 2 = G(i + 1, j + 1), each as the affine map
// of the unit square's coordinates K + x U + y V, laid out Kx Ky 0 0 Ux Uy Vx Vy. Within
// the cell, at (s, t) = (x col - i, y row - j), the first (s + t < 1) is
// G(i, j) (1 - s - t) + G(i + 1, j) s + G(i, j + 1) t, the second
// G(i + 1, j + 1) (s + t - 1) + G(i, j + 1) (1 - s) + G(i + 1, j) (1 - t); as C + s S + t T
// each, they become K = C - i S - j T, U = col S, V = row T, so that a point costs its
// triangle and four multiply-adds on its own coordinates.
inline void cellTriangles(const float* a, const float* b, int i, int j, int col, int row, float* lo, float* hi) {
    const float fi = static_cast<float>(i), fj = static_cast<float>(j);
    const float fcol = static_cast<float>(col), frow = static_cast<float>(row);
#if defined(__SSE2__)
    // The same sums as below, lane by lane.
    const __m128 A = _mm_loadu_ps(a);  // G(i, j), G(i + 1, j)
    const __m128 B = _mm_loadu_ps(b);  // G(i, j + 1), G(i + 1, j + 1)
    const __m128 zero = _mm_setzero_ps();
    const __m128 at = _mm_setr_ps(fi, fi, fj, fj);
    const __m128 scale = _mm_setr_ps(fcol, fcol, frow, frow);
    auto put = [&](__m128 c, __m128 st, float* o) {  // c: Cx Cy, st: Sx Sy Tx Ty
        const __m128 m = _mm_mul_ps(at, st);
        const __m128 k = _mm_sub_ps(_mm_sub_ps(c, m), _mm_movehl_ps(m, m));
        _mm_storeu_ps(o, _mm_movelh_ps(k, zero));
        _mm_storeu_ps(o + 4, _mm_mul_ps(scale, st));
    };
    put(A, _mm_sub_ps(_mm_shuffle_ps(A, B, _MM_SHUFFLE(1, 0, 3, 2)), _mm_movelh_ps(A, A)), lo);
    put(_mm_sub_ps(_mm_add_ps(B, _mm_movehl_ps(A, A)), _mm_movehl_ps(B, B)),
        _mm_sub_ps(_mm_movehl_ps(B, B), _mm_shuffle_ps(B, A, _MM_SHUFFLE(3, 2, 1, 0))), hi);
#else
    float c[2][2], sv[2][2], tv[2][2];
    for (int k = 0; k < 2; ++k) {
        c[0][k] = a[k];
        sv[0][k] = a[2 + k] - a[k];
        tv[0][k] = b[k] - a[k];
        c[1][k] = b[k] + a[2 + k] - b[2 + k];
        sv[1][k] = b[2 + k] - b[k];
        tv[1][k] = b[2 + k] - a[2 + k];
    }
    float* out[2] = {lo, hi};
    for (int h = 0; h < 2; ++h) {
        float* o = out[h];
        for (int k = 0; k < 2; ++k) {
            o[k] = c[h][k] - fi * sv[h][k] - fj * tv[h][k];
            o[4 + k] = fcol * sv[h][k];
            o[6 + k] = frow * tv[h][k];
        }
        o[2] = o[3] = 0;
    }
#endif
}

// The triangles of cell (i, j) from a made table.
struct TableTriangles {
    const float* table;
    int col;
    const float* cell(int i, int j) const { return table + 16 * (i + j * col); }
};

// The triangles of cell (i, j) worked out from the lattice, for a warp without a table:
// the same operations on the same corners, so the same bits.
struct LatticeTriangles {
    const float* g;
    int col;
    int row;
    mutable float scratch[16];
    const float* cell(int i, int j) const {
        const float* a = g + 2 * (i + j * (col + 1));
        cellTriangles(a, a + 2 * (col + 1), i, j, col, row, scratch, scratch + 8);
        return scratch;
    }
};

// One point after the other, for any layout: the cell rule inside the grid (no branch but
// the one for points outside it, which is as good as never taken for a mesh inside its
// grid), the frame and the bands around it outside.
template <class Triangles>
void warpEach(const Triangles& triangles, const float* g, int col, int row, const float* src, float* dst, int numPoint,
              int ptOffset, int ptStep) {
    bool haveFrame = false;
    Frame frame{};
    const float fcol = static_cast<float>(col);
    const float frow = static_cast<float>(row);
    const int end = numPoint * ptStep;
    for (int k = ptOffset; k < end; k += ptStep) {
        const float x = src[k], y = src[k + 1];
        const float X = x * fcol, Y = y * frow;
        if (__builtin_expect(!((X >= 0 && X < fcol && Y >= 0 && Y < frow) || (x > 0 && x < 1 && y > 0 && y < 1)), 0)) {
            const Vec r = warpOutside(g, col, row, frame, haveFrame, x, y);
            dst[k] = r.x;
            dst[k + 1] = r.y;
            continue;
        }
        // Inside; a point the scaled test puts on the far edge is warped in the last cell.
        int i = static_cast<int>(X);
        int j = static_cast<int>(Y);
        i = i < col ? i : col - 1;
        j = j < row ? j : row - 1;
        const float s = X - static_cast<float>(i), t = Y - static_cast<float>(j);
        const float* c = triangles.cell(i, j) + (s + t < 1 ? 0 : 8);
        dst[k] = (c[0] + c[4] * x) + c[6] * y;
        dst[k + 1] = (c[1] + c[5] * x) + c[7] * y;
    }
}

// Packed points (x, y pairs) in runs of up to kRun, in two passes, written once in the
// compilers' portable vectors (SSE2 or AVX2 on x86-64, picked by the processor at load,
// NEON on ARM). The first takes eight points at a time through the cell rule and keeps
// per point its triangle; the second makes two points at a time (K + x U) + y V from their
// triangles' entries. Both are the operations of the loop above in its order, lane by lane,
// so the same bits. Points outside the grid look up triangle 0 and are warped apart at the
// end of the run, from their coordinates kept by the first pass (dst may be src: the
// second pass reads a pair before it writes it). Returns the points done, a multiple of
// eight.
typedef float F8 __attribute__((vector_size(32)));
typedef int I8 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef float F2 __attribute__((vector_size(8)));

MESH2D_POINT_LOOP int warpPacked(const float* table, const float* g, int col, int row, const float* src, float* dst,
                                 int numPoint) {
    constexpr int kRun = 64;
    bool haveFrame = false;
    Frame frame{};
    const float fcol = static_cast<float>(col);
    const float frow = static_cast<float>(row);
    alignas(32) int first[kRun];  // per point its triangle's first float in the table
    int outsideAt[kRun];
    float outsideX[kRun], outsideY[kRun];
    const int whole = numPoint & ~7;
    for (int run = 0; run < whole; run += kRun) {
        const int n = whole - run < kRun ? whole - run : kRun;
        const float* in = src + 2 * run;
        int outside = 0;
        for (int k = 0; k < n; k += 8) {
            F8 a, b;
            std::memcpy(&a, in + 2 * k, sizeof a);
            std::memcpy(&b, in + 2 * k + 8, sizeof b);
            // Evens and odds within each half, then the halves' middle quarters swapped: the
            // order of two in-lane shuffles and one cross-lane one.
            const F8 xs = __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14);
            const F8 ys = __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
            const F8 x = __builtin_shufflevector(xs, xs, 0, 1, 4, 5, 2, 3, 6, 7);
            const F8 y = __builtin_shufflevector(ys, ys, 0, 1, 4, 5, 2, 3, 6, 7);
            const F8 X = x * fcol;
            const F8 Y = y * frow;
            I8 inside = (X >= 0) & (X < fcol) & (Y >= 0) & (Y < frow);
            uint64_t lanes[4];
            std::memcpy(lanes, &inside, sizeof lanes);
            if (((lanes[0] & lanes[1]) & (lanes[2] & lanes[3])) != ~uint64_t{0}) {
                // The unit-square test too, for the points the scaled test rounds out.
                inside |= (x > 0) & (x < 1) & (y > 0) & (y < 1);
                for (int l = 0; l < 8; ++l) {
                    if (inside[l]) continue;
                    outsideAt[outside] = k + l;
                    outsideX[outside] = x[l];
                    outsideY[outside] = y[l];
                    ++outside;
                }
            }
            // Lanes outside count as (0, 0) and are masked to triangle 0 below.
            const F8 Xin = reinterpret_cast<F8>(reinterpret_cast<I8>(X) & inside);
            const F8 Yin = reinterpret_cast<F8>(reinterpret_cast<I8>(Y) & inside);
            I8 i = __builtin_convertvector(Xin, I8);
            I8 j = __builtin_convertvector(Yin, I8);
            i += i > col - 1;  // col becomes col - 1 (a true compare is -1)
            j += j > row - 1;
            const F8 fi = __builtin_convertvector(i, F8), fj = __builtin_convertvector(j, F8);
            const F8 s = Xin - fi;
            const F8 t = Yin - fj;
            // The triangle's first float, 8 (2 (i + j col) + upper); the cell number in
            // floats, exact below 2^24 and cheaper than a vector integer product.
            const I8 cell = __builtin_convertvector(fi + fj * fcol, I8);
            const I8 at = ((cell + cell) - (s + t >= 1)) << 3;
            const I8 masked = at & inside;
            std::memcpy(first + k, &masked, sizeof masked);
        }
        float* out = dst + 2 * run;
        for (int k = 0; k < n; k += 2) {
            const float* c0 = table + first[k];
            const float* c1 = table + first[k + 1];
            // Each entry's pair of floats from both triangles, side by side.
            auto pair = [](const float* a, const float* b) {
                F2 lo, hi;
                std::memcpy(&lo, a, sizeof lo);
                std::memcpy(&hi, b, sizeof hi);
                return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
            };
            const F4 K = pair(c0, c1), U = pair(c0 + 4, c1 + 4), V = pair(c0 + 6, c1 + 6);
            F4 p;  // x0 y0 x1 y1
            std::memcpy(&p, in + 2 * k, sizeof p);
            const F4 r = (K + U * __builtin_shufflevector(p, p, 0, 0, 2, 2)) + V * __builtin_shufflevector(p, p, 1, 1, 3, 3);
            std::memcpy(out + 2 * k, &r, sizeof r);
        }
        for (int o = 0; o < outside; ++o) {
            const Vec v = warpOutside(g, col, row, frame, haveFrame, outsideX[o], outsideY[o]);
            out[2 * outsideAt[o]] = v.x;
            out[2 * outsideAt[o] + 1] = v.y;
        }
    }
    return whole;
}

// Grids up to this many cells make their table on the stack for a one-off warp.
constexpr int kStackTableCells = 64;

}  // namespace

void BDBoxGrid::buildTriangleTable(const float* g, int col, int row, float* table) {
    const int stride = col + 1;
    for (int j = 0; j < row; ++j) {
        for (int i = 0; i < col; ++i) {
            const float* a = g + 2 * (i + j * stride);
            float* cell = table + 16 * (i + j * col);
            cellTriangles(a, a + 2 * stride, i, j, col, row, cell, cell + 8);
        }
    }
}

void BDBoxGrid::warpPoints(const float* table, const float* g, int col, int row, const float* src, float* dst,
                           int numPoint, int ptOffset, int ptStep) {
    if (ptOffset == 0 && ptStep == 2) {
        const int done = warpPacked(table, g, col, row, src, dst, numPoint);
        src += 2 * done;
        dst += 2 * done;
        numPoint -= done;
    }
    warpEach(TableTriangles{table, col}, g, col, row, src, dst, numPoint, ptOffset, ptStep);
}

void BDBoxGrid::warpPoints(const float* g, int col, int row, const float* src, float* dst, int numPoint, int ptOffset,
                           int ptStep) {
    if (col >= 1 && row >= 1 && col * row <= kStackTableCells && numPoint > 2 * col * row) {
        alignas(16) float table[16 * kStackTableCells];
        buildTriangleTable(g, col, row, table);
        warpPoints(table, g, col, row, src, dst, numPoint, ptOffset, ptStep);
        return;
    }
    warpEach(LatticeTriangles{g, col, row, {}}, g, col, row, src, dst, numPoint, ptOffset, ptStep);
}

}  // namespace mesh2d
