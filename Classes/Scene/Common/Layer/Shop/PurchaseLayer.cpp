/*
 * Runs the coin store: it asks the age bracket, then chains requests in which each reply starts
 * the next one, and builds the stage panel and the product list from the answers. A tap on a price
 * leads through purchaseByItemInfo to the billing manager, whose result comes in on another thread
 * and is handed to the main thread before any state is read. A success is reported to the server,
 * the opener is told, the list flow starts again and up to three stage popups follow one another.
 * _purchase_pending decides whether a result is still wanted, while _in_flight and s_in_flight
 * count purchases until their modal layer goes.
 */
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"

#include <algorithm>
#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/DebugPopupOk.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Shop/PagedRewardPopupLayer.h"
#include "Scene/Common/Layer/Shop/PopupAgeConfirmLayer.h"
#include "Scene/Common/Layer/Shop/StageProgressPopupLayer.h"
#include "Scene/Common/Layer/Shop/StageUpPopupLayer.h"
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
#include "platform/AppsFlyerJni.h"
#include "platform/InAppBillingManager.h"
#include "ui/Button.h"

namespace {

const vantor::Color4B kBrown(107, 63, 0, 255);

// The two replies of the older request layer's failures; the queue hands them on as text.
bool isFailureText(const std::string& text) { return text == "not connect" || text == "response NG"; }

// The error text is dropped. Text that is not JSON gives a null value, and lookups on it read as
// false, 0 or an empty string, so the callbacks can read keys without testing the parse first.
json11::Json parse(const std::string& text) {
    std::string error;
    return json11::Json::parse(text, error);
}

// The pieces laid left to right on one baseline in a sprite as wide as they are together
// and as tall as the tallest, drawn centred on its position.
vantor::Sprite* row(const std::vector<vantor::Node*>& pieces) {
    // Pieces 40, 60 and 30 wide land at x = 0, 40 and 100, and the strip becomes 130 wide. Callers
    // can then centre the whole by setting one position.
    vantor::Sprite* strip = vantor::Sprite::create();
    float x = 0.f;
    float height = 0.f;
    for (vantor::Node* piece : pieces) {
        // A picture that could not be loaded arrives here as null and takes no room.
        if (piece == nullptr) continue;
        piece->setAnchorPoint(vantor::Vec2(0.f, 0.f));
        piece->setPosition(x, 0.f);
        strip->addChild(piece);
        x += piece->getContentSize().width;
        height = std::max(height, piece->getContentSize().height);
    }
    // Set after the loop, when the sum and the tallest height are known; the sprite had no picture
    // to give it a size.
    strip->setContentSize(vantor::Size(x, height));
    return strip;
}

vantor::Label* storeLabel(const std::string& text, const vantor::Color4B& colour, vantor::TextHAlignment alignment) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 27);
    label->setTextColor(colour);
    label->enableOutline(vantor::Color4B::WHITE, 1);
    label->setHorizontalAlignment(alignment);
    return label;
}

// A picture the server names; one that cannot be loaded is left out.
vantor::Sprite* placeOn(vantor::Node* parent, const std::string& picture, const vantor::Vec2& at) {
    // Null comes back for an empty or unloadable path, so callers must test the result before they
    // scale or add to it.
    if (picture.empty()) return nullptr;
    vantor::Sprite* sprite = vantor::Sprite::create(picture);
    if (sprite == nullptr) return nullptr;
    sprite->setPosition(at);
    parent->addChild(sprite);
    return sprite;
}

void playButtonSound() { vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f); }

}  // namespace

PurchaseLayer::PurchaseLayer() : _main_thread(this) {}

PurchaseLayer* PurchaseLayer::create(FinishCallback onFinish) {
    auto* layer = new PurchaseLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(onFinish)));
}

// Shared by all stores. Each store adds at most one to it, guarded by its own _in_flight flag.
int PurchaseLayer::s_in_flight = 0;

PurchaseLayer::~PurchaseLayer() {
    // A store destroyed before removeModalLayer ran still holds its place in the count and gives
    // it back here.
    if (_in_flight) --s_in_flight;
    // Before anything of the store goes: a result being delivered finishes first, and
    // none starts afterwards.
    InAppBillingManager::removeDelegate(this);
    // The request callbacks capture this as a bare pointer, so none may stay registered once the
    // object is gone.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

// Sets up no visible nodes; they are made in onEnter, when the store has joined a scene.
bool PurchaseLayer::init(FinishCallback onFinish) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PurchaseLayer::init()");
    SankeyDiagramDataPoster::getInstance()->postData(9);
    _on_finish = std::move(onFinish);
    initEventListener();
    return true;
}

