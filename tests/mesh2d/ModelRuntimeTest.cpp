// The model runtime as the game uses it: loading with its errors and the checks of
// untrusted files, the update and draw cycle (draw-order buckets, option flags, texture
// numbers, unchanged parameters, missing parents), the model API, and the GLES2 draw
// parameters against a recorded GL.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AMesh2DModel.h"
#include "Mesh2D.h"
#include "deformer/BDAffine.h"
#include "draw/DDTexture.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "model/AvatarPartsItem.h"
#include "model/IBaseData.h"
#include "model/ModelContext.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "support/GLRecorder.h"
#include "support/ModelFixtures.h"
#include "support/Runtime.h"

using namespace mesh2d;
using namespace mesh2d::testsupport;
using fixture::AffineEntDesc;
using fixture::BoxGridDesc;
using fixture::MeshDesc;
using fixture::ModelDesc;
using fixture::PartsDesc;

namespace {

// The mesh sits in the drawable list of a single visible group without deformers, so its target
// has to be the base or it will have no parent.
ModelDesc oneMesh(std::shared_ptr<MeshDesc> mesh) {
    ModelDesc desc;
    desc.parts = {{"PARTS_ONE", true, false, {}, {mesh}}};
    return desc;
}

// Runs one draw pass into a recorder and returns the names in the order they were drawn. Drawing
// works on what the last update prepared, so callers update the model first.
std::vector<std::string> drawnNames(Mesh2DModelOpenGL& model) {
    RecordingDrawParam dp;
    model.getModelContext()->draw(dp);
    return dp.names();
}

}  // namespace

// ---------------------------------------------------------------- loading

