/*
 * Shows recommended users as rows and reports a tap on a row to the talk scene. addFriend stores
 * the records and calls calcScroll, which creates a row through setFriend for each id that has
 * none, sorts the rows by name and stacks them. friendList holds the records, blockList the rows
 * in the order they were made, and _rows the rows in display order. After a change to the records,
 * calcScroll has to run again.
 */
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"

#include <algorithm>
#include <unordered_set>

#include "Scene/Talk/Layer/Friend/FriendRowParts.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

using json11::Json;

namespace {

constexpr const char* kWhiteRow = "init/Talk/bk_chat_white94.png";

using talk_parts::label;
using talk_parts::plainSprite;
} // namespace

// --- Row ---

void FriendRecommendScrollLayer::CheckBlockSprite::setFriend(const Json& user, const std::function<void(vantor::Ref*)>& onTap,
                                                             FriendRecommendScrollLayer* screen) {
    // int_value() gives 0 and string_value() an empty text when a field is missing or of another
    // type, so a record with gaps still makes a row.
    user_master_id = user["user_master_id"].int_value();
    user_name = user["user_name"].string_value();
    comment = user["comment"].string_value();
    relations = user["relations"].string_value();

    vantor::Sprite* back = vantor::Sprite::create(kWhiteRow);
    if (back == nullptr) back = plainSprite(720, 94);
    const vantor::Size size = back->getContentSize();
    back->setPosition(vantor::Vec2(size.width / 2, size.height / 2));
    addChild(back, 1);
    // The row takes the size of its background, and h then centres the name area, thumbnail and
    // name, while the comment stays at y 45.
    setContentSize(size);
    const float h = size.height;

    _name_area = friend_row::addNameArea(this, h, onTap, screen != nullptr ? screen->getScrollView() : nullptr);

    vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    if (thumbnail == nullptr) thumbnail = plainSprite(100, 100);
    friend_row::addThumbnail(this, h, thumbnail, user_master_id);
    _name_label = friend_row::addName(this, h, user_name);

    // A comment over the limit of 20 is cut at 18 and gains an ellipsis; the stored field is
    // shortened too, not only the label.
    if (EditBoxUtil::isOverUtfLength(comment, 20)) comment = EditBoxUtil::overSubstring(comment, 18) + "…";
    _comment_label = label(comment, 27, vantor::Color4B(184, 189, 199, 255));
    _comment_label->setAnchorPoint(vantor::Vec2(1, 0.5f));
    _comment_label->setPosition(vantor::Vec2(700, 45));
    _comment_label->setDimensions(220, 40);
    addChild(_comment_label, 200);
}

// --- Screen ---

bool FriendRecommendScrollLayer::init() {
    return initPanel("FriendRecommendScrollLayer", 220, "おすすめユーザー", returningHeader());
}

void FriendRecommendScrollLayer::addFriend(const std::vector<Json>& users) {
    friendList = users;
    calcScroll();
    fitToDrawer([this] { calcScroll(); });
}

void FriendRecommendScrollLayer::calcScroll() {
    // The tap callback is kept by the rows, so it holds the screen weakly and does nothing once
    // the screen is gone.
    vantor::WeakRef<FriendRecommendScrollLayer> self(this);
    const std::vector<vantor::Node*> order = friend_row::addRowsByName<CheckBlockSprite>(
        this, friendList, blockList, _container, [] { return CheckBlockSprite::create(); },
        [self](int id) {
            FriendRecommendScrollLayer* screen = self.get();
            if (screen == nullptr) return;
            if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(screen, "TalkScene"))) {
                if (talk->userTapCallback) talk->userTapCallback(id);
            }
        });
    _rows.clear();
    for (vantor::Node* row : order) _rows.push_back(row);
    _content_height = FriendListLayout::stackFromTop(order, _scroll_view, 720, true);
}

void FriendRecommendScrollLayer::removeBlock(const std::vector<int>& ids) {
    // The records go before the new layout; calcScroll would make the row again for a record left
    // in friendList.
    friend_row::removeUsers(friendList, blockList, ids);
    calcScroll();
}

void FriendRecommendScrollLayer::onSuccess(std::string location) {
    (void)location;
    QelConsoleUtil::Log("FriendRecommendScrollLayer: a location it did not ask for is ignored");
}
