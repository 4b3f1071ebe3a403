// The button and slider widgets through real touch dispatch: their events, hit rules,
// swallowing, looks and percent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "image/TextureCache.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "platform/FileUtils.h"
#include "text/Fonts.h"
#include "ui/Button.h"
#include "ui/Slider.h"

using namespace vantor;

namespace {

// Shared ground for the widget tests: a running scene, pictures of known size on disk, and an
// injector that sends touches through the dispatcher. The picture sizes fix the widgets' boxes, so
// the coordinates in the tests depend on them.
class WidgetTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Fonts::instance().setFakeMetrics(true);
        FileUtils::instance().reset();
        FileUtils::instance().setWritablePath(dir.file("writable"));
        // Lets the tests name pictures without a folder, as in "normal.png".
        FileUtils::instance().setSearchPaths({dir.path().string()});
        // Sizes matter here, colours do not: 100 x 40 for the button looks, 200 x 20 for the
        // slider bars, 30 x 30 for the balls.
        auto png = [this](const char* name, int w, int h) { media_test::writeFile(dir.file(name), media_test::solidPng(w, h, 200, 100, 50)); };
        png("normal.png", 100, 40);
        png("pressed.png", 100, 40);
        png("disabled.png", 100, 40);
        png("bar.png", 200, 20);
        png("progress.png", 200, 20);
        png("ball.png", 30, 30);
        png("ball_on.png", 30, 30);
        // Comes last, once the fonts and search paths that widgets use are in place.
        scene = runScene();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The cache, file utilities and fonts are shared instances, so pictures and paths from
        // this test's folder must not reach the next test, which writes the same names into its
        // own.
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().reset();
        Fonts::instance().reset();
    }
    /// A listener behind everything that claims every touch and counts its began calls.
    void addListenerBehind() {
        auto* layer = Layer::create();
        // The negative order puts the layer behind widgets added at the default order; with scene
        // graph priority it is therefore offered a touch after them.
        scene->addChild(layer, -10);
        auto* l = EventListenerTouchOneByOne::create();
        // Returning true claims the touch. The count rises only when no widget in front has
        // swallowed it.
        l->onTouchBegan = [this](Touch*, Event*) {
            ++behind;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    }
    media_test::TempDir dir;
    Scene* scene = nullptr;
    // Began calls seen by the listener behind; a test sets it back to 0 before a new measurement.
    int behind = 0;
    TouchInjector touch;
};

// Turns an event into the word used in the expected lists. The switch has no default, and the
// final return serves a value outside the four cases.
const char* name(Widget::TouchEventType t) {
    switch (t) {
        case Widget::TouchEventType::BEGAN: return "began";
        case Widget::TouchEventType::MOVED: return "moved";
        case Widget::TouchEventType::ENDED: return "ended";
        case Widget::TouchEventType::CANCELED: return "canceled";
    }
    return "?";
}

// One touch: a began, moves, and an end ('e'), a cancel ('c').
struct Gesture {
    // The points are scene positions. The last one is passed to a cancel as well as to an end.
    Vec2 down;
    std::vector<Vec2> moves;
    Vec2 up;
    // Only 'c' cancels; another character ends the touch.
    char finish;
};

void perform(TouchInjector& touch, const Gesture& g) {
    touch.began(g.down);
    for (const Vec2& m : g.moves) touch.moved(m);
    if (g.finish == 'c') touch.cancelled(g.up);
    else touch.ended(g.up);
}

