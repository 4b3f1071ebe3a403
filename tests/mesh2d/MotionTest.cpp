// Motions: the .mtn reader, keyframe playback on a model, the motion queue with its
// fades and entry life, and the stand-alone eye blinker; all on the runtime's clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Mesh2D.h"
#include "MtnWriter.h"
#include "motion/AMotion.h"
#include "motion/EyeBlinkMotion.h"
#include "motion/Mesh2DMotion.h"
#include "motion/Motion.h"
#include "motion/MotionQueueEnt.h"
#include "motion/MotionQueueManager.h"
#include "support/Runtime.h"
#include "support/TestClock.h"
#include "support/TestModel.h"
#include "util/UtMath.h"

using namespace mesh2d;
using testsupport::ManualClock;
using testsupport::TestModel;

namespace {

// The length is passed explicitly, so the reader depends on no terminator. The returned pointer
// owns the motion, which is why the playback tests start it with false: a queue that deleted it
// too would free it twice.
std::unique_ptr<Mesh2DMotion> parse(const std::string& text) {
    return std::unique_ptr<Mesh2DMotion>(Mesh2DMotion::loadMotion(text.data(), static_cast<int>(text.size())));
}

// Returns the first track of that name in file order, or nullptr when there is none, which the
// tests use to show that a line left no track behind.
const Motion* track(const Mesh2DMotion& m, const std::string& name) {
    for (const Motion* t : m.getMotions()) {
        if (t->getParamName() == name.c_str()) return t;
    }
    return nullptr;
}

// Copies the track's values into a standard vector so that a whole track can be compared in one
// expectation. The track must have a value list, since the pointer is followed unchecked.
std::vector<float> values(const Motion* t) {
    std::vector<float> v;
    for (float f : *t->getValues()) v.push_back(f);
    return v;
}

// A motion that records the weights it is applied with.
class RecordingMotion : public AMotion {
public:
    // The default duration of -1 stands for a motion with no end of its own, so such an entry
    // stays queued until a fade-out or a stop ends it. Together with the destructor this keeps the
    // count of living instances.
    explicit RecordingMotion(int durationMSec = -1) : duration(durationMSec) { ++live; }
    ~RecordingMotion() override { --live; }
    int getDurationMSec() override { return duration; }
    // The model is never touched, so the queue tests can pass nullptr for it. The weight stored is
    // the one the queue arrived at after its fades.
    void updateParamExe(AMesh2DModel*, int64_t timeMSec, float w, MotionQueueEnt*) override {
        calls.push_back({timeMSec, w});
    }
    int duration;
    std::vector<std::pair<int64_t, float>> calls;
    // Tests compare this with a count taken at their own start, so the check tells whether the
    // queue deleted a motion or left it to its owner.
    static int live;
};
int RecordingMotion::live = 0;

}  // namespace

