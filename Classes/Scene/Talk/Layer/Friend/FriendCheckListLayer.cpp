/*
 * Builds and runs a list of users with tick marks, plus the action bar that works on the ticked
 * ones. addFriend() creates the bar, stores the records and calls calcScroll(), which turns
 * records into rows and fills _rows in display order. checkedIds() reads the ticks back from
 * _rows, and unfollowChecked() takes those ids through an optional question, the send, the friend
 * page and the closing. Bar, name and Yes callbacks hold the screen weakly, and popups go on the
 * drawer's parent, so they do not hang on a screen that closes.
 */
#include "Scene/Talk/Layer/Friend/FriendCheckListLayer.h"

#include <algorithm>
#include <unordered_set>

#include "Scene/Talk/Layer/Friend/FriendRowParts.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupNoYes.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/Layer/Friend/FriendMessage.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocket.h"
#include "ui/ScrollView.h"

using json11::Json;

namespace {

constexpr const char* kRowPicture = "init/Talk/bk_chat_white90.png";

using talk_parts::plainSprite;
// A picture, or an invisible stand-in of the size the layout expects when it is missing.
vantor::Sprite* picture(const char* path, const vantor::Size& fallback) {
    if (vantor::Sprite* s = vantor::Sprite::create(path)) return s;
    vantor::Sprite* s = plainSprite(fallback.width, fallback.height);
    s->setOpacity(0);
    return s;
}

} // namespace

// --- Row ---

void FriendCheckListLayer::CheckRow::setFriend(const Json& user, const std::function<void(vantor::Ref*)>& onTap,
                                               FriendCheckListLayer* screen) {
    // Must come first: the thumbnail and the name below read user_master_id and user_name, which
    // this call fills.
    keepUser(user);

    vantor::Sprite* back = picture(kRowPicture, vantor::Size(720, 90));
    back->setOpacity(255);
    const vantor::Size size = back->getContentSize();
    const float h = size.height;
    back->setPosition(vantor::Vec2(360, h / 2));
    addChild(back, 1);
    setContentSize(size);

    _name_area = friend_row::addNameArea(this, h, onTap, screen != nullptr ? screen->getScrollView() : nullptr);

    // Not bound to the list: no hold, and not limited to the visible part of the list.
    _tick_area = vantor::MenuItemSprite::create(plainSprite(200, h), plainSprite(200, h), [this](vantor::Ref*) {
        QelConsoleUtil::Log("チェック");
        checkToggle();
    });
    _tick_area->setPosition(vantor::Vec2::ZERO);
    ScrollAbleMenu* ticks = ScrollAbleMenu::create(_tick_area, nullptr);
    ticks->setPosition(vantor::Vec2(620, h / 2));
    addChild(ticks, 1);

    checkSprite = picture(kNoTickPicture, vantor::Size(60, 60));
    checkSprite->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    checkSprite->setPosition(vantor::Vec2(670, h / 2));
    addChild(checkSprite, 300);

    friend_row::addThumbnail(this, h, picture("init/Talk/bk_thum_chara_alpha.png", vantor::Size(100, 100)), user_master_id);
    _name_label = friend_row::addName(this, h, user_name);
}

void FriendCheckListLayer::CheckRow::checkToggle() { setTicked(!isChecked); }

// --- Screen ---

bool FriendCheckListLayer::initCheckList(const std::string& nodeName, const std::string& title) {
    return initPanel(nodeName, 250, title, closingHeader());
}

void FriendCheckListLayer::addFriend(const std::vector<Json>& users) {
    TalkScene* talk = drawer();
    if (talk != nullptr && talk->pageContainer != nullptr) {
        if (vantor::Node* old = talk->pageContainer->getChildByName(barName())) old->removeFromParentAndCleanup(true);
        vantor::Sprite* bar = picture("init/Talk/bk_edit.png", vantor::Size(720, 210));
        bar->setOpacity(255);
        bar->setName(barName());
        bar->setAnchorPoint(vantor::Vec2(0.5f, 0));
        bar->setPosition(vantor::Vec2(360, 0));
        talk->pageContainer->addChild(bar, kBarZ);
        // These pointers are not owned here; the old ones belonged to the bar that is being
        // replaced.
        _bar_buttons.clear();
        // The bar hangs on the page layer, not on this screen, so a tap could come after the
        // screen is gone.
        vantor::WeakRef<FriendCheckListLayer> self(this);
        for (const BarButton& b : barButtons()) {
            std::function<void()> onTap = b.onTap;
            auto* button = vantor::MenuItemImage::create(b.picture, b.picture, [self, onTap](vantor::Ref*) {
                if (self.get() != nullptr && onTap) onTap();
            });
            button->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
            button->setPosition(vantor::Vec2::ZERO);
            vantor::Menu* menu = vantor::Menu::create(button);
            menu->setPosition(vantor::Vec2(b.x, 142));
            bar->addChild(menu, 2);
            _bar_buttons.push_back(button);
        }
    } else {
        QelConsoleUtil::Log("%s: no talk drawer for the action bar", getName().c_str());
    }
    friendList = users;
    calcScroll();
    // The rows' fill height and scroll offset depend on the view height, so they are stacked again
    // if fitting changes it.
    fitToDrawer([this] { calcScroll(); });
}

