// The avatar nodes as the town runs them: composing a look into the texture cache, and
// the per-frame cost of walking avatars with their motions and pose.
//
//   BM_PrepareCacheHit        prepare of a look whose textures are current: three
//                             existence tests, the time stamp and one small read (look).
//   BM_PrepareRedraw          prepare of a look whose back texture is gone: both 512 x 512
//                             textures drawn (on Mesa's GLES2 when an EGL context can be
//                             made, counter gl = 1) and encoded as PNGs, up to the
//                             callback (look).
//   BM_WalkingAvatars/N       N avatar nodes (the avatar-sized model of AvatarBenchModel.h
//                             in four facings, a looping "run" motion and a pose) walking
//                             back and forth under a town layer, one frame of the engine's
//                             loop per iteration, GL calls recorded and not executed:
//                             avatar_frame (time per avatar and frame, to set beside
//                             BM_AvatarFrame of Mesh2DFrameworkBench), gl_calls_per_avatar,
//                             allocs_per_avatar_frame (over every frame, the turns and
//                             arrivals included; the heap and the runtime's allocator),
//                             frame_allocs_max (the most any one frame
//                             allocated in the engine's loop, to set beside
//                             town_frame_allocs), allocs_on_the_leg (what a frame in which
//                             every avatar is between two points allocates beyond the same
//                             frame of the town without avatars) and town_frame_allocs
//                             (that frame of the town alone), vertex (time per drawn
//                             vertex); the ratio of the per-avatar cost at 50 to that at 1
//                             is printed last.
//   BM_AvatarSetup/0          setup of an avatar node (its four facings, motions, pose and
//                             textures) while no other avatar is alive: every model file
//                             is read (avatar_setup, facing_load = a quarter of it);
//   BM_AvatarSetup/1          the same while another avatar of the same model set is
//                             alive: the facings' model data is shared, not read again.
//                             runtime_bytes_first_avatar and runtime_bytes_per_avatar: what
//                             the Mesh2D runtime takes from its allocator for the first
//                             avatar and for one more.
// Times are CPU time of the benchmark's thread.
//
// The goals, for BM_WalkingAvatars: the per-avatar cost at 50 avatars at most 1.05 times
// that at 1 (printed last: 50 avatars carry no more per avatar than one does), and no heap
// allocation of the avatars in any frame of 50 walking avatars, the frames in which they
// turn or arrive included (frame_allocs_max no more than town_frame_allocs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AvatarBenchModel.h"
#include "BenchCalibration.h"
#include "MeshRuntimeBench.h"
#include "MeshRuntimeSetting.h"
#include "Mesh2D.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "framework/Mesh2DFramework.h"
#include "image/Image.h"
#include "image/TextureCache.h"
#include "mesh2d_app/AvatarComposition.h"
#include "Mesh2DModelOpenGL.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "model/ModelContext.h"
#include "mesh2d_platform/PlatformManager.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "support/GLRecorder.h"
#include "util/UtSystem.h"

// Every allocation of the process is counted, to see what a frame allocates. GCC takes
// the replaced operators, once inlined, for a mismatch of new and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<size_t> gAllocations{0};
}  // namespace

void* operator new(size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

int64_t gNow = 1000000;
int64_t benchClock() { return gNow; }

// What the Mesh2D runtime takes from its allocator, live, and how often it asks (counted
// with the process's allocations: the runtime's allocator is the heap too).
benchmodel::SizeCountingAllocator gRuntimeAllocator(&gAllocations);

// Per-avatar time of BM_WalkingAvatars by avatar count, for the ratio printed at the end.
std::vector<std::pair<int, double>> gWalkingMicros;

bool writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

bool writePng(const std::string& path, int size, unsigned char r, unsigned char g, unsigned char b, int rows) {
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < rows && y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned char* q = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            q[0] = r, q[1] = g, q[2] = b, q[3] = 255;
        }
    fs::create_directories(fs::path(path).parent_path());
    vantor::Image image;
    return image.initWithRawData(rgba.data(), rgba.size(), size, size, false) && image.saveToFile(path, false);
}

