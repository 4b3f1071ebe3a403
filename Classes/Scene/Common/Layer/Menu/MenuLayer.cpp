/*
 * Builds a menu screen of picture buttons, two banners, a header and a profile card, and turns
 * taps into child screens, web pages or calls to the footer. onEnter builds the fixed parts and
 * sends the profile request; the card appears only when the reply arrives. Child screens hang
 * under this layer with a tag that also blocks a second opening, while web pages go to the parent
 * and the stamp shop to the footer, so these do not vanish with the menu. The parent and the
 * footer are looked up at the moment of use.
 */
#include "Scene/Common/Layer/Menu/MenuLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/NewMarkSprite.h"
#include "Common/PopupParts.h"
#include "Common/SoundConfigurePopupLayer.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/NgUserList/NgUserListLayer.h"
#include "Scene/Common/Layer/Profile/ProfilePopupLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Scene/Common/Layer/UserItemList/UserItemListLayer.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Scene/Title/Layer/ModelChange/ModelchangeLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

namespace {

const vantor::Color4B kProfileTextColor(43, 43, 43, 255);

// The saved id is text; this is the number form for the calls that take an int. The URLs and the
// request body use the saved text unchanged.
int ownUserId() { return fromString<int>(SaveData::loadString("user_master_id")); }

} // namespace

MenuLayer* MenuLayer::create(vantor::Node* parent, FooterLayer* footer) {
    auto* menu = new MenuLayer();
    return vantor::autoreleaseIfInit(menu, menu->init(parent, footer));
}

MenuLayer::~MenuLayer() {
    // A menu destroyed without leaving the scene may still own its profile request.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

// Only keeps the two references. Children, touch listener and request wait for onEnter, so a menu
// that is created but never shown sends nothing.
bool MenuLayer::init(vantor::Node* parent, FooterLayer* footer) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("MenuLayer::init()");
    _parent.reset(parent);
    _footer.reset(footer);
    return true;
}

void MenuLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    createBack();
    getProfileRequest();
    createMenuList();
    createBannerList();
    createHeader();
}

void MenuLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);  // a late profile reply is dropped
    QelConsoleUtil::Log("onExit");
}

// Sees direct children only: a screen counts as open until it is removed from this layer, and
// whatever was added to the parent or the footer is not found here.
bool MenuLayer::isAlreadyOpenMine(int tag) { return getChildByTag(tag) != nullptr; }

// --- Building ---

void MenuLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

void MenuLayer::createBack() {
    vantor::Sprite* back = vantor::Sprite::create("init/Footer/Menu/back.png");
    if (back == nullptr) return;
    // Anchored at the middle of its lower edge, the picture stands on the bottom of the layer,
    // centred on x 360. Its tag is how onTouchEnded finds it again.
    back->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    back->setPosition(360, 0);
    addChild(back, kBackZ, kBackTag);
}

// Makes a menu with a single item, so each button can be placed by its menu's position. The normal
// and pressed pictures are the same, and the disabled one is left empty unless withDisabled is
// set. The tap calls the member handler on a bare this, so the menu has to stay within this
// layer's lifetime. A null result means no button, and each caller then leaves it out.
vantor::Menu* MenuLayer::createImageButton(const std::string& picture, const vantor::Vec2& position,
                                           bool withDisabled, void (MenuLayer::*handler)(vantor::Ref*)) {
    auto* item = vantor::MenuItemImage::create(picture, picture, withDisabled ? picture : std::string(),
                                               [this, handler](vantor::Ref* sender) { (this->*handler)(sender); });
    if (item == nullptr) return nullptr;
    vantor::Menu* menu = vantor::Menu::create(item);
    menu->setPosition(position);
    return menu;
}

