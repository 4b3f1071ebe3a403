// The framework's expressions (both file formats) applied through a motion queue, its eye
// blink on the runtime's clock, and the physics settings file driving hair pendulums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/M2DExpressionMotion.h"
#include "framework/M2DEyeBlink.h"
#include "framework/M2DPhysics.h"
#include "motion/MotionQueueManager.h"
#include "physics/PhysicsHair.h"
#include "support/Runtime.h"
#include "support/TestClock.h"
#include "support/TestModel.h"
#include "type/LDMap.h"

using namespace mesh2d;
using namespace mesh2d::framework;
using testsupport::ManualClock;
using testsupport::TestModel;

namespace {

// Parses an expression from memory and takes ownership of it. The length is passed along, so the
// text is read by size. Text that is not JSON still gives an object, with no parameters.
std::unique_ptr<M2DExpressionMotion> expression(const std::string& text) {
    return std::unique_ptr<M2DExpressionMotion>(
        M2DExpressionMotion::loadJson(text.data(), static_cast<int>(text.size())));
}

// The same for a physics file: the caller owns the result, and unreadable text gives an object
// with an empty list.
std::unique_ptr<M2DPhysics> physics(const std::string& text) {
    return std::unique_ptr<M2DPhysics>(M2DPhysics::load(text.data(), static_cast<int>(text.size())));
}

// A file under the temporary folder, removed with the object.
struct TempFile {
    explicit TempFile(const std::string& text) {
        // mkstemp writes the generated name over the X characters, so the template must be a
        // writable array, and the path is copied from it after the call.
        char name[] = "/tmp/mesh2d_test_XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            // After a short write the path is emptied, so that the test fails on loading instead
            // of reading half a file.
            if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) path.clear();
            close(fd);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

// A motion that leaves the model alone and counts how many of its kind exist. The tests compare
// the count before and after a step to see exactly when the code under test deletes one, also when
// that happens through an AMotion pointer.
class CountedMotion : public AMotion {
public:
    CountedMotion() { ++live; }
    ~CountedMotion() override { --live; }
    void updateParamExe(AMesh2DModel*, int64_t, float, MotionQueueEnt*) override {}
    static int live;
};
int CountedMotion::live = 0;

}  // namespace

TEST(M2DExpressionMotion, CurrentFormat) {
    struct Case {
        const char* name;
        const char* text;
        // The fades are in milliseconds; 1000 is what a file gets when it gives none or gives
        // something that is not a number.
        int fadeIn, fadeOut;
        int type;
        float value;
    };
    const int SET = M2DExpressionMotion::TYPE_SET, ADD = M2DExpressionMotion::TYPE_ADD,
              MULT = M2DExpressionMotion::TYPE_MULT;
    // An add stores the value less the default, as in 0.75 - 0.25 = 0.5, and a mult stores the
    // value divided by it, as in 2 / 4 = 0.5. A zero default would divide by zero and is taken as
    // 1, so 2 stays 2. An unknown calc is handled as an add: 1 - 2 = -1. A fractional fade is cut,
    // 250.5 to 250.
    const Case cases[] = {
        {"mult over a zero default", R"({"params": [{"id": "P", "calc": "mult", "val": 2, "def": 0}]})", 1000, 1000,
         MULT, 2},
        {"mult over its default", R"({"params": [{"id": "P", "calc": "mult", "val": 2, "def": 4}]})", 1000, 1000, MULT,
         0.5f},
        {"mult without a default", R"({"params": [{"id": "P", "calc": "mult", "val": 3}]})", 1000, 1000, MULT, 3},
        {"add of the default", R"({"params": [{"id": "P", "calc": "add", "val": 0.5, "def": 0.5}]})", 1000, 1000, ADD,
         0},
        {"add without calc", R"({"params": [{"id": "P", "val": 0.75, "def": 0.25}]})", 1000, 1000, ADD, 0.5f},
        {"null calc", R"({"params": [{"id": "P", "calc": null, "val": 1}]})", 1000, 1000, ADD, 1},
        {"unknown calc", R"({"params": [{"id": "P", "calc": "pow", "val": 1, "def": 2}]})", 1000, 1000, ADD, -1},
        {"set ignores the default", R"({"params": [{"id": "P", "calc": "set", "val": 3, "def": 9}]})", 1000, 1000, SET,
         3},
        {"no value", R"({"params": [{"id": "P", "calc": "set"}]})", 1000, 1000, SET, 0},
        {"fades", R"({"fade_in": 300, "fade_out": 250.5, "params": [{"id": "P"}]})", 300, 250, ADD, 0},
        {"fades that are not numbers", R"({"fade_in": "x", "fade_out": null, "params": [{"id": "P"}]})", 1000, 1000,
         ADD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = expression(c.text);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getFadeIn(), c.fadeIn);
        EXPECT_EQ(e->getFadeOut(), c.fadeOut);
        ASSERT_EQ(e->getParams().size(), 1u);
        EXPECT_STREQ(e->getParams()[0].pid.c_str(), "P");
        EXPECT_EQ(e->getParams()[0].type, c.type);
        EXPECT_FLOAT_EQ(e->getParams()[0].value, c.value);
    }
    testsupport::LogCapture log;
    // Input without parameters, readable or not, gives an expression that does nothing rather than
    // null. Just the fade-out is compared, because one of these texts sets a fade-in of its own.
    for (const char* empty : {"{}", R"({"fade_in": 10})", "not json", ""}) {
        SCOPED_TRACE(empty);
        auto e = expression(empty);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->getParams().empty());
        EXPECT_EQ(e->getFadeOut(), 1000);
        EXPECT_EQ(e->getDurationMSec(), -1);  // no end of its own
    }
}