// A writable folder with the model set, the part pictures and the runtime started.
class Setting : public benchmodel::RuntimeSetting {
public:
    Setting() : RuntimeSetting("/tmp/qm-avatar-bench-XXXXXX", &gRuntimeAllocator, benchClock, false) {}

    void writeModelSet() {
        const fs::path common = root + "Resources/Mesh2D/common/";
        const std::vector<uint8_t> moc = mesh2d::fixture::writeModelFile(benchmodel::avatarModel(true));
        writeFile(common / "avatar.moc", std::string(moc.begin(), moc.end()));
        writeFile(common / "run.mtn",
                  "$fadein=0\n$fadeout=0\nPARAM_ANGLE_X=-20,-10,0,10,20,10,0,-10\nPARAM_ANGLE_Y=0,5,10,5,0,-5,-10,-5\n"
                  "PARAM_BODY_X=-5,0,5,0\nVISIBLE:PARTS_ARM_A=1,1,1,1,0,0,0,0\nVISIBLE:PARTS_ARM_B=0,0,0,0,1,1,1,1\n");
        writeFile(common / "pause.mtn", "$fadein=0\n$fadeout=0\nPARAM_ANGLE_Y=0,2,0,-2\n");
        writeFile(common / "pose.json",
                  R"({"parts_visible": [{"group": [{"id": "PARTS_ARM_A"}, {"id": "PARTS_ARM_B"}]}]})");
        for (const std::string facing : {"forward2", "forward1", "back1", "back2"}) {
            const std::string texture = facing[0] == 'b' ? "back1.512/texture_00.png" : "forward1.512/texture_00.png";
            writeFile(common / (facing + ".512.model.json"),
                      R"({"model": "avatar.moc", "textures": [")" + texture + R"("],
                "motions": {"pause": [{"file": "pause.mtn"}], "run": [{"file": "run.mtn"}]}})");
        }
    }
    void writeUserTextures(int id) {
        const std::string dir = root + AvatarComposition::folderPath(AvatarComposition::kUserBase, id);
        writePng(dir + AvatarComposition::kForwardTexture, 4, 200, 100, 50, 4);
        writePng(dir + AvatarComposition::kBackTexture, 4, 50, 100, 200, 4);
    }
    void writePartPictures() {
        for (const std::string view : {"forward", "back"}) {
            const std::string dir = root + "Resources/download/Avatar/" + view + "/";
            writePng(dir + "body.png", 512, 200, 160, 130, 512);
            writePng(dir + "clothes/man/11/lower_body.png", 512, 0, 0, 200, 300);
            writePng(dir + "clothes/man/10/upper_body.png", 512, 0, 200, 0, 200);
            writePng(dir + "eye/man/1.png", 512, 10, 10, 10, 120);
            writePng(dir + "mouth/man/2.png", 512, 200, 0, 0, 140);
            writePng(dir + "hair/man/3.png", 512, 120, 60, 0, 80);
            writePng(dir + "clothes/man/4/mask.png", 512, 255, 255, 255, 20);
            writePng(dir + "clothes/man/4/head.png", 512, 255, 255, 0, 40);
        }
    }
};

// The town layer without its server: the map's own data request is left out.
class BenchTown : public TownLayer {
public:
    static BenchTown* create() {
        auto* town = new BenchTown();
        if (!town->init()) {
            delete town;
            return nullptr;
        }
        town->autorelease();
        // What the town starts once its data has come, which this one never asks for: the
        // walkers' notices run and leave the list each frame instead of piling up in it.
        town->schedule(VANTOR_SCHEDULE_SELECTOR(TownLayer::runNotices));
        return town;
    }
    void getTownDataRequest() override {}
};

AvatarPartList benchLook() {
    AvatarPartList parts;
    for (int n : {3, 1, 2, 4, 10, 11}) parts.insert(n);
    return parts;
}

