/*
 * Creates and copies the two kinds of touch listener. Each create() hands the new object to the
 * autorelease pool, so a caller that neither registers nor retains it loses it. Each clone()
 * starts from create() and copies callbacks and switches, which leaves registration, node and
 * priority at their defaults.
 */
#include "input/EventListener.h"

namespace vantor {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* copy = create();
    // A copied callback keeps the pointers it captured: the clone of a forwardingTo() listener
    // calls the same handler and needs its own clearCallbacks().
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->setSwallowTouches(swallow_);
    copy->setEnabled(isEnabled());
    return copy;
}

void EventListenerTouchOneByOne::clearCallbacks() {
    onTouchBegan = nullptr;
    onTouchMoved = nullptr;
    onTouchEnded = nullptr;
    onTouchCancelled = nullptr;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
    auto* copy = create();
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    copy->setEnabled(isEnabled());
    return copy;
}

} // namespace vantor