// The button sits at (360, 640) with a 100 x 40 picture: its box spans (310, 620) to (410, 660).
TEST_F(WidgetTest, ButtonEventsFollowTheFingerAndTheHitRules) {
    // The trailing fields have defaults, so a row spells them out only up to the one it changes:
    // "hidden parent" has to give enabled and touchEnabled as true to reach parentVisible.
    struct Case {
        const char* name;
        Gesture gesture;
        std::vector<std::string> events;
        bool enabled = true, touchEnabled = true, parentVisible = true;
        float parentScale = 1.f;
    };
    // The second point lies 90 to the right of the box's edge at 410.
    const Vec2 in(360.f, 640.f), out(500.f, 640.f);
    // A touch is claimed at its start or not at all: one that begins outside gives no events even
    // when it moves in. The place of release decides the finish, so leaving and coming back still
    // gives "ended". The edges row uses two opposite corners, which shows that the bounds are
    // inclusive.
    const std::vector<Case> cases = {
        {"tap", {in, {}, in, 'e'}, {"began", "ended"}},
        {"edges are inside", {Vec2(310.f, 620.f), {}, Vec2(410.f, 660.f), 'e'}, {"began", "ended"}},
        {"released elsewhere", {in, {out}, out, 'e'}, {"began", "moved", "canceled"}},
        {"out and back in", {in, {out, in}, in, 'e'}, {"began", "moved", "moved", "ended"}},
        {"cancelled", {in, {}, in, 'c'}, {"began", "canceled"}},
        {"begins outside", {out, {in}, in, 'e'}, {}},
        {"disabled", {in, {}, in, 'e'}, {}, false},
        {"touch off", {in, {}, in, 'e'}, {}, true, false},
        {"hidden parent", {in, {}, in, 'e'}, {}, true, true, false},
        {"parent at scale 0", {in, {}, in, 'e'}, {}, true, true, true, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own parent and button, so flags set for one do not leak into the next.
        Node* parent = Node::create();
        scene->addChild(parent);
        Button* button = Button::create("normal.png");
        ASSERT_NE(button, nullptr);
        button->setPosition(360.f, 640.f);
        parent->addChild(button);
        // The parent scales about its own origin: put it where the scale keeps the button
        // in place when 1.
        parent->setScale(c.parentScale);
        parent->setVisible(c.parentVisible);
        button->setEnabled(c.enabled);
        button->setTouchEnabled(c.touchEnabled);
        std::vector<std::string> events;
        // The handler refers to this row's event list, which is why the parent is removed before
        // the list goes out of scope.
        button->addTouchEventListener([&](Ref* sender, Widget::TouchEventType t) {
            EXPECT_EQ(sender, button);
            events.push_back(name(t));
        });
        perform(touch, c.gesture);
        EXPECT_EQ(events, c.events);
        // Checked for each way a touch can finish, including a cancel: none may leave the button
        // looking pressed.
        EXPECT_FALSE(button->isHighlighted());
        // Positions are compared only where the button took the touch; the other rows have none to
        // compare.
        if (!c.events.empty()) {
            EXPECT_EQ(button->getTouchBeganPosition(), c.gesture.down);
            EXPECT_EQ(button->getTouchEndPosition(), c.gesture.up);
        }
        parent->removeFromParent();
    }
}

TEST_F(WidgetTest, SwallowingDecidesWhetherTheTouchGoesOn) {
    addListenerBehind();
    Button* button = Button::create("normal.png");
    button->setPosition(360.f, 640.f);
    scene->addChild(button);
    std::vector<std::string> events;
    button->addTouchEventListener([&](Ref*, Widget::TouchEventType t) { events.push_back(name(t)); });

    EXPECT_TRUE(button->isSwallowTouches());
    // Inside the box: the button claims and swallows the touch, so the count behind stays at 0.
    touch.tap(Vec2(360.f, 640.f));
    EXPECT_EQ(behind, 0);
    touch.tap(Vec2(100.f, 100.f));
    EXPECT_EQ(behind, 1) << "a touch the button does not claim goes on";

    // Off: the list behind sees the touch too, and a drag ending on the button still ends it.
    button->setSwallowTouches(false);
    button->setPropagateTouchEvents(true);
    EXPECT_TRUE(button->isPropagateTouchEvents());
    // Drops what the taps above left, so that the counts below belong to the drag alone.
    events.clear();
    behind = 0;
    // Both ends lie inside the box. Three steps give three moved events, and the touch covers 60
    // across and 20 up.
    touch.drag(Vec2(330.f, 630.f), Vec2(390.f, 650.f), 3);
    EXPECT_EQ(behind, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "moved", "moved", "moved", "ended"}));
    EXPECT_EQ(button->getTouchBeganPosition().distance(button->getTouchEndPosition()), Vec2(60.f, 20.f).length());
}

