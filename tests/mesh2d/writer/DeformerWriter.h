// Deformers and textured meshes for fixture models, written as the model file holds them.
// Per-combination lists left empty are filled in: opacities of 1, and for meshes the
// draw order 500 for every combination.
#pragma once

#include <string>
#include <vector>

#include "ModelWriter.h"

namespace mesh2d {
namespace fixture {

struct AffineEntDesc {
    float originX = 0;
    float originY = 0;
    float scaleX = 1;
    float scaleY = 1;
    float rotationDeg = 0;
    bool reflectX = false;
    bool reflectY = false;
};

// The parent of a deformer or mesh: a deformer's name, "DST_BASE", or empty for a null
// object (also the canvas).
class AffineDesc : public ObjectDesc {
public:
    std::string id;
    std::string target = "DST_BASE";
    PivotManagerDesc pivots;
    std::vector<AffineEntDesc> entries;
    std::vector<float> opacities;
    bool fillOpacities = true;

    void write(StreamWriter& w, int formatVersion) const override;
};

class BoxGridDesc : public ObjectDesc {
public:
    std::string id;
    std::string target = "DST_BASE";
    int col = 1;
    int row = 1;
    PivotManagerDesc pivots;
    // One lattice per combination: (col + 1) x (row + 1) points as x, y, row-major.
    std::vector<std::vector<float>> lattices;
    std::vector<float> opacities;
    bool fillOpacities = true;

    void write(StreamWriter& w, int formatVersion) const override;
};

class MeshDesc : public ObjectDesc {
public:
    std::string id;
    std::string target = "DST_BASE";
    PivotManagerDesc pivots;
    int averageDrawOrder = 500;
    std::vector<int> drawOrders;
    std::vector<float> opacities;
    bool fillLists = true;
    int textureNo = 0;
    // Written instead of the counts the lists give when not -1.
    int numPtsOverride = -1;
    int numPolygonsOverride = -1;
    std::vector<int> indices;
    // One vertex list per combination, x, y pairs.
    std::vector<std::vector<float>> points;
    std::vector<float> uv;
    int optionFlag = 0;
    int optionData = 0;
    // Receives the record number of the written pivot manager.
    int* pivotRecordOut = nullptr;
    // When set, a back-reference to this record stands where the pivot manager goes.
    const int* pivotRecordRef = nullptr;

    int numPts() const { return numPtsOverride >= 0 ? numPtsOverride : static_cast<int>(uv.size() / 2); }
    int numPolygons() const { return numPolygonsOverride >= 0 ? numPolygonsOverride : static_cast<int>(indices.size() / 3); }
    void write(StreamWriter& w, int formatVersion) const override;
};

// The parent identifier field: empty writes a null object.
void writeTarget(StreamWriter& w, const std::string& target);

// Shapes for fixtures.
// The four corners of a rectangle, top left, top right, bottom left, bottom right.
std::vector<float> rectPoints(float x0, float y0, float x1, float y1);
// Two triangles over those corners, clockwise as seen on the canvas (front faces).
std::vector<int> quadIndices();
// The texture coordinates of the full texture over the four corners.
std::vector<float> quadUv();
// A col x row lattice spanning a rectangle.
std::vector<float> gridLattice(int col, int row, float x0, float y0, float x1, float y1);
// A mesh of (cols + 1) x (rows + 1) vertices over a rectangle, with its triangles and the
// full texture; the vertices go to points (one combination).
void gridMesh(MeshDesc& mesh, int cols, int rows, float x0, float y0, float x1, float y1);

}  // namespace fixture
}  // namespace mesh2d
