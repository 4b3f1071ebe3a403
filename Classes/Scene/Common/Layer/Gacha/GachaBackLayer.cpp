/*
 * Loads the gacha's data, sends the draws and decides which page is on screen. Server replies are
 * parsed into members first and moveNext runs after that, because the pages are built from those
 * members or read them back from this layer as their parent. layerName is the state of the cycle:
 * each switch leaves the page it names and sets it to the next one. The choice page reaches back
 * through the lambdas given to it, so a confirmed tap runs gachaRequest, then gachaCallback, then
 * moveNext. isMoving and pendingMove keep switches from overlapping.
 */
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"

#include <utility>

#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Gacha/ChoiceGachaLayer.h"
#include "Scene/Common/Layer/Gacha/GachaAnimationLayer.h"
#include "Scene/Common/Layer/Gacha/GachaResultLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

namespace {

// The items of a reply member as an object; anything else gives an empty object.
json11::Json objectOf(const json11::Json& value) {
    return value.is_object() ? json11::Json(value.object_items()) : json11::Json(json11::Json::object());
}

}  // namespace

GachaBackLayer* GachaBackLayer::create(Hook resultHook, Hook onCoinChanged, Hook onDrawStart, Hook onBackToChoice,
                                       vantor::Node* hostNode) {
    auto* layer = new GachaBackLayer();
    if (layer->init(std::move(resultHook), std::move(onCoinChanged), std::move(onDrawStart),
                    std::move(onBackToChoice), hostNode)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The request callbacks capture this as a plain pointer, so any request still registered must be
// withdrawn before the object is gone.
GachaBackLayer::~GachaBackLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool GachaBackLayer::init(Hook result, Hook coinChanged, Hook drawStart, Hook backToChoice, vantor::Node* host) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaBackLayer::init()");
    SankeyDiagramDataPoster::getInstance()->postData(4);
    setName("GachaBackLayer");
    resultHook = std::move(result);
    onCoinChanged = std::move(coinChanged);
    onDrawStart = std::move(drawStart);
    onBackToChoice = std::move(backToChoice);
    hostNode.reset(host);
    // The tab the first choice page opens with. The choice page overwrites it through its
    // setGachaType callback, so the page built after the results gets the last stored tab.
    gachaType = "normal";
    gachaList = json11::Json::object();
    pickupClothesList = json11::Json::object();
    resultList = json11::Json::object();
    gachaAnimationData = json11::Json::object();
    return true;
}

void GachaBackLayer::onEnter() {
    Layer::onEnter();
    // No page exists yet at this point; the first one appears when the reply to this request calls
    // moveNext.
    getGachaListRequest();
    initEventListener();
    TitleScene::cutLeftAndRightVisibleSpace(this);
}

void GachaBackLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    QelConsoleUtil::Log("onExit");
}

void GachaBackLayer::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this);
}

bool GachaBackLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("GachaBackLayer::touchBegan!");
    return true;
}
void GachaBackLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void GachaBackLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void GachaBackLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// --- Requests ---

void GachaBackLayer::getGachaListRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "gacha/get_gacha_list.php";
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getGachaListCallback(text); }, true);
}

void GachaBackLayer::getGachaListCallback(const std::string& text) {
    QelConsoleUtil::Log("%s", text.c_str());
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);  // null when it does not parse
    // json11 reads a missing member, or one of another type, as an empty string or false. The coin
    // is therefore kept as text and has to arrive as a JSON string: a bare number would read as
    // "".
    sex = fromString<int>(reply["sex"].string_value());
    coin = reply["coin"].string_value();
    vipGachaFlg = reply["vip_gacha_flg"].bool_value();
    vipGachaErrorMessage = reply["vip_gacha_error_message"].string_value();
    gachaList = objectOf(reply["gacha_list"]);
    pickupClothesList = objectOf(reply["pickup_clothes_list"]);
    // Only the first reply and the one the results asked for move on: a second reply (two
    // quick OKs on the results) would otherwise replay the last draw's animation.
    if (layerName.empty() || layerName == "result_layer") moveNext();
}

void GachaBackLayer::gachaRequest(int gachaId) {
    const std::string url = HostManager::getInstance()->getHostName() + "gacha/gacha.php";
    const std::string body =
        "user_master_id=" + SaveData::loadString("user_master_id") + "&gacha_id=" + toString(gachaId);
    // A spending request: a lost reply is resent with the same token, so the server
    // charges the draw once.
    lastRequestToken = HttpConnectNew::sendSpendingHttpRequest(
        this, url, body, [this](const std::string& text) { gachaCallback(text); });
}

