// Motion and pose files parsed once and shared between models: which loads get the same
// motion, that a queue never deletes a shared motion whatever its auto-delete says, that
// the last release lets go of it only once nothing plays it, and that what one play keeps
// (the entry's weight, the pose's last update and model) stays with each model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/M2DFileCache.h"
#include "framework/M2DPose.h"
#include "motion/Mesh2DMotion.h"
#include "motion/MotionQueueEnt.h"
#include "motion/MotionQueueManager.h"
#include "support/Runtime.h"
#include "support/TestClock.h"
#include "support/TestModel.h"
#include "util/UtMath.h"

using namespace mesh2d;
using mesh2d::framework::M2DFileCache;
using mesh2d::framework::M2DPose;
using testsupport::ManualClock;
using testsupport::TestModel;

namespace {

const std::string kWave = "$fadein=0\n$fadeout=0\nPARAM=0,10,20,30\n";
const std::string kNod = "$fadein=0\n$fadeout=0\nPARAM=5,5\n";

Mesh2DMotion* acquire(const std::string& text, int fadeIn, int fadeOut) {
    return M2DFileCache::acquireMotion(text.data(), static_cast<int>(text.size()), fadeIn, fadeOut);
}

}  // namespace

TEST(M2DFileCache, OneMotionPerBytesAndFades) {
    struct Case {
        const char* name;
        std::string text;
        int fadeIn, fadeOut;
        bool same;  // as the first acquisition of kWave with fades 300 / 200
    };
    const Case cases[] = {
        {"the same file and fades", kWave, 300, 200, true},
        {"another file", kNod, 300, 200, false},
        {"another fade-in", kWave, 0, 200, false},
        {"another fade-out", kWave, 300, 1000, false},
        {"the same bytes one shorter", kWave.substr(0, kWave.size() - 1), 300, 200, false},
    };
    const int before = M2DFileCache::motionCount();
    Mesh2DMotion* first = acquire(kWave, 300, 200);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isShared());
    EXPECT_TRUE(first->isLoop());
    EXPECT_EQ(first->getFadeIn(), 300);
    EXPECT_EQ(first->getFadeOut(), 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh2DMotion* m = acquire(c.text, c.fadeIn, c.fadeOut);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m == first, c.same);
        EXPECT_EQ(m->getFadeIn(), c.fadeIn);
        EXPECT_EQ(m->getFadeOut(), c.fadeOut);
        M2DFileCache::releaseMotion(m);
    }
    // Every acquisition above was released again: only the first is held.
    EXPECT_EQ(M2DFileCache::motionCount(), before + 1);
    M2DFileCache::releaseMotion(first);
    EXPECT_EQ(M2DFileCache::motionCount(), before);
    EXPECT_EQ(M2DFileCache::acquireMotion(nullptr, 0, 0, 0), nullptr);
}

TEST(M2DFileCache, AQueueNeverDeletesASharedMotion) {
    ManualClock clock;
    TestModel model;
    model.addParam("PARAM", -100, 100, 0);
    Mesh2DMotion* motion = acquire(kNod, 0, 0);
    ASSERT_NE(motion, nullptr);
    {
        MotionQueueManager queue;
        queue.startMotion(motion, true);  // auto-delete asked for
        queue.updateParam(model.model());
        EXPECT_EQ(model.param("PARAM"), 5);
        queue.stopAllMotions();  // the entry goes; the motion must stay
        queue.startMotion(motion, true);
    }  // and again with the queue
    model.setParam("PARAM", 0);
    MotionQueueManager queue;
    queue.startMotion(motion, false);
    queue.updateParam(model.model());  // (the sanitizer build catches a deleted motion here)
    EXPECT_EQ(model.param("PARAM"), 5);
    EXPECT_EQ(motion->getPlayingEntryCount(), 1);
    // The last release while an entry still plays it: it goes when that entry goes.
    M2DFileCache::releaseMotion(motion);
    clock.advance(16);
    model.setParam("PARAM", 0);
    queue.updateParam(model.model());
    EXPECT_EQ(model.param("PARAM"), 5);
    queue.stopAllMotions();  // deletes it now (the leak checker sees it otherwise)
}

