// The motion picker: the buttons' flight out and back, a chosen motion, the taps that
// choose nothing (outside, refused by canTouch, slid off) and a close that runs once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Scene/Home/Layer/Motion/MotionLayer.h"
#include "WardrobeTestSupport.h"
#include "input/TouchInjector.h"

using vantor::Vec2;
using wardrobetest::WardrobeTest;

namespace {

// Four columns 180 apart in two rows 160 apart, paired by index with kNames: kGrid[4], at (90,
// 875), is "laugh".
const Vec2 kGrid[] = {{90, 1035}, {270, 1035}, {450, 1035}, {630, 1035}, {90, 875}, {270, 875}, {450, 875}, {630, 875}};
const char* const kNames[] = {"joy", "bow", "cheer", "bye", "laugh", "angry", "surprised", "comedy"};

// The picker's callbacks capture the fixture. A test steers canTouch through allowed and reads the
// chosen names from motions.
class MotionLayerTest : public WardrobeTest {
public:
    void SetUp() override {
        WardrobeTest::SetUp();
        addTouchCounter(scene, touchesBelow);
        open();
    }
    // Replaces picker and held with a new picker, and is called again whenever a test has closed
    // the last one. The 0.25 s lets the buttons reach the grid before a tap, and clearing the
    // sounds afterwards leaves just those of the test. The motions chosen so far are kept.
    void open() {
        picker = MotionLayer::create([this] { return allowed; }, [this](std::string name) { motions.push_back(name); });
        ASSERT_NE(picker, nullptr);
        held = picker;  // so that a closed picker can still be asked where it is
        scene->addChild(picker, 5);
        frame();
        advance(0.25f);
        clearSounds();
    }
    std::vector<vantor::Node*> buttons() const { return childrenAt(picker, 0, MotionLayer::kButtonTag); }
    // Asks held and not picker, since held keeps the layer alive after it has left the scene.
    bool pickerShown() const { return held->getParent() != nullptr; }

    MotionLayer* picker = nullptr;
    vantor::RefPtr<MotionLayer> held;
    bool allowed = true;
    std::vector<std::string> motions;
    int touchesBelow = 0;
};

TEST_F(MotionLayerTest, ButtonsFlyOutOfTheGatherPointIntoTheGridAndAChoiceClosesThePicker) {
    // A fresh picker: the buttons start at the gather point with scale 0.
    MotionLayer* fresh = MotionLayer::create([] { return true; }, nullptr);
    scene->addChild(fresh, 6);
    // A frame of zero length runs the entry without moving the animation on, so the starting
    // values can still be read.
    frame(0);
    const auto started = childrenAt(fresh, 0, MotionLayer::kButtonTag);
    ASSERT_EQ(started.size(), 8u);
    for (vantor::Node* b : started) {
        EXPECT_EQ(b->getPosition(), Vec2(640, 900));
        EXPECT_FLOAT_EQ(b->getScale(), 0.f);
    }
    // This one lies above the fixture's picker (6 over 5), so it has to go before the taps below.
    fresh->removeFromParent();

    const auto shown = buttons();
    ASSERT_EQ(shown.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(shown[i]->getPosition(), kGrid[i]);
        EXPECT_FLOAT_EQ(shown[i]->getScale(), 1.f);
        // The file name ties the button at index i to kNames[i], which the taps below rely on.
        EXPECT_TRUE(shows(dynamic_cast<vantor::Button*>(shown[i])->getNormalSprite(),
                          std::string("init/Main/Motion/Buttons/bt_motion_") + kNames[i] + ".png"));
    }
    // The shade: no tag, scaled 10 over the screen centre.
    int shades = 0;
    for (vantor::Node* child : picker->getChildren())
        if (child->getTag() != MotionLayer::kButtonTag) {
            ++shades;
            EXPECT_FLOAT_EQ(child->getScale(), 10.f);
            EXPECT_EQ(child->getPosition(), Vec2(360, 640));
        }
    EXPECT_EQ(shades, 1);

    // SetUp opened the first picker, and each choice closes the one it was made on. motions grows
    // through the loop, so back() is the newest choice and eight remain at the end.
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(kNames[i]);
        if (i > 0) open();
        tap(kGrid[i]);
        EXPECT_EQ(motions.back(), kNames[i]);
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        advance(0.05f);
        EXPECT_TRUE(pickerShown()) << "closing takes 0.1 s";
        // 0.15 s in all, past the 0.1 s the close takes.
        advance(0.1f);
        EXPECT_FALSE(pickerShown());
    }
    EXPECT_EQ(motions.size(), 8u);
    EXPECT_EQ(touchesBelow, 0);
}

// Two of these taps close the picker and two leave it open, but none may choose a motion, play a
// sound or reach the layer below.
TEST_F(MotionLayerTest, TapsThatChooseNothing) {
    struct Case {
        const char* name;
        bool allowed;
        std::function<void(MotionLayerTest&)> touch;
        bool closes;
    };
    // The shade tap at (180, 955) is the midpoint of four buttons: (90 + 270) / 2 across and (1035
    // + 875) / 2 up.
    const Case cases[] = {
        {"outside the buttons", true, [](MotionLayerTest& t) { t.tap(Vec2(360, 300)); }, true},
        {"on the shade between buttons", true, [](MotionLayerTest& t) { t.tap(Vec2(180, 955)); }, true},
        {"canTouch says no", false, [](MotionLayerTest& t) { t.tap(kGrid[2]); }, false},
        {"slid off before lifting", true,
         [](MotionLayerTest&) {
             vantor::TouchInjector touch;
             touch.began(kGrid[1]);
             // Moving up from the top row takes the finger away from the other buttons too, so it
             // cannot lift on a neighbour.
             touch.moved(kGrid[1] + Vec2(0, 200));
             touch.ended(kGrid[1] + Vec2(0, 200));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback reads allowed when it is called, so setting it after the picker was opened
        // still counts.
        allowed = c.allowed;
        c.touch(*this);
        // Twice the closing time, so a picker still shown now is staying and not merely halfway
        // through its close.
        advance(0.2f);
        EXPECT_TRUE(motions.empty());
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(touchesBelow, 0) << "the town below never sees the tap";
        EXPECT_EQ(pickerShown(), !c.closes);
        // A picker that stayed open is taken out by hand, or it would remain in the scene beside
        // the next one.
        if (pickerShown()) picker->removeFromParent();
        open();
    }
}

// No time passes between the first choice and the three further attempts, so they all arrive while
// the picker is closing.
TEST_F(MotionLayerTest, TheCloseRunsOnceAndAClosingPickerChoosesNoMoreMotions) {
    tap(kGrid[0]);
    ASSERT_TRUE(picker->isClosing());
    // While the buttons shrink back: a tap outside and a tap on another button.
    tap(Vec2(360, 300));
    tap(kGrid[3] + Vec2(0, 0));
    // Asks for the close directly, without a touch, so the run-once rule is tested on the method
    // itself.
    picker->removeButtons();
    EXPECT_EQ(motions, std::vector<std::string>{"joy"});
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});

    advance(0.05f);
    // Halfway through the 0.1 s the buttons are still there but already smaller.
    for (vantor::Node* b : buttons()) EXPECT_LT(b->getScale(), 1.f);
    advance(0.1f);
    EXPECT_FALSE(pickerShown());
}

} // namespace