void BM_PrepareCacheHit(benchmark::State& state) {
    Setting setting;
    setting.writePartPictures();
    Mesh2DAppModel::prepare(1, 1, benchLook(), nullptr);
    vantor::Director::getInstance()->advance(3.f / 60.f);
    for (auto _ : state) {
        if (!Mesh2DAppModel::prepare(1, 1, benchLook(), nullptr)) {
            state.SkipWithError("the cache did not hold the look");
            return;
        }
    }
    state.counters["look"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PrepareRedraw(benchmark::State& state) {
    Setting setting;
    vantor::Renderer::instance().reset();
    vantor::RefPtr<vantor::GLView> view(vantor::GLView::createOffscreen("avatar bench", vantor::Size(64, 64)));
    vantor::AutoreleasePool::instance().drain();
    setting.writePartPictures();
    const std::string back = setting.root + AvatarComposition::folderPath(AvatarComposition::kUserBase, 1) +
                             AvatarComposition::kBackTexture;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(back, ec);
        bool ready = false;
        Mesh2DAppModel::prepare(1, 1, benchLook(), [&](vantor::RenderTexture*, const std::string&) { ready = true; });
        for (int i = 0; i < 5 && !ready; ++i) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
        if (!ready) {
            state.SkipWithError("no answer");
            return;
        }
    }
    state.counters["look"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["gl"] = view && vantor::Renderer::instance().hasGLContext() ? 1 : 0;
    vantor::Director::resetInstance();
    view.reset();
    vantor::AutoreleasePool::instance().drain();
    vantor::Renderer::instance().reset();
}

// Walks an avatar from where it stands to the other end of its line and back, forever.
void walkAcross(Mesh2DAppModel* m, int i) {
    const float y = -0.6f + 0.025f * static_cast<float>(i);
    const vantor::Vec2 here = m->getNowPoint();
    const vantor::Vec2 there(here.x < 0 ? 0.9f : -0.9f, y + (here.x < 0 ? 0.3f : 0.f));
    QelVector<int> indexes, zorders;
    QelVector<vantor::Vec2> points;
    indexes.insert(m->getNowIndex());
    indexes.insert(m->getNowIndex() == 0 ? 1 : 0);
    points.insert(here);
    points.insert(there);
    zorders.insert(m->getLocalZOrder());
    zorders.insert(1000 + i);
    m->setTargetIndexList(indexes);
    m->setTargetPointList(points);
    m->setTargetZorderList(zorders);
    m->moveStart();
}

void BM_WalkingAvatars(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Setting setting;
    setting.writeModelSet();
    vantor::Scene* scene = vantor::Scene::create();
    vantor::Director::getInstance()->runWithScene(scene);
    TownLayer* town = BenchTown::create();
    scene->addChild(town);
    vantor::Director* director = vantor::Director::getInstance();
    // What a frame of the town allocates without avatars, to tell the avatars' part.
    for (int i = 0; i < 30; ++i) director->mainLoop(1.f / 60.f);
    size_t mark = gAllocations.load();
    director->mainLoop(1.f / 60.f);
    const size_t withoutAvatars = gAllocations.load() - mark;
    std::vector<Mesh2DAppModel*> avatars;
    for (int i = 0; i < count; ++i) {
        setting.writeUserTextures(i + 1);
        Mesh2DAppModel* m = Mesh2DAppModel::create();
        town->addChild(m);
        m->setup(i + 1, "bench", "forward1", 0.35f, Mesh2DAppModel::kTownOwner);
        m->setMotion("pause");
        m->setNowPoint(vantor::Vec2(-0.9f + 0.03f * static_cast<float>(i), -0.6f + 0.025f * static_cast<float>(i)));
        m->setLocalZOrder(1000 + i);
        m->setMatrix(0.35f);
        if (!m->hasModel()) {
            state.SkipWithError("the model set did not load");
            return;
        }
        walkAcross(m, i);
        avatars.push_back(m);
    }
    mesh2d::testsupport::GLRecorder gl;
    gl.setRecording(false);
    // Returns what the engine's frame allocated; new routes (the owner's part) come after it.
    auto frame = [&] {
        gNow += 16;
        const size_t before = gAllocations.load();
        director->mainLoop(1.f / 60.f);
        const size_t allocated = gAllocations.load() - before;
        for (int i = 0; i < count; ++i) {
            if (!avatars[static_cast<size_t>(i)]->isMoving()) walkAcross(avatars[static_cast<size_t>(i)], i);
        }
        return allocated;
    };
    // Warm up, then one frame on the leg: every avatar started a walk a frame ago.
    for (int i = 0; i < 120; ++i) frame();
    for (int i = 0; i < count; ++i) walkAcross(avatars[static_cast<size_t>(i)], i);
    frame();
    mark = gAllocations.load();
    director->mainLoop(1.f / 60.f);
    const size_t onTheLeg = gAllocations.load() - mark;

    int vertices = 0;
    if (mesh2d::Mesh2DModelOpenGL* model = avatars[0]->getCurrentModel()) vertices = benchcal::drawnVertices(*model);

    gl.resetTotal();
    const size_t start = gAllocations.load();
    size_t mostInAFrame = 0;
    const double began = benchcal::threadCpuMicros();
    for (auto _ : state) mostInAFrame = std::max(mostInAFrame, frame());
    const double micros = benchcal::threadCpuMicros() - began;
    const double avatarFrames = static_cast<double>(state.iterations()) * count;
    gWalkingMicros.emplace_back(count, micros / avatarFrames);
    state.counters["vertex"] = benchmark::Counter(
        static_cast<double>(count) * vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["avatar_frame"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["gl_calls_per_avatar"] = static_cast<double>(gl.total()) / avatarFrames;
    state.counters["allocs_per_avatar_frame"] = static_cast<double>(gAllocations.load() - start) / avatarFrames;
    state.counters["frame_allocs_max"] = static_cast<double>(mostInAFrame);
    state.counters["allocs_on_the_leg"] = static_cast<double>(onTheLeg) - static_cast<double>(withoutAvatars);
    state.counters["town_frame_allocs"] = static_cast<double>(withoutAvatars);
}

void BM_AvatarSetup(benchmark::State& state) {
    const bool another = state.range(0) != 0;
    Setting setting;
    setting.writeModelSet();
    setting.writeUserTextures(1);
    setting.writeUserTextures(2);
    vantor::Scene* scene = vantor::Scene::create();
    vantor::Director* director = vantor::Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(1.f / 60.f);
    auto show = [&](int id) {
        Mesh2DAppModel* m = Mesh2DAppModel::create();
        scene->addChild(m);
        m->setup(id, "bench", "forward1", 0.35f, "bench");
        return m;
    };
    Mesh2DAppModel* kept = nullptr;
    size_t firstAvatar = 0, perAvatar = 0;
    if (another) {
        const size_t before = gRuntimeAllocator.live;
        kept = show(1);
        const size_t one = gRuntimeAllocator.live;
        Mesh2DAppModel* second = show(2);
        firstAvatar = one - before;
        perAvatar = gRuntimeAllocator.live - one;
        if (!kept->hasModel() || !second->hasModel()) {
            state.SkipWithError("the model set did not load");
            return;
        }
        second->removeFromParent();
    }
    for (auto _ : state) {
        Mesh2DAppModel* m = show(2);
        if (!m->hasModel()) {
            state.SkipWithError("the model set did not load");
            return;
        }
        m->removeFromParent();
    }
    const auto rate = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["avatar_setup"] = benchmark::Counter(1, rate);
    state.counters["facing_load"] = benchmark::Counter(4, rate);
    if (another) {
        state.counters["runtime_bytes_first_avatar"] = static_cast<double>(firstAvatar);
        state.counters["runtime_bytes_per_avatar"] = static_cast<double>(perAvatar);
    }
    if (kept) kept->removeFromParent();
}

}  // namespace

BENCHMARK(BM_PrepareCacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareRedraw)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WalkingAvatars)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AvatarSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double one = 0, fifty = 0;
    for (const auto& [count, micros] : gWalkingMicros) {
        if (count == 1) one = micros;
        if (count == 50) fifty = micros;
    }
    if (one > 0 && fifty > 0) {
        std::printf("per-avatar cost of walking avatars, 50 against 1: %.3f (%.2f us against %.2f us)\n", fifty / one,
                    fifty, one);
    }
    return 0;
}
