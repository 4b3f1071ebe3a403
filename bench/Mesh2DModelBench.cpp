// The model runtime's own CPU work per frame: the update (interpolation and deformer
// chains) and the draw submission, with the GL calls recorded and not executed, so that
// neither a GPU nor a software rasteriser counts.
//
// The model is avatar-sized: 30 meshes of 7 x 7 vertices (1470 vertices), under 10
// deformers in chains (affine and box-grid, up to four deep), with its parameters moving
// every frame. Counters: time per model-frame, per vertex, and GL calls per model drawn.
// The goal is 50 such models within 1 ms of one core per frame (13 ns per vertex).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Mesh2D.h"
#include "model/ModelContext.h"
#include "support/GLRecorder.h"
#include "support/ModelFixtures.h"

using namespace mesh2d;
using namespace mesh2d::testsupport;
using fixture::AffineEntDesc;
using fixture::BoxGridDesc;
using fixture::MeshDesc;
using fixture::ModelDesc;

namespace {

constexpr int kMeshes = 30;
constexpr int kGrid = 6;  // cells per side of each mesh: 7 x 7 vertices
constexpr int kVerticesPerMesh = (kGrid + 1) * (kGrid + 1);

const char* const kParams[] = {"PARAM_ANGLE_X", "PARAM_ANGLE_Y", "PARAM_BODY_X", "PARAM_EYE_OPEN", "PARAM_MOUTH"};

// An affine deformer turning and moving with one or two parameters.
std::shared_ptr<fixture::AffineDesc> affineDeformer(const std::string& id, const std::string& target, float x, float y,
                                                    bool twoAxes) {
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = id;
    a->target = target;
    a->pivots.params.push_back({"PARAM_ANGLE_X", {-30, 0, 30}});
    if (twoAxes) a->pivots.params.push_back({"PARAM_BODY_X", {-10, 10}});
    const int combos = twoAxes ? 6 : 3;
    for (int k = 0; k < combos; ++k) {
        const float turn = static_cast<float>(k % 3 - 1);
        a->entries.push_back(AffineEntDesc{x + 4 * turn, y + (k >= 3 ? 3.0f : 0.0f), 1, 1, 8 * turn});
    }
    return a;
}

// A box grid bending with two parameters (four lattices).
std::shared_ptr<BoxGridDesc> gridDeformer(const std::string& id, const std::string& target, float x0, float y0, float x1,
                                          float y1) {
    auto g = std::make_shared<BoxGridDesc>();
    g->id = id;
    g->target = target;
    g->col = 4;
    g->row = 4;
    g->pivots = {{{"PARAM_ANGLE_X", {-30, 30}}, {"PARAM_ANGLE_Y", {-30, 30}}}};
    for (int k = 0; k < 4; ++k) {
        std::vector<float> lattice = fixture::gridLattice(4, 4, x0, y0, x1, y1);
        const float dx = (k & 1) ? 6.0f : -6.0f, dy = (k & 2) ? 4.0f : -4.0f;
        for (size_t i = 0; i < lattice.size(); i += 2) {
            const float bend = std::sin(static_cast<float>(i) * 0.37f);
            lattice[i] += dx * bend;
            lattice[i + 1] += dy * bend;
        }
        g->lattices.push_back(lattice);
    }
    return g;
}

ModelDesc avatarModel() {
    ModelDesc d;
    d.canvasWidth = 512;
    d.canvasHeight = 512;
    d.params = {{"PARAM_ANGLE_X", -30, 30, 0}, {"PARAM_ANGLE_Y", -30, 30, 0}, {"PARAM_BODY_X", -10, 10, 0},
                {"PARAM_EYE_OPEN", 0, 1, 1}, {"PARAM_MOUTH", 0, 1, 0}};
    // Chains: BODY > HEAD > FACE(grid) > EYES(affine) and > HAIR(grid) > BANGS(affine);
    // BODY > ARM_L > HAND_L(grid), BODY > ARM_R, and a root grid SKIRT.
    std::vector<std::shared_ptr<fixture::ObjectDesc>> deformers = {
        affineDeformer("BODY", "DST_BASE", 256, 300, true),
        affineDeformer("HEAD", "BODY", 0, -120, false),
        gridDeformer("FACE", "HEAD", -80, -80, 80, 80),
        affineDeformer("EYES", "FACE", 0.5f, 0.45f, false),
        gridDeformer("HAIR", "HEAD", -100, -110, 100, 60),
        affineDeformer("BANGS", "HAIR", 0.5f, 0.2f, false),
        affineDeformer("ARM_L", "BODY", -60, -40, true),
        gridDeformer("HAND_L", "ARM_L", -20, 60, 20, 100),
        affineDeformer("ARM_R", "BODY", 60, -40, true),
        gridDeformer("SKIRT", "DST_BASE", 180, 320, 330, 460),
    };
    // Meshes hang on each deformer in turn; points in the parent's space (the unit square
    // for a grid).
    const char* parents[] = {"BODY", "HEAD", "FACE", "EYES", "HAIR", "BANGS", "ARM_L", "HAND_L", "ARM_R", "SKIRT"};
    const bool gridParent[] = {false, false, true, false, true, false, false, true, false, true};
    std::vector<std::shared_ptr<fixture::ObjectDesc>> meshes;
    for (int i = 0; i < kMeshes; ++i) {
        const int p = i % 10;
        auto m = std::make_shared<MeshDesc>();
        m->id = "MESH_" + std::to_string(i);
        m->target = parents[p];
        const float x0 = gridParent[p] ? 0.1f : -30.0f, x1 = gridParent[p] ? 0.9f : 30.0f;
        fixture::gridMesh(*m, kGrid, kGrid, x0, x0, x1, x1);
        m->textureNo = i % 2;
        // Half the meshes change shape with one parameter, a third with two.
        m->pivots.params.push_back({i % 2 ? "PARAM_EYE_OPEN" : "PARAM_MOUTH", {0, 1}});
        if (i % 3 == 0) m->pivots.params.push_back({"PARAM_ANGLE_Y", {-30, 30}});
        const int combos = i % 3 == 0 ? 4 : 2;
        std::vector<float> base = m->points[0];
        m->points.clear();
        for (int k = 0; k < combos; ++k) {
            std::vector<float> shaped = base;
            for (size_t v = 1; v < shaped.size(); v += 2) shaped[v] *= 1.0f - 0.1f * static_cast<float>(k);
            m->points.push_back(shaped);
        }
        m->drawOrders.assign(combos, 400 + 10 * (i % 20));
        m->opacities.assign(combos, 1.0f);
        meshes.push_back(m);
    }
    d.parts = {{"PARTS_AVATAR", true, false, deformers, meshes}};
    return d;
}

void setFrameParams(Mesh2DModelOpenGL& model, const int* index, int frame, int modelNo) {
    const float t = 0.033f * static_cast<float>(frame) + 0.7f * static_cast<float>(modelNo);
    model.setParamFloat(index[0], 30 * std::sin(t));
    model.setParamFloat(index[1], 30 * std::sin(0.7f * t));
    model.setParamFloat(index[2], 10 * std::sin(1.3f * t));
    model.setParamFloat(index[3], 0.5f + 0.5f * std::sin(2.1f * t));
    model.setParamFloat(index[4], 0.5f + 0.5f * std::cos(1.7f * t));
}

void BM_AvatarModelsUpdateAndDraw(benchmark::State& state) {
    const int modelCount = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = fixture::writeModelFile(avatarModel());
    GLRecorder gl;
    gl.setRecording(false);
    std::vector<ModelPtr> models;
    std::vector<std::vector<int>> indices;
    static const float kMatrix[16] = {1.0f / 256, 0, 0, 0, 0, -1.0f / 256, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    for (int i = 0; i < modelCount; ++i) {
        ModelPtr m = loadBytes(bytes);
        if (!m) {
            state.SkipWithError("the generated model did not load");
            return;
        }
        m->setTexture(0, 1);
        m->setTexture(1, 2);
        m->setMatrix(kMatrix);
        std::vector<int> idx;
        for (const char* name : kParams) idx.push_back(m->getParamIndex(name));
        indices.push_back(idx);
        models.push_back(std::move(m));
    }
    int vertices = 0;
    for (int i = 0; i < models[0]->getModelContext()->getDrawDataCount(); ++i) {
        int n = 0;
        models[0]->getTransformedPoints(i, &n);
        vertices += n;
    }

    int frame = 0;
    gl.resetTotal();
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < modelCount; ++i) {
            Mesh2DModelOpenGL& m = *models[i];
            setFrameParams(m, indices[i].data(), frame, i);
            m.update();
            m.draw();
        }
        benchmark::ClobberMemory();
    }
    const double modelFrames = static_cast<double>(modelCount);
    state.counters["model_frame"] = benchmark::Counter(modelFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
    state.counters["vertex"] = benchmark::Counter(modelFrames * vertices, benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
    state.counters["gl_calls_per_model"] =
        static_cast<double>(gl.total()) / (static_cast<double>(state.iterations()) * modelFrames);
    state.counters["vertices_per_model"] = vertices;
}

}  // namespace

BENCHMARK(BM_AvatarModelsUpdateAndDraw)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Mesh2D::init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Mesh2D::dispose();
    return 0;
}
