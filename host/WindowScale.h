// How large the host's window is drawn. The director keeps the logical screen (720x1280
// unless --size says otherwise) as its frame and the design resolution as its window;
// only the window on the desktop is smaller, so that a phone-shaped screen fits a
// 1080-pixel display. The drawing is scaled into the smaller framebuffer and the mouse
// maps back through the same ratio (MouseTouch.h), so a click lands on the design point
// under it. Headless runs draw at the logical size and never use this.
#pragma once

#include "math/Math.h"

namespace quillmoor::host {

/// The part of the display's usable height the window may take; the rest is left for
/// its title bar and frame.
constexpr float kWindowHeightShare = 0.95f;

/// The scale the window is drawn at: requested when it is positive (the user's choice,
/// taken as it is), else the largest scale up to 1 at which the logical screen fits the
/// usable display area (its height by kWindowHeightShare); 1 when the display's area is
/// unknown (a side of 0 or less).
float windowScale(const vantor::Size& logical, float requested, const vantor::Size& usable);

/// The window's size in pixels: logical scaled by scale, in whole pixels, at least 1x1.
vantor::Size scaledWindowSize(const vantor::Size& logical, float scale);

} // namespace quillmoor::host