TEST(MtnFile, SettingLines) {
    struct Case {
        const char* text;
        float fps;
        int fadeIn;
        int fadeOut;
    };
    // Settings that no line changes read 30 fps and 1000 ms for both fades, so a row also shows
    // that its line leaves the other settings alone. A frame rate must lie above 5 and not above
    // 120: 5 falls back to 30 while 120 is taken. A fade may be 0 but not negative, and its
    // fraction is cut off, so 250.9 gives 250.
    const Case cases[] = {
        {"$fps=60\n", 60, 1000, 1000},
        {"$fps=4\n", 30, 1000, 1000},
        {"$fps=5\n", 30, 1000, 1000},
        {"$fps=120\n", 120, 1000, 1000},
        {"$fps=121\n", 30, 1000, 1000},
        {"$fps = 60\n", 30, 1000, 1000},  // a blank before "=" is another key
        {"$fps=24 48\n", 48, 1000, 1000},  // the last number of the line
        {"$fps=\n", 30, 1000, 1000},
        {"$fps\n", 30, 1000, 1000},
        {"$fadein=500\n", 30, 500, 1000},
        {"$fadein=-1\n", 30, 1000, 1000},
        {"$fadein=0\n", 30, 0, 1000},
        {"$fadein=250.9\n", 30, 250, 1000},
        {"$fadein=2000000000\n", 30, 2000000000, 1000},
        // Beyond the int range: ignored, as a missing value is, whatever came before.
        {"$fadein=99999999999\n", 30, 1000, 1000},
        {"$fadein=500\n$fadein=99999999999\n", 30, 500, 1000},
        {"$fadeout=3000000000\n", 30, 1000, 1000},
        {"$fadeout=-99999999999\n", 30, 1000, 1000},
        {"$fadein=999999999999999999999999999999999999999999999999\n", 30, 1000, 1000},  // infinite as a float
        {"$fadeout=300\r\n$fadein=200\r\n", 30, 200, 300},
        {"$speed=3\n$fadeinx=5\n", 30, 1000, 1000},
        {"# $fps=60\n", 30, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = parse(c.text);
        // Text without a single track, or with a rejected setting, still gives a motion; bad lines
        // are skipped and do not fail the load.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getFps(), c.fps);
        EXPECT_EQ(m->getFadeIn(), c.fadeIn);
        EXPECT_EQ(m->getFadeOut(), c.fadeOut);
    }
}

TEST(MtnFile, TrackFades) {
    // The fade lines come before the tracks they name, so the reader has to apply them whatever
    // the order. A track without a fade of its own answers -1, and so does a name that has no
    // track.
    auto m = parse(
        "$fadein:PARAM_A=200\n"
        "$fadeout:PARAM_A=300\n"
        "$fadein:PARAM_B=-5\n"
        "$fadein:MISSING=70\n"
        "$fadein:PARAM_C=99999999999\n"
        "$fadeout:PARAM_C=-99999999999\n"
        "PARAM_A=0,1\n"
        "PARAM_B=0\n"
        "PARAM_C=0\n");
    EXPECT_EQ(m->getParamFadeIn(LDString("PARAM_A")), 200);
    EXPECT_EQ(m->getParamFadeOut(LDString("PARAM_A")), 300);
    EXPECT_EQ(m->getParamFadeIn(LDString("PARAM_B")), -5);  // no sign test on a track's own fade
    EXPECT_EQ(m->getParamFadeOut(LDString("PARAM_B")), -1);
    EXPECT_EQ(m->getParamFadeIn(LDString("PARAM_C")), -1);  // beyond the int range: not taken
    EXPECT_EQ(m->getParamFadeOut(LDString("PARAM_C")), -1);
    EXPECT_EQ(m->getParamFadeIn(LDString("MISSING")), -1);
    // The fade line for MISSING creates no track, which leaves the three that have values.
    EXPECT_EQ(m->getMotions().size(), 3);
    // The motion's own fades stay.
    EXPECT_EQ(m->getFadeIn(), 1000);
    m->setParamFadeIn(LDString("PARAM_C"), 40);
    // Setting a fade on an unknown name is ignored: it adds no track, and the name still reads -1
    // below.
    m->setParamFadeOut(LDString("NONE"), 40);
    EXPECT_EQ(m->getParamFadeIn(LDString("PARAM_C")), 40);
    EXPECT_EQ(m->getParamFadeOut(LDString("NONE")), -1);
}

TEST(MtnFile, TrackLinesAndKinds) {
    // The rows lean on the reader's tolerance. Leading blanks and digits before a name are passed
    // over, a lone carriage return ends a line, and blanks, tabs and commas all separate values.
    // Text that is no number is skipped without leaving a gap, so "1,x,2,,3" gives three values. A
    // line without "=" gives no track.
    auto m = parse(
        "# a comment=1,2\n"
        "PARAM_ANGLE_X=0,10.5,-20\n"
        "VISIBLE:PARTS_ARM=1,0\n"
        "LAYOUT:X=0.5\n"
        "LAYOUT:Y=1\n"
        "LAYOUT:ANCHOR_X=2\n"
        "LAYOUT:ANCHOR_Y=3\n"
        "LAYOUT:SCALE_X=4\n"
        "LAYOUT:SCALE_Y=5\n"
        "LAYOUT:ROTATE=6\n"
        "   PARAM_B=1 2\t3\r"
        "12PARAM_C=4\n"
        "PARAM_D=1,x,2,,3\n"
        "NO_EQUALS 1 2 3\n"
        "EMPTY=\n"
        "EMPTY_TOO= , \n");
    struct Expect {
        const char* name;
        int kind;
        std::vector<float> values;
    };
    // Tracks are expected in file order. The LAYOUT: prefix is taken off the name and turned into
    // the kind, while VISIBLE: stays part of the name. ROTATE has no kind of its own and ends up
    // as the general layout kind.
    const Expect expected[] = {
        {"PARAM_ANGLE_X", Motion::MOTION_TYPE_PARAM, {0, 10.5f, -20}},
        {"VISIBLE:PARTS_ARM", Motion::MOTION_TYPE_PARTS_VISIBLE, {1, 0}},
        {"X", Motion::MOTION_TYPE_LAYOUT_X, {0.5f}},
        {"Y", Motion::MOTION_TYPE_LAYOUT_Y, {1}},
        {"ANCHOR_X", Motion::MOTION_TYPE_LAYOUT_ANCHOR_X, {2}},
        {"ANCHOR_Y", Motion::MOTION_TYPE_LAYOUT_ANCHOR_Y, {3}},
        {"SCALE_X", Motion::MOTION_TYPE_LAYOUT_SCALE_X, {4}},
        {"SCALE_Y", Motion::MOTION_TYPE_LAYOUT_SCALE_Y, {5}},
        {"ROTATE", Motion::MOTION_TYPE_LAYOUT_OTHER, {6}},
        {"PARAM_B", Motion::MOTION_TYPE_PARAM, {1, 2, 3}},
        {"PARAM_C", Motion::MOTION_TYPE_PARAM, {4}},
        {"PARAM_D", Motion::MOTION_TYPE_PARAM, {1, 2, 3}},
    };
    // This has to stop the test on a mismatch, because the loop below uses the track's index to
    // read the expected array and would run past its end if there were extra tracks.
    ASSERT_EQ(m->getMotions().size(), static_cast<int>(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < m->getMotions().size(); ++i) {
        const Expect& e = expected[i];
        SCOPED_TRACE(e.name);
        const Motion* t = m->getMotions()[i];
        EXPECT_STREQ(t->getParamName().c_str(), e.name);
        EXPECT_EQ(t->getMotionType(), e.kind);
        EXPECT_EQ(values(t), e.values);
    }
    // Tracks without values are dropped.
    EXPECT_EQ(track(*m, "EMPTY"), nullptr);
    EXPECT_EQ(track(*m, "EMPTY_TOO"), nullptr);
    // The length is that of the longest track, here three values, and not a sum over the tracks.
    EXPECT_EQ(m->getMaxLength(), 3);
}

TEST(MtnFile, Durations) {
    fixture::MtnDesc d;
    d.tracks = {{"PARAM_A", std::vector<float>(30, 0.f)}, {"PARAM_B", std::vector<float>(45, 1.f)}};
    auto m = parse(fixture::writeMtn(d));
    // The longer of the two tracks decides: 45 frames at 30 fps last 1500 ms.
    EXPECT_EQ(m->getMaxLength(), 45);
    EXPECT_EQ(m->getLoopDurationMSec(), 1500);
    EXPECT_EQ(m->getDurationMSec(), 1500);
    // Looping changes only the answer about the end, which becomes -1 for endless. The length of
    // one pass stays available through the loop duration.
    m->setLoop(true);
    EXPECT_EQ(m->getDurationMSec(), -1);
    EXPECT_EQ(m->getLoopDurationMSec(), 1500);

    d.fps = 24;
    d.tracks = {{"PARAM_A", std::vector<float>(10, 0.f)}};
    EXPECT_EQ(parse(fixture::writeMtn(d))->getLoopDurationMSec(), 416);  // 10000 / 24, truncated

    // Frame counts whose duration in ms overflows an int product: computed in 64 bits, and
    // held at the largest int where even the result does not fit.
    struct Long {
        const char* fps;
        int frames;
        int duration;
    };
    // At 7.3e7 neighbouring floats lie 8 apart, so 2.2e9 / 30 = 73333333.3 is stored as 73333336,
    // and an exact integer division would not match. The second row uses 5.001 because 5 itself is
    // refused as a frame rate, and at the default of 30 the result would fit an int.
    const Long longs[] = {
        {"30", 2200000, 73333336},          // 2.2e9 / 30 in float
        {"5.001", 10800000, 2147483647},  // 2.16e9 ms
    };
    for (const Long& l : longs) {
        SCOPED_TRACE(l.frames);
        std::string text = std::string("$fps=") + l.fps + "\nPARAM=";
        // Each frame adds the two characters "0,", so the longest text is over 21 million
        // characters; reserving them up front avoids repeated copying while it grows.
        text.reserve(text.size() + 2 * static_cast<size_t>(l.frames));
        for (int i = 0; i < l.frames; ++i) text += "0,";
        auto m = parse(text);
        // The text ends with a comma, and the exact frame count shows that a trailing separator
        // adds no value.
        EXPECT_EQ(m->getMaxLength(), l.frames);
        EXPECT_EQ(m->getLoopDurationMSec(), l.duration);
        EXPECT_EQ(m->getDurationMSec(), l.duration);
    }

    // Empty text is a valid motion of length 0, not a failed load.
    auto empty = parse("");
    EXPECT_EQ(empty->getMaxLength(), 0);
    EXPECT_EQ(empty->getLoopDurationMSec(), 0);
    EXPECT_EQ(empty->getMotions().size(), 0);
}

TEST(MtnFile, DumpListsTracks) {
    // The capture must exist before the dump writes. The motion itself is a temporary that is gone
    // at the end of the next statement, so the checks work on the captured text alone.
    testsupport::LogCapture log;
    parse("PARAM_A=1,2\n")->dump();
    EXPECT_TRUE(log.contains("paramID[PARAM_A] [2]-> ")) << log.text();
    EXPECT_TRUE(log.contains(" 1.00 , 2.00 ,")) << log.text();
}

// Keyframe playback through the queue, without fades unless a case sets them.
TEST(Mesh2DMotionPlay, FrameValues) {
    struct Case {
        const char* name;
        std::string text;
        float min, max, start;
        int64_t elapsed;
        float expected;
    };
    // The frame is elapsed * fps / 1000. At 30 fps, 50 ms is frame 1.5 and blends 10 and 20 to 15,
    // while 33 ms is frame 0.99 and gives 9.9. The range here is 60, so a step of more than 24
    // between two frames counts as a jump and holds the earlier value: 25 holds, 24 still blends.
    // With $fps=10, 250 ms is frame 2.5, past the last index, so the last value stays. A visible
    // track ignores the fade-in, which has weight 0 at time 0.
    const Case cases[] = {
        {"blend at a fraction", "$fadein=0\n$fadeout=0\nPARAM=0,10,20\n", -30, 30, 0, 50, 15},
        {"on a frame", "$fadein=0\n$fadeout=0\nPARAM=0,10,20\n", -30, 30, 0, 33, 10 * 0.99f},
        {"jump above 0.4 of the range", "$fadein=0\n$fadeout=0\nPARAM=0,25,25\n", -30, 30, 0, 15, 0},
        {"next frame after a jump", "$fadein=0\n$fadeout=0\nPARAM=0,25,25\n", -30, 30, 0, 34, 25},
        {"jump just under the limit", "$fadein=0\n$fadeout=0\nPARAM=0,24,24\n", -30, 30, 0, 15, 24 * 0.45f},
        {"single frame track", "$fadein=0\n$fadeout=0\nPARAM=5\n", -30, 30, 0, 20, 5},
        {"last frame holds", "$fadein=0\n$fadeout=0\nPARAM=0,10,20\n$fps=10\n", -30, 30, 0, 250, 20},
        {"clamped to the range", "$fadein=0\n$fadeout=0\nPARAM=50\n", -30, 30, 0, 0, 30},
        {"visible track is set", "$fadein=1000\n$fadeout=0\nVISIBLE:P=0.5\n", 0, 1, 1, 0, 0.5f},
        {"fade-in halfway", "$fadein=1000\n$fadeout=0\nPARAM=10\n", -30, 30, 0, 500,
         10 * UtMotion::getEasingSine(0.5f)},
        {"track fade-in 0 overrides", "$fadein=1000\n$fadeout=0\n$fadein:PARAM=0\nPARAM=10\n", -30, 30, 0, 0, 10},
        {"track fade-in of its own", "$fadein=0\n$fadeout=0\n$fadein:PARAM=200\nPARAM=10\n", -30, 30, 0, 50,
         10 * UtMotion::getEasingSine(0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        TestModel model;
        // A visible track writes to a parameter that carries its full name, prefix included, so
        // the model needs that name for those rows.
        model.addParam(c.text.find("VISIBLE:P") != std::string::npos ? "VISIBLE:P" : "PARAM", c.min, c.max, c.start);
        MotionQueueManager queue;
        auto m = parse(c.text);
        queue.startMotion(m.get(), false);
        queue.updateParam(model.model());  // starts the entry at the clock's time
        if (c.elapsed > 0) {
            // The first update has already written to the parameter. Putting the start value back
            // makes the second result depend on the elapsed time alone, since a fade blends from
            // the value it finds.
            model.setParam(c.text.find("VISIBLE:P") != std::string::npos ? "VISIBLE:P" : "PARAM", c.start);
            clock.advance(c.elapsed);
            queue.updateParam(model.model());
        }
        EXPECT_NEAR(model.param(c.text.find("VISIBLE:P") != std::string::npos ? "VISIBLE:P" : "PARAM"), c.expected,
                    1e-4);
    }
}

TEST(Mesh2DMotionPlay, UnknownParameterIsAddedAndEmptyTrackIsNot) {
    ManualClock clock;
    TestModel model;
    MotionQueueManager queue;
    // With both fades at 0 the track is applied at full weight from the first update, so the new
    // parameter holds exactly 7.
    auto m = parse("$fadein=0\n$fadeout=0\nNEW_PARAM=7\nEMPTY=\n");
    queue.startMotion(m.get(), false);
    queue.updateParam(model.model());
    EXPECT_TRUE(model.hasParam("NEW_PARAM"));
    EXPECT_EQ(model.param("NEW_PARAM"), 7);
    EXPECT_FALSE(model.hasParam("EMPTY"));
}

TEST(Mesh2DMotionPlay, LoopRestartsAndOneShotFinishes) {
    const std::string text = "$fadein=0\n$fadeout=0\nPARAM=0,10,20\n";  // 100 ms at 30 fps
    {
        ManualClock clock;
        TestModel model;
        model.addParam("PARAM", -100, 100, 0);
        MotionQueueManager queue;
        auto m = parse(text);
        m->setLoop(true);
        const int no = queue.startMotion(m.get(), false);
        queue.updateParam(model.model());
        // The queue owns the entry, so this pointer is good only while the motion is still queued.
        // A looping motion stays, which lets the block go on using it.
        MotionQueueEnt* e = queue.getMotionQueueEnt(no);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getEndTimeMSec(), -1);  // a looping motion has no end of its own
        clock.advance(100);                  // frame 3: past the last frame
        queue.updateParam(model.model());
        // The loop restarts by moving the entry's start to the current time, and by default the
        // fade-in starts over with it.
        EXPECT_EQ(e->getStartTimeMSec(), clock.now());
        EXPECT_EQ(e->getFadeInStartTimeMSec(), clock.now());
        EXPECT_FALSE(queue.isFinished(no));
        // Counted from the restart, 50 ms is frame 1.5 again, which blends 10 and 20 to 15.
        clock.advance(50);
        queue.updateParam(model.model());
        EXPECT_NEAR(model.param("PARAM"), 15, 1e-4);

        // Without the loop fade-in the fade keeps its first start.
        m->setLoopFadeIn(false);
        const int64_t fadeStart = e->getFadeInStartTimeMSec();
        // Now 110 ms have passed since the restart, which is frame 3.3 and again beyond the
        // tracks. The new start is the current time, not 100 ms after the old one, so the 10 ms of
        // overshoot are dropped.
        clock.advance(60);
        queue.updateParam(model.model());
        EXPECT_EQ(e->getStartTimeMSec(), clock.now());
        EXPECT_EQ(e->getFadeInStartTimeMSec(), fadeStart);
    }
    {
        ManualClock clock;
        TestModel model;
        model.addParam("PARAM", -100, 100, 0);
        MotionQueueManager queue;
        auto m = parse(text);
        const int no = queue.startMotion(m.get(), false);
        queue.updateParam(model.model());
        // The end time is filled in by the first update, not by startMotion, since the entry's
        // start is only known then: three frames at 30 fps give 100 ms.
        EXPECT_EQ(queue.getMotionQueueEnt(no)->getEndTimeMSec(), clock.now() + 100);
        // At 99 ms the frame is 2.97, just short of the end of the tracks, so the motion must
        // still run.
        clock.advance(99);
        queue.updateParam(model.model());
        EXPECT_FALSE(queue.isFinished(no));
        clock.advance(1);  // frame 3 reaches the end of the tracks
        queue.updateParam(model.model());
        EXPECT_TRUE(queue.isFinished(no));
        // The finished entry is removed within the same update, so its number can no longer be
        // looked up. The parameter check below shows that this last update still wrote the final
        // value.
        EXPECT_EQ(queue.getMotionQueueEnt(no), nullptr);
        EXPECT_EQ(model.param("PARAM"), 20);
    }
}

TEST(MotionQueue, StartingASecondMotionCrossFades) {
    ManualClock clock;
    MotionQueueManager queue;
    const int liveBefore = RecordingMotion::live;
    // Both motions are handed to the queue with true, so it deletes them along with their entries.
    // The plain pointers may be read only while their entries are queued, which is why the
    // recorded weights of the first are checked before the update that removes it.
    auto* first = new RecordingMotion();
    first->setFadeIn(0);
    first->setFadeOut(500);
    auto* second = new RecordingMotion();
    second->setFadeIn(400);
    second->setFadeOut(0);

    const int a = queue.startMotion(first, true);
    // This first update starts the entry and records call 0 at full weight. It reports true
    // because a motion was applied.
    EXPECT_TRUE(queue.updateParam(nullptr));
    clock.advance(1000);
    const int b = queue.startMotion(second, true);
    EXPECT_EQ(b, a + 1);
    // The first motion has no end of its own. Starting another one gives it an end, its own
    // fade-out time of 500 ms from now.
    EXPECT_EQ(queue.getMotionQueueEnt(a)->getEndTimeMSec(), clock.now() + 500);

    // Both are applied until the first one's fade-out is over.
    for (int t = 0; t <= 500; t += 100) {
        queue.updateParam(nullptr);
        if (t < 500) clock.advance(100);
    }
    // An entry is removed only once the clock is past its end, so at the end itself both are still
    // queued and the first is applied with weight 0.
    EXPECT_EQ(queue.getEntryCount(), 2);
    EXPECT_NEAR(first->calls.back().second, 0, 1e-6);
    // Call 0 came before the second motion was started, so call 3 is the update at 200 ms. The
    // second motion's calls begin in the loop, so its call 2 is that same update.
    EXPECT_NEAR(first->calls[3].second, UtMotion::getEasingSine(0.6f), 1e-6);  // 300 ms left of 500
    EXPECT_NEAR(second->calls[2].second, UtMotion::getEasingSine(0.5f), 1e-6);  // 200 ms into 400
    clock.advance(1);
    queue.updateParam(nullptr);
    EXPECT_EQ(queue.getEntryCount(), 1);
    EXPECT_TRUE(queue.isFinished(a));
    EXPECT_EQ(queue.getMotionQueueEnt(a), nullptr);
    EXPECT_FALSE(queue.isFinished(b));
    EXPECT_EQ(RecordingMotion::live, liveBefore + 1);  // the first one went with its entry
    EXPECT_FALSE(queue.isFinished());

    // A fade-out never postpones an end it already has.
    queue.getMotionQueueEnt(b)->setEndTimeMSec(clock.now() + 50);
    queue.getMotionQueueEnt(b)->startFadeout(500);
    EXPECT_EQ(queue.getMotionQueueEnt(b)->getEndTimeMSec(), clock.now() + 50);
    queue.getMotionQueueEnt(b)->startFadeout(10);
    EXPECT_EQ(queue.getMotionQueueEnt(b)->getEndTimeMSec(), clock.now() + 10);

    // Stopping drops the entries at once without a fade and deletes the motions the queue owns, so
    // no further update is needed. After that an update has nothing to apply and returns false.
    queue.stopAllMotions();
    EXPECT_EQ(queue.getEntryCount(), 0);
    EXPECT_EQ(RecordingMotion::live, liveBefore);
    EXPECT_TRUE(queue.isFinished());
    EXPECT_FALSE(queue.updateParam(nullptr));
}

TEST(MotionQueue, EntriesOwnTheirMotionOnlyWithAutoDelete) {
    ManualClock clock;
    const int liveBefore = RecordingMotion::live;
    // This one lives on the stack and is declared outside the block, so it outlives the queue that
    // only borrows it.
    RecordingMotion kept(200);
    {
        MotionQueueManager queue;
        queue.startMotion(&kept, false);
        queue.startMotion(new RecordingMotion(200), true);
        EXPECT_EQ(queue.startMotion(nullptr, true), -1);  // still fades the others out
        // Entries being faded out stay in the queue until an update finds them past their end, and
        // the null motion adds no entry of its own.
        EXPECT_EQ(queue.getEntryCount(), 2);
        queue.updateParam(nullptr);
        EXPECT_EQ(kept.calls.size(), 1u);
    }
    // The queue's destructor deletes the motion it owns; the one instance above the starting count
    // is the stack motion.
    EXPECT_EQ(RecordingMotion::live, liveBefore + 1);  // only the auto-deleted one went
}

TEST(MotionQueue, EndTimesAndFinishing) {
    ManualClock clock;
    MotionQueueManager queue;
    RecordingMotion timed(300);
    timed.setFadeIn(0);
    timed.setFadeOut(0);
    // The offset moves the start back, as if the motion had begun 100 ms earlier. With 300 ms of
    // length, 200 remain from now.
    timed.setOffsetMSec(100);
    const int no = queue.startMotion(&timed, false);
    EXPECT_FALSE(queue.isFinished(no));
    // A number that no entry carries counts as finished, so a caller may keep asking after the
    // entry is gone.
    EXPECT_TRUE(queue.isFinished(no + 1000));
    queue.updateParam(nullptr);
    MotionQueueEnt* e = queue.getMotionQueueEnt(no);
    EXPECT_EQ(e->getStartTimeMSec(), clock.now() - 100);
    EXPECT_EQ(e->getEndTimeMSec(), clock.now() + 200);  // from the offset start
    clock.advance(200);
    queue.updateParam(nullptr);
    EXPECT_FALSE(queue.isFinished(no));  // the end itself is not past it
    clock.advance(1);
    queue.updateParam(nullptr);
    EXPECT_TRUE(queue.isFinished(no));
    // The updates at 0, 200 and 201 ms each applied the motion, so the one that finishes it still
    // applies it before the entry goes.
    EXPECT_EQ(timed.calls.size(), 3u);
    EXPECT_TRUE(queue.isFinished());

    // An unavailable entry is not applied.
    const int other = queue.startMotion(&timed, false);
    queue.getMotionQueueEnt(other)->setAvailable(false);
    queue.updateParam(nullptr);
    EXPECT_EQ(timed.calls.size(), 3u);
}

TEST(MotionQueue, DebugModeTellsFadesStartsAndEnds) {
    ManualClock clock;
    testsupport::LogCapture log;
    MotionQueueManager queue;
    queue.setMotionDebugMode(true);
    RecordingMotion a(10), b(10);
    // A fade-out of 0 makes the start of b put a's end at the current time. The update at that
    // same time keeps it, and the one 1000 ms later finds both motions over.
    a.setFadeOut(0);
    const int na = queue.startMotion(&a, false);
    const int nb = queue.startMotion(&b, false);
    queue.updateParam(nullptr);
    clock.advance(1000);
    queue.updateParam(nullptr);
    char line[128];
    // The size in each line is the queue's size at that moment. The start of a is told after its
    // entry is added, its fade-out before b is added, and a finish after the entry is taken out,
    // so the two finishes read 1 and then 0.
    std::snprintf(line, sizeof line, "MotionQueueManager[size: 1]->startMotion() / M2D_NEW_TMP motion (m%d)\n", na);
    EXPECT_TRUE(log.contains(line)) << log.text();
    std::snprintf(line, sizeof line, "MotionQueueManager[size: 1]->startMotion() / start fade out (m%d)\n", na);
    EXPECT_TRUE(log.contains(line)) << log.text();
    std::snprintf(line, sizeof line, "MotionQueueManager[size: 1]->updateParam() / finish motion (m%d)\n", na);
    EXPECT_TRUE(log.contains(line)) << log.text();
    std::snprintf(line, sizeof line, "MotionQueueManager[size: 0]->updateParam() / finish motion (m%d)\n", nb);
    EXPECT_TRUE(log.contains(line)) << log.text();
    log.clear();
    queue.startMotion(&a, false);
    queue.DUMP();
    EXPECT_TRUE(log.contains("-- MotionQueueManager::Dump --")) << log.text();
    // Numbers go on counting after the queue has emptied, so the new entry carries the number
    // after b's and not the first one again.
    std::snprintf(line, sizeof line, "MotionQueueEnt[0] :: %d\n", nb + 1);
    EXPECT_TRUE(log.contains(line)) << log.text();
}

TEST(AMotionEasing, CubicCurve) {
    // Time before the start gives 0 and time at the total gives 1, so the curve is held at its
    // ends.
    EXPECT_EQ(AMotion::getEasing(-1, 10, 2), 0);
    EXPECT_EQ(AMotion::getEasing(10, 10, 2), 1);
    // With no acceleration the control points are 1/3 and 2/3: a straight line.
    EXPECT_NEAR(AMotion::getEasing(2.5f, 10, 0), 0.25f, 1e-5);
    // On a straight line a tenth of the time would give 0.1; with acceleration the curve starts
    // more slowly and must stay below that.
    const float slow = AMotion::getEasing(1, 10, 5);
    EXPECT_GT(slow, 0);
    EXPECT_LT(slow, 0.1f);
}

TEST(EyeBlinkMotion, States) {
    ManualClock clock(50000);
    TestModel model;
    EyeBlinkMotion blink;
    // Seeds the drand48 family so that a run repeats. The checks hold for whatever interval is
    // drawn, because the steps are placed relative to the blink time read back below.
    srand48(7);
    blink.setParam(model.model());
    EXPECT_EQ(blink.getState(), EyeBlinkMotion::STATE_INTERVAL);
    EXPECT_EQ(model.param("PARAM_EYE_L_OPEN"), 1);
    EXPECT_EQ(model.param("PARAM_EYE_R_OPEN"), 1);
    const int64_t next = blink.getNextBlinkTime();
    EXPECT_GE(next, clock.now());
    EXPECT_LT(next, clock.now() + 8000);

    struct Step {
        int64_t at;  // relative to the blink time
        int state;
        float eye;
    };
    // The rows share one blinker whose state carries over, so their order matters. A phase is
    // timed from the update that entered it: closing begins at 1 and takes 100 ms, so 51 is half
    // closed. Closed lasts 50 ms, and opening takes 150, so 226 is 75 / 150 = 0.5.
    const Step steps[] = {
        {0, EyeBlinkMotion::STATE_INTERVAL, 1},  // not yet past it
        {1, EyeBlinkMotion::STATE_CLOSING, 1},   // closing begins
        {51, EyeBlinkMotion::STATE_CLOSING, 0.5f},
        {101, EyeBlinkMotion::STATE_CLOSED, 0},
        {151, EyeBlinkMotion::STATE_OPENING, 0},
        {226, EyeBlinkMotion::STATE_OPENING, 0.5f},
        {301, EyeBlinkMotion::STATE_INTERVAL, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock.set(next + s.at);
        blink.setParam(model.model());
        EXPECT_EQ(blink.getState(), s.state);
        EXPECT_NEAR(model.param("PARAM_EYE_L_OPEN"), s.eye, 1e-6);
        EXPECT_NEAR(model.param("PARAM_EYE_R_OPEN"), s.eye, 1e-6);
    }
    // Returning to the interval state draws the next blink time, which must lie after the one just
    // played.
    EXPECT_GT(blink.getNextBlinkTime(), next);
}

TEST(MtnFile, LoadByPath) {
    // This has to be a writable array, because mkstemp replaces the six X characters in place with
    // the name it created.
    char name[] = "/tmp/mesh2d_mtn_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    const std::string text = "$fps=20\nPARAM=1,2,3,4\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // Takes out an error that an earlier test may have left, so the check after the load speaks of
    // this load alone.
    Mesh2D::getError();
    std::unique_ptr<Mesh2DMotion> m(Mesh2DMotion::loadMotion(LDString(name)));
    // Removed before the first assertion on the result, so a failed load leaves no file behind.
    std::remove(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getFps(), 20);
    EXPECT_EQ(m->getLoopDurationMSec(), 200);
    EXPECT_EQ(Mesh2D::getError(), 0u);

    // A file that cannot be opened gives a null motion and leaves its reason in the runtime's
    // error, which has to be asked for right afterwards.
    EXPECT_EQ(Mesh2DMotion::loadMotion(LDString("/nonexistent/idle.mtn")), nullptr);
    EXPECT_EQ(Mesh2D::getError(), 1001u);
}
