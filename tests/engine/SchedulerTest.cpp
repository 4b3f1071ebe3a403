/*
 * Steps a director by hand, with frames of chosen length or with advance, and counts how often
 * callbacks run, so results depend on simulated time and not on the clock. A Ticker does the
 * counting and lets a test act from inside a callback, where timers and nodes are removed while
 * the scheduler is using them. The expected counts follow from one rule: a timer runs as often as
 * its interval fits into the elapsed time, several times in one frame if need be. Node timers
 * count while the node is in a running scene; other targets count without one.
 */
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#include "EngineTestSupport.h"

#include "../HeapCount.h"

using namespace vantor;
using namespace enginetest;

namespace {

// The counters are raised before the hooks run, so a hook that compares ticks with 3 acts during
// the third call. An empty hook is skipped.
class Ticker : public Node {
public:
    VANTOR_CREATE_FUNC(Ticker)
    void tick(float dt) {
        ++ticks;
        dts.push_back(dt);
        if (onTick) onTick(this);
    }
    void other(float) { ++others; }
    void update(float dt) override {
        ++updates;
        if (onUpdate) onUpdate(this, dt);
    }
    int ticks = 0, others = 0, updates = 0;
    // Grows with each tick and may therefore allocate, which matters to the test that counts heap
    // use.
    std::vector<float> dts;
    std::function<void(Ticker*)> onTick;
    std::function<void(Ticker*, float)> onUpdate;
};

// Counted like a node but without entering or leaving a scene, so nothing pauses or cleans up its
// timers.
struct PlainTarget : Ref {};

const float kFrame = 1.f / 60.f;

} // namespace

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, TimersFireAsOftenAsTheSteppedTimeAllows) {
    struct Case {
        const char* label;
        float interval;
        unsigned int repeat;
        float delay;
        float dt;
        int frames;
        int expectedCalls;
    };
    // A delay takes the place of the first interval: 5 s after 0.01 s fires at 0.01 and 5.01 s, so
    // 300 frames (5.0 s) give one call and 301 (5.017 s) give two. The repeat count excludes the
    // first call, so 1000 ends at 1001 calls. Before that limit 599 frames are 9.983 s, which
    // holds 998 intervals of 0.01 s. Four frames of 0.25 s give ten calls at 0.1 s, because time
    // left over from one frame is carried into the next.
    const Case cases[] = {
        {"0.1 s for 1 s at 60 fps", 0.1f, REPEAT_FOREVER, 0.f, kFrame, 60, 10},
        {"0.1 s one frame short of 1 s", 0.1f, REPEAT_FOREVER, 0.f, kFrame, 59, 9},
        {"0.1 s with 0.25 s frames catches up", 0.1f, REPEAT_FOREVER, 0.f, 0.25f, 4, 10},
        {"0.01 s x1001 watchdog at 9.98 s", 0.01f, 1000, 0.f, kFrame, 599, 998},
        {"0.01 s x1001 watchdog at 10.02 s", 0.01f, 1000, 0.f, kFrame, 601, 1001},
        {"0.01 s x1001 watchdog ends", 0.01f, 1000, 0.f, kFrame, 900, 1001},
        {"1 s forever after 1 s delay, 2.5 s", 1.f, REPEAT_FOREVER, 1.f, kFrame, 150, 2},
        {"5 s poll after 0.01 s delay, 5 s", 5.f, REPEAT_FOREVER, 0.01f, kFrame, 300, 1},
        {"5 s poll after 0.01 s delay, 5.02 s", 5.f, REPEAT_FOREVER, 0.01f, kFrame, 301, 2},
        {"interval 0 runs every frame", 0.f, REPEAT_FOREVER, 0.f, kFrame, 10, 10},
        {"repeat 2 makes three calls", 0.5f, 2, 0.f, 0.1f, 50, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh director per case drops the scene and timers of the case before, so that
        // counting starts from zero.
        Director::resetInstance();
        Scene* scene = runScene();
        Ticker* t = Ticker::create();
        scene->addChild(t);
        t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), c.interval, c.repeat, c.delay);
        frames(c.frames, c.dt);
        EXPECT_EQ(t->ticks, c.expectedCalls);
    }
}

