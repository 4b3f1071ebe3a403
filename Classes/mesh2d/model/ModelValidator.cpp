/*
 * Walks every parts group and compares the sizes of the lists in its deformers and drawables with
 * the counts they declare. For each object, combinations first multiplies the pivot counts into
 * the number of keyed shapes, and the other lists are then measured against that number. The first
 * broken rule ends the walk, and its text travels up unchanged through the helpers to the caller;
 * null means that no rule was broken. Nothing in the model is altered.
 */
#include "model/ModelValidator.h"

#include "deformer/BDAffine.h"
#include "deformer/BDBoxGrid.h"
#include "draw/DDTexture.h"
#include "io/StreamFormat.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "param/PivotManager.h"

namespace mesh2d {

namespace {

// The number of pivot combinations of a manager, or a text when its pivots are unsound.
const char* combinations(const PivotManager* manager, long long* count) {
    // The count is written only on success, so callers must look at the returned text before using
    // it.
    if (!manager) return "a deformer or drawable without its pivots";
    // Starts at 1 because an object that depends on no parameter still has one shape. Two
    // parameters with 3 and 5 pivots give 15 combinations; a null table entry leaves the product
    // as it is.
    long long n = 1;
    if (LDVector<ParamPivots*>* table = manager->getParamPivotTable()) {
        for (const ParamPivots* pivots : *table) {
            if (!pivots) continue;
            // The stated count is compared with the stored values before it is used as a factor.
            if (!pivots->pivotCountMatched()) return "a pivot count differs from its pivot values";
            if (pivots->getPivotCount() < 1) return "a parameter without pivots";
            n *= pivots->getPivotCount();
            // Testing after each factor keeps the product from overflowing: n is at most 65535
            // before a multiplication by an int, which fits easily in a long long.
            if (n > ModelValidator::MAX_COMBINATIONS) return "too many pivot combinations";
        }
    }
    *count = n;
    return nullptr;
}

// Every entry of the lattice or vertex list per combination holds exactly floats values.
template <class List>
const char* pointLists(const List* lists, long long combos, long long floats) {
    // The outer list needs one point array per combination, even when each array is meant to be
    // empty.
    if (!lists || lists->size() != combos) return "a point list per combination is missing or extra";
    for (const LDVector<float>* points : *lists) {
        if (!points || points->size() != floats) return "a point array differs from the point count";
    }
    return nullptr;
}

const char* checkDeformer(const IBaseData& base, int formatVersion) {
    long long combos = 0;
    const PivotManager* manager = nullptr;
    // The type decides the cast, so an unknown type has to be turned away before any member of a
    // derived class is read.
    if (base.getType() == IBaseData::TYPE_BD_AFFINE) {
        manager = static_cast<const BDAffine&>(base).getPivotManager();
    } else if (base.getType() == IBaseData::TYPE_BD_BOX_GRID) {
        manager = static_cast<const BDBoxGrid&>(base).getPivotManager();
    } else {
        return "a deformer of an unknown kind";
    }
    if (const char* e = combinations(manager, &combos)) return e;

    const LDVector<float>* opacity = base.getPivotOpacity();
    // Files of earlier format versions pass without this test, whatever their opacity list holds.
    if (formatVersion >= format::kFirstVersionWithOpacityAndReflect) {
        if (!opacity || opacity->size() != combos) return "the deformer opacities differ from the combinations";
    }

    if (base.getType() == IBaseData::TYPE_BD_AFFINE) {
        const LDVector<AffineEnt*>* affines = static_cast<const BDAffine&>(base).getAffines();
        if (!affines || affines->size() != combos) return "the affine entries differ from the combinations";
        for (const AffineEnt* e : *affines) {
            if (!e) return "an affine entry is missing";
        }
        return nullptr;
    }
    const BDBoxGrid& grid = static_cast<const BDBoxGrid&>(base);
    const int col = grid.getCol(), row = grid.getRow();
    // Limiting each side first keeps the lattice arithmetic below small, and rejects zero and
    // negative divisions.
    if (col < 1 || row < 1 || col > ModelValidator::MAX_GRID_DIVISIONS || row > ModelValidator::MAX_GRID_DIVISIONS) {
        return "box-grid columns or rows out of range";
    }
    // A grid of cells has one more point than cells each way: 4 columns and 3 rows give 5 * 4 = 20
    // points, so each array must hold 40 floats.
    const long long points = (static_cast<long long>(col) + 1) * (static_cast<long long>(row) + 1);
    // The side limit alone is not enough: 255 by 255 cells already make 65536 points, one more
    // than allowed.
    if (points > ModelValidator::MAX_POINTS) return "box grid with too many points";
    return pointLists(grid.getPivotPoints(), combos, 2 * points);
}

const char* checkDrawable(const IDrawData& draw) {
    if (draw.getType() != IDrawData::TYPE_DD_TEXTURE) return "a drawable of an unknown kind";
    const DDTexture& mesh = static_cast<const DDTexture&>(draw);
    long long combos = 0;
    if (const char* e = combinations(mesh.getPivotManager(), &combos)) return e;
    if (!mesh.getPivotDrawOrder() || mesh.getPivotDrawOrder()->size() != combos) {
        return "the draw orders differ from the combinations";
    }
    if (!mesh.getPivotOpacity() || mesh.getPivotOpacity()->size() != combos) {
        return "the drawable opacities differ from the combinations";
    }
    // Runs after the draw-order list is known to exist and to have the right size.
    if (!mesh.drawOrdersWithinLimits()) return "a draw order out of range";

    const int numPts = mesh.getNumPoints();
    const int numPolygons = mesh.getNumPolygons();
    if (numPts < 0 || numPts > ModelValidator::MAX_POINTS) return "point count out of range";
    if (numPolygons < 0) return "negative triangle count";
    const LDVector<unsigned short>* indices = mesh.getIndices();
    // The long long factor keeps three times a large triangle count from overflowing an int.
    const long long indexCount = 3LL * numPolygons;
    // A missing index list is accepted only for a drawable without triangles; a list that is
    // present must match exactly, so with zero triangles it must be empty.
    if (indexCount > 0 && (!indices || indices->size() != indexCount)) return "the indices differ from the triangle count";
    if (indices && indices->size() != indexCount) return "the indices differ from the triangle count";
    if (indices) {
        for (unsigned short i : *indices) {
            // Valid indices run from 0 to numPts - 1; with 4 points, index 3 passes and index 4
            // fails.
            if (i >= numPts) return "a vertex index past the point count";
        }
    }
    const LDVector<float>* uv = mesh.getUvMap();
    // Coordinates come as two floats per point. A drawable without points may leave the list out,
    // but one that is present must then be empty.
    if ((numPts > 0 || uv) && (!uv || uv->size() != 2LL * numPts)) return "the texture coordinates differ from the point count";
    return pointLists(mesh.getPivotPoints(), combos, 2LL * numPts);
}

}  // namespace

const char* ModelValidator::validate(const ModelImpl& model, int formatVersion) {
    const LDVector<PartsData*>* parts = model.getPartsDataList();
    // A model without a parts list has nothing to measure and passes, as do null groups, deformers
    // and drawables within the lists.
    if (!parts) return nullptr;
    long long drawables = 0;
    for (const PartsData* p : *parts) {
        if (!p) continue;
        if (const LDVector<IBaseData*>* deformers = p->getBaseData()) {
            for (const IBaseData* b : *deformers) {
                if (!b) continue;
                if (const char* e = checkDeformer(*b, formatVersion)) return e;
            }
        }
        if (const LDVector<IDrawData*>* list = p->getDrawData()) {
            for (const IDrawData* d : *list) {
                if (!d) continue;
                // The counter runs across all groups, so the limit applies to the whole model and
                // not to one group.
                if (++drawables > MAX_DRAWABLES) return "too many drawables";
                if (const char* e = checkDrawable(*d)) return e;
            }
        }
    }
    return nullptr;
}

}  // namespace mesh2d
