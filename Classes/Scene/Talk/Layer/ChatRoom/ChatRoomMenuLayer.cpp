/*
 * Runs the room's drop-down menu: a first panel with five action buttons and, hung on it, a second
 * panel for renaming the group. Both slide inside a clipping scroll view; _is_open1 and _is_open2
 * hold their states, while _moving1 and _moving2 drop calls made during a slide. The changeAction
 * methods without arguments choose the direction and those with arguments do the sliding, whereas
 * close puts everything back at once. A button goes through onButton to its action, which asks for
 * confirmation where needed and then sends over HTTP or TalkSocket. The actions look up the room
 * and the lists by node name when they need them.
 */
#include "Scene/Talk/Layer/ChatRoom/ChatRoomMenuLayer.h"

#include "2d/Label.h"
#include "2d/NineSliceSprite.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/TalkGroup/InviteTalkGroupLayer.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "Tools/KeyboardCloseLayer.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "json/json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

namespace {

constexpr float kHolderHeight = 1280.f;
constexpr const char* kFrame = "init/Talk/new_talk/frame/bk_chat_edit.png";

using talk_parts::label;
using talk_parts::spriteOr;

// A panel button that a touch outside the holder's window cannot reach: the engine's
// widgets are hit-tested without the clipping of an enclosing scroll view, so the closed
// panel's buttons, which sit under the room's header, would otherwise take its touches.
class PanelButton : public vantor::Button {
public:
    static PanelButton* create(const std::string& image, vantor::ScrollView* holder) {
        auto* button = new PanelButton();
        button->_holder = holder;
        // The holder is set before the init. A failed init deletes the button directly, since it
        // has not been handed to the autorelease pool yet, and the caller gets null.
        if (button->initWithFiles(image)) {
            button->autorelease();
            return button;
        }
        delete button;
        return nullptr;
    }
    bool hitTest(const vantor::Vec2& worldPoint) const override {
        if (_holder != nullptr && !_holder->getViewRect().containsPoint(worldPoint)) return false;
        return Button::hitTest(worldPoint);
    }

private:
    vantor::ScrollView* _holder = nullptr;  // an ancestor: outlives the button
};

} // namespace

ChatRoomMenuLayer* ChatRoomMenuLayer::create(TalkScene* talk) {
    auto* layer = new ChatRoomMenuLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(talk));
}

bool ChatRoomMenuLayer::init(TalkScene* talk) {
    if (!Layer::init()) return false;
    _touch_listener = popup_parts::routeTouchesToLayer(this);
    // The menu starts closed, and a closed menu must let touches through to the room;
    // changeAction1 turns the listener on.
    _touch_listener->setEnabled(false);
    setName("ChatRoomMenuLayer");
    _talk = talk;
    _is_open1 = false;
    _is_open2 = false;
    // Start values. report, leave and save send _talk_group_id as it stands, so it has to name the
    // room before a button is used.
    _talk_group_id = -1;
    _is_pair = false;
    return true;
}

void ChatRoomMenuLayer::onEnter() {
    Layer::onEnter();
    if (_panel1 != nullptr) return;  // built on the first entry only
    // base2Setup reads the size of _panel1 and adds its own panel to it, so this order is fixed.
    base1Setup();
    base2Setup();
}

vantor::Button* ChatRoomMenuLayer::getButton(int tag) const {
    // The save button hangs on the layer itself, the other buttons on the first panel. Before the
    // first entry there is no panel and the result is null.
    if (tag == kSaveTag) return dynamic_cast<vantor::Button*>(getChildByTag(kSaveTag));
    return _panel1 != nullptr ? dynamic_cast<vantor::Button*>(_panel1->getChildByTag(tag)) : nullptr;
}

// --- Building ---