TEST_F(SchedulerTest, WatchdogReachesItsThousandthTickAtTenSecondsOfFrames) {
    Scene* scene = runScene();
    Ticker* t = Ticker::create();
    scene->addChild(t);
    t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 0.01f, 1000, 0.f);
    int frameCount = 0;
    // The limit of 2000 frames turns a timer that has stopped into a failed check instead of an
    // endless loop.
    while (t->ticks < 1000 && frameCount < 2000) {
        director()->mainLoop(kFrame);
        ++frameCount;
    }
    EXPECT_EQ(frameCount, 600);  // 10 s, not the 16.7 s of one tick per frame
    // The callback is given the timer's interval, not the frame's 1/60 s, so a sum of these values
    // stays right when one frame makes several calls.
    EXPECT_FLOAT_EQ(t->dts.front(), 0.01f);
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfRunsNoFurtherEvenInCatchUp) {
    Scene* scene = runScene();
    Ticker* t = Ticker::create();
    scene->addChild(t);
    int afterUnschedule = 0;
    t->onTick = [&](Ticker* self) {
        if (self->ticks == 3) {
            self->unschedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick));
            ++afterUnschedule;  // the rest of the call still runs
        }
    };
    t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 0.01f);
    int keyed = 0;
    // The key removes the very timer whose lambda is running, with about eight more intervals due
    // in the same step. None of them may run.
    t->schedule([&](float) {
        if (++keyed == 2) t->unschedule("keyed");
    }, 0.01f, "keyed");
    t->scheduleUpdate();
    t->onUpdate = [](Ticker* self, float) {
        if (self->updates == 2) self->unscheduleUpdate();
    };

    director()->mainLoop(0.1f);  // ten intervals are due in this one step
    EXPECT_EQ(t->ticks, 3);
    EXPECT_EQ(afterUnschedule, 1);
    EXPECT_EQ(keyed, 2);
    // The first update came with the long step and the second comes in the first of these frames,
    // where it unschedules itself. The other four add nothing.
    frames(5);
    EXPECT_EQ(t->ticks, 3);
    EXPECT_EQ(keyed, 2);
    EXPECT_EQ(t->updates, 2);
    EXPECT_TRUE(director()->getScheduler()->timersOf(t).empty());
}

TEST_F(SchedulerTest, ScheduleOnceWithZeroDelayRunsInTheNextFrameNotNow) {
    Scene* scene = runScene();
    Ticker* t = Ticker::create();
    scene->addChild(t);
    t->scheduleOnce(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 0.f);
    EXPECT_EQ(t->ticks, 0);
    frames(1);
    EXPECT_EQ(t->ticks, 1);
    frames(3);
    EXPECT_EQ(t->ticks, 1);

    // Scheduled from inside a timer callback: not in that step, in the next frame.
    int inner = 0;
    // The first frame runs outer, which adds inner while the scheduler is going through its
    // timers. Even with no delay inner waits for the second frame, so a callback that reschedules
    // itself can't loop within one step.
    t->scheduleOnce([&](float) { t->scheduleOnce([&](float) { ++inner; }, 0.f, "inner"); }, 0.f, "outer");
    frames(1);
    EXPECT_EQ(inner, 0);
    frames(1);
    EXPECT_EQ(inner, 1);

    // A positive delay fires in the first frame that reaches it.
    int delayed = 0;
    t->scheduleOnce([&](float) { ++delayed; }, 0.5f, "delayed");
    // 29 frames are 0.483 s, just short of the delay, and the 30th reaches 0.5 s.
    frames(29);
    EXPECT_EQ(delayed, 0);
    frames(1);
    EXPECT_EQ(delayed, 1);
    frames(60);
    EXPECT_EQ(delayed, 1);
}

