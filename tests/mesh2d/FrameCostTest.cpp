// What an animated model's frame may not cost: once running, a frame through the framework
// (a looping motion, an expression, the eye blink, hair physics, the pose, the update and
// the draw) allocates nothing, from the runtime's holders, its allocator or the heap, and
// looks no name up. And the identifiers the framework keeps resolve per model: one blink
// or binding driving models whose parameters lie at different indexes writes each model's
// own parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "Mesh2DModelOpenGL.h"
#include "framework/M2DExpressionMotion.h"
#include "framework/M2DEyeBlink.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DPhysics.h"
#include "framework/M2DPose.h"
#include "id/ID.h"
#include "memory/MemoryHolder.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "motion/Mesh2DMotion.h"
#include "physics/PhysicsHair.h"
#include "support/GLRecorder.h"
#include "support/ModelFixtures.h"
#include "support/Runtime.h"
#include "support/TestClock.h"

#include "../HeapCount.h"

using namespace mesh2d;
using namespace mesh2d::framework;
using namespace mesh2d::testsupport;

namespace {

// Everything a frame could allocate or look up, counted from construction.
class FrameCounters {
public:
    FrameCounters()
        : tmpBlocks(UtMemory::tmpMemoryHolderImpl->getMallocCount()),
          allocatorBlocks(allocator().allocations()),
          lookups(ID::getLookupCount()) {
        qmtest::heap::allocations = 0;
        qmtest::heap::counting = true;
    }
    ~FrameCounters() { qmtest::heap::counting = false; }

    unsigned long tmpBlocksTaken() const { return UtMemory::tmpMemoryHolderImpl->getMallocCount() - tmpBlocks; }
    size_t allocatorBlocksTaken() const { return allocator().allocations() - allocatorBlocks; }
    unsigned long heapBlocksTaken() const { return qmtest::heap::allocations.load(); }
    unsigned long nameLookups() const { return ID::getLookupCount() - lookups; }

private:
    unsigned long tmpBlocks;
    size_t allocatorBlocks;
    unsigned long lookups;
};

// A figure whose eyes, hair and two alternative arms move with the parameters the
// framework pieces write.
fixture::ModelDesc figure() {
    fixture::ModelDesc d;
    d.params = {{"PARAM_ANGLE_X", -30, 30, 0},     {"PARAM_EYE_L_OPEN", 0, 1, 1}, {"PARAM_EYE_R_OPEN", 0, 1, 1},
                {"PARAM_HAIR", -1, 1, 0},          {"PARAM_SMILE", 0, 1, 0}};
    auto head = affine("HEAD", "DST_BASE", fixture::AffineEntDesc{200, 200, 1, 1, 0});
    head->pivots.params.push_back({"PARAM_ANGLE_X", {-30, 30}});
    head->entries = {fixture::AffineEntDesc{190, 200, 1, 1, -10}, fixture::AffineEntDesc{210, 200, 1, 1, 10}};
    auto mesh = [](const std::string& id, const char* param) {
        auto m = quadMesh(id, "HEAD", -20, -20, 20, 20);
        m->pivots.params.push_back({param, {0, 1}});
        std::vector<float> shut = m->points[0];
        for (size_t i = 1; i < shut.size(); i += 2) shut[i] *= 0.2f;
        m->points = {shut, m->points[0]};
        m->drawOrders = {500, 500};
        m->opacities = {1, 1};
        return m;
    };
    d.parts = {{"PARTS_FACE", true, false, {head}, {mesh("EYE_L", "PARAM_EYE_L_OPEN"), mesh("EYE_R", "PARAM_EYE_R_OPEN"),
                                                   mesh("HAIR", "PARAM_HAIR"), mesh("MOUTH", "PARAM_SMILE")}},
               {"PARTS_ARM_A", true, false, {}, {quadMesh("ARM_A", "DST_BASE", 100, 100, 140, 200)}},
               {"PARTS_ARM_B", true, false, {}, {quadMesh("ARM_B", "DST_BASE", 100, 100, 140, 200)}}};
    return d;
}

const char kMotion[] =
    "$fps=30\nPARAM_ANGLE_X=-20,-10,0,10,20,10,0,-10\nVISIBLE:PARTS_ARM_A=1,1,1,1,0,0,0,0\n"
    "VISIBLE:PARTS_ARM_B=0,0,0,0,1,1,1,1\nPARAM_NOT_IN_THE_FILE=0,1\n";
const char kExpression[] =
    R"({"params": [{"id": "PARAM_SMILE", "calc": "set", "val": 1}, {"id": "PARAM_ANGLE_X", "val": 2},
                   {"id": "PARAM_HAIR", "calc": "mult", "val": 1.5, "def": 1}]})";
