// The frame of an animated avatar through the framework layer, as the town runs it for
// each shown player: the GL state saved, the parameters restored, a looping base motion
// applied, the parameters saved, the eye blink, the hair physics and the pose, the model's
// update and draw, the GL state restored. GL calls are recorded and not executed, so that
// neither a GPU nor a software rasteriser counts. The model is the avatar-sized one of
// AvatarBenchModel.h with its framework parts; time comes from a clock that advances
// 16 ms per frame, so every run sees the same motion, blinks and swings. Every time is
// CPU time of the benchmark's thread.
//
//   BM_AvatarFrame/N   N avatars per frame (1, 10, 50): avatar_frame (time per avatar and
//                      frame), vertex (time per drawn vertex), gl_calls_per_avatar;
//                      the ratio of the per-avatar cost at 50 to that at 1 is printed last,
//                      with the per-vertex cost against the calibration.
//   BM_FacingLoad/0    loading a facing's model file while no model of it is alive;
//   BM_FacingLoad/1    the same while another model from the same bytes is alive.
//   BM_InstanceMemory  what the runtime takes from its allocator for the first model of a
//                      file and for each further one (instance_bytes).
//   BM_AffineCalibration/V  x' = a x + c y + tx, y' = b x + d y + ty over as many float
//                      pairs as the avatar draws vertices (V), per pair (point).
//
// The avatars share their motion and pose files as the town's do (M2DFileCache): one
// parse, one motion object, a queue entry and a pose state per avatar.
//
// The goal: avatar_frame of BM_AvatarFrame/50 at most half of what the same benchmark
// costs built from a reference revision of the runtime (the two builds run one after the
// other, pinned to one core, in one session: only the ratio means anything on a shared
// machine).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AvatarBenchModel.h"
#include "BenchCalibration.h"
#include "MeshRuntimeBench.h"
#include "Mesh2D.h"
#include "framework/M2DEyeBlink.h"
#include "framework/M2DFileCache.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DPhysics.h"
#include "framework/M2DPose.h"
#include "graphics/DrawProfileVantor.h"
#include "model/ModelContext.h"
#include "motion/Mesh2DMotion.h"
#include "support/GLRecorder.h"
#include "support/ModelFixtures.h"
#include "util/UtSystem.h"

using namespace mesh2d;
using namespace mesh2d::framework;
using namespace mesh2d::testsupport;

namespace {

int64_t gNow = 1000000;
int64_t benchClock() { return gNow; }

benchmodel::SizeCountingAllocator gAllocator;

// Two seconds of swaying at 30 fps; the arm drawings swap halfway.
std::string motionText() {
    std::string angleX = "PARAM_ANGLE_X=", angleY = "PARAM_ANGLE_Y=", body = "PARAM_BODY_X=", mouth = "PARAM_MOUTH=",
                armA = "VISIBLE:PARTS_ARM_A=", armB = "VISIBLE:PARTS_ARM_B=";
    for (int f = 0; f < 60; ++f) {
        const float t = static_cast<float>(f) / 60.0f * 6.2831853f;
        const char* sep = f ? "," : "";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%.3f", sep, 25 * std::sin(t));
        angleX += buf;
        std::snprintf(buf, sizeof buf, "%s%.3f", sep, 15 * std::sin(2 * t));
        angleY += buf;
        std::snprintf(buf, sizeof buf, "%s%.3f", sep, 8 * std::cos(t));
        body += buf;
        std::snprintf(buf, sizeof buf, "%s%.3f", sep, 0.5f + 0.5f * std::sin(3 * t));
        mouth += buf;
        armA += std::string(sep) + (f < 30 ? "1" : "0");
        armB += std::string(sep) + (f < 30 ? "0" : "1");
    }
    return "$fps=30\n$fadein=0\n$fadeout=0\n" + angleX + "\n" + angleY + "\n" + body + "\n" + mouth + "\n" + armA + "\n" +
           armB + "\n";
}

const char kPose[] = R"({"fade_in": 300, "parts_visible": [{"group": [{"id": "PARTS_ARM_A"}, {"id": "PARTS_ARM_B"}]}]})";

const char kPhysics[] = R"({"physics_hair": [
  {"setup": {"length": 0.6, "regist": 0.5, "mass": 1},
   "src": [{"id": "PARAM_ANGLE_X", "ptype": "x", "scale": 0.1, "weight": 0.5},
           {"id": "PARAM_BODY_X", "ptype": "angle", "scale": 4, "weight": 0.5}],
   "targets": [{"id": "PARAM_HAIR_FRONT", "ptype": "angle", "scale": 0.01, "weight": 1}]},
  {"setup": {"length": 0.4, "regist": 0.6, "mass": 1},
   "src": [{"id": "PARAM_ANGLE_Y", "ptype": "y", "scale": 0.1, "weight": 0.5}],
   "targets": [{"id": "PARAM_HAIR_FRONT", "ptype": "angle_v", "scale": 0.001, "weight": 0.3}]}]})";

const std::vector<uint8_t>& modelBytes() {
    static const std::vector<uint8_t> bytes = fixture::writeModelFile(benchmodel::avatarModel(true));
    return bytes;
}

// One shown player: its model and the framework pieces that animate it.
struct Avatar {
    ModelPtr model;
    M2DMotionManager* motions = nullptr;
    Mesh2DMotion* baseMotion = nullptr;
    M2DEyeBlink blink;
    M2DPhysics* physics = nullptr;
    M2DPose* pose = nullptr;