TEST(M2DExpressionMotion, AppliedThroughAQueue) {
    struct Case {
        float weight;
        float add, mult, set;
    };
    // At weight 0.5 an add gives 1 + 0.5 * 0.5 = 1.25, a mult moves its factor halfway from 1 to 2
    // and gives 4 * 1.5 = 6, and a set goes halfway from 1 to 5, which is 3.
    const Case cases[] = {{1, 1.5f, 8, 5}, {0.5f, 1.25f, 6, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        ManualClock clock;
        TestModel model;
        model.addParam("P_ADD", -10, 10, 1);
        model.addParam("P_MULT", -10, 10, 4);
        model.addParam("P_SET", -10, 10, 1);
        // With both fades at 0 the weight is in full effect at the very first update, so no time
        // has to pass on the clock.
        auto e = expression(R"({"fade_in": 0, "fade_out": 0, "params": [
            {"id": "P_ADD", "calc": "add", "val": 0.5},
            {"id": "P_MULT", "calc": "mult", "val": 2},
            {"id": "P_SET", "calc": "set", "val": 5}]})");
        e->setWeight(c.weight);
        // Declared after the expression and therefore destroyed before it. The false passed to
        // startMotion leaves ownership with the unique_ptr.
        MotionQueueManager queue;
        queue.startMotion(e.get(), false);
        queue.updateParam(model.model());
        EXPECT_FLOAT_EQ(model.param("P_ADD"), c.add);
        EXPECT_FLOAT_EQ(model.param("P_MULT"), c.mult);
        EXPECT_FLOAT_EQ(model.param("P_SET"), c.set);
    }
}