void ChatRoomMenuLayer::base1Setup() {
    _panel1 = spriteOr(kFrame, 720, 142);
    _panel1->setPosition(vantor::Vec2(360, 1350));
    const vantor::Size size = _panel1->getContentSize();

    _shade = spriteOr("init/Talk/back_shadow50.png", 720, 1100);
    _shade->setAnchorPoint(vantor::Vec2(0.5f, 1));
    // The shade hangs from the panel's lower edge, with 4 units of overlap so that no gap shows,
    // and travels with the panel. It starts clear and is faded by changeAction1.
    _shade->setPosition(vantor::Vec2(size.width / 2, 4));
    _shade->setOpacity(0);
    _panel1->addChild(_shade, 0, 0);

    _holder = vantor::ScrollView::create();
    // Makes the anchor count: with (0, 1) at y 992 and a height of 1280 the window reaches from
    // -288 up to 992 in the layer.
    _holder->setIgnoreAnchorPointForPosition(false);
    _holder->setAnchorPoint(vantor::Vec2(0, 1));
    _holder->setPosition(vantor::Vec2(0, 992));
    _holder->setDirection(vantor::ScrollView::Direction::VERTICAL);
    _holder->setBounceable(true);
    addChild(_holder);
    _holder->addChild(_panel1, 2);
    _holder->setViewSize(vantor::Size(size.width, kHolderHeight));
    _holder->setScrollBarOpacity(0);
    // The scroll view serves as a clipping window here; touch scrolling is off, so the player
    // cannot drag the panels.
    _holder->setTouchEnabled(false);

    _closed1 = _panel1->getPosition();
    // With a height of 142 the closed panel spans 1279 to 1421, above the window's top at 1280 but
    // for one unit. Opening moves its centre from 1350 to 1209, which puts its top edge exactly at
    // 1280.
    _open1 = vantor::Vec2(_closed1.x, _closed1.y - size.height + 1);

    struct Entry {
        float x;
        const char* image;
        int tag;
        bool touch;
    };
    // Five slots of 144 share the width of 720, so the centres start at 72. The last field says
    // whether the button takes touches from the start; for the other three changeAction1 switches
    // this after a slide.
    const Entry entries[] = {
        {72, "init/Talk/new_talk/button/bt_report.png", kReportTag, true},
        {216, "init/Talk/new_talk/button/bt_block.png", kBlockTag, true},
        {360, "init/Talk/new_talk/button/bt_leaving.png", kLeaveTag, false},
        {504, "init/Talk/new_talk/button/bt_group_edit.png", kGroupEditTag, false},
        {648, "init/Talk/new_talk/button/bt_invitation.png", kInviteTag, false},
    };
    for (const Entry& e : entries) {
        PanelButton* button = PanelButton::create(e.image, _holder);
        if (button == nullptr) continue;
        button->setPosition(vantor::Vec2(e.x, size.height / 2));
        button->setTouchEnabled(e.touch);
        // Copied into a local because the callback outlives the table that e refers to.
        const int tag = e.tag;
        button->addTouchEventListener([this, tag](vantor::Ref*, vantor::Widget::TouchEventType type) {
            // The action starts when the finger goes down, without waiting for the release.
            if (type == vantor::Widget::TouchEventType::BEGAN) onButton(tag);
        });
        _panel1->addChild(button, 5, e.tag);
    }
}

void ChatRoomMenuLayer::base2Setup() {
    const vantor::Size size1 = _panel1->getContentSize();
    _panel2 = spriteOr(kFrame, 720, 142);
    _panel2->setPosition(vantor::Vec2(size1.width / 2, size1.height / 2));
    _panel1->addChild(_panel2, 1);
    const vantor::Size size2 = _panel2->getContentSize();
    _closed2 = _panel2->getPosition();
    // Closed, the second panel lies exactly over the first one, under its buttons. Open, its
    // centre goes from 71 to -67 at a height of 142, so its top edge sits at 4 and overlaps the
    // first panel a little.
    _open2 = vantor::Vec2(_closed2.x, _closed2.y - size2.height + 4);

    _name_frame = spriteOr("init/Talk/new_talk/frame/from676_94.png", 676, 94);
    _name_frame->setPosition(vantor::Vec2(size2.width / 2, size2.height / 2));
    _name_frame->setVisible(false);
    _panel2->addChild(_name_frame, 3);

    vantor::NineSliceSprite* back = vantor::NineSliceSprite::create("init/Common/Header/editbox_search.png");
    // The background picture may not load; the box then takes the 560 x 42 that is set as its
    // content size below in either case.
    vantor::Size backSize = back != nullptr ? back->getContentSize() : vantor::Size(560, 42);
    _edit_box = vantor::EditBox::create(backSize, back);
    _edit_box->setContentSize(vantor::Size(560, 42));
    _edit_box->setPosition(vantor::Vec2(size2.width / 2 - 30, size2.height / 2));
    _edit_box->setInputMode(vantor::EditBox::InputMode::SINGLE_LINE);
    _edit_box->setFontColor(vantor::Color4B::BLACK);
    _edit_box->setFont("Helvetica", 27);
    _edit_box->setReturnType(vantor::EditBox::KeyboardReturnType::DONE);
    _edit_box->setDelegate(this);
    _edit_box->setVisible(false);
    _edit_box->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    _panel2->addChild(_edit_box, 4);

    if (vantor::Button* saveButton = vantor::Button::create("init/Talk/bt_save.png")) {
        saveButton->setVisible(false);
        saveButton->setAnchorPoint(vantor::Vec2(1, 0.5f));
        saveButton->setPosition(vantor::Vec2(720, 1027));
        saveButton->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type == vantor::Widget::TouchEventType::BEGAN) save();
        });
        // Added to the layer and not to the panel: at y 1027 it lies above the holder's top edge
        // at 992, where the window would clip it.
        addChild(saveButton, 5, kSaveTag);
    }

    if (vantor::Button* clear = vantor::Button::create("init/Common/Header/bt_delete.png")) {
        clear->setZoomScale(0);
        const vantor::Size frameSize = _name_frame->getContentSize();
        clear->setPosition(vantor::Vec2(frameSize.width - 40, frameSize.height / 2));
        clear->addTouchEventListener([this, clear](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            // A drag that happens to start on the button must not wipe the name: a finger that
            // moved 30 clears it, one that moved 60 does not.
            if (clear->getTouchBeganPosition().distance(clear->getTouchEndPosition()) < 50.f) _edit_box->setText("");
        });
        _name_frame->addChild(clear, 5);
    }
}

