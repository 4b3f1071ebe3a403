// The box-grid deformer: a lattice of (col + 1) x (row + 1) control points per pivot
// combination that warps the unit square, interpolated from the parameters and chained
// to the parent deformer. Points outside the unit square follow an affine frame of the
// whole grid, blended into the grid's border within two units of it.
#pragma once

#include "model/IBaseData.h"

namespace mesh2d {

class PivotManager;

class BDBoxGridContext : public IBaseContext {
public:
    explicit BDBoxGridContext(IBaseData* baseData) : IBaseContext(baseData) {}
    ~BDBoxGridContext() override;

    int targetIndex = -2;
    // (col + 1) x (row + 1) points as x, y pairs, zeroed at creation.
    float* interpolatedPoints = nullptr;
    // The lattice in canvas space; only for a grid under another deformer.
    float* transformedPoints = nullptr;
    // The warp of each cell triangle of the current lattice (BDBoxGrid::buildTriangleTable),
    // made on the first warp after the lattice moved and used by every child until it
    // moves again.
    float* triangles = nullptr;
    bool trianglesCurrent = false;
};

class BDBoxGrid : public IBaseData {
public:
    BDBoxGrid() {}
    ~BDBoxGrid() override;

    // The identifier part, row, col (in that order), the pivot manager, the lattices and,
    // from format version 10 on, the opacities.
    void readV2(BReader& reader, MemoryParam* param) override;
    void initDirect(MemoryParam* param);

    IBaseContext* init(ModelContext& ctx) override;
    void setupInterpolate(ModelContext& ctx, IBaseContext* context) override;
    void setupTransform(ModelContext& ctx, IBaseContext* context) override;
    void transformPoints(ModelContext& ctx, IBaseContext* context, float* src, float* dst, int numPoint, int ptOffset,
                         int ptStep) override;
    int getType() const override { return TYPE_BD_BOX_GRID; }

    int getCol() const { return col; }
    int getRow() const { return row; }
    int getNumPts() const { return (col + 1) * (row + 1); }
    PivotManager* getPivotManager() const override { return pivotManager; }
    // One lattice per pivot combination; point (i, j) at index i + j (col + 1).
    LDVector<LDVector<float>*>* getPivotPoints() const { return pivotPoints; }

    // The warp itself over a lattice g of (col + 1) x (row + 1) points.
    static void warpPoints(const float* g, int col, int row, const float* src, float* dst, int numPoint, int ptOffset,
                           int ptStep);
    // The same warp with the lattice's triangle table made beforehand: inside the grid a
    // point is the affine map of its cell triangle, K + x U + y V on its own coordinates,
    // so that each point costs finding its triangle and four multiply-adds.
    static int triangleTableFloats(int col, int row) { return 16 * col * row; }
    static void buildTriangleTable(const float* g, int col, int row, float* table);
    static void warpPoints(const float* table, const float* g, int col, int row, const float* src, float* dst, int numPoint,
                           int ptOffset, int ptStep);

private:
    int col = 0;
    int row = 0;
    PivotManager* pivotManager = nullptr;
    LDVector<LDVector<float>*>* pivotPoints = nullptr;
};

}  // namespace mesh2d
