// The talk drawer's socket receivers: each reply goes to the page that shows it.
#include "Common/PopupOk.h"
#include "Scene/Common/Layer/Profile/ProfilePopupLayer.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomMenuLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Scene/Talk/TalkScene.h"
#include "2d/Label.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "net/TalkSocket.h"

namespace {

constexpr float kDelay = 0.1f;
constexpr int kShortTitleLength = 8;

json11::Json parse(const std::string& data) {
    std::string error;
    return json11::Json::parse(data, error);
}

std::vector<json11::Json> asList(const json11::Json& value) {
    const json11::Json::array& items = value.array_items();
    return std::vector<json11::Json>(items.begin(), items.end());
}

} // namespace

// --- Helpers ---

std::string TalkScene::shortGroupTitle(const std::string& name) {
    if (!EditBoxUtil::isOverUtfLength(name, kShortTitleLength)) return name;
    return EditBoxUtil::overSubstring(name, kShortTitleLength - 1) + "…";
}

std::string TalkScene::invitationText(const json11::Json& members) {
    const int me = fromString<int>(SaveData::loadString("user_master_id"));
    std::string names;
    for (const json11::Json& member : members.array_items()) {
        if (member["user_master_id"].int_value() == me) continue;
        if (!names.empty()) names += ",";
        names += member["user_name"].string_value();
    }
    return names + "を招待しました";
}

std::string TalkScene::groupTitle(const std::string& name) {
    const ChatRoomScrollLayer* room = openRoom();
    const int count = room != nullptr ? static_cast<int>(room->getMembers().array_items().size()) : 0;
    return shortGroupTitle(name) + "(" + toString(count) + ")";
}

ChatRoomScrollLayer* TalkScene::openRoom() const {
    return dynamic_cast<ChatRoomScrollLayer*>(scrollLayers.size() > 3 ? scrollLayers[3] : nullptr);
}

TalkScrollLayer* TalkScene::talkList() const {
    return dynamic_cast<TalkScrollLayer*>(scrollLayers.size() > 1 ? scrollLayers[1] : nullptr);
}

void TalkScene::later(const std::string& data, std::function<void(const json11::Json&)> work) {
    const json11::Json payload = parse(data);
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kDelay),
                                       vantor::CallFunc::create([work, payload] { work(payload); })));
}

void TalkScene::postSystemTalk(int talkGroupId, const std::string& comment) {
    TalkSocket::emit("talk", json11::Json(json11::Json::object{{"comment", comment},
                                                               {"talk_group_id", toString(talkGroupId)}})
                                 .dump());
}

void TalkScene::showPopup(const std::string& text, const std::function<void()>& onOk) {
    vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
    if (town == nullptr) return;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(text, onOk, false);
    town->addChild(popup, talk_popups::kZ);
}

// --- Receivers ---

void TalkScene::receiveGetTalk(std::string data) {
    if (ChatRoomScrollLayer* room = openRoom()) room->setScroll(parse(data), false);
}

void TalkScene::receiveTalk(std::string data) {
    const json11::Json payload = parse(data);
    // A "talk" carries at least the new message; anything else is nothing to show.
    if (!payload.is_array() || payload.array_items().empty()) {
        QelConsoleUtil::Log("talk ignored: %s", data.c_str());
        return;
    }
    const json11::Json& first = payload.array_items()[0];
    if (TalkScrollLayer* list = talkList()) list->updateScroll(first);
    QelConsoleUtil::Log("ルーム受信@:%s:%s", first["user_master_id"].string_value().c_str(),
                        first["comment"].string_value().c_str());
    if (ChatRoomScrollLayer* room = openRoom()) room->setScroll(payload, true);
}

void TalkScene::receiveGroupFriend(std::string data) {
    const json11::Json m = parse(data);
    if (auto* friends = dynamic_cast<FriendScrollLayer*>(scrollLayers.empty() ? nullptr : scrollLayers[0])) {
        friends->addFriend(m["follow_data"], m["followed_data"]);
    }
    if (TalkScrollLayer* list = talkList()) list->setScroll(asList(m["group_data"]));
    scrollMove(0);
    getAreaChat();
}

void TalkScene::receiveFollowAction(std::string data) {
    later(data, [this](const json11::Json& m) {
        auto* friends = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(this, "FriendScrollLayer"));
        if (!m["add"].is_null()) {
            if (friends != nullptr) {
                friends->addFriend(m["add"], json11::Json());
                friends->friendAreaPresentCheck(m["add"], getParent());
            }
            if (ChatRoomScrollLayer* room = openRoom()) {
                room->setIsFriendMeToYou(true);
                room->closeNotFriendAction();
            }
            chatEditOpen();
        }
        if (!m["added"].is_null() && friends != nullptr) {
            friends->addFriend(json11::Json(), m["added"]);
            friends->friendAreaPresentCheck(m["added"], getParent());
        }
        if (!m["remove"].is_null() && friends != nullptr) {
            QelVector<int> ids;
            ids.push_back(m["remove"]["user_master_id"].int_value());
            friends->removeFriend(ids);
        }
    });
}

void TalkScene::receiveStartTalk1on1(std::string data) {
    later(data, [this](const json11::Json& room) {
        if (TalkScrollLayer* list = talkList()) list->setScroll({room});
        getChatAtId(room["talk_group_id"].int_value(), true);
    });
}