// --- Sliding ---

void ChatRoomMenuLayer::changeAction1() {
    if (_panel1 == nullptr) {
        _is_open1 = !_is_open1;  // not entered yet: nothing to slide
        return;
    }
    if (_is_open1) {
        changeAction1(false, _closed1);
    } else {
        changeAction1(true, _open1);
    }
}

void ChatRoomMenuLayer::changeAction2() {
    if (_panel2 == nullptr) return;
    if (_is_open2) {
        changeAction2(false, _closed2);
    } else {
        changeAction2(true, _open2);
    }
}

void ChatRoomMenuLayer::changeAction1(bool open, const vantor::Vec2& target) {
    // A call during a slide is dropped whole, before the state is turned, so _is_open1 keeps
    // matching the target of the running slide.
    if (_moving1) return;
    _moving1 = true;
    // The caller without arguments passes the opposite of the current state as open, so turning
    // the flag gives the same value.
    _is_open1 = !_is_open1;
    _panel1->runAction(vantor::Sequence::create(
        vantor::EaseSineOut::create(vantor::MoveTo::create(kSlideTime, target)), vantor::CallFunc::create([this, open] {
            // These three follow the panel once the slide has ended; report and block keep the
            // setting from the table.
            for (int tag : {kLeaveTag, kGroupEditTag, kInviteTag}) {
                if (vantor::Button* button = getButton(tag)) button->setTouchEnabled(open);
            }
            _moving1 = false;
        })));
    // _is_open1 already holds the new state here. The listener and the fade start with the slide,
    // whereas the buttons wait for its end.
    if (_is_open1) {
        _touch_listener->setEnabled(true);
        _shade->runAction(vantor::FadeIn::create(kSlideTime));
    } else {
        _touch_listener->setEnabled(false);
        _shade->runAction(vantor::FadeOut::create(kSlideTime));
    }
    // The second panel hangs on the first, so closing the first sends an open second one back as
    // well.
    if (_is_open2) changeAction2();
}

void ChatRoomMenuLayer::changeAction2(bool open, const vantor::Vec2& target) {
    if (_moving2) return;
    _moving2 = true;
    _is_open2 = open;
    // On closing, the box and its frame vanish before the panel moves and the typed name is
    // dropped; on opening they appear when the slide is done.
    if (!open) {
        _edit_box->setVisible(false);
        _edit_box->setText("");
        _name_frame->setVisible(false);
    }
    _panel2->runAction(vantor::Sequence::create(
        vantor::EaseSineOut::create(vantor::MoveTo::create(kSlideTime, target)), vantor::CallFunc::create([this, open] {
            _edit_box->setVisible(open);
            _name_frame->setVisible(open);
            if (vantor::Node* saveButton = getChildByTag(kSaveTag)) saveButton->setVisible(open);
            // The save button and the drawer's menu button take turns: one is shown while the
            // other is hidden.
            if (_talk != nullptr) _talk->setMenuLayerButtonVisible(!open);
            _moving2 = false;
        })));
}

