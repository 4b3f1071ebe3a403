/*
 * Shows a coin balance in two separate steps: nodes are built when the layer enters the scene, and
 * the number follows when the server replies. init only stores its arguments and installs the
 * on-enter callback, which hooks up touches, builds the frame if needed and sends the request. The
 * reply runs through updateCoinDisplayCallback to the update for the layer's type, which creates
 * the label the first time and afterwards changes its text. The frame, found by kFrameTag, links
 * both steps: without it an update does nothing.
 */
#include "Scene/Common/Layer/Shop/CoinLayer.h"

#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

CoinLayer* CoinLayer::create(CoinUIType type, std::function<void()> onPlus) {
    return create(type, std::move(onPlus), vantor::Vec2(360.f, 1185.f));
}

CoinLayer* CoinLayer::create(CoinUIType type, std::function<void()> onPlus, const vantor::Vec2& position) {
    auto* layer = new CoinLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(type, std::move(onPlus), position));
}

// The request's callback holds a raw this, so it must be withdrawn before the object goes. onExit
// does the same; this call covers a request sent while the layer was not in a scene.
CoinLayer::~CoinLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool CoinLayer::init(CoinUIType type, std::function<void()> onPlus, const vantor::Vec2& position) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("CoinLayer::init()");
    _type = type;
    _on_plus = std::move(onPlus);
    // position is copied, because the caller's reference may be gone when the layer enters.
    setOnEnterCallback([this, position] { setupAfterOnEnter(position); });
    return true;
}

void CoinLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

void CoinLayer::setupAfterOnEnter(const vantor::Vec2& position) {
    initEventListener();
    // The nodes are made once; a widget that enters again only asks for the balance.
    if (getChildByTag(kFrameTag) == nullptr) createUI(position);
    // Comes after createUI because the display updates return early when there is no frame to
    // write into.
    updateCoinDisplayRequest();
}

void CoinLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

// Returning false declines the touch, so the layer does not block what lies beneath it and the
// three handlers below have nothing to do.
bool CoinLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void CoinLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void CoinLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void CoinLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void CoinLayer::playButtonSound() {
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
}

// --- Nodes ---

void CoinLayer::createUI(const vantor::Vec2& position) {
    if (_type == TYPE_PLUS_BUTTON) {
        createUIType1(position);
    } else if (_type == TYPE_FRAME_BUTTON) {
        createUIType2(position);
    }
}

void CoinLayer::createUIType1(const vantor::Vec2& position) {
    vantor::Sprite* frame = vantor::Sprite::create("init/CoinLayer/bk_coin1.png");
    // Without the frame picture there is no plus button either, and later replies find no frame
    // and show no number.
    if (frame == nullptr) return;
    frame->setPosition(position);
    addChild(frame, 0, kFrameTag);
    vantor::Button* plus = vantor::Button::create("init/CoinLayer/bt_plus.png", "", "");
    // A starting place until the first reply, when updateCoinDisplayType1 moves the button
    // relative to the frame's real width.
    plus->setPosition(254.f, 25.f);
    plus->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        // Reacting to BEGAN alone makes one tap run onPlus once; the later events of the same
        // touch are dropped.
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        if (_on_plus) _on_plus();
        playButtonSound();
    });
    frame->addChild(plus, 1, kPlusButtonTag);
}

// The method names count from 1 and the enum from 0: this one serves TYPE_FRAME_BUTTON, whose
// value is 1.
void CoinLayer::createUIType2(const vantor::Vec2& position) {
    vantor::Button* frame = vantor::Button::create("init/CoinLayer/bk_coin2.png", "", "");
    frame->setPosition(position);
    frame->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        playButtonSound();
        if (_on_plus) _on_plus();
    });
    addChild(frame, 0, kFrameTag);
}

// --- Balance ---

void CoinLayer::updateCoinDisplayRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_coin_data.php?";
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id");
    // The leading this marks the request as the layer's own, the key by which onExit and the
    // destructor withdraw it.
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { updateCoinDisplayCallback(text); }, true);
}

void CoinLayer::updateCoinDisplayCallback(const std::string& text) {
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    // A reply without an "error" field passes, since json11 reads a missing key as null and its
    // bool_value as false.
    if (!error.empty() || reply["error"].bool_value()) return;
    // {"error":false,"coin":"1200"} shows 1200. A missing "coin" yields empty text, just as a JSON
    // number does.
    updateCoinDisplay(fromString<int>(reply["coin"].string_value()));
}

void CoinLayer::updateCoinDisplay(int coin) {
    if (_type == TYPE_PLUS_BUTTON) {
        updateCoinDisplayType1(coin);
    } else if (_type == TYPE_FRAME_BUTTON) {
        updateCoinDisplayType2(coin);
    }
}

void CoinLayer::updateCoinDisplayType1(int coin) {
    vantor::Node* frame = getChildByTag(kFrameTag);
    if (frame == nullptr) return;
    const float width = frame->getContentSize().width;
    auto* label = dynamic_cast<vantor::Label*>(frame->getChildByTag(kType0LabelTag));
    if (label == nullptr) {
        label = QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 27);
        label->setHorizontalAlignment(vantor::TextHAlignment::Right);
        // Anchored at the right edge, so the number grows to the left as digits are added and
        // keeps clear of the plus button.
        label->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        label->setTextColor(vantor::Color4B(255, 255, 255, 255));
        label->enableOutline(vantor::Color4B(0, 0, 0, 255), 1);
        label->setPosition(width - 40.f, 25.f);
        frame->addChild(label, 2, kType0LabelTag);
    }
    label->setString(toString(coin));
    // For a frame 250 wide the number ends at x = 210 and the plus button is centred at 241.
    if (vantor::Node* plus = frame->getChildByTag(kPlusButtonTag)) plus->setPosition(width - 9.f, 25.f);
}

void CoinLayer::updateCoinDisplayType2(int coin) {
    vantor::Node* frame = getChildByTag(kFrameTag);
    if (frame == nullptr) return;
    // kType1LabelTag equals kPlusButtonTag, but this look never has a plus button in its frame, so
    // the lookup cannot meet one.
    auto* label = dynamic_cast<vantor::Label*>(frame->getChildByTag(kType1LabelTag));
    if (label == nullptr) {
        label = QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 30);
        label->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        label->setHorizontalAlignment(vantor::TextHAlignment::Right);
        label->setTextColor(vantor::Color4B(43, 43, 43, 255));
        label->enableOutline(vantor::Color4B(43, 43, 43, 255), 1);
        // A fixed spot inside the frame, unlike the other look, which measures from the frame's
        // width.
        label->setPosition(290.f, 32.f);
        frame->addChild(label, 2, kType1LabelTag);
    }
    label->setString(toString(coin));
}