TEST_F(WidgetTest, ButtonLooksFollowItsState) {
    Button* full = Button::create("normal.png", "pressed.png", "disabled.png");
    full->setPosition(360.f, 640.f);
    scene->addChild(full);
    EXPECT_EQ(full->getContentSize(), Size(100.f, 40.f));
    // Child positions are in the button's own space, so the middle of 100 x 40 is (50, 20).
    EXPECT_EQ(full->getNormalSprite()->getPosition(), Vec2(50.f, 20.f));
    EXPECT_EQ(full->getShownSprite(), full->getNormalSprite());
    touch.began(Vec2(360.f, 640.f));
    EXPECT_EQ(full->getShownSprite(), full->getPressedSprite());
    // At x 600 the finger is well past the box's right edge at 410, though the touch is still held
    // by the button.
    touch.moved(Vec2(600.f, 640.f));
    EXPECT_EQ(full->getShownSprite(), full->getNormalSprite()) << "not pressed while the finger is off it";
    touch.ended(Vec2(600.f, 640.f));
    full->setEnabled(false);
    EXPECT_EQ(full->getShownSprite(), full->getDisabledSprite());
    full->setEnabled(true);
    EXPECT_EQ(full->getShownSprite(), full->getNormalSprite());

    // Without a pressed picture the normal one grows by the zoom scale while pressed.
    struct Zoom {
        bool set;
        float zoom;
        float pressedScale;
    };
    // The pressed scale is 1 plus the zoom. The first row leaves the zoom alone and so pins its
    // default at 0.1; zoom 0 means no growth, and 0.25 gives 1.25.
    for (const Zoom& z : std::vector<Zoom>{{false, 0.f, 1.1f}, {true, 0.f, 1.f}, {true, 0.25f, 1.25f}}) {
        Button* plain = Button::create("normal.png", "", "");
        plain->setPosition(100.f, 100.f);
        scene->addChild(plain);
        if (z.set) plain->setZoomScale(z.zoom);
        touch.began(Vec2(100.f, 100.f));
        EXPECT_FLOAT_EQ(plain->getNormalSprite()->getScale(), z.pressedScale);
        touch.ended(Vec2(100.f, 100.f));
        EXPECT_FLOAT_EQ(plain->getNormalSprite()->getScale(), 1.f);
        plain->setEnabled(false);
        EXPECT_EQ(plain->getShownSprite(), plain->getNormalSprite()) << "no disabled picture: the normal one";
        // The next round puts a new button at the same spot, where this one would otherwise
        // compete for the touch.
        plain->removeFromParent();
    }

    // A missing picture leaves its look empty; the button is still made.
    LogCapture quiet;
    Button* missing = Button::create("nothing.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getNormalSprite(), nullptr);
    EXPECT_EQ(missing->getContentSize(), Size::ZERO);
    // The button's size follows its normal picture, so loading one later gives it a box where it
    // had none.
    missing->loadTextureNormal("normal.png");
    EXPECT_EQ(missing->getContentSize(), Size(100.f, 40.f));

    // A title sits on the middle of the button, over its pictures.
    EXPECT_EQ(full->getTitleRenderer(), nullptr);
    EXPECT_EQ(full->getTitleText(), "");
    // Set before the text on purpose of order: the size must survive until the label shows it.
    full->setTitleFontSize(24.f);
    full->setTitleText("OK");
    ASSERT_NE(full->getTitleRenderer(), nullptr);
    EXPECT_EQ(full->getTitleRenderer()->getString(), "OK");
    EXPECT_EQ(full->getTitleRenderer()->getSystemFontSize(), 24.f);
    EXPECT_EQ(full->getTitleRenderer()->getPosition(), Vec2(50.f, 20.f));
    EXPECT_GT(full->getTitleRenderer()->getLocalZOrder(), full->getNormalSprite()->getLocalZOrder());
    full->setTitleColor(Color3B::YELLOW);
    EXPECT_EQ(full->getTitleRenderer()->getColor(), Color3B::YELLOW);

    // A tint reaches the pictures.
    full->setColor(Color3B(180, 180, 180));
    // The displayed colour is what the sprite ends up with after its parent's tint, so this shows
    // the button's colour being passed down; white puts it back.
    EXPECT_EQ(full->getNormalSprite()->getDisplayedColor(), Color3B(180, 180, 180));
    full->setColor(Color3B::WHITE);
    EXPECT_EQ(full->getNormalSprite()->getDisplayedColor(), Color3B::WHITE);
}

// A button of the game's kind: its handler is installed at each entry and switches the
// button's touch off and on again inside the ended event.
class CaptureLikeButton : public Button {
public:
    // The log is stored before init, and a failed init deletes the object by hand as nothing else
    // owns it yet. On success autorelease takes over, and the scene keeps the button alive once it
    // is added.
    static CaptureLikeButton* create(std::vector<std::string>* log) {
        auto* b = new CaptureLikeButton();
        b->log_ = log;
        if (!b->init()) {
            delete b;
            return nullptr;
        }
        b->autorelease();
        return b;
    }
    bool init() override {
        if (!initWithFiles("normal.png")) return false;
        // The zoom and the handler are set on entering the scene, not here, so a button that has
        // not been added yet does not react to touches with a capture.
        setOnEnterCallback([this] {
            setZoomScale(0.f);
            addTouchEventListener([this](Ref*, TouchEventType t) {
                if (t != TouchEventType::ENDED) return;
                // Only a short movement counts as a tap. The limit itself passes: 330 to 360 is
                // exactly 30 and is logged, while 329.99 to 360 is about 30.01 and is not.
                if (getTouchBeganPosition().distance(getTouchEndPosition()) > 30.f) return;
                // Touch goes off and on while the ended event is still being delivered. The button
                // must come out of this able to take the next touch.
                setTouchEnabled(false);
                log_->push_back("capture");
                setTouchEnabled(true);
            });
        });
        return true;
    }

private:
    // Borrowed from the test, which must keep the vector alive for as long as the button can be
    // touched.
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(WidgetTest, SubclassesAndCallbacksThatChangeTheButton) {
    std::vector<std::string> captures;
    auto* capture = CaptureLikeButton::create(&captures);
    capture->setPosition(360.f, 640.f);
    scene->addChild(capture);
    touch.tap(Vec2(360.f, 640.f));
    touch.drag(Vec2(330.f, 640.f), Vec2(360.f, 640.f), 2);    // exactly 30: still a tap
    touch.drag(Vec2(329.99f, 640.f), Vec2(360.f, 640.f), 2);  // a little more: nothing
    touch.tap(Vec2(360.f, 640.f));
    // The first tap, the drag of exactly 30 and the last tap. The last one also proves that
    // switching touch off and on did not leave the button deaf.
    EXPECT_EQ(captures.size(), 3u);

    // A callback that removes its own button.
    Button* button = Button::create("normal.png");
    button->setPosition(100.f, 100.f);
    scene->addChild(button);
    // Lets the autorelease from create settle, so that the scene's hold is what keeps the button
    // alive.
    frames(1);
    WeakRef<Button> weak(button);
    // The button goes away at the began event, while the tap still has its end to deliver; the
    // dispatcher has to cope with a target that vanished midway.
    button->addTouchEventListener([](Ref* sender, Widget::TouchEventType t) {
        if (t == Widget::TouchEventType::BEGAN) static_cast<Node*>(sender)->removeFromParent();
    });
    touch.tap(Vec2(100.f, 100.f));
    // Nothing else may still hold the button once the tap is over, the dispatcher and its listener
    // included.
    EXPECT_FALSE(weak.alive());
}

// The slider sits at (360, 640) with a 200 x 20 bar: x 260..460, y 630..650; the ball
// is 30 x 30.
class SliderTest : public WidgetTest {
protected:
    // The base set-up must run first: it writes the pictures loaded here and makes the scene the
    // slider joins.
    void SetUp() override {
        WidgetTest::SetUp();
        slider = Slider::create();
        slider->loadBarTexture("bar.png");
        slider->loadProgressBarTexture("progress.png");
        slider->loadSlidBallTextures("ball.png", "ball_on.png", "");
        slider->setPosition(360.f, 640.f);
        scene->addChild(slider);
        slider->addEventListener([this](Ref* sender, Slider::EventType t) {
            EXPECT_EQ(sender, slider);
            switch (t) {
                case Slider::EventType::ON_PERCENTAGE_CHANGED:
                    // Reads the percent from the slider inside the callback, so the log also
                    // proves that the new value is in place before the event is sent.
                    events.push_back("changed:" + std::to_string(slider->getPercent()));
                    break;
                case Slider::EventType::ON_SLIDEBALL_DOWN: events.push_back("down"); break;
                case Slider::EventType::ON_SLIDEBALL_UP: events.push_back("up"); break;
                case Slider::EventType::ON_SLIDEBALL_CANCEL: events.push_back("cancel"); break;
            }
        });
    }
    Slider* slider = nullptr;
    std::vector<std::string> events;
};

// The percent is the finger's distance from the bar's left end over its width, cut to a whole
// number: x 400 is 140 of 200, so 70.
TEST_F(SliderTest, DraggingSetsTheWholePercentAndReportsIt) {
    struct Case {
        const char* name;
        int start;
        Gesture gesture;
        std::vector<std::string> events;
        int percent;
    };
    // Values past an end are held at it, so moving from 460 to 520 stays at 100 and reports
    // nothing more. For the cut, 365.9 is 52.95 percent and gives 52. At 100 the ball is centred
    // on x 460 and reaches to 475 and y 655, so a touch at (470, 653) hits it though the bar ends
    // at 460 and 650. A cancel keeps the percent reached so far.
    const std::vector<Case> cases = {
        {"tap at 70 %", 0, {Vec2(400.f, 640.f), {}, Vec2(400.f, 640.f), 'e'}, {"down", "changed:70", "up"}, 70},
        {"drag to both ends and past", 0,
         {Vec2(400.f, 640.f), {Vec2(460.f, 640.f), Vec2(520.f, 700.f), Vec2(200.f, 640.f)}, Vec2(200.f, 640.f), 'e'},
         {"down", "changed:70", "changed:100", "changed:0", "up"}, 0},
        {"cut toward zero", 0, {Vec2(365.9f, 640.f), {Vec2(459.9f, 640.f)}, Vec2(459.9f, 640.f), 'e'},
         {"down", "changed:52", "changed:99", "up"}, 99},
        {"no change, no report", 70, {Vec2(400.f, 640.f), {Vec2(400.5f, 645.f)}, Vec2(400.5f, 645.f), 'e'},
         {"down", "up"}, 70},
        {"cancelled", 10, {Vec2(300.f, 640.f), {}, Vec2(300.f, 640.f), 'c'}, {"down", "changed:20", "cancel"}, 20},
        {"outside the bar and the ball", 0, {Vec2(360.f, 700.f), {Vec2(400.f, 640.f)}, Vec2(400.f, 640.f), 'e'}, {}, 0},
        {"on the ball beyond the bar", 100, {Vec2(470.f, 653.f), {Vec2(460.f, 653.f)}, Vec2(460.f, 653.f), 'e'},
         {"down", "up"}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one slider, so the start value wipes out the result of the row before;
        // the list is cleared after it.
        slider->setPercent(c.start);
        events.clear();
        perform(touch, c.gesture);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(slider->getPercent(), c.percent);
    }
}

TEST_F(SliderTest, PercentFromCodeLaysOutQuietly) {
    EXPECT_EQ(slider->getContentSize(), Size(200.f, 20.f));
    slider->setPercent(53);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(slider->getPercent(), 53);
    // 53 percent of the 200 wide bar is 106, and half of its height is 10, both in the slider's
    // own space.
    EXPECT_EQ(slider->getBallPosition(), Vec2(106.f, 10.f));
    EXPECT_EQ(slider->getBallNormalSprite()->getPosition(), Vec2(106.f, 10.f));
    // The progress picture is as wide as the ball's distance from the left end and starts at x 0,
    // so it ends under the ball's centre.
    EXPECT_FLOAT_EQ(slider->getProgressBarSprite()->getContentSize().width, 106.f);
    EXPECT_EQ(slider->getProgressBarSprite()->getPosition(), Vec2(0.f, 10.f));
    // Values outside 0 to 100 are held at the nearer end, and at 0 the progress picture has no
    // width.
    slider->setPercent(140);
    EXPECT_EQ(slider->getPercent(), 100);
    slider->setPercent(-3);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_FLOAT_EQ(slider->getProgressBarSprite()->getContentSize().width, 0.f);

    // The pressed ball shows while the finger is down.
    touch.began(Vec2(300.f, 640.f));
    EXPECT_TRUE(slider->getBallPressedSprite()->isVisible());
    EXPECT_FALSE(slider->getBallNormalSprite()->isVisible());
    // Unlike a button, which drops its pressed look when the finger leaves, the slider keeps the
    // ball pressed until the touch is over.
    touch.moved(Vec2(300.f, 900.f));
    EXPECT_TRUE(slider->getBallPressedSprite()->isVisible()) << "off the bar, still held";
    touch.ended(Vec2(300.f, 900.f));
    EXPECT_FALSE(slider->getBallPressedSprite()->isVisible());
    EXPECT_TRUE(slider->getBallNormalSprite()->isVisible());
}

} // namespace