const char kPhysics[] = R"({"physics_hair": [{"setup": {"length": 0.5, "regist": 0.5, "mass": 1},
    "src": [{"id": "PARAM_ANGLE_X", "ptype": "x", "scale": 0.1, "weight": 0.5}],
    "targets": [{"id": "PARAM_HAIR", "ptype": "angle", "scale": 0.01, "weight": 1}]}]})";
const char kPose[] = R"({"parts_visible": [{"group": [{"id": "PARTS_ARM_A"}, {"id": "PARTS_ARM_B"}]}]})";

}  // namespace

TEST(FrameCost, ARunningFrameAllocatesNothingAndLooksNoNameUp) {
    ManualClock clock;
    GLRecorder gl;
    gl.setRecording(false);
    ModelPtr model = loadDesc(figure());
    ASSERT_NE(model, nullptr);
    model->setTexture(0, 1);
    model->saveParam();

    std::unique_ptr<Mesh2DMotion> motion(Mesh2DMotion::loadMotion(kMotion, static_cast<int>(sizeof kMotion - 1)));
    ASSERT_NE(motion, nullptr);
    motion->setLoop(true);
    std::unique_ptr<M2DExpressionMotion> expression(
        M2DExpressionMotion::loadJson(kExpression, static_cast<int>(sizeof kExpression - 1)));
    std::unique_ptr<M2DPhysics> physics(M2DPhysics::load(kPhysics, static_cast<int>(sizeof kPhysics - 1)));
    std::unique_ptr<M2DPose> pose(M2DPose::load(kPose, static_cast<int>(sizeof kPose - 1)));
    std::unique_ptr<M2DMotionManager> motions(new M2DMotionManager());
    std::unique_ptr<M2DMotionManager> expressions(new M2DMotionManager());
    M2DEyeBlink blink;
    motions->setMotion(motion.get(), false);
    expressions->startMotion(expression.get(), false);

    auto frame = [&] {
        clock.advance(70);
        model->loadParam();
        motions->updateParam(model.get());
        model->saveParam();
        expressions->updateParam(model.get());
        blink.setParam(model.get());
        physics->updateParam(model.get());
        pose->updateParam(model.get());
        model->update();
        model->draw();
    };
    // The first frames resolve what is kept (indexes, identifiers, parameters the model
    // lacked) and size the draw-order lists.
    for (int i = 0; i < 3; ++i) frame();

    int blinks = 0;
    {
        FrameCounters counters;
        int lastState = blink.getState();
        // 14 s: several blinks, loops of the motion and swaps of the arms.
        for (int i = 0; i < 200; ++i) {
            frame();
            if (blink.getState() == EyeBlinker::STATE_CLOSED && lastState != EyeBlinker::STATE_CLOSED) ++blinks;
            lastState = blink.getState();
        }
        EXPECT_EQ(counters.tmpBlocksTaken(), 0u);
        EXPECT_EQ(counters.allocatorBlocksTaken(), 0u);
        EXPECT_EQ(counters.heapBlocksTaken(), 0u);
        EXPECT_EQ(counters.nameLookups(), 0u);
    }
    EXPECT_GT(blinks, 0);
    EXPECT_GT(gl.total(), 0u);
    // The pieces did write: the smile is set by the expression, the arm shown by the pose.
    EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_SMILE"), 1.0f);
    EXPECT_NE(model->getPartsOpacity("PARTS_ARM_A"), model->getPartsOpacity("PARTS_ARM_B"));
}

