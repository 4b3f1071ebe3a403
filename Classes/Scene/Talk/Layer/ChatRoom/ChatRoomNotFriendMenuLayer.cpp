/*
 * Turns presses on a banner into confirmed requests about the other member of a room. create()
 * only stores the ids; the nodes are built on the first onEnter(), which picks the three-button or
 * the text-only layout from the other member's id, so that id must be set before the layer enters
 * a scene. A press goes through confirm() to a popup, and the request is sent from the action
 * handed to that popup. Friend request and block go straight to the socket, while a report goes
 * out over HTTP in userBanReport() and comes back in userBanReportCallback().
 */
#include "Scene/Talk/Layer/ChatRoom/ChatRoomNotFriendMenuLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "json/json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "ui/Button.h"

namespace {

constexpr const char* kFrame = "init/Talk/new_talk/frame/bk_chat_edit.png";

using talk_parts::label;

// Falls back to a blank 720 x 142 sprite when the image can't be loaded, so callers can use the
// result unchecked and still lay out children from its size: the buttons then sit at y 142 / 2 =
// 71.
vantor::Sprite* frameSprite() {
    vantor::Sprite* frame = vantor::Sprite::create(kFrame);
    if (frame == nullptr) {
        frame = vantor::Sprite::create();
        frame->setTextureRect(vantor::Rect(0, 0, 720, 142));
    }
    return frame;
}

} // namespace

ChatRoomNotFriendMenuLayer* ChatRoomNotFriendMenuLayer::create(TalkScene* talk, ChatRoomScrollLayer* room,
                                                               int toUserMasterId, int talkGroupId) {
    auto* layer = new ChatRoomNotFriendMenuLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(talk, room, toUserMasterId, talkGroupId));
}

bool ChatRoomNotFriendMenuLayer::init(TalkScene* talk, ChatRoomScrollLayer* room, int toUserMasterId, int talkGroupId) {
    if (!Layer::init()) return false;
    // Sees every touch and passes it on: the banner's own buttons take theirs.
    popup_parts::routeTouchesToLayer(this, false);
    setName("ChatRoomNotFriendMenuLayer");
    _talk = talk;
    _room = room;
    _to_user_master_id = toUserMasterId;
    _talk_group_id = talkGroupId;
    return true;
}

void ChatRoomNotFriendMenuLayer::onEnter() {
    Layer::onEnter();
    if (_frame != nullptr) return;  // built once, on the first entry
    // The layout is chosen once. A later setToUserMasterId() changes whom the requests name, but
    // not which layout is shown.
    if (_to_user_master_id != 0) {
        baseSetup();
    } else {
        baseSetupNoUser();
    }
}

void ChatRoomNotFriendMenuLayer::onExit() {
    // The report's reply handler holds a bare pointer to this layer, so the request has to be
    // withdrawn here, by the same pointer it was sent with, before the layer can be freed.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    QelConsoleUtil::Log("onExit");
    Layer::onExit();
}

bool ChatRoomNotFriendMenuLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }

void ChatRoomNotFriendMenuLayer::baseSetup() {
    _frame = frameSprite();
    _frame->setPosition(vantor::Vec2(360, 940));
    addChild(_frame, 1);
    _frame_position = _frame->getPosition();
    const vantor::Size size = _frame->getContentSize();

    if (vantor::Sprite* notice = vantor::Sprite::create("init/Talk/new_talk/frame/from676_94.png")) {
        // With the anchor at its top centre and y 0, the notice hangs from the frame's bottom edge
        // whatever its height. If its image is missing, the warning text is left out too, but the
        // buttons are still built.
        notice->setAnchorPoint(vantor::Vec2(0.5f, 1));
        notice->setPosition(vantor::Vec2(size.width / 2, 0));
        _frame->addChild(notice, 200, kNoticeTag);
        vantor::Label* text =
            label("フレンドに追加されていないユーザーです\nご注意ください", 30, vantor::Color4B(43, 43, 43, 255));
        text->setHorizontalAlignment(vantor::TextHAlignment::Center);
        text->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        const vantor::Size noticeSize = notice->getContentSize();
        text->setPosition(vantor::Vec2(noticeSize.width / 2, noticeSize.height / 2));
        notice->addChild(text, 200);
    }

    // One row per button; x is measured from the frame's left edge, and text and action go to the
    // confirmation popup.
    struct Entry {
        const char* image;
        float x;
        int tag;
        const char* text;
        const char* action;
    };
    const Entry entries[] = {
        {"init/Talk/new_talk/button/bt_friend_add.png", 150, kFriendTag,
         "フレンドに追加することで\nチャットを開始することができます", "フレンド追加"},
        {"init/Talk/new_talk/button/bt_block.png", 360, kBlockTag, "ブロックすることで相手からの\nチャットが表示されなくなります",
         "ブロックする"},
        {"init/Talk/new_talk/button/bt_report.png", 570, kReportTag,
         "通報した場合、運営がこのユーザの\n行動を調査し、行動履歴に応じた\n対応を行います。", "通報する"},
    };
    for (const Entry& e : entries) {
        vantor::Button* button = vantor::Button::create(e.image);
        button->setPosition(vantor::Vec2(e.x, size.height / 2));
        // The handler runs long after this loop and its table are gone, so it captures copies
        // rather than the row.
        const int tag = e.tag;
        const std::string text = e.text;
        const std::string action = e.action;
        button->addTouchEventListener([this, tag, text, action](vantor::Ref*, vantor::Widget::TouchEventType type) {
            // The same press also reports its later phases; without this test each of them would
            // open another popup.
            if (type != vantor::Widget::TouchEventType::BEGAN) return;
            // Copies only: the popup may outlive the banner (the room can close it first).
            const int to = _to_user_master_id;
            vantor::WeakRef<ChatRoomNotFriendMenuLayer> self(this);
            std::function<void()> onAction;
            if (tag == kFriendTag) {
                onAction = [to] {
                    TalkSocket::emit("follow_request", json11::Json(json11::Json::object{{"gps_data", ""},
                                                                                         {"user_master_id", toString(to)}})
                                                           .dump());
                };
            } else if (tag == kBlockTag) {
                onAction = [to] {
                    // For member 42 this sends {"to_user_master_id":42}, a JSON number, whereas
                    // the friend request sends the id as the text "42".
                    TalkSocket::emit("register_ng",
                                     json11::Json(json11::Json::object{{"to_user_master_id", to}}).dump());
                };
            } else {
                // Unlike the other two actions, the report needs the layer itself for its ids and
                // reply handler. If the banner is gone when the player confirms, get() yields null
                // and nothing is sent.
                onAction = [self] {
                    if (ChatRoomNotFriendMenuLayer* banner = self.get()) banner->userBanReport();
                };
            }
            confirm(text, action, onAction);
        });
        _frame->addChild(button, 2, e.tag);
    }
}

void ChatRoomNotFriendMenuLayer::baseSetupNoUser() {
    _frame = frameSprite();
    _frame->setPosition(vantor::Vec2(360, 940));
    addChild(_frame, 1);
    _frame_position = _frame->getPosition();
    const vantor::Size size = _frame->getContentSize();
    vantor::Label* text = label("このチャットにはメンバーがいません", 28, vantor::Color4B::BLACK);
    text->setPosition(vantor::Vec2(size.width / 2, size.height / 2));
    _frame->addChild(text, 3);
}

void ChatRoomNotFriendMenuLayer::confirm(const std::string& text, const std::string& action,
                                         const std::function<void()>& onAction) {
    talk_popups::confirm(Utility::searchNodeByName(this, "TownScene"), text, action, onAction);
}

void ChatRoomNotFriendMenuLayer::userBanReport() {
    // The ids are read at sending time, not when the button was pressed. With own id 7, member 42
    // and room 5 the body is user_master_id=7&to_user_master_id=42&talk_group_id=5.
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id") +
                             "&to_user_master_id=" + toString(_to_user_master_id) +
                             "&talk_group_id=" + toString(_talk_group_id);
    HttpConnectNew::sendHttpRequest(
        this, HostManager::getInstance()->getHostName() + kReportPath, body,
        [this](const std::string& text) { userBanReportCallback(text); }, true);
}

void ChatRoomNotFriendMenuLayer::userBanReportCallback(const std::string& body) {
    std::string error;
    // json11 doesn't throw on malformed text: it returns a null value, whose "result" reads as an
    // empty string, so a broken or empty reply ends at the next test like a refusal.
    const json11::Json reply = json11::Json::parse(body, error);
    if (reply["result"].string_value() != "success") return;
    talk_popups::showOk(Utility::searchNodeByName(this, "TownScene"),
                        "このユーザを通報しました\n※このユーザからのチャットを拒否したい場合は\n続けてブロックを行ってください");
}