TEST(M2DFileCache, EachModelKeepsItsOwnWeight) {
    ManualClock clock;
    const std::string text = "$fadein=1000\n$fadeout=0\nPARAM=10\n";
    Mesh2DMotion* motion = acquire(text, 1000, 0);
    Mesh2DMotion* again = acquire(text, 1000, 0);
    ASSERT_EQ(motion, again);
    TestModel early, late;
    early.addParam("PARAM", -100, 100, 0);
    late.addParam("PARAM", -100, 100, 0);
    MotionQueueManager earlyQueue, lateQueue;
    const int earlyNo = earlyQueue.startMotion(motion, false);
    earlyQueue.updateParam(early.model());
    clock.advance(500);  // the second model starts half a fade later
    const int lateNo = lateQueue.startMotion(motion, false);
    lateQueue.updateParam(late.model());
    clock.advance(250);
    early.setParam("PARAM", 0);
    late.setParam("PARAM", 0);
    earlyQueue.updateParam(early.model());
    lateQueue.updateParam(late.model());
    const float earlyWeight = UtMotion::getEasingSine(0.75f), lateWeight = UtMotion::getEasingSine(0.25f);
    ASSERT_NE(earlyQueue.getMotionQueueEnt(earlyNo), nullptr);
    ASSERT_NE(lateQueue.getMotionQueueEnt(lateNo), nullptr);
    EXPECT_NEAR(earlyQueue.getMotionQueueEnt(earlyNo)->getLastWeight(), earlyWeight, 1e-6);
    EXPECT_NEAR(lateQueue.getMotionQueueEnt(lateNo)->getLastWeight(), lateWeight, 1e-6);
    EXPECT_NEAR(early.param("PARAM"), 10 * earlyWeight, 1e-4);
    EXPECT_NEAR(late.param("PARAM"), 10 * lateWeight, 1e-4);
    M2DFileCache::releaseMotion(again);
    earlyQueue.stopAllMotions();
    lateQueue.stopAllMotions();
    M2DFileCache::releaseMotion(motion);
}

TEST(M2DFileCache, PosesOfOneFileFadeEachOnTheirOwn) {
    const std::string text =
        R"({"fade_in": 400, "parts_visible": [{"group": [{"id": "ARM_A", "link": ["HAND_A"]}, {"id": "ARM_B"}]}]})";
    ManualClock clock;
    // Two models switched to ARM_B at different times, each with a pose from the cache,
    // updated in turn every frame; beside each, a pose read on its own for a model of its
    // own, which the shared ones must follow exactly.
    struct Figure {
        TestModel model, alone;
        std::unique_ptr<M2DPose> pose, own;
        int switchFrame;
    };
    std::vector<std::unique_ptr<Figure>> figures;
    for (int switchFrame : {2, 9}) {
        auto f = std::make_unique<Figure>();
        for (TestModel* m : {&f->model, &f->alone}) {
            for (const char* id : {"ARM_A", "ARM_B", "HAND_A"}) m->addParts(id, 0.5f);
        }
        f->pose.reset(M2DFileCache::newPose(text.data(), static_cast<int>(text.size())));
        f->own.reset(M2DPose::load(text.data(), static_cast<int>(text.size())));
        f->switchFrame = switchFrame;
        figures.push_back(std::move(f));
    }
    EXPECT_EQ(figures[0]->pose->getFadeInMSec(), 400);
    ASSERT_EQ(figures[1]->pose->getParts().size(), 2u);
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(frame);
        clock.advance(50);
        for (auto& f : figures) {
            if (frame == f->switchFrame) {
                for (TestModel* m : {&f->model, &f->alone}) {
                    m->setParam("VISIBLE:ARM_A", 0);
                    m->setParam("VISIBLE:ARM_B", 1);
                }
            }
            f->pose->updateParam(f->model.model());
            f->own->updateParam(f->alone.model());
        }
        for (auto& f : figures) {
            for (const char* id : {"ARM_A", "ARM_B", "HAND_A"}) {
                EXPECT_EQ(f->model.partsOpacity(id), f->alone.partsOpacity(id)) << id;
            }
        }
    }
    // Both fades ran to the end, the later one too.
    for (auto& f : figures) EXPECT_EQ(f->model.partsOpacity("ARM_B"), 1.0f);
}
