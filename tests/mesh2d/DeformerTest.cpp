// Deformers and meshes: the box-grid warp by region, and golden canvas positions of small
// models (a quad on the canvas, meshes under affine chains and under a box grid, parts
// groups hanging on each other's deformers).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "deformer/BDAffine.h"
#include "deformer/BDBoxGrid.h"
#include "id/ID.h"
#include "model/IDrawData.h"
#include "model/ModelContext.h"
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

// A box grid of one cell whose corners are not a parallelogram, so that each region's
// formula gives its own answer: F(u, v) = (-5 + 110 u + 10 v, -10 + 20 u + 120 v).
const std::vector<float> kSkewedCell = {0, 0, 100, 0, 0, 100, 120, 140};

struct WarpCase {
    const char* region;
    float x, y;
    float ex, ey;
};

const WarpCase kWarpCases[] = {
    {"inside, first triangle", 0.25f, 0.25f, 25, 25},
    {"inside, second triangle", 0.75f, 0.75f, 85, 95},
    {"inside at x = 0", 0, 0.5f, 0, 50},
    {"right band at x = 1", 1, 0.5f, 110, 70},
    {"left band, middle", -0.5f, 0.5f, -53.75f, 42.5f},
    {"right band, top corner", 1.5f, -0.5f, 151.25f, -47.5f},
    {"bottom band, middle", 0.5f, 1.5f, 66.25f, 182.5f},
    {"left band, top corner", -1, -1, -125, -150},
    {"far right", 5, 0.5f, 550, 150},
    {"far above", 0.5f, -3, 20, -360},
    {"far at x = -2", -2, 0.5f, -220, 10},
};

}  // namespace

TEST(BoxGridWarp, EachRegionHasItsOwnFormula) {
    for (const WarpCase& c : kWarpCases) {
        SCOPED_TRACE(c.region);
        float p[2] = {c.x, c.y};
        BDBoxGrid::warpPoints(kSkewedCell.data(), 1, 1, p, p, 1, 0, 2);
        EXPECT_NEAR(p[0], c.ex, 1e-3f);
        EXPECT_NEAR(p[1], c.ey, 1e-3f);
    }
}

TEST(BoxGridWarp, ALinearLatticeMapsEveryRegionLinearly) {
    // A 3 x 2 grid spanning (0, 0) .. (300, 100): every region agrees with (300 x, 100 y),
    // also across band and cell borders.
    const std::vector<float> g = fixture::gridLattice(3, 2, 0, 0, 300, 100);
    std::vector<float> pts;
    for (float x = -4; x <= 5; x += 0.125f) {
        for (float y = -4; y <= 5; y += 0.25f) pts.insert(pts.end(), {x, y});
    }
    std::vector<float> out(pts.size());
    BDBoxGrid::warpPoints(g.data(), 3, 2, pts.data(), out.data(), static_cast<int>(pts.size() / 2), 0, 2);
    for (size_t i = 0; i < pts.size(); i += 2) {
        ASSERT_NEAR(out[i], 300 * pts[i], 1e-3f) << pts[i] << "," << pts[i + 1];
        ASSERT_NEAR(out[i + 1], 100 * pts[i + 1], 1e-3f) << pts[i] << "," << pts[i + 1];
    }
}

TEST(BoxGridWarp, OffsetAndStepPickThePointsAndNaNStaysFar) {
    // Points at offsets 2 and 6 of an interleaved array; the others stay as they were.
    std::vector<float> data = {9, 9, 0.25f, 0.25f, 9, 9, 9, 9, 0.75f, 0.75f, 9, 9};
    BDBoxGrid::warpPoints(kSkewedCell.data(), 1, 1, data.data(), data.data(), 2, 2, 6);
    EXPECT_EQ(data[0], 9);
    EXPECT_NEAR(data[2], 25, 1e-4f);
    EXPECT_NEAR(data[8], 85, 1e-4f);
    EXPECT_NEAR(data[9], 95, 1e-4f);
    EXPECT_EQ(data[10], 9);
    float p[2] = {std::nanf(""), 0.5f};
    BDBoxGrid::warpPoints(kSkewedCell.data(), 1, 1, p, p, 1, 0, 2);
    EXPECT_TRUE(std::isnan(p[0]));
}

