// The framework's motion manager: priorities and reservations, and the base motion that
// restarts once its entry has ended.
#include <gtest/gtest.h>

#include "framework/M2DMotionManager.h"
#include "motion/AMotion.h"
#include "motion/MotionQueueEnt.h"
#include "support/Runtime.h"
#include "support/TestClock.h"

using namespace mesh2d;
using mesh2d::framework::M2DMotionManager;
using testsupport::ManualClock;

namespace {

// A motion without an end of its own that counts how often it was applied.
class PlainMotion : public AMotion {
public:
    explicit PlainMotion(int fadeOut = 0, int duration = -1) : duration(duration) {
        setFadeIn(0);
        setFadeOut(fadeOut);
        ++live;
    }
    ~PlainMotion() override { --live; }
    int getDurationMSec() override { return duration; }
    void updateParamExe(AMesh2DModel*, int64_t, float, MotionQueueEnt*) override { ++applied; }
    int duration;
    int applied = 0;
    static int live;
};
int PlainMotion::live = 0;

// The very first entry of the process (number 0) is never restarted; tests of the restart
// must not get it, whatever ran before them in the process.
void skipEntryZero() {
    if (MotionQueueEnt::static_motionQueueEntNo == 0) MotionQueueEnt::static_motionQueueEntNo = 1;
}

}  // namespace

TEST(M2DMotionManager, PrioritiesAndReservations) {
    ManualClock clock;
    M2DMotionManager manager;
    EXPECT_EQ(manager.getCurrentPriority(), 0);
    EXPECT_EQ(manager.getReservePriority(), 0);
    manager.startMotionPrio(new PlainMotion(), true, 2);
    EXPECT_EQ(manager.getCurrentPriority(), 2);

    struct Step {
        int priority;
        bool granted;
    };
    const Step steps[] = {{1, false}, {2, false}, {3, true}, {3, false}, {4, true}, {4, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.priority);
        EXPECT_EQ(manager.reserveMotion(s.priority), s.granted);
    }
    EXPECT_EQ(manager.getReservePriority(), 4);

    // Starting at another priority leaves the reservation; starting at its priority uses it.
    manager.startMotionPrio(new PlainMotion(), true, 3);
    EXPECT_EQ(manager.getReservePriority(), 4);
    EXPECT_EQ(manager.getCurrentPriority(), 3);
    manager.startMotionPrio(new PlainMotion(), true, 4);
    EXPECT_EQ(manager.getReservePriority(), 0);
    EXPECT_EQ(manager.getCurrentPriority(), 4);
    EXPECT_FALSE(manager.reserveMotion(4));
    manager.setReservePriority(1);  // no test
    EXPECT_EQ(manager.getReservePriority(), 1);
    EXPECT_EQ(manager.startMotionPrio(nullptr, false, 5), -1);
    EXPECT_EQ(manager.getCurrentPriority(), 5);
}

TEST(M2DMotionManager, EmptiedQueueResetsThePriority) {
    ManualClock clock;
    M2DMotionManager manager;
    manager.startMotionPrio(new PlainMotion(0, 100), true, 3);
    manager.updateParam(nullptr);
    EXPECT_EQ(manager.getCurrentPriority(), 3);
    clock.advance(101);
    EXPECT_TRUE(manager.updateParam(nullptr));  // applied once more, then ended
    EXPECT_EQ(manager.getEntryCount(), 0);
    EXPECT_EQ(manager.getCurrentPriority(), 0);
    EXPECT_TRUE(manager.reserveMotion(1));
}

