// The window's scale on the desktop: how large the logical screen is drawn for a display,
// or at the scale chosen on the command line, and that a click on the scaled window
// still lands on the design point under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MouseTouch.h"
#include "WindowScale.h"

using quillmoor::host::MouseTouch;
using quillmoor::host::MouseTouchMapper;
using quillmoor::host::scaledWindowSize;
using quillmoor::host::windowScale;
using vantor::Size;
using vantor::Vec2;
using vantor::ViewEvent;

namespace {

TEST(WindowScale, TheWindowFitsTheDisplayUnlessAScaleIsChosen) {
    struct Case {
        std::string name;
        Size logical;
        float requested;  // 0: fit
        Size usable;      // the display's usable area; 0x0 when unknown
        Size window;
    };
    const std::vector<Case> cases = {
        {"1080p display with a panel: the height rules", {720, 1280}, 0, {1920, 1040}, {555, 988}},
        {"a full 1080p display", {720, 1280}, 0, {1920, 1080}, {577, 1026}},
        {"a tall enough display: never scaled up", {720, 1280}, 0, {2560, 1400}, {720, 1280}},
        {"a narrow portrait display: the width rules", {720, 1280}, 0, {600, 2000}, {600, 1066}},
        {"display unknown: the logical size", {720, 1280}, 0, {0, 0}, {720, 1280}},
        {"a wide logical screen on 1080p", {960, 1280}, 0, {1920, 1040}, {741, 988}},
        {"half, whatever the display", {720, 1280}, 0.5f, {1920, 1040}, {360, 640}},
        {"a chosen scale above 1 is taken as it is", {720, 1280}, 2.f, {1920, 1040}, {1440, 2560}},
        {"a chosen scale without a display", {720, 1280}, 0.75f, {0, 0}, {540, 960}},
        {"never smaller than a pixel", {1, 1}, 0.1f, {1920, 1080}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float scale = windowScale(c.logical, c.requested, c.usable);
        EXPECT_EQ(scaledWindowSize(c.logical, scale), c.window);

        // The director keeps the logical frame: its window in design units is 1280 high
        // (fixed height) and as wide as the logical aspect makes it.
        const Size win(c.logical.width * 1280.f / c.logical.height, 1280.f);
        struct Click {
            float fx, fy;  // where on the window, as a share of its size from the top left
            Vec2 design;
        };
        for (const Click& click : {Click{0.5f, 0.5f, {win.width / 2, 640}}, Click{0.25f, 0.25f, {win.width / 4, 960}},
                                   Click{0.f, 1.f, {0, 0}}}) {
            MouseTouchMapper mouse;
            ViewEvent down;
            down.kind = ViewEvent::Kind::MouseDown;
            down.x = click.fx * c.window.width;
            down.y = click.fy * c.window.height;
            const auto touch = mouse.map(down, c.window, win);
            ASSERT_TRUE(touch.has_value());
            EXPECT_EQ(touch->phase, MouseTouch::Phase::Began);
            EXPECT_NEAR(touch->location.x, click.design.x, 1e-2f);
            EXPECT_NEAR(touch->location.y, click.design.y, 1e-2f);
        }
    }
}

} // namespace