TEST(ModelLoading, VersionsEndMarksAndErrors) {
    // The description is shared by all cases. Each one changes only top-level fields of its own
    // copy, so the mesh behind the shared pointer stays as it is.
    ModelDesc good = oneMesh(quadMesh("M", "DST_BASE", 0, 0, 1, 1));
    struct Case {
        const char* what;
        int version;
        bool header;
        bool endMark;
        std::vector<uint8_t> tail;  // bytes after the file
        unsigned int error;
        int keep = 0;  // above 0: only the first keep bytes; otherwise -keep bytes cut off the end
    };
    const Case cases[] = {
        {"version 10", 10, true, true, {}, 0},
        {"version 8", 8, true, true, {}, 0},
        {"version 7 has no end mark", 7, true, false, {}, 0},
        {"no header reads as version 0", 0, false, false, {}, 0},
        {"version 11", 11, true, true, {}, Mesh2D::LOAD_ERROR_VERSION},
        {"version 8 without its end mark", 8, true, false, {}, Mesh2D::LOAD_ERROR_EOF},
        {"version 10 with a wrong end mark", 10, true, false, {0x88, 0x88, 0x88, 0x87}, Mesh2D::LOAD_ERROR_EOF},
        // Cut short: without an end mark only the reads past the end tell.
        {"version 7 cut to 6 bytes", 7, true, false, {}, Mesh2D::LOAD_ERROR_EOF, 6},
        {"version 7 without its last byte", 7, true, false, {}, Mesh2D::LOAD_ERROR_EOF, -1},
        {"no header cut to 6 bytes", 0, false, false, {}, Mesh2D::LOAD_ERROR_EOF, 6},
        {"no header without its last byte", 0, false, false, {}, Mesh2D::LOAD_ERROR_EOF, -1},
        {"version 10 cut inside the model", 10, true, true, {}, Mesh2D::LOAD_ERROR_EOF, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelDesc d = good;
        d.version = c.version;
        d.header = c.header;
        d.endMark = c.endMark;
        std::vector<uint8_t> bytes = fixture::writeModelFile(d);
        // The tail goes directly behind the model data. For the wrong-mark case the writer leaves
        // out its own mark, so these four bytes are what the loader reads in its place.
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        // A keep of 6 leaves the first 6 bytes, 0 leaves the file whole, and -1 removes the last
        // byte.
        const size_t kept = c.keep > 0 ? static_cast<size_t>(c.keep) : bytes.size() - static_cast<size_t>(-c.keep);
        // resize would pad with zeros if asked for more than there is, and the case would then
        // test a longer file instead of a shortened one.
        ASSERT_LE(kept, bytes.size());
        bytes.resize(kept);
        LogCapture log;
        const int before = AMesh2DModel::INSTANCE_COUNT;
        // The start value is none of the expected codes, so a load that doesn't report its result
        // fails the check even when 0 is expected.
        unsigned int error = 99;
        ModelPtr model = loadBytes(bytes, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(model != nullptr, c.error == 0);
        // Asking for the error also clears it, so after the load has been reported a second query
        // must give 0.
        EXPECT_EQ(Mesh2D::getError(), 0u);  // read once
        if (c.error == Mesh2D::LOAD_ERROR_VERSION) {
            EXPECT_TRUE(log.contains("available : 10 < loaded :: 11"));
        }
        if (c.error == Mesh2D::LOAD_ERROR_EOF) {
            EXPECT_TRUE(log.contains("Load Model EOF Check Error"));
        }
        // This message is a notice and not a failure by itself: it is logged for the headerless
        // file that loads without an error as well as for the shortened ones.
        if (!c.header) {
            EXPECT_TRUE(log.contains("Invalid model data or too old version"));
        }
        // Loading without an error is not enough; the model must also survive an update and a draw
        // and show its single mesh.
        if (model) {
            model->update();
            EXPECT_EQ(drawnNames(*model).size(), 1u);
        }
        // The model is released before the count is compared, so one check covers both the loaded
        // models and the refused ones, whose partly built objects must be gone too.
        model.reset();
        EXPECT_EQ(AMesh2DModel::INSTANCE_COUNT, before);
    }
}

TEST(ModelLoading, AFileThatCannotBeReadGives1001) {
    LogCapture log;
    // A missing file gives a null model, the file error and a log line with the path, so a caller
    // can find out which file failed.
    Mesh2DModelOpenGL* model = Mesh2DModelOpenGL::loadModel(LDString("/nonexistent/folder/model.moc"));
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(Mesh2D::getError(), Mesh2D::LOAD_ERROR_FILE);
    EXPECT_TRUE(log.contains("load file failed : file : /nonexistent/folder/model.moc"));
}

TEST(ModelLoading, AFileOnDiskLoads) {
    const std::vector<uint8_t> bytes = fixture::writeModelFile(oneMesh(quadMesh("M", "DST_BASE", 0, 0, 1, 1)));
    const std::string path = ::testing::TempDir() + "/mesh2d_model_on_disk.moc";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes; the loader opens the file by its path and would
    // otherwise see an incomplete one.
    std::fclose(f);
    ModelPtr model(Mesh2DModelOpenGL::loadModel(LDString(path.c_str())));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getDrawDataIndex("M"), 0);
    std::remove(path.c_str());
}

// ---------------------------------------------------------------- untrusted files

namespace {

// One way to break a model. The rule names the case in test output, and the reason must appear in
// the log, so that a model refused for some other cause doesn't pass.
struct Malformed {
    const char* rule;
    const char* reason;  // what the refusal names
    // Changes the description before it is written. It may be null when the case brings its own
    // writer.
    std::function<void(ModelDesc&)> spoil;
    std::function<std::vector<uint8_t>(const ModelDesc&)> write;  // null: the plain writer
};

// A model with one of everything: a parameter with two pivots, an affine deformer, a box
// grid under it and a mesh under the grid.
ModelDesc fullModel() {
    // Lists that hold one item per pivot combination must match: PARAM_X has two pivots, so the
    // affine has two entries and the mesh two point lists and two draw orders. The grid has no
    // pivots, which counts as one combination, hence one lattice. The opacity lists are left
    // empty, which is allowed; once filled they must match too.
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = "A";
    a->pivots = {{{"PARAM_X", {0, 1}}}};
    a->entries = {AffineEntDesc{10, 10, 1, 1, 0}, AffineEntDesc{20, 10, 1, 1, 0}};
    auto g = std::make_shared<BoxGridDesc>();
    g->id = "G";
    g->target = "A";
    g->col = 2;
    g->row = 1;
    g->lattices = {fixture::gridLattice(2, 1, 0, 0, 100, 50)};
    auto m = std::make_shared<MeshDesc>();
    m->id = "MESH";
    m->target = "G";
    m->pivots = {{{"PARAM_X", {0, 1}}}};
    m->points = {fixture::rectPoints(0, 0, 1, 1), fixture::rectPoints(0, 0, 0.5f, 0.5f)};
    m->uv = fixture::quadUv();
    m->indices = fixture::quadIndices();
    m->drawOrders = {400, 600};
    ModelDesc d;
    d.params = {{"PARAM_X", 0, 1, 0}};
    // The order is relied on by the three accessors below: affine first, grid second, and the mesh
    // as first drawable. Cases that add objects append them, so these positions stay valid.
    d.parts = {{"PARTS_FULL", true, false, {a, g}, {m}}};
    return d;
}

// The cast is unchecked, so this and the next two accessors fit only descriptions laid out like
// fullModel.
fixture::AffineDesc& affineOf(ModelDesc& d) { return static_cast<fixture::AffineDesc&>(*d.parts[0].deformers[0]); }
BoxGridDesc& gridOf(ModelDesc& d) { return static_cast<BoxGridDesc&>(*d.parts[0].deformers[1]); }
MeshDesc& meshOf(ModelDesc& d) { return static_cast<MeshDesc&>(*d.parts[0].drawables[0]); }

// Deep copies, so that each case spoils its own.
ModelDesc copyOf(const ModelDesc& d) {
    // Copying the description copies shared pointers only. Without the replacements that follow, a
    // case that shortens a list would spoil the base model for all the cases after it.
    ModelDesc c = d;
    c.parts[0].deformers = {std::make_shared<fixture::AffineDesc>(static_cast<fixture::AffineDesc&>(*d.parts[0].deformers[0])),
                            std::make_shared<BoxGridDesc>(static_cast<BoxGridDesc&>(*d.parts[0].deformers[1]))};
    c.parts[0].drawables = {std::make_shared<MeshDesc>(static_cast<MeshDesc&>(*d.parts[0].drawables[0]))};
    return c;
}

}  // namespace

// The baseline for the cases below: as this model loads and draws, a refusal there is due to the
// one thing that was spoiled.
TEST(ModelValidation, TheUnspoiledModelLoadsAndDraws) {
    ModelPtr model = loadDesc(fullModel());
    ASSERT_NE(model, nullptr);
    model->update();
    EXPECT_EQ(drawnNames(*model), std::vector<std::string>{"MESH"});
}

TEST(ModelValidation, EachBrokenRuleRefusesTheModel) {
    const Malformed cases[] = {
        {"root of another class", "the root object is not model data", nullptr,
         [](const ModelDesc& d) {
             // The file is complete apart from its root: magic, version and end mark are in place,
             // but a parts group stands where the model object belongs.
             fixture::StreamWriter w;
             for (uint8_t b : format::kMagic) w.writeByte(b);
             w.writeByte(10);
             fixture::writePartsData(w, d.parts[0], 10);
             w.writeUInt(format::kEndMark);
             return w.bytes();
         }},
        {"a deformer of another class", "type mismatch",
         [](ModelDesc& d) {
             // Reading such a stream directly gives a null entry in the list; loading a model is
             // stricter and refuses it.
             fixture::StreamWriter s;
             s.writeStringObject("not a deformer");
             d.parts[0].deformers.push_back(std::make_shared<fixture::RawObject>(s.bytes()));
         },
         nullptr},
        {"a pivot manager of another class", "type mismatch",
         [](ModelDesc& d) {
             auto raw = std::make_shared<fixture::RawObject>(std::vector<uint8_t>{});
             fixture::StreamWriter s;
             // The affine is written field by field because the description type cannot express a
             // wrong class in the middle of an object. ID and target come first, then the object
             // in place of the manager, then an empty entry list and an empty opacity array.
             s.beginClass(format::CLASS_BD_AFFINE);
             s.writeBaseDataId("ODD");
             s.writeBaseDataId("DST_BASE");
             fixture::writeParamPivots(s, {"PARAM_X", {0, 1}});  // a ParamPivots where the manager goes
             s.beginVector(0);
             s.endVector();
             s.writeFloatArray({});
             s.endClass();
             d.parts[0].deformers.push_back(std::make_shared<fixture::RawObject>(s.bytes()));
         },
         nullptr},
        {"pivot count and pivot values disagree", "a pivot count differs from its pivot values", [](ModelDesc& d) { meshOf(d).pivots.params[0].countOverride = 1; }, nullptr},
        {"affine entries per combination", "the affine entries differ from the combinations",
         [](ModelDesc& d) {
             // The opacities are given their correct count of two so that the entry list, now
             // holding one item, is the only part that disagrees.
             affineOf(d).opacities = {1, 1};
             affineOf(d).entries.pop_back();
         },
         nullptr},
        {"deformer opacities per combination", "the deformer opacities differ from the combinations",
         [](ModelDesc& d) {
             // One value for two combinations: an opacity list that isn't empty must have the full
             // count.
             affineOf(d).opacities = {1};
         },
         nullptr},
        {"draw orders per combination", "the draw orders differ from the combinations", [](ModelDesc& d) { meshOf(d).drawOrders = {500}; }, nullptr},
        {"mesh opacities per combination", "the drawable opacities differ from the combinations", [](ModelDesc& d) { meshOf(d).opacities = {1, 1, 1}; }, nullptr},
        {"vertex lists per combination", "a point list per combination is missing or extra", 
         [](ModelDesc& d) {
             // As with the affine, the opacities match the two combinations and only the second
             // point list is missing.
             meshOf(d).opacities = {1, 1};
             meshOf(d).points.pop_back();
         },
         nullptr},
        {"a vertex array shorter than the point count", "a point array differs from the point count", [](ModelDesc& d) { meshOf(d).points[1].resize(6); }, nullptr},
        {"texture coordinates shorter than the point count", "the texture coordinates differ from the point count", 
         [](ModelDesc& d) {
             // The point count is pinned to 4, which needs 8 floats of texture coordinates, while
             // the array keeps 6.
             meshOf(d).numPtsOverride = 4;
             meshOf(d).uv.resize(6);
         },
         nullptr},
        {"a parameter without pivots", "a parameter without pivots",
         [](ModelDesc& d) {
             // A parameter with no pivots multiplies the number of combinations by zero, so there
             // would be no combination left to interpolate.
             meshOf(d).pivots.params.push_back({"PARAM_EMPTY", {}});
         },
         nullptr},
        {"a lattice shorter than the grid", "a point array differs from the point count", [](ModelDesc& d) { gridOf(d).lattices[0].resize(8); }, nullptr},
        {"an index past the point count", "a vertex index past the point count", [](ModelDesc& d) { meshOf(d).indices[4] = 4; }, nullptr},
        {"indices and triangle count disagree", "the indices differ from the triangle count", [](ModelDesc& d) { meshOf(d).numPolygonsOverride = 3; }, nullptr},
        {"more than 65535 points", "point count out of range",
         [](ModelDesc& d) {
             // This is one more than the largest permitted count. Only the written number changes;
             // the arrays stay small because the range is the rule under test.
             MeshDesc& m = meshOf(d);
             m.numPtsOverride = 65536;
         },
         nullptr},
        {"box grid without columns", "box-grid columns or rows out of range", [](ModelDesc& d) { gridOf(d).col = 0; }, nullptr},
        {"box grid with negative rows", "box-grid columns or rows out of range", [](ModelDesc& d) { gridOf(d).row = -1; }, nullptr},
        {"box grid too large", "box-grid columns or rows out of range",
         [](ModelDesc& d) {
             // The lattice is built to fit the 4000 columns, so the size of the grid is refused
             // for itself and not for a missing point.
             gridOf(d).col = 4000;
             gridOf(d).lattices = {fixture::gridLattice(4000, 1, 0, 0, 1, 1)};
         },
         nullptr},
        {"a draw order out of range", "a draw order out of range", [](ModelDesc& d) { meshOf(d).drawOrders = {400, 1000000}; }, nullptr},
        {"an owned object named twice", "back-reference to an owned object",
         [](ModelDesc& d) {
             // A second mesh whose pivot manager is a back-reference to the first one's.
             static int record = -1;
             // The record number is static because the description keeps its address after this
             // function has returned; it is filled in later, when the file is written. The first
             // mesh stores the record of its pivot manager there, and the second then writes a
             // reference to it.
             MeshDesc& first = meshOf(d);
             first.pivotRecordOut = &record;
             auto second = std::make_shared<MeshDesc>(first);
             second->id = "SECOND";
             // The copy inherited the output pointer from the first mesh. It is cleared so that
             // the second mesh only refers to the record and doesn't store one of its own.
             second->pivotRecordOut = nullptr;
             second->pivotRecordRef = &record;
             // The second mesh must come after the first, since a back-reference can name only an
             // object that has already been written.
             d.parts[0].drawables.push_back(second);
         },
         nullptr},
    };
    const ModelDesc base = fullModel();
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each case works on its own deep copy, so the order of the cases doesn't matter.
        ModelDesc d = copyOf(base);
        if (c.spoil) c.spoil(d);
        std::vector<uint8_t> bytes = c.write ? c.write(d) : fixture::writeModelFile(d);
        if (bytes.empty()) continue;
        LogCapture log;
        const int models = ModelImpl::INSTANCE_COUNT;
        unsigned int error = 0;
        ModelPtr model = loadBytes(bytes, &error);
        EXPECT_EQ(model, nullptr);
        EXPECT_EQ(error, Mesh2D::LOAD_ERROR_INVALID_DATA);
        EXPECT_TRUE(log.contains("Invalid model data (")) << log.text();
        // Checking the reason as well as the error code matters because all these cases share one
        // code.
        EXPECT_TRUE(log.contains(c.reason)) << log.text();
        // A refused model must be destroyed with everything read up to then, so the count returns
        // to what it was before the load.
        EXPECT_EQ(ModelImpl::INSTANCE_COUNT, models);
    }
}

