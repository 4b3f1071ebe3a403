/*
 * Feeds touches to the gesture recognizer and to XTLayer and compares the gestures they report,
 * written as text lines, with the expected ones. In most tests a touch goes through the event
 * dispatcher to the owner layer's listener, on to its recognizer and back into the recorder, which
 * a test empties with reported(). Time is simulated: wait() moves the recognizer's clock and the
 * director's frames together, so the intervals and timers can be checked close to their limits.
 * Tests about ownership and lifetime create their own recognizer and hand it Touch objects
 * directly, because they count references and timers. XTLayer has its own recording subclass and
 * needs no recognizer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Tools/TSimpleGestureRecognizer.h"
#include "Tools/XTLayer.h"
#include "UikitTestSupport.h"

using vantor::LogCapture;
using vantor::LogSink;
using vantor::Vec2;

namespace {

// Rounds to whole units, halves away from zero, so a move of 0.5 appears as 1 in the expected
// lines.
std::string at(const Vec2& p) { return "(" + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + ")"; }

// Writes every reported gesture as one line.
class GestureRecorder : public TGestureHandler {
public:
    // The click count is part of the word, so a double tap reads "tap2" and can't be mistaken for
    // two single taps.
    bool onGestureTap(TGestureTap* g) override {
        lines.push_back("tap" + std::to_string(g->getNumClicks()) + " id=" + std::to_string(g->getID()) + " " +
                        at(g->getLocation()));
        return true;
    }
    bool onGestureLongPress(TGestureLongPress* g) override {
        lines.push_back("long id=" + std::to_string(g->getID()) + " " + at(g->getLocation()));
        // Kept as a number beside the text, like scale, rotation and duration below, so that a
        // test can compare it with a tolerance.
        threshold = g->getThreshold();
        return true;
    }
    bool onGesturePan(TGesturePan* g) override {
        // A pan is written with its translation, not its place, because the tests check how far
        // each event moved.
        lines.push_back("pan id=" + std::to_string(g->getID()) + " by " + at(g->getTranslation()));
        return true;
    }
    bool onGesturePinch(TGesturePinch* g) override {
        lines.push_back("pinch id=" + std::to_string(g->getID()) + " " + at(g->getLocation()));
        scale = g->getScale();
        return true;
    }
    bool onGestureRotation(TGestureRotation* g) override {
        lines.push_back("rotation id=" + std::to_string(g->getID()) + " " + at(g->getLocation()));
        rotation = g->getRotation();
        return true;
    }
    bool onGestureSwipe(TGestureSwipe* g) override {
        // Both ends are written, since a swipe is reported at touch up and its start would
        // otherwise be lost.
        lines.push_back("swipe id=" + std::to_string(g->getID()) + " " + at(g->getLocation()) + "->" +
                        at(g->getEndLocation()));
        duration = g->getDuration();
        return true;
    }
    // Hands over the lines and empties the list, so each call returns what was reported since the
    // last one. The numbers below are not reset.
    std::vector<std::string> take() {
        auto out = lines;
        lines.clear();
        return out;
    }
    std::vector<std::string> lines;
    // Each holds the value of the latest gesture of its kind and stays until another one arrives
    // or the whole recorder is replaced.
    float threshold = 0.f, scale = 0.f, rotation = 0.f, duration = 0.f;
};

// A screen as the town builds it: a layer whose listener claims every touch and
// forwards began, moved, ended and cancelled to its recognizer.
class GestureOwner : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(GestureOwner)
    bool init() override {
        if (!Layer::init()) return false;
        // Created with new, so this layer owns the first reference and gives it back in its
        // destructor.
        recognizer = new TSimpleGestureRecognizer();
        recognizer->init();
        // The recognizer gets the address of a member, so the recorder may be refilled but has to
        // stay in place while the recognizer reports to it.
        recognizer->setGestureHandler(&recorder);
        auto* listener = vantor::EventListenerTouchOneByOne::create();
        // The recognizer's own result is dropped: its onTouchBegan returns false, as a later test
        // shows, and passing that on would leave the touch unclaimed, without its moves and its
        // end.
        listener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) {
            recognizer->onTouchBegan(t, e);
            return true;
        };
        listener->onTouchMoved = [this](vantor::Touch* t, vantor::Event* e) { recognizer->onTouchMoved(t, e); };
        listener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { recognizer->onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](vantor::Touch* t, vantor::Event* e) {
            recognizer->onTouchCancelled(t, e);
        };
        vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        return true;
    }
    // A destructor's body runs before the members are destroyed, so the recognizer is let go while
    // its recorder still exists.
    ~GestureOwner() override { recognizer->release(); }

    TSimpleGestureRecognizer* recognizer = nullptr;
    GestureRecorder recorder;
};

// The recognizer's clock moves with the director's frames.
class GestureTest : public uikittest::UikitTest {
public:
    // The base builds the scene first. The clock is set before the owner is created, so the
    // recognizer starts on simulated time.
    void SetUp() override {
        UikitTest::SetUp();
        TGestureClock::setSource([this] { return now; });
        owner = GestureOwner::create();
        scene->addChild(owner);
    }
    void TearDown() override {
        // The clock function captures this fixture, so it has to be taken out before the fixture
        // goes away.
        TGestureClock::setSource(nullptr);
        UikitTest::TearDown();
    }
    /// Frames of 1/60 s, the clock moving with them.
    void wait(float seconds) {
        // Rounds to the nearest whole frame: 0.05 s is 3 frames, 0.02 s is 1, and anything under
        // half a frame passes no time.
        const int frames = static_cast<int>(std::lround(seconds * 60.f));
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame runs, so a timer firing in that frame already reads
            // the new time.
            now += uikittest::kFrame;
            frame();
        }
    }
    TSimpleGestureRecognizer* recognizer() { return owner->recognizer; }
    // Emptying on read means that a second call straight after the first returns nothing.
    std::vector<std::string> reported() { return owner->recorder.take(); }
    /// A touch down at p, held for seconds, up at p.
    void tapAt(const Vec2& p, float seconds = 0.05f, int id = 0) {
        touches.began(p, id);
        wait(seconds);
        touches.ended(p, id);
    }

    // Simulated seconds, read by the recognizer through TGestureClock and advanced by wait()
    // alone. Touches sent without a wait between them share one time.
    double now = 1000.0;
    GestureOwner* owner = nullptr;
};

// The tests below rely on these defaults: 0.3 s for a double tap and for a swipe, 1 s for a long
// press, 10 units of movement for a tap. An id of -1 means that no such gesture has been reported
// yet.
TEST_F(GestureTest, InitSettings) {
    auto* r = recognizer();
    EXPECT_TRUE(r->getTapEnabled() && r->getDoubleTapEnabled() && r->getLongPressEnabled() && r->getPanEnabled() &&
                r->getPinchEnabled() && r->getRotationEnabled() && r->getSwipeEnabled());
    EXPECT_EQ(r->getTapFingerMoveTolerance(), Vec2(10, 10));
    EXPECT_FLOAT_EQ(r->getTapThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(r->getDoubleTapInterval(), 0.3f);
    EXPECT_FLOAT_EQ(r->getLongPressThreshold(), 1.0f);
    EXPECT_TRUE(r->getTapRequiresDoubleTapRecognitionToFail());
    EXPECT_FLOAT_EQ(r->getRotationFingersDistanceChangeTolerance(), 0.5f);
    EXPECT_FLOAT_EQ(r->getPinchFingersDistanceChangeTolerance(), 0.1f);
    EXPECT_FLOAT_EQ(r->getSwipeThreshold(), 0.3f);
    for (int id : {r->getLastTapID(), r->getLastLongPressID(), r->getLastPanID(), r->getLastPinchID(),
                   r->getLastRotationID(), r->getLastSwipeID()})
        EXPECT_EQ(id, -1);
    EXPECT_EQ(r->getNextTapID(), 0);
}

TEST_F(GestureTest, SingleTapIsReportedAtTouchUpOrAfterTheDoubleTapInterval) {
    struct Case {
        const char* what;
        bool doubleTapEnabled;
        bool requiresDoubleTapToFail;
        std::vector<std::string> atTouchUp;
        std::vector<std::string> later;  // within the next 0.5 s
    };
    // With a double tap possible and required to fail, the tap waits for the timer. Switching off
    // either condition reports it at touch up.
    const std::vector<Case> cases = {
        {"waits for the double tap to fail", true, true, {}, {"tap1 id=0 (100,200)"}},
        {"reported at once", true, false, {"tap1 id=0 (100,200)"}, {}},
        {"no double taps", false, true, {"tap1 id=0 (100,200)"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with a new init(), which brings back the defaults and restarts the ids
        // at 0, as the rows expect. The handler is set again afterwards, so nothing depends on
        // init() keeping it.
        recognizer()->init();
        recognizer()->setGestureHandler(&owner->recorder);
        recognizer()->setDoubleTapEnabled(c.doubleTapEnabled);
        recognizer()->setTapRequiresDoubleTapRecognitionToFail(c.requiresDoubleTapToFail);
        touches.began(Vec2(100, 200));
        wait(0.1f);
        touches.ended(Vec2(104, 203));  // taps are placed where the finger went down
        EXPECT_EQ(reported(), c.atTouchUp);
        // This ends 0.25 s after touch up but 0.35 s after touch down. That nothing is reported
        // yet shows the 0.3 s interval running from touch up.
        wait(0.25f);
        EXPECT_EQ(reported(), std::vector<std::string>{});
        wait(0.25f);
        EXPECT_EQ(reported(), c.later);
    }
}

// A second tap is judged by its distance from the first and by the time since the first touch up.
// Single and double taps draw on one id counter, which is why the rows with three lines count 0,
// 1, 2.
TEST_F(GestureTest, DoubleTaps) {
    struct Case {
        const char* what;
        bool requiresDoubleTapToFail;
        float gap;         // from the first touch up to the second touch down
        float secondHold;  // how long the second touch is held
        Vec2 second;
        std::vector<std::string> expected;  // everything reported, in order
    };
    const Vec2 first(300, 300);
    // In the first row the second up comes 0.15 s after the first, so the single tap is dropped in
    // favour of the double. In the second it comes after 0.5 s: the timer reports the first tap at
    // 0.3 s, while the second finger is still down, and the double tap follows with the next id.
    const std::vector<Case> cases = {
        {"both ups within the interval", true, 0.1f, 0.05f, Vec2(310, 305), {"tap2 id=0 (310,305)"}},
        {"second up after the interval: the timer reports the first", true, 0.1f, 0.4f, Vec2(310, 305),
         {"tap1 id=0 (300,300)", "tap2 id=1 (310,305)"}},
        {"taps reported at once", false, 0.1f, 0.05f, Vec2(310, 305),
         {"tap1 id=0 (300,300)", "tap1 id=1 (310,305)", "tap2 id=2 (310,305)"}},
        {"19 units away is a double tap", false, 0.1f, 0.05f, Vec2(319, 300),
         {"tap1 id=0 (300,300)", "tap1 id=1 (319,300)", "tap2 id=2 (319,300)"}},
        {"20 units away is a new tap", false, 0.1f, 0.05f, Vec2(320, 300),
         {"tap1 id=0 (300,300)", "tap1 id=1 (320,300)"}},
        {"beginning 0.35 s after is a new tap", false, 0.35f, 0.05f, Vec2(300, 300),
         {"tap1 id=0 (300,300)", "tap1 id=1 (300,300)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recognizer()->init();
        recognizer()->setGestureHandler(&owner->recorder);
        recognizer()->setTapRequiresDoubleTapRecognitionToFail(c.requiresDoubleTapToFail);
        tapAt(first);
        wait(c.gap);
        tapAt(c.second, c.secondHold);
        wait(0.6f);  // any timer has run
        EXPECT_EQ(reported(), c.expected);
        // The check bites in rows that end with a double tap: after one, no single tap may still
        // be waiting.
        EXPECT_FALSE(recognizer()->isTapPending() && c.expected.back().rfind("tap2", 0) == 0);
    }
}

TEST_F(GestureTest, LongPressAfterOneSecondOfAStillTouch) {
    struct Case {
        const char* what;
        float moveBy;  // one move event of this many units, 0.2 s in; 0 = none
        std::vector<std::string> expected;
    };
    // The tolerance of 10 units that taps allow does not apply here: a move of half a unit starts
    // a pan and ends the chance of a long press.
    const std::vector<Case> cases = {
        {"still", 0.f, {"long id=0 (200,400)"}},
        {"the smallest move prevents it", 0.5f, {"pan id=0 by (1,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recognizer()->init();
        recognizer()->setGestureHandler(&owner->recorder);
        // With the wait for a double tap off, an unwanted tap would appear right at touch up.
        recognizer()->setTapRequiresDoubleTapRecognitionToFail(false);
        touches.began(Vec2(200, 400));
        wait(0.2f);
        if (c.moveBy > 0.f) touches.moved(Vec2(200 + c.moveBy, 400));
        // Together with the first 0.2 s this reaches 0.95 s, just short of the threshold; the 0.1
        // s that follows crosses it.
        wait(0.75f);
        const auto before = reported();
        EXPECT_EQ(before.size(), c.moveBy > 0.f ? 1u : 0u);  // nothing long yet at 0.95 s
        wait(0.1f);
        // reported() has already emptied the recorder once, so the two halves are joined before
        // the whole is compared.
        auto all = before;
        for (const auto& line : reported()) all.push_back(line);
        EXPECT_EQ(all, c.expected);
        wait(0.3f);
        touches.ended(Vec2(200, 400));  // held past the tap threshold: no tap, no swipe
        wait(0.5f);
        EXPECT_EQ(reported(), std::vector<std::string>{});
    }
    // The recorder is kept across the rows, so this is still the value from the first row; the
    // second had no long press.
    EXPECT_FLOAT_EQ(owner->recorder.threshold, 1.0f);
}

TEST_F(GestureTest, TapOrSwipeByMoveToleranceAndDuration) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // relative to the start, one event each, spread over the hold
        float hold;
        bool tapsEnabled;
        std::string expected;  // "" = nothing
    };
    // The tolerance applies to each move event, not to the total: five steps of 9 units end 45
    // units away and still make a tap, while one step of 11 makes a swipe. A touch that has moved
    // too far for a tap and lasts over 0.3 s is neither.
    const std::vector<Case> cases = {
        {"no move", {}, 0.2f, true, "tap1 id=0 (100,100)"},
        {"one move of 10 in x stays a tap", {Vec2(10, 0)}, 0.2f, true, "tap1 id=0 (100,100)"},
        {"one move of 10 in y stays a tap", {Vec2(0, -10)}, 0.2f, true, "tap1 id=0 (100,100)"},
        {"one move of 11 in x is a swipe", {Vec2(11, 0)}, 0.2f, true, "swipe id=0 (100,100)->(111,100)"},
        {"one move of 11 in y is a swipe", {Vec2(0, 11)}, 0.2f, true, "swipe id=0 (100,100)->(100,111)"},
        {"5 units in small steps stays a tap", {Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), Vec2(4, 0), Vec2(5, 0)}, 0.2f,
         true, "tap1 id=0 (100,100)"},
        {"many small steps far away stay a tap",
         {Vec2(9, 0), Vec2(18, 0), Vec2(27, 0), Vec2(36, 0), Vec2(45, 0)}, 0.2f, true, "tap1 id=0 (100,100)"},
        {"a swipe of 0.35 s is too slow", {Vec2(50, 0)}, 0.35f, true, ""},
        {"a swipe needs no distance when taps are off", {}, 0.1f, false, "swipe id=0 (100,100)->(100,100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recognizer()->init();
        recognizer()->setGestureHandler(&owner->recorder);
        recognizer()->setTapRequiresDoubleTapRecognitionToFail(false);
        // Pans are switched off because every move here would add a line of its own.
        recognizer()->setPanEnabled(false);
        recognizer()->setTapEnabled(c.tapsEnabled);
        recognizer()->setDoubleTapEnabled(c.tapsEnabled);
        const Vec2 start(100, 100);
        touches.began(start);
        Vec2 last = start;
        for (const Vec2& m : c.moves) {
            // The hold is split into one wait before each move and one before touch up. Five moves
            // in 0.2 s give six waits of 2 frames, 12 frames in all.
            wait(c.hold / static_cast<float>(c.moves.size() + 1));
            last = start + m;
            touches.moved(last);
        }
        wait(c.hold / static_cast<float>(c.moves.size() + 1));
        touches.ended(last);
        wait(0.5f);
        const auto lines = reported();
        EXPECT_EQ(lines, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
    }
    // Comes from the last row, a hold of 0.1 s, since later swipes overwrite the duration of
    // earlier ones.
    EXPECT_NEAR(owner->recorder.duration, 0.1f, 0.01f);
}

TEST_F(GestureTest, PanIdsPerDrag) {
    recognizer()->setTapRequiresDoubleTapRecognitionToFail(false);
    touches.began(Vec2(100, 100));
    touches.moved(Vec2(120, 100));
    touches.moved(Vec2(120, 130));
    touches.ended(Vec2(120, 130));
    // Each pan gives the step since the previous event, not since touch down, and both steps of
    // one drag share an id. The drag also counts as a swipe at touch up, because its first step
    // exceeds 10 units and no time has passed.
    EXPECT_EQ(reported(), (std::vector<std::string>{"pan id=0 by (20,0)", "pan id=0 by (0,30)",
                                                    "swipe id=0 (100,100)->(120,130)"}));
    wait(0.5f);
    touches.began(Vec2(100, 100));
    touches.moved(Vec2(95, 100));
    touches.ended(Vec2(95, 100));
    // The new drag takes the next pan id, while taps count separately and begin at 0. Five units
    // are enough for a pan and still within a tap's tolerance, so both are reported.
    EXPECT_EQ(reported(), (std::vector<std::string>{"pan id=1 by (-5,0)", "tap1 id=0 (100,100)"}));
    EXPECT_EQ(recognizer()->getLastPanID(), 1);
}

TEST_F(GestureTest, PinchAndRotationFromTheFingersStartingDistance) {
    struct Case {
        const char* what;
        Vec2 a, b;  // where fingers 0 and 1 move to from (300,640) and (420,640)
        bool pinch, rotation;
        float scale, degrees;
    };
    // Half the starting distance of 120 between the fingers. Turning both around the middle (360,
    // 640) at this radius leaves the distance unchanged, so the turned rows report no pinch.
    const float r = 60.f;
    const float c30 = std::cos(30.f * 3.14159265f / 180.f), s30 = std::sin(30.f * 3.14159265f / 180.f);
    // The scale is the new distance over the starting 120: 126 gives 1.05, inside the pinch
    // tolerance of 0.1, and 300 gives 2.5, too much change for a rotation. The rotation limit is
    // not symmetric: spreading to 1.5 still counts as one, closing to 0.5 does not. Clockwise
    // angles are positive. Fingers that meet in one point report nothing.
    const std::vector<Case> cases = {
        {"spread to 1.05: rotation only", Vec2(297, 640), Vec2(423, 640), false, true, 0.f, 0.f},
        {"spread to 2.5: pinch only", Vec2(210, 640), Vec2(510, 640), true, false, 2.5f, 0.f},
        {"spread to 1.5: both", Vec2(270, 640), Vec2(450, 640), true, true, 1.5f, 0.f},
        {"closed to 0.5: pinch only", Vec2(330, 640), Vec2(390, 640), true, false, 0.5f, 0.f},
        {"turned 30 degrees clockwise", Vec2(360 - r * c30, 640 + r * s30), Vec2(360 + r * c30, 640 - r * s30), false,
         true, 0.f, 30.f},
        {"turned 30 degrees anticlockwise", Vec2(360 - r * c30, 640 - r * s30), Vec2(360 + r * c30, 640 + r * s30),
         false, true, 0.f, -30.f},
        {"both fingers on one point", Vec2(360, 640), Vec2(360, 640), false, false, 0.f, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recognizer()->init();
        recognizer()->setGestureHandler(&owner->recorder);
        // Clears the scale and rotation left by the previous row. Assigning in place keeps the
        // address the recognizer already holds.
        owner->recorder = GestureRecorder();
        touches.began(Vec2(300, 640), 0);
        touches.began(Vec2(420, 640), 1);
        touches.moved(c.a, 0);
        // With two fingers down, one finger's move is not a pan either; nothing is reported until
        // both have moved.
        EXPECT_EQ(reported(), std::vector<std::string>{});  // the second finger has not moved yet
        touches.moved(c.b, 1);
        std::vector<std::string> expected;
        if (c.pinch) expected.push_back("pinch id=0 (360,640)");
        if (c.rotation) expected.push_back("rotation id=0 (360,640)");
        EXPECT_EQ(reported(), expected);
        // Checked only where the gesture is expected, since the field would otherwise hold its
        // initial 0.
        if (c.pinch) {
            EXPECT_NEAR(owner->recorder.scale, c.scale, 1e-3);
        }
        if (c.rotation) {
            EXPECT_NEAR(owner->recorder.rotation, c.degrees, 1e-2);
        }
        touches.ended(c.b, 1);
        touches.ended(c.a, 0);
        wait(0.5f);
        // Throws away whatever the lifting fingers reported, so the next row begins with an empty
        // recorder.
        reported();
    }
}

TEST_F(GestureTest, AThirdFingerIsLoggedAndIgnored) {
    // Created before the touches, because the engine log is compared line by line at the end.
    LogCapture log;
    touches.began(Vec2(300, 640), 0);
    touches.began(Vec2(420, 640), 1);
    // The third finger goes down, moves and lifts while the other two are in use. Each of the
    // three events is logged once and must leave the pinch untouched.
    touches.began(Vec2(360, 900), 2);
    touches.moved(Vec2(360, 950), 2);
    touches.moved(Vec2(210, 640), 0);
    touches.moved(Vec2(510, 640), 1);
    touches.ended(Vec2(360, 950), 2);
    EXPECT_EQ(reported(), std::vector<std::string>{"pinch id=0 (360,640)"});
    EXPECT_NEAR(owner->recorder.scale, 2.5f, 1e-3);
    // One finger's move is enough now that both have moved. The distance 510 - 180 = 330 over 120
    // gives 2.75. The place stays (360, 640), the middle of the starting points, although the
    // fingers' middle is now at 345.
    touches.moved(Vec2(180, 640), 0);  // the pinch goes on, from the same start
    EXPECT_EQ(reported(), std::vector<std::string>{"pinch id=0 (360,640)"});
    EXPECT_NEAR(owner->recorder.scale, 2.75f, 1e-3);
    // Cancelling finger 1 empties the second slot and leaves the first one held.
    touches.cancelled(Vec2(180, 640), 1);
    const auto lines = log.texts(LogSink::Engine);
    EXPECT_EQ(lines, (std::vector<std::string>{"TouchBegan: More than 2 fingers are used - Ignored",
                                               "TouchMoved: More than 2 fingers are used - Ignored",
                                               "TouchEnded: More than 2 fingers are used - Ignored"}));
    EXPECT_EQ(recognizer()->getSecondTouch(), nullptr);
    EXPECT_NE(recognizer()->getFirstTouch(), nullptr);
}

TEST_F(GestureTest, SlotsAreFreedOnlyByTheirOwnEndOrCancel) {
    // A touch the owner never reports as ended keeps its slot.
    auto* r = new TSimpleGestureRecognizer();
    r->init();
    GestureRecorder recorder;
    r->setGestureHandler(&recorder);
    vantor::RefPtr<vantor::Touch> t0(new vantor::Touch(0, Vec2(10, 10)));
    vantor::RefPtr<vantor::Touch> t1(new vantor::Touch(1, Vec2(50, 10)));
    vantor::RefPtr<vantor::Touch> t2(new vantor::Touch(2, Vec2(90, 10)));
    t0->release(), t1->release(), t2->release();  // the handles hold the only counts
    // The recognizer returns false even for a touch it takes into its first slot, so the result
    // says nothing about whether the touch is being followed.
    EXPECT_FALSE(r->onTouchBegan(t0.get(), nullptr));
    r->onTouchBegan(t1.get(), nullptr);
    EXPECT_EQ(r->getFirstTouch(), t0.get());
    EXPECT_EQ(r->getSecondTouch(), t1.get());
    LogCapture log;
    // Both slots are taken, so this touch is logged and not kept.
    r->onTouchBegan(t2.get(), nullptr);
    EXPECT_TRUE(log.contains("TouchBegan: More than 2 fingers are used - Ignored"));
    r->onTouchCancelled(t0.get(), nullptr);  // frees the first slot only
    EXPECT_EQ(r->getFirstTouch(), nullptr);
    EXPECT_EQ(r->getSecondTouch(), t1.get());
    // The next touch fills the first slot; with the second still held it reports nothing.
    r->onTouchBegan(t2.get(), nullptr);
    EXPECT_EQ(r->getFirstTouch(), t2.get());
    // The recognizer is handed the Touch object itself, so its position has to be updated before
    // the move is passed on.
    t2->moveTo(Vec2(95, 10));
    r->onTouchMoved(t2.get(), nullptr);
    r->onTouchEnded(t2.get(), nullptr);
    // Long enough for both the 0.3 s double tap timer and the 1 s long press timer to have fired,
    // had either been armed.
    wait(1.5f);
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(r->getSecondTouch(), t1.get());
    // Drops the only reference while the second slot is still filled, so the destructor has to
    // release that touch.
    r->release();
    EXPECT_EQ(t1->getReferenceCount(), 1u);  // the recognizer let go of what it held
}

TEST_F(GestureTest, TimersNeverReachADestroyedRecognizer) {
    struct Case {
        const char* what;
        bool tapPending;  // else a long press is armed
    };
    for (const Case& c : {Case{"armed long press", false}, Case{"pending tap", true}}) {
        SCOPED_TRACE(c.what);
        // Counted before the new recognizer exists, so the comparison below covers its timers
        // alone; the fixture's owner has a recognizer too.
        const size_t timersBefore = director()->getScheduler()->timerCount();
        GestureRecorder recorder;
        auto* r = new TSimpleGestureRecognizer();
        r->init();
        r->setGestureHandler(&recorder);
        vantor::RefPtr<vantor::Touch> touch(new vantor::Touch(0, Vec2(10, 10)));
        touch->release();
        r->onTouchBegan(touch.get(), nullptr);
        // Touch down arms the long press. Lifting after 0.05 s leaves a single tap waiting for its
        // double tap interval instead, so the two rows cover both timers.
        if (c.tapPending) {
            wait(0.05f);
            r->onTouchEnded(touch.get(), nullptr);
            EXPECT_TRUE(r->isTapPending());
        }
        EXPECT_GT(director()->getScheduler()->timerCount(), timersBefore);
        r->release();  // destroyed while its timer is pending
        // The timers must be gone from the scheduler at once, not merely do nothing when they
        // fire.
        EXPECT_EQ(director()->getScheduler()->timerCount(), timersBefore);
        // Outlasts both intervals, so a timer left behind would run while the local recorder still
        // exists to show it.
        wait(1.5f);
        EXPECT_TRUE(recorder.lines.empty());
        EXPECT_EQ(touch->getReferenceCount(), 1u);
    }
}

TEST_F(GestureTest, AHandlerMayDropTheRecognizerWhileItReports) {
    // The owner lets go of its recognizer from inside a report.
    struct Dropper : GestureRecorder {
        TSimpleGestureRecognizer* owned = nullptr;
        bool onGestureTap(TGestureTap* g) override {
            // Records the tap before letting go, since the gesture comes from the recognizer that
            // is about to be released.
            GestureRecorder::onGestureTap(g);
            if (owned) owned->release();
            // Cleared so that a further report can't give back the same reference twice.
            owned = nullptr;
            return true;
        }
    } dropper;
    auto* r = new TSimpleGestureRecognizer();
    r->init();
    // Makes the tap arrive inside onTouchEnded rather than from a timer, so the release happens
    // while that call is still running.
    r->setTapRequiresDoubleTapRecognitionToFail(false);
    r->setGestureHandler(&dropper);
    dropper.owned = r;
    vantor::RefPtr<vantor::Touch> touch(new vantor::Touch(0, Vec2(10, 10)));
    touch->release();
    r->onTouchBegan(touch.get(), nullptr);
    // The handler gives up the only reference during this call, and the recognizer has to last
    // until the call returns. After that r must not be used.
    r->onTouchEnded(touch.get(), nullptr);
    EXPECT_EQ(dropper.lines, std::vector<std::string>{"tap1 id=0 (10,10)"});
    EXPECT_EQ(dropper.owned, nullptr);
    wait(1.5f);
    // A count of 1 shows that the touch was let go as well, although its recognizer disappeared in
    // the middle of a report.
    EXPECT_EQ(touch->getReferenceCount(), 1u);
}

// --- XTLayer ---

class RecordingXTLayer : public XTLayer {
public:
    VANTOR_CREATE_FUNC(RecordingXTLayer)
    void xtTapGesture(const Vec2& p) override { lines.push_back("tap " + at(p)); }
    void xtDoubleTapGesture(const Vec2& p) override { lines.push_back("double " + at(p)); }
    void xtLongTapGesture(const Vec2& p) override { lines.push_back("long " + at(p)); }
    // The direction is written as its number; in the rows below 0 is right, 1 left, 2 down and 3
    // up. The speed is in units per millisecond, so 300 units in 0.25 s are 1.2 and appear as
    // 1200.
    void xtSwipeGesture(XTTouchDirection d, float distance, float speed) override {
        lines.push_back("swipe " + std::to_string(d) + " " + std::to_string(std::lround(distance)) + " " +
                        std::to_string(std::lround(speed * 1000.f)));
    }
    void xtTouchesEnded(const Vec2& p) override { lines.push_back("ended " + at(p)); }
    std::vector<std::string> lines;
};

// Swipes and long taps are reported before the "ended" line, taps after it, because the layer
// waits to see whether more touches follow. The distance is taken along the main axis: the first
// row also moves 50 units up, yet gives 300 and not 304. A swipe that is too short or too slow
// leaves just the "ended" line.
TEST_F(GestureTest, XTLayerSwipesTapsAndLongTaps) {
    struct Case {
        const char* what;
        XTLayer::XTTouchMode mode;
        Vec2 from, to;
        float hold;
        int taps;  // touches of the series, 0.1 s apart
        std::vector<std::string> expected;
    };
    using Mode = XTLayer::XTTouchMode;
    // Window 720 x 1280: a swipe needs more than 216 across or 384 up or down.
    const std::vector<Case> cases = {
        {"right", Mode::ALL_AT_ONCE, Vec2(100, 600), Vec2(400, 650), 0.25f, 1, {"swipe 0 300 1200", "ended (400,650)"}},
        {"left", Mode::ALL_AT_ONCE, Vec2(400, 600), Vec2(100, 600), 0.25f, 1, {"swipe 1 300 1200", "ended (100,600)"}},
        {"up", Mode::ALL_AT_ONCE, Vec2(300, 200), Vec2(300, 700), 0.25f, 1, {"swipe 3 500 2000", "ended (300,700)"}},
        {"down", Mode::ONE_BY_ONE, Vec2(300, 700), Vec2(300, 200), 0.25f, 1, {"swipe 2 500 2000", "ended (300,200)"}},
        {"too short across", Mode::ALL_AT_ONCE, Vec2(100, 600), Vec2(300, 600), 0.25f, 1, {"ended (300,600)"}},
        {"too slow", Mode::ALL_AT_ONCE, Vec2(100, 600), Vec2(400, 600), 0.5f, 1, {"ended (400,600)"}},
        {"long tap", Mode::ALL_AT_ONCE, Vec2(100, 600), Vec2(100, 600), 2.0f, 1, {"long (100,600)", "ended (100,600)"}},
        {"tap", Mode::ALL_AT_ONCE, Vec2(100, 600), Vec2(100, 600), 0.05f, 1, {"ended (100,600)", "tap (100,600)"}},
        {"double tap", Mode::ONE_BY_ONE, Vec2(100, 600), Vec2(100, 600), 0.05f, 2,
         {"ended (100,600)", "ended (100,600)", "double (100,600)"}},
        {"three taps are neither", Mode::ALL_AT_ONCE, Vec2(100, 600), Vec2(100, 600), 0.02f, 3,
         {"ended (100,600)", "ended (100,600)", "ended (100,600)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new layer for each row, so its list starts empty and no touch series carries over from
        // the row before.
        auto* layer = RecordingXTLayer::create();
        layer->xtTouchMode(c.mode);
        scene->addChild(layer, 10);
        for (int i = 0; i < c.taps; ++i) {
            // Keeps the touches close enough to count as one series; two of them make a double
            // tap, three make neither.
            if (i > 0) wait(0.05f);
            touches.began(c.from);
            wait(c.hold);
            if (c.to != c.from) touches.moved(c.to);
            touches.ended(c.to);
        }
        // Gives the layer time to close the series and report the tap or double tap.
        wait(0.4f);
        EXPECT_EQ(layer->lines, c.expected);
        layer->removeFromParent();
    }
}

TEST_F(GestureTest, XTLayerTouchCanBeSwitchedOff) {
    auto* layer = RecordingXTLayer::create();
    scene->addChild(layer, 10);
    EXPECT_TRUE(layer->isXtTouchEnabled());
    layer->xtTouchEnabled(false);
    touches.tap(Vec2(100, 100));
    // Waits as long as a tap needs to be reported, so an empty list means the touch was ignored
    // and not just delayed.
    wait(0.4f);
    EXPECT_TRUE(layer->lines.empty());
    // Switching touch on again needs no new layer, and the tap made while it was off does not turn
    // up afterwards.
    layer->xtTouchEnabled(true);
    touches.tap(Vec2(100, 100));
    wait(0.4f);
    EXPECT_EQ(layer->lines, (std::vector<std::string>{"ended (100,100)", "tap (100,100)"}));
}

} // namespace