void ChatRoomMenuLayer::close() {
    // Stopping a slide also stops the callback at its end, so all that the callbacks would have
    // set is set by hand here. A moving flag left on would block the next slide for good.
    _moving1 = false;
    _moving2 = false;
    _is_open1 = false;
    _is_open2 = false;
    // close may come before the first entry, when none of the parts exist; the checks let it reset
    // the flags alone.
    if (_panel1 != nullptr) {
        _panel1->stopAllActions();
        _panel1->setPosition(_closed1);
    }
    if (_panel2 != nullptr) {
        _panel2->stopAllActions();
        _panel2->setPosition(_closed2);
    }
    if (_edit_box != nullptr) {
        _edit_box->closeKeyboard();
        _edit_box->setText("");
        _edit_box->setVisible(false);
    }
    if (_name_frame != nullptr) _name_frame->setVisible(false);
    if (_shade != nullptr) {
        _shade->stopAllActions();
        _shade->setOpacity(0);
    }
    if (vantor::Node* saveButton = getChildByTag(kSaveTag)) saveButton->setVisible(false);
    if (_talk != nullptr) _talk->setMenuLayerButtonVisible(true);
    if (_touch_listener != nullptr) _touch_listener->setEnabled(false);
}

// --- Touches ---

bool ChatRoomMenuLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    if (!_is_open1 || _holder == nullptr) return false;
    // The holder's box is in the layer's coordinates, so the touch is converted first. A touch
    // outside it is turned down and goes on to whatever lies below.
    return _holder->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}

void ChatRoomMenuLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 at = touch->getLocation();
    // Only the free part of the shade counts. It begins at the first panel's lower edge, so taps
    // on that panel's buttons do not close the menu, and the second panel is excluded because it
    // covers the shade when open.
    if (!Utility::containsPoint(_shade, at) || Utility::containsPoint(_panel2, at)) return;
    if (_is_open2) {
        // A name being typed keeps the panels: the tap may only be aimed at the keyboard.
        if (_edit_box->getText().empty()) changeAction2();
    } else {
        // One tap takes back one step: with the second panel open the branch above closes that
        // one, and the next tap gets here.
        changeAction1();
    }
}

void ChatRoomMenuLayer::editBoxEditingDidBegin(vantor::EditBox* editBox) { recreateKeyboardCloseDetectLayer(editBox, false); }
void ChatRoomMenuLayer::editBoxEditingDidEnd(vantor::EditBox*) {}
void ChatRoomMenuLayer::editBoxTextChanged(vantor::EditBox*, const std::string&) {}
void ChatRoomMenuLayer::editBoxReturn(vantor::EditBox*) {}

void ChatRoomMenuLayer::recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow) {
    keyboard_close::recreateLayer(this, editBox, swallow, 6, kKeyboardCloseTag, [this](const vantor::Vec2& at) {
        // True for a tap outside the name frame, so that the box and its clear button count as
        // inside.
        return !Utility::containsPoint(_name_frame, at);
    });
}

// --- Actions ---

void ChatRoomMenuLayer::onButton(int tag) {
    switch (tag) {
        case kReportTag: report(); break;
        case kBlockTag: block(); break;
        case kLeaveTag: leave(); break;
        case kGroupEditTag: groupEdit(); break;
        case kInviteTag: invite(); break;
        default: break;
    }
}

void ChatRoomMenuLayer::showOk(const std::string& text) {
    // The popup is looked up a place on the TownScene, not on this layer, so it is not bound to
    // the menu's window or its sliding.
    talk_popups::showOk(Utility::searchNodeByName(this, "TownScene"), text);
}

void ChatRoomMenuLayer::confirm(const std::string& text, const std::string& action, const std::function<void()>& onYes) {
    talk_popups::confirm(Utility::searchNodeByName(this, "TownScene"), text, action, onYes);
}

void ChatRoomMenuLayer::report() {
    if (!_is_pair) {
        showOk("この機能は個人チャット\nでのみ利用できます。");
        return;
    }
    // The popup hangs on the town and may be answered after the menu is gone; the weak reference
    // then gives null and nothing is sent.
    vantor::WeakRef<ChatRoomMenuLayer> self(this);
    confirm("通報した場合、運営がこのユーザの\n行動を調査し、行動履歴に応じた\n対応を行います。", "通報する", [self] {
        if (ChatRoomMenuLayer* menu = self.get()) menu->userBanReport();
    });
}

void ChatRoomMenuLayer::userBanReport() {
    auto* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(this, "ChatRoomScrollLayer"));
    const int to = room != nullptr ? room->getPairToUserMasterId() : 0;
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id") + "&to_user_master_id=" +
                             toString(to) + "&talk_group_id=" + toString(_talk_group_id);
    HttpConnectNew::sendHttpRequest(
        this, HostManager::getInstance()->getHostName() + kReportPath, body,
        [this](const std::string& text) { userBanReportCallback(text); }, true);
}

void ChatRoomMenuLayer::userBanReportCallback(const std::string& text) {
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    // A body that is no JSON parses to null, whose "result" reads as an empty string. So a failed
    // report and an unreadable reply both end without a popup.
    if (reply["result"].string_value() == "success") showOk("このユーザを通報しました");
}