void PurchaseLayer::initEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

// Returning true claims the touch, and the empty handlers below then do nothing with it.
bool PurchaseLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void PurchaseLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void PurchaseLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void PurchaseLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
void PurchaseLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void PurchaseLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void PurchaseLayer::onEnter() {
    Layer::onEnter();
    // The store is built once; it stays on its opener while it is open.
    if (getChildByTag(kHeaderTag) != nullptr) return;
    // Nothing is requested until a bracket is chosen, because the product list depends on it.
    if (PopupAgeConfirmLayer* age = PopupAgeConfirmLayer::create()) {
        age->setPopup(
            [this] {
                QelConsoleUtil::Log("20以上");
                startListDisplayFlow();
                // getShopItemListRequest reads this number when the pay check has been answered,
                // as an index into its flags: 0 for 20 and over, 1 for 16 to 19, 2 for 15 and
                // under.
                _age_type = 0;
            },
            [this] {
                QelConsoleUtil::Log("16~19");
                startListDisplayFlow();
                _age_type = 1;
            },
            [this] {
                QelConsoleUtil::Log("15以下");
                startListDisplayFlow();
                _age_type = 2;
            },
            [this] { removeFromParent(); });
        addChild(age, kAgeConfirmTag, kAgeConfirmTag);
    }
    // The shade and the header are made at once, while the age question is still open. The header
    // also marks the store as built for a later entry.
    createBack();
    HeaderData* data = HeaderData::create();
    data->setTitle("コイン購入");
    data->setOnTouchReturnButton([this] { removeFromParent(); });
    if (HeaderLayer* header = HeaderLayer::create(data, static_cast<HeaderLayer::DesignType>(2))) {
        addChild(header, kHeaderTag, kHeaderTag);
    }
}

// Cuts the store off from the server and from billing, so that no late answer changes a layer that
// has left the scene.
void PurchaseLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    // A purchase still pending is over for this store: its result is not wanted.
    InAppBillingManager::removeDelegate(this);
    // Even a result already posted to the main thread is dropped after this, since successArrived
    // and cancelArrived test the flag.
    _purchase_pending = false;
    QelConsoleUtil::Log("onExit");
}

void PurchaseLayer::createBack() {
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow_wide50.png")) {
        shade->setPosition(360.f, 640.f);
        addChild(shade, kBackTag, kBackTag);
    }
}

// Body shared by the requests here; getShopItemListRequest appends its age flag to it.
std::string PurchaseLayer::bodyWithUserId() const { return "user_master_id=" + SaveData::loadString("user_master_id"); }

// --- The list flow ---

void PurchaseLayer::startListDisplayFlow() { payCheckRequest(); }

// First step of the flow, used both after the age question and after a purchase. The list is asked
// for only when this reply allows it.
void PurchaseLayer::payCheckRequest() {
    HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "user/pay_check.php",
                                    bodyWithUserId(), [this](const std::string& text) { payCheckCallback(text); }, true);
}

void PurchaseLayer::payCheckCallback(const std::string& text) {
    // On a failed request the flow stops here, and the panel and list on screen stay as they were.
    if (isFailureText(text)) return;
    const json11::Json reply = parse(text);
    // A missing check_flg or an unreadable reply counts as false, so the buyer gets the refusal
    // popup and no list is requested.
    if (reply["check_flg"].bool_value()) {
        getShopItemListRequest();
        return;
    }
    PopupOk* popup = PopupOk::create();
    popup->setPopup("現在コインを購入することはできません", [] {}, false);
    addChild(popup, kPopupOkTag, kPopupOkTag);
}

void PurchaseLayer::getShopItemListRequest() {
    static const char* const kFlags[] = {"&flg_age_over_20=true", "&flg_age_between_16_19=true",
                                         "&flg_age_under_15=true"};
    // The clamp keeps the index inside the three flags, whatever _age_type holds: -1 would use the
    // first and 5 the last.
    const int bracket = std::clamp(_age_type, 0, 2);
    HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "user/get_shop_item_list.php",
                                    bodyWithUserId() + kFlags[bracket],
                                    [this](const std::string& text) { getShopItemListCallback(text); }, true);
}

