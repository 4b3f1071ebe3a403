/*
 * Picks the scale that fits the logical screen on the display and turns it into whole window
 * pixels.
 */
#include "WindowScale.h"

#include <algorithm>
#include <cmath>

namespace quillmoor::host {

using vantor::Size;

float windowScale(const Size& logical, float requested, const Size& usable) {
    if (requested > 0.f) return requested;
    if (usable.width <= 0.f || usable.height <= 0.f || logical.width <= 0.f || logical.height <= 0.f) return 1.f;
    // 720x1280 on a usable 1920x1080: width allows 2.67, height 1080 * 0.95 / 1280, about 0.80,
    // which wins.
    return std::min({1.f, usable.width / logical.width, usable.height * kWindowHeightShare / logical.height});
}

Size scaledWindowSize(const Size& logical, float scale) {
    return Size(std::max(1.f, std::floor(logical.width * scale)), std::max(1.f, std::floor(logical.height * scale)));
}

} // namespace quillmoor::host
