/*
 * Keeps the points of a touch in world coordinates and converts between world, view and frame
 * pixels. View coordinates are not stored: they are worked out on request from the director's
 * current window height.
 */
#include "input/Touch.h"

#include "base/Director.h"

namespace vantor {

Touch::Touch(int id, const Vec2& location) : id_(id), start_(location), previous_(location), location_(location) {}

Vec2 Touch::getLocationInView() const { return convertWorldToView(location_); }
Vec2 Touch::getPreviousLocationInView() const { return convertWorldToView(previous_); }
Vec2 Touch::getStartLocationInView() const { return convertWorldToView(start_); }

void Touch::moveTo(const Vec2& location) {
    // Must be saved before the overwrite, or getDelta() would be zero after each move.
    previous_ = location_;
    location_ = location;
}

Vec2 convertViewToWorld(const Vec2& viewPoint) {
    float height = Director::getInstance()->getWinSize().height;
    // The flip is its own inverse: at height 640, y 100 becomes 540 and 540 becomes 100 again.
    return Vec2(viewPoint.x, height - viewPoint.y);
}

Vec2 convertWorldToView(const Vec2& worldPoint) {
    float height = Director::getInstance()->getWinSize().height;
    return Vec2(worldPoint.x, height - worldPoint.y);
}

Vec2 convertFramePixelsToWorld(const Vec2& framePixels) {
    Director* d = Director::getInstance();
    const Size& frame = d->getFrameSize();
    const Size& win = d->getWinSize();
    // Scales before the flip, which works in design units: on a frame 1920 wide with a window 960
    // wide, x 500 becomes 250. Both frame sizes must be non-zero.
    Vec2 view(framePixels.x * win.width / frame.width, framePixels.y * win.height / frame.height);
    return convertViewToWorld(view);
}

} // namespace vantor