// Redraws the panel and the list, each of which removes its older copy first, and then goes on to
// the last request of the chain.
void PurchaseLayer::getShopItemListCallback(const std::string& text) {
    if (isFailureText(text)) return;
    const json11::Json reply = parse(text);
    createStage(reply["stage_data"]);
    createShopItemList(reply["shop_item_list"]);
    getLastMonthBonusDataRequest();
}

void PurchaseLayer::getLastMonthBonusDataRequest() {
    HttpConnectNew::sendHttpRequest(
        this, HostManager::getInstance()->getHostName() + "stage/get_last_month_bonus_data.php", bodyWithUserId(),
        [this](const std::string& text) { getLastMonthBonusDataCallback(text); }, true);
}

// Failure text needs no test of its own: it parses to null, the flag in it reads as false and no
// popup appears.
void PurchaseLayer::getLastMonthBonusDataCallback(const std::string& text) {
    const json11::Json reply = parse(text);
    createLastMonthBonusPopupLayer(reply["last_month_bonus_popup_layer_data"]);
}

void PurchaseLayer::createLastMonthBonusPopupLayer(const json11::Json& data) {
    // The key is spelled apper_flg in the reply, here and in the stage-up and reward data;
    // respelling it would make the flag read as false.
    if (!data["apper_flg"].bool_value()) return;
    if (LastMonthBonusPopupLayer* popup = LastMonthBonusPopupLayer::create(data, [] {})) {
        addChild(popup, kLastMonthBonusTag, kLastMonthBonusTag);
    }
}

// --- A purchase ---

void PurchaseLayer::createModalLayer() {
    QelConsoleUtil::Log("タップ禁止レイヤー生成");
    // An earlier modal layer is taken away first, so one at most is on the store and a single
    // removal lifts the block.
    removeChildByTag(kModalTag, true);
    vantor::Layer* modal = vantor::Layer::create();
    popup_parts::swallowAllTouches(modal);
    addChild(modal, kModalTag, kModalTag);
}

// Ends both the touch block and this store's share of the count. The flag makes a repeated call
// lower s_in_flight just once.
void PurchaseLayer::removeModalLayer() {
    QelConsoleUtil::Log("タップ禁止レイヤー削除");
    removeChildByTag(kModalTag, true);
    if (_in_flight) {
        _in_flight = false;
        --s_in_flight;
    }
}

// Blocks further taps, notes what is being bought and starts the billing. The notes are members
// because the result arrives later and the success steps need the name, the price and the product.
void PurchaseLayer::purchaseByItemInfo(const std::string& name, const std::string& price, const std::string& productId,
                                       int userId) {
    createModalLayer();
    QelConsoleUtil::Log("PurchaseLayer::purchaseByItemInfo()");
    _item_name = name;
    _price = fromString<int>(price);
    _product_id = productId;
    // Set before billing starts, so a quick result already finds the purchase pending.
    _purchase_pending = true;
    if (!_in_flight) {
        _in_flight = true;
        ++s_in_flight;
    }
    // The delegate must be in place before the purchase starts, or its result would have nowhere
    // to go.
    InAppBillingManager::setDelegate(this);
    InAppBillingManager::purchaseForItemId(productId, userId);
}

void PurchaseLayer::onSuccess(std::string itemId) {
    // The store's thread: only the hand-over happens here.
    _main_thread.post([itemId](PurchaseLayer* self) { self->successArrived(itemId); });
}

void PurchaseLayer::onCancel() {
    _main_thread.post([](PurchaseLayer* self) { self->cancelArrived(); });
}

// Runs on the main thread. A result is dropped when nothing is pending, when the store has left
// the scene or when the id is for another product; a dropped one leaves the pending state as it
// is.
void PurchaseLayer::successArrived(const std::string& itemId) {
    QelConsoleUtil::Log("PurchaseLayer#onSuccess itemId:%s", itemId.c_str());
    // A success completes only the purchase this store started, for its product.
    if (!_purchase_pending || !isRunning() || itemId != _product_id) {
        QelConsoleUtil::Log("PurchaseLayer#onSuccess dropped: no purchase of %s is pending", itemId.c_str());
        return;
    }
    // Cleared before the follow-up is scheduled, so a second result for the same purchase is
    // dropped.
    _purchase_pending = false;
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(PurchaseLayer::onSuccessAfterFunction), 0.01f);
}