void MenuLayer::createMenuList() {
    struct GridButton {
        const char* picture;
        vantor::Vec2 position;
        void (MenuLayer::*handler)(vantor::Ref*);
    };
    // Two buttons in the top row, then two rows of three, 240 points apart across (120, 360, 600)
    // and 150 points down (945, 795, 645). The numbers in the picture names do not follow the
    // layout, so a button must be moved by its position and handler together.
    const GridButton grid[] = {
        {"init/Footer/Menu/bt_menu1.png", {180, 945}, &MenuLayer::onTouchUserItemListMenuItem},
        {"init/Footer/Menu/bt_menu3.png", {540, 945}, &MenuLayer::onTouchNgConfigureMenuItem},
        {"init/Footer/Menu/bt_menu2.png", {120, 795}, &MenuLayer::onTouchSoundConfigureMenuItem},
        {"init/Footer/Menu/bt_menu5.png", {360, 795}, &MenuLayer::onTouchModelChangeMenuItem},
        {"init/Footer/Menu/bt_menu7.png", {600, 795}, &MenuLayer::onTouchInquiryMenuItem},
        {"init/Footer/Menu/bt_menu8.png", {120, 645}, &MenuLayer::onTouchNewsMenuItem},
        {"init/Footer/Menu/bt_menu4.png", {360, 645}, &MenuLayer::onTouchHelpMenuItem},
        {"init/Footer/Menu/bt_menu6.png", {600, 645}, &MenuLayer::onTouchAgreementMenuItem},
    };
    for (const GridButton& b : grid) {
        vantor::Menu* menu = createImageButton(b.picture, b.position, true, b.handler);
        if (menu == nullptr) continue;
        // The grid buttons share one tag, so a lookup by kGridTag gives just one of them, not a
        // particular button.
        addChild(menu, kGridZ, kGridTag);
        // The handler serves as the key for the news button; the rest of the loop body runs for
        // that entry alone. Giving the news button another handler would silently drop its badge.
        if (b.handler != &MenuLayer::onTouchNewsMenuItem) continue;

        // The news badge sits on the news button itself.
        FooterLayer* footer = _footer.get();
        // Without a footer the badge is made from a null Json value. Its position counts from the
        // lower left corner of the menu item, because it is added to the item and not to the menu.
        NewMarkSprite* mark = NewMarkSprite::create("info_id", footer ? footer->getInfoData() : json11::Json());
        if (mark == nullptr) continue;
        mark->setPosition(154, 116);
        menu->getChildren().front()->addChild(mark);
        // Kept so that onTouchNewsMenuItem can reach the badge later without searching the tree.
        _news_new_mark.reset(mark);
    }
}

void MenuLayer::createBannerList() {
    if (vantor::Menu* stamp = createImageButton("download/Profile/Banner/stamp_banner.png", {360, 470}, false,
                                                &MenuLayer::onTouchStampBannerMenuItem)) {
        addChild(stamp, kBannerZ, kBannerTag);
    }
    if (vantor::Menu* gacha = createImageButton("download/Profile/Banner/gacha_banner.png", {360, 270}, false,
                                                &MenuLayer::onTouchGachaBannerMenuItem)) {
        addChild(gacha, kBannerZ, kBannerTag);
    }
}

void MenuLayer::createHeader() {
    HeaderData* data = HeaderData::create();
    data->setTitle("メニュー");
    // The header's callback holds a weak reference, so a return tap arriving after the menu has
    // gone does nothing.
    const vantor::WeakRef<MenuLayer> self(this);
    data->setOnTouchReturnButton([self] {
        if (self) self->removeFromParent();
    });
    if (HeaderLayer* header = HeaderLayer::create(data, HeaderLayer::DesignType::WOOD)) {
        addChild(header, kHeaderZ, kHeaderTag);
    }
}

// --- The profile card ---

void MenuLayer::getProfileRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_profile_simple.php?a=a";
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id");
    // The callback holds a bare this. Passing this as the request's owner is what lets onExit and
    // the destructor withdraw it before that pointer goes stale.
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getProfileCallback(text); }, true);
}

