#include "param/UtInterpolate.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Mesh2DDef.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "param/PivotManager.h"

namespace mesh2d {

namespace {

// Fills the pivot table; gives the number of interpolating parameters the table holds,
// or -1 when an index lies past the entries.
int prepareTable(ModelContext& ctx, PivotManager& manager, bool* outside, int entryCount) {
    int m = manager.calcPivotValue(ctx, outside);
    manager.calcPivotIndexies(ctx.getTmpPivotTableIndicesRef(), ctx.getTmpPivotTableWeightsRef(), m);
    if (m > DEF::MAX_INTERPOLATING_PARAMS) m = DEF::MAX_INTERPOLATING_PARAMS;
    const unsigned short* indices = ctx.getTmpPivotTableIndicesRef();
    for (int k = 0; k < (1 << m); ++k) {
        if (indices[k] >= entryCount) {
            if (outside) *outside = true;
            return -1;
        }
    }
    return m;
}

// Float to int as the blend steps truncate, held to the int range (NaN gives 0).
int truncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The weight of corner k: the product over the ratios of t or 1 - t by bit j of k.
void cornerWeights(const float* t, int m, float* w) {
    const int count = 1 << m;
    for (int k = 0; k < count; ++k) {
        float weight = 1;
        for (int j = 0; j < m; ++j) weight *= (k >> j) & 1 ? t[j] : 1 - t[j];
        w[k] = weight;
    }
}

float* scratchFloats(int count) {
    return static_cast<float*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, sizeof(float) * static_cast<size_t>(count)));
}

}  // namespace

int UtInterpolate::interpolateInt(ModelContext& ctx, PivotManager& manager, bool* outside, LDVector<int>& values) {
    const int m = prepareTable(ctx, manager, outside, values.size());
    if (m < 0) return 0;
    const unsigned short* idx = ctx.getTmpPivotTableIndicesRef();
    const float* t = ctx.getTmpPivotTableWeightsRef();
    auto e = [&](int k) { return static_cast<float>(values[idx[k]]); };
    auto step = [](float a, float b, float r) { return static_cast<float>(truncToInt(a + (b - a) * r)); };

    switch (m) {
        case 0:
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
                const int o = h * 8;
                const float a = step(step(e(o + 0), e(o + 1), t[0]), step(e(o + 2), e(o + 3), t[0]), t[1]);
                const float b = step(step(e(o + 4), e(o + 5), t[0]), step(e(o + 6), e(o + 7), t[0]), t[1]);
                half[h] = step(a, b, t[2]);
            }
            return truncToInt(half[0] + (half[1] - half[0]) * t[3]);
        }
        default: {
            const int count = 1 << m;
            float* w = scratchFloats(count);
            float* v = scratchFloats(count);
            float sum = 0;
            if (w && v) {
                cornerWeights(t, m, w);
                for (int k = 0; k < count; ++k) v[k] = e(k);
                for (int k = 0; k < count; ++k) sum += w[k] * v[k];
            }
            UtMemory::free_exe(v);
            UtMemory::free_exe(w);
            return truncToInt(sum);
        }
    }
}

float UtInterpolate::interpolateFloat(ModelContext& ctx, PivotManager& manager, bool* outside, LDVector<float>& values) {
    const int m = prepareTable(ctx, manager, outside, values.size());
    if (m < 0) return 0;
    const unsigned short* idx = ctx.getTmpPivotTableIndicesRef();
    const float* t = ctx.getTmpPivotTableWeightsRef();
    auto e = [&](int k) { return values[idx[k]]; };

    switch (m) {
        case 0:
            return e(0);
        case 1:
            return lerp(e(0), e(1), t[0]);
        case 2:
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
            const int count = 1 << m;
            float* w = scratchFloats(count);
            float* v = scratchFloats(count);
            float sum = 0;
            if (w && v) {
                cornerWeights(t, m, w);
                for (int k = 0; k < count; ++k) v[k] = e(k);
                for (int k = 0; k < count; ++k) sum += w[k] * v[k];
            }
            UtMemory::free_exe(v);
            UtMemory::free_exe(w);
            return sum;
        }
    }
}

void UtInterpolate::interpolatePoints(ModelContext& ctx, PivotManager& manager, bool* outside, int numPoints,
                                      LDVector<LDVector<float>*>& pointArrays, float* dst, int offset, int step) {
    const int m = prepareTable(ctx, manager, outside, pointArrays.size());
    if (m < 0 || numPoints <= 0) return;
    const unsigned short* idx = ctx.getTmpPivotTableIndicesRef();
    const float* t = ctx.getTmpPivotTableWeightsRef();
    const int count = 1 << m;

    const float* src[DEF::PIVOT_TABLE_SIZE];
    for (int k = 0; k < count; ++k) {
        const LDVector<float>* array = pointArrays[idx[k]];
        if (!array || array->size() / 2 < numPoints) {
            if (outside) *outside = true;
            return;
        }
        src[k] = array->getPtr();
    }

    if (m == 0) {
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

    // m = 1, 2, 3 and 5 or more: product weights (in scratch memory from five on).
    float fixedWeights[8];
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
    if (w != fixedWeights) UtMemory::free_exe(w);
}

}  // namespace mesh2d