// A cancel names no product, so unlike a success it can be checked only against the pending flag
// and the running state.
void PurchaseLayer::cancelArrived() {
    QelConsoleUtil::Log("PurchaseLayer#onCancel");
    if (!_purchase_pending || !isRunning()) {
        QelConsoleUtil::Log("PurchaseLayer#onCancel dropped: no purchase is pending");
        return;
    }
    _purchase_pending = false;
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(PurchaseLayer::onCancelAfterFunction), 0.01f);
}

// The modal layer is left in place here. It stays until updateUserStageDataCallback, so no second
// purchase can start while the server still has to update the stage.
void PurchaseLayer::onSuccessAfterFunction(float) {
    SankeyDiagramDataPoster::getInstance()->postData(10);
    AppsFlyerJni::eventTrakingPurchase(_product_id, _price);
    PopupOk* popup = PopupOk::create();
    // The stage update hangs on the popup's callback, so it is sent from there and not at the
    // moment of success.
    popup->setPopup(_item_name + "を購入しました。", [this] { updateUserStageDataRequest(); }, false);
    addChild(popup, kPurchasedPopupTag, kPurchasedPopupTag);
}

void PurchaseLayer::onCancelAfterFunction(float) {
    // No server step follows a cancel, so the block is lifted and the count given back at once.
    removeModalLayer();
    PopupOk* popup = PopupOk::create();
    popup->setPopup("購入を中止しました。", [this] {
        if (_on_finish) _on_finish(false);
    }, false);
    addChild(popup, kPopupOkTag, kPopupOkTag);
}

void PurchaseLayer::updateUserStageDataRequest() {
    HttpConnectNew::sendHttpRequest(
        this, HostManager::getInstance()->getHostName() + "stage/update_user_stage_data.php", bodyWithUserId(),
        [this](const std::string& text) { updateUserStageDataCallback(text); }, true);
}

// Finishes the purchase whether or not the stage update worked: the block goes, the opener hears
// of success and the list is loaded again. Just the popups depend on the reply.
void PurchaseLayer::updateUserStageDataCallback(const std::string& text) {
    vantor::RefPtr<PurchaseLayer> keep(this);  // the opener's callback may take the store away
    removeModalLayer();
    if (_on_finish) _on_finish(true);
    // The opener may have removed the store in the call above; then there is no scene to request
    // or show anything for.
    if (getParent() == nullptr) return;
    // Runs ahead of the failure test, so after a purchase the prices and limits are asked for
    // again even when this reply is a failure.
    startListDisplayFlow();
    if (isFailureText(text)) return;
    const json11::Json reply = parse(text);
    if (!reply["debug"].is_null()) {
        // The debug value may be of any JSON type, so it is shown as its serialized text.
        if (DebugPopupOk* debug = DebugPopupOk::create(reply["debug"].dump())) addChild(debug, kDebugPopupZ);
    }
    createStageProgressPopupLayer(reply);
}

// --- The stage popups after a purchase ---

void PurchaseLayer::createStageProgressPopupLayer(const json11::Json& reply) {
    // This flag gates the whole chain. When it is false, the stage-up and reward popups do not
    // appear either, even if their own flags are true.
    if (!reply["appear_stage_popup_flg"].bool_value()) return;
    StageProgressPopupLayer* popup = StageProgressPopupLayer::create(
        reply["stage_progress_popup_layer_data"], [this, reply] { createStageUpPopupLayer(reply); });
    if (popup != nullptr) addChild(popup, kStageProgressTag, kStageProgressTag);
}

void PurchaseLayer::createStageUpPopupLayer(const json11::Json& reply) {
    const json11::Json& data = reply["stage_up_popup_layer_data"];
    // A false flag ends the chain here, so a reward is shown only after a stage-up popup.
    if (!data["apper_flg"].bool_value()) return;
    StageUpPopupLayer* popup = StageUpPopupLayer::create(data, [this, reply] { createStageRewardPopupLayer(reply); });
    if (popup != nullptr) addChild(popup, kStageUpTag, kStageUpTag);
}

void PurchaseLayer::createStageRewardPopupLayer(const json11::Json& reply) {
    const json11::Json& data = reply["stage_reward_popup_layer_data"];
    if (!data["apper_flg"].bool_value()) return;
    if (StageRewardPopupLayer* popup = StageRewardPopupLayer::create(data, [] {})) {
        addChild(popup, kStageRewardTag, kStageRewardTag);
    }
}

