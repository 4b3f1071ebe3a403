/*
 * Writes affine deformers, box grids and textured meshes into a stream, and builds rectangle and
 * grid shapes for them. Each write method opens a class, writes id and parent, then the pivots and
 * the per-combination lists. Values are passed without field names, so the order of the calls and
 * the version checks define the layout.
 */
#include "DeformerWriter.h"

namespace mesh2d {
namespace fixture {

using namespace format;

void writeTarget(StreamWriter& w, const std::string& target) {
    if (target.empty()) {
        w.writeNull();
    } else {
        w.writeBaseDataId(target);
    }
}

namespace {

// A non-empty list is returned as given, even when its length differs from count. An empty one
// becomes count copies of value, or stays empty when fill is off: 3 entries without opacities give
// {1, 1, 1}.
std::vector<float> filled(const std::vector<float>& given, bool fill, size_t count, float value) {
    if (!given.empty() || !fill) return given;
    return std::vector<float>(count, value);
}

void writeLists(StreamWriter& w, const std::vector<std::vector<float>>& lists) {
    w.beginVector(static_cast<uint32_t>(lists.size()));
    for (const auto& l : lists) w.writeFloatArrayObject(l);
    w.endVector();
}

}  // namespace

void AffineDesc::write(StreamWriter& w, int formatVersion) const {
    w.beginClass(CLASS_BD_AFFINE);
    w.writeBaseDataId(id);
    writeTarget(w, target);
    writePivotManager(w, pivots);
    w.beginVector(static_cast<uint32_t>(entries.size()));
    for (const AffineEntDesc& e : entries) {
        w.beginClass(CLASS_AFFINE_ENT);
        w.writeFloat(e.originX);
        w.writeFloat(e.originY);
        w.writeFloat(e.scaleX);
        w.writeFloat(e.scaleY);
        w.writeFloat(e.rotationDeg);
        if (formatVersion >= kFirstVersionWithOpacityAndReflect) {
            w.writeBoolean(e.reflectX);
            w.writeBoolean(e.reflectY);
        }
        w.endClass();
    }
    w.endVector();
    if (formatVersion >= kFirstVersionWithOpacityAndReflect) {
        w.writeFloatArray(filled(opacities, fillOpacities, entries.size(), 1.0f));
    }
    w.endClass();
}

void BoxGridDesc::write(StreamWriter& w, int formatVersion) const {
    w.beginClass(CLASS_BD_BOX_GRID);
    w.writeBaseDataId(id);
    writeTarget(w, target);
    // Row goes out before col, the reverse of the argument order of gridLattice.
    w.writeInt(row);
    w.writeInt(col);
    writePivotManager(w, pivots);
    writeLists(w, lattices);
    if (formatVersion >= kFirstVersionWithOpacityAndReflect) {
        w.writeFloatArray(filled(opacities, fillOpacities, lattices.size(), 1.0f));
    }
    w.endClass();
}

void MeshDesc::write(StreamWriter& w, int formatVersion) const {
    w.beginClass(CLASS_DD_TEXTURE);
    w.writeDrawDataId(id);
    writeTarget(w, target);
    if (pivotRecordRef) {
        // The number is read through the pointer at write time, so the mesh that stores it through
        // pivotRecordOut must be written earlier.
        w.writeBackReference(*pivotRecordRef);
    } else {
        writePivotManager(w, pivots);
        // Must directly follow writePivotManager, as a record written in between would change the
        // number.
        if (pivotRecordOut) *pivotRecordOut = w.recordCount() - 1;
    }
    w.writeInt(averageDrawOrder);
    std::vector<int32_t> orders(drawOrders.begin(), drawOrders.end());
    // The number of vertex lists stands for the number of combinations here and for the opacities.
    if (orders.empty() && fillLists) orders.assign(points.size(), 500);
    w.writeIntArray(orders);
    w.writeFloatArray(filled(opacities, fillLists, points.size(), 1.0f));
    w.writeInt(textureNo);
    w.writeInt(numPts());
    w.writeInt(numPolygons());
    w.writeIntArrayObject(std::vector<int32_t>(indices.begin(), indices.end()));
    writeLists(w, points);
    w.writeFloatArrayObject(uv);
    if (formatVersion >= kFirstVersionWithOptionFlags) {
        w.writeInt(optionFlag);
        // Bit 0 announces the extra value: flag 0x23 is followed by optionData, 0x22 is not.
        if (optionFlag & 1) w.writeInt(optionData);
    }
    w.endClass();
}

std::vector<float> rectPoints(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y0, x0, y1, x1, y1}; }

std::vector<int> quadIndices() { return {0, 1, 2, 1, 3, 2}; }

std::vector<float> quadUv() { return {0, 0, 1, 0, 0, 1, 1, 1}; }

// Both counts must be at least 1, since they are divisors. With col 2, row 1 and x from -0.5 to
// 1.5, each of the two rows has x at -0.5, 0.5 and 1.5.
std::vector<float> gridLattice(int col, int row, float x0, float y0, float x1, float y1) {
    std::vector<float> g;
    for (int j = 0; j <= row; ++j) {
        for (int i = 0; i <= col; ++i) {
            g.push_back(x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(col));
            g.push_back(y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(row));
        }
    }
    return g;
}

void gridMesh(MeshDesc& mesh, int cols, int rows, float x0, float y0, float x1, float y1) {
    mesh.points = {gridLattice(cols, rows, x0, y0, x1, y1)};
    mesh.uv = gridLattice(cols, rows, 0, 0, 1, 1);
    mesh.indices.clear();
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            // A row holds cols + 1 vertices, so c lies directly below a. With cols 2, j 0 and i 1,
            // the corners are 1, 2, 4, 5 and the triangles 1, 2, 4 and 2, 5, 4, wound as in
            // quadIndices.
            const int a = j * (cols + 1) + i, b = a + 1, c = a + cols + 1, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
        }
    }
}

}  // namespace fixture
}  // namespace mesh2d
