/*
 * Shows a balloon at a given point and waits for one decision by touch. create and init only store
 * the text and position; the first onEnter registers the listener and adds the balloon, and
 * onTouchBegan then either copies or closes.
 */
#include "Common/ClipMenuLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "platform/ClipBoardManager.h"

ClipMenuLayer* ClipMenuLayer::create(std::string text, const vantor::Vec2& position) {
    auto* layer = new ClipMenuLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(text, position));
}

bool ClipMenuLayer::init(const std::string& text, const vantor::Vec2& position) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ClipMenuLayer::init()");
    _text = text;
    _position = position;
    return true;
}

void ClipMenuLayer::onEnter() {
    Layer::onEnter();
    if (_touch_listener) return;  // built at the first entry
    initEventListener();
    setup();
}

void ClipMenuLayer::initEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

vantor::Sprite* ClipMenuLayer::showBalloon(const std::string& picture) {
    auto* balloon = vantor::Sprite::create(picture);
    if (!balloon) return nullptr;
    // The anchor at the bottom centre makes the picture rise from _position.
    balloon->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    balloon->setPosition(_position);
    addChild(balloon);
    return balloon;
}

void ClipMenuLayer::setup() { _balloon = showBalloon("init/Talk/balloon_copy.png"); }

bool ClipMenuLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    // If the balloon picture could not be loaded, _balloon is null and a tap anywhere takes the
    // closing path below.
    if (_balloon && Utility::containsPoint(_balloon, touch->getLocation())) {
        QelConsoleUtil::Log("copy");
        ClipBoardManager::copyToClipBoard(_text);
        // The old balloon is removed before the pointer is overwritten, since _balloon is the only
        // handle kept on it.
        removeChild(_balloon, true);
        _balloon = showBalloon("init/Talk/balloon_copy_comp.png");
        runAction(vantor::Sequence::create(vantor::DelayTime::create(0.5f), vantor::RemoveSelf::create(), nullptr));
        return true;
    }
    // This may destroy the layer, so nothing after it reads a member.
    removeFromParent();
    return true;
}

void ClipMenuLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void ClipMenuLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void ClipMenuLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