// --- The stage panel ---

void PurchaseLayer::createStage(const json11::Json& stageData) {
    // The list flow runs again after each purchase, so the old panel is removed first or the two
    // would lie on each other.
    removeChildByTag(kStageTag, true);
    vantor::Sprite* panel = vantor::Sprite::create("init/Purchase/bk_month_stage.png");
    if (panel == nullptr) return;
    panel->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    panel->setPosition(360.f, 0.f);
    addChild(panel, kStageTag, kStageTag);

    const vantor::Vec2 plateAt(360.f, 185.f);
    placeOn(panel, "init/Purchase/Common/bk_stage_up.png", plateAt);
    const json11::Json& progress = stageData["stage_progress_data"];
    const std::string type = progress["message_type"].string_value();
    // The type picks one label or a row of three coloured ones. Any other value leaves the plate
    // without text.
    if (type == "simple_label") {
        vantor::Label* label = storeLabel(progress["message"].string_value(), kBrown, vantor::TextHAlignment::Center);
        label->setPosition(plateAt);
        panel->addChild(label);
    } else if (type == "three_labels") {
        vantor::Sprite* labels =
            createThreeLabelsCointainSprite(progress["message1"].string_value(), progress["message2"].string_value(),
                                            progress["message3"].string_value());
        labels->setPosition(plateAt);
        panel->addChild(labels);
    }
    // A missing percentage reads as 0, which createGauge draws as an empty gauge.
    vantor::Node* gauge = createGauge(static_cast<float>(progress["progress_percentage"].number_value()));
    gauge->setPosition(360.f, 242.f);
    panel->addChild(gauge);
    placeOn(panel, "init/Purchase/Common/stage_now.png", vantor::Vec2(72.f, 273.f));
    if (vantor::Sprite* now = placeOn(panel, stageData["stage_medal_thumb_now"].string_value(), vantor::Vec2(72.f, 210.f)))
        now->setScale(0.53f);
    placeOn(panel, "init/Purchase/Common/stage_next.png", vantor::Vec2(648.f, 273.f));
    if (vantor::Sprite* next =
            placeOn(panel, stageData["stage_medal_thumb_next"].string_value(), vantor::Vec2(648.f, 210.f)))
        next->setScale(0.53f);
}

// Draws the filled part from a left end, a stretched body and a right end, between a back and a
// front picture. The caller gets a node even when the back picture is missing.
vantor::Node* PurchaseLayer::createGauge(float percentage) {
    vantor::Sprite* root = vantor::Sprite::create("init/Purchase/Common/gauge_bk.png");
    if (root == nullptr) root = vantor::Sprite::create();
    const float h = root->getContentSize().height;
    // At 0 all three green parts are left out, as the two ends alone would look like some
    // progress.
    if (percentage != 0.f) {
        if (vantor::Sprite* left = vantor::Sprite::create("init/Purchase/Common/gauge_green_left.png")) {
            left->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
            left->setPosition(11.f, h / 2);
            root->addChild(left);
        }
        float end = 21.f;
        if (vantor::Sprite* body = vantor::Sprite::create("init/Purchase/Common/gauge_green.png")) {
            // The body is scaled from its left edge. If it is 400 wide, 50 percent gives a scale
            // of 0.5 and a drawn width of 200, so the right end goes to 21 + 200 = 221.
            body->setScaleX(percentage / 100.f);
            body->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
            body->setPosition(21.f, h / 2);
            root->addChild(body);
            // The content size ignores the scale, so the drawn width is the product of both.
            end += body->getContentSize().width * body->getScaleX();
        }
        if (vantor::Sprite* right = vantor::Sprite::create("init/Purchase/Common/gauge_green_right.png")) {
            right->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
            right->setPosition(end, h / 2);
            root->addChild(right);
        }
    }
    // Added last, so it is drawn over the green parts.
    if (vantor::Sprite* front = vantor::Sprite::create("init/Purchase/Common/gauge_fr.png")) {
        front->setAnchorPoint(vantor::Vec2(0.f, 0.f));
        front->setPosition(0.f, 0.f);
        root->addChild(front);
    }
    return root;
}