// A non-empty error_message alone marks a refused draw; error_type only chooses the popup. The
// refusal returns before any member changes, so the choice page stays and the player can draw
// again.
void GachaBackLayer::gachaCallback(const std::string& text) {
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    const std::string message = reply["error_message"].string_value();
    const std::string type = reply["error_type"].string_value();
    if (!message.empty()) {
        if (type == "not_enough_coin") {
            PopupNoYes* popup = PopupNoYes::create();
            // The offer to buy coins leaves layerName at "choice_layer", which lets
            // onFinishPurchase find the choice page and refresh its coin display.
            popup->setPopup(message, [] {}, [this] { createPurchaseLayer(); });
            addChild(popup, kPopupZ, kPopupTag);
        } else {
            PopupOk* popup = PopupOk::create();
            popup->setPopup(message, [] {}, false);
            addChild(popup, kPopupZ, kPopupTag);
        }
        return;
    }
    SankeyDiagramDataPoster::getInstance()->postData(5);
    QelConsoleUtil::Log("result:%s", text.c_str());
    // Both members must be stored before moveNext: it hands gachaAnimationData to the animation
    // page at once, and the result page later fetches the list through getResultList.
    resultList = objectOf(reply["result_list"]);
    gachaAnimationData = objectOf(reply["gacha_animation_data"]);
    runHook(onCoinChanged);
    moveNext();
}

// --- Coin store ---

void GachaBackLayer::createPurchaseLayer() {
    PurchaseLayer* store = PurchaseLayer::create([this](bool completed) { onFinishPurchase(completed); });
    if (store != nullptr) addChild(store, kPurchaseZ, kPurchaseTag);
}

// The hook runs after any completed purchase, whatever page is up. The choice page was given the
// coin text when it was built, so it needs its own update, but only while it is the current page.
void GachaBackLayer::onFinishPurchase(bool completed) {
    if (!completed) return;
    runHook(onCoinChanged);
    if (layerName != "choice_layer") return;
    if (auto* choice = dynamic_cast<ChoiceGachaLayer*>(getChildByTag(kPageTag))) choice->setCoinTicketUpdate();
}

// --- Page switch ---

void GachaBackLayer::moveNext() {
    QelConsoleUtil::Log("GachaBackLayer::moveNext()");
    if (isMoving) {
        // Kept, not dropped: a page that moves on within the 0.15 s (start and skip tapped
        // at once on a fresh animation) would otherwise leave the player on a dead page.
        pendingMove = true;
        return;
    }
    isMoving = true;

    vantor::Node* outgoing = getChildByTag(kPageTag);
    // The old page gives up its tag before the new one is added; otherwise a lookup by kPageTag
    // could return the page that is leaving.
    if (outgoing != nullptr) outgoing->setTag(kOutgoingPageTag);

    vantor::Node* page = nullptr;
    if (layerName == "choice_layer") {
        runHook(onDrawStart);
        page = GachaAnimationLayer::create(gachaAnimationData);
        layerName = "animation_layer";
    } else if (layerName == "animation_layer") {
        page = GachaResultLayer::create(gachaAnimationData, resultHook);
        // The name has to change before addChild below. Adding the page makes it enter, and its
        // setupResult draws nothing unless the parent already reports "result_layer".
        layerName = "result_layer";
    } else {
        // This branch serves both the first page (layerName is "") and the return from the
        // results; only the return runs the hook, as nothing has been left before the first page.
        if (layerName == "result_layer") runHook(onBackToChoice);
        page = ChoiceGachaLayer::create([this](int id) { gachaRequest(id); },
                                        [this](const std::string& name) { setGachaType(name); },
                                        [this] { createPurchaseLayer(); }, gachaType, coin, hostNode.get());
        layerName = "choice_layer";
    }

    if (page != nullptr) {
        page->setPosition(0.f, 0.f);
        addChild(page, kPageZ, kPageTag);
        // The page already stands at (0, 0), so the move shifts nothing and serves as a 0.15 s
        // timer that ends in endMove.
        page->runAction(vantor::Sequence::create(vantor::MoveTo::create(kSwitchSeconds, vantor::Vec2(0.f, 0.f)),
                                                 vantor::CallFunc::create([this] { endMove(); }), nullptr));
    } else {
        // Without a page there is no action to end the switch, and isMoving would stay set and
        // hold back every later move.
        endMove();
    }
    if (outgoing != nullptr) {
        outgoing->runAction(vantor::Sequence::create(vantor::MoveTo::create(kSwitchSeconds, vantor::Vec2(0.f, 0.f)),
                                                     vantor::RemoveSelf::create(true), nullptr));
    }
}

// Both flags are cleared before moveNext is called, or it would take the switch as still running
// and park the request again. Example: the animation page is added at 0 s and asks to move on at
// 0.05 s; pendingMove is set, and at 0.15 s this function switches to the results, since layerName
// is already "animation_layer".
void GachaBackLayer::endMove() {
    isMoving = false;
    if (!pendingMove) return;
    pendingMove = false;
    moveNext();
}