void ChatRoomMenuLayer::block() {
    vantor::WeakRef<ChatRoomMenuLayer> self(this);
    confirm("ブロックすることで相手からの\nチャットが表示されなくなります", "ブロックする", [self] {
        ChatRoomMenuLayer* menu = self.get();
        if (menu == nullptr) return;
        // The room is looked up at the moment of the yes, so the player blocked is the partner of
        // the room that is there then.
        auto* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(menu, "ChatRoomScrollLayer"));
        const int to = room != nullptr ? room->getPairToUserMasterId() : 0;
        TalkSocket::emit("register_ng", json11::Json(json11::Json::object{{"to_user_master_id", to}}).dump());
    });
}

void ChatRoomMenuLayer::leave() {
    // The id and the payload are fixed when the question is asked, so a change of _talk_group_id
    // before the answer does not alter which group is left. An id of 12 goes out as ["12"], a
    // string in an array.
    const int id = _talk_group_id;
    const std::string payload = json11::Json(json11::Json::array{toString(id)}).dump();
    vantor::WeakRef<ChatRoomMenuLayer> self(this);
    confirm("このチャットから退出します\nよろしいですか？", "退出", [self, id, payload] {
        ChatRoomMenuLayer* menu = self.get();
        if (menu == nullptr) return;
        // Only a leave the server hears of takes the room away: a dropped one would bring
        // the room back with the next list while the player believes it gone.
        if (!TalkSocket::emit("leave_talk_group", payload)) {
            menu->showOk(TalkSocket::kErrorMessage);
            return;
        }
        if (auto* list = dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(menu, "TalkScrollLayer"))) {
            // The entry goes first and calcScroll then lays the list out without it.
            list->leaveGroup(id);
            list->calcScroll();
        }
        TalkScene* talk = menu->_talk;
        if (talk != nullptr) talk->setChatVisible(false, 0.0f, true);
        if (auto* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(menu, "ChatRoomScrollLayer"))) {
            room->resetChat();
        }
        // The panels snap back without a slide, and the drawer's menu button is shown again,
        // before the tab changes.
        menu->close();
        if (talk != nullptr) talk->changeTab("2");
        menu->showOk("グループから退出しました");
    });
}

void ChatRoomMenuLayer::groupEdit() {
    // A chat of two has no group name to edit, so the second panel stays shut and a notice
    // explains why.
    if (_is_pair) {
        showOk("この機能はグループチャット\nでのみ利用できます。");
        return;
    }
    changeAction2();
}

void ChatRoomMenuLayer::invite() {
    auto* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(this, "ChatRoomScrollLayer"));
    // A missing room gets the same notice as a partner who is not a friend.
    if (room == nullptr || !room->getIsFriendYouToMe()) {
        showOk("相手がフレンドではないため、\n招待機能を利用できません。");
        return;
    }
    if (_talk == nullptr || _talk->pageContainer == nullptr) return;
    InviteTalkGroupLayer* layer = InviteTalkGroupLayer::create(_is_pair);
    if (layer == nullptr) return;
    _talk->pageContainer->addChild(layer, 2000);
    // Starts 720 to the right of the container's origin, one panel width over. The layer is also
    // entered in the drawer's scrollLayers.
    layer->setPosition(vantor::Vec2(720, 75));
    layer->setAnchorPoint(vantor::Vec2(0, 1));
    _talk->scrollLayers.push_back(layer);
    // Stays empty when there is no FriendScrollLayer; the invitation layer is then filled with the
    // members alone.
    std::vector<json11::Json> friends;
    if (auto* page = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(this, "FriendScrollLayer"))) {
        for (const FriendUserRecord& f : page->getFriendList()) friends.push_back(f.toJson());
    }
    const json11::Json::array& members = room->getMembers().array_items();
    layer->setScroll(friends, std::vector<json11::Json>(members.begin(), members.end()), room->getTalkGroupId());
}

void ChatRoomMenuLayer::save() {
    const std::string text = _edit_box->getText();
    const std::string problem = EditBoxUtil::checkEditBox(text, "グループ名", 25);
    // checkEditBox answers with the text of the problem, so an empty string means the name may go
    // out.
    if (!problem.empty()) {
        showOk(problem);
        return;
    }
    // The group id travels as a string here, as in leave. The method neither closes the panel nor
    // changes a shown name.
    TalkSocket::emit("name_update_talk_group",
                     json11::Json(json11::Json::object{{"name", text},
                                                       {"talk_group_id", toString(_talk_group_id)},
                                                       {"user_master_id", SaveData::loadString("user_master_id")}})
                         .dump());
}
