// The window's left mouse button as touch 0: which events make which touch phase, and
// where the touch lands in design coordinates on a scaled or wide window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MouseTouch.h"

using quillmoor::host::MouseTouch;
using quillmoor::host::MouseTouchMapper;
using vantor::Size;
using vantor::Vec2;
using vantor::ViewEvent;
using Kind = ViewEvent::Kind;
using Phase = MouseTouch::Phase;

namespace {

// Builds an event with only the fields the mapper tests need. Focus loss, text and key events are
// made without a position, so they carry 0, 0.
ViewEvent ev(Kind kind, float x = 0.f, float y = 0.f) {
    ViewEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

struct Step {
    ViewEvent event;
    std::optional<Phase> phase;  // nothing expected when empty
    // Compared only when a phase is expected; steps that expect nothing leave it as {}.
    Vec2 location;
};

// Feeds the steps in order to a single mapper, since whether an event makes a touch depends on the
// ones before it. Each call starts with a new mapper and so with the button up. view is the window
// size in the units of the events, win the size in design units.
void play(const std::string& name, const Size& view, const Size& win, const std::vector<Step>& steps) {
    SCOPED_TRACE(name);
    MouseTouchMapper mapper;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const std::optional<MouseTouch> touch = mapper.map(steps[i].event, view, win);
        // Has to be an ASSERT: past this line both optionals are known to be full or empty
        // together, so reading the expected phase is valid. A failure leaves play, but the caller
        // still goes on to its next case.
        ASSERT_EQ(touch.has_value(), steps[i].phase.has_value());
        if (!touch) continue;
        EXPECT_EQ(touch->phase, *steps[i].phase);
        EXPECT_EQ(touch->id, 0);
        EXPECT_NEAR(touch->location.x, steps[i].location.x, 1e-3f);
        EXPECT_NEAR(touch->location.y, steps[i].location.y, 1e-3f);
    }
}

} // namespace

// View and design size are equal here, so positions change only by the flip of y: events count
// down from the top, touches up from the bottom. A press at y 200 lands at 1280 - 200 = 1080.
TEST(MouseTouch, PhasesFollowTheLeftButton) {
    const Size s(720.f, 1280.f);
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    // A touch lives from a press to a release or a focus loss, and events outside it give nothing.
    // The focus event has no position of its own, so the cancel must repeat the last move: 370,
    // 650 gives 370, 630. Clamping is done per axis: 900, 1400 becomes 720, 0 and -50, -20 becomes
    // 0, 1280.
    const std::vector<Case> cases = {
        {"tap", {{ev(Kind::MouseDown, 100, 200), Phase::Began, {100, 1080}}, {ev(Kind::MouseUp, 100, 200), Phase::Ended, {100, 1080}}}},
        {"drag",
         {{ev(Kind::MouseDown, 0, 0), Phase::Began, {0, 1280}},
          {ev(Kind::MouseMove, 10, 20), Phase::Moved, {10, 1260}},
          {ev(Kind::MouseMove, 30, 60), Phase::Moved, {30, 1220}},
          {ev(Kind::MouseUp, 40, 80), Phase::Ended, {40, 1200}}}},
        {"moves and ups without a press give nothing",
         {{ev(Kind::MouseMove, 5, 5), std::nullopt, {}}, {ev(Kind::MouseUp, 5, 5), std::nullopt, {}}}},
        {"a second press while down is ignored",
         {{ev(Kind::MouseDown, 1, 1), Phase::Began, {1, 1279}},
          {ev(Kind::MouseDown, 9, 9), std::nullopt, {}},
          {ev(Kind::MouseUp, 2, 2), Phase::Ended, {2, 1278}},
          {ev(Kind::MouseUp, 2, 2), std::nullopt, {}}}},
        {"focus loss cancels at the last point, and the later release is dropped",
         {{ev(Kind::MouseDown, 360, 640), Phase::Began, {360, 640}},
          {ev(Kind::MouseMove, 370, 650), Phase::Moved, {370, 630}},
          {ev(Kind::FocusLost), Phase::Cancelled, {370, 630}},
          {ev(Kind::MouseMove, 380, 660), std::nullopt, {}},
          {ev(Kind::MouseUp, 380, 660), std::nullopt, {}},
          {ev(Kind::MouseDown, 10, 10), Phase::Began, {10, 1270}}}},
        {"focus loss without a touch gives nothing", {{ev(Kind::FocusLost), std::nullopt, {}}}},
        {"keys and quit are no touches",
         {{ev(Kind::MouseDown, 1, 1), Phase::Began, {1, 1279}},
          {ev(Kind::Text), std::nullopt, {}},
          {ev(Kind::Backspace), std::nullopt, {}},
          {ev(Kind::Return), std::nullopt, {}},
          {ev(Kind::Quit), std::nullopt, {}},
          {ev(Kind::MouseMove, 2, 2), Phase::Moved, {2, 1278}}}},
        {"drags off the window are clamped to its edge",
         {{ev(Kind::MouseDown, 700, 1270), Phase::Began, {700, 10}},
          {ev(Kind::MouseMove, 900, 1400), Phase::Moved, {720, 0}},
          {ev(Kind::MouseMove, -50, -20), Phase::Moved, {0, 1280}},
          {ev(Kind::MouseUp, -50, 1300), Phase::Ended, {0, 0}}}},
    };
    for (const Case& c : cases) play(c.name, s, s, c.steps);
}

// Checks the scaling that the phase test leaves out, with windows smaller than the design size and
// with a wider design.
TEST(MouseTouch, ScaledAndWideWindowsMapOntoDesignUnits) {
    struct Case {
        std::string name;
        Size view, win;
        float x, y;
        Vec2 expected;
    };
    // Each axis is scaled by win over view, then y is flipped. In the 405 x 720 window, x is
    // 101.25 * 720 / 405 = 180, and y is 180 * 1280 / 720 = 320, which flips to 960. The 0 x 0
    // view has no usable ratio and must still give a finite point, here the top left corner.
    const std::vector<Case> cases = {
        {"window at full size", {720, 1280}, {720, 1280}, 180, 320, {180, 960}},
        {"window scaled to 9/16 to fit a 1080p screen", {405, 720}, {720, 1280}, 101.25f, 180, {180, 960}},
        {"window scaled by half", {360, 640}, {720, 1280}, 360, 640, {720, 0}},
        {"wide frame: 960 design units across", {960, 1280}, {960, 1280}, 480, 640, {480, 640}},
        {"wide frame scaled down", {480, 640}, {960, 1280}, 240, 160, {480, 960}},
        {"a degenerate view maps without dividing by zero", {0, 0}, {720, 1280}, 0, 0, {0, 1280}},
    };
    for (const Case& c : cases) {
        // Press and release at the same spot must land on the same point, so both phases go
        // through the same mapping.
        play(c.name, c.view, c.win,
             {{ev(Kind::MouseDown, c.x, c.y), Phase::Began, c.expected}, {ev(Kind::MouseUp, c.x, c.y), Phase::Ended, c.expected}});
    }
}