TEST_F(SchedulerTest, NodeTimersAreHeldPausedResumedAndKilledByCleanup) {
    Scene* scene = runScene();
    Ticker* t = Ticker::create();
    // The node is outside the scene for many frames, and the pool would free it at a drain without
    // this count. The release at the end balances it.
    t->retain();
    t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 0.1f);  // scheduled in init-like state: held
    frames(60);
    EXPECT_EQ(t->ticks, 0);
    ASSERT_EQ(director()->getScheduler()->timersOf(t).size(), 1u);
    EXPECT_TRUE(director()->getScheduler()->timersOf(t)[0].paused);

    scene->addChild(t);  // counting starts at entry
    // 30 frames are 0.5 s, or five intervals. The second spent waiting outside the scene isn't
    // made up for, or there would be about ten more.
    frames(30);
    EXPECT_EQ(t->ticks, 5);

    t->removeFromParentAndCleanup(false);  // paused, not stopped
    frames(60);
    EXPECT_EQ(t->ticks, 5);
    scene->addChild(t);
    frames(30);
    EXPECT_EQ(t->ticks, 10);

    t->removeFromParent();  // with cleanup: stopped for good
    scene->addChild(t);
    frames(60);
    EXPECT_EQ(t->ticks, 10);
    EXPECT_TRUE(director()->getScheduler()->timersOf(t).empty());
    t->removeFromParent();
    t->release();
}

TEST_F(SchedulerTest, RescheduleReplacesAndRestartsUnscheduleStopsOneTimer) {
    Scene* scene = runScene();
    Ticker* t = Ticker::create();
    scene->addChild(t);
    t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 1.f);
    t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::other), 1.f);
    director()->advance(0.9f);
    // The replacement goes to the end of the list, so timers[0] is now the other callback with 0.1
    // s left of its second, and timers[1] starts over with a full second.
    t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 1.f);  // replaces; counts from 0 again
    auto timers = director()->getScheduler()->timersOf(t);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_TRUE(timers[0].memberCallback);
    EXPECT_NEAR(timers[1].nextFireIn, 1.f, 1e-4);  // the replacement, listed last
    EXPECT_NEAR(timers[0].nextFireIn, 0.1f, 1e-4);
    // The other timer reaches 1.5 s and has fired once, while the replaced one stands at 0.6 s.
    // The next 0.5 s takes that one to 1.1 s and its first call.
    director()->advance(0.6f);
    EXPECT_EQ(t->ticks, 0);
    EXPECT_EQ(t->others, 1);
    director()->advance(0.5f);
    EXPECT_EQ(t->ticks, 1);

    // Stop one named timer; the other goes on.
    int watchdog = 0, poll = 0;
    t->schedule([&](float) { ++watchdog; }, 0.1f, "watchdog");
    t->schedule([&](float) { ++poll; }, 0.1f, "poll");
    director()->advance(0.2f);
    t->unschedule("watchdog");
    EXPECT_FALSE(t->isScheduled("watchdog"));
    EXPECT_TRUE(t->isScheduled("poll"));
    // The watchdog made two calls in its 0.2 s. The poll runs on for 0.5 s in total and makes
    // five.
    director()->advance(0.3f);
    EXPECT_EQ(watchdog, 2);
    EXPECT_EQ(poll, 5);
    t->unschedule(VANTOR_SCHEDULE_SELECTOR(Ticker::other));
    EXPECT_FALSE(t->isScheduled(VANTOR_SCHEDULE_SELECTOR(Ticker::other)));
    EXPECT_TRUE(t->isScheduled(VANTOR_SCHEDULE_SELECTOR(Ticker::tick)));
}

