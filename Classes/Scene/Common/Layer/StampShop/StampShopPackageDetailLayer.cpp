/*
 * Shows one stamp package and lets the user buy it with tickets or coins. On entry it requests the
 * package by id; the reply is copied into fields, and the create methods then build the picture,
 * texts, buttons and badges from those fields, so the copying has to come first. A buy button asks
 * for confirmation, then both kinds of payment go through sendPurchase() and end in
 * purchaseStampCallback(). Requests carry the bare layer pointer and are withdrawn on exit and on
 * destruction.
 */
#include "Scene/Common/Layer/StampShop/StampShopPackageDetailLayer.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/ClosingHeader.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopStampListScrollLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

StampShopPackageDetailLayer* StampShopPackageDetailLayer::create(int packageId) {
    auto* layer = new StampShopPackageDetailLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(packageId));
}

StampShopPackageDetailLayer::~StampShopPackageDetailLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

// Only the id is stored here; the name, prices and pictures stay unset until the server's reply,
// so nothing that shows them may be built earlier.
bool StampShopPackageDetailLayer::init(int id) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StampShopPackageDetailLayer::init()");
    packageId = id;
    dragged = false;
    return true;
}

void StampShopPackageDetailLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    addClosingHeader(this, "スタンプ詳細", kHeaderZ, kHeaderTag);
    createBackguround();
    getStampListRequest();
}

void StampShopPackageDetailLayer::onExit() {
    Layer::onExit();
    // This also drops a purchase reply still awaited, so purchaseStampCallback() does not run on a
    // layer that has left the scene.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    QelConsoleUtil::Log("onExit");
}

void StampShopPackageDetailLayer::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this);
}

bool StampShopPackageDetailLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    // Each new touch starts as a possible tap; the mark from the previous gesture must not carry
    // over.
    dragged = false;
    return true;
}
void StampShopPackageDetailLayer::onTouchMoved(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 d = touch->getLocation() - touch->getStartLocation();
    // The axes are tested separately: (15, 15) is no drag although its length is about 21, while
    // (21, 0) is one. Once set, the mark stays even if the finger returns to its start.
    if (std::abs(d.x) > 20.f || std::abs(d.y) > 20.f) dragged = true;
}
void StampShopPackageDetailLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void StampShopPackageDetailLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void StampShopPackageDetailLayer::createBackguround() {
    if (vantor::Sprite* back = vantor::Sprite::create("init/StampShop/bk_stamp.png")) {
        back->setPosition(360.f, 640.f);
        addChild(back, 0);
    }
}

void StampShopPackageDetailLayer::getStampListRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "stamp_shop/get_stamp_list.php";
    // The package id goes out with the user id, so the reply can say whether this user already
    // owns the package. For user 12 and package 7 the body is "user_master_id=12&id=7".
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id") + "&id=" + toString(packageId);
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getStampListCallback(text); }, true);
}

void StampShopPackageDetailLayer::getStampListCallback(const std::string& text) {
    std::string parseError;
    const json11::Json reply = json11::Json::parse(text, parseError);
    QelConsoleUtil::Log("result : %s", text.c_str());
    // On an error nothing below runs: the fields stay as they were, and OK removes the whole
    // detail, leaving the shop beneath it.
    if (popup_parts::showReplyError(this, reply, kPopupZ, kPopupTag, [this] { removeFromParent(); })) return;
    // p refers into reply, so it is valid only during this callback; the fields take copies
    // because button listeners and later calls outlive it.
    const json11::Json& p = reply["stamp_package_list"];
    name = p["name"].string_value();
    comment = p["comment"].string_value();
    // Types matter here, since json11 accessors return an empty or zero default for a value of
    // another type: the prices and the coin balance are read as strings, the ticket count as a
    // number and the ownership flag as a boolean.
    ticketPrice = fromString<int>(p["price"].string_value());
    coinPrice = fromString<int>(p["coin"].string_value());
    previewPath = p["image_path_preview"].string_value();
    ticketIconPath = reply["ticket_image_path"].string_value();
    ticketCount = toString(reply["ticket_count"].int_value());
    userCoin = reply["user_coin"].string_value();
    owned = reply["purchase_flg"].bool_value();
    coinButtonPath = reply["coin_button_image_path"].string_value();
    ticketButtonPath = reply["ticket_button_image_path"].string_value();

    // These methods take no arguments and read the fields filled above. createPurchaseButton() in
    // particular depends on owned, which decides between buttons and plain pictures.
    createPackageSprite();
    createPackageNameLabel();
    createPackageCommentLabel();
    createPurchaseButton();
    createBadges();
    if (StampShopStampListScrollLayer* grid = StampShopStampListScrollLayer::create(reply)) addChild(grid, kGridZ, kGridTag);
}