TEST(M2DMotionManager, BaseMotionRestartsAfterItsEntryEnded) {
    ManualClock clock;
    skipEntryZero();
    M2DMotionManager manager;
    PlainMotion idle(300);
    const int first = manager.setMotion(&idle, false);
    ASSERT_GT(first, 0);
    EXPECT_EQ(manager.getBaseMotion(), &idle);
    manager.updateParam(nullptr);
    clock.advance(100);
    PlainMotion* wave = new PlainMotion(200);
    const int waveNo = manager.startMotionPrio(wave, true, 2);
    EXPECT_EQ(manager.getMotionQueueEnt(first)->getEndTimeMSec(), clock.now() + 300);

    // While idle fades out (up to and including its end time), nothing restarts.
    for (int i = 0; i < 4; ++i) {
        manager.updateParam(nullptr);
        EXPECT_EQ(manager.getBaseMotionEntNo(), first);
        clock.advance(100);
    }
    // The first update after the fade-out is over appends idle again and starts wave's fade-out.
    manager.updateParam(nullptr);
    const int second = manager.getBaseMotionEntNo();
    EXPECT_GT(second, waveNo);
    EXPECT_EQ(manager.getMotionQueueEnt(first), nullptr);
    ASSERT_NE(manager.getMotionQueueEnt(second), nullptr);
    EXPECT_EQ(manager.getMotionQueueEnt(second)->getMotion(), &idle);
    EXPECT_FALSE(manager.getMotionQueueEnt(second)->isAutoDelete());
    EXPECT_EQ(manager.getMotionQueueEnt(waveNo)->getEndTimeMSec(), clock.now() + 200);
    EXPECT_EQ(manager.getEntryCount(), 2);
    EXPECT_EQ(manager.getCurrentPriority(), 2);  // something still plays

    // A looping base motion whose entry never ends is not restarted.
    for (int i = 0; i < 10; ++i) {
        clock.advance(100);
        manager.updateParam(nullptr);
    }
    EXPECT_EQ(manager.getBaseMotionEntNo(), second);
    EXPECT_EQ(manager.getEntryCount(), 1);
}

TEST(M2DMotionManager, SettingTheSameBaseMotionTwice) {
    ManualClock clock;
    skipEntryZero();
    M2DMotionManager manager;
    PlainMotion idle(100);
    const int a = manager.setMotion(&idle, false);
    const int b = manager.setMotion(&idle, false);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(manager.getEntryCount(), 2);
    manager.updateParam(nullptr);
    clock.advance(101);
    manager.updateParam(nullptr);  // the first entry ends; it is not the base entry any more
    EXPECT_EQ(manager.getEntryCount(), 1);
    EXPECT_EQ(manager.getBaseMotionEntNo(), b);
}

TEST(M2DMotionManager, TheProcesssFirstEntryRestartsAndANullMotionDoesNot) {
    ManualClock clock;
    const int saved = MotionQueueEnt::static_motionQueueEntNo;
    MotionQueueEnt::static_motionQueueEntNo = 0;
    {
        // Entry numbers start at 1, so the very first base motion of the process is not
        // mistaken for "no base motion" and falls back like every later one.
        M2DMotionManager manager;
        PlainMotion idle(0, 50);
        EXPECT_EQ(manager.setMotion(&idle, false), 1);
        manager.updateParam(nullptr);
        clock.advance(51);
        manager.updateParam(nullptr);
        EXPECT_EQ(manager.getBaseMotionEntNo(), 2);
        ASSERT_NE(manager.getMotionQueueEnt(2), nullptr);
        EXPECT_EQ(manager.getMotionQueueEnt(2)->getMotion(), &idle);
    }
    MotionQueueEnt::static_motionQueueEntNo = saved + 2;
    {
        M2DMotionManager manager;
        EXPECT_EQ(manager.setMotion(nullptr, false), -1);
        EXPECT_EQ(manager.getBaseMotionEntNo(), -1);
        manager.updateParam(nullptr);
        EXPECT_EQ(manager.getEntryCount(), 0);
    }
}

TEST(M2DMotionManager, AutoDeletedBaseMotionIsRefused) {
    ManualClock clock;
    skipEntryZero();
    testsupport::LogCapture log;
    const int liveBefore = PlainMotion::live;
    M2DMotionManager manager;
    PlainMotion idle(100, 50);
    const int base = manager.setMotion(&idle, false);
    PlainMotion* owned = new PlainMotion(100, 50);
    EXPECT_EQ(manager.setMotion(owned, true), -1);
    EXPECT_TRUE(log.contains("M2DMotionManager::setMotion() refused")) << log.text();
    // Nothing was started or faded, and the earlier base motion stays.
    EXPECT_EQ(manager.getEntryCount(), 1);
    EXPECT_EQ(manager.getMotionQueueEnt(base)->getEndTimeMSec(), -1);
    EXPECT_EQ(manager.getBaseMotion(), &idle);
    EXPECT_EQ(manager.getBaseMotionEntNo(), base);
    // The refused motion is still the caller's; the restart keeps using the kept one.
    EXPECT_EQ(PlainMotion::live, liveBefore + 2);
    manager.updateParam(nullptr);
    clock.advance(51);
    manager.updateParam(nullptr);
    EXPECT_NE(manager.getBaseMotionEntNo(), base);
    EXPECT_EQ(manager.getMotionQueueEnt(manager.getBaseMotionEntNo())->getMotion(), &idle);
    delete owned;
}
