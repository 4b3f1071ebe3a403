// The post block and the writer, on one core, with the real fonts (FreeType through
// fontconfig, the Japanese face), so that the labels' own layout is in the figures:
//
//   BM_PostBlock/plain   one block of a short comment, no links, no media: block_us per
//                        block built (setBlock) and laid out. Goal: under 800 us.
//   BM_PostBlock/worst   200 Japanese characters, three links, six media (five tiles and
//                        the "他1件" overlay): block_us, and ratio_to_plain, its cost over
//                        the plain block's measured in the same run.
//   BM_WriterKeystroke   the writer's layout pass for one typed character (text change,
//                        post button, tiles, label, container), with six attachments and a
//                        text growing to 200 characters: keystroke_us per character.
// The fetches the blocks queue are dropped between iterations, outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "GameBench.h"
#include "2d/Scene.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"
#include "ui/EditBox.h"

namespace {

namespace fs = std::filesystem;
using json11::Json;
using Block = ThreadScrollLayer::CommentBlockSprite;

class Setting : public GameBenchSetting {
public:
    Setting() : GameBenchSetting(GameBenchOptions("post").withRealFonts().withHost("http://127.0.0.1:9/").withFirstFrame()) {}
};

std::string japanese(int characters) {
    static const char* const kana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "町", "広", "場"};
    std::string out;
    for (int i = 0; i < characters; ++i) out += kana[i % 13];
    return out;
}

Json plainPost() {
    return Json(Json::object{{"write_thread_id", "100"}, {"user_name", "ゆき"}, {"comment", "こんにちは、広場で会いましょう"},
                             {"write_thread_images", Json::array{}}, {"reply_count", 2}, {"like_count", 3},
                             {"user_master_id", 7}, {"insert_date", "2015-03-07 09:05:00"}, {"like_sended", false},
                             {"reply_user_master_ids", Json::object{{"0", 8}, {"1", 9}}}, {"url_list", ""},
                             {"url_index_list", ""}});
}

Json worstPost() {
    Json::array media;
    for (int i = 0; i < 6; ++i) {
        media.push_back(Json::object{{"type", i % 2 ? "movie" : "picture"},
                                     {"upload_image_reference_id", std::to_string(10 + i)},
                                     {"write_thread_image_id", std::to_string(50 + i)}});
    }
    Json::object p = plainPost().object_items();
    p["comment"] = japanese(200);
    p["write_thread_images"] = media;
    p["url_list"] = "https://a.example/1,https://b.example/2,https://c.example/3";
    p["url_index_list"] = "0-18,20-38,40-58";
    return Json(p);
}

double micros(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One block built and laid out, microseconds per block over the iterations.
double blockCost(benchmark::State* state, Setting& setting, const Json& post, int rounds) {
    vantor::Node* parent = vantor::Node::create();
    setting.scene->addChild(parent);
    double total = 0;
    int n = 0;
    auto once = [&] {
        const auto start = std::chrono::steady_clock::now();
        Block* block = Block::create();
        parent->addChild(block);
        block->setBlock(post, [](vantor::Ref*) {}, nullptr, false, QelVector<int>());
        total += micros(start);
        ++n;
        parent->removeAllChildren();
        HttpConnectNew::resetQueue();
        vantor::AutoreleasePool::instance().drain();
    };
    if (state != nullptr) {
        for (auto _ : *state) once();
    } else {
        for (int i = 0; i < rounds; ++i) once();
    }
    parent->removeFromParent();
    return total / n;
}

void BM_PostBlock(benchmark::State& state) {
    Setting setting;
    const bool worst = state.range(0) == 1;
    if (worst) blockCost(nullptr, setting, plainPost(), 100);  // warm the caches first
    const double plain = worst ? blockCost(nullptr, setting, plainPost(), 1000) : 0;
    const double cost = blockCost(&state, setting, worst ? worstPost() : plainPost(), 0);
    state.counters["block_us"] = cost;
    if (worst) state.counters["ratio_to_plain"] = cost / plain;
    state.SetLabel(worst ? "worst" : "plain");
}

void BM_WriterKeystroke(benchmark::State& state) {
    Setting setting;
    ThreadWriteLayer* writer = ThreadWriteLayer::createForCreateWriteThread(1);
    setting.scene->addChild(writer);
    for (int i = 0; i < 6; ++i) {
        writer->onUploadSuccess(R"({"upload_success": true, "upload_image_reference_id": ")" + std::to_string(20 + i) + "\"}", i % 2);
    }
    vantor::EditBox* box = writer->getEditBox();
    std::string text;
    double total = 0;
    for (auto _ : state) {
        if (text.size() >= 600) text.clear();  // 200 characters of three bytes
        text += "あ";
        box->setText(text);
        const auto start = std::chrono::steady_clock::now();
        writer->editBoxTextChanged(box, text);
        total += micros(start);
        state.PauseTiming();
        HttpConnectNew::resetQueue();
        state.ResumeTiming();
    }
    state.counters["keystroke_us"] = total / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_PostBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriterKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
