// The town's hot paths, on one core:
//
//   BM_RouteGraphBuild/N    building the route graph of a grid town of N points (about
//                           2N connections) from the cached edge and weight vectors;
//   BM_RouteSearch/N        one search on that graph, corner to far corner (the longest
//                           route of the grid);
//   BM_CalculateRoute/N     TownLayer::calculateRoute, corner to far corner, as every tap,
//                           relayed move and NPC walk pays it: first_route_us for the first
//                           search of a town (the graph is built then), route_us for the
//                           later ones. Goal: under 100 us at 1,000 points.
//   BM_TownCommand/N        one relayed "move" (route search, target lists, walk start)
//                           and one "motion" run through the incoming queue with N players
//                           shown; command_us is the cost of one command.
//   BM_QueueBacklog         not a timing: 50 players who each move every 2 s send 25
//                           commands a second, and the layer runs one incoming command per
//                           0.1 s tick. Over 60 s of simulated time the counters say how many
//                           commands wait (backlog) and how many seconds behind the town
//                           shows the last move (behind_s).
//   BM_TownFrame            one frame of the engine's loop over a town with 50 walking
//                           players (names, balloons) and 20 NPCs, GL calls recorded and not
//                           executed: frame_us per frame. Goal: under 3 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AvatarBenchModel.h"
#include "MeshRuntimeSetting.h"
#include "Mesh2D.h"
#include "Scene/Home/Layer/Town/TownCommand.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/Layer/Town/TownRoute.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "framework/Mesh2DFramework.h"
#include "image/Image.h"
#include "image/TextureCache.h"
#include "mesh2d_app/AvatarComposition.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "mesh2d_app/Mesh2DAppNpcModel.h"
#include "mesh2d_platform/PlatformManager.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "support/GLRecorder.h"
#include "text/Fonts.h"
#include "util/UtSystem.h"

namespace {

namespace fs = std::filesystem;

// Runs fn once per iteration and sets counter to its mean wall time in microseconds,
// divided by perIteration (the items one call handles).
template <class Fn>
void timePerItem(benchmark::State& state, const char* counter, double perIteration, Fn fn) {
    double micros = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters[counter] = benchmark::Counter(micros / perIteration, benchmark::Counter::kAvgIterations);
}

int64_t gNow = 1000000;
int64_t benchClock() { return gNow; }

// A town layer whose map is a side x side grid, every point joined to its right and
// lower neighbours, that asks the server for nothing.
class GridTown : public TownLayer {
public:
    static GridTown* create(int side, float spacing) {
        auto* town = new GridTown();
        town->init();
        town->autorelease();
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) town->points.insert(vantor::Vec2(100 + c * spacing, 100 + r * spacing));
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const int p = r * side + c;
                if (c + 1 < side) town->connections.insert({p, p + 1});
                if (r + 1 < side) town->connections.insert({p, p + side});
            }
        return town;
    }
    void getTownDataRequest() override {}
    std::vector<townroute::Edge> edges() const {
        std::vector<townroute::Edge> out;
        for (const auto& c : connections) out.push_back(c);
        return out;
    }
};

int sideFor(int points) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(points)))); }

bool writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

bool writePng(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b;
    fs::create_directories(fs::path(path).parent_path());
    vantor::Image image;
    return image.initWithRawData(rgba.data(), rgba.size(), 4, 4, false) && image.saveToFile(path, false);
}

// A writable folder with the avatar model set, a store, and the Mesh2D runtime started.
class Setting : public benchmodel::RuntimeSetting {
public:
    Setting() : RuntimeSetting("/tmp/qm-town-bench-XXXXXX", nullptr, benchClock, true) {
        QelConsoleUtil::setVisibleLog(false);
        SaveData::saveString("user_master_id", "1");
        SaveData::saveInt("max_player_count_index_on_map", 2);
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
    }

