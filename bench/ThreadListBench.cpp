// The board's hot paths, on one core, with fixed-height post blocks (one short comment
// each, the placeholder pictures; label metrics of the engine's fake font, so the list's
// own work is measured):
//
//   BM_SteadyPoll/N     one 20-post "get_write_thread" reply whose posts are all shown
//                       already (the 5 s poll on a quiet board) with N posts shown:
//                       reply_us per reply and us_per_shown_post (reply_us / N).
//   BM_NewPosts/N       one reply of 20 posts that are all new (a busy board or a page
//                       back) with N shown: the same two counters. The new blocks are taken
//                       out again between iterations, outside the timing.
//   BM_DidScroll/N      the scroll handler (collapse of the panel's top area, paging test,
//                       read band) with N shown, every post read already: scroll_us per
//                       event and us_per_shown_post.
//   Goal of all three: a flat us_per_shown_post or better as N grows from 50 to 5,000.
//   BM_AddAlreadyRead   1,000 distinct ids added to the read marks on the real store (a
//                       SQLite file, each save committed): us_first_500 and us_last_500 per
//                       addition, bytes_first_500 and bytes_last_500 the text written per
//                       addition. Goal: flat after 500.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "GameBench.h"
#include "2d/Scene.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "json11.hpp"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"

namespace {

namespace fs = std::filesystem;
using json11::Json;

class Setting : public GameBenchSetting {
public:
    Setting() : GameBenchSetting(GameBenchOptions("thread").withFirstFrame()) {}
};

Json post(long long id) {
    return Json(Json::object{{"write_thread_id", std::to_string(id)},
                             {"user_name", "ゆき"},
                             {"comment", "こんにちは"},
                             {"reply_count", 0},
                             {"like_count", 0},
                             {"user_master_id", 7},
                             {"insert_date", "2015-03-07 09:05:00"}});
}

// Posts first..first + count - 1, newest first as the server sends them.
Json page(long long first, int count) {
    Json::array out;
    for (long long id = first + count - 1; id >= first; --id) out.push_back(post(id));
    return Json(out);
}

// The list of a board panel (lower edge 200) showing posts 100001..100000 + n, filled
// page by page.
ThreadScrollLayer* filledList(Setting& setting, int n) {
    ThreadListLayer* panel = ThreadListLayer::create(1, "bench");
    setting.scene->addChild(panel);
    ThreadScrollLayer* list = panel->getThreadScrollLayer();
    for (int done = 0; done < n; done += 20) list->setScroll(page(100001 + done, std::min(20, n - done)), "");
    return list;
}

double micros(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, const char* name, double total, double perIteration) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters[name] = total / iterations;
    state.counters["us_per_shown_post"] = total / iterations / perIteration;
}

void BM_SteadyPoll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setting setting;
    ThreadScrollLayer* list = filledList(setting, n);
    const Json newest = page(100001 + n - 20, 20);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list->setScroll(newest, "");
        total += micros(start);
    }
    report(state, "reply_us", total, n);
}

void BM_NewPosts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setting setting;
    ThreadScrollLayer* list = filledList(setting, n);
    const Json fresh = page(1, 20);  // older than every shown post, as a page back brings them
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list->setScroll(fresh, "");
        total += micros(start);
        state.PauseTiming();
        for (int id = 1; id <= 20; ++id) list->removeThreadFromDisplay(std::to_string(id));
        vantor::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    report(state, "reply_us", total, n);
}

void BM_DidScroll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setting setting;
    ThreadScrollLayer* list = filledList(setting, n);
    vantor::ScrollView* view = list->getScrollView();
    // Half way down, and every post read, so the handler does its steady work.
    const float middle = (view->getViewSize().height - static_cast<float>(list->getContentHeight())) / 2;
    for (auto* block : list->getBlocks()) block->_is_already_read = true;
    view->setContentOffset(vantor::Vec2(0, middle));
    float step = 1;
    double total = 0;
    for (auto _ : state) {
        view->getContainer()->setPositionY(middle + step);  // the offset, without the notice
        step = -step;
        const auto start = std::chrono::steady_clock::now();
        list->scrollViewDidScroll(view);
        total += micros(start);
    }
    report(state, "scroll_us", total, n);
}

void BM_AddAlreadyRead(benchmark::State& state) {
    Setting setting;
    double firstUs = 0, lastUs = 0, firstBytes = 0, lastBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SaveData::deleteValueForKey(AlreadyReadThreadStorage::kSaveKey);
        AlreadyReadThreadStorage::resetInstance();
        AlreadyReadThreadStorage* marks = AlreadyReadThreadStorage::getInstance();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            const auto start = std::chrono::steady_clock::now();
            marks->addAlreadyRead(std::to_string(1000000 + i));
            const double us = micros(start);
            const double bytes = static_cast<double>(SaveData::loadString(AlreadyReadThreadStorage::kSaveKey).size());
            (i < 500 ? firstUs : lastUs) += us;
            (i < 500 ? firstBytes : lastBytes) += bytes;
        }
    }
    const double additions = 500.0 * static_cast<double>(state.iterations());
    state.counters["us_first_500"] = firstUs / additions;
    state.counters["us_last_500"] = lastUs / additions;
    state.counters["bytes_first_500"] = firstBytes / additions;
    state.counters["bytes_last_500"] = lastBytes / additions;
}

} // namespace

BENCHMARK(BM_SteadyPoll)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewPosts)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DidScroll)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddAlreadyRead)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
