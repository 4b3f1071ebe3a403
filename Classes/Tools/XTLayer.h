// An older layer base with its own simple gesture detection: it turns the touches its
// listener gets into calls of overridable hooks, all empty here.
//
// Touches arrive on the engine's all-at-once listener (the default mode) or on a
// one-by-one listener (xtTouchMode); the single-touch forms wrap the touch in a list.
// At the end of a touch, with dx / dy = start - end (node space) and the time taken:
//  - a horizontal swipe when |dx| > |dy|, |dx| > 30 % of the window width and the touch
//    took under 500 ms: direction RIGHT (0) when dx < 0, LEFT (1) when dx > 0;
//  - else a vertical swipe likewise with the window height: UP (3) when dy < 0, DOWN
//    (2) when dy > 0; distance |d|, speed |d| per millisecond;
//  - else a touch of 2000 ms or more is a long tap;
//  - else it counts as a tap; 250 ms after the first tap of a series, one tap that did
//    not move is reported as a tap, two taps as a double tap.
// Times come from TGestureClock.
#pragma once

#include <vector>

#include "2d/Layer.h"
#include "math/Math.h"

namespace vantor {
class EventListener;
}

enum XTTouchDirection {
    XTTouchDirectionRight = 0,
    XTTouchDirectionLeft = 1,
    XTTouchDirectionDown = 2,
    XTTouchDirectionUp = 3,
};

class XTLayer : public vantor::Layer {
public:
    enum class XTTouchMode { ALL_AT_ONCE, ONE_BY_ONE };

    VANTOR_CREATE_FUNC(XTLayer)
    /// The layer, with its touch listener installed in the all-at-once mode.
    bool init() override;

    /// Installs (true) or removes (false) the touch listener.
    void xtTouchEnabled(bool enabled);
    bool isXtTouchEnabled() const { return _listener != nullptr; }
    /// Chooses how touches arrive; an installed listener is replaced.
    void xtTouchMode(XTTouchMode mode);
    XTTouchMode getXtTouchMode() const { return _mode; }

    /// The clock in milliseconds.
    static long long millisecondNow();

    // Hooks.
    virtual void xtTouchesBegan(const std::vector<vantor::Touch*>& touches) { (void)touches; }
    virtual void xtTouchesBegan(const vantor::Vec2& position) { (void)position; }
    virtual void xtTouchesMoved(const std::vector<vantor::Touch*>& touches) { (void)touches; }
    virtual void xtTouchesMoved(const vantor::Vec2& position) { (void)position; }
    virtual void xtTouchesEnded(const std::vector<vantor::Touch*>& touches) { (void)touches; }
    virtual void xtTouchesEnded(const vantor::Vec2& position) { (void)position; }
    virtual void xtTapGesture(const vantor::Vec2& position) { (void)position; }
    virtual void xtDoubleTapGesture(const vantor::Vec2& position) { (void)position; }
    virtual void xtLongTapGesture(const vantor::Vec2& position) { (void)position; }
    virtual void xtSwipeGesture(XTTouchDirection direction, float distance, float speed) {
        (void)direction;
        (void)distance;
        (void)speed;
    }

    // What the listener calls.
    void onTouchesBegan(const std::vector<vantor::Touch*>& touches, vantor::Event* event);
    void onTouchesMoved(const std::vector<vantor::Touch*>& touches, vantor::Event* event);
    void onTouchesEnded(const std::vector<vantor::Touch*>& touches, vantor::Event* event);
    void onTouchesCancelled(const std::vector<vantor::Touch*>& touches, vantor::Event* event);
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// 250 ms after the first tap of a series: reports it and starts a new series.
    void tapHandler(float dt);

    ~XTLayer() override;

protected:
    XTLayer() = default;

private:
    void installListener();
    void removeListener();

    vantor::EventListener* _listener = nullptr;  // retained while installed
    XTTouchMode _mode = XTTouchMode::ALL_AT_ONCE;
    vantor::Vec2 _start_point;
    vantor::Vec2 _last_point;
    long long _start_time = 0;
    bool _touch_moved = false;
    int _tap_count = 0;
};
