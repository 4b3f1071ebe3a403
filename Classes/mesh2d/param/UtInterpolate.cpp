/*
 * Blends ints, floats and point arrays stored at pivots into the value for the current parameters.
 * prepareTable has the PivotManager find the pivot intervals and fill the context's temporary
 * table with corner indices and ratios, then returns m, the number of ratios. The FromTable
 * methods read that same table, so they must run with that m before another preparation on the
 * context overwrites it. Bit j of a corner number picks the lower or upper pivot of the j-th
 * interpolating parameter, and the blends rely on that order. A corner without an entry raises
 * outside and gives 0, or leaves dst untouched.
 */
#include "param/UtInterpolate.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Mesh2DDef.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "param/PivotManager.h"

namespace mesh2d {

// Checks the 2^m corner indices against the length of a value list, so that the int and float
// readers can index it without further tests. One corner past the end rejects the whole table,
// however small its weight. The flag is raised here but never cleared, so it can gather results
// over several calls.
bool UtInterpolate::tableCovers(ModelContext& ctx, int m, int entryCount, bool* outside) {
    const unsigned short* indices = ctx.getTmpPivotTableIndicesRef();
    for (int k = 0; k < (1 << m); ++k) {
        if (indices[k] >= entryCount) {
            if (outside) *outside = true;
            return false;
        }
    }
    return true;
}

namespace {

// Float to int as the blend steps truncate, held to the int range (NaN gives 0).
int truncToInt(float v) {
    if (std::isnan(v)) return 0;
    // 2147483520 is the largest float below 2^31. Casting a float outside the int range is
    // undefined, so both ends are caught before the cast; NaN is tested first because it would
    // fail both comparisons.
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// Gives exactly a at t = 0 for finite inputs; near t = 1 rounding in b - a may miss b slightly.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The weight of corner k: the product over the ratios of t or 1 - t by bit j of k.
void cornerWeights(const float* t, int m, float* w) {
    const int count = 1 << m;
    for (int k = 0; k < count; ++k) {
        float weight = 1;
        // With t = {0.25, 0.5}, corner 0 gets 0.75 * 0.5 = 0.375, corner 1 gets 0.25 * 0.5 =
        // 0.125, corner 2 gets 0.375 and corner 3 gets 0.125. The weights add up to 1 apart from
        // rounding.
        for (int j = 0; j < m; ++j) weight *= (k >> j) & 1 ? t[j] : 1 - t[j];
        w[k] = weight;
    }
}

// The packed blends of one, two and three interpolating parameters. The destination is
// the object's own array and never one of the shared pivot arrays: with that said to the
// compiler, each is one vectorised pass without run-time overlap checks.
MESH2D_POINT_LOOP void blend2(float* __restrict dst, const float* __restrict a, const float* __restrict b, const float* w, int n) {
    const float w0 = w[0], w1 = w[1];
    for (int i = 0; i < n; ++i) dst[i] = w0 * a[i] + w1 * b[i];
}

MESH2D_POINT_LOOP void blend4(float* __restrict dst, const float* const* src, const float* w, int n) {
    const float* __restrict a = src[0];
    const float* __restrict b = src[1];
    const float* __restrict c = src[2];
    const float* __restrict d = src[3];
    const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    for (int i = 0; i < n; ++i) dst[i] = w0 * a[i] + w1 * b[i] + w2 * c[i] + w3 * d[i];
}

MESH2D_POINT_LOOP void blend8(float* __restrict dst, const float* const* src, const float* w, int n) {
    const float* __restrict a = src[0];
    const float* __restrict b = src[1];
    const float* __restrict c = src[2];
    const float* __restrict d = src[3];
    const float* __restrict e = src[4];
    const float* __restrict f = src[5];
    const float* __restrict g = src[6];
    const float* __restrict h = src[7];
    for (int i = 0; i < n; ++i) {
        dst[i] = w[0] * a[i] + w[1] * b[i] + w[2] * c[i] + w[3] * d[i] + w[4] * e[i] + w[5] * f[i] + w[6] * g[i] +
                 w[7] * h[i];
    }
}

// Temporary room for count floats; the caller checks for null and returns it with free_exe.
float* scratchFloats(int count) {
    return static_cast<float*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, sizeof(float) * static_cast<size_t>(count)));
}

// The value at t of a table of more parameters than the unrolled cases take: each corner's
// value corner(k) weighted by its share (0 where the scratch room could not be had).
template <typename Corner>
float cornerSum(const float* t, int m, Corner corner) {
    const int count = 1 << m;
    // Both arrays hold one float per corner, so m = 5 takes 32 weights and 32 values.
    float* w = scratchFloats(count);
    float* v = scratchFloats(count);
    float sum = 0;
    if (w && v) {
        cornerWeights(t, m, w);
        for (int k = 0; k < count; ++k) v[k] = corner(k);
        for (int k = 0; k < count; ++k) sum += w[k] * v[k];
    }
    UtMemory::free_exe(v);
    UtMemory::free_exe(w);
    return sum;
}

}  // namespace

