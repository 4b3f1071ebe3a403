/*
 * Builds the check-list rows and carries each tap from a row to the number on the OK button.
 * addRows makes a row through the subclass's newRow and gives it a callback that leads to
 * onRowTapped, where the result of checkToggle moves _checked_count and the button's text.
 * calcScroll sorts and stacks _rows again after rows are added or one is removed. checkedRows
 * reads the ticks from the rows themselves, not from the count.
 */
#include "Scene/Talk/Layer/TalkGroup/FriendCheckScrollLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QELFontUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kRowImage = "init/Talk/bk_chat_white90.png";

using talk_parts::label;
using talk_parts::spriteOr;
} // namespace

// --- Row ---

void FriendCheckScrollLayer::Row::setFriend(const json11::Json& user, const std::function<void(vantor::Ref*)>& onTap) {
    vantor::Sprite* normal = spriteOr(kRowImage, 720, 90);
    vantor::Sprite* selected = spriteOr(kRowImage, 720, 90);
    const vantor::Size size = normal->getContentSize();
    const float h = size.height / 2;
    _tap_item = vantor::MenuItemSprite::create(normal, selected, onTap);
    ScrollAbleMenu* menu = ScrollAbleMenu::create(_tap_item, nullptr);
    _tap_item->setPosition(vantor::Vec2::ZERO);
    menu->setPosition(vantor::Vec2(360, h));
    addChild(menu, 1);

    // Has to come before the label and the thumbnail request below, which read user_name and
    // user_master_id.
    keepUser(user);

    vantor::Sprite* thumbnail = spriteOr("init/Talk/bk_thum_chara_alpha.png", 100, 100);
    thumbnail->setScale(0.8f);
    thumbnail->setPosition(vantor::Vec2(130, h));
    addChild(thumbnail, 150);

    _name_label = label(user_name, 35.1f, vantor::Color4B(43, 43, 43, 255));
    _name_label->setAnchorPoint(vantor::Vec2(0, 0.5f));
    _name_label->setPosition(vantor::Vec2(200, h));
    addChild(_name_label, 200);

    checkSprite = spriteOr(kNoTickPicture, 60, 60);
    checkSprite->setPosition(vantor::Vec2(45, h));
    addChild(checkSprite, 300);
    setContentSize(size);

    TalkScene::getThumbnailRequest(thumbnail, user_master_id);
}

int FriendCheckScrollLayer::Row::checkToggle() {
    setTicked(!isChecked);
    return isChecked ? 1 : -1;
}

// --- Screen ---

bool FriendCheckScrollLayer::initScreen(const std::string& name, const std::string& title) {
    return initPanel(name, 220, title, returningHeader());
}

void FriendCheckScrollLayer::makeOkButton(const std::function<void()>& onOk) {
    _ok_button = vantor::MenuItemLabel::create(label("OK(0)", 28, vantor::Color4B::WHITE), [onOk](vantor::Ref*) { onOk(); });
    // Anchored at its right edge, the text ends at x 690 and grows to the left when the count
    // gains a digit.
    _ok_button->setAnchorPoint(vantor::Vec2(1, 0.5f));
    _ok_button->setColor(vantor::Color3B(255, 255, 255));
    vantor::Menu* menu = vantor::Menu::create(_ok_button);
    menu->setPosition(vantor::Vec2(690, 1093));
    addChild(menu, 25);
}

void FriendCheckScrollLayer::addRows(const std::vector<json11::Json>& friends) {
    for (const json11::Json& user : friends) {
        Row* row = newRow();
        if (row == nullptr) continue;
        // The callback holds weak references, so a tap that arrives after the screen or the row is
        // gone does nothing, and the row does not keep itself alive through its own menu item.
        vantor::WeakRef<FriendCheckScrollLayer> self(this);
        vantor::WeakRef<Row> weakRow(row);
        row->setFriend(user, [self, weakRow](vantor::Ref*) {
            FriendCheckScrollLayer* screen = self.get();
            Row* tapped = weakRow.get();
            if (screen != nullptr && tapped != nullptr) screen->onRowTapped(tapped);
        });
        _container->addChild(row, 1);
        _rows.push_back(row);
    }
    calcScroll();
    fitToDrawer([this] { calcScroll(); });
}

void FriendCheckScrollLayer::onRowTapped(Row* row) {
    // The count moves by the row's +1 or -1: two rows ticked and one of them unticked again gives
    // 1, shown as "OK(1)". It moves even while there is no OK button.
    _checked_count += row->checkToggle();
    if (_ok_button == nullptr) return;
    _ok_button->setString("OK(" + std::to_string(_checked_count) + ")");
    _ok_button->setColor(_checked_count == 0 ? vantor::Color3B(255, 255, 255) : vantor::Color3B(255, 255, 0));
}

void FriendCheckScrollLayer::calcScroll() {
    // The casts below rely on _rows holding nothing but Row nodes.
    const std::vector<vantor::Node*> rows(_rows.begin(), _rows.end());
    const std::vector<vantor::Node*> order = FriendListLayout::sortedByName(
        rows, [](vantor::Node* n) -> const std::string& { return static_cast<Row*>(n)->user_name; });
    // The rows stay alive while _rows is empty because they are children of _container; order
    // holds only plain pointers.
    _rows.clear();
    for (vantor::Node* row : order) _rows.push_back(row);
    _content_height = FriendListLayout::stackFromTop(order, _scroll_view, getContentSize().width, false);
}

void FriendCheckScrollLayer::removeFriend(int userMasterId) {
    for (int i = 0; i < _rows.size(); ++i) {
        Row* row = static_cast<Row*>(_rows.at(i));
        if (row->user_master_id != userMasterId) continue;
        row->removeFromParentAndCleanup(true);
        _rows.remove(i);
        // Stops here because the removal has shifted the later indexes; of two rows with the same
        // id the second one stays.
        break;
    }
    calcScroll();
}

std::vector<FriendCheckScrollLayer::Row*> FriendCheckScrollLayer::getRows() const {
    std::vector<Row*> out;
    for (vantor::Node* n : _rows) out.push_back(static_cast<Row*>(n));
    return out;
}

std::vector<FriendCheckScrollLayer::Row*> FriendCheckScrollLayer::checkedRows() const {
    std::vector<Row*> out;
    for (Row* row : getRows())
        if (row->isChecked) out.push_back(row);
    return out;
}
