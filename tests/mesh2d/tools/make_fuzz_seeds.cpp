// Writes the stream seeds of the model-file fuzz target with the fixture writer:
//   make_fuzz_seeds <folder>     (the committed seeds live in fuzz/corpus/stream)
#include <cstdio>
#include <string>
#include <vector>

#include "DeformerWriter.h"
#include "ModelWriter.h"
#include "StreamWriter.h"

using namespace mesh2d;
using namespace mesh2d::fixture;

namespace {

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and its result counts because buffered bytes may fail
    // only when flushed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    ModelDesc small;
    small.params = {{"PARAM_ANGLE_X", -30, 30, 0}, {"PARAM_EYE_L_OPEN", 0, 1, 1}};
    small.parts = {{"PARTS_01_FACE", true, false, {}, {}}, {"PARTS_01_HAIR", false, false, {}, {}}};

    // Version 7 comes before the end mark was introduced, so writeModelFile leaves the mark out
    // although endMark stays true.
    ModelDesc old = small;
    old.version = 7;

    // With neither header nor end mark, the file holds just the model object, with no parameters
    // or parts.
    ModelDesc bare;
    bare.header = false;
    bare.endMark = false;

    StreamWriter objects;
    objects.writeStringObject("text");
    // The announced count must match the elements that follow: a parameter id, a back-reference
    // and a float array.
    objects.beginVector(3);
    objects.writeParamId("PARAM_A");
    objects.writeBackReference(0);
    objects.writeFloatArrayObject({-1, 0, 1});
    objects.endVector();
    writePivotManager(objects, {{{"PARAM_A", {-1, 0, 1}}, {"PARAM_B", {0, 1}}}});
    objects.beginObject(format::TAG_NESTED_ARRAY);
    objects.writeNum(2);
    objects.writeNum(1);
    objects.writeNum(1);
    objects.writeNum(1);
    objects.writeNull();
    objects.endObject();
    objects.beginObject(format::TAG_AFFINE);
    for (int i = 0; i < 6; ++i) objects.writeDouble(i);
    objects.endObject();
    objects.writeIntArrayObject({1, 2, 3});

    // Deformers in a chain and meshes under each, with pivots.
    ModelDesc rigged;
    rigged.params = {{"PARAM_X", -1, 1, 0}};
    auto a = std::make_shared<AffineDesc>();
    a->id = "A";
    // Two pivots on one parameter make two combinations, hence the two entries below, turning from
    // -20 to 20 degrees; the second also reflects in x.
    a->pivots = {{{"PARAM_X", {-1, 1}}}};
    a->entries = {AffineEntDesc{10, 10, 1, 1, -20}, AffineEntDesc{20, 10, 2, 2, 20, true, false}};
    auto g = std::make_shared<BoxGridDesc>();
    g->id = "G";
    g->target = "A";
    g->lattices = {gridLattice(1, 1, 0, 0, 50, 50)};
    auto m1 = std::make_shared<MeshDesc>();
    m1->id = "M1";
    m1->target = "G";
    // Two columns and one row give 6 vertices, with x at -0.5, 0.5 and 1.5.
    gridMesh(*m1, 2, 1, -0.5f, 0, 1.5f, 1);
    // Bit 0 of 0x23 is set, so optionData is written as well.
    m1->optionFlag = 0x23;
    m1->optionData = 5;
    auto m2 = std::make_shared<MeshDesc>();
    m2->id = "M2";
    m2->target = "A";
    m2->pivots = {{{"PARAM_X", {-1, 0, 1}}}};
    gridMesh(*m2, 1, 1, 0, 0, 10, 10);
    // gridMesh fills one combination, but three pivots need three lists. The shape is repeated, so
    // only the draw order varies, from 300 to 700.
    m2->points = {m2->points[0], m2->points[0], m2->points[0]};
    m2->drawOrders = {300, 500, 700};
    rigged.parts = {{"PARTS_RIG", true, false, {a, g}, {m1, m2}}};

    // The first failed save skips the rest and makes the exit code 1.
    bool ok = save(dir + "/rigged.moc", writeModelFile(rigged)) && save(dir + "/small.moc", writeModelFile(small)) && save(dir + "/version7.moc", writeModelFile(old)) &&
              save(dir + "/bare.moc", writeModelFile(bare)) && save(dir + "/objects.bin", objects.bytes());
    return ok ? 0 : 1;
}
