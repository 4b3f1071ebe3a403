// The talk list's and the open room's layouts, on one core, with the fake font metrics
// (the label layout is the engine's, the glyph shaping is left out), the build's placeholder
// pictures, and every avatar thumbnail already in the texture cache (no request is queued):
//
//   BM_RoomPages/N        the open room filled as a reader scrolls up: the first page of 15,
//                         then pages of 10 older messages until N rows are held; each page is
//                         one setScroll (new rows, calcScroll, the read mark).
//                         us_per_added_row is the whole fill divided by N (a row's making
//                         plus its share of the layouts); last_page_us_per_held_row the last
//                         page divided by the N rows it lays out; store_writes_per_page the
//                         read-mark writes. Goal: flat as N grows, under one write per page.
//   BM_RoomRelayout/N     calcScroll(false) over N held rows, as each loaded picture asks for
//                         it: us_per_row.
//   BM_TalkIntoList/N     one "talk" message merged into a talk list of N rooms (merge,
//                         row update, sort, layout): us_per_room. Goal: flat, under 1 us.
//   BM_AreaPages/N        the area chat filled the same way with 100 blocked ids in the town
//                         (see below): us_per_held_row. Goal: flat as N grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"
#include "Scene/Talk/Layer/AreaChat/AreaCommentBlockSprite.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/QelVector.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "image/Image.h"
#include "image/TextureCache.h"
#include "json11.hpp"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"

