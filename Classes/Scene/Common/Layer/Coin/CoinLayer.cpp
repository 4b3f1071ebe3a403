/*
 * Shows a coin balance in one of two looks chosen by the type given at creation. On entering the
 * scene the layer first builds its frame and button, then asks the server for the balance. The
 * reply handler parses the number and passes it to the update method of the same look, which finds
 * the frame by tag and creates the number label on first use. The frame must therefore exist
 * before a balance can be shown. Leaving the scene withdraws the request, whose callback points at
 * the layer.
 */
#include "Scene/Common/Layer/Coin/CoinLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

CoinLayer* CoinLayer::create(int type, const std::function<void()>& onPlus) {
    // Without a position the frame is centred on x = 360, near the top of the screen.
    return create(type, onPlus, vantor::Vec2(360, 1185));
}

CoinLayer* CoinLayer::create(int type, const std::function<void()>& onPlus, const vantor::Vec2& position) {
    auto* layer = new CoinLayer();
    // Ownership passes to the autorelease pool only after init succeeds; a failed layer is deleted
    // here and the caller gets null.
    if (layer->init(type, onPlus, position)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CoinLayer::~CoinLayer() = default;

bool CoinLayer::init(int type, const std::function<void()>& onPlus, const vantor::Vec2& position) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("CoinLayer::init()");
    _type = type;
    _on_plus = onPlus;
    // The position is not stored in a field. The callback keeps its own copy, as it is needed only
    // once the layer enters the scene.
    setOnEnterCallback([this, position] { setupAfterOnEnter(position); });
    return true;
}

void CoinLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

// Returning false leaves the touch unclaimed, so the three handlers below have nothing to do and
// the swallow setting of the listener takes no touch away from others.
bool CoinLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void CoinLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void CoinLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void CoinLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void CoinLayer::setupAfterOnEnter(const vantor::Vec2& position) {
    initEventListener();
    // The frame is built before the request goes out, because the update methods drop the balance
    // when no child with tag 0 is found.
    createUI(position);
    updateCoinDisplayRequest();
}

void CoinLayer::initEventListener() {
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](vantor::Touch* t, vantor::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](vantor::Touch* t, vantor::Event* e) { onTouchCancelled(t, e); };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void CoinLayer::createUI(const vantor::Vec2& position) {
    // The type is tested here and again in updateCoinDisplay. A value other than the two known
    // ones builds no frame and later shows no number, so a new look needs a branch in both places.
    if (_type == kFramePlus) createUIType1(position);
    if (_type == kFrameButton) createUIType2(position);
}

namespace {

void playButton() { vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f); }

} // namespace

void CoinLayer::createUIType1(const vantor::Vec2& position) {
    vantor::Sprite* frame = vantor::Sprite::create("init/CoinLayer/bk_coin1.png");
    // Without the picture there is no frame and no plus button, and updateCoinDisplayType1 then
    // returns early as well.
    if (frame == nullptr) return;
    frame->setPosition(position);
    addChild(frame, 0, 0);
    vantor::Button* plus = vantor::Button::create("init/CoinLayer/bt_plus.png", "", "");
    // This place, in the frame's own coordinates, holds until the first balance arrives;
    // updateCoinDisplayType1 then sets it from the frame's width. The two agree for a frame 263
    // wide, as 263 - 9 = 254.
    plus->setPosition(vantor::Vec2(254, 25));
    plus->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        // Acting on BEGAN alone gives one call for each press; the move and release events that
        // follow are ignored.
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        if (_on_plus) _on_plus();
        // playButton is a free function, so this step uses nothing of the layer after the owner's
        // callback has run.
        playButton();
    });
    frame->addChild(plus, 1, 1);
}

void CoinLayer::createUIType2(const vantor::Vec2& position) {
    vantor::Button* frame = vantor::Button::create("init/CoinLayer/bk_coin2.png", "", "");
    frame->setPosition(position);
    frame->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        playButton();
        if (_on_plus) _on_plus();
    });
    addChild(frame, 0, 0);
}

void CoinLayer::updateCoinDisplayRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_coin_data.php?";
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(this, url, body, HttpConnectNew::BodyCallback([this](const std::string& text) { updateCoinDisplayCallback(text); }),
                                    true);
}

void CoinLayer::updateCoinDisplayCallback(const std::string& body) {
    std::string error;
    const json11::Json json = json11::Json::parse(body, error);
    // An unreadable reply leaves the number already shown, or the empty frame, as it is.
    if (!error.empty()) return;
    if (json["error"].is_bool() && json["error"].bool_value()) return;
    // The balance is expected as a JSON string: "250" is read as 250, while a bare number would
    // reach fromString as empty text.
    updateCoinDisplay(fromString<int>(json["coin"].string_value()));
}

void CoinLayer::updateCoinDisplay(int coin) {
    if (_type == kFramePlus) updateCoinDisplayType1(coin);
    if (_type == kFrameButton) updateCoinDisplayType2(coin);
}

void CoinLayer::updateCoinDisplayType1(int coin) {
    vantor::Node* frame = getChildByTag(0);
    if (frame == nullptr) return;
    // Label and plus button are placed from the right edge, so they follow the picture's width. In
    // a frame 300 wide the number ends at x = 260 and the button stands at 291.
    const float width = frame->getContentSize().width;
    auto* label = dynamic_cast<vantor::Label*>(frame->getChildByTag(2));
    if (label == nullptr) {
        label = QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 27);
        label->setHorizontalAlignment(vantor::TextHAlignment::Right);
        label->setAnchorPoint(vantor::Vec2(1, 0.5f));
        label->setTextColor(vantor::Color4B::WHITE);
        label->enableOutline(vantor::Color4B::BLACK, 1);
        label->setPosition(width - 40, 25);
        frame->addChild(label, 2, 2);
    }
    label->setString(toString(coin));
    if (vantor::Node* plus = frame->getChildByTag(1)) plus->setPosition(width - 9, 25);
}

void CoinLayer::updateCoinDisplayType2(int coin) {
    vantor::Node* frame = getChildByTag(0);
    if (frame == nullptr) return;
    // The number has tag 1 in this look but tag 2 in the other, where tag 1 is the plus button.
    // The tags must not be mixed between the two methods.
    auto* label = dynamic_cast<vantor::Label*>(frame->getChildByTag(1));
    if (label == nullptr) {
        label = QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 30);
        label->setAnchorPoint(vantor::Vec2(1, 0.5f));
        label->setTextColor(vantor::Color4B(43, 43, 43, 255));
        label->enableOutline(vantor::Color4B(43, 43, 43, 255), 1);
        // The place is fixed in the frame's coordinates and does not depend on its width; the
        // right anchor makes longer numbers grow to the left.
        label->setPosition(290, 32);
        frame->addChild(label, 2, 1);
    }
    label->setString(toString(coin));
}
