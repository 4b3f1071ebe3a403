// Sizes and tolerances shared by the model runtime.
#pragma once

// The per-point loops over packed floats are built twice on x86-64, for AVX2 and for the
// baseline, and the loader picks one by the processor: the same operations on the same
// values (AVX2 brings no fused multiply-add), so the same bits, eight floats an
// instruction instead of four.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define MESH2D_POINT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define MESH2D_POINT_LOOP
#endif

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