int UtInterpolate::prepareTable(ModelContext& ctx, PivotManager& manager, bool* outside, PivotParamIndices* indices) {
    unsigned short* table = ctx.getTmpPivotTableIndicesRef();
    float* ratios = ctx.getTmpPivotTableWeightsRef();
    // Without indices there is no shared table, and the table is worked out afresh.
    ModelContext::SharedPivotTable* shared = indices ? ctx.getSharedPivotTable(indices->sharedTable) : nullptr;
    if (shared && shared->tableStamp == ctx.getUpdateStamp()) {
        // Another object with the same pivots filled it in this update.
        std::memcpy(table, shared->indices, sizeof(unsigned short) * ((size_t{1} << shared->m) + 1));
        // Both lists are copied with their end marks: m = 2 takes 5 indices and 3 ratios.
        std::memcpy(ratios, shared->ratios, sizeof(float) * static_cast<size_t>(shared->m + 1));
        if (shared->outside && outside) *outside = true;
        return shared->m;
    }
    // A separate flag keeps this manager's result apart from what the caller's flag already held;
    // otherwise an earlier object's outside would be stored in the shared table and passed on to
    // others.
    bool own = false;
    int m = manager.calcPivotValue(ctx, &own, indices);
    manager.calcPivotIndexies(table, ratios, m);
    // calcPivotIndexies holds m to the same limit on its own copy, so m must be cut here too. The
    // copies below and the caller's blend would otherwise run past the corners that were filled.
    if (m > DEF::MAX_INTERPOLATING_PARAMS) m = DEF::MAX_INTERPOLATING_PARAMS;
    if (own && outside) *outside = true;
    if (shared) {
        // The stamp marks the copy as valid for this update only; the next update stamp makes the
        // first object that asks fill it again.
        shared->tableStamp = ctx.getUpdateStamp();
        shared->m = m;
        shared->outside = own;
        std::memcpy(shared->indices, table, sizeof(unsigned short) * ((size_t{1} << m) + 1));
        std::memcpy(shared->ratios, ratios, sizeof(float) * static_cast<size_t>(m + 1));
    }
    return m;
}

// No indices are passed, so this path neither reads nor fills a shared table and looks each
// parameter up by identifier.
int UtInterpolate::interpolateInt(ModelContext& ctx, PivotManager& manager, bool* outside, LDVector<int>& values) {
    return interpolateIntFromTable(ctx, prepareTable(ctx, manager, outside), outside, values);
}

float UtInterpolate::interpolateFloat(ModelContext& ctx, PivotManager& manager, bool* outside, LDVector<float>& values) {
    return interpolateFloatFromTable(ctx, prepareTable(ctx, manager, outside), outside, values);
}

void UtInterpolate::interpolatePoints(ModelContext& ctx, PivotManager& manager, bool* outside, int numPoints,
                                      LDVector<LDVector<float>*>& pointArrays, float* dst, int offset, int step) {
    interpolatePointsFromTable(ctx, prepareTable(ctx, manager, outside), outside, numPoints, pointArrays, dst, offset, step);
}

