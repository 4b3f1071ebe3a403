/*
 * Builds a bottom tab bar from server data and opens one full-screen content at a time above the
 * scene. Entering starts two independent requests, one for the data that the bar is built from and
 * one that repeats on a timer to look for new notifications. A press passes a permission check and
 * reaches a handler, which clears the open contents and adds its own unless the press was meant to
 * close it. Bar parts and contents are children of the same node, so their tags decide what is
 * removed and what is moved. Badges and the notification button are held by weak references, since
 * the node tree owns them.
 */
#include "Scene/Common/Layer/Footer/FooterLayer.h"

#include <utility>

#include "2d/Sprite.h"
#include "Common/NewMarkSprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/ChangeAvatar/ChangeAvatarLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Menu/MenuLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"
#include "Scene/Common/Layer/PresentList/PresentListLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Common/WebViewLoadLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

namespace {

// The button pictures, left to right.
const char* const kButtonImages[] = {
    "init/Footer/bt_fotter2.png",  // present box
    "init/Footer/bt_fotter3.png",  // notifications
    "init/Footer/bt_fotter4.png",  // dress-up
    "init/Footer/bt_fotter5.png",  // gacha
    "init/Footer/bt_fotter6.png",  // main menu
};

// Written when the notification list is opened while its badge shows, and read by each check, so
// both sides must use the same key.
const char* const kLastAccessTimeKey = "last_access_time_notification_list";

// Callers may index the result without testing it: json11 gives null for a field of a null value,
// and null reads as false. A broken check reply thus means no news.
json11::Json parseJson(const std::string& text) {
    std::string err;
    return json11::Json::parse(text, err);  // a parse error gives a null value
}

} // namespace

FooterLayer* FooterLayer::create(CanTouchCallback canTouch, AvatarChangedCallback onAvatarChanged,
                                 ChangeCoinCountCallback onChangeCoinCount, vantor::Node* menuParent) {
    auto* footer = new FooterLayer();
    return vantor::autoreleaseIfInit(footer, footer->init(std::move(canTouch), std::move(onAvatarChanged), std::move(onChangeCoinCount), menuParent));
}

FooterLayer::~FooterLayer() {
    // A footer destroyed without leaving the scene (never entered) may still own queued requests.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

bool FooterLayer::init(CanTouchCallback canTouch, AvatarChangedCallback onAvatarChanged,
                       ChangeCoinCountCallback onChangeCoinCount, vantor::Node* menuParent) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("FooterLayer::init()");
    setName("FooterLayer");
    _can_touch = std::move(canTouch);
    _on_avatar_changed = std::move(onAvatarChanged);
    _on_change_coin_count = std::move(onChangeCoinCount);
    // Held weakly because the footer does not own this node, which may go away first.
    _menu_parent.reset(menuParent);
    return true;
}

void FooterLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    // The two replies may come in either order. A notification reply that arrives before the bar
    // exists is dropped, and a later check picks the news up.
    getFooterData();
    checkNewNotificationRequest();
    schedule(VANTOR_SCHEDULE_SELECTOR(FooterLayer::onUpdate), kCheckInterval);
}

void FooterLayer::onExit() {
    Layer::onExit();
    // The callbacks of both requests capture a raw pointer to the footer, so none may stay queued
    // once it has left the scene.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    QelConsoleUtil::Log("onExit");
}

void FooterLayer::initEventListener() {
    // Registered once: the footer enters its scene once, and its listener stays with it.
    popup_parts::routeTouchesOnce(_touch_listener, this, false);
}

bool FooterLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void FooterLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void FooterLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void FooterLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void FooterLayer::onUpdate(float) { checkNewNotificationRequest(); }

// --- Footer data and the bar ---

void FooterLayer::getFooterData() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_footer_data.php?";
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getFooterDataCallback(text); }, true);
}

void FooterLayer::getFooterDataCallback(const std::string& text) {
    // The data is stored before the bar is built, because createFooters reads the badge lists from
    // it. A reply that fails to parse still builds the bar, with null lists.
    _footer_data = parseJson(text);
    createFooters();
}

void FooterLayer::createFooters() {
    // Without this picture only the background is left out; the buttons are still created.
    if (vantor::Sprite* back = vantor::Sprite::create("init/Common/bk_footer.png")) {
        back->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        back->setPosition(360, 0);
        addChild(back, kBarBackZ, kBarBackTag);
    }
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        vantor::Button* button = vantor::Button::create(kButtonImages[i]);
        button->setZoomScale(0);
        button->setAnchorPoint(vantor::Vec2(0.f, 0.f));
        // Each button uses its own width, so buttons of equal width touch edge to edge
        // and the row is centred on x = 360.
        const float w = button->getContentSize().width;
        // The anchor is the lower left corner. With buttons 144 wide, the first starts at 144 *
        // -2.5 + 360 = 0 and the last at 144 * 1.5 + 360 = 576, ending at 720.
        button->setPosition(w * (i - 2.5f) + 360.f, 0);
        button->addTouchEventListener([this, i](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type == vantor::Widget::TouchEventType::BEGAN) onPressButton(i);
        });
        // All the buttons share one tag. It marks them as part of the bar for
        // removeAllFooterContents and moveBar, so a single button cannot be found by tag; the
        // notification button is therefore remembered below.
        addChild(button, kButtonZ, kButtonTag);

        if (i == GACHA) _gacha_new_mark.reset(addNewMark(button, "no", _footer_data["gacha"]));
        if (i == MENU) _info_new_mark.reset(addNewMark(button, "info_id", _footer_data["info_list"]));
        if (i == NOTIFICATION) _notification_button.reset(button);
    }
}

