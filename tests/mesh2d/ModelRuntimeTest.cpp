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

ModelDesc oneMesh(std::shared_ptr<MeshDesc> mesh) {
    ModelDesc desc;
    desc.parts = {{"PARTS_ONE", true, false, {}, {mesh}}};
    return desc;
}

std::vector<std::string> drawnNames(Mesh2DModelOpenGL& model) {
    RecordingDrawParam dp;
    model.getModelContext()->draw(dp);
    return dp.names();
}

}  // namespace

// ---------------------------------------------------------------- loading

TEST(ModelLoading, VersionsEndMarksAndErrors) {
    ModelDesc good = oneMesh(quadMesh("M", "DST_BASE", 0, 0, 1, 1));
    struct Case {
        const char* what;
        int version;
        bool header;
        bool endMark;
        std::vector<uint8_t> tail;  // bytes after the file
        unsigned int error;
    };
    const Case cases[] = {
        {"version 10", 10, true, true, {}, 0},
        {"version 8", 8, true, true, {}, 0},
        {"version 7 has no end mark", 7, true, false, {}, 0},
        {"no header reads as version 0", 0, false, false, {}, 0},
        {"version 11", 11, true, true, {}, Mesh2D::LOAD_ERROR_VERSION},
        {"version 8 without its end mark", 8, true, false, {}, Mesh2D::LOAD_ERROR_EOF},
        {"version 10 with a wrong end mark", 10, true, false, {0x88, 0x88, 0x88, 0x87}, Mesh2D::LOAD_ERROR_EOF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelDesc d = good;
        d.version = c.version;
        d.header = c.header;
        d.endMark = c.endMark;
        std::vector<uint8_t> bytes = fixture::writeModelFile(d);
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        LogCapture log;
        const int before = AMesh2DModel::INSTANCE_COUNT;
        unsigned int error = 99;
        ModelPtr model = loadBytes(bytes, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(model != nullptr, c.error == 0);
        EXPECT_EQ(Mesh2D::getError(), 0u);  // read once
        if (c.error == Mesh2D::LOAD_ERROR_VERSION) {
            EXPECT_TRUE(log.contains("available : 10 < loaded :: 11"));
        }
        if (c.error == Mesh2D::LOAD_ERROR_EOF) {
            EXPECT_TRUE(log.contains("Load Model EOF Check Error"));
        }
        if (!c.header) {
            EXPECT_TRUE(log.contains("Invalid model data or too old version"));
        }
        if (model) {
            model->update();
            EXPECT_EQ(drawnNames(*model).size(), 1u);
        }
        model.reset();
        EXPECT_EQ(AMesh2DModel::INSTANCE_COUNT, before);
    }
}

TEST(ModelLoading, AFileThatCannotBeReadGives1001) {
    LogCapture log;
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
    std::fclose(f);
    ModelPtr model(Mesh2DModelOpenGL::loadModel(LDString(path.c_str())));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getDrawDataIndex("M"), 0);
    std::remove(path.c_str());
}

// ---------------------------------------------------------------- untrusted files

namespace {

struct Malformed {
    const char* rule;
    const char* reason;  // what the refusal names
    std::function<void(ModelDesc&)> spoil;
    std::function<std::vector<uint8_t>(const ModelDesc&)> write;  // null: the plain writer
};

// A model with one of everything: a parameter with two pivots, an affine deformer, a box
// grid under it and a mesh under the grid.
ModelDesc fullModel() {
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
    d.parts = {{"PARTS_FULL", true, false, {a, g}, {m}}};
    return d;
}

fixture::AffineDesc& affineOf(ModelDesc& d) { return static_cast<fixture::AffineDesc&>(*d.parts[0].deformers[0]); }
BoxGridDesc& gridOf(ModelDesc& d) { return static_cast<BoxGridDesc&>(*d.parts[0].deformers[1]); }
MeshDesc& meshOf(ModelDesc& d) { return static_cast<MeshDesc&>(*d.parts[0].drawables[0]); }

// Deep copies, so that each case spoils its own.
ModelDesc copyOf(const ModelDesc& d) {
    ModelDesc c = d;
    c.parts[0].deformers = {std::make_shared<fixture::AffineDesc>(static_cast<fixture::AffineDesc&>(*d.parts[0].deformers[0])),
                            std::make_shared<BoxGridDesc>(static_cast<BoxGridDesc&>(*d.parts[0].deformers[1]))};
    c.parts[0].drawables = {std::make_shared<MeshDesc>(static_cast<MeshDesc&>(*d.parts[0].drawables[0]))};
    return c;
}

}  // namespace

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
             fixture::StreamWriter w;
             for (uint8_t b : format::kMagic) w.writeByte(b);
             w.writeByte(10);
             fixture::writePartsData(w, d.parts[0], 10);
             w.writeUInt(format::kEndMark);
             return w.bytes();
         }},
        {"a deformer of another class", "type mismatch",
         [](ModelDesc& d) {
             fixture::StreamWriter s;
             s.writeStringObject("not a deformer");
             d.parts[0].deformers.push_back(std::make_shared<fixture::RawObject>(s.bytes()));
         },
         nullptr},
        {"a pivot manager of another class", "type mismatch",
         [](ModelDesc& d) {
             auto raw = std::make_shared<fixture::RawObject>(std::vector<uint8_t>{});
             fixture::StreamWriter s;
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
             affineOf(d).opacities = {1, 1};
             affineOf(d).entries.pop_back();
         },
         nullptr},
        {"deformer opacities per combination", "the deformer opacities differ from the combinations",
         [](ModelDesc& d) {
             affineOf(d).opacities = {1};
         },
         nullptr},
        {"draw orders per combination", "the draw orders differ from the combinations", [](ModelDesc& d) { meshOf(d).drawOrders = {500}; }, nullptr},
        {"mesh opacities per combination", "the drawable opacities differ from the combinations", [](ModelDesc& d) { meshOf(d).opacities = {1, 1, 1}; }, nullptr},
        {"vertex lists per combination", "a point list per combination is missing or extra", 
         [](ModelDesc& d) {
             meshOf(d).opacities = {1, 1};
             meshOf(d).points.pop_back();
         },
         nullptr},
        {"a vertex array shorter than the point count", "a point array differs from the point count", [](ModelDesc& d) { meshOf(d).points[1].resize(6); }, nullptr},
        {"texture coordinates shorter than the point count", "the texture coordinates differ from the point count", 
         [](ModelDesc& d) {
             meshOf(d).numPtsOverride = 4;
             meshOf(d).uv.resize(6);
         },
         nullptr},
        {"a parameter without pivots", "a parameter without pivots",
         [](ModelDesc& d) {
             meshOf(d).pivots.params.push_back({"PARAM_EMPTY", {}});
         },
         nullptr},
        {"a lattice shorter than the grid", "a point array differs from the point count", [](ModelDesc& d) { gridOf(d).lattices[0].resize(8); }, nullptr},
        {"an index past the point count", "a vertex index past the point count", [](ModelDesc& d) { meshOf(d).indices[4] = 4; }, nullptr},
        {"indices and triangle count disagree", "the indices differ from the triangle count", [](ModelDesc& d) { meshOf(d).numPolygonsOverride = 3; }, nullptr},
        {"more than 65535 points", "point count out of range",
         [](ModelDesc& d) {
             MeshDesc& m = meshOf(d);
             m.numPtsOverride = 65536;
         },
         nullptr},
        {"box grid without columns", "box-grid columns or rows out of range", [](ModelDesc& d) { gridOf(d).col = 0; }, nullptr},
        {"box grid with negative rows", "box-grid columns or rows out of range", [](ModelDesc& d) { gridOf(d).row = -1; }, nullptr},
        {"box grid too large", "box-grid columns or rows out of range",
         [](ModelDesc& d) {
             gridOf(d).col = 4000;
             gridOf(d).lattices = {fixture::gridLattice(4000, 1, 0, 0, 1, 1)};
         },
         nullptr},
        {"a draw order out of range", "a draw order out of range", [](ModelDesc& d) { meshOf(d).drawOrders = {400, 1000000}; }, nullptr},
        {"an owned object named twice", "back-reference to an owned object",
         [](ModelDesc& d) {
             // A second mesh whose pivot manager is a back-reference to the first one's.
             static int record = -1;
             MeshDesc& first = meshOf(d);
             first.pivotRecordOut = &record;
             auto second = std::make_shared<MeshDesc>(first);
             second->id = "SECOND";
             second->pivotRecordOut = nullptr;
             second->pivotRecordRef = &record;
             d.parts[0].drawables.push_back(second);
         },
         nullptr},
    };
    const ModelDesc base = fullModel();
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.rule);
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
        EXPECT_TRUE(log.contains(c.reason)) << log.text();
        EXPECT_EQ(ModelImpl::INSTANCE_COUNT, models);
    }
}