int UtInterpolate::interpolateIntFromTable(ModelContext& ctx, int m, bool* outside, LDVector<int>& values) {
    if (!tableCovers(ctx, m, values.size(), outside)) return 0;
    const unsigned short* idx = ctx.getTmpPivotTableIndicesRef();
    const float* t = ctx.getTmpPivotTableWeightsRef();
    auto e = [&](int k) { return static_cast<float>(values[idx[k]]); };
    // Each nested step truncates, not just the last, and this changes results: values 1, 2, 2, 3
    // with both ratios 0.5 give 1 and 2, then 1.5, which ends as 1. Truncating once at the end
    // would give 2.
    auto step = [](float a, float b, float r) { return static_cast<float>(truncToInt(a + (b - a) * r)); };

    switch (m) {
        case 0:
            // Returned without passing through float, so large ints that a float cannot hold
            // exactly stay exact.
            return values[idx[0]];
        case 1:
            return truncToInt(e(0) + (e(1) - e(0)) * t[0]);
        case 2: {
            const float a = step(e(0), e(1), t[0]);
            const float b = step(e(2), e(3), t[0]);
            return truncToInt(a + (b - a) * t[1]);
        }
        case 3: {
            const float a = step(step(e(0), e(1), t[0]), step(e(2), e(3), t[0]), t[1]);
            const float b = step(step(e(4), e(5), t[0]), step(e(6), e(7), t[0]), t[1]);
            return truncToInt(a + (b - a) * t[2]);
        }
        case 4: {
            float half[2];
            for (int h = 0; h < 2; ++h) {
                // Corners 0 to 7 have the fourth parameter on its lower pivot, 8 to 15 on its
                // upper one; t[3] joins the two halves.
                const int o = h * 8;
                const float a = step(step(e(o + 0), e(o + 1), t[0]), step(e(o + 2), e(o + 3), t[0]), t[1]);
                const float b = step(step(e(o + 4), e(o + 5), t[0]), step(e(o + 6), e(o + 7), t[0]), t[1]);
                half[h] = step(a, b, t[2]);
            }
            return truncToInt(half[0] + (half[1] - half[0]) * t[3]);
        }
        default: {
            // From five parameters on, the weighted sum is truncated once, unlike the stepwise
            // cases above.
            return truncToInt(cornerSum(t, m, e));
        }
    }
}

float UtInterpolate::interpolateFloatFromTable(ModelContext& ctx, int m, bool* outside, LDVector<float>& values) {
    if (!tableCovers(ctx, m, values.size(), outside)) return 0;
    const unsigned short* idx = ctx.getTmpPivotTableIndicesRef();
    const float* t = ctx.getTmpPivotTableWeightsRef();
    auto e = [&](int k) { return values[idx[k]]; };

    switch (m) {
        case 0:
            return e(0);
        case 1:
            return lerp(e(0), e(1), t[0]);
        case 2:
            // Corners 0 and 1 differ only in the first parameter, as do 2 and 3. Values 0, 10, 20,
            // 30 with t = {0.25, 0.5} give 2.5 and 22.5, then 12.5.
            return (1 - t[1]) * lerp(e(0), e(1), t[0]) + t[1] * lerp(e(2), e(3), t[0]);
        case 3: {
            const float a = (1 - t[1]) * lerp(e(0), e(1), t[0]) + t[1] * lerp(e(2), e(3), t[0]);
            const float b = (1 - t[1]) * lerp(e(4), e(5), t[0]) + t[1] * lerp(e(6), e(7), t[0]);
            return (1 - t[2]) * a + t[2] * b;
        }
        case 4: {
            float half[2];
            for (int h = 0; h < 2; ++h) {
                const int o = h * 8;
                const float a = (1 - t[1]) * lerp(e(o + 0), e(o + 1), t[0]) + t[1] * lerp(e(o + 2), e(o + 3), t[0]);
                const float b = (1 - t[1]) * lerp(e(o + 4), e(o + 5), t[0]) + t[1] * lerp(e(o + 6), e(o + 7), t[0]);
                half[h] = (1 - t[2]) * a + t[2] * b;
            }
            return (1 - t[3]) * half[0] + t[3] * half[1];
        }
        default: {
            return cornerSum(t, m, e);
        }
    }
}

