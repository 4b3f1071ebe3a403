/*
 * Lets the player check rooms and leave them all with one event. setScroll builds the leave bar
 * and the rows, calcScroll orders them, and each row keeps its own checked flag, which its tap
 * flips. The leave button runs leave(), which collects the checked rows, sends their ids and, once
 * the event is out, updates the separate TalkScrollLayer before closing. The rows here are copies
 * made from the given room objects, so that list changes only through leave().
 */
#include "Scene/Talk/Layer/TalkGroup/TalkGroupEdit.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocket.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kFrameImage = "init/Talk/fr_700_130.png";
constexpr const char* kUnchecked = "init/Talk/bt_check_gray.png";
constexpr const char* kChecked = "init/Talk/bt_check.png";
constexpr float kRowWidth = 720.f;
constexpr float kRowHeight = 140.f;

using talk_parts::label;
using talk_parts::spriteOr;
} // namespace

// --- Row ---

std::string TalkGroupEdit::CheckBlockSprite::dateCasting(std::string date) {
    return MessageRule::dateText(date, MessageRule::DateVariant::DateOnly);
}

void TalkGroupEdit::CheckBlockSprite::setFriend(json11::Json room, std::function<void(vantor::Ref*)> onTap) {
    vantor::Sprite* normal = spriteOr(kFrameImage, 700, 130);
    vantor::Sprite* selected = spriteOr(kFrameImage, 700, 130);
    const float tapHeight = normal->getContentSize().height;
    _tap_item = vantor::MenuItemSprite::create(normal, selected, std::move(onTap));
    _tap_item->setPosition(vantor::Vec2::ZERO);
    ScrollAbleMenu* menu = ScrollAbleMenu::create(_tap_item, nullptr);
    // This is the centre of the 720 x 140 row; a 700 x 130 frame leaves 10 free at each side and 5
    // above and below.
    menu->setPosition(vantor::Vec2(360, 70));
    addChild(menu, 1);

    // Has to come before the texts: it copies the raw room values into the fields, and the next
    // two statements replace name and comment with what is displayed.
    talk_parts::copyRoomFields(*this, room);

    // A group named "Team" with number 4 shows as "Team(4)"; a one-to-one room shows
    // pair_user_name without a number.
    name = is_pair == "Y" ? room["pair_user_name"].string_value() : name + "(" + toString(number) + ")";
    comment = TalkBlockSprite::lastLine(talk_type, comment);

    _thumbnail = spriteOr("init/Talk/bk_thum_chara_alpha.png", 100, 100);
    _thumbnail->setPosition(vantor::Vec2(72, 70));
    addChild(_thumbnail, 300);

    _name_label = label(name, 35.1f, vantor::Color4B(43, 43, 43, 255));
    _name_label->setDimensions(491.4f, 0);
    // Name and comment meet at y 57: the name is anchored by its bottom edge and grows upward when
    // it wraps, the comment hangs down from its top edge.
    _name_label->setAnchorPoint(vantor::Vec2(0, 0));
    _name_label->setPosition(vantor::Vec2(132, 57));
    addChild(_name_label, 200);
    _comment_label = label(comment, 27.3f, vantor::Color4B(132, 140, 152, 255));
    _comment_label->setAnchorPoint(vantor::Vec2(0, 1));
    _comment_label->setPosition(vantor::Vec2(132, 57));
    addChild(_comment_label, 200);
    _date_label = label(dateCasting(last_talk_date), 26, vantor::Color4B(184, 189, 199, 255));
    _date_label->setAnchorPoint(vantor::Vec2(1, 0.5f));
    _date_label->setPosition(vantor::Vec2(685, 105));
    addChild(_date_label, 200);

    checkSprite = spriteOr(kUnchecked, 60, 60);
    checkSprite->setPosition(vantor::Vec2(670, tapHeight / 2));
    addChild(checkSprite, 300);
    setContentSize(vantor::Size(kRowWidth, kRowHeight));

    TalkScene::getThumbnailRequest(_thumbnail, thumbnailUser());
}

int TalkGroupEdit::CheckBlockSprite::thumbnailUser() const {
    return is_pair == "Y" && sub_user_master_id != 0 ? sub_user_master_id : leader_user_master_id;
}

void TalkGroupEdit::CheckBlockSprite::checkToggle() {
    // The flag is what leave() reads; the picture only follows it. Before setFriend has made the
    // sprite, the flag still flips.
    checked = !checked;
    if (checkSprite != nullptr) checkSprite->setTexture(checked ? kChecked : kUnchecked);
}