TEST(ModelValidation, ARefusedDrawOrderDoesNotWidenTheRange) {
    const int lo = IDrawData::totalMinOrder, hi = IDrawData::totalMaxOrder;
    ModelDesc d = fullModel();
    MeshDesc& m = meshOf(d);
    m.drawOrders = {-5000, 90000};
    EXPECT_EQ(loadDesc(d), nullptr);
    EXPECT_EQ(IDrawData::totalMinOrder, lo);
    EXPECT_EQ(IDrawData::totalMaxOrder, hi);
}

TEST(ModelValidation, TooManyDrawablesAreRefused) {
    // 65535 drawables, each the least a mesh can be: no vertices, one combination.
    auto tiny = std::make_shared<MeshDesc>();
    tiny->id = "TINY";
    tiny->points = {{}};
    tiny->drawOrders = {500};
    PartsDesc parts{"PARTS_MANY", true, false, {}, {}};
    parts.drawables.assign(65535, tiny);
    ModelDesc d;
    d.parts = {parts};
    unsigned int error = 0;
    EXPECT_EQ(loadDesc(d, &error), nullptr);
    EXPECT_EQ(error, Mesh2D::LOAD_ERROR_INVALID_DATA);
    d.parts[0].drawables.resize(65534);
    ModelPtr model = loadDesc(d, &error);
    ASSERT_NE(model, nullptr) << error;
    model->update();
    EXPECT_EQ(model->getModelContext()->getDrawDataCount(), 65534);
}

TEST(ModelValidation, ModelsReadWithoutTheChecksStillDoNotCrash) {
    // Straight through the reader and into a context, as a tool might: short lists give
    // no interpolation and no drawing.
    ModelDesc d = fullModel();
    meshOf(d).points[1].resize(2);
    meshOf(d).uv.resize(2);
    affineOf(d).entries.pop_back();
    gridOf(d).col = 0;
    const std::vector<uint8_t> bytes = fixture::writeModelFile(d);
    AMesh2DModel model;
    BReader reader(bytes.data(), static_cast<int>(bytes.size()));
    reader.getBuffer().skip(4);
    reader.setFormatVersion(10);
    model.setModelImpl(ModelImpl::readFrom(reader));
    model.init();
    for (float x : {0.0f, 0.5f, 1.0f}) {
        model.setParamFloat("PARAM_X", x);
        model.update();
        RecordingDrawParam dp;
        model.getModelContext()->draw(dp);
        EXPECT_TRUE(dp.draws.empty());
    }
}