void TalkScene::receiveTalkGroup(std::string data) {
    const json11::Json d = parse(data);
    std::string title = d["name"].string_value();
    bool isFriend = true, meToYou = true, youToMe = true;
    ChatRoomScrollLayer* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(this, "ChatRoomScrollLayer"));
    if (room != nullptr) room->addMember(d["member"]);
    if (d["is_pair"].string_value() == "Y") {
        title = d["pair_user_name"].string_value();
        isFriend = d["is_friend"].bool_value();
        meToYou = d["is_friend_me_to_you"].bool_value();
        youToMe = d["is_friend_you_to_me"].bool_value();
    } else {
        title = groupTitle(title);
    }
    if (room == nullptr) return;
    if (room->getTalkGroupId() == d["talk_group_id"].int_value() && titleNode != nullptr) titleNode->titleLabel->setString(title);
    room->setIsFriendYouToMe(youToMe);
    room->setIsFriendMeToYou(meToYou);
    if (!isFriend && youToMe) {
        room->setNotFriendAction();
        chatEditBan();
    }
}

void TalkScene::receiveAddTalkGroup(std::string data) {
    const json11::Json group = parse(data)["group_data"];
    if (!group["is_find"].bool_value()) return;
    later(data, [this, group](const json11::Json&) {
        if (TalkScrollLayer* list = talkList()) list->setScroll({group});
    });
}

void TalkScene::receiveInviteGroup(std::string data) {
    later(data, [this](const json11::Json& g) {
        if (TalkScrollLayer* list = talkList()) list->setScroll({g});
        ChatRoomScrollLayer* room = openRoom();
        if (room != nullptr && room->getTalkGroupId() == g["talk_group_id"].int_value()) {
            room->addMember(g["member"]);
            if (titleNode != nullptr) titleNode->titleLabel->setString(groupTitle(g["name"].string_value()));
        }
    });
}

void TalkScene::receiveInviteGroupMaster(std::string data) {
    later(data, [](const json11::Json& g) { postSystemTalk(g["talk_group_id"].int_value(), invitationText(g["member"])); });
}

void TalkScene::receiveLeaveGroup(std::string data) {
    later(data, [this](const json11::Json& g) {
        ChatRoomScrollLayer* room = openRoom();
        if (room != nullptr && room->getTalkGroupId() == g["talk_group_id"].int_value()) {
            room->removeMember(g["user_master_id"].int_value());
        }
        if (auto* list = dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(this, "TalkScrollLayer"))) list->updateScroll(g);
    });
}

void TalkScene::receiveMakeTalkGroup(std::string data) {
    later(data, [this](const json11::Json& g) {
        const int id = g["talk_group_id"].int_value();
        postSystemTalk(id, invitationText(g["member"]));
        if (auto* menu = dynamic_cast<ChatRoomMenuLayer*>(pageContainer->getChildByTag(kRoomMenuTag))) menu->close();
        getChatAtId(id, false);
    });
}

void TalkScene::receiveGetAreaChat(std::string data) {
    later(data, [this](const json11::Json& messages) {
        if (auto* area = dynamic_cast<AreaChatScrollLayer*>(scrollLayers.size() > 2 ? scrollLayers[2] : nullptr)) {
            area->setScroll(messages);
        }
    });
}

void TalkScene::receiveRegisterNgResult(std::string data) {
    const json11::Json r = parse(data);
    const std::string error = r["error_message"].string_value();
    // A block from a profile popup is reported by that popup; a second popup here would
    // stand above it and take the OK meant for it.
    const bool profileReports = ProfilePopupLayer::isShowingBlockResults();
    if (!error.empty()) {
        if (!profileReports) showPopup(error, [] {});
        return;
    }
    if (!profileReports) showPopup(r["message"].string_value(), [this] {
        if (auto* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(this, "ChatRoomScrollLayer"))) {
            room->leaveChatRoom();
        }
    });
    if (auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"))) {
        if (TownLayer* layer = town->getTownLayer()) layer->addNgUser(r["to_user_master_id"].int_value());
    }
    resetAreaChat();
    getAreaChat();
}

void TalkScene::receivePenaltyPopup(std::string data) { showPopup(parse(data)["value"].string_value(), [] {}); }

void TalkScene::receiveNameUpdateTalkGroup(std::string data) {
    const json11::Json r = parse(data);
    const std::string name = r["name"].string_value();
    const std::string title = groupTitle(name);
    ChatRoomScrollLayer* room = openRoom();
    if (room != nullptr && room->getTalkGroupId() == r["talk_group_id"].int_value() && titleNode != nullptr) {
        titleNode->titleLabel->setString(title);
    }
    if (auto* list = dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(this, "TalkScrollLayer"))) list->updateScroll(r);
    if (r["user_master_id"].string_value() == SaveData::loadString("user_master_id")) {
        postSystemTalk(r["talk_group_id"].int_value(), "グループ名を「" + name + "」に変更しました");
        if (auto* menu = dynamic_cast<ChatRoomMenuLayer*>(pageContainer->getChildByTag(kRoomMenuTag))) menu->close();
    }
}