namespace {

namespace fs = std::filesystem;
using json11::Json;

constexpr int kRoom = 5;
constexpr int kSenders = 8;

double micros(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// A writable folder with a store, the director with a running scene, fake font metrics and
// the senders' thumbnails in the texture cache.
class Setting {
public:
    Setting() {
        char pattern[] = "/tmp/qm-talk-bench-XXXXXX";
        root = std::string(::mkdtemp(pattern)) + "/";
        vantor::FileUtils& files = vantor::FileUtils::instance();
        files.reset();
        files.setWritablePath(root);
        files.setSearchPaths({root, QM_ASSETS_DIR});
        vantor::KeyValueStore::instance().reopen();
        vantor::Director::resetInstance();
        vantor::Director::getInstance()->setFrameSize(720, 1280);
        vantor::Fonts::instance().setFakeMetrics(true);
        QelConsoleUtil::setVisibleLog(false);
        SaveData::saveString("user_master_id", "1");
        vantor::RefPtr<vantor::Image> image(new vantor::Image());
        image->release();
        std::vector<unsigned char> rgba(4 * 4 * 4, 180);
        image->initWithRawData(rgba.data(), rgba.size(), 4, 4, false);
        for (int user = 1; user <= kSenders; ++user) vantor::TextureCache::instance().addImage(image.get(), MediaTextureKey::avatar(user));
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
        // The drawer's chain: the room's parent's parent gives the view height.
        drawer = vantor::Node::create();
        drawer->setPositionY(-30);
        scene->addChild(drawer);
        pages = vantor::Node::create();
        drawer->addChild(pages);
    }
    ~Setting() {
        vantor::Director::resetInstance();
        vantor::AutoreleasePool::instance().drain();
        vantor::TextureCache::instance().reset();
        vantor::Fonts::instance().reset();
        vantor::FileUtils::instance().reset();
        vantor::KeyValueStore::instance().reopen();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    std::string root;
    vantor::Scene* scene = nullptr;
    vantor::Node* drawer = nullptr;
    vantor::Node* pages = nullptr;
};

Json message(int talkNo) {
    return Json(Json::object{{"talk_group_id", kRoom},
                             {"talk_id", std::to_string(100000 + talkNo)},
                             {"talk_no", talkNo},
                             {"user_master_id", 1 + talkNo % kSenders},
                             {"user_name", "ゆき"},
                             {"talk_type", "text"},
                             {"comment", "今日はいい天気だね、また広場で会おう " + std::to_string(talkNo)},
                             {"insert_date", "2026-12-27 10:00:00"},
                             {"url_list", ""},
                             {"url_index_list", ""}});
}

// Messages first..last (talk_no), as one page.
Json page(int first, int last) {
    Json::array out;
    for (int no = first; no <= last; ++no) out.push_back(message(no));
    return Json(out);
}

ChatRoomScrollLayer* openRoom(Setting& setting) {
    ChatRoomScrollLayer* room = ChatRoomScrollLayer::create();
    room->setPosition(vantor::Vec2(720, 125));
    setting.pages->addChild(room);
    room->setTalkGroupId(kRoom);
    // The talk list beside it, as in the drawer, whose row the read mark refreshes.
    TalkScrollLayer* list = TalkScrollLayer::create();
    setting.pages->addChild(list);
    return room;
}

void BM_RoomPages(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    double total = 0;
    double lastPage = 0;
    double pages = 0;
    double writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Setting setting;
        ChatRoomScrollLayer* room = openRoom(setting);
        const std::string key = MessageRule::readMarkKey(kRoom);
        state.ResumeTiming();
        int oldest = rows - 14;
        int lastMark = 0;
        Json next = page(oldest, rows);
        while (true) {
            const auto start = std::chrono::steady_clock::now();
            room->setScroll(next, false);
            lastPage = micros(std::chrono::steady_clock::now() - start);
            total += lastPage;
            pages += 1;
            const int mark = SaveData::loadInt(key.c_str());
            if (mark != lastMark) writes += 1;
            lastMark = mark;
            if (oldest <= 1) break;
            const int from = std::max(1, oldest - 10);
            next = page(from, oldest - 1);
            oldest = from;
        }
        state.PauseTiming();
        setting.scene->removeAllChildren();
        state.ResumeTiming();
    }
    state.counters["us_per_added_row"] = total / static_cast<double>(state.iterations()) / rows;
    state.counters["last_page_us_per_held_row"] = lastPage / rows;
    state.counters["store_writes_per_page"] = writes / pages;
}

void BM_RoomRelayout(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Setting setting;
    ChatRoomScrollLayer* room = openRoom(setting);
    for (int from = 1; from <= rows; from += 100) room->setScroll(page(from, std::min(rows, from + 99)), false);
    double spent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        room->calcScroll(false);
        spent += micros(std::chrono::steady_clock::now() - start);
    }
    state.counters["us_per_row"] = spent / static_cast<double>(state.iterations()) / rows;
}

void BM_TalkIntoList(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Setting setting;
    TalkScrollLayer* list = TalkScrollLayer::create();
    setting.pages->addChild(list);
    std::vector<Json> listed;
    for (int id = 1; id <= rooms; ++id) {
        listed.push_back(Json(Json::object{{"talk_group_id", id},
                                           {"name", "部屋" + std::to_string(id)},
                                           {"is_pair", id % 2 ? "Y" : "N"},
                                           {"number", 3},
                                           {"talk_no", id},
                                           {"talk_type", "text"},
                                           {"comment", "こんにちは"},
                                           {"last_talk_date", "2026-12-" + std::to_string(10 + id % 18) + " 10:00:00"},
                                           {"leader_user_master_id", 1 + id % kSenders},
                                           {"sub_user_master_id", 1 + (id + 1) % kSenders},
                                           {"pair_user_name", "ゆき"}}));
    }
    list->setScroll(listed);
    int n = 0;
    double spent = 0;
    for (auto _ : state) {
        Json m = Json(Json::object{{"talk_group_id", 1 + (n * 7919) % rooms},
                                   {"talk_no", rooms + n},
                                   {"talk_type", "text"},
                                   {"comment", "新着 " + std::to_string(n)},
                                   {"insert_date", "2026-12-28 10:00:00"}});
        ++n;
        const auto start = std::chrono::steady_clock::now();
        list->updateScroll(m);
        spent += micros(std::chrono::steady_clock::now() - start);
    }
    state.counters["us_per_room"] = spent / static_cast<double>(state.iterations()) / rooms;
}


// --- The area chat ---

// The town scene around the drawer's pages, whose town layer holds blockedCount blocked ids.
struct AreaSetting {
    explicit AreaSetting(Setting& setting, int blockedCount) {
        vantor::Scene* town = TownScene::createScene();
        setting.scene->addChild(town);
        townScene = dynamic_cast<TownScene*>(town->getChildByName("TownScene"));
        if (townScene == nullptr) townScene = dynamic_cast<TownScene*>(Utility::searchNodeByName(town, "TownScene"));
        QelVector<int> blocked;
        // Ids no sender has, and one sender in every eight among them.
        for (int i = 0; i < blockedCount - 1; ++i) blocked.insert(100000 + i);
        if (blockedCount > 0) blocked.insert(kSenders);
        townScene->getTownLayer()->setNgUserList(blocked);
        drawer = vantor::Node::create();
        drawer->setPositionY(-30);
        townScene->addChild(drawer);
        pages = vantor::Node::create();
        drawer->addChild(pages);
        area = AreaChatScrollLayer::create();
        area->setPosition(vantor::Vec2(1440, 125));
        pages->addChild(area);
    }
    TownScene* townScene = nullptr;
    vantor::Node* drawer = nullptr;
    vantor::Node* pages = nullptr;
    AreaChatScrollLayer* area = nullptr;
};

Json areaMessage(int n) {
    return Json(Json::object{{"area_talk_id", std::to_string(100000 + n)},
                             {"user_master_id", 1 + n % kSenders},
                             {"user_name", "ゆき"},
                             {"talk_type", "text"},
                             {"comment", "今日はいい天気だね、また広場で会おう " + std::to_string(n)},
                             {"insert_date", "2026-12-27 10:00:00"},
                             {"url_list", ""},
                             {"url_index_list", ""},
                             {"comment_map", ""}});
}

Json areaPage(int first, int last) {
    Json::array out;
    for (int n = first; n <= last; ++n) out.push_back(areaMessage(n));
    return Json(out);
}

//   BM_AreaPages/N        the area chat filled as a reader scrolls up, with 100 blocked ids
//                         (one sender in eight among them): the newest 20, then pages of 20
//                         older ones (the first overlapping the last by one) until N rows are
//                         held. us_per_held_row is the whole fill divided by N;
//                         last_page_us_per_held_row the last page divided by N. Goal: flat.
void BM_AreaPages(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    double total = 0;
    double lastPage = 0;
    double blockedShare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Setting setting;
        AreaSetting area(setting, 100);
        state.ResumeTiming();
        int oldest = rows - 19;
        Json next = areaPage(oldest, rows);
        while (true) {
            const auto start = std::chrono::steady_clock::now();
            area.area->setScroll(next);
            lastPage = micros(std::chrono::steady_clock::now() - start);
            total += lastPage;
            if (oldest <= 1) break;
            const int from = std::max(1, oldest - 20);
            next = areaPage(from, oldest);  // one message again, as an overlapping page
            oldest = from;
        }
        state.PauseTiming();
        int blocked = 0;
        for (AreaCommentBlockSprite* row : area.area->getRows()) blocked += row->getIsNg() ? 1 : 0;
        blockedShare = static_cast<double>(blocked) / rows;
        setting.scene->removeAllChildren();
        state.ResumeTiming();
    }
    state.counters["us_per_held_row"] = total / static_cast<double>(state.iterations()) / rows;
    state.counters["last_page_us_per_held_row"] = lastPage / rows;
    state.counters["blocked_share"] = blockedShare;
}

}  // namespace

BENCHMARK(BM_RoomPages)->Arg(200)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomRelayout)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TalkIntoList)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaPages)->Arg(200)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
