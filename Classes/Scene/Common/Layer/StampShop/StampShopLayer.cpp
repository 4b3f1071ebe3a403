/*
 * Puts up the shop screen in two stages: the header, background and banner at once on entry, and
 * the package list when the server's reply arrives. The request is made in the layer's name, with
 * a callback that uses the bare layer pointer, so the layer withdraws it both on exit and on
 * destruction. The callback either shows the reply's error or passes the whole reply on to the
 * list layer, which builds the rows.
 */
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/ClosingHeader.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/StampShop/StampShopListScrollLayer.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

// Withdrawing by this pointer matches the owner passed to sendHttpRequest. A callback left behind
// would run on a destroyed layer.
StampShopLayer::~StampShopLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool StampShopLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StampShopLayer::init()");
    // Posted from init, so it counts once for each shop created, however often the layer enters
    // the scene.
    SankeyDiagramDataPoster::getInstance()->postData(6);
    return true;
}

void StampShopLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    addClosingHeader(this, "スタンプショップ", kHeaderZ, kHeaderTag);
    createBackguround();
    createCategoryBanner();
    getStampListRequest();
}

void StampShopLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    QelConsoleUtil::Log("onExit");
}

void StampShopLayer::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this);
}

bool StampShopLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("StampShopLayer::onTouchBegan");
    // Returning true claims the touch for this layer, so its later phases come here too; the empty
    // handlers below absorb them.
    return true;
}
void StampShopLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void StampShopLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void StampShopLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void StampShopLayer::createBackguround() {
    if (vantor::Sprite* back = vantor::Sprite::create("init/Common/back_white.png")) {
        back->setPosition(360.f, 640.f);
        addChild(back, 0);
    }
}

void StampShopLayer::createCategoryBanner() {
    vantor::Sprite* banner = vantor::Sprite::create("init/StampShop/bk_shop_gray50.png");
    // The caption is a child of the banner, so without the banner picture there is no caption
    // either.
    if (banner == nullptr) return;
    banner->setPosition(360.f, 1147.f);
    addChild(banner, kBannerZ, kBannerTag);
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument("スタンプ一覧", "Helvetica", 27);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setTextColor(vantor::Color4B(23, 23, 23, 255));
    // Anchored at its left edge and half its height, the caption starts 26 points in and stays
    // vertically centred on a banner of whatever height.
    label->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
    label->setPosition(26.f, banner->getContentSize().height / 2);
    banner->addChild(label);
}

void StampShopLayer::getStampListRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "stamp_shop/get_stamp_package_list.php";
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getStampListCallback(text); }, true);
}

void StampShopLayer::getStampListCallback(const std::string& text) {
    std::string parseError;
    const json11::Json reply = json11::Json::parse(text, parseError);
    // A reported error ends the callback here, so no list is built behind the error popup.
    if (popup_parts::showReplyError(this, reply, kPopupZ, kPopupTag, [this] { removeFromParent(); })) return;
    QelConsoleUtil::Log("result : %s", text.c_str());
    // The reply is local to this callback; the list stores its own Json value, so it can build its
    // rows after this returns.
    if (StampShopListScrollLayer* list = StampShopListScrollLayer::create(reply)) addChild(list, kListZ, kListTag);
}
