// The notification list built from a reply of 50 and of 500 notices, on one core (thread
// CPU time), with the placeholder pictures its rows load:
//
//   BM_NotificationListReply/n   the screen's reply handler: the JSON parsed, the scroll
//                                layer and every row made and entered (labels laid out,
//                                thumbnails asked for): us_per_row, and the avatar thumbnail
//                                requests it leaves queued, in all and per row.
// Every row is built at once and every row asks for its sender's thumbnail, so both the
// cost and the queue grow with the notices; the figures say by how much.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "GameBench.h"
#include "2d/Scene.h"
#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "image/TextureCache.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"

namespace {

class Setting : public GameBenchSetting {
public:
    Setting() : GameBenchSetting(GameBenchOptions("notice").withFakeHttp("http://game.test/")) {}
};

// A reply of n notices from n different senders, oldest first, as the server words them.
std::string reply(int n) {
    json11::Json::object list;
    for (int i = 0; i < n; ++i) {
        list[std::to_string(i)] = json11::Json::object{
            {"notification_list_id", std::to_string(1000 + i)},
            {"from_user_master_id", std::to_string(100 + i)},
            {"type", i % 3 == 0 ? "thread_like" : "thread_comment"},
            {"comment", "ユーザー" + std::to_string(i) + "さんがあなたの投稿にコメントしました"},
            {"date_text", std::to_string(1 + i % 59) + "分前"},
            {"id1", 1 + i % 40},
            {"id2", 1 + i % 6},
            {"id3", 0},
            {"text1", "Square board"},
            {"text2", ""},
            {"text3", ""}};
    }
    return json11::Json(json11::Json::object{{"error_message", ""}, {"notification_list", list}}).dump();
}

size_t thumbnailsQueued() {
    size_t n = 0;
    for (HttpConnectNew::Request* r : HttpConnectNew::getRequestList())
        if (r->getRequestTag() == HttpConnectNew::TAG_THUMBNAIL) ++n;
    return n;
}

void BM_NotificationListReply(benchmark::State& state) {
    Setting setting;
    const int n = static_cast<int>(state.range(0));
    const std::string text = reply(n);
    double micros = 0;
    size_t queued = 0;
    for (auto _ : state) {
        NotificationListLayer* screen = NotificationListLayer::create();
        setting.scene->addChild(screen);
        HttpConnectNew::resetQueue();  // the list request: not what is measured
        const double start = threadCpuMicros();
        screen->getNotificationListCallback(text);
        micros += threadCpuMicros() - start;
        queued = thumbnailsQueued();
        screen->removeFromParent();
        vantor::AutoreleasePool::instance().drain();
        HttpConnectNew::resetQueue();
    }
    state.counters["us_per_row"] = benchmark::Counter(micros / n, benchmark::Counter::kAvgIterations);
    state.counters["thumbnails_queued"] = static_cast<double>(queued);
    state.counters["thumbnails_per_row"] = static_cast<double>(queued) / n;
}
BENCHMARK(BM_NotificationListReply)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