// Puts the badge's top right corner on that of the button. As a child of the button it moves with
// the bar and is not touched when contents are removed. Returns null when no badge could be made,
// and the callers then hold an empty reference.
NewMarkSprite* FooterLayer::addNewMark(vantor::Button* button, const std::string& key, const json11::Json& list) {
    NewMarkSprite* mark = NewMarkSprite::create(key, list);
    if (mark == nullptr) return nullptr;
    mark->setAnchorPoint(vantor::Vec2(1.f, 1.f));
    const vantor::Size& size = button->getContentSize();
    mark->setPosition(size.width, size.height);
    button->addChild(mark);
    return mark;
}

void FooterLayer::onPressButton(int index) {
    // A purchase under way (in the gacha's store, say) must finish and show its result;
    // a content change now would take its store away.
    const bool allowed = !PurchaseLayer::isAnyPurchaseInFlight() && (_can_touch ? _can_touch() : true);
    // The purchase test comes first, so the owner's callback is not even asked while a purchase
    // runs. A footer without a callback allows the press.
    if (!allowed) {
        playEffect("init/SE/ng.mp3");
        return;
    }
    playEffect("init/SE/button.mp3");
    switch (index) {
    case PRESENT: onTouchPresentListButton(); break;
    case NOTIFICATION: onTouchNotificationButton(); break;
    case CHANGE_AVATAR: onTouchChangeAvatarButton(); break;
    case GACHA: onTouchGachaButton(); break;
    case MENU: onTouchMenuButton(); break;
    default: break;
    }
}

void FooterLayer::playEffect(const char* path) {
    vantor::AudioEngine::instance().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// --- The notification poll ---

void FooterLayer::checkNewNotificationRequest() {
    // The time of the last opening goes into the address, while the player's id goes into the
    // body.
    const std::string url = HostManager::getInstance()->getHostName() + "user/check_new_notification.php?" +
                            "&time=" + SaveData::loadString(kLastAccessTimeKey);
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { checkNewNotificationRequestCallback(text); }, true);
}

void FooterLayer::checkNewNotificationRequestCallback(const std::string& text) {
    QelConsoleUtil::Log("result=%s", text.c_str());
    const json11::Json reply = parseJson(text);
    if (!reply["new_flg"].bool_value()) return;  // no news leaves a shown badge alone
    vantor::Button* button = _notification_button.get();
    // An existing badge is kept, so repeated news does not stack badges. A null button means the
    // bar has not been built yet.
    if (_notification_new_mark || button == nullptr) return;
    // The badge's list comes from the footer data loaded on entry; this reply supplies only the
    // flag.
    _notification_new_mark.reset(addNewMark(button, "notification", _footer_data["notification"]));
}

// --- Contents ---

bool FooterLayer::createFlgFooterContents(int tag) {
    // The state must be read before the removal, which would make every content look closed.
    const bool wasOpen = isAlreadyOpenMine(tag);
    removeAllFooterContents();
    return !wasOpen;
}

vantor::Node* FooterLayer::getFooterContents(int tag) { return getChildByTag(tag); }

bool FooterLayer::isAlreadyOpenMine(int tag) { return getChildByTag(tag) != nullptr; }

void FooterLayer::removeAllFooterContents() {
    // Only direct children are looked at, so whatever a button or a content holds goes or stays
    // with it.
    for (vantor::Node* child : getChildren()) {
        if (child->getTag() != kBarBackTag && child->getTag() != kButtonTag) removeChild(child);
    }
}

// The answer is the opposite of createFlgFooterContents: true means the press has done its work
// and the handler must stop. With the gacha open, pressing the menu button removes the gacha,
// gives false, and the menu is added; a second press gives true and leaves the footer without
// contents.
bool FooterLayer::closeIfOpen(int tag) {
    const bool open = isAlreadyOpenMine(tag);
    removeAllFooterContents();
    return open;
}

void FooterLayer::addContent(vantor::Node* content, int z, int tag) {
    // The old contents are already gone by now, so a content that could not be created leaves the
    // footer with none open.
    if (content != nullptr) addChild(content, z, tag);
}

// Apart from the news page, these handlers toggle: asking for "gacha" while it is open closes it.
// "notice" and "notice2" lead to different screens.
void FooterLayer::openFooterContents(const std::string& name) {
    if (name == "notice") {
        onTouchNewsButton();
    } else if (name == "present") {
        onTouchPresentListButton();
    } else if (name == "notice2") {
        onTouchNotificationButton();
    } else if (name == "change_avatar") {
        onTouchChangeAvatarButton();
    } else if (name == "gacha") {
        onTouchGachaButton();
    } else if (name == "menu") {
        onTouchMenuButton();
    }
}