TEST(M2DExpressionMotion, OldFormat) {
    const std::string text = R"({
        "DEFAULT": {"PARAMS": {"PARAM_EYE": 1, "PARAM_MOUTH": 0}},
        "smile": {"FADE_IN": 200, "FADE_OUT": 300, "PARAMS": {"PARAM_EYE": 0.5, "PARAM_MOUTH": 1}},
        "angry": {"PARAMS": {"PARAM_BROW": -1}}})";
    const int liveBefore = CountedMotion::live;
    LDMap<LDString, AMotion*> map;
    map[LDString("smile")] = new CountedMotion();  // replaced, and so deleted
    M2DExpressionMotion::loadExpressionJsonV09(map, text.data(), static_cast<int>(text.size()));
    // The motion put under "smile" above is gone again. No queue was playing it, so the load could
    // delete it on the spot.
    EXPECT_EQ(CountedMotion::live, liveBefore);
    ASSERT_EQ(map.size(), 2);
    // DEFAULT supplies the base values for the others and does not become an expression itself.
    EXPECT_EQ(map.find(LDString("DEFAULT")), nullptr);

    auto* smile = static_cast<M2DExpressionMotion*>(*map.find(LDString("smile")));
    EXPECT_EQ(smile->getFadeIn(), 200);
    EXPECT_EQ(smile->getFadeOut(), 300);
    // Keys from the last to the first, each an add of the difference to the default.
    ASSERT_EQ(smile->getParams().size(), 2u);
    EXPECT_STREQ(smile->getParams()[0].pid.c_str(), "PARAM_MOUTH");
    EXPECT_FLOAT_EQ(smile->getParams()[0].value, 1);
    EXPECT_STREQ(smile->getParams()[1].pid.c_str(), "PARAM_EYE");
    // The file says 0.5 and DEFAULT says 1, so the stored difference is 0.5 - 1 = -0.5. The mouth
    // goes from 0 to 1 and stores 1.
    EXPECT_FLOAT_EQ(smile->getParams()[1].value, -0.5f);
    EXPECT_EQ(smile->getParams()[1].type, M2DExpressionMotion::TYPE_ADD);

    auto* angry = static_cast<M2DExpressionMotion*>(*map.find(LDString("angry")));
    EXPECT_EQ(angry->getFadeIn(), 1000);
    ASSERT_EQ(angry->getParams().size(), 1u);
    EXPECT_FLOAT_EQ(angry->getParams()[0].value, -1);  // no default: 0

    // The map holds plain pointers and does not delete them, so the motions the loader put there
    // have to be freed by hand.
    for (int i = 0; i < map.size(); ++i) delete map.pairAt(i).second;

    testsupport::LogCapture log;
    LDMap<LDString, AMotion*> none;
    // Unreadable text leaves the map as it was, here empty.
    M2DExpressionMotion::loadExpressionJsonV09(none, "garbage", 7);
    EXPECT_EQ(none.size(), 0);
}

// Reloading a file while its expression plays: the queues keep the old one until the last
// of them lets it go, however that happens, and it is deleted then (ASan sees any use after).
TEST(M2DExpressionMotion, AReplacedExpressionLivesUntilNoQueuePlaysIt) {
    const std::string text = R"({"smile": {"FADE_IN": 0, "FADE_OUT": 0, "PARAMS": {"PARAM_EYE": 1}}})";
    // The ways in which a queue can let go of a motion; each must trigger the postponed deletion.
    enum class End { Stop, NextExpressionFadesItOut, QueueDeleted };
    struct Case {
        const char* name;
        int queues;  // playing the old expression when the file is read again
        End end;
    };
    const Case cases[] = {
        {"not playing: deleted at once", 0, End::Stop},
        {"its queue stops", 1, End::Stop},
        {"the next expression fades it out", 1, End::NextExpressionFadesItOut},
        {"its queue is deleted", 1, End::QueueDeleted},
        {"two queues, both stop", 2, End::Stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        TestModel model;
        model.addParam("PARAM_EYE", -10, 10, 0);
        const int liveBefore = CountedMotion::live;
        LDMap<LDString, AMotion*> map;
        AMotion* old = new CountedMotion();
        // Without a fade-out the old motion is finished as soon as the next one has started and a
        // little time has passed, which the fading case below relies on.
        old->setFadeOut(0);
        map[LDString("smile")] = old;
        // Held by pointer so that one case can delete a single queue while the others go on.
        std::vector<std::unique_ptr<MotionQueueManager>> queues;
        for (int i = 0; i < c.queues; ++i) {
            queues.emplace_back(new MotionQueueManager());
            queues.back()->startMotion(old, false);
            // One update before the reload, so that the old motion is already running in this
            // queue when it gets replaced.
            queues.back()->updateParam(model.model());
        }
        // The motion itself counts the queue entries playing it, across several queues; this
        // number decides whether it can be deleted at once.
        EXPECT_EQ(old->getPlayingEntryCount(), c.queues);

        M2DExpressionMotion::loadExpressionJsonV09(map, text.data(), static_cast<int>(text.size()));
        AMotion* fresh = *map.find(LDString("smile"));
        EXPECT_NE(fresh, old);
        // With no queue the old motion is deleted during the load and the count is back at
        // liveBefore. With one or two queues it is out of the map but still alive, hence one more.
        EXPECT_EQ(CountedMotion::live, liveBefore + (c.queues > 0 ? 1 : 0));
        for (size_t i = 0; i < queues.size(); ++i) {
            MotionQueueManager* queue = queues[i].get();
            queue->updateParam(model.model());  // still plays the old one
            EXPECT_EQ(CountedMotion::live, liveBefore + 1);
            switch (c.end) {
                case End::Stop:
                    queue->stopAllMotions();
                    break;
                case End::NextExpressionFadesItOut:
                    queue->startMotion(fresh, false);
                    // Time has to move on from the start of the new expression, so that the old
                    // entry's fade-out of 0 is over by this update and the entry is removed.
                    clock.advance(16);
                    queue->updateParam(model.model());
                    EXPECT_EQ(queue->getEntryCount(), 1);  // only the new one left
                    break;
                case End::QueueDeleted:
                    // The raw pointer taken at the top of the loop is invalid from here on and
                    // must not be used again in this pass.
                    queues[i].reset();
                    break;
            }
            // Gone with the last queue that played it.
            EXPECT_EQ(CountedMotion::live, liveBefore + (i + 1 < queues.size() ? 1 : 0));
        }
        // The queues go first, because in the fading case one of them is still playing the new
        // expression that the next line deletes.
        queues.clear();
        for (int i = 0; i < map.size(); ++i) delete map.pairAt(i).second;
        EXPECT_EQ(CountedMotion::live, liveBefore);
    }
}

TEST(M2DExpressionMotion, LoadByPath) {
    TempFile file(R"({"fade_in": 40, "params": [{"id": "P", "val": 1}]})");
    std::unique_ptr<M2DExpressionMotion> e(M2DExpressionMotion::loadJson(LDString(file.path.c_str())));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getFadeIn(), 40);
    testsupport::LogCapture log;
    // A file that cannot be opened gives null and a message with its path, unlike unreadable text,
    // which gives an empty expression.
    EXPECT_EQ(M2DExpressionMotion::loadJson(LDString("/nonexistent/smile.exp.json")), nullptr);
    EXPECT_TRUE(log.contains("load file failed : file : /nonexistent/smile.exp.json @M2DExpressionMotion#loadJson()"))
        << log.text();
}