void StampShopPackageDetailLayer::createPackageSprite() {
    vantor::Sprite* picture = popup_parts::serverPicture(previewPath);
    // Without a picture the method leaves packageSprite untouched, and the other parts of the
    // screen are still built.
    if (picture == nullptr) return;
    picture->setScale(0.9f);
    picture->setPosition(120.f, 910.f);
    addChild(picture, kPictureZ, kPictureTag);
    packageSprite = picture;
}

void StampShopPackageDetailLayer::createPackageNameLabel() {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(name, "Helvetica", 33);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setTextColor(vantor::Color4B(0, 0, 0, 255));
    label->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
    label->setPosition(250.f, 1000.f);
    addChild(label, kTextZ, kTextTag);
    nameLabel = label;
}

void StampShopPackageDetailLayer::createPackageCommentLabel() {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(comment, "Helvetica", 24);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setTextColor(vantor::Color4B(23, 23, 23, 255));
    label->setMaxLineWidth(kCommentWidth);
    // The line limit is tried first; if the measured label is still wider than the column, a fixed
    // width is forced on it. Short comments keep their natural width.
    if (label->getContentSize().width > kCommentWidth) label->setWidth(kCommentWidth);
    // The anchor is the top left corner, so additional lines extend downwards from y 970 and the
    // first line keeps its place under the name.
    label->setAnchorPoint(vantor::Vec2(0.f, 1.f));
    label->setPosition(250.f, 970.f);
    // The name label carries the same tag, so the tag alone cannot tell the two apart; nameLabel
    // and commentLabel can.
    addChild(label, kTextZ, kTextTag);
    commentLabel = label;
}

void StampShopPackageDetailLayer::createPurchaseButton() {
    // One row of the table describes one way to pay: its picture, place, tag, the question's
    // wording after the package name, and the method to call on confirmation. picture is a
    // reference to a field, so the table must not outlive the layer.
    struct Choice {
        const std::string& picture;
        float x;
        int tag;
        const char* literal;
        void (StampShopPackageDetailLayer::*buy)();
    };
    const Choice choices[] = {
        {ticketButtonPath, 364.f, kTicketButtonTag, "をチケットで\n購入します。よろしいですか？",
         &StampShopPackageDetailLayer::purchaseStamp},
        {coinButtonPath, 594.f, kCoinButtonTag, "をコインで\n購入します。よろしいですか？",
         &StampShopPackageDetailLayer::purchaseStampByCoin},
    };
    for (const Choice& c : choices) {
        // An owned package shows the same pictures as plain sprites, without listener or tag, so
        // there is nothing to tap and a lookup by button tag finds nothing.
        if (owned) {
            if (vantor::Sprite* plain = popup_parts::serverPicture(c.picture)) {
                plain->setPosition(c.x, 848.f);
                addChild(plain, kButtonZ);
            }
            continue;
        }
        // A path the check refuses is replaced by an empty one; the button is still created and
        // keeps its place, tag and listener.
        vantor::Button* button = vantor::Button::create(
            Utility::isServerPicturePathAllowed(c.picture) ? c.picture : std::string());
        button->setZoomScale(0);
        button->setPosition(c.x, 848.f);
        const std::string text = name + c.literal;
        // c refers to the local table, which is gone when a tap arrives, so the listener captures
        // copies of the member pointer and the finished text.
        auto buy = c.buy;
        button->addTouchEventListener([this, text, buy](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            auto* b = static_cast<vantor::Widget*>(sender);
            // The distance between touch-down and release is compared, so a finger that strays and
            // comes back within kTapDistance still counts as a tap.
            if (calculateDistance(b->getTouchBeganPosition(), b->getTouchEndPosition()) > kTapDistance) return;
            QelConsoleUtil::Log("タッチ");
            popup_parts::playSound(popup_parts::kButtonSound);
            PopupNoYes* popup = PopupNoYes::create();
            // The first answer's callback is empty, so it spends nothing. Only the second one
            // calls the chosen purchase method, which makes this popup the one step between a tap
            // and the request.
            popup->setPopup(text, [] {}, [this, buy] { (this->*buy)(); });
            addChild(popup, kPopupZ, kPopupTag);
        });
        addChild(button, kButtonZ, c.tag);
    }
}