    bool load() {
        model = loadBytes(modelBytes());
        if (!model) return false;
        static const float kMatrix[16] = {1.0f / 256, 0, 0, 0, 0, -1.0f / 256, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        model->setTexture(0, 1);
        model->setTexture(1, 2);
        model->setMatrix(kMatrix);
        model->saveParam();
        const std::string mtn = motionText();
        baseMotion = M2DFileCache::acquireMotion(mtn.data(), static_cast<int>(mtn.size()), 0, 0);
        motions = new M2DMotionManager();
        motions->setMotion(baseMotion, false);
        physics = M2DPhysics::load(kPhysics, static_cast<int>(sizeof kPhysics - 1));
        pose = M2DFileCache::newPose(kPose, static_cast<int>(sizeof kPose - 1));
        return true;
    }

    void frame() {
        DrawProfileVantor::preDraw();
        model->loadParam();
        motions->updateParam(model.get());
        model->saveParam();
        blink.setParam(model.get());
        physics->updateParam(model.get());
        pose->updateParam(model.get());
        model->update();
        model->draw();
        DrawProfileVantor::postDraw();
    }

    ~Avatar() {
        delete pose;
        delete physics;
        delete motions;
        M2DFileCache::releaseMotion(baseMotion);
    }
};

std::map<int, double> gPerAvatarMicros;
double gVertexNanos = 0;
double gCalibrationNanos = 0;
int gAvatarVertices = 0;

void BM_AvatarFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    UtSystem::setClock(benchClock);
    GLRecorder gl;
    gl.setRecording(false);
    std::vector<std::unique_ptr<Avatar>> avatars;
    for (int i = 0; i < count; ++i) {
        avatars.push_back(std::make_unique<Avatar>());
        if (!avatars.back()->load()) {
            state.SkipWithError("the generated model did not load");
            UtSystem::setClock(nullptr);
            return;
        }
        // Each avatar a little further into its motion than the one before.
        avatars.back()->frame();
        gNow += 37;
    }
    const int vertices = benchcal::drawnVertices(*avatars[0]->model);

    gl.resetTotal();
    const double began = benchcal::threadCpuMicros();
    for (auto _ : state) {
        gNow += 16;
        for (auto& a : avatars) a->frame();
        benchmark::ClobberMemory();
    }
    const double micros = benchcal::threadCpuMicros() - began;
    const double n = static_cast<double>(count);
    const auto rate = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["avatar_frame"] = benchmark::Counter(n, rate);
    state.counters["vertex"] = benchmark::Counter(n * vertices, rate);
    state.counters["gl_calls_per_avatar"] = static_cast<double>(gl.total()) / (static_cast<double>(state.iterations()) * n);
    state.counters["vertices_per_avatar"] = vertices;
    gPerAvatarMicros[count] = micros / static_cast<double>(state.iterations()) / n;
    if (count == 50) gVertexNanos = 1e3 * gPerAvatarMicros[count] / vertices;
    avatars.clear();
    UtSystem::setClock(nullptr);
}

void BM_FacingLoad(benchmark::State& state) {
    const bool another = state.range(0) != 0;
    ModelPtr alive;
    if (another) alive = loadBytes(modelBytes());
    for (auto _ : state) {
        ModelPtr m = loadBytes(modelBytes());
        benchmark::DoNotOptimize(m.get());
    }
    state.counters["model_file_bytes"] = static_cast<double>(modelBytes().size());
}

void BM_InstanceMemory(benchmark::State& state) {
    constexpr int kModels = 10;
    size_t first = 0, further = 0;
    for (auto _ : state) {
        std::vector<ModelPtr> models;
        const size_t before = gAllocator.live;
        models.push_back(loadBytes(modelBytes()));
        const size_t afterFirst = gAllocator.live;
        for (int i = 1; i < kModels; ++i) models.push_back(loadBytes(modelBytes()));
        first = afterFirst - before;
        further = (gAllocator.live - afterFirst) / (kModels - 1);
    }
    state.counters["first_instance_bytes"] = static_cast<double>(first);
    state.counters["instance_bytes"] = static_cast<double>(further);
}

void BM_AffineCalibration(benchmark::State& state) {
    const double began = benchcal::threadCpuMicros();
    benchcal::runAffineCalibration(state);
    gCalibrationNanos = 1e3 * (benchcal::threadCpuMicros() - began) /
                        (static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_AvatarFrame)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacingLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstanceMemory)->Iterations(1);

int main(int argc, char** argv) {
    Mesh2D::init(&gAllocator);
    if (ModelPtr m = loadBytes(modelBytes())) gAvatarVertices = benchcal::drawnVertices(*m);
    if (gAvatarVertices > 0) benchmark::RegisterBenchmark("BM_AffineCalibration", BM_AffineCalibration)->Arg(gAvatarVertices);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gPerAvatarMicros.count(1) && gPerAvatarMicros.count(50)) {
        std::printf("per-avatar cost, 50 avatars against 1: %.3f (%.2f us against %.2f us)\n",
                    gPerAvatarMicros[50] / gPerAvatarMicros[1], gPerAvatarMicros[50], gPerAvatarMicros[1]);
    }
    if (gVertexNanos > 0 && gCalibrationNanos > 0) {
        std::printf("per-vertex cost of an avatar frame at 50 against the calibration per pair: %.2f (%.3f ns against %.3f ns)\n",
                    gVertexNanos / gCalibrationNanos, gVertexNanos, gCalibrationNanos);
    }
    Mesh2D::dispose();
    return 0;
}
