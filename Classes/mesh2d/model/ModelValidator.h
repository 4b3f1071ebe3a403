// The check a model read from a file passes before it is used. Model files come from the
// network and are untrusted: the drawing indexes vertex arrays by the file's numbers, and
// the interpolation indexes the per-combination lists by the pivots, so every count the
// file states must agree with the data it holds.
#pragma once

namespace mesh2d {

class ModelImpl;

class ModelValidator {
public:
    // Vertex indices are 16-bit and 0xFFFF ends the draw-order chains.
    static constexpr int MAX_POINTS = 0xFFFF;
    static constexpr int MAX_DRAWABLES = 0xFFFF - 1;
    // Box grids: at least one cell each way, at most this many, and at most MAX_POINTS
    // lattice points.
    static constexpr int MAX_GRID_DIVISIONS = 1024;
    // Pivot combinations of one pivot manager (16-bit table indices).
    static constexpr int MAX_COMBINATIONS = 0xFFFF;

    // Null when the graph is sound; otherwise the rule it breaks, as a short text.
    static const char* validate(const ModelImpl& model, int formatVersion);
};

}  // namespace mesh2d