TEST(M2DEyeBlink, States) {
    ManualClock clock(70000);
    TestModel model;
    M2DEyeBlink blink;
    // A fixed seed makes the randomly chosen blink time the same on each run.
    srand48(11);
    blink.setParam(model.model());  // schedules the first blink, eyes open
    EXPECT_EQ(blink.getState(), M2DEyeBlink::STATE_INTERVAL);
    EXPECT_EQ(model.param("PARAM_EYE_L_OPEN"), 1);
    // The steps below are offsets from this time, so they hold whatever wait was drawn.
    const int64_t next = blink.getNextBlinkTime();
    struct Step {
        int64_t at;
        int state;
        float eye;
    };
    // Closing takes 100 ms, closed 50 and opening 150. The blink starts just after the scheduled
    // time, so offset 0 still waits and 1 begins to close. At 26, 25 of 100 ms have passed and the
    // eye is at 1 - 0.25 = 0.75. The later phases begin at 101, 151 and 301. Each row continues
    // from the state of the one before, so the order must stay.
    const Step steps[] = {
        {-100, M2DEyeBlink::STATE_INTERVAL, 1}, {0, M2DEyeBlink::STATE_INTERVAL, 1},
        {1, M2DEyeBlink::STATE_CLOSING, 1},     {26, M2DEyeBlink::STATE_CLOSING, 0.75f},
        {101, M2DEyeBlink::STATE_CLOSED, 0},    {140, M2DEyeBlink::STATE_CLOSED, 0},
        {151, M2DEyeBlink::STATE_OPENING, 0},   {301, M2DEyeBlink::STATE_INTERVAL, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock.set(next + s.at);
        blink.setParam(model.model());
        EXPECT_EQ(blink.getState(), s.state);
        EXPECT_NEAR(model.param("PARAM_EYE_L_OPEN"), s.eye, 1e-6);
        EXPECT_NEAR(model.param("PARAM_EYE_R_OPEN"), s.eye, 1e-6);
    }
    // Going back to the interval state has already drawn the time of the next blink, which must
    // not lie in the past.
    EXPECT_GE(blink.getNextBlinkTime(), clock.now());

    // Slower settings.
    M2DEyeBlink slow;
    // Durations for closing, closed and opening. Half of the 200 ms closing time puts the eye at 1
    // - 100 / 200 = 0.5.
    slow.setEyeMotion(200, 100, 400);
    slow.setParam(model.model());
    // The first setParam just schedules the blink; one millisecond past that time, the next call
    // enters the closing state and starts its clock.
    clock.set(slow.getNextBlinkTime() + 1);
    slow.setParam(model.model());
    clock.advance(100);
    slow.setParam(model.model());
    EXPECT_NEAR(model.param("PARAM_EYE_L_OPEN"), 0.5f, 1e-6);
}

TEST(M2DEyeBlink, WaitsAreSpreadEvenlyUnderTwiceTheInterval) {
    ManualClock clock(5000);
    M2DEyeBlink blink;
    srand48(3);
    double sum = 0;
    int64_t lowest = INT64_MAX, highest = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        // The manual clock stands still at 5000, so the difference is the pure random wait.
        const int64_t wait = blink.calcNextBlink() - clock.now();
        sum += static_cast<double>(wait);
        lowest = std::min(lowest, wait);
        highest = std::max(highest, wait);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LT(lowest, 50);
    EXPECT_LT(highest, 7999);
    EXPECT_GT(highest, 7900);
    // The interval is 4000, and waits spread evenly from 0 to just under 2 * 4000 - 1 average
    // about 4000. Over 4000 draws the mean strays by roughly 37 ms, so 150 leaves ample room while
    // a lopsided spread would still fail.
    EXPECT_NEAR(sum / n, 4000, 150);
    blink.setInterval(100);
    // The bound follows the setting: 2 * 100 - 1 = 199.
    for (int i = 0; i < 100; ++i) EXPECT_LT(blink.calcNextBlink() - clock.now(), 199);
}

TEST(M2DPhysics, FileIntoSimulations) {
    // Has to exist before the file is loaded, because the messages counted at the end are logged
    // while loading.
    testsupport::LogCapture log;
    auto p = physics(R"({"physics_hair": [
        {"setup": {"length": 0.4, "regist": 0.7, "mass": 0.2},
         "src": [{"id": "PARAM_ANGLE_X", "ptype": "x", "scale": 0.1, "weight": 0.5},
                 {"id": "PARAM_ANGLE_Y", "ptype": "y", "scale": 0.2, "weight": 0.6},
                 {"id": "PARAM_ANGLE_Z", "ptype": "angle", "scale": 0.3, "weight": 0.7},
                 {"id": "PARAM_ODD", "ptype": "z", "scale": 1, "weight": 1}],
         "targets": [{"id": "PARAM_HAIR", "ptype": "angle", "scale": 0.5, "weight": 1},
                     {"id": "PARAM_HAIR_V", "ptype": "angle_v", "scale": 0.01, "weight": 0.5}]},
        {"src": [{"id": "PARAM_B"}], "targets": [{"id": "PARAM_C", "ptype": "speed"}]}]})");
    const auto& list = p->getPhysicsList();
    ASSERT_EQ(list.size(), 2u);
    // Refers into the list owned by p, which therefore has to outlive it.
    PhysicsHair& a = *list[0];
    EXPECT_FLOAT_EQ(a.getBaseLengthM(), 0.4f);
    EXPECT_FLOAT_EQ(a.getAirResistance(), 0.7f);
    EXPECT_FLOAT_EQ(a.getPhysicsPoint2().mass, 0.2f);
    ASSERT_EQ(a.getSrcCount(), 4);
    // The fourth source has the unknown kind "z". It is kept and becomes an x source, so a bad
    // entry does not shift the numbering of the rest.
    const PhysicsHair::Src kinds[] = {PhysicsHair::SRC_TO_X, PhysicsHair::SRC_TO_Y, PhysicsHair::SRC_TO_G_ANGLE,
                                      PhysicsHair::SRC_TO_X};
    // getSrc returns a more general type without the kind, hence the cast.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<PhysicsSrc*>(a.getSrc(i))->getKind(), kinds[i]) << i;
    EXPECT_STREQ(a.getSrc(2)->getParamName(), "PARAM_ANGLE_Z");
    EXPECT_FLOAT_EQ(a.getSrc(1)->getScale(), 0.2f);
    EXPECT_FLOAT_EQ(a.getSrc(1)->getWeight(), 0.6f);
    ASSERT_EQ(a.getTargetCount(), 2);
    EXPECT_EQ(static_cast<PhysicsTarget*>(a.getTarget(1))->getKind(), PhysicsHair::TARGET_FROM_ANGLE_V);
    EXPECT_FLOAT_EQ(a.getTarget(1)->getScale(), 0.01f);

    PhysicsHair& b = *list[1];  // absent numbers read as 0, unknown kinds as the first kind
    EXPECT_EQ(b.getBaseLengthM(), 0);
    EXPECT_EQ(b.getSrc(0)->getScale(), 0);
    EXPECT_EQ(static_cast<PhysicsSrc*>(b.getSrc(0))->getKind(), PhysicsHair::SRC_TO_X);
    EXPECT_EQ(static_cast<PhysicsTarget*>(b.getTarget(0))->getKind(), PhysicsHair::TARGET_FROM_ANGLE);

    // "z" and the absent "ptype" of the second entry report the source message, "speed"
    // the target message, once each.
    size_t src = 0, target = 0;
    for (const std::string& line : log.lines()) {
        if (line.find("Invalid parameter:PhysicsHair.Src") != std::string::npos) ++src;
        if (line.find("Invalid parameter:PhysicsHair.Target") != std::string::npos) ++target;
    }
    EXPECT_EQ(src, 2u);
    EXPECT_EQ(target, 1u);

    for (const char* empty : {"{}", "nonsense", ""}) EXPECT_TRUE(physics(empty)->getPhysicsList().empty()) << empty;
}

