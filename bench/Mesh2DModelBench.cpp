// The model runtime's own CPU work per frame: the update (interpolation and deformer
// chains) and the draw submission, with the GL calls recorded and not executed, so that
// neither a GPU nor a software rasteriser counts.
//
// The model is avatar-sized (AvatarBenchModel.h), with its parameters moving every frame.
// Counters (CPU time): per model-frame, per vertex, and GL calls per model drawn.
//
//   BM_AvatarModelsUpdateAndDraw/N  N models per frame (1, 50);
//   BM_BoxGridWarp/0, /1            the box-grid warp alone, per point;
//   BM_AffineCalibration/V          x' = a x + c y + tx, y' = b x + d y + ty over as many
//                                   float pairs as the model has vertices (V), per pair.
//
// The goal, printed last: the per-vertex cost of a model frame at 50 models within 4 times
// the calibration loop's per-pair cost. The runtime does a few multiply-adds per vertex
// (the blend of its pivot shapes, one deformer's placement), so a frame that costs much
// more than the plainest such loop spends its time elsewhere: in branches, lookups or
// memory. Run it pinned to one core (taskset -c N); the ratio holds on a loaded machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AvatarBenchModel.h"
#include "BenchCalibration.h"
#include "Mesh2D.h"
#include "deformer/BDBoxGrid.h"
#include "model/ModelContext.h"
#include "support/GLRecorder.h"
#include "support/ModelFixtures.h"

using namespace mesh2d;
using namespace mesh2d::testsupport;
using benchmodel::avatarModel;
using benchmodel::kParams;

namespace {

// CPU nanoseconds per vertex of BM_AvatarModelsUpdateAndDraw/50 and per pair of the
// calibration, for the ratio printed at the end.
double gVertexNanos = 0;
double gCalibrationNanos = 0;
int gModelVertices = 0;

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
    const int vertices = benchcal::drawnVertices(*models[0]);

    int frame = 0;
    gl.resetTotal();
    const double began = benchcal::threadCpuMicros();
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
    const double cpuMicros = benchcal::threadCpuMicros() - began;
    const double modelFrames = static_cast<double>(modelCount);
    if (modelCount == 50) gVertexNanos = 1e3 * cpuMicros / (static_cast<double>(state.iterations()) * modelFrames * vertices);
    state.counters["model_frame"] = benchmark::Counter(modelFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
    state.counters["vertex"] = benchmark::Counter(modelFrames * vertices, benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
    state.counters["gl_calls_per_model"] =
        static_cast<double>(gl.total()) / (static_cast<double>(state.iterations()) * modelFrames);
    state.counters["vertices_per_model"] = vertices;
}

// The box-grid warp alone, per warped point (its triangle table made beforehand): a 4 x 4
// grid and points inside it, either the
// regular 7 x 7 mesh of the avatar model (the same points every call, whose triangle sides
// a branch predictor learns) or 4096 scattered ones.
void BM_BoxGridWarp(benchmark::State& state) {
    const bool scattered = state.range(0) != 0;
    std::vector<float> lattice = fixture::gridLattice(4, 4, -80, -80, 80, 80);
    for (size_t i = 0; i < lattice.size(); ++i) lattice[i] += 6 * std::sin(static_cast<float>(i) * 0.37f);
    std::vector<float> src;
    if (scattered) {
        uint32_t r = 12345;
        for (int i = 0; i < 2 * 4096; ++i) {
            r = r * 1664525u + 1013904223u;
            src.push_back(0.02f + 0.96f * static_cast<float>(r >> 8) / 16777216.0f);
        }
    } else {
        for (int j = 0; j <= 6; ++j)
            for (int i = 0; i <= 6; ++i) {
                src.push_back(0.1f + 0.8f * static_cast<float>(i) / 6);
                src.push_back(0.1f + 0.8f * static_cast<float>(j) / 6);
            }
    }
    std::vector<float> dst(src.size());
    const int n = static_cast<int>(src.size() / 2);
    // The lattice's triangle table, made once as the runtime makes it once a frame for all
    // the children of a grid.
    std::vector<float> table(static_cast<size_t>(BDBoxGrid::triangleTableFloats(4, 4)));
    BDBoxGrid::buildTriangleTable(lattice.data(), 4, 4, table.data());
    for (auto _ : state) {
        BDBoxGrid::warpPoints(table.data(), lattice.data(), 4, 4, src.data(), dst.data(), n, 0, 2);
        benchmark::ClobberMemory();
    }
    state.counters["point"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
}

void BM_AffineCalibration(benchmark::State& state) {
    const double began = benchcal::threadCpuMicros();
    benchcal::runAffineCalibration(state);
    gCalibrationNanos = 1e3 * (benchcal::threadCpuMicros() - began) /
                        (static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_BoxGridWarp)->Arg(0)->Arg(1);
BENCHMARK(BM_AvatarModelsUpdateAndDraw)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Mesh2D::init();
    {
        ModelPtr m = loadBytes(fixture::writeModelFile(avatarModel()));
        if (m) gModelVertices = benchcal::drawnVertices(*m);
    }
    if (gModelVertices > 0) benchmark::RegisterBenchmark("BM_AffineCalibration", BM_AffineCalibration)->Arg(gModelVertices);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gVertexNanos > 0 && gCalibrationNanos > 0) {
        std::printf("per-vertex cost of a model frame against the calibration per pair: %.2f (%.3f ns against %.3f ns; goal 4 or less)\n",
                    gVertexNanos / gCalibrationNanos, gVertexNanos, gCalibrationNanos);
    }
    Mesh2D::dispose();
    return 0;
}
