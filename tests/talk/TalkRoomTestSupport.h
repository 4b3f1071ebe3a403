// Shared fixture of the talk list, room and drawer-event suites: the drawer inside a node
// named "TownScene" with both sockets authenticated on the fake socket.io service, and
// small makers of the server's room objects and messages.
#pragma once

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/PopupOk.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "TalkTownTestSupport.h"

namespace talktest {

using json11::Json;

/// A room object as the server lists it.
inline Json room(int id, const std::string& date, int talkNo = 0, const Json::object& changes = {}) {
    Json::object r{{"talk_group_id", id},        {"name", "部屋" + std::to_string(id)},
                   {"is_pair", "N"},             {"number", 3},
                   {"talk_no", talkNo},          {"talk_type", "text"},
                   {"comment", "こんにちは"},     {"last_talk_date", date},
                   {"leader_user_master_id", 7}, {"sub_user_master_id", 0},
                   {"pair_user_name", ""}};
    for (const auto& [k, v] : changes) r[k] = v;
    return Json(r);
}

/// A message of room `room` as "get_talk" and "talk" carry it.
inline Json message(int room, const std::string& talkId, int talkNo, int user, const std::string& comment,
                    const Json::object& changes = {}) {
    Json::object m{{"talk_group_id", room},  {"talk_id", talkId},   {"talk_no", talkNo},
                   {"user_master_id", user}, {"user_name", "ゆき"},  {"talk_type", "text"},
                   {"comment", comment},     {"insert_date", "2026-12-27 10:00:00"},
                   {"last_talk_date", "2026-12-27 10:00:00"},       {"url_list", ""},
                   {"url_index_list", ""}};
    for (const auto& [k, v] : changes) m[k] = v;
    return Json(m);
}

class DrawerTest : public TalkTownTest {
public:
    void SetUp() override {
        TownTest::SetUp();
        SaveData::saveInt("town_id", 2);
        SaveData::saveInt("channel_no", 3);
        openDrawerInTown();
        // Opened, so that the lists have a height.
        talk->scrollMove(1094);
    }

    TalkScrollLayer* list() const { return dynamic_cast<TalkScrollLayer*>(talk->scrollLayers[1]); }
    ChatRoomScrollLayer* chat() const { return dynamic_cast<ChatRoomScrollLayer*>(talk->scrollLayers[3]); }

    /// The texts of the OK popups on the town node, oldest first.
    std::vector<std::string> okTexts() const {
        std::vector<std::string> out;
        for (vantor::Node* child : town->getChildren()) {
            auto* popup = dynamic_cast<PopupOk*>(child);
            if (popup == nullptr || popup->getFrame() == nullptr) continue;
            for (vantor::Node* part : popup->getFrame()->getChildren()) {
                if (auto* label = dynamic_cast<vantor::Label*>(part)) out.push_back(label->getString());
            }
        }
        return out;
    }
    ChatAndThreadPopupNoYesLayer* noYes() const {
        for (vantor::Node* child : town->getChildren())
            if (auto* p = dynamic_cast<ChatAndThreadPopupNoYesLayer*>(child)) return p;
        return nullptr;
    }
    /// Presses the yes (right) or no (left) button of the yes/no popup.
    void press(ChatAndThreadPopupNoYesLayer* popup, bool yes) {
        vantor::Sprite* frameSprite = popup->getFrame();
        const float middle = frameSprite->getContentSize().width / 2;
        for (vantor::Node* child : frameSprite->getChildren()) {
            auto* menu = dynamic_cast<vantor::Menu*>(child);
            if (menu == nullptr || (menu->getPositionX() > middle) != yes) continue;
            for (vantor::Node* item : menu->getChildren()) {
                if (auto* it = dynamic_cast<vantor::MenuItem*>(item)) {
                    it->activate();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no such button";
    }
};

} // namespace talktest
