// The thread detail's poll, on one core (the thread's CPU time), with fixed-height reply blocks (one short comment
// each, the placeholder pictures; label metrics of the engine's fake font, so the detail's
// own work is measured). N is the number of replies of the post.
//
//   BM_SteadyPoll/N   one "get_thread_reply" record whose N replies are all shown already
//                     (the 5 s poll of a quiet post), from the text as it arrives:
//                     record_us per record and us_per_reply (record_us / N).
//   BM_NewReply/N     the same record with one reply more than is shown (someone replied),
//                     the new block taken out again between iterations, outside the timing:
//                     the same two counters.
//   BM_FirstBuild/N   the first record of a freshly opened detail: every block built and
//                     laid out: build_us per record and us_per_reply.
//   Goal: a flat us_per_reply as N grows from 10 to 1,000 (a set lookup per known reply,
//   each block's numeric id read once, one merge and one stacking pass per record).
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "GameBench.h"
#include "2d/Scene.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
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
    Setting() : GameBenchSetting(GameBenchOptions("thread-reply").withFirstFrame()) {}
    /// A detail of post 40 in the scene, entered.
    ThreadReplyLayer* open() {
        ThreadReplyLayer* detail = ThreadReplyLayer::create(100, "40", false, QelVector<int>(), [] {});
        scene->addChild(detail);
        return detail;
    }
};

Json reply(long long id) {
    return Json(Json::object{{"write_reply_id", std::to_string(id)},
                             {"user_name", "はる"},
                             {"write_reply_images", Json::array{}},
                             {"comment", "ようこそ"},
                             {"user_master_id", 8},
                             {"insert_date", "2015-03-07 09:05:00"},
                             {"url_list", ""},
                             {"url_index_list", ""}});
}

// The record text of post 40 with replies 1001..1000 + n, oldest first as the server sends them.
std::string record(int n) {
    Json::array all;
    for (long long id = 1001; id <= 1000 + n; ++id) all.push_back(reply(id));
    const Json post(Json::object{{"write_thread_id", "40"},
                                 {"user_name", "ゆき"},
                                 {"comment", "こんにちは"},
                                 {"write_thread_images", Json::array{}},
                                 {"reply_count", n},
                                 {"like_count", 2},
                                 {"user_master_id", 7},
                                 {"insert_date", "2015-03-07 09:05:00"},
                                 {"like_sended", false},
                                 {"url_list", ""},
                                 {"url_index_list", ""}});
    return Json(Json::object{{"write_thread", post}, {"all_reply", all}}).dump();
}

void report(benchmark::State& state, const char* name, double total, int n) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters[name] = total / iterations;
    state.counters["us_per_reply"] = total / iterations / n;
}

void BM_SteadyPoll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setting setting;
    ThreadReplyLayer* detail = setting.open();
    const std::string text = record(n);
    detail->receiveGetThreadReply(text);
    double total = 0;
    for (auto _ : state) {
        const double start = threadCpuMicros();
        detail->receiveGetThreadReply(text);
        total += threadCpuMicros() - start;
    }
    report(state, "record_us", total, n);
}

void BM_NewReply(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setting setting;
    ThreadReplyLayer* detail = setting.open();
    detail->receiveGetThreadReply(record(n));
    const std::string text = record(n + 1);
    const std::string newest = std::to_string(1000 + n + 1);
    double total = 0;
    for (auto _ : state) {
        const double start = threadCpuMicros();
        detail->receiveGetThreadReply(text);
        total += threadCpuMicros() - start;
        state.PauseTiming();
        detail->removeWriteReplyFromDisplay(newest);
        vantor::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    report(state, "record_us", total, n);
}

void BM_FirstBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setting setting;
    const std::string text = record(n);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ThreadReplyLayer* detail = setting.open();
        state.ResumeTiming();
        const double start = threadCpuMicros();
        detail->receiveGetThreadReply(text);
        total += threadCpuMicros() - start;
        state.PauseTiming();
        detail->removeFromParent();
        vantor::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    report(state, "build_us", total, n);
}

} // namespace

BENCHMARK(BM_SteadyPoll)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewReply)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstBuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
