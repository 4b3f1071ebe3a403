/*
 * Turns raw touches into press looks and touch events. init() registers a listener that forwards
 * to the four onTouch handlers; they record the finger's place, update the highlight and then call
 * the touch callback. Looks go through updateLook(), which calls one of three hooks that
 * subclasses override.
 */
#include "ui/Widget.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/HitTest.h"
#include "input/Touch.h"

namespace vantor {

Widget::Widget() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Widget::~Widget() {
    // A dispatch in progress may still hold the listener: it must not call back.
    if (listener_) listener_->clearCallbacks();
}

bool Widget::init() {
    if (!Node::init()) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    listener_.reset(EventListenerTouchOneByOne::forwardingTo(this, &Widget::onTouchBegan, &Widget::onTouchMoved,
                                                             &Widget::onTouchEnded, &Widget::onTouchCancelled));
    listener_->setSwallowTouches(true);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // The listener runs only while both switches are on, so turning touch on does not wake a
    // disabled widget; setEnabled() applies the same rule.
    if (listener_) listener_->setEnabled(enabled && enabled_);
    if (!enabled && highlighted_) setHighlighted(false);
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (listener_) listener_->setEnabled(enabled && touchEnabled_);
    // Cleared directly rather than through setHighlighted(), so that updateLook() runs just once,
    // and runs even when no highlight was set.
    if (!enabled) highlighted_ = false;
    updateLook();
}

void Widget::setSwallowTouches(bool swallow) {
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return listener_ && listener_->isSwallowTouches(); }

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateLook();
}

void Widget::updateLook() {
    // Disabled outranks highlighted: highlighting a disabled widget keeps the disabled look.
    if (!enabled_) onPressStateChangedToDisabled();
    else if (highlighted_) onPressStateChangedToPressed();
    else onPressStateChangedToNormal();
}

bool Widget::hitTest(const Vec2& worldPoint) const { return isPointInContentBox(this, worldPoint); }

bool Widget::canClaimTouchAt(const Vec2& worldPoint) const {
    return enabled_ && touchEnabled_ && isVisibleInTree(this) && hitTest(worldPoint);
}

void Widget::sendTouchEvent(TouchEventType type) {
    if (!touchCallback_) return;
    RefPtr<Widget> hold(this);
    TouchEventCallback callback = touchCallback_;  // the callback may replace itself
    callback(this, type);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (!canClaimTouchAt(touch->getLocation())) return false;
    // Sets all three places, so none is left over from an earlier touch.
    touchBegan_ = touchMoved_ = touchEnded_ = touch->getLocation();
    setHighlighted(true);
    sendTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    touchMoved_ = touch->getLocation();
    setHighlighted(hitTest(touchMoved_));
    sendTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    touchEnded_ = touch->getLocation();
    // Tested before the look and the callback can change the widget's size or place. The callback
    // comes last because it may remove the widget, and nothing here uses a member after it.
    bool over = hitTest(touchEnded_);
    setHighlighted(false);
    sendTouchEvent(over ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    touchEnded_ = touch->getLocation();
    setHighlighted(false);
    sendTouchEvent(TouchEventType::CANCELED);
}

} // namespace vantor
