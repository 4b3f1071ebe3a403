// One finger on the screen, as touch listeners see it.
//
// Locations are in world coordinates: design units, origin bottom-left, y up (the
// coordinates every node converts from). getLocationInView() gives the same point in
// view coordinates: design units, origin top-left, y down.
//
// The dispatcher keeps one Touch object per finger from began to ended or cancelled
// and updates it in place, so a listener may hold the pointer for the whole touch.
#pragma once

#include "base/Ref.h"
#include "math/Math.h"

namespace vantor {

class Touch : public Ref {
public:
    /// A touch of finger id at a world location: start, previous and current are all it.
    Touch(int id, const Vec2& location);

    /// The finger: 0 for the first finger down, 1 for a second one at the same time, ...
    int getId() const { return id_; }
    /// Where the finger is now (world).
    Vec2 getLocation() const { return location_; }
    /// Where the finger was at the event before (world); the start location at began.
    Vec2 getPreviousLocation() const { return previous_; }
    /// Where the finger went down (world).
    Vec2 getStartLocation() const { return start_; }
    /// getLocation() - getPreviousLocation().
    Vec2 getDelta() const { return location_ - previous_; }

    /// The current location in view coordinates (origin top-left, design units).
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;
    Vec2 getStartLocationInView() const;

    /// Moves the finger: the current location becomes the previous one.
    void moveTo(const Vec2& location);

private:
    int id_;
    Vec2 start_, previous_, location_;
};

/// View coordinates (design units, origin top-left) to world coordinates, over the
/// director's window height.
Vec2 convertViewToWorld(const Vec2& viewPoint);
/// World coordinates to view coordinates.
Vec2 convertWorldToView(const Vec2& worldPoint);
/// A point on the frame (screen pixels, origin top-left, as a window or a phone reports
/// it) to world coordinates, through the director's frame and window sizes.
Vec2 convertFramePixelsToWorld(const Vec2& framePixels);

} // namespace vantor
