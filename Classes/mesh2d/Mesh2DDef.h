// Sizes and tolerances shared by the model runtime.
#pragma once

namespace mesh2d {

struct DEF {
    // A parameter value within this distance of a pivot counts as lying on it.
    static constexpr float GOSA = 0.0001f;
    // Combinations the pivot table holds, and with them the most parameters that can lie
    // strictly between two pivots in one pivot manager (2^6 = 64).
    static constexpr int PIVOT_TABLE_SIZE = 64;
    static constexpr int MAX_INTERPOLATING_PARAMS = 6;
    // The ratio table: one ratio per interpolating parameter and the end mark.
    static constexpr int PIVOT_RATIO_TABLE_SIZE = 10;
};

}  // namespace mesh2d
