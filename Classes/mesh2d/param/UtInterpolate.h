// Blends the per-combination entries of a deformer or drawable into the current value:
// one int, one float, or an array of points. Each call works out the pivot values and
// fills the model context's pivot table first.
//
// An entry that the table points at but the data does not have (a file whose arrays are
// shorter than its pivots say) counts as outside: the call sets *outside and gives 0, or
// leaves the points as they were.
#pragma once

#include "type/LDVector.h"

namespace mesh2d {

class ModelContext;
class PivotManager;
struct PivotParamIndices;

class UtInterpolate {
public:
    // Each blend step is computed in float and truncated before the next step.
    static int interpolateInt(ModelContext& ctx, PivotManager& manager, bool* outside, LDVector<int>& values);
    static float interpolateFloat(ModelContext& ctx, PivotManager& manager, bool* outside, LDVector<float>& values);
    // Writes numPoints (x, y) pairs to dst + offset + i * step (counted in floats); each
    // source array holds numPoints packed (x, y) pairs.
    static void interpolatePoints(ModelContext& ctx, PivotManager& manager, bool* outside, int numPoints,
                                  LDVector<LDVector<float>*>& pointArrays, float* dst, int offset, int step);

    // The same in two steps, for an object that blends several lists over one manager:
    // prepareTable works out the pivot values and fills the context's pivot table once
    // (returning the number of interpolating parameters the table holds), and the
    // FromTable forms blend one list each over that table. indices: the calling object's
    // kept parameter indexes for this model, when it has them.
    static int prepareTable(ModelContext& ctx, PivotManager& manager, bool* outside, PivotParamIndices* indices = nullptr);
    // False (and *outside set) when an index of the filled table lies past entryCount
    // entries: what the interpolations below do then, without reading the entries.
    static bool tableCovers(ModelContext& ctx, int m, int entryCount, bool* outside);
    static int interpolateIntFromTable(ModelContext& ctx, int m, bool* outside, LDVector<int>& values);
    static float interpolateFloatFromTable(ModelContext& ctx, int m, bool* outside, LDVector<float>& values);
    static void interpolatePointsFromTable(ModelContext& ctx, int m, bool* outside, int numPoints,
                                           LDVector<LDVector<float>*>& pointArrays, float* dst, int offset, int step);
};

}  // namespace mesh2d
