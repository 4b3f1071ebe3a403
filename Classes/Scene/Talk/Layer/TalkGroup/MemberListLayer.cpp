/*
 * Fills a panel with one tappable row per room member and reports the tapped member's id to the
 * talk scene. addFriend stores the members and hands the work to calcScroll, which makes the
 * missing rows, sorts them and stacks them in the scroll view. Two lists share the same rows:
 * _member_rows keeps them in the order of making, while _rows is rewritten in display order at
 * each layout. A tap travels from the row's menu item through weak references to onRowTapped,
 * which closes the panel.
 */
#include "Scene/Talk/Layer/TalkGroup/MemberListLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kTitle = "チャットメンバー";
constexpr const char* kRowImage = "init/Talk/bk_chat_white90.png";

using talk_parts::label;
// A blank sprite of that size: the tap area's image, and a row's back when its picture is missing.
vantor::Sprite* blank(float width, float height) {
    // Without an image the sprite has no size of its own; the texture rect gives it one, and that
    // size becomes the tap area or the row height.
    vantor::Sprite* s = vantor::Sprite::create();
    s->setTextureRect(vantor::Rect(0, 0, width, height));
    return s;
}

} // namespace

// --- Row ---

void MemberListLayer::BlockSprite::setFriend(json11::Json member, std::function<void(vantor::Ref*)> onTap) {
    user_master_id = member["user_master_id"].int_value();
    user_name = member["user_name"].string_value();
    comment = member["comment"].string_value();
    relations = member["relations"].string_value();

    vantor::Sprite* background = vantor::Sprite::create(kRowImage);
    if (background == nullptr) background = blank(720, 90);
    const vantor::Size size = background->getContentSize();
    // Half the height of the back picture centres everything in the row: 45 with the 720 x 90
    // fallback.
    const float h = size.height / 2;
    background->setPosition(vantor::Vec2(360, h));
    addChild(background, 1);

    // Only the area takes taps; the row's own look stays visible through it.
    vantor::Sprite* normal = blank(kTapWidth, size.height);
    vantor::Sprite* selected = blank(kTapWidth, size.height);
    normal->setOpacity(0);
    selected->setOpacity(0);
    _tap_item = vantor::MenuItemSprite::create(normal, selected, std::move(onTap));
    _tap_item->setPosition(vantor::Vec2::ZERO);
    ScrollAbleMenu* menu = ScrollAbleMenu::create(_tap_item, nullptr);
    // The item sits centred on the menu's origin, so placing the menu at 250 makes the 500 wide
    // area cover x 0 to 500.
    menu->setPosition(vantor::Vec2(kTapWidth / 2, h));
    addChild(menu, 1);

    vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    if (thumbnail == nullptr) thumbnail = blank(100, 100);
    thumbnail->setScale(0.8f);
    thumbnail->setPosition(vantor::Vec2(60, h));
    addChild(thumbnail, 150);

    _name_label = label(user_name, 35.1f, vantor::Color4B(43, 43, 43, 255));
    _name_label->setAnchorPoint(vantor::Vec2(0, 0.5f));
    _name_label->setPosition(vantor::Vec2(130, h));
    addChild(_name_label, 200);

    // The field is overwritten too, so the full text is gone afterwards. A comment of 25
    // characters ends as its first 18 plus "…".
    if (EditBoxUtil::isOverUtfLength(comment, kCommentLimit)) comment = EditBoxUtil::overSubstring(comment, kCommentShown) + "…";
    _comment_label = label(comment, 26, vantor::Color4B(132, 140, 152, 255));
    // With the right edge anchored at 700, a width of 286 keeps the comment between x 414 and 700.
    _comment_label->setDimensions(286, 52);
    _comment_label->setAnchorPoint(vantor::Vec2(1, 0.5f));
    _comment_label->setPosition(vantor::Vec2(700, h));
    addChild(_comment_label, 200);

    setContentSize(size);
    TalkScene::getThumbnailRequest(thumbnail, user_master_id);
}

// --- Screen ---

bool MemberListLayer::init() {
    return initPanel("MemberListLayer", 220, kTitle, returningHeader());
}

void MemberListLayer::addFriend(std::vector<json11::Json> members) {
    // The count has to be read before the move below, which leaves members in an unspecified
    // state.
    getTitleLabel()->setString(std::string(kTitle) + "(" + toString(static_cast<int>(members.size())) + ")");
    _members = std::move(members);
    calcScroll();
    fitToDrawer([this] { calcScroll(); });
}

// Can run repeatedly: ids that already have a row are skipped, and only the sorting and stacking
// are done again. fitToDrawer receives it as a callback for that reason.
void MemberListLayer::calcScroll() {
    for (const json11::Json& member : _members) {
        const int id = member["user_master_id"].int_value();
        // Ids 5, 7, 5 give two rows under a title that counts 3. Members without an id all read as
        // 0 and so share one row.
        const bool shown = std::any_of(_member_rows.begin(), _member_rows.end(),
                                       [id](BlockSprite* row) { return row->user_master_id == id; });
        if (shown) continue;
        BlockSprite* row = BlockSprite::create();
        if (row == nullptr) continue;
        // The row's own menu item holds this callback, so strong references would form a cycle and
        // keep the row alive. If either object is gone, the tap does nothing.
        vantor::WeakRef<MemberListLayer> self(this);
        vantor::WeakRef<BlockSprite> weakRow(row);
        row->setFriend(member, [self, weakRow](vantor::Ref*) {
            MemberListLayer* screen = self.get();
            BlockSprite* tapped = weakRow.get();
            if (screen != nullptr && tapped != nullptr) screen->onRowTapped(tapped);
        });
        _container->addChild(row, 1);
        _member_rows.push_back(row);
    }
    const std::vector<vantor::Node*> rows(_member_rows.begin(), _member_rows.end());
    const std::vector<vantor::Node*> order = FriendListLayout::sortedByName(
        rows, [](vantor::Node* n) -> const std::string& { return static_cast<BlockSprite*>(n)->user_name; });
    _rows.clear();
    for (vantor::Node* row : order) _rows.push_back(row);
    _content_height = FriendListLayout::stackFromTop(order, _scroll_view, getContentSize().width, true);
}

void MemberListLayer::onRowTapped(BlockSprite* row) {
    // The callback or close() may drop the last other reference to this layer; keep holds it until
    // the method returns. The id is copied first so that the row is not needed after the callback.
    vantor::RefPtr<MemberListLayer> keep(this);
    const int id = row->user_master_id;
    if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"))) {
        if (talk->userTapCallback) talk->userTapCallback(id);
    }
    // Runs even when no talk scene is found or its callback is unset, so a tap closes the list in
    // those cases too.
    close();
}

std::vector<MemberListLayer::BlockSprite*> MemberListLayer::getRows() const {
    std::vector<BlockSprite*> out;
    // The cast relies on calcScroll, which puts nothing but BlockSprite rows into _rows.
    for (vantor::Node* n : _rows) out.push_back(static_cast<BlockSprite*>(n));
    return out;
}