TEST(ModelValidation, ARefusedDrawOrderDoesNotWidenTheRange) {
    // The range is static and shared by all models in the process, so a file that was refused
    // would otherwise affect models loaded later.
    const int lo = IDrawData::totalMinOrder, hi = IDrawData::totalMaxOrder;
    ModelDesc d = fullModel();
    MeshDesc& m = meshOf(d);
    // One value lies below the accepted range and one above it. Neither bound may move, which
    // means the orders have to be checked before the range is widened.
    m.drawOrders = {-5000, 90000};
    EXPECT_EQ(loadDesc(d), nullptr);
    EXPECT_EQ(IDrawData::totalMinOrder, lo);
    EXPECT_EQ(IDrawData::totalMaxOrder, hi);
}

TEST(ModelValidation, TooManyDrawablesAreRefused) {
    // 65535 drawables, each the least a mesh can be: no vertices, one combination.
    auto tiny = std::make_shared<MeshDesc>();
    // One empty point list and one draw order satisfy the rule of one item per combination, so the
    // count of drawables is the only thing that can be refused.
    tiny->id = "TINY";
    tiny->points = {{}};
    tiny->drawOrders = {500};
    PartsDesc parts{"PARTS_MANY", true, false, {}, {}};
    // The same description is listed 65535 times; it is written out once per entry, which keeps
    // the test's own memory small.
    parts.drawables.assign(65535, tiny);
    ModelDesc d;
    d.parts = {parts};
    unsigned int error = 0;
    EXPECT_EQ(loadDesc(d, &error), nullptr);
    EXPECT_EQ(error, Mesh2D::LOAD_ERROR_INVALID_DATA);
    // One drawable fewer must load, which fixes the limit exactly: 65534 is accepted and 65535 is
    // not.
    d.parts[0].drawables.resize(65534);
    ModelPtr model = loadDesc(d, &error);
    ASSERT_NE(model, nullptr) << error;
    model->update();
    // Meshes without vertices are still registered in the context, so they count towards the limit
    // even though they show nothing.
    EXPECT_EQ(model->getModelContext()->getDrawDataCount(), 65534);
}