// --- Screen ---

bool TalkGroupEdit::init() {
    // The list's top lies 250 under the screen's top, below this screen's taller header.
    return initPanel("TalkGroupEdit", 250, "チャットリスト編集", closingHeader());
}

void TalkGroupEdit::setScroll(std::vector<json11::Json> rooms) {
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"));
    if (talk != nullptr && talk->pageContainer != nullptr) {
        // Removing a bar of the same name first keeps a repeated call from stacking two bars.
        talk->pageContainer->removeChildByName(kBarName);
        vantor::Sprite* bar = spriteOr("init/Talk/bk_edit.png", 720, 210);
        bar->setName(kBarName);
        bar->setAnchorPoint(vantor::Vec2(0.5f, 0));
        // Page 2 spans x 720 to 1440 in the container, so its centre is 720 + 360 = 1080. The bar
        // is a child of the container, not of this screen, and does not scroll with the rows.
        bar->setPosition(vantor::Vec2(1080, 0));
        talk->pageContainer->addChild(bar, kBarZ);
        // Stays null when no talk scene or container is found; the rows below are built all the
        // same.
        _leave_button = vantor::MenuItemImage::create("init/Talk/bt_leaving.png", "init/Talk/bt_leaving.png",
                                                      [this](vantor::Ref*) { leave(); });
        vantor::Menu* menu = vantor::Menu::create(_leave_button);
        menu->setPosition(vantor::Vec2(360, 142));
        bar->addChild(menu, 2);
    }

    for (const json11::Json& room : rooms) {
        CheckBlockSprite* row = CheckBlockSprite::create();
        if (row == nullptr) continue;
        // The row's menu item owns the callback, so a strong reference would keep the row alive
        // through itself.
        vantor::WeakRef<CheckBlockSprite> weakRow(row);
        row->setFriend(room, [weakRow](vantor::Ref*) {
            if (CheckBlockSprite* tapped = weakRow.get()) tapped->checkToggle();
        });
        _container->addChild(row, 1);
        // Rows are appended without comparing ids, so every call adds one row for each room it is
        // given.
        _rows.push_back(row);
    }
    calcScroll();
    fitToDrawer([this] { calcScroll(); });
}

void TalkGroupEdit::calcScroll() {
    std::vector<vantor::Node*> order(_rows.begin(), _rows.end());
    // A stable sort keeps rooms with equal dates in the order they already have, so laying out
    // again does not shuffle them. The comparison must stay a strict ">", since ">=" would break
    // the ordering the sort requires.
    std::stable_sort(order.begin(), order.end(), [](vantor::Node* a, vantor::Node* b) {
        return TalkScrollLayer::dateOrder(static_cast<CheckBlockSprite*>(a)->last_talk_date) >
               TalkScrollLayer::dateOrder(static_cast<CheckBlockSprite*>(b)->last_talk_date);
    });
    // Writing the order back makes getRows(), and with it the ids sent by leave(), follow what the
    // player sees.
    _rows.clear();
    for (vantor::Node* row : order) _rows.push_back(row);
    _content_height = FriendListLayout::stackFromTop(order, _scroll_view, getContentSize().width, false);
}

void TalkGroupEdit::leave() {
    // The same ids are kept in two forms: numbers for the talk list's leaveGroup, text for the
    // event.
    std::vector<int> ids;
    json11::Json::array payload;
    for (CheckBlockSprite* row : getRows()) {
        if (!row->checked) continue;
        ids.push_back(row->talk_group_id);
        payload.push_back(toString(row->talk_group_id));
    }
    if (ids.empty()) {
        notice(kNothingChecked);
        return;
    }
    // Dropping the rooms from the list for an event that never went out would hide rooms
    // the player is still a member of until the next start.
    if (!TalkSocket::emit("leave_talk_group", json11::Json(payload).dump())) {
        notice(TalkSocket::kErrorMessage);
        return;
    }
    if (auto* list = dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(this, "TalkScrollLayer"))) {
        for (int id : ids) list->leaveGroup(id);
        // Laid out once after the loop, not once per room. If the talk list is not found, the
        // event has still gone out and the editor closes.
        list->calcScroll();
    }
    close();
}

std::vector<TalkGroupEdit::CheckBlockSprite*> TalkGroupEdit::getRows() const {
    std::vector<CheckBlockSprite*> out;
    for (vantor::Node* n : _rows) out.push_back(static_cast<CheckBlockSprite*>(n));
    return out;
}