void StampShopPackageDetailLayer::createBadges() {
    if (vantor::Sprite* ticket = vantor::Sprite::create("init/StampShop/bk_ticket_stamp.png")) {
        ticket->setPosition(188.f, 1080.f);
        addChild(ticket, 5);
        vantor::Label* count = QELFontUtil::createWithTTFBySystemFontArgument(ticketCount, "Helvetica", 30);
        count->setTextColor(vantor::Color4B(43, 43, 43, 255));
        // Anchored at its right edge, the number grows to the left: "9" and "1200" both end at x
        // 290. The coin balance below uses the same placing.
        count->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        count->setPosition(290.f, 32.f);
        ticket->addChild(count);
    }
    vantor::Button* coin = vantor::Button::create("init/Gacha/other/bk_coin.png");
    coin->setPosition(530.f, 1080.f);
    vantor::Label* balance = QELFontUtil::createWithTTFBySystemFontArgument(userCoin, "Helvetica", 30);
    balance->setTextColor(vantor::Color4B(43, 43, 43, 255));
    balance->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
    balance->setPosition(290.f, 32.f);
    coin->addChild(balance);
    coin->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        // Unlike the buy buttons, the coin badge acts on touch-down, so there is no release
        // distance to check.
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        popup_parts::playSound(popup_parts::kButtonSound);
        if (PurchaseLayer* store = PurchaseLayer::create([this](bool completed) { onFinishPurchase(completed); })) {
            addChild(store, kPurchaseZ, kPurchaseTag);
        }
    });
    addChild(coin, 9);
}

void StampShopPackageDetailLayer::onFinishPurchase(bool) {}

void StampShopPackageDetailLayer::purchaseStamp() { sendPurchase("stamp_shop/purchase_stamp_package.php"); }
void StampShopPackageDetailLayer::purchaseStampByCoin() { sendPurchase("stamp_shop/purchase_stamp_package_by_coin.php"); }

// The two ways to pay differ only in the script called; user, package and reply handling are the
// same. The user id is read from the saved data again for each purchase.
void StampShopPackageDetailLayer::sendPurchase(const char* path) {
    const std::string url = HostManager::getInstance()->getHostName() + path;
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id") + "&id=" + toString(packageId);
    // One token per confirmed tap, kept by the resends: a reply lost after the server
    // carried the purchase out is answered again, not charged again.
    lastRequestToken = HttpConnectNew::sendSpendingHttpRequest(
        this, url, body, [this](const std::string& text) { purchaseStampCallback(text); });
}

void StampShopPackageDetailLayer::purchaseStampCallback(const std::string& text) {
    std::string parseError;
    const json11::Json reply = json11::Json::parse(text, parseError);
    QelConsoleUtil::Log("result : %s", text.c_str());
    // No close callback is passed here, unlike for the list request: after a refused purchase the
    // detail stays, with its buttons still enabled for another try.
    if (popup_parts::showReplyError(this, reply, kPopupZ, kPopupTag)) return;
    // Reached only after the error check, so refused purchases are not posted.
    SankeyDiagramDataPoster::getInstance()->postData(7);
    PopupOk* popup = PopupOk::create();
    popup->setPopup(reply["message"].string_value(), [this] {
        // Both buttons are disabled whichever one was used, because the package is now owned. This
        // happens in the popup's callback, not when the reply arrives.
        for (int tag : {kTicketButtonTag, kCoinButtonTag}) {
            // The cast gives null when no child has the tag or the child is not a button, and that
            // tag is then skipped.
            if (auto* button = dynamic_cast<vantor::Button*>(getChildByTag(tag))) button->setEnabled(false);
        }
    }, false);
    addChild(popup, kPopupZ, kPopupTag);
}

// Reads ticketPrice, which getStampListCallback() fills, so it is meaningful only after the list
// reply.
void StampShopPackageDetailLayer::createPackagePriceLabel() {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(toString(ticketPrice), "Helvetica", 30);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setTextColor(vantor::Color4B::RED);
    label->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
    label->setPosition(500.f, 910.f);
    addChild(label, 5, 6);
    priceLabel = label;
}

// The icon's path also comes from the list reply; if no picture results, nothing is added.
void StampShopPackageDetailLayer::createPackagePriceSprite() {
    if (vantor::Sprite* icon = popup_parts::serverPicture(ticketIconPath)) {
        icon->setPosition(467.f, 905.f);
        icon->setScale(0.3f);
        addChild(icon, 6, 7);
    }
}

// ticketCount is already text, converted when the reply was read, so it can be joined to the
// caption directly.
void StampShopPackageDetailLayer::createUserTicketLabel() {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument("所持チケット：" + ticketCount, "Helvetica", 15);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setTextColor(vantor::Color4B(0, 0, 0, 255));
    label->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
    label->setPosition(450.f, 872.f);
    addChild(label, 5, 6);
}