TEST(M2DPhysics, LoadByPath) {
    TempFile file(R"({"physics_hair": [{"setup": {"length": 0.3, "regist": 0.5, "mass": 0.1}}]})");
    std::unique_ptr<M2DPhysics> p(M2DPhysics::load(LDString(file.path.c_str())));
    ASSERT_NE(p, nullptr);
    // An entry with a setup but no sources and no targets still makes a simulation.
    EXPECT_EQ(p->getPhysicsList().size(), 1u);
    testsupport::LogCapture log;
    EXPECT_EQ(M2DPhysics::load(LDString("/nonexistent/hair.physics.json")), nullptr);
    EXPECT_TRUE(log.contains("load file failed : file : /nonexistent/hair.physics.json @M2DPhysics#load()"))
        << log.text();
}

TEST(M2DPhysics, HairSettlesToRestAfterTheHeadTurned) {
    ManualClock clock;
    TestModel model;
    model.addParam("PARAM_ANGLE_X", -30, 30, 0);
    model.addParam("PARAM_HAIR", -30, 30, 0);
    auto p = physics(R"({"physics_hair": [{"setup": {"length": 0.3, "regist": 0.5, "mass": 0.1},
        "src": [{"id": "PARAM_ANGLE_X", "ptype": "x", "scale": 0.01, "weight": 1}],
        "targets": [{"id": "PARAM_HAIR", "ptype": "angle", "scale": 0.5, "weight": 1}]}]})");
    clock.advance(1);  // the simulations take time 0 as "not started"
    // This update starts the simulation with the head at 0, so the turn that follows counts as a
    // movement and not as the starting position.
    p->updateParam(model.model());
    model.setParam("PARAM_ANGLE_X", 20);
    float largest = 0;
    // 600 steps of 33 ms are nearly 20 seconds of simulated time, enough for the swing to die
    // down. The angle stays at 20 throughout, so the hair answers to the head's movement and not
    // to where it ends up.
    for (int i = 0; i < 600; ++i) {
        clock.advance(33);
        p->updateParam(model.model());
        // The peak is tracked along the way, because the final value alone would look the same if
        // the hair had not moved at all.
        largest = std::fmax(largest, std::fabs(model.param("PARAM_HAIR")));
    }
    EXPECT_GT(largest, 2.f);  // the hair swung
    EXPECT_NEAR(model.param("PARAM_HAIR"), 0, 0.05f);  // and hangs straight again
}