TEST(ModelValidation, ModelsReadWithoutTheChecksStillDoNotCrash) {
    // Straight through the reader and into a context, as a tool might: short lists give
    // no interpolation and no drawing.
    ModelDesc d = fullModel();
    // Four faults at once along the chain: a short point list and short texture coordinates in the
    // mesh, a missing affine entry, and a grid without columns. The loader would refuse each of
    // the lists and the grid.
    meshOf(d).points[1].resize(2);
    meshOf(d).uv.resize(2);
    affineOf(d).entries.pop_back();
    gridOf(d).col = 0;
    const std::vector<uint8_t> bytes = fixture::writeModelFile(d);
    AMesh2DModel model;
    BReader reader(bytes.data(), static_cast<int>(bytes.size()));
    // Steps over the three magic bytes and the version byte. As the loader is not involved, the
    // format version has to be set by hand before reading.
    reader.getBuffer().skip(4);
    reader.setFormatVersion(10);
    // The data must be attached before init, which builds the context's lists from it.
    model.setModelImpl(ModelImpl::readFrom(reader));
    model.init();
    // The values hit both pivots and the space between them, so entries are asked for singly as
    // well as blended. The second one is missing in the affine and too short in the mesh.
    for (float x : {0.0f, 0.5f, 1.0f}) {
        model.setParamFloat("PARAM_X", x);
        model.update();
        RecordingDrawParam dp;
        model.getModelContext()->draw(dp);
        // The mesh depends on the grid and the grid on the affine, so unusable data in any of them
        // must end in no drawing at all.
        EXPECT_TRUE(dp.draws.empty());
    }
}

// ---------------------------------------------------------------- update and draw

TEST(ModelCycle, DrawOrdersSortIntoBucketsAndTiesKeepTheirOrder) {
    ModelDesc d;
    d.params = {{"PARAM_ORDER", 0, 1, 0}};
    auto moving = quadMesh("MOVING", "DST_BASE", 0, 0, 1, 1);
    moving->pivots = {{{"PARAM_ORDER", {0, 1}}}};
    // A second pivot requires a second point list; repeating the first keeps the mesh in place
    // while its draw order changes.
    moving->points.push_back(moving->points[0]);
    // The order is interpolated like other values: 100 + 800 x PARAM_ORDER, so 0.5 gives 500 and
    // 0.45 gives 460.
    moving->drawOrders = {100, 900};
    // FIRST and THIRD share order 500 but belong to different groups. Ties are drawn in the order
    // of the file, across groups, so FIRST comes before THIRD and MOVING, the last one listed,
    // after both.
    d.parts = {{"PARTS_A", true, false, {}, {quadMesh("FIRST", "DST_BASE", 0, 0, 1, 1, 500), quadMesh("SECOND", "DST_BASE", 0, 0, 1, 1, 400)}},
               {"PARTS_B", true, false, {}, {quadMesh("THIRD", "DST_BASE", 0, 0, 1, 1, 500), moving}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    EXPECT_LE(IDrawData::totalMinOrder, 100);  // the file widened the process-wide range
    EXPECT_GE(IDrawData::totalMaxOrder, 900);

    struct Case {
        float param;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, {"MOVING", "SECOND", "FIRST", "THIRD"}},
        {0.5f, {"SECOND", "FIRST", "THIRD", "MOVING"}},  // 500 ties: after the others of its order
        {0.45f, {"SECOND", "MOVING", "FIRST", "THIRD"}},  // 460
        {1, {"SECOND", "FIRST", "THIRD", "MOVING"}},
    };
    // One model runs through all the cases, so the sorting must start afresh each time; leftovers
    // from the previous order would show up as repeated or misplaced names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        model->setParamFloat("PARAM_ORDER", c.param);
        model->update();
        EXPECT_EQ(drawnNames(*model), c.order);
    }
}