void FooterLayer::onTouchPresentListButton() {
    QelConsoleUtil::Log("FooterLayer::onTouchPresentListButton()");
    if (closeIfOpen(kPresentListTag)) return;
    addContent(PresentListLayer::create(), kPresentListZ, kPresentListTag);
}

void FooterLayer::onTouchChangeAvatarButton() {
    QelConsoleUtil::Log("FooterLayer::onTouchChangeAvatarButton()");
    if (closeIfOpen(kChangeAvatarTag)) return;
    // The owner's two callbacks are handed on, so the dress-up screen can report an avatar or coin
    // change without knowing the footer.
    addContent(ChangeAvatarLayer::create(_on_avatar_changed, _on_change_coin_count), kChangeAvatarZ,
               kChangeAvatarTag);
}

void FooterLayer::onTouchGachaButton() {
    QelConsoleUtil::Log("FooterLayer::onTouchGachaButton()");
    if (closeIfOpen(kGachaTag)) return;
    // The gacha may keep its hooks past the footer's life; they do nothing then.
    const vantor::WeakRef<FooterLayer> self(this);
    addContent(GachaBackLayer::create(
                   [self] {
                       // This runs the same handler as the dress-up button, so the gacha is
                       // removed as an open content before the dress-up screen is added.
                       if (self) self->onTouchChangeAvatarButton();
                   },
                   _on_change_coin_count,
                   [self] {
                       // Only the bar is moved away; the gacha, itself a child of the footer,
                       // stays where it is.
                       if (self) self->hideFooter();
                   },
                   [self] {
                       if (self) self->showFooter();
                   },
                   _menu_parent.get()),
               kGachaZ, kGachaTag);
    // There is no badge to save when the gacha was opened by name before the footer data arrived.
    if (NewMarkSprite* mark = _gacha_new_mark.get()) mark->newMarkDataSave();
}

void FooterLayer::onTouchNotificationButton() {
    QelConsoleUtil::Log("FooterLayer::onTouchNotificationButton()");
    if (closeIfOpen(kNotificationTag)) return;
    addContent(NotificationListLayer::create(), kNotificationZ, kNotificationTag);
    // A press that closes the list has already returned above. Opening the list with no badge
    // showing leaves the stored time as it was, so later checks keep sending the earlier one.
    if (NewMarkSprite* mark = _notification_new_mark.get()) {
        SaveData::saveString(kLastAccessTimeKey, toString(getNowTime()));
        mark->removeFromParent();
        // Clearing the reference lets the next reply with news put up a fresh badge, as the check
        // handler refuses while one is held.
        _notification_new_mark.reset();
    }
}

void FooterLayer::onTouchMenuButton() {
    QelConsoleUtil::Log("FooterLayer::onTouchMenuButton()");
    if (closeIfOpen(kMenuTag)) return;
    addContent(MenuLayer::create(_menu_parent.get(), this), kMenuZ, kMenuTag);
}

void FooterLayer::onTouchNewsButton() {
    QelConsoleUtil::Log("FooterLayer::onTouchNewsButton()");
    // This handler has no toggle: a repeated call removes the earlier page and loads a new one.
    // The page is added without a tag, so closeIfOpen cannot ask for it, yet the next removal of
    // contents takes it away.
    removeAllFooterContents();
    const std::string url = HostManager::getInstance()->getHostName() +
                            "user/index.php?p=page__info&user_master_id=" + SaveData::loadString("user_master_id");
    // The z order lies far above the bar's 8 and 9, so the page is drawn over the buttons too,
    // unlike the tab contents.
    if (WebViewLoadLayer* page = WebViewLoadLayer::create(url, "お知らせ", "")) addChild(page, kNewsPageZ);
    if (NewMarkSprite* mark = _info_new_mark.get()) mark->newMarkDataSave();
}

// --- The bar's place ---

void FooterLayer::hideFooter() { moveBar(kHiddenY); }
// Zero is the height at which createFooters places the bar, so this undoes hideFooter exactly.
void FooterLayer::showFooter() { moveBar(0.f); }

void FooterLayer::moveBar(float y) {
    for (vantor::Node* child : getChildren()) {
        // Only y changes, which keeps the row's spacing; the tag test leaves open contents in
        // place.
        if (child->getTag() == kBarBackTag || child->getTag() == kButtonTag) child->setPositionY(y);
    }
}

void FooterLayer::menuNewMarkSpriteClose() {
    // The badge is hidden, not removed, so the reference stays valid and opening the news page can
    // still save its data.
    if (NewMarkSprite* mark = _info_new_mark.get()) mark->setVisible(false);
}

// Gives a null value until the footer data has arrived, or when the reply held no such list.
json11::Json FooterLayer::getInfoData() { return _footer_data["info_list"]; }
