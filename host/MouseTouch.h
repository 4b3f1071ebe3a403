// The window's left mouse button as touch 0, the way a finger works on the phone.
//
// Button down begins the touch, a drag moves it, button up ends it, and losing the
// window focus while the button is down cancels it. A move or an up without a touch in
// progress, and a second down while one is, give nothing. Positions come in the view's
// frame pixels (origin top left) and are mapped onto world coordinates (design units,
// origin bottom left, y up) by stretching the view over the director's window size, so
// a window scaled down to fit the screen still touches the right design point. Points
// outside the view (the mouse dragged off the window) are clamped to its edge.
#pragma once

#include <optional>

#include "math/Math.h"
#include "platform/GLView.h"

namespace quillmoor::host {

struct MouseTouch {
    enum class Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Phase::Began;
    int id = 0;              // always finger 0: the mouse is one finger
    vantor::Vec2 location;   // world coordinates
};

/// Follows the left button across events; one per window.
class MouseTouchMapper {
public:
    /// The touch event that view event makes, if any. viewSize: the view's frame in
    /// pixels (the coordinates of the event); winSize: the director's window in design units.
    std::optional<MouseTouch> map(const vantor::ViewEvent& event, const vantor::Size& viewSize,
                                  const vantor::Size& winSize);

    /// True while the button holds touch 0 down.
    bool isDown() const { return down_; }

private:
    bool down_ = false;
    vantor::Vec2 last_;
};

} // namespace quillmoor::host