    void writeModelSet() {
        const fs::path common = root + "Resources/Mesh2D/common/";
        const std::vector<uint8_t> moc = mesh2d::fixture::writeModelFile(benchmodel::avatarModel(true));
        writeFile(common / "avatar.moc", std::string(moc.begin(), moc.end()));
        writeFile(common / "run.mtn", "$fadein=0\n$fadeout=0\nPARAM_ANGLE_X=-20,-10,0,10,20,10,0,-10\nPARAM_BODY_X=-5,0,5,0\n");
        writeFile(common / "pause.mtn", "$fadein=0\n$fadeout=0\nPARAM_ANGLE_Y=0,2,0,-2\n");
        writeFile(common / "pose.json", R"({"parts_visible": [{"group": [{"id": "PARTS_ARM_A"}, {"id": "PARTS_ARM_B"}]}]})");
        for (const std::string facing : {"forward2", "forward1", "back1", "back2"}) {
            const std::string texture = facing[0] == 'b' ? "back1.512/texture_00.png" : "forward1.512/texture_00.png";
            writeFile(common / (facing + ".512.model.json"),
                      R"({"model": "avatar.moc", "textures": [")" + texture + R"("],
                "motions": {"pause": [{"file": "pause.mtn"}], "run": [{"file": "run.mtn"}]}})");
        }
    }
    void writeTextures(const char* base, int id) {
        const std::string dir = root + AvatarComposition::folderPath(base, id);
        writePng(dir + AvatarComposition::kForwardTexture, 200, 100, 50);
        writePng(dir + AvatarComposition::kBackTexture, 50, 100, 200);
    }

    vantor::Scene* scene = nullptr;
};

void BM_RouteGraphBuild(benchmark::State& state) {
    const int side = sideFor(static_cast<int>(state.range(0)));
    Setting setting;
    GridTown* town = GridTown::create(side, 10);
    const std::vector<townroute::Edge> edges = town->edges();
    const std::vector<int> weights(edges.size(), 1);
    timePerItem(state, "graph_us", 1, [&] {
        townroute::Graph graph = townroute::buildGraph(edges, weights, side * side);
        benchmark::DoNotOptimize(graph);
    });
    state.counters["points"] = side * side;
}

void BM_RouteSearch(benchmark::State& state) {
    const int side = sideFor(static_cast<int>(state.range(0)));
    Setting setting;
    GridTown* town = GridTown::create(side, 10);
    const std::vector<townroute::Edge> edges = town->edges();
    const townroute::Graph graph = townroute::buildGraph(edges, std::vector<int>(edges.size(), 1), side * side);
    int hops = 0;
    timePerItem(state, "search_us", 1, [&] {
        QelVector<int> route;
        townroute::search(graph, 0, side * side - 1, route);
        hops = route.size() - 1;
        benchmark::DoNotOptimize(route);
    });
    state.counters["points"] = side * side;
    state.counters["hops"] = hops;
}

void BM_CalculateRoute(benchmark::State& state) {
    const int side = sideFor(static_cast<int>(state.range(0)));
    Setting setting;
    GridTown* town = GridTown::create(side, 10);
    setting.scene->addChild(town);
    // The first search of a town also builds its graph; later ones reuse it.
    const auto first = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(town->calculateRoute(0, side * side - 1));
    state.counters["first_route_us"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - first).count();
    timePerItem(state, "route_us", 1, [&] { benchmark::DoNotOptimize(town->calculateRoute(0, side * side - 1)); });
    state.counters["points"] = side * side;
}

void BM_TownCommand(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    Setting setting;
    setting.writeModelSet();
    GridTown* town = GridTown::create(10, 180);
    setting.scene->addChild(town);
    for (int user = 1; user <= players; ++user) {
        setting.writeTextures(AvatarComposition::kUserBase, user);
        town->addModelCallback(user, "player" + std::to_string(user), (user * 7) % 100);
    }
    if (town->getPlayerModels().size() != players) {
        state.SkipWithError("the players were not shown");
        return;
    }
    int n = 0;
    timePerItem(state, "command_us", 2, [&] {
        const int user = 1 + n % players;
        const int goal = (n * 37 + 11) % 100;
        town->receiveTownCommand(TownCommand::toPayload("move:" + std::to_string(user) + ",1," + std::to_string(goal) + ",1"));
        town->execCommand();
        town->receiveTownCommand(TownCommand::toPayload("motion:" + std::to_string(user) + ",1,joy"));
        town->execCommand();
        ++n;
    });
    state.counters["players"] = players;
}

