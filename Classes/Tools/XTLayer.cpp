/*
 * Feeds the engine's touch events into the gesture hooks along one path: the one-by-one callbacks
 * for began, moved and ended wrap their touch in a list and call the list callbacks. Began records
 * the start point and time, moved updates the last point and the moved flag, and ended compares
 * them to choose between swipe, long tap and tap. A tap is not reported at once: it is counted,
 * and tapHandler settles the series later. The first touch of a list drives this state, while the
 * list hooks still receive the whole list.
 */
#include "Tools/XTLayer.h"

#include <cmath>

#include "Tools/TGestureRecognizer.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"

using vantor::Touch;
using vantor::Vec2;

namespace {
// In a window 1000 wide, a horizontal swipe has to cover more than 300.
constexpr float kSwipeShare = 0.3f;          // of the window's width or height
constexpr long long kSwipeMaxMs = 500;
constexpr long long kLongTapMs = 2000;
constexpr float kTapSeriesSeconds = 0.25f;
} // namespace

bool XTLayer::init() {
    if (!Layer::init()) return false;
    xtTouchEnabled(true);
    return true;
}

// The listener's callbacks capture this, so the listener must be gone before the layer is.
XTLayer::~XTLayer() { removeListener(); }

// Rounds down to whole milliseconds: 1.2345 s gives 1234.
long long XTLayer::millisecondNow() { return static_cast<long long>(std::floor(TGestureClock::now() * 1000.0)); }

void XTLayer::xtTouchEnabled(bool enabled) {
    if (enabled) {
        // Enabling twice keeps the first listener; installing again would overwrite the pointer to
        // one that is still registered.
        if (!_listener) installListener();
    } else {
        removeListener();
    }
}

void XTLayer::xtTouchMode(XTTouchMode mode) {
    if (mode == _mode) return;
    _mode = mode;
    // Without a listener the mode is just stored, and the next installListener uses it.
    if (_listener) {
        removeListener();
        installListener();
    }
}

void XTLayer::installListener() {
    auto* dispatcher = vantor::Director::getInstance()->getEventDispatcher();
    if (_mode == XTTouchMode::ALL_AT_ONCE) {
        auto* listener = vantor::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, vantor::Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, vantor::Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, vantor::Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, vantor::Event* e) {
            onTouchesCancelled(t, e);
        };
        _listener = listener;
    } else {
        auto* listener = vantor::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, vantor::Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, vantor::Event* e) { onTouchCancelled(t, e); };
        _listener = listener;
    }
    // Our own reference keeps _listener valid until removeListener gives it back, whatever the
    // dispatcher does with its own.
    _listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(_listener, this);
}

void XTLayer::removeListener() {
    if (!_listener) return;
    // Without a director there is no dispatcher to unregister from, but the reference taken in
    // installListener is still released.
    if (vantor::Director::hasInstance())
        vantor::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    _listener->release();
    _listener = nullptr;
}

bool XTLayer::onTouchBegan(Touch* touch, vantor::Event* event) {
    onTouchesBegan({touch}, event);
    return true;
}
void XTLayer::onTouchMoved(Touch* touch, vantor::Event* event) { onTouchesMoved({touch}, event); }
void XTLayer::onTouchEnded(Touch* touch, vantor::Event* event) { onTouchesEnded({touch}, event); }
void XTLayer::onTouchCancelled(Touch*, vantor::Event*) {}

void XTLayer::onTouchesBegan(const std::vector<Touch*>& touches, vantor::Event*) {
    if (touches.empty() || !touches.front()) return;
    _start_point = convertToNodeSpace(touches.front()->getLocation());
    _last_point = _start_point;
    _start_time = millisecondNow();
    _touch_moved = false;
    xtTouchesBegan(touches);
    xtTouchesBegan(_start_point);
}

void XTLayer::onTouchesMoved(const std::vector<Touch*>& touches, vantor::Event*) {
    if (touches.empty() || !touches.front()) return;
    // One move event, however short, sets the flag, and tapHandler then does not report a single
    // tap.
    _touch_moved = true;
    _last_point = convertToNodeSpace(touches.front()->getLocation());
    xtTouchesMoved(touches);
    xtTouchesMoved(_last_point);
}

void XTLayer::onTouchesEnded(const std::vector<Touch*>& touches, vantor::Event*) {
    if (touches.empty() || !touches.front()) return;
    // A hook may drop the last outside reference to this layer; the hold keeps it alive for the
    // member accesses and hooks that follow.
    vantor::RefPtr<XTLayer> hold(this);
    const Vec2 end = convertToNodeSpace(touches.front()->getLocation());
    _last_point = end;
    // Start minus end, so a finger going from x = 100 to x = 500 gives dx = -400: RIGHT, distance
    // 400, and at 200 ms a speed of 2.
    const float dx = _start_point.x - end.x;
    const float dy = _start_point.y - end.y;
    const long long elapsed = millisecondNow() - _start_time;
    // A touch that took no measurable time moves its distance in one millisecond.
    const float perMs = static_cast<float>(elapsed > 0 ? elapsed : 1);
    const vantor::Size win = vantor::Director::getInstance()->getWinSize();

    // Both comparisons are strict, so an exact diagonal is no swipe. It falls through to the time
    // test, as does a drag that is too short or too slow.
    if (std::fabs(dx) > std::fabs(dy) && std::fabs(dx) > win.width * kSwipeShare && elapsed < kSwipeMaxMs) {
        xtSwipeGesture(dx < 0 ? XTTouchDirectionRight : XTTouchDirectionLeft, std::fabs(dx), std::fabs(dx) / perMs);
    } else if (std::fabs(dy) > std::fabs(dx) && std::fabs(dy) > win.height * kSwipeShare && elapsed < kSwipeMaxMs) {
        xtSwipeGesture(dy < 0 ? XTTouchDirectionUp : XTTouchDirectionDown, std::fabs(dy), std::fabs(dy) / perMs);
    } else if (elapsed >= kLongTapMs) {
        xtLongTapGesture(_start_point);
    } else {
        // The first tap of a series starts the timer; later ones just raise the count and do not
        // postpone the report.
        if (++_tap_count == 1) scheduleOnce(VANTOR_SCHEDULE_SELECTOR(XTLayer::tapHandler), kTapSeriesSeconds);
    }
    xtTouchesEnded(touches);
    xtTouchesEnded(end);
}

void XTLayer::onTouchesCancelled(const std::vector<Touch*>&, vantor::Event*) {}

void XTLayer::tapHandler(float) {
    if (_tap_count == 1 && !_touch_moved)
        xtTapGesture(_last_point);
    else if (_tap_count == 2)
        xtDoubleTapGesture(_last_point);
    // Cleared whatever was reported, because onTouchesEnded starts the timer again only when the
    // count goes from 0 to 1.
    _tap_count = 0;
}