// The frames in which a walking figure starts its next motion or turns to another facing
// (another model under the same pose) allocate nothing either, once the queue has held
// as many entries as it will at once and the pose has seen both models.
TEST(FrameCost, StartingMotionsAndTurningAllocateNothingOnceWarm) {
    ManualClock clock;
    GLRecorder gl;
    gl.setRecording(false);
    ModelPtr facings[2] = {loadDesc(figure()), loadDesc(figure())};
    for (ModelPtr& m : facings) {
        ASSERT_NE(m, nullptr);
        m->setTexture(0, 1);
        m->saveParam();
    }
    const char kPause[] = "$fadein=200\n$fadeout=300\nPARAM_ANGLE_X=0,1,0\n";
    std::unique_ptr<Mesh2DMotion> run(Mesh2DMotion::loadMotion(kMotion, static_cast<int>(sizeof kMotion - 1)));
    std::unique_ptr<Mesh2DMotion> pause(Mesh2DMotion::loadMotion(kPause, static_cast<int>(sizeof kPause - 1)));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(pause, nullptr);
    run->setLoop(true);
    pause->setLoop(true);
    std::unique_ptr<M2DPose> pose(M2DPose::load(kPose, static_cast<int>(sizeof kPose - 1)));
    M2DMotionManager motions;
    int shown = 0;
    // A leg of ten frames, then the other motion and the other facing, as a walk does.
    auto leg = [&](int n) {
        for (int legNo = 0; legNo < n; ++legNo) {
            motions.setMotion(legNo % 2 ? pause.get() : run.get(), false);
            shown = 1 - shown;
            Mesh2DModelOpenGL& model = *facings[shown];
            for (int i = 0; i < 10; ++i) {
                clock.advance(70);
                model.loadParam();
                motions.updateParam(&model);
                model.saveParam();
                pose->updateParam(&model);
                model.update();
                model.draw();
            }
        }
    };
    leg(6);
    FrameCounters counters;
    leg(40);
    EXPECT_EQ(counters.tmpBlocksTaken(), 0u);
    EXPECT_EQ(counters.allocatorBlocksTaken(), 0u);
    EXPECT_EQ(counters.heapBlocksTaken(), 0u);
    EXPECT_EQ(counters.nameLookups(), 0u);
    EXPECT_GT(gl.total(), 0u);
}

TEST(FrameCost, KeptIdentifiersResolvePerModel) {
    ManualClock clock;
    fixture::ModelDesc a, b;
    a.params = {{"PARAM_ANGLE_X", -30, 30, 0}, {"PARAM_EYE_L_OPEN", 0, 1, 1}, {"PARAM_EYE_R_OPEN", 0, 1, 1}};
    b.params = {{"PARAM_EYE_R_OPEN", 0, 1, 1}, {"PARAM_HAIR_TARGET", -1, 1, 0}, {"PARAM_EYE_L_OPEN", 0, 1, 1}};
    ModelPtr first = loadDesc(a), second = loadDesc(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // One blink for both: whatever it writes lands on each model's own eye parameters.
    M2DEyeBlink blink;
    blink.setParam(first.get());  // schedules the first blink, eyes open
    first->setParamFloat("PARAM_EYE_L_OPEN", 0.25f);
    second->setParamFloat("PARAM_EYE_R_OPEN", 0.25f);
    blink.setParam(second.get());
    blink.setParam(first.get());
    for (AMesh2DModel* m : {static_cast<AMesh2DModel*>(first.get()), static_cast<AMesh2DModel*>(second.get())}) {
        EXPECT_FLOAT_EQ(m->getParamFloat("PARAM_EYE_L_OPEN"), 1.0f);
        EXPECT_FLOAT_EQ(m->getParamFloat("PARAM_EYE_R_OPEN"), 1.0f);
    }
    EXPECT_FLOAT_EQ(first->getParamFloat("PARAM_ANGLE_X"), 0.0f);
    EXPECT_FLOAT_EQ(second->getParamFloat("PARAM_HAIR_TARGET"), 0.0f);

    // A binding's parameter that one model lacks is added to that model only, as the
    // by-name calls do, and the other model's parameter at that index stays untouched.
    PhysicsHair hair;
    hair.addTargetParam(PhysicsHair::TARGET_FROM_ANGLE, "PARAM_HAIR_TARGET", 1, 1);
    const int before = first->getModelContext()->getParamCount();
    hair.update(first.get(), 1000);  // starts the simulation, writes nothing
    hair.update(first.get(), 1016);
    hair.update(second.get(), 1032);
    EXPECT_EQ(first->getModelContext()->getParamCount(), before + 1);
    EXPECT_EQ(first->getModelContext()->getParamIndex(ParamID::getID("PARAM_HAIR_TARGET")), before);
    EXPECT_FLOAT_EQ(second->getParamFloat("PARAM_EYE_L_OPEN"), 1.0f);
    EXPECT_EQ(second->getModelContext()->getParamCount(), 3);
}