TEST_F(SchedulerTest, NonNodeTargetsAreNeverPausedNorRetained) {
    auto* plain = new PlainTarget();
    Scheduler* scheduler = director()->getScheduler();
    int calls = 0;
    scheduler->schedule([&](float) { ++calls; }, plain, 1.f, false, "sender");
    // The scheduler adds no count of its own, so the target must unschedule itself before it dies,
    // or the timer would be left with a dangling pointer.
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    director()->advance(3.f);  // no scene at all: still counts
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(scheduler->timersOf(plain).size(), 1u);
    EXPECT_EQ(scheduler->timersOf(plain)[0].timesExecuted, 3u);
    scheduler->unscheduleAllForTarget(plain);  // what such an object does in its destructor
    plain->release();
    director()->advance(2.f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(scheduler->timerCount(), 0u);
}

TEST_F(SchedulerTest, WorkFromOtherThreadsRunsOnTheMainThreadInTheNextFrame) {
    runScene();
    std::vector<int> seen;
    std::thread::id ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            director()->getScheduler()->performFunctionInMainThread([&, i] {
                seen.push_back(i);
                ranOn = std::this_thread::get_id();
            });
    });
    worker.join();
    EXPECT_TRUE(seen.empty());
    frames(1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(SchedulerTest, SchedulingOffTheMainThreadLogsAnEngineAssertion) {
    runScene();
    Node* target = Node::create();
    LogCapture capture;
    // The violation is logged and the worker goes on, so the test can join it and read the
    // message. The same call from the main thread must log no assertion.
    std::thread worker([&] { target->schedule([](float) {}, 1.f, "fromJava"); });
    worker.join();
    EXPECT_TRUE(capture.contains("Assert failed: Scheduler::schedule called off the main thread"));
    capture.clear();
    target->schedule([](float) {}, 1.f, "fromMain");
    EXPECT_TRUE(capture.texts(LogSink::Assert).empty());
}

TEST_F(SchedulerTest, CallbackThatRemovesItsOwnNodeFinishesSafely) {
    Scene* scene = runScene();
    Ticker* t = Ticker::create();
    scene->addChild(t);
    WeakRef<Ticker> weak(t);
    t->onTick = [](Ticker* self) {
        self->removeFromParent();  // the last count goes: the node dies once the call ends
        self->others = 99;         // still alive during its own call
    };
    t->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 0.1f);
    int keyedAfterRemoval = 0;
    Ticker* k = Ticker::create();
    scene->addChild(k);
    WeakRef<Ticker> weakK(k);
    k->schedule([k, &keyedAfterRemoval](float) {
        // With the parent's count gone the node has to be kept alive by the scheduler until the
        // call ends. Reading ticks on the next line would otherwise touch freed memory; it is
        // still 0, so the result is 1.
        k->removeFromParent();
        keyedAfterRemoval = k->ticks + 1;
    }, 0.1f, "close");
    AutoreleasePool::instance().drain();  // the parent holds the only count
    // At 0.1 s per call, half a second makes five calls due for each node.
    frames(1, 0.5f);  // several calls due: only the first runs, cleanup stops the rest
    EXPECT_FALSE(weak.alive());
    EXPECT_FALSE(weakK.alive());
    EXPECT_EQ(keyedAfterRemoval, 1);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

// A scene whose nodes run per-frame updates and interval timers, as the town's layer does,
// allocates nothing in its frames once they run: the scheduler walks its timers without
// copying its lists anew each frame.
TEST_F(SchedulerTest, FramesOfRunningTimersAllocateNothing) {
    Scene* scene = runScene();
    Ticker* a = Ticker::create();
    Ticker* b = Ticker::create();
    scene->addChild(a);
    scene->addChild(b);
    a->scheduleUpdate();
    a->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick), 0.1f);
    b->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::tick));
    b->schedule(VANTOR_SCHEDULE_SELECTOR(Ticker::other), 1.f);
    // Both make at most 125 ticks in the whole test, so a reserve of 200 means push_back doesn't
    // allocate while the heap is being counted.
    a->dts.reserve(200);  // what the tickers keep is not the scheduler's
    b->dts.reserve(200);
    // A few frames run uncounted first, so that storage set up on first use is already there.
    frames(5, kFrame);
    qmtest::heap::allocations = 0;
    qmtest::heap::counting = true;
    frames(120, kFrame);
    // Counting stops before the checks, whose own allocations would otherwise be included.
    qmtest::heap::counting = false;
    EXPECT_EQ(qmtest::heap::allocations.load(), 0u);
    // 5 + 120 frames, and a timer without an interval also runs in each of them. 125 frames are
    // 2.08 s, which holds two calls of the one-second timer.
    EXPECT_EQ(a->updates, 125);
    EXPECT_EQ(b->ticks, 125);
    EXPECT_EQ(b->others, 2);
}
