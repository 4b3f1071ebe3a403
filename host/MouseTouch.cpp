/*
 * Turns the window's mouse events into a single touch that begins, moves, and ends or is
 * cancelled. down_ says whether a touch is open, so moves and releases outside a press yield
 * nothing, and last_ keeps its latest place.
 */
#include "MouseTouch.h"

#include <algorithm>

namespace quillmoor::host {

using vantor::Size;
using vantor::Vec2;
using vantor::ViewEvent;

namespace {

Vec2 toWorld(float x, float y, const Size& viewSize, const Size& winSize) {
    const float w = viewSize.width > 0.f ? viewSize.width : 1.f;
    const float h = viewSize.height > 0.f ? viewSize.height : 1.f;
    // Clamping keeps a drag outside the window on its edge. y is flipped, as the world's runs
    // upwards: (90, 160) in a 360x640 view of a 720x1280 world becomes (180, 960).
    const float fx = std::clamp(x / w, 0.f, 1.f);
    const float fy = std::clamp(y / h, 0.f, 1.f);
    return Vec2(fx * winSize.width, (1.f - fy) * winSize.height);
}

} // namespace

std::optional<MouseTouch> MouseTouchMapper::map(const ViewEvent& event, const Size& viewSize, const Size& winSize) {
    MouseTouch touch;
    switch (event.kind) {
    case ViewEvent::Kind::MouseDown:
        // A second press during an open touch is dropped.
        if (down_) return std::nullopt;
        down_ = true;
        touch.phase = MouseTouch::Phase::Began;
        last_ = touch.location = toWorld(event.x, event.y, viewSize, winSize);
        return touch;
    case ViewEvent::Kind::MouseMove:
        if (!down_) return std::nullopt;
        touch.phase = MouseTouch::Phase::Moved;
        last_ = touch.location = toWorld(event.x, event.y, viewSize, winSize);
        return touch;
    case ViewEvent::Kind::MouseUp:
        if (!down_) return std::nullopt;
        down_ = false;
        touch.phase = MouseTouch::Phase::Ended;
        last_ = touch.location = toWorld(event.x, event.y, viewSize, winSize);
        return touch;
    case ViewEvent::Kind::FocusLost:
        if (!down_) return std::nullopt;
        down_ = false;
        touch.phase = MouseTouch::Phase::Cancelled;
        // The last known place is used here, not the event's coordinates.
        touch.location = last_;
        return touch;
    default: return std::nullopt;
    }
}

} // namespace quillmoor::host
