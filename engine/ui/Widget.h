// The UI widget base: a node that takes touches itself (the button and the slider).
//
// Each widget owns a one-by-one touch listener with the scene-graph priority of the
// widget. It claims a touch that begins inside the widget's hit area (its content box
// in the world, every ancestor's scale included, so a box at scale 0 is hit by nothing)
// while the widget and all its ancestors are visible, the widget is enabled and its touch
// is on. Clipping by an enclosing scroll view or clipping node does not apply.
//
// The touch-event callback gets, for a claimed touch:
//   BEGAN    at the claim;
//   MOVED    at every move (the widget is shown pressed while the finger is over it);
//   ENDED    when the finger lifts over the widget (also after a drag);
//   CANCELED when it lifts elsewhere, or the touch is cancelled.
// getTouchBeganPosition / getTouchMovePosition / getTouchEndPosition keep the world
// locations of the latest touch, for the screens' distance rules.
//
// Swallowing is on by default: a claimed touch reaches no listener behind the widget.
// With it off the touch also goes on to the listeners behind (a list under a row can
// scroll). The propagate-to-parent switch is kept for the screens that set it; it has no
// effect, since no widget here contains other widgets.
//
// Touch off (setTouchEnabled(false)) and disabled (setEnabled(false)) both refuse new
// touches, and the events left of a touch in progress are not delivered; disabled also
// shows the widget's disabled look. Callbacks may switch the widget off, remove it or
// replace its callback.
//
// Widgets cascade their colour and opacity to their children (their pictures), so a tint
// or a fade of the widget shows on what it draws. Anchor (0.5, 0.5), counting for the
// position.
#pragma once

#include <functional>

#include "2d/Node.h"

namespace vantor {

class Event;
class EventListenerTouchOneByOne;
class Touch;

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;
    /// Where pictures come from: files (through the search paths) or sprite-frame names.
    enum class TextureResType { LOCAL, PLIST };

    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { propagate_ = propagate; }
    bool isPropagateTouchEvents() const { return propagate_; }
    /// Shown pressed (while a finger is over it).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    /// Replaces the touch-event callback (null clears it).
    void addTouchEventListener(const TouchEventCallback& callback) { touchCallback_ = callback; }

    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }

    /// True when worldPoint is in the hit area (content box in the world; visibility of
    /// the tree is tested separately).
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// True when the widget would claim a touch beginning at worldPoint now.
    bool canClaimTouchAt(const Vec2& worldPoint) const;

    ~Widget() override;

protected:
    Widget();

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    /// Look changes: normal, pressed (highlighted), disabled.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}

    /// Calls the touch-event callback (the widget is held during the call).
    void sendTouchEvent(TouchEventType type);

private:
    void updateLook();

    RefPtr<EventListenerTouchOneByOne> listener_;
    TouchEventCallback touchCallback_;
    bool touchEnabled_ = true;
    bool enabled_ = true;
    bool propagate_ = false;
    bool highlighted_ = false;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
};

} // namespace vantor