// The middle text is red to stand out from the brown ones; row then makes a single sprite of them
// that can be centred.
vantor::Sprite* PurchaseLayer::createThreeLabelsCointainSprite(const std::string& first, const std::string& second,
                                                               const std::string& third) {
    return row({storeLabel(first, kBrown, vantor::TextHAlignment::Left),
                storeLabel(second, vantor::Color4B::RED, vantor::TextHAlignment::Left),
                storeLabel(third, kBrown, vantor::TextHAlignment::Left)});
}

vantor::Sprite* PurchaseLayer::createBonusNumberSprite(int percentage) {
    return row({vantor::Sprite::create("init/Purchase/Numbers/num_red_bonus.png"),
                Utility::makeNumberSprite("init/Purchase/Numbers/num_red%d.png", percentage),
                vantor::Sprite::create("init/Purchase/Numbers/num_red_percent.png")});
}

// --- The product list ---

void PurchaseLayer::createShopItemList(const json11::Json& list) {
    removeChildByTag(kShopItemListTag, true);
    vantor::Node* container = vantor::Node::create();
    const int n = countJsonData(list);
    float total = 0.f;
    for (int i = 0; i < n; ++i) {
        // Height grows upwards, so the rows are built from the last key to the first. With three
        // products, i = 0 takes key "2" at the bottom and i = 2 takes key "0" at the top.
        vantor::Node* item = createShopItem(list[toString<int>(n - 1 - i)]);
        const float h = item->getContentSize().height;
        item->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        // The place is worked out from this row's own height, which needs rows of equal height;
        // they all use the same picture. At a height of 150, the third row built starts at 320.
        item->setPosition(360.f, (h + 10.f) * static_cast<float>(i));
        container->addChild(item);
        // The running height includes the 10 point gap after each row and is cut to a whole
        // number.
        total = static_cast<float>(static_cast<int>(total + h + 10.f));
    }
    vantor::ScrollView* view = createVerticalScrollView(container, total, kListViewHeight);
    view->setPosition(0.f, kListY);
    addChild(view, kShopItemListTag, kShopItemListTag);
}

vantor::ScrollView* PurchaseLayer::createVerticalScrollView(vantor::Node* container, float contentHeight,
                                                            float viewHeight) {
    vantor::ScrollView* view = vantor::ScrollView::create(vantor::Size(720.f, viewHeight), container);
    view->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(this);
    view->setContentSize(vantor::Size(720.f, contentHeight));
    // Starts the list at its top, since an offset of 0 would show the bottom. For a view of 600,
    // content of 1000 needs -400; content of 300 needs 300, which puts it against the upper edge.
    view->setContentOffset(vantor::Vec2(0.f, viewHeight - contentHeight), false);
    return view;
}