void BM_QueueBacklog(benchmark::State& state) {
    Setting setting;
    constexpr int kPlayers = 50;
    constexpr double kMoveEvery = 2.0, kTick = 0.1, kSeconds = 60.0;
    double backlog = 0, behind = 0, worst = 0;
    for (auto _ : state) {
        GridTown* town = GridTown::create(10, 180);
        setting.scene->addChild(town);
        std::vector<double> sentAt;  // when each queued command arrived, oldest first
        size_t ran = 0;
        const int ticks = static_cast<int>(kSeconds / kTick + 0.5);
        worst = 0;
        for (int t = 0; t < ticks; ++t) {
            const double now = t * kTick;
            // Player p moves on tick p mod 20 of every 2 s period of 20 ticks.
            const int period = static_cast<int>(kMoveEvery / kTick + 0.5);
            for (int p = 0; p < kPlayers; ++p) {
                if (t % period == p % period) {
                    town->receiveTownCommand(TownCommand::toPayload("move:" + std::to_string(100 + p) + ",1,5,1"));
                    sentAt.push_back(now);
                }
            }
            const size_t before = town->getIncomingCommands().size();
            town->update(static_cast<float>(kTick));
            if (town->getIncomingCommands().size() < before) {
                worst = std::max(worst, now - sentAt[ran]);
                ++ran;
            }
        }
        backlog = static_cast<double>(town->getIncomingCommands().size());
        behind = worst;
        town->removeFromParent();
    }
    state.counters["arrivals_per_s"] = kPlayers / kMoveEvery;
    state.counters["drained_per_s"] = 1.0 / kTick;
    state.counters["backlog_after_60s"] = backlog;
    state.counters["behind_s"] = behind;
}

void BM_TownFrame(benchmark::State& state) {
    constexpr int kPlayers = 50, kNpcs = 20, kSide = 10;
    Setting setting;
    setting.writeModelSet();
    GridTown* town = GridTown::create(kSide, 180);
    setting.scene->addChild(town);
    for (int user = 1; user <= kPlayers; ++user) {
        setting.writeTextures(AvatarComposition::kUserBase, user);
        town->addModelCallback(user, "なまえ" + std::to_string(user), (user * 7) % 100);
        town->commentModel(user, "こんにちは！");
    }
    for (int id = 1; id <= kNpcs; ++id) {
        setting.writeTextures(AvatarComposition::kNpcBase, 500 + id);
        town->addModelNpcCallback(500 + id, (id * 13) % 100, 3, false);
    }
    if (town->getPlayerModels().size() != kPlayers || town->getNpcModels().size() != kNpcs) {
        state.SkipWithError("the town was not filled");
        return;
    }
    mesh2d::testsupport::GLRecorder gl;
    gl.setRecording(false);
    vantor::Director* director = vantor::Director::getInstance();
    int n = 0;
    auto frame = [&] {
        gNow += 16;
        director->mainLoop(1.f / 60.f);
        // Players that arrived walk on: a relayed move each.
        for (Mesh2DAppModel* m : town->getPlayerModels()) {
            if (!m->isMoving()) town->moveModel(m->getUserMasterId(), (m->getNowIndex() + 23 + n++) % (kSide * kSide));
        }
    };
    for (int i = 0; i < 120; ++i) frame();
    gl.resetTotal();
    timePerItem(state, "frame_us", 1, frame);
    state.counters["gl_calls_per_frame"] = static_cast<double>(gl.total()) / static_cast<double>(state.iterations());
    state.counters["walking"] = [&] {
        int w = 0;
        for (Mesh2DAppModel* m : town->getPlayerModels()) w += m->isMoving() ? 1 : 0;
        return w;
    }();
}

}  // namespace

BENCHMARK(BM_RouteGraphBuild)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateRoute)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownCommand)->Arg(10)->Arg(30)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueBacklog)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TownFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