void FriendCheckListLayer::calcScroll() {
    vantor::WeakRef<FriendCheckListLayer> self(this);
    const std::vector<vantor::Node*> order = friend_row::addRowsByName<CheckRow>(
        this, friendList, blockList, _container, [this] { return makeRow(); },
        [self](int id) {
            // Screen, drawer and callback are looked up at the tap, so a callback replaced after
            // the row was built is still the one used, and a vanished one is skipped.
            FriendCheckListLayer* screen = self.get();
            TalkScene* talk = screen != nullptr ? screen->drawer() : nullptr;
            if (talk != nullptr && talk->userTapCallback) talk->userTapCallback(id);
        });
    _rows.clear();
    for (vantor::Node* row : order) _rows.push_back(row);
    _content_height = FriendListLayout::stackFromTop(order, _scroll_view, 720, true);
}

std::vector<int> FriendCheckListLayer::checkedIds() const {
    std::vector<int> ids;
    for (vantor::Node* n : _rows) {
        // The unchecked cast relies on _rows holding only what calcScroll() put there, rows made
        // by makeRow().
        auto* row = static_cast<CheckRow*>(n);
        if (row->isChecked) ids.push_back(row->user_master_id);
    }
    return ids;
}

void FriendCheckListLayer::removeRows(const std::vector<int>& ids) {
    // Records go as well as rows, otherwise the next calcScroll() would build the removed rows
    // again from friendList.
    friend_row::removeUsers(friendList, blockList, ids);
    calcScroll();
}

void FriendCheckListLayer::showMessage(const std::string& text) const { showMessageOn(drawer(), text); }

void FriendCheckListLayer::closeAndShow(const std::string& text) {
    // close() can drop the last reference to this screen; holding one keeps the object alive until
    // the function returns.
    vantor::RefPtr<FriendCheckListLayer> keep(this);
    // Read before close(), since the screen may no longer find its drawer once it is detached.
    TalkScene* talk = drawer();
    close();
    if (!text.empty()) showMessageOn(talk, text);
}

void FriendCheckListLayer::showMessageOn(TalkScene* talk, const std::string& text) {
    vantor::Node* parent = talk != nullptr ? talk->getParent() : nullptr;
    if (parent == nullptr) {
        QelConsoleUtil::Log("FriendCheckListLayer: no drawer to show \"%s\" on", text.c_str());
        return;
    }
    talk_popups::showOk(parent, text, kPopupZ);
}

void FriendCheckListLayer::confirm(const std::string& text, const std::function<void()>& onYes) {
    TalkScene* talk = drawer();
    vantor::Node* parent = talk != nullptr ? talk->getParent() : nullptr;
    if (parent == nullptr) return;
    vantor::WeakRef<FriendCheckListLayer> self(this);
    PopupNoYes* popup = PopupNoYes::create();
    popup->setPopup(text, [] {}, [self, onYes] {
        // The caller's onYes may hold a plain this, as in unfollowChecked(), so it runs only if
        // the screen still exists.
        if (self.get() != nullptr) onYes();
    });
    parent->addChild(popup, kPopupZ);
}

bool FriendCheckListLayer::send(const std::string& event, const Json& payload) const {
    if (FriendMessage::send(event, payload)) return true;
    showMessage(TalkSocket::kErrorMessage);
    return false;
}

void FriendCheckListLayer::removeFromFriendPage(const std::vector<int>& ids) const {
    TalkScene* talk = drawer();
    if (talk == nullptr) return;
    // A missing node and a node of another type both give null here, and the ids are then ignored.
    if (auto* page = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(talk, "FriendScrollLayer"))) page->removeFriend(ids);
}

void FriendCheckListLayer::unfollowChecked(const std::string& nothingText, const std::string& confirmText,
                                           const std::string& doneText) {
    const std::vector<int> ids = checkedIds();
    if (ids.empty()) {
        showMessage(nothingText);
        return;
    }
    // The ids are copied at the press, so ticks changed while the question is open do not alter
    // who is removed. With 12 and 345 ticked, the payload is [12, 345] whatever is ticked later.
    const std::function<void()> unfollow = [this, ids, doneText] {
        // The send comes first, so a refused one leaves the friend page, this screen and its ticks
        // as they were.
        if (!send(FriendMessage::kFollowRemove, FriendMessage::followRemove(ids))) return;
        removeFromFriendPage(ids);
        closeAndShow(doneText);
    };
    if (confirmText.empty())
        unfollow();
    else
        confirm(confirmText, unfollow);
}
