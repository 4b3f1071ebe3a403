// The layer: a window-sized node (content size = window size when it is made),
// positioned by its lower-left corner, with the four one-by-one touch handlers that
// touch dispatch calls on it. Began returns false (the touch is not claimed) by default.
#pragma once

#include "2d/Node.h"

namespace vantor {

class Touch;
class Event;

class Layer : public Node {
public:
    VANTOR_CREATE_FUNC(Layer)

    bool init() override;

    /// Return true to claim the touch (and get its moved / ended / cancelled calls).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer() = default;
};

} // namespace vantor