void UtInterpolate::interpolatePointsFromTable(ModelContext& ctx, int m, bool* outside, int numPoints,
                                               LDVector<LDVector<float>*>& pointArrays, float* dst, int offset, int step) {
    if (numPoints <= 0) {
        // There is nothing to write, but the check still runs so that outside is reported as it
        // would be with points.
        tableCovers(ctx, m, pointArrays.size(), outside);
        return;
    }
    const unsigned short* idx = ctx.getTmpPivotTableIndicesRef();
    const float* t = ctx.getTmpPivotTableWeightsRef();
    const int count = 1 << m;

    // Every entry the table names, there and long enough, or nothing is written.
    const float* src[DEF::PIVOT_TABLE_SIZE];
    const int entries = pointArrays.size();
    // All sources are checked before the first write, so a failure leaves dst as it was. Arrays
    // hold x, y pairs: 7 floats count as 3 points, and a null entry fails like a missing one.
    for (int k = 0; k < count; ++k) {
        const LDVector<float>* array = idx[k] < entries ? pointArrays[idx[k]] : nullptr;
        if (!array || array->size() / 2 < numPoints) {
            if (outside) *outside = true;
            return;
        }
        src[k] = array->getPtr();
    }

    if (m == 0) {
        // Offset and step count floats. Step 2 from offset 0 means packed pairs, which can be
        // copied in one block; with step 5, point 2 goes to dst[10] and dst[11].
        if (offset == 0 && step == 2) {
            std::memcpy(dst, src[0], sizeof(float) * 2 * static_cast<size_t>(numPoints));
        } else {
            for (int i = 0; i < numPoints; ++i) {
                dst[offset + i * step] = src[0][2 * i];
                dst[offset + i * step + 1] = src[0][2 * i + 1];
            }
        }
        return;
    }

    if (m == 4) {
        // The nested form: (1 - t3) [..] + t3 [..] over the sixteen entries.
        for (int i = 0; i < numPoints; ++i) {
            for (int c = 0; c < 2; ++c) {
                float half[2];
                for (int h = 0; h < 2; ++h) {
                    const int o = h * 8;
                    // Reads coordinate c (0 for x, 1 for y) of point i from corner k within the
                    // current half.
                    auto e = [&](int k) { return src[o + k][2 * i + c]; };
                    const float a = (1 - t[1]) * ((1 - t[0]) * e(0) + t[0] * e(1)) + t[1] * ((1 - t[0]) * e(2) + t[0] * e(3));
                    const float b = (1 - t[1]) * ((1 - t[0]) * e(4) + t[0] * e(5)) + t[1] * ((1 - t[0]) * e(6) + t[0] * e(7));
                    half[h] = (1 - t[2]) * a + t[2] * b;
                }
                dst[offset + i * step + c] = (1 - t[3]) * half[0] + t[3] * half[1];
            }
        }
        return;
    }

    if (m <= 3 && offset == 0 && step == 2) {
        // The common cases over packed pairs: fixed weights, one pass over the floats. The
        // sums run in the order of the general loop below, so the results are the same.
        float w[8];
        cornerWeights(t, m, w);
        // x and y take the same weights, so the pairs are blended as one flat run of floats.
        const int n = 2 * numPoints;
        if (m == 1) {
            blend2(dst, src[0], src[1], w, n);
        } else if (m == 2) {
            blend4(dst, src, w, n);
        } else {
            blend8(dst, src, w, n);
        }
        return;
    }

    // m = 1, 2, 3 and 5 or more: product weights (in scratch memory from five on).
    float fixedWeights[8];
    // Up to three parameters need at most 8 weights, which fit the local array; five already need
    // 32. If the scratch room cannot be had, dst keeps its contents.
    float* w = m <= 3 ? fixedWeights : scratchFloats(count);
    if (!w) return;
    cornerWeights(t, m, w);
    for (int i = 0; i < numPoints; ++i) {
        float x = 0, y = 0;
        for (int k = 0; k < count; ++k) {
            x += w[k] * src[k][2 * i];
            y += w[k] * src[k][2 * i + 1];
        }
        dst[offset + i * step] = x;
        dst[offset + i * step + 1] = y;
    }
    // Only scratch memory is given back; the local array must not reach free_exe.
    if (w != fixedWeights) UtMemory::free_exe(w);
}

}  // namespace mesh2d