// The parse error is not looked at: a broken reply still builds the card, the thumbnail and the
// coin icon, with both texts empty, since indexing a null Json value gives null again.
void MenuLayer::getProfileCallback(const std::string& text) {
    QelConsoleUtil::Log("callback");
    std::string err;
    createUserProfile(json11::Json::parse(text, err));  // a reply that does not parse is a null value
}

// The thumbnail, the icon and the labels are siblings of the card button, not its children. Their
// positions are therefore the layer's own coordinates, and kProfileInnerZ must stay above
// kProfileZ or the card would cover them.
void MenuLayer::createUserProfile(const json11::Json& json) {
    if (vantor::Menu* card = createImageButton("init/Footer/Menu/bk_profile.png", {360, 1095}, false,
                                               &MenuLayer::onTouchProfileMenuItem)) {
        addChild(card, kProfileZ);
    }

    if (vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png")) {
        thumbnail->setScale(1.2f);
        thumbnail->setPosition(70, 1086);
        addChild(thumbnail, kProfileInnerZ);
        TalkScene::getThumbnailRequest(thumbnail, ownUserId());
    }

    // Both values are shown as they come; a missing or non-string value is an empty label.
    vantor::Label* name = QELFontUtil::createWithTTFBySystemFontArgument(json["user_name"].string_value(),
                                                                         "Helvetica", 27);
    name->setTextColor(kProfileTextColor);
    // Anchored at the left edge, the name grows to the right from x 137 whatever its length. The
    // coin count does the same from 164, just right of the icon centred at 144.
    name->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
    name->setPosition(137, 1100);
    addChild(name, kProfileInnerZ);

    if (vantor::Sprite* coinIcon = vantor::Sprite::create("init/Footer/Menu/coin.png")) {
        coinIcon->setPosition(144, 1060);
        addChild(coinIcon, kProfileInnerZ);
    }

    vantor::Label* coin = QELFontUtil::createWithTTFBySystemFontArgument(json["coin"].string_value(), "Helvetica", 27);
    coin->setTextColor(kProfileTextColor);
    coin->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
    coin->setPosition(164, 1060);
    addChild(coin, kProfileInnerZ);
}

// --- Handlers ---

void MenuLayer::playButtonSound() {
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
}

// The tag check comes before the sound and before make, so a second tap on an open screen is
// silent and builds nothing. The screen is passed as a function for that reason. If make returns
// null nothing is added, the tag stays free and the next tap tries again. The handler text is only
// logged.
void MenuLayer::openChildScreen(const char* handler, int tag, int z, const std::function<vantor::Node*()>& make) {
    QelConsoleUtil::Log("%s", handler);
    if (isAlreadyOpenMine(tag)) return;
    playButtonSound();
    if (vantor::Node* screen = make()) addChild(screen, z, tag);
}

void MenuLayer::onTouchUserItemListMenuItem(vantor::Ref*) {
    openChildScreen("MenuLayer::onTouchUserItemListMenuItem()", kUserItemListTag, kUserItemListZ,
                    [] { return UserItemListLayer::create(); });
}

void MenuLayer::onTouchNgConfigureMenuItem(vantor::Ref*) {
    openChildScreen("MenuLayer::onTouchNgConfigureMenuItem()", kNgUserListTag, kNgUserListZ,
                    [] { return NgUserListLayer::create(); });
}

void MenuLayer::onTouchSoundConfigureMenuItem(vantor::Ref*) {
    openChildScreen("MenuLayer::onTouchSoundConfigureMenuItem()", kSoundConfigureTag, kSoundConfigureZ,
                    [] { return SoundConfigurePopupLayer::create(); });
}

void MenuLayer::onTouchModelChangeMenuItem(vantor::Ref*) {
    openChildScreen("MenuLayer::onTouchModelChangeMenuItem()", kModelChangeTag, kModelChangeZ,
                    [this] { return ModelchangeLayer::create(_parent.get()); });
}