TEST(ModelCycle, OptionFlagsSetBlendModeAndCulling) {
    struct Case {
        int version;
        int optionFlag;
        int type;
        bool culling;
    };
    // The first case carries the same flags as the third but at version 7, where they are not
    // taken over, so the defaults of type 0 with culling apply. At version 10, 0x23 and 0x22 both
    // give type 1 without culling, and 0x04 gives type 2 with culling.
    const Case cases[] = {{7, 0x23, 0, true}, {8, 0, 0, true}, {10, 0x23, 1, false}, {10, 0x04, 2, true}, {10, 0x22, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.optionFlag);
        auto mesh = quadMesh("M", "DST_BASE", 0, 0, 1, 1);
        mesh->optionFlag = c.optionFlag;
        mesh->optionData = 77;
        ModelDesc d = oneMesh(mesh);
        d.version = c.version;
        ModelPtr model = loadDesc(d);
        ASSERT_NE(model, nullptr);
        DDTexture* tex = static_cast<DDTexture*>(model->getDrawData(0));
        // The extra value is present only from version 8 on and only when the lowest flag bit is
        // set. Here that holds for 0x23 at version 10 alone; the other cases must read 0 and still
        // stay in step with the stream.
        EXPECT_EQ(tex->getOptionData(), c.version >= 8 && (c.optionFlag & 1) ? 77 : 0);
        model->update();
        RecordingDrawParam dp;
        model->getModelContext()->draw(dp);
        ASSERT_EQ(dp.draws.size(), 1u);
        EXPECT_EQ(dp.draws[0].type, c.type);
        EXPECT_EQ(dp.draws[0].culling, c.culling);
    }
}

TEST(ModelCycle, TextureNumberMinusOneDrawsWithTextureOne) {
    auto mesh = quadMesh("M", "DST_BASE", 0, 0, 1, 1);
    mesh->textureNo = -1;
    ModelPtr model = loadDesc(oneMesh(mesh));
    ASSERT_NE(model, nullptr);
    model->update();
    // Drawing twice after one update shows that the replacement holds over frames and that a draw
    // pass doesn't use up the prepared state.
    for (int frame = 0; frame < 2; ++frame) {
        RecordingDrawParam dp;
        model->getModelContext()->draw(dp);
        ASSERT_EQ(dp.draws.size(), 1u);
        EXPECT_EQ(dp.draws[0].textureNo, 1);
        // A quad is two triangles, so 6 indices refer to its 4 vertices.
        EXPECT_EQ(dp.draws[0].indexCount, 6);
        EXPECT_EQ(dp.draws[0].vertexCount, 4);
        // The recorder is new in each pass, so this counts one setup per pass and not a running
        // total.
        EXPECT_EQ(dp.setups, 1);
    }
    // The replacement is stored in the drawable itself: after drawing, its texture number reads 1
    // and no longer -1.
    EXPECT_EQ(static_cast<DDTexture*>(model->getDrawData(0))->getTextureNo(), 1);
}

TEST(ModelCycle, OpacityMultipliesDownTheChainAndOutsidePivotsSkipTheMesh) {
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = "A";
    a->pivots = {{{"PARAM_FADE", {0, 1}}}};
    // Both entries are the same, so PARAM_FADE changes nothing but the opacity.
    a->entries = {AffineEntDesc{}, AffineEntDesc{}};
    a->opacities = {1, 0.5f};
    auto mesh = quadMesh("M", "A", 0, 0, 1, 1);
    mesh->pivots = {{{"PARAM_MESH", {0, 1}}}};
    mesh->points.push_back(mesh->points[0]);
    mesh->opacities = {0.8f, 0.8f};
    mesh->drawOrders = {500, 500};
    ModelDesc d;
    // PARAM_MESH may leave the mesh's pivots.
    d.params = {{"PARAM_FADE", 0, 1, 1}, {"PARAM_MESH", -1, 1, 0}};
    d.parts = {{"PARTS_F", true, false, {a}, {mesh}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    model->update();
    RecordingDrawParam dp;
    model->getModelContext()->draw(dp);
    ASSERT_EQ(dp.draws.size(), 1u);
    // The deformer's 0.5 and the mesh's 0.8 are multiplied: 0.5 x 0.8 = 0.4.
    EXPECT_FLOAT_EQ(dp.draws[0].opacity, 0.4f);

    // The parameter allows -0.5 but the mesh has no pivot below 0. Nothing is extrapolated; the
    // mesh is left out of the frame.
    model->setParamFloat("PARAM_MESH", -0.5f);
    model->update();
    EXPECT_TRUE(drawnNames(*model).empty());
    // Being skipped is not permanent: once the value is back between the pivots, the next update
    // shows the mesh again.
    model->setParamFloat("PARAM_MESH", 0.5f);
    model->update();
    EXPECT_EQ(drawnNames(*model).size(), 1u);
}

TEST(ModelCycle, AParentOutsideItsPivotsHidesItsMeshes) {
    // Affine deformers and box grids have to behave alike here, so the same steps run for both
    // kinds of parent.
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid);
        std::shared_ptr<fixture::ObjectDesc> parent;
        if (grid) {
            auto g = std::make_shared<BoxGridDesc>();
            g->id = "P";
            g->pivots = {{{"PARAM_P", {0, 1}}}};
            g->lattices = {fixture::gridLattice(1, 1, 0, 0, 10, 10), fixture::gridLattice(1, 1, 0, 0, 20, 20)};
            parent = g;
        } else {
            auto a = std::make_shared<fixture::AffineDesc>();
            a->id = "P";
            a->pivots = {{{"PARAM_P", {0, 1}}}};
            a->entries = {AffineEntDesc{}, AffineEntDesc{5, 5, 1, 1, 0}};
            parent = a;
        }
        ModelDesc d;
        // The range is wider than the pivots 0 and 1. With a range of 0 to 1 the value 1.5 would
        // be clamped to 1 and never leave them.
        d.params = {{"PARAM_P", -1, 2, 0}};
        // The child has no pivots of its own, so whether it is drawn depends on its parent alone.
        d.parts = {{"PARTS_P", true, false, {parent}, {quadMesh("CHILD", "P", 0, 0, 1, 1)}}};
        ModelPtr model = loadDesc(d);
        ASSERT_NE(model, nullptr);
        model->update();
        EXPECT_EQ(drawnNames(*model).size(), 1u);
        model->setParamFloat("PARAM_P", 1.5f);
        model->update();
        EXPECT_TRUE(drawnNames(*model).empty());
        // The value lies exactly on the last pivot, which still counts as inside.
        model->setParamFloat("PARAM_P", 1);
        model->update();
        EXPECT_EQ(drawnNames(*model).size(), 1u);
    }
}

