// Shared fixture of the town suites: the footer suites' fixture (fake HTTP, placeholder
// assets, a base URL, the stored account 12345) with the fake socket.io service, a
// small canned town, and helpers that answer the town data request and drive the
// sockets.
#pragma once

#include <string>
#include <vector>

#include "FooterTestSupport.h"
#include "Scene/Home/Layer/Town/TownCommand.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Utility.h"
#include "Tools/SaveData.h"
#include "base/Log.h"
#include "json11.hpp"
#include "net/HttpConnect.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "network/FakeSocketIOBackend.h"
#include "network/SocketIO.h"
#include "network/SocketIOClient.h"
#include "ss/SS5Player.h"

namespace towntest {

constexpr int kOwn = 12345;
constexpr const char* kRoomUrl = "http://127.0.0.1:3001/room";
constexpr const char* kAreaUrl = "http://127.0.0.1:3001/area/2/3";

/// A small town: points 0..4 in a chain 0-1-2-3 plus 4 on its own, one building, one
/// animation, one board on points 2 and 3, two NPCs (the second on the lone point),
/// channel 3, a blocked user listed twice, no login bonus.
inline json11::Json cannedTown() {
    using json11::Json;
    return Json(Json::object{
        {"socket_uri", kRoomUrl},
        {"socket_area_uri", kAreaUrl},
        {"channel_no", 3},
        {"hex_width", 80},
        {"hex_height", 60},
        {"start_index", 1},
        {"ng_user_list", Json::object{{"0", Json::object{{"to_user_master_id", "77"}}},
                                      {"1", Json::object{{"to_user_master_id", "77"}}}}},
        {"town_event_name", ""},
        {"building_list", Json::object{{"0", Json::object{{"filename", "house.png"}, {"x", 700}, {"y", 900}, {"z", 700}}}}},
        {"animation_list", Json::object{{"0", Json::object{{"filename", "fountain"}, {"x", 500}, {"y", 500}, {"z", 450}}}}},
        {"town_point_list", "400,400,600,600,800,800,1000,1000,1800,200"},
        {"town_connection_index_list", "0,1,1,2,2,3"},
        {"town_thread_list", Json::object{{"0", Json::object{{"category_sub_id", 11}, {"x", 900}, {"y", 950},
                                                             {"z", 940}, {"index_list", "2,3"}, {"name", "広場"}}}}},
        {"town_npc_data",
         Json::object{{"0", Json::object{{"npc_chara_id", "501"}, {"start_index", "2"}, {"chara_type", "cat"},
                                         {"sex", "1"}, {"move_range", "2"}, {"fade_inout_flg", "Y"}}},
                      {"1", Json::object{{"npc_chara_id", "502"}, {"start_index", "4"}, {"chara_type", "cat"},
                                         {"sex", "1"}, {"move_range", "2"}, {"fade_inout_flg", "N"}}}}},
        {"login_bonus", Json::object{{"is_login_bonus", false}}},
    });
}

/// The canned town with some keys replaced.
inline json11::Json townWith(const json11::Json::object& changes) {
    json11::Json::object town = cannedTown().object_items();
    for (const auto& [key, value] : changes) town[key] = value;
    return json11::Json(town);
}

class TownTest : public footertest::FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        vantor::SocketIO::destroyInstance();
        sio = vantor::FakeSocketIOBackend::install();
        HttpConnect::reset();
        ss::ResourceManager::getInstance()->reset();
        SaveData::saveString("user_master_id", std::to_string(kOwn));
        SaveData::saveInt("town_id", 2);
        // The town's explanations are seen: they would hold back the login bonus.
        for (int i = 1; i <= 4; ++i) SaveData::saveInt(("tutirial_explnation" + std::to_string(i)).c_str(), 1);
        SaveData::saveInt("tutorial_explanation_all_finish", 1);
    }
    void TearDown() override {
        TalkSocket::resetInstance();
        TalkSocketArea::resetInstance();
        vantor::SocketIO::destroyInstance();
        HttpConnect::reset();
        ss::ResourceManager::getInstance()->reset();
        FooterTest::TearDown();
    }

    /// A fresh town scene replacing the running one after its first frame (its town data
    /// asked for, not answered); null when it holds no town.
    TownScene* showTownScene() {
        vantor::Scene* s = TownScene::createScene();
        director()->replaceScene(s);
        frame();
        return dynamic_cast<TownScene*>(Utility::searchNodeByName(s, "TownScene"));
    }
    /// The pending town data request, answered with town.
    void answerTown(const json11::Json& town = cannedTown()) {
        const std::vector<size_t> calls = callsTo(std::string(kHost) + TownLayer::kTownDataPath);
        ASSERT_FALSE(calls.empty()) << "no town data request";
        reply(calls.back(), town.dump());
    }
    /// A town layer alone in the test scene, built from town.
    TownLayer* makeLayer(const json11::Json& town = cannedTown()) {
        TownLayer* layer = TownLayer::create();
        scene->addChild(layer);
        answerTown(town);
        return layer;
    }
    /// The area socket's client (the newest one opened).
    vantor::SocketIOClient* areaClient() const {
        vantor::SocketIOClient* found = nullptr;
        for (vantor::SocketIOClient* c : sio->clients())
            if (sio->url(c).find("/area/") != std::string::npos) found = c;
        return found;
    }
    vantor::SocketIOClient* roomClient() const {
        vantor::SocketIOClient* found = nullptr;
        for (vantor::SocketIOClient* c : sio->clients())
            if (sio->url(c).find("/room") != std::string::npos) found = c;
        return found;
    }
    void authenticate(vantor::SocketIOClient* client) {
        sio->fireConnect(client);
        sio->fireEvent(client, "connection_ok", "{}");
        sio->fireEvent(client, "user_auth_ok", "{}");
        frame();
    }
    /// The events emitted on client, oldest first.
    std::vector<std::string> emittedEvents(vantor::SocketIOClient* client) const {
        std::vector<std::string> out;
        for (const auto& e : sio->emits(client)) out.push_back(e.event);
        return out;
    }
    /// The command texts emitted as "town_command" on client, oldest first, from the
    /// from-th emit on.
    std::vector<std::string> townCommands(vantor::SocketIOClient* client, size_t from = 0) const {
        std::vector<std::string> out;
        const auto emits = sio->emits(client);
        for (size_t i = from; i < emits.size(); ++i) {
            const auto& e = emits[i];
            std::string text;
            if (e.event == TownCommand::kEvent && TownCommand::fromPayload(e.payload, text)) out.push_back(text);
        }
        return out;
    }
    /// A relayed command arriving on the area socket.
    void arrive(const std::string& text) {
        sio->fireEvent(areaClient(), TownCommand::kEvent, TownCommand::toPayload(text));
    }
    /// Runs frames of exactly dt for seconds (the town's ticks are 0.1 s).
    void run(float seconds, float dt = 0.05f) { advance(seconds, dt); }

    vantor::FakeSocketIOBackend* sio = nullptr;
};

/// The lines logged while it lives whose text contains a part.
class Logged {
public:
    Logged() { QelConsoleUtil::setVisibleLog(true); }
    ~Logged() { QelConsoleUtil::setVisibleLog(false); }
    int count(const std::string& part) const {
        int n = 0;
        // The game's log writes each line to the platform log and the console.
        for (const auto& text : capture.texts(vantor::LogSink::Platform))
            if (text.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    vantor::LogCapture capture;
};

} // namespace towntest
