// Shared fixture of the board suites: the town fixture (fake HTTP and socket.io, the
// stored account 12345) with both sockets connected and authenticated, and helpers that
// make posts, send list replies and read what was emitted.
#pragma once

#include <string>
#include <vector>

#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "TalkTownTestSupport.h"
#include "json11.hpp"

namespace threadtest {

using json11::Json;

/// A post as the server sends it.
inline Json post(const std::string& id, int user = 7, const std::string& comment = "こんにちは") {
    return Json(Json::object{{"write_thread_id", id},
                             {"user_name", "ゆき"},
                             {"comment", comment},
                             {"write_thread_images", Json::array{}},
                             {"reply_count", 0},
                             {"like_count", 2},
                             {"user_master_id", user},
                             {"insert_date", "2015-03-07 09:05:00"},
                             {"like_sended", false},
                             {"reply_user_master_ids", Json::object{}},
                             {"url_list", ""},
                             {"url_index_list", ""}});
}

/// Posts with the given ids, by user 7.
inline Json posts(const std::vector<std::string>& ids) {
    Json::array out;
    for (const std::string& id : ids) out.push_back(post(id));
    return Json(out);
}

/// The text of a "get_write_thread" reply.
inline std::string listReply(const Json& talkList, const std::string& searchText = "") {
    return Json(Json::object{{"search_text", searchText}, {"talk_list", talkList}}).dump();
}

class ThreadTest : public talktest::SocketTownTest {
public:
    void SetUp() override {
        TownTest::SetUp();
        AlreadyReadThreadStorage::resetInstance();
        connectSockets();
    }
    void TearDown() override {
        AlreadyReadThreadStorage::resetInstance();
        TownTest::TearDown();
    }

    /// A node named "TownScene" in the scene: the blocks' popups, viewers and writers go there.
    vantor::Node* makeTown() {
        vantor::Node* town = vantor::Node::create();
        town->setName("TownScene");
        scene->addChild(town);
        return town;
    }
    /// A talk drawer under the screens, found by its name as the blocks find the town's;
    /// its user callback records each id in called. One frame run.
    TalkScene* addDrawer(std::vector<int>& called) {
        TalkScene* drawer = TalkScene::create([&called](int id) { called.push_back(id); });
        EXPECT_NE(drawer, nullptr);
        if (drawer == nullptr) return nullptr;
        drawer->setName("TalkScene");
        scene->addChild(drawer, -1);
        frame();
        return drawer;
    }
    /// Every HTTP request fails as it comes, for frames frames: no fetch calls back.
    void failEveryFetch(int frames = 20) {
        for (int round = 0; round < frames; ++round) {
            for (size_t i = _failed_fetches; i < http->count(); ++i) http->fail(i);
            _failed_fetches = http->count();
            frame();
        }
    }

    std::vector<std::string> listRequests() const { return payloads(areaClient(), "get_write_thread"); }
    /// A "get_write_thread" reply arriving on the area socket.
    void arriveList(const Json& talkList, const std::string& searchText = "") {
        sio->fireEvent(areaClient(), "get_write_thread", listReply(talkList, searchText));
        frame();
    }

private:
    size_t _failed_fetches = 0;
};

} // namespace threadtest
