// The friend page's layout, on one core:
//
//   BM_FriendCalcScroll/N   FriendScrollLayer::calcScroll over N mutual friends (follow and
//                           followed lists of N each, every row made) and 50 recommended
//                           players, as every addFriend, removeFriend and recommendation
//                           reply pays it: calc_us per call, row_ns per friend (thread CPU time). Goal: near
//                           linear, 1,000 friends within 6 times the cost of 200.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameBench.h"
#include "2d/Scene.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "image/Image.h"
#include "image/TextureCache.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"

namespace {

using json11::Json;

class Setting : public GameBenchSetting {
public:
    Setting() : GameBenchSetting(GameBenchOptions("friend").withoutAssets().withFakeHttp("http://game.test/")) {}
};

Json user(int id) {
    // Names in an order unlike the ids, so the sort has work to do.
    return Json(Json::object{{"user_master_id", id},
                             {"user_name", "user" + std::to_string((id * 7919) % 100003)},
                             {"comment", "よろしくお願いします"},
                             {"relations", "friend"}});
}

void BM_FriendCalcScroll(benchmark::State& state) {
    const int friends = static_cast<int>(state.range(0));
    Setting setting;
    Json::array both;
    for (int i = 1; i <= friends; ++i) both.push_back(user(i));
    Json::object recommended;
    for (int i = 0; i < 50; ++i) recommended[std::to_string(i)] = user(100000 + i);
    // The recommendation block's thumbnail comes from the cache, as after the first call.
    vantor::Image image;
    const std::vector<unsigned char> pixel(4 * 4 * 4, 200);
    image.initWithRawData(pixel.data(), pixel.size(), 4, 4, false);
    vantor::TextureCache::instance().addImage(&image, MediaTextureKey::avatar(100000));

    vantor::RefPtr<FriendScrollLayer> page(FriendScrollLayer::create());
    setting.scene->addChild(page.get());
    page->getFriendRecommendCallback(Json(Json::object{{"error_message", ""}, {"friend_recommend_list", recommended}}).dump());
    page->addFriend(Json(both), Json(both));  // makes every row once
    if (static_cast<int>(page->getFriendRows().size()) != friends) state.SkipWithError("rows missing");

    // Thread CPU time (threadCpuMicros).
    double micros = 0;
    for (auto _ : state) {
        const double start = threadCpuMicros();
        page->calcScroll();
        micros += threadCpuMicros() - start;
    }
    state.counters["calc_us"] = benchmark::Counter(micros, benchmark::Counter::kAvgIterations);
    state.counters["row_ns"] = benchmark::Counter(micros * 1000.0 / friends, benchmark::Counter::kAvgIterations);
    page->removeFromParent();
}
BENCHMARK(BM_FriendCalcScroll)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