TEST(ModelCycle, AMissingParentIsNeverUpdatedAndItsMeshesNeverDraw) {
    ModelDesc d;
    // One mesh hangs from a deformer whose own parent doesn't exist, one from a name that doesn't
    // exist, and one from the base. The loss has to pass down to the first two without touching
    // the third.
    d.parts = {{"PARTS_LOST", true, false, {affine("ORPHAN", "NOWHERE", {1, 2, 1, 1, 0})},
                {quadMesh("UNDER_ORPHAN", "ORPHAN", 0, 0, 1, 1), quadMesh("UNDER_NOTHING", "NOTHING", 0, 0, 1, 1),
                 quadMesh("FINE", "DST_BASE", 0, 0, 1, 1)}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    // The orphan is left out of the context altogether, so a mesh that names it finds no deformer,
    // just as if the name were unknown.
    EXPECT_EQ(model->getModelContext()->getBaseDataCount(), 0);
    // The capture starts after loading, so the messages checked below come from the update and
    // draw frames.
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        model->update();
        EXPECT_EQ(drawnNames(*model), std::vector<std::string>{"FINE"});
    }
    EXPECT_TRUE(log.contains("Target BaseData[ORPHAN] is not available."));
    EXPECT_TRUE(log.contains("Target BaseData[NOTHING] is not available."));
}

TEST(ModelCycle, UnchangedParametersKeepTheInterpolatedStateAndASecondInitRebuilds) {
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = "A";
    a->pivots = {{{"PARAM_X", {0, 1}}}};
    // Moving PARAM_X from 0 to 1 shifts the origin by 100 in x. The left edge of the mesh is at 0,
    // so the x of its first vertex equals the interpolated origin.
    a->entries = {AffineEntDesc{0, 0, 1, 1, 0}, AffineEntDesc{100, 0, 1, 1, 0}};
    ModelDesc d;
    d.params = {{"PARAM_X", 0, 1, 0}};
    d.parts = {{"PARTS_X", true, false, {a}, {quadMesh("M", "A", 0, 0, 1, 1)}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    model->update();
    int count = 0;
    EXPECT_EQ(model->getTransformedPoints(0, &count)[0], 0);

    // Changing the data behind the model's back shows only once a parameter moves.
    BDAffine* deformer = static_cast<BDAffine*>(model->getModelContext()->getBaseData(0));
    (*deformer->getAffines())[0]->originX = 50;
    // Writing the same value doesn't count as a change, so the update keeps the old result of 0
    // although the entry now says 50.
    model->setParamFloat("PARAM_X", 0);  // the same value: no change
    model->update();
    EXPECT_EQ(model->getTransformedPoints(0, &count)[0], 0);
    model->setParamFloat("PARAM_X", 0.5f);
    model->update();
    // Half way between the edited origin 50 and the untouched 100 lies 75, so the new data is used
    // as soon as the parameter moves.
    EXPECT_EQ(model->getTransformedPoints(0, &count)[0], 75);

    // A second init rebuilds the lists and the parameters from the data.
    ModelContext* ctx = model->getModelContext();
    const int before = ctx->getInitVersion();
    // Called on a model in use, init starts over from the data. The counts below stay at 1, so old
    // entries are replaced and not added to.
    model->init();
    EXPECT_EQ(ctx->getInitVersion(), before + 1);
    EXPECT_EQ(ctx->getParamCount(), 1);
    EXPECT_EQ(ctx->getDrawDataCount(), 1);
    // The value returns from 0.5 to its default of 0. There the first entry applies alone, which
    // gives the edited origin of 50 in the last check.
    EXPECT_EQ(model->getParamFloat("PARAM_X"), 0.0f);
    model->update();
    EXPECT_EQ(model->getTransformedPoints(0, &count)[0], 50);
}

// Deformers and meshes whose parameters did not move keep what they placed, unless a
// deformer above them moved: after every frame of a run in which a few parameters change
// at a time, each vertex is exactly where a model updated once at those values puts it.
TEST(ModelCycle, PlacementsFollowEveryMovedDeformerAboveThem) {
    auto root = std::make_shared<fixture::AffineDesc>();
    root->id = "ROOT";
    // This is the only pivot range that starts below zero, so PARAM_ROOT is the only value in the
    // frames that may be negative without hiding what depends on it.
    root->pivots = {{{"PARAM_ROOT", {-1, 1}}}};
    root->entries = {AffineEntDesc{100, 120, 1, 1, -20}, AffineEntDesc{140, 100, 1.2f, 1.2f, 25}};
    auto grid = std::make_shared<BoxGridDesc>();
    grid->id = "GRID";
    grid->target = "ROOT";
    grid->col = 2;
    grid->row = 2;
    grid->pivots = {{{"PARAM_GRID", {0, 1}}}};
    std::vector<float> bent = fixture::gridLattice(2, 2, -40, -40, 40, 40);
    // Leans the second lattice by adding a fifth of each point's y to its x; the array holds x and
    // y in turn, hence the step of two. Moving PARAM_GRID then changes the shape of the grid and
    // not just its place.
    for (size_t i = 0; i < bent.size(); i += 2) bent[i] += 0.2f * bent[i + 1];
    grid->lattices = {fixture::gridLattice(2, 2, -40, -40, 40, 40), bent};
    auto inner = std::make_shared<fixture::AffineDesc>();
    inner->id = "INNER";
    inner->target = "GRID";
    inner->pivots = {{{"PARAM_INNER", {0, 1}}}};
    // The scale of 0.01 fits the mesh into the grid's coordinates: the quad of 20 units below
    // shrinks to 0.2 around a point near the middle of the grid.
    inner->entries = {AffineEntDesc{0.5f, 0.5f, 0.01f, 0.01f, 0}, AffineEntDesc{0.4f, 0.6f, 0.01f, 0.01f, 30}};
    auto underInner = quadMesh("UNDER_INNER", "INNER", -10, -10, 10, 10);
    auto underGrid = quadMesh("UNDER_GRID", "GRID", 0.2f, 0.2f, 0.8f, 0.8f);
    auto underRoot = quadMesh("UNDER_ROOT", "ROOT", -5, -5, 5, 5);
    // The loop runs over copies of the pointers, but they refer to the same mesh descriptions, so
    // the changes arrive in the meshes used below.
    for (auto& mesh : {underInner, underGrid, underRoot}) {
        // The three meshes share one parameter and so move together. They hang at different
        // depths, which shows at which level a missed update would occur.
        mesh->pivots = {{{"PARAM_MESH", {0, 1}}}};
        std::vector<float> moved = mesh->points[0];
        for (float& v : moved) v *= 1.5f;
        mesh->points.push_back(moved);
        mesh->opacities = {1, 1};
        mesh->drawOrders = {500, 500};
    }
    ModelDesc d;
    const char* const params[] = {"PARAM_ROOT", "PARAM_GRID", "PARAM_INNER", "PARAM_MESH"};
    for (const char* p : params) d.params.push_back({p, -1, 1, 0});
    // The deformers are listed with parents before children.
    d.parts = {{"PARTS_CHAIN", true, false, {root, grid, inner}, {underInner, underGrid, underRoot}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);

    struct Frame {
        const char* moved;
        float values[4];  // root, grid, inner, mesh
    };
    const Frame frames[] = {
        {"first update", {0, 0, 0, 0}},
        {"nothing", {0, 0, 0, 0}},
        {"a mesh only", {0, 0, 0, 0.5f}},
        {"the middle affine only", {0, 0, 0.3f, 0.5f}},
        {"the grid only", {0, 0.7f, 0.3f, 0.5f}},
        {"nothing again", {0, 0.7f, 0.3f, 0.5f}},
        {"the root only", {0.4f, 0.7f, 0.3f, 0.5f}},
        {"the grid and a mesh", {0.4f, 0.2f, 0.3f, 0.9f}},
        {"everything", {-0.6f, 0.9f, 0.8f, 0.1f}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.moved);
        // The values are matched to the names by position, so the columns of the table must stay
        // in the order of the parameter list. Setting unchanged values again is harmless because
        // they don't count as a change.
        for (int k = 0; k < 4; ++k) model->setParamFloat(params[k], f.values[k]);
        model->update();
        // The reference is loaded anew for each frame and updated once, so it has no earlier
        // placements it could wrongly keep.
        ModelPtr fresh = loadDesc(d);
        ASSERT_NE(fresh, nullptr);
        for (int k = 0; k < 4; ++k) fresh->setParamFloat(params[k], f.values[k]);
        fresh->update();
        ASSERT_EQ(model->getModelContext()->getDrawDataCount(), 3);
        for (int i = 0; i < 3; ++i) {
            int n = 0, m = 0;
            const float* got = model->getTransformedPoints(i, &n);
            const float* want = fresh->getTransformedPoints(i, &m);
            ASSERT_EQ(n, m);
            // The comparison is exact on purpose: a kept placement and a recomputed one come from
            // the same arithmetic and must not differ at all. There are two floats per vertex, x
            // and y.
            for (int v = 0; v < 2 * n; ++v) EXPECT_EQ(got[v], want[v]) << "drawable " << i << " float " << v;
        }
    }
}

TEST(ModelCycle, FiveInterpolatingAxesBlendEveryCorner) {
    // Five parameters each half way: the origin is the mean of the 32 corners.
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = "A";
    ModelDesc d;
    for (int j = 0; j < 5; ++j) {
        const std::string name = "PARAM_" + std::to_string(j);
        // Each parameter adds an axis with two pivots, and its default of 0.5 puts it half way, so
        // 2 to the power of 5 = 32 entries are needed and all get the same weight.
        a->pivots.params.push_back({name, {0, 1}});
        d.params.push_back({name, 0, 1, 0.5f});
    }
    for (int k = 0; k < 32; ++k) a->entries.push_back(AffineEntDesc{static_cast<float>(k), 0, 1, 1, 0});
    d.parts = {{"PARTS_5", true, false, {a}, {quadMesh("M", "A", 0, 0, 1, 1)}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    model->update();
    int count = 0;
    // The entries have the origins 0 to 31, whose mean is 496 / 32 = 15.5, and the first vertex
    // sits on the origin. The small tolerance allows for rounding across the blend.
    EXPECT_NEAR(model->getTransformedPoints(0, &count)[0], 15.5f, 1e-4f);
}

// ---------------------------------------------------------------- model API

TEST(ModelApi, ParametersByNameWeightAndClamp) {
    ModelDesc d;
    d.params = {{"PARAM_W", 0, 10, 1}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    // The weight mixes old and new: 1 x 0.5 + 5 x 0.5 = 3.
    model->setParamFloat("PARAM_W", 5, 0.5f);
    EXPECT_EQ(model->getParamFloat("PARAM_W"), 3.0f);
    model->setParamFloat("PARAM_W", 4);
    // The weight acts on the factor's distance from 1: 4 x (1 + (2 - 1) x 0.5) = 6.
    model->multParamFloat("PARAM_W", 2, 0.5f);
    EXPECT_EQ(model->getParamFloat("PARAM_W"), 6.0f);
    // The weight scales the amount added: 6 + 10 x 0.5 = 11, which the maximum then limits to 10.
    model->addToParamFloat("PARAM_W", 10, 0.5f);
    EXPECT_EQ(model->getParamFloat("PARAM_W"), 10.0f);  // clamped
    // An unknown name is created with value 0 and a wide range.
    EXPECT_EQ(model->getParamFloat("PARAM_NEW"), 0.0f);
    model->setParamFloat("PARAM_NEW", 5000);
    EXPECT_EQ(model->getParamFloat("PARAM_NEW"), 5000.0f);
    const int index = model->getParamIndex("PARAM_W");
    // The index form works on the same value as the name form; with full weight the old value has
    // no influence.
    model->setParamFloat(index, 2.0f, 1.0f);
    EXPECT_EQ(model->getParamFloat(index), 2.0f);
}

TEST(ModelApi, QueriesOfModelsWithoutDataAndOfBadIndices) {
    // A model that was never given data must still answer. The getters fall back to neutral
    // values, so the host can set it up before anything is loaded.
    Mesh2DModelOpenGL empty;
    EXPECT_EQ(empty.getCanvasWidth(), 0.0f);
    EXPECT_EQ(empty.getCanvasHeight(), 0.0f);
    // Values below 1 are raised to 1.
    empty.setAnisotropy(0);
    EXPECT_EQ(empty.getAnisotropy(), 1);
    EXPECT_TRUE(empty.isPremultipliedAlpha());
    empty.setPremultipliedAlpha(false);
    EXPECT_FALSE(empty.isPremultipliedAlpha());
    ASSERT_NE(empty.getModelImpl(), nullptr);  // created empty
    EXPECT_EQ(empty.getModelImpl()->getPartsDataList()->size(), 0);

    ModelDesc d = oneMesh(quadMesh("M", "DST_BASE", 0, 0, 1, 1));
    d.canvasWidth = 1280;
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getCanvasWidth(), 1280.0f);
    int count = -1;
    // The model has a single drawable, so 1 is the first index past the end; -1 is also what a
    // failed name lookup returns and may be passed on unchecked.
    for (int bad : {-1, 1, 100}) {
        EXPECT_EQ(model->getTransformedPoints(bad, &count), nullptr);
        EXPECT_EQ(model->getIndexArray(bad, &count), nullptr);
    }
    EXPECT_EQ(model->getDrawDataIndex("NOT_THERE"), -1);
    EXPECT_EQ(model->getPartsDataIndex("PARTS_ONE"), 0);
    EXPECT_EQ(model->getPartsDataIndex("PARTS_NONE"), -1);
    // Writing to a group that doesn't exist has no effect, and reading it below gives 0.
    model->setPartsOpacity(5, 0.5f);  // ignored
    EXPECT_EQ(model->getPartsOpacity(5), 0.0f);
    // The base class has no graphics behind it, so it answers with null and -1. Code that holds a
    // base pointer must be ready for both.
    AMesh2DModel plain;
    EXPECT_EQ(plain.getDrawParam(), nullptr);
    EXPECT_EQ(plain.generateModelTextureNo(), -1);
}

TEST(ModelApi, PartsOpacityGroupsShowOneAtATime) {
    ModelDesc d;
    // The parameters say the opposite of the visible bits of the groups below: A is visible in the
    // file but its parameter is 0, and B the other way round. The first call thus shows that the
    // parameters win.
    d.params = {{"VISIBLE:PARTS_A", 0, 1, 0}, {"VISIBLE:PARTS_B", 0, 1, 1}};
    d.parts = {{"PARTS_A", true, false, {}, {}}, {"PARTS_B", false, false, {}, {}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    // The list has no length argument; the null entry ends it.
    const char* names[] = {"VISIBLE:PARTS_A", "VISIBLE:PARTS_B", nullptr};
    // With no time passed the opacities are set outright to 0 and 1, without a fade.
    model->setupPartsOpacityGroup_alphaImpl(names, 0);
    EXPECT_EQ(model->getPartsOpacity("PARTS_A"), 0.0f);
    EXPECT_EQ(model->getPartsOpacity("PARTS_B"), 1.0f);

    model->setParamFloat("VISIBLE:PARTS_A", 1);
    model->setParamFloat("VISIBLE:PARTS_B", 0);
    // A tenth of a second raises the group that is now wanted from 0 to 0.2, which makes a full
    // fade half a second long.
    model->setupPartsOpacityGroup_alphaImpl(names, 0.1f);
    EXPECT_FLOAT_EQ(model->getPartsOpacity("PARTS_A"), 0.2f);
    // 0.2 x 0.8 > 0.15: the other group goes down to 1 - 0.15 / 0.8.
    EXPECT_FLOAT_EQ(model->getPartsOpacity("PARTS_B"), 1 - 0.15f / 0.8f);

    LogCapture log;
    // Both parameters are now 0, so no group is chosen. The first name in the list is taken
    // instead: its parameter is set to 1, and the opacities jump to 1 and 0 without fading.
    model->setParamFloat("VISIBLE:PARTS_A", 0);
    model->setupPartsOpacityGroup_alphaImpl(names, 0.1f);
    EXPECT_TRUE(log.contains("No Parts Visible/ use default[VISIBLE:PARTS_A]"));
    EXPECT_EQ(model->getParamFloat("VISIBLE:PARTS_A"), 1.0f);
    EXPECT_EQ(model->getPartsOpacity("PARTS_A"), 1.0f);
    EXPECT_EQ(model->getPartsOpacity("PARTS_B"), 0.0f);
}

TEST(ModelApi, AvatarPartsItemsReadAndHandTheirListsOver) {
    fixture::StreamWriter w;
    w.beginClass(format::CLASS_AVATAR_PARTS_ITEM);
    // The fields are written in the order in which the item reads them: ID, drawables, deformers.
    // Swapping the two lists would put objects of the wrong class into each.
    w.writeStringObject("kept");
    w.beginVector(1);
    quadMesh("ITEM_MESH", "DST_BASE", 0, 0, 1, 1)->write(w, 10);
    w.endVector();
    w.beginVector(1);
    affine("ITEM_A", "DST_BASE", {})->write(w, 10);
    w.endVector();
    w.endClass();
    const std::vector<uint8_t> bytes = w.bytes();
    // The item and the group are allocated through this model's memory parameter, so the model has
    // to outlive them; both are deleted before it goes out of scope.
    ModelImpl holder;  // lends its holders
    BReader reader(bytes.data(), static_cast<int>(bytes.size()));
    reader.setFormatVersion(10);
    const int items = AvatarPartsItem::INSTANCE_COUNT;
    AvatarPartsItem* item = reader.readObjectAs<AvatarPartsItem>(holder.getMemoryParam());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(AvatarPartsItem::INSTANCE_COUNT, items + 1);
    ASSERT_EQ(item->getDrawDataList()->size(), 1);
    ASSERT_EQ(item->getBaseDataList()->size(), 1);
    // The group is made without initDirect, so the lists it has afterwards are the ones taken from
    // the item.
    PartsData* parts = new (holder.getMemoryParam()) PartsData();
    // This moves the lists and doesn't copy them. The item's pointer is null afterwards, so
    // deleting the item leaves the lists to the group.
    item->replacePartsData(parts);
    EXPECT_EQ(item->getDrawDataList(), nullptr);
    EXPECT_EQ(parts->getDrawData()->size(), 1);
    EXPECT_EQ((*parts->getBaseData())[0]->getType(), IBaseData::TYPE_BD_AFFINE);
    // The group is deleted after the item and frees the lists that were handed over; with both
    // still holding them they would be freed twice.
    delete item;
    delete parts;
    EXPECT_EQ(AvatarPartsItem::INSTANCE_COUNT, items);
}