// Builds one row from a product entry. The picture is the parent of everything in it, and
// positions are relative to its lower left corner.
vantor::Node* PurchaseLayer::createShopItem(const json11::Json& item) {
    const std::string name = item["name"].string_value();
    const std::string price = item["price"].string_value();
    const std::string productId = item["product_id"].string_value();
    const std::string medal = item["small_stage_medal_image_path"].string_value();
    // The limit comes decided from the server. The row looks the same either way, and the flag
    // matters only when the button is tapped.
    const bool overLimit = item["is_over_limit"].bool_value();
    const std::string overLimitMessage = item["message_over_limit"].string_value();
    const int bonus = item["bonus_coin_percentage"].int_value();
    const int coins = item["sum_coin_and_bonus"].int_value();
    const int userId = fromString<int>(SaveData::loadString("user_master_id"));

    vantor::Sprite* rowPicture = vantor::Sprite::create("init/Purchase/bt_coin.png");
    // An empty sprite stands in for a missing picture, so the price button can still be added; the
    // row then has no height of its own.
    if (rowPicture == nullptr) rowPicture = vantor::Sprite::create();
    const float w = rowPicture->getContentSize().width;
    const float h = rowPicture->getContentSize().height;

    if (!medal.empty()) {
        placeOn(rowPicture, "init/Purchase/Common/stage_next.png", vantor::Vec2(545.f, 125.f));
        if (vantor::Sprite* small = placeOn(rowPicture, medal, vantor::Vec2(616.f, 127.f))) small->setScale(0.75f);
    }

    vantor::Button* button = vantor::Button::create("init/Purchase/bt_money.png", "", "");
    button->setZoomScale(0.f);
    // A drag that starts on a price button still scrolls the list; only a short release buys.
    button->setSwallowTouches(false);
    button->setPosition(560.f, 70.f);
    const vantor::Size bs = button->getContentSize();
    vantor::Sprite* digits = Utility::makeNumberSpriteWithComma("init/Purchase/Numbers/num_green%d.png",
                                                                fromString<int>(price),
                                                                "init/Purchase/Numbers/num_green_comma.png");
    // The number sits 15 right of the button's centre to leave room for the yen sign.
    digits->setPosition(bs.width / 2 + 15.f, bs.height / 2);
    button->addChild(digits);
    if (vantor::Sprite* yen = vantor::Sprite::create("init/Purchase/Numbers/num_green_yen.png")) {
        yen->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        // The sign is anchored at its right edge and touches the left edge of the digits. On a
        // button 200 wide with digits 80 wide, the digits are centred at 115 and the sign ends at
        // 75.
        yen->setPosition(bs.width / 2 - digits->getContentSize().width / 2 + 15.f, bs.height / 2);
        button->addChild(yen);
    }
    // Everything is captured by value, as the tap comes long after the JSON entry and these locals
    // are gone.
    auto buy = [this, name, price, productId, userId, overLimit, overLimitMessage] {
        // A product over the limit shows the server's message and returns before the modal layer
        // is made or billing is called.
        if (overLimit) {
            PopupOk* popup = PopupOk::create();
            popup->setPopup(overLimitMessage, [] {}, false);
            addChild(popup, kPopupOkTag, kPopupOkTag);
            return;
        }
        purchaseByItemInfo(name, price, productId, userId);
    };
    button->addTouchEventListener([this, button, buy](vantor::Ref*, vantor::Widget::TouchEventType type) {
        // A cancelled touch is not a purchase, so just the normal end of a touch goes further.
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        onPriceButtonReleased(button->getTouchBeganPosition(), button->getTouchEndPosition(), buy);
    });
    rowPicture->addChild(button);

    if (item["bonus_up_flg"].bool_value()) {
        if (vantor::Sprite* ribbon = placeOn(rowPicture, "init/Purchase/bonus.png", vantor::Vec2(w / 2, h))) {
            // Changing the anchor after placing keeps the position but hangs the ribbon down from
            // the row's upper edge.
            ribbon->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        }
    }
    placeOn(rowPicture, item["coin_illust_image_path"].string_value(), vantor::Vec2(w / 2, h / 2));

    vantor::Sprite* count = Utility::makeNumberSpriteWithComma("init/Purchase/Numbers/num_gold%d.png", coins,
                                                               "init/Purchase/Numbers/num_gold_comma.png");
    // With a bonus the count moves down to 67, under the badge at 112; without one it is centred
    // in the row.
    count->setPosition(180.f, bonus > 0 ? 67.f : h / 2);
    rowPicture->addChild(count);
    if (vantor::Sprite* mark = vantor::Sprite::create("init/Purchase/coin.png")) {
        mark->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        // The mark follows the width of the number. A count 100 wide starts at 130, so the mark
        // ends at 125.
        mark->setPosition(count->getPositionX() - count->getContentSize().width / 2 - 5.f, count->getPositionY());
        rowPicture->addChild(mark);
    }
    // An absent percentage reads as 0 and draws no badge.
    if (bonus > 0) {
        if (vantor::Sprite* badge = placeOn(rowPicture, "init/Purchase/bk_bonus.png", vantor::Vec2(157.f, 112.f))) {
            vantor::Sprite* number = createBonusNumberSprite(bonus);
            number->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
            badge->addChild(number);
        }
    }
    return rowPicture;
}

// Decides whether a release counts as a tap. The button lets touches through to the list, so
// scrolling by a drag on it ends here too.
void PurchaseLayer::onPriceButtonReleased(const vantor::Vec2& began, const vantor::Vec2& end,
                                          const std::function<void()>& buy) {
    // The limit itself is rejected: a move of 30 across and 40 up is exactly 50 and does not buy.
    if (began.distance(end) >= 50.f) return;
    // The rows scroll under the stage panel: a release there is on the panel, not the row.
    if (Utility::containsPoint(getChildByTag(kStageTag), end)) return;
    // The sound comes after both tests, so it marks accepted taps, including those that lead to
    // the over-limit message.
    playButtonSound();
    buy();
}
