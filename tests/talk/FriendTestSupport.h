// Shared fixture of the friend page suites: a town node named "TownScene" holding an open
// talk drawer on its friend page, both sockets authenticated, and helpers that make user
// records, answer the page's recommendation request and find popups.
#pragma once

#include <string>
#include <vector>

#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/PopupOk.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "TalkTownTestSupport.h"
#include "input/TouchInjector.h"

namespace friendtest {

using json11::Json;

inline Json user(const Json& id, const std::string& name, const std::string& comment = "") {
    return Json(Json::object{{"user_master_id", id}, {"user_name", name}, {"comment", comment}, {"relations", ""}});
}

/// {"error_message": "", "friend_recommend_list": {"0": u0, "1": u1, ...}}
inline std::string recommendReply(const std::vector<Json>& users, const std::string& error = "") {
    Json::object list;
    for (size_t i = 0; i < users.size(); ++i) list[std::to_string(i)] = users[i];
    return Json(Json::object{{"error_message", error}, {"friend_recommend_list", list}}).dump();
}

class FriendPageTest : public talktest::TalkTownTest {
public:
    void SetUp() override {
        TownTest::SetUp();
        openDrawerInTown();
        talk->changeTab("1");
        talk->scrollMove(2000);  // fully open
        advance(0.3f);
        page = dynamic_cast<FriendScrollLayer*>(talk->scrollLayers[0]);
    }

    /// Answers the page's (newest) recommendation request with body.
    void answerRecommend(const std::string& body) {
        const std::vector<size_t> calls = callsTo(std::string(kHost) + FriendScrollLayer::kRecommendPath);
        ASSERT_FALSE(calls.empty());
        reply(calls.back(), body);
    }
    /// The ids of the friend rows in display order.
    std::vector<int> shownIds() const {
        std::vector<int> ids;
        for (vantor::Node* n : page->getRows())
            if (auto* row = dynamic_cast<FriendScrollLayer::FriendBlockSprite*>(n)) ids.push_back(row->getUserMasterId());
        return ids;
    }
    FriendScrollLayer::FriendBlockSprite* rowOf(int id) const {
        for (auto* row : page->getFriendRows())
            if (row->getUserMasterId() == id) return row;
        return nullptr;
    }
    std::vector<std::string> roomPayloads(const std::string& event) const { return payloads(roomClient(), event); }

    FriendScrollLayer* page = nullptr;
    vantor::TouchInjector touches;
};

} // namespace friendtest
