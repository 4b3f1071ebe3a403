// The block list's rows over 10,000 records, on one core (thread CPU time):
//
//   BM_NgUserSort/c         the date sort alone, per record (c 0 OLDEST_FIRST, 1 NEWEST_FIRST):
//                           sort_ns_per_record.
//   BM_NgUserFirstBuild     a new list entering the scene: the sort, the view and the first
//                           window of rows: build_us, rows_alive.
//   BM_NgUserScroll/s       the view moved by one view height and a bit (1100) per step from
//                           where the list stands (s 0: the top, 1: the middle, 2: near the
//                           end): made and destroyed rows per view height scrolled and the cost
//                           per view height. Goal: at most 3n + 1 = 40 rows alive and a flat
//                           cost per view height wherever the list stands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameBench.h"
#include "2d/Scene.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellData.h"
#include "Scene/Common/Layer/NgUserList/NgUserScrollLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "image/TextureCache.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"

namespace {

constexpr int kRecords = 10000;

class Setting : public GameBenchSetting {
public:
    Setting() : GameBenchSetting(GameBenchOptions("ng-user").withFakeHttp("http://game.test/")) {}
};

// Records whose dates come in an order unlike their index, so the sort has work to do.
std::vector<NgUserCellData*> makeRecords() {
    std::vector<NgUserCellData*> records;
    for (int i = 0; i < kRecords; ++i) {
        const int k = (i * 7919) % 100003;
        char date[32];
        std::snprintf(date, sizeof date, "20%02d-%02d-%02d %02d:%02d:00", 10 + k % 17, 1 + k % 12, 1 + k % 28, k % 24, k % 60);
        NgUserCellData* r = NgUserCellData::create();
        r->setToUserMasterId(std::to_string(i + 1));
        r->setNgUserName("user" + std::to_string(k));
        r->setLastUpdateDate(date);
        records.push_back(r);
    }
    return records;
}

void BM_NgUserSort(benchmark::State& state) {
    Setting setting;
    std::vector<vantor::RefPtr<NgUserCellData>> keep;
    std::vector<NgUserCellData*> records = makeRecords();
    for (NgUserCellData* r : records) keep.emplace_back(r);
    const auto less =
        NgUserScrollLayer::getSortAlgorithmBySortCondition(static_cast<NgUserScrollLayer::SortCondition>(state.range(0)));
    double micros = 0;
    for (auto _ : state) {
        std::vector<NgUserCellData*> copy = records;
        const double start = threadCpuMicros();
        std::sort(copy.begin(), copy.end(), less);
        micros += threadCpuMicros() - start;
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["sort_ns_per_record"] = benchmark::Counter(micros * 1000.0 / kRecords, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NgUserSort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NgUserFirstBuild(benchmark::State& state) {
    Setting setting;
    std::vector<vantor::RefPtr<NgUserCellData>> keep;
    std::vector<NgUserCellData*> records = makeRecords();
    for (NgUserCellData* r : records) keep.emplace_back(r);
    double micros = 0;
    size_t alive = 0;
    for (auto _ : state) {
        const double start = threadCpuMicros();
        NgUserScrollLayer* list = NgUserScrollLayer::create(records, nullptr);
        setting.scene->addChild(list);
        micros += threadCpuMicros() - start;
        alive = list->rowIndexes().size();
        list->removeFromParent();
        vantor::AutoreleasePool::instance().drain();
        HttpConnectNew::resetQueue();
    }
    state.counters["build_us"] = benchmark::Counter(micros, benchmark::Counter::kAvgIterations);
    state.counters["rows_alive"] = static_cast<double>(alive);
}
BENCHMARK(BM_NgUserFirstBuild)->Unit(benchmark::kMicrosecond);

void BM_NgUserScroll(benchmark::State& state) {
    Setting setting;
    std::vector<vantor::RefPtr<NgUserCellData>> keep;
    std::vector<NgUserCellData*> records = makeRecords();
    for (NgUserCellData* r : records) keep.emplace_back(r);
    vantor::RefPtr<NgUserScrollLayer> list(NgUserScrollLayer::create(records, nullptr));
    setting.scene->addChild(list.get());
    vantor::ScrollView* view = list->getScrollView();
    const float top = view->getContentOffset().y;  // the first record at the top
    const float span = -top;                          // from the top to the end
    const float from = top + span * static_cast<float>(state.range(0)) * 0.45f;
    constexpr float kStep = 1100.f;                   // a little more than one view height
    constexpr int kSteps = 20;
    view->setContentOffset(vantor::Vec2(0, from), false);
    double micros = 0;
    long made = 0, destroyed = 0, heights = 0;
    size_t maxAlive = 0;
    for (auto _ : state) {
        const int made0 = list->rowsMade(), destroyed0 = list->rowsDestroyed();
        const double start = threadCpuMicros();
        // Toward the end and back to where it started.
        for (int i = 1; i <= kSteps; ++i) view->setContentOffset(vantor::Vec2(0, from + kStep * i), false);
        for (int i = kSteps - 1; i >= 0; --i) view->setContentOffset(vantor::Vec2(0, from + kStep * i), false);
        micros += threadCpuMicros() - start;
        made += list->rowsMade() - made0;
        destroyed += list->rowsDestroyed() - destroyed0;
        heights += 2 * kSteps;
        maxAlive = std::max(maxAlive, list->rowIndexes().size());
        HttpConnectNew::resetQueue();
    }
    state.counters["us_per_view_height"] = benchmark::Counter(micros / static_cast<double>(heights));
    state.counters["made_per_view_height"] = benchmark::Counter(static_cast<double>(made) / static_cast<double>(heights));
    state.counters["destroyed_per_view_height"] =
        benchmark::Counter(static_cast<double>(destroyed) / static_cast<double>(heights));
    state.counters["rows_alive_max"] = static_cast<double>(maxAlive);
    list->removeFromParent();
}
BENCHMARK(BM_NgUserScroll)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