void MenuLayer::onTouchProfileMenuItem(vantor::Ref*) {
    openChildScreen("MenuLayer::onTouchProfileMenuItem()", kProfileTag, kProfilePopupZ,
                    [] { return ProfilePopupLayer::create(ownUserId()); });
}

// The path must end in an open parameter, as the id is simply joined on:
// "...page__help&user_master_id=" with a stored id of 15 ends in "user_master_id=15". The page
// becomes a child of the parent, so removing the menu leaves it standing; with the parent gone
// only the sound is played.
void MenuLayer::openWebPage(const std::string& path, const std::string& title) {
    playButtonSound();
    // The stored id is appended as it is; the server pages are addressed exactly so.
    const std::string url = HostManager::getInstance()->getHostName() + path + SaveData::loadString("user_master_id");
    vantor::Node* parent = _parent.get();
    if (parent == nullptr) return;
    if (WebViewLoadLayer* page = WebViewLoadLayer::create(url, title, "")) parent->addChild(page, kWebPageZ, kWebPageTag);
}

void MenuLayer::onTouchHelpMenuItem(vantor::Ref*) {
    QelConsoleUtil::Log("MenuLayer::onTouchHelpMenuItem()");
    openWebPage("user/index.php?p=page__help&user_master_id=", "ヘルプ");
}

void MenuLayer::onTouchNewsMenuItem(vantor::Ref*) {
    QelConsoleUtil::Log("MenuLayer::onTouchNewsMenuItem()");
    openWebPage("user/index.php?p=page__info&user_master_id=", "お知らせ");
    // The badge may never have been made and the footer may be gone, so each is checked by itself.
    // Both steps run whether or not the page could be opened.
    if (NewMarkSprite* mark = _news_new_mark.get()) mark->newMarkDataSave();
    if (FooterLayer* footer = _footer.get()) footer->menuNewMarkSpriteClose();
}

void MenuLayer::onTouchAgreementMenuItem(vantor::Ref*) {
    QelConsoleUtil::Log("MenuLayer::onTouchAgreementMenuItem()");
    openWebPage("user/index.php?&p=page__agreement&user_master_id=", "規約");
}

void MenuLayer::onTouchInquiryMenuItem(vantor::Ref*) {
    QelConsoleUtil::Log("MenuLayer::onTouchInquiryMenuItem()");
    // This page takes the id as user_id, unlike the other three, which take user_master_id; the
    // value is the same stored one.
    openWebPage("user/index.php?&p=page__inquiry&user_id=", "お問い合わせ");
}

void MenuLayer::onTouchStampBannerMenuItem(vantor::Ref*) {
    QelConsoleUtil::Log("MenuLayer::onTouchStampBannerMenuItem()");
    FooterLayer* footer = _footer.get();
    if (footer == nullptr) return;
    // The shop goes to the footer because the menu removes itself right after, and a child of the
    // menu would go with it. Without a footer the handler has already returned and the menu stays
    // open.
    if (StampShopLayer* shop = StampShopLayer::create()) footer->addChild(shop, kStampShopZ);
    removeFromParent();
}

void MenuLayer::onTouchGachaBannerMenuItem(vantor::Ref*) {
    QelConsoleUtil::Log("MenuLayer::onTouchGachaBannerMenuItem()");
    // The footer does the switching; unlike the stamp banner, this handler does not remove the
    // menu itself.
    if (FooterLayer* footer = _footer.get()) footer->openFooterContents("gacha");
}

// --- Touches ---

bool MenuLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
// onTouchBegan claims each touch only so that its end is reported. Moves are of no interest, and a
// cancelled touch must not close the menu.
void MenuLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void MenuLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// Only the point of release counts: a touch that began elsewhere and ends on the back picture
// closes the menu too. The removal is the last step, as it may free the layer.
void MenuLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    vantor::Node* back = getChildByTag(kBackTag);
    if (back != nullptr && Utility::containsPoint(back, touch->getLocation())) removeFromParent();
}