// ---------------------------------------------------------------- golden vertices

namespace {

struct Model {
    ModelPtr model;
    explicit Model(const ModelDesc& desc) {
        unsigned int error = 0;
        model = loadDesc(desc, &error);
        EXPECT_NE(model, nullptr) << "load error " << error;
    }
    std::vector<float> points(const char* name) {
        const int index = model->getDrawDataIndex(name);
        int count = 0;
        float* p = model->getTransformedPoints(index, &count);
        if (!p) return {};
        return std::vector<float>(p, p + 2 * count);
    }
};

void expectPoints(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1e-3f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

}  // namespace

TEST(GoldenVertices, AQuadOnTheCanvasKeepsItsPoints) {
    ModelDesc desc;
    desc.parts = {{"PARTS_QUAD", true, false, {}, {quadMesh("QUAD", "DST_BASE", 10, 20, 110, 70)}}};
    Model m(desc);
    ASSERT_TRUE(m.model);
    m.model->update();
    expectPoints(m.points("QUAD"), {10, 20, 110, 20, 10, 70, 110, 70});
    int triangles = 0;
    unsigned short* indices = m.model->getIndexArray(m.model->getDrawDataIndex("QUAD"), &triangles);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(std::vector<unsigned short>(indices, indices + 6), (std::vector<unsigned short>{0, 1, 2, 1, 3, 2}));
}

TEST(GoldenVertices, AMeshUnderAnAffineChain) {
    // A: origin (200, 100), scale 2, rotation interpolated 0 .. 90 by PARAM_ROT.
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = "A";
    a->pivots = {{{"PARAM_ROT", {0, 10}}}};
    AffineEntDesc e0{200, 100, 2, 7, 0};
    AffineEntDesc e1{200, 100, 2, 7, 90};
    a->entries = {e0, e1};
    // B under A: origin (10, 0) in A's space, scale 1.5.
    auto b = affine("B", "A", {10, 0, 1.5f, 1.5f, 0});
    ModelDesc desc;
    desc.params = {{"PARAM_ROT", 0, 10, 10}};
    desc.parts = {{"PARTS_ARM", true, false, {a, b},
                   {quadMesh("UNDER_A", "A", 0, 0, 10, 5), quadMesh("UNDER_B", "B", 0, 0, 1, 1)}}};
    Model m(desc);
    ASSERT_TRUE(m.model);

    // At 90 degrees: A maps (x, y) to (200 - 2 y, 100 + 2 x); scaleY is not applied.
    m.model->update();
    expectPoints(m.points("UNDER_A"), {200, 100, 200, 120, 190, 100, 190, 120});
    // B sits at A(10, 0) = (200, 120), turned with A by 90 degrees, scale 2 x 1.5.
    expectPoints(m.points("UNDER_B"), {200, 120, 200, 123, 197, 120, 197, 123});

    // Half way: 45 degrees.
    m.model->setParamFloat("PARAM_ROT", 5);
    m.model->update();
    const float h = 20 * std::sqrt(0.5f);
    std::vector<float> p = m.points("UNDER_A");
    ASSERT_EQ(p.size(), 8u);
    EXPECT_NEAR(p[2], 200 + h, 1e-3f);
    EXPECT_NEAR(p[3], 100 + h, 1e-3f);
}

TEST(GoldenVertices, MirroredAndUnrotatedEntriesCopyTheirFlags) {
    AffineEntDesc mirrored{50, 50, 1, 1, 0, true, false};
    ModelDesc desc;
    desc.parts = {{"PARTS_M", true, false, {affine("M", "DST_BASE", mirrored)}, {quadMesh("MIRROR", "M", 0, 0, 10, 10)}}};
    Model m(desc);
    ASSERT_TRUE(m.model);
    m.model->update();
    expectPoints(m.points("MIRROR"), {50, 50, 40, 50, 50, 60, 40, 60});
}

TEST(GoldenVertices, AMeshUnderABoxGridUnderAnAffine) {
    auto grid = std::make_shared<BoxGridDesc>();
    grid->id = "GRID";
    grid->target = "A";
    grid->lattices = {kSkewedCell};
    auto mesh = std::make_shared<MeshDesc>();
    mesh->id = "WARPED";
    mesh->target = "GRID";
    mesh->points = {{0.25f, 0.25f, 0.75f, 0.75f, -0.5f, 0.5f, 5, 0.5f}};
    mesh->uv = fixture::quadUv();
    mesh->indices = {0, 1, 2, 1, 3, 2};
    ModelDesc desc;
    desc.parts = {{"PARTS_GRID", true, false, {affine("A", "DST_BASE", {100, 100, 1, 1, 0}), grid}, {mesh}}};
    Model m(desc);
    ASSERT_TRUE(m.model);
    m.model->update();
    expectPoints(m.points("WARPED"), {125, 125, 185, 195, 46.25f, 142.5f, 650, 250});

    ModelContext* ctx = m.model->getModelContext();
    const int gridIndex = ctx->getBaseDataIndex(BaseDataID::getID(LDString("GRID")));
    ASSERT_GE(gridIndex, 0);
    EXPECT_EQ(ctx->getBaseContext(gridIndex)->getTotalScale(), 1.0f);
}

TEST(GoldenVertices, ABoxGridTakesItsAffineParentsScale) {
    auto grid = std::make_shared<BoxGridDesc>();
    grid->id = "GRID";
    grid->target = "A";
    grid->lattices = {fixture::gridLattice(1, 1, 0, 0, 10, 10)};
    auto root = std::make_shared<BoxGridDesc>(*grid);
    root->id = "ROOT_GRID";
    root->target = "DST_BASE";
    ModelDesc desc;
    desc.parts = {{"PARTS_SCALE", true, false, {affine("A", "DST_BASE", {0, 0, 3, 3, 0}), grid, root}, {}}};
    Model m(desc);
    ASSERT_TRUE(m.model);
    m.model->update();
    ModelContext* ctx = m.model->getModelContext();
    EXPECT_EQ(ctx->getBaseContext(ctx->getBaseDataIndex(BaseDataID::getID(LDString("GRID"))))->getTotalScale(), 3.0f);
    EXPECT_EQ(ctx->getBaseContext(ctx->getBaseDataIndex(BaseDataID::getID(LDString("ROOT_GRID"))))->getTotalScale(), 1.0f);
}

TEST(GoldenVertices, PartsGroupsHangOnEachOthersDeformersAndFadeAsAPose) {
    // Two variants of an arm in groups of their own, as a pose switches them; the second
    // group's mesh hangs on the first group's deformer.
    AffineEntDesc armEntry{100, 200, 1, 1, 0};
    ModelDesc desc;
    desc.parts = {{"PARTS_ARM_A", true, false, {affine("ARM", "DST_BASE", armEntry)}, {quadMesh("ARM_A", "ARM", 0, 0, 20, 40)}},
                  {"PARTS_ARM_B", false, false, {}, {quadMesh("ARM_B", "ARM", -5, 0, 5, 10)}}};
    Model m(desc);
    ASSERT_TRUE(m.model);
    m.model->update();
    expectPoints(m.points("ARM_A"), {100, 200, 120, 200, 100, 240, 120, 240});
    expectPoints(m.points("ARM_B"), {95, 200, 105, 200, 95, 210, 105, 210});

    RecordingDrawParam dp;
    m.model->getModelContext()->draw(dp);
    ASSERT_EQ(dp.draws.size(), 2u);
    EXPECT_EQ(dp.find("ARM_A")->opacity, 1.0f);
    EXPECT_EQ(dp.find("ARM_B")->opacity, 0.0f);  // invisible group

    m.model->setPartsOpacity("PARTS_ARM_A", 0.25f);
    m.model->setPartsOpacity("PARTS_ARM_B", 0.75f);
    dp.draws.clear();
    m.model->getModelContext()->draw(dp);
    EXPECT_EQ(dp.find("ARM_A")->opacity, 0.25f);
    EXPECT_EQ(dp.find("ARM_B")->opacity, 0.75f);
    EXPECT_EQ(m.model->getPartsOpacity("PARTS_ARM_B"), 0.75f);
    EXPECT_EQ(m.model->getPartsOpacity("PARTS_NONE"), 0.0f);
}

// Meshes and deformers with the same pivots share one pivot table per update; ones whose
// pivots differ only in their values keep their own, and each frame's table is the
// frame's: a stale or wrongly shared table would place the quads below elsewhere.
TEST(GoldenVertices, ObjectsWithTheSamePivotsFollowTheirParametersEachFrame) {
    auto shaped = [](const std::string& id, const std::string& target, std::vector<float> pivots) {
        auto m = quadMesh(id, target, 0, 0, 10, 10);
        m->pivots.params.push_back({"PARAM_S", pivots});
        std::vector<float> moved = m->points[0];
        for (size_t i = 0; i < moved.size(); i += 2) moved[i] += 10;
        m->points.push_back(moved);
        m->drawOrders.assign(2, 500);
        m->opacities.assign(2, 1.0f);
        return m;
    };
    // A deformer with the pivots of SAME_A and SAME_B, turning 0 .. 90 degrees.
    auto turn = std::make_shared<fixture::AffineDesc>();
    turn->id = "TURN";
    turn->target = "DST_BASE";
    turn->pivots.params.push_back({"PARAM_S", {0, 1}});
    turn->entries = {AffineEntDesc{100, 100, 1, 1, 0}, AffineEntDesc{100, 100, 1, 1, 90}};
    ModelDesc desc;
    desc.params = {{"PARAM_S", 0, 2, 0}};
    desc.parts = {{"PARTS_S",
                   true,
                   false,
                   {turn},
                   {shaped("SAME_A", "DST_BASE", {0, 1}), shaped("SAME_B", "DST_BASE", {0, 1}),
                    shaped("OTHER", "DST_BASE", {0, 2}), quadMesh("ON_TURN", "TURN", 10, 0, 10, 0)}}};
    Model m(desc);
    ASSERT_TRUE(m.model);
    const int s = m.model->getParamIndex("PARAM_S");
    auto quadAt = [](float x) { return std::vector<float>{x, 0, x + 10, 0, x, 10, x + 10, 10}; };
    struct Frame {
        float s;
        float same, other, turned;  // x of the shaped quads, degrees of the turn
    };
    const Frame frames[] = {{0.5f, 5, 2.5f, 45}, {1, 10, 5, 90}, {1, 10, 5, 90}, {0.25f, 2.5f, 1.25f, 22.5f}, {2, 10, 10, 90}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.s);
        m.model->setParamFloat(s, f.s);
        m.model->update();
        expectPoints(m.points("OTHER"), quadAt(f.other));
        if (f.s <= 1) {  // past the deformer's pivots its mesh is not placed again
            const float r = f.turned * 3.14159265f / 180;
            const std::vector<float> turned = m.points("ON_TURN");
            ASSERT_EQ(turned.size(), 8u);
            EXPECT_NEAR(turned[0], 100 + 10 * std::cos(r), 1e-3f);
            EXPECT_NEAR(std::fabs(turned[1] - 100), 10 * std::sin(r), 1e-3f);
        }
        ModelContext* ctx = m.model->getModelContext();
        for (const char* name : {"SAME_A", "SAME_B"}) {
            SCOPED_TRACE(name);
            const IDrawContext* c = ctx->getDrawContext(ctx->getDrawDataIndex(DrawDataID::getID(LDString(name))));
            ASSERT_NE(c, nullptr);
            // Past the last pivot of {0, 1}: outside, not drawn; OTHER still inside.
            EXPECT_EQ(c->isOutsideParam(), f.s > 1);
            if (f.s <= 1) expectPoints(m.points(name), quadAt(f.same));
        }
    }
}
