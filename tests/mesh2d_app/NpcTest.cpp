// The non-player characters on a small town graph with a scripted random source: the
// connection map, the random walk's end, planning with the turn back, the timers, the
// fades at 60 frames a second, and a whole wander with its notices.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "2d/Scene.h"
#include "AvatarFixture.h"
#include "Tools/QelConsoleUtil.h"
#include "TownRecorder.h"
#include "base/Director.h"
#include "base/Log.h"
#include "mesh2d_app/Mesh2DAppNpcModel.h"
#include "support/GLRecorder.h"

using vantor::Vec2;

namespace {

constexpr int kNpc = 5;

// Answers in order; once they run out, the smallest allowed value. Every draw is noted.
struct ScriptedRandom {
    // Tests refill the two queues between steps. The answers are returned as they stand, without a
    // check against the requested range, so a script must fit the order of the draws.
    std::deque<int> ints;
    std::deque<float> floats;
    std::vector<std::pair<int, int>> intCalls;
    std::vector<std::pair<float, float>> floatCalls;
};

class NpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(avatar_fixture::writeAvatarModelSet(env.commonFolder()));
        // The character's finished textures are put straight into its folder, 5 / 10000 giving
        // group 0, so that it has a model without a composition run.
        const std::string dir = env.writable() + "Resources/Mesh2D/npc/0/" + std::to_string(kNpc) + "/";
        avatar_fixture::writeSolidPng(dir + "forward1.512/texture_00.png", 4, 4, {0, 255, 0, 255});
        avatar_fixture::writeSolidPng(dir + "back1.512/texture_00.png", 4, 4, {0, 128, 0, 255});
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
        town = TownRecorder::create();
        scene->addChild(town);
        // 4 - 0 - 1 - 2 - 3, and 5 stands alone.
        town->setGraph({{100, 100}, {300, 100}, {300, 300}, {500, 300}, {100, 500}, {600, 600}},
                       {{0, 1}, {1, 2}, {2, 3}, {0, 4}});
    }

    Mesh2DAppNpcModel* addNpc(int start, int steps, bool fade) {
        Mesh2DAppNpcModel* npc = Mesh2DAppNpcModel::create();
        // The source is set before the character joins the town and before setup, because the
        // timer intervals are drawn while it is being added and must come from the script too.
        npc->setRandomSource(
            [this](int lo, int hi) {
                // The range is noted before the answer is chosen, so draws that fall back to the
                // lowest value are recorded as well.
                random.intCalls.emplace_back(lo, hi);
                if (random.ints.empty()) return lo;
                const int v = random.ints.front();
                random.ints.pop_front();
                return v;
            },
            [this](float lo, float hi) {
                random.floatCalls.emplace_back(lo, hi);
                if (random.floats.empty()) return lo;
                const float v = random.floats.front();
                random.floats.pop_front();
                return v;
            });
        town->addChild(npc);
        npc->setup(kNpc, "forward1", steps, 0.35f, "TownLayer", fade);
        npc->setMotion("pause");
        // The index places the character on the graph and the point places it on the screen; both
        // are set here from the same start so that they agree.
        npc->setNowIndex(start);
        npc->setNowPoint(meshPoint(start));
        npc->setMatrix(0.35f);
        return npc;
    }

    // Follows a graph index through the town's own conversions: graph point, then image position,
    // then Mesh2D units. Tests compare with this instead of fixed coordinates.
    Vec2 meshPoint(int index) const {
        return town->convertFromLayerToMesh2D(town->getImagePosition(town->getIndexPoint(index)));
    }

    void frames(int n) {
        for (int k = 0; k < n; ++k) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
    }

    avatar_fixture::AvatarEnvironment env;
    vantor::Scene* scene = nullptr;
    TownRecorder* town = nullptr;
    ScriptedRandom random;
};

TEST_F(NpcTest, CreatedVisibleWithItsBaseColourOn) {
    Mesh2DAppNpcModel* npc = addNpc(0, 2, false);
    EXPECT_EQ(npc->getUserMasterId(), 0);
    EXPECT_EQ(npc->getUserName(), "");
    EXPECT_EQ(npc->getNpcCharaId(), kNpc);
    EXPECT_FALSE(npc->getIsDead());
    EXPECT_FALSE(npc->getIsMove());
    EXPECT_FLOAT_EQ(npc->getAlpha(), 1.f);
    EXPECT_TRUE(npc->hasModel()) << "textures from the character's folder under npc/";
    // It draws through the base colour: alpha in every channel.
    npc->setAlpha(0.5f);
    // Created after setup, so it records the calls of the one frame below and the last Uniform4f
    // belongs to that drawing.
    mesh2d::testsupport::GLRecorder gl;
    frames(1);
    const auto* colour = gl.last(mesh2d::testsupport::GLCall::Uniform4f);
    ASSERT_NE(colour, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour->f[i], 0.5f) << i;
}

TEST_F(NpcTest, ConnectionMapFromRepeatedPairs) {
    // The graph is replaced before the character is added, so that its map is built from these
    // pairs. The pair 0-1 given twice stays twice in both lists, which makes that neighbour twice
    // as likely in a walk that draws over the list.
    town->setGraph({{0, 0}, {1, 1}, {2, 2}}, {{0, 1}, {1, 2}, {0, 1}});
    Mesh2DAppNpcModel* npc = addNpc(0, 1, false);
    const auto& map = npc->getConnectionMap();
    ASSERT_EQ(map.size(), 3u);
    auto list = [&](int i) {
        std::vector<int> v;
        for (int x : map.at(i)) v.push_back(x);
        return v;
    };
    EXPECT_EQ(list(0), (std::vector<int>{1, 1}));
    EXPECT_EQ(list(1), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(list(2), (std::vector<int>{1}));
}

TEST_F(NpcTest, TargetIndexOfARandomWalk) {
    struct Case {
        const char* title;
        int steps;
        int start;
        std::vector<int> answers;  // hops, then a choice per hop
        std::pair<int, int> hopRange;
        int target;
    };
    // The first answer is the number of hops, drawn from 1 to the larger of steps and 1; each
    // later one is a position in the current point's connection list. For three hops from 0: the
    // list 1, 4 at position 0 gives 1, the list 0, 2 at position 1 gives 2, and the list 1, 3 at
    // position 1 gives 3.
    const std::vector<Case> cases = {
        {"steps 0 behave as 1", 0, 1, {1, 1}, {1, 1}, 2},
        {"steps -1 behave as 1", -1, 1, {1, 0}, {1, 1}, 0},
        {"three hops", 3, 0, {3, 0, 1, 1}, {1, 3}, 3},
        {"a hop may lead back", 2, 1, {2, 1, 0}, {1, 2}, 1},
        {"a point without connections ends the walk", 4, 5, {4}, {1, 4}, 5},
    };
    Mesh2DAppNpcModel* npc = addNpc(0, 1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The cases share one character, so its place and the noted draws, including those from
        // its creation, are reset before each walk.
        npc->setNowIndex(c.start);
        random.intCalls.clear();
        random.ints.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(npc->getTargetIndex(c.steps), c.target);
        ASSERT_FALSE(random.intCalls.empty());
        EXPECT_EQ(random.intCalls.front(), c.hopRange);
        // Each choice is drawn over the whole connection list of the point.
        for (size_t i = 1; i < random.intCalls.size(); ++i) EXPECT_EQ(random.intCalls[i].first, 0);
    }
}

TEST_F(NpcTest, PlanningAWalkAndTurningBack) {
    Mesh2DAppNpcModel* npc = addNpc(1, 1, false);
    auto indexes = [&] {
        std::vector<int> v;
        for (int x : npc->getTargetIndexList()) v.push_back(x);
        return v;
    };
    npc->npcModelMove(3);
    // The list starts with the point the character stands on, so progress index 1 is the first
    // point it walks toward.
    EXPECT_EQ(indexes(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(npc->isMoving());
    EXPECT_EQ(npc->getProgressIndex(), 1);
    // Each point in Mesh2D units from its screen place, its depth from the screen row.
    const QelVector<Vec2> points = npc->getTargetPointList();
    const QelVector<int> zorders = npc->getTargetZorderList();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(points.at(i), meshPoint(indexes()[i]));
        // The depth is 10000 minus the image row cut to a whole number, so a row of 300 would give
        // 9700 and a smaller row a larger depth.
        EXPECT_EQ(zorders.at(i), 10000 - static_cast<int>(town->getImagePosition(town->getIndexPoint(indexes()[i])).y));
    }
    frames(2);  // on the way from 1 to 2
    // The current index changes on arrival, not on departure: between 1 and 2 it is still 1, and
    // new routes are searched from there.
    ASSERT_EQ(npc->getNowIndex(), 1);
    // The new route from 1 goes on through 2: it carries on toward 2.
    npc->npcModelMove(3);
    EXPECT_EQ(indexes(), (std::vector<int>{1, 2, 3}));
    // The new route from 1 does not pass 2: it turns back to 1 first.
    npc->npcModelMove(4);
    // The route from 1 to 4 is 1, 0, 4. Since the character is already on its way to 2, that point
    // is put in front, and progress index 1 makes it walk back to 1 from where it is.
    EXPECT_EQ(indexes(), (std::vector<int>{2, 1, 0, 4}));
    EXPECT_EQ(npc->getProgressIndex(), 1);
    frames(200);
    EXPECT_FALSE(npc->isMoving());
    EXPECT_EQ(npc->getNowIndex(), 4);
    // Point 2 has no notice because it was never reached. The goal notice comes once, after the
    // move notice of the last point.
    EXPECT_EQ(town->notices, (std::vector<std::string>{"move 0 1", "move 0 0", "move 0 4", "goal 0 4"}));

    QelConsoleUtil::setVisibleLog(true);
    vantor::LogCapture log;
    npc->npcModelMove(5);  // unreachable
    npc->npcModelMove(4);  // already there
    // The town's route search logs its own lines around these.
    std::vector<std::string> walks;
    for (const std::string& line : log.texts(vantor::LogSink::Console))
        if (line == "route is not found") walks.push_back(line);
    EXPECT_EQ(walks, (std::vector<std::string>{"route is not found", "route is not found"}));
    EXPECT_FALSE(npc->isMoving());
    // This fixture has no TearDown to do it, so the test itself turns the static log switch off
    // again.
    QelConsoleUtil::setVisibleLog(false);
}

TEST_F(NpcTest, TimersDrawTheirIntervalsOnce) {
    random.floats = {4.5f, 11.f};
    Mesh2DAppNpcModel* npc = addNpc(0, 2, true);
    // The wander interval is drawn first, from 3 to 6, then the fade interval, from 10 to 12.
    // Scripts for the floats have to keep this order.
    EXPECT_EQ(random.floatCalls, (std::vector<std::pair<float, float>>{{3.f, 6.f}, {10.f, 12.f}}));
    EXPECT_FLOAT_EQ(npc->getAutoMoveInterval(), 4.5f);
    EXPECT_FLOAT_EQ(npc->getAppAndDelInterval(), 11.f);
    random.floatCalls.clear();
    addNpc(0, 2, false);
    // Without fades the second interval is not drawn at all. The script is used up by now, so this
    // character gets the lowest value, 3.
    EXPECT_EQ(random.floatCalls, (std::vector<std::pair<float, float>>{{3.f, 6.f}}));
}

TEST_F(NpcTest, FadesOutAndBackInAtSixtyFrames) {
    // The whole test runs for about two seconds of frames, so with intervals of 6 and 10 seconds
    // neither timer fires by itself and the direct calls below are the triggers.
    random.floats = {6.f, 10.f};
    Mesh2DAppNpcModel* npc = addNpc(5, 1, true);  // standing on a point without connections
    // Every draw of the wander timer says no (29 or less); the fade timer says yes (70).
    auto answerFadeOnly = [&] {
        random.ints.clear();
        for (int i = 0; i < 10; ++i) random.ints.push_back(i == 0 ? 70 : 1);
    };
    answerFadeOnly();
    npc->autoAppAndDel(0);
    int fadeFrames = 0;
    float previous = npc->getAlpha();
    while (!npc->getIsDead() && fadeFrames < 100) {
        frames(1);
        ++fadeFrames;
        // The step is not measured on the frame that ends the fade; there the bounds after the
        // loop apply.
        if (!npc->getIsDead()) {
            EXPECT_NEAR(previous - npc->getAlpha(), 0.025f, 1e-5);
        }
        previous = npc->getAlpha();
    }
    // A step of 0.025 needs 40 frames from 1 to 0. Rounding in the repeated subtraction can leave
    // a tiny rest above 0, which costs one frame more.
    EXPECT_GE(fadeFrames, 40);
    EXPECT_LE(fadeFrames, 41);
    EXPECT_LE(npc->getAlpha(), 0.f);
    EXPECT_GT(npc->getAlpha(), -0.03f) << "not clamped, only a step beyond";
    frames(30);
    EXPECT_TRUE(npc->getIsDead()) << "stays invisible until the next trigger";
    const float invisible = npc->getAlpha();
    // Exact equality is meant: the alpha must not move at all during the 30 frames of waiting.
    EXPECT_EQ(invisible, previous);

    answerFadeOnly();
    npc->autoAppAndDel(0);
    fadeFrames = 0;
    while (npc->getIsDead() && fadeFrames < 100) {
        frames(1);
        ++fadeFrames;
    }
    EXPECT_GE(fadeFrames, 40);
    // One frame more than on the way out, because the fade can start a whole step below 0, at
    // about -0.025, and then needs 41 steps before any rounding.
    EXPECT_LE(fadeFrames, 42);
    EXPECT_GE(npc->getAlpha(), 1.f);

    // 69 or less: nothing happens.
    random.ints = {69};
    npc->autoAppAndDel(0);
    frames(10);
    EXPECT_FALSE(npc->getIsDead());
}

TEST_F(NpcTest, WithoutFadesTheAlphaStaysOne) {
    // 100 is above both limits used in the other tests, 30 for a walk and 70 for a fade, so the
    // alpha stays at 1 because fades are off and not because a draw said no.
    random.ints.assign(2000, 100);
    Mesh2DAppNpcModel* npc = addNpc(0, 3, false);
    vantor::Director::getInstance()->advance(30.f);
    EXPECT_FLOAT_EQ(npc->getAlpha(), 1.f);
    EXPECT_FALSE(npc->getIsDead());
}

TEST_F(NpcTest, AWanderWithAScriptedSource) {
    // Wander every 3 s; each time: r = 100 (walk), 2 hops, first neighbours.
    random.floats = {3.f};
    Mesh2DAppNpcModel* npc = addNpc(0, 2, false);
    // The last two answers are list positions: 0 in the list 1, 4 of point 0 leads to 1, and 1 in
    // the list 0, 2 of point 1 leads to 2.
    random.ints = {30, 2, 0, 1};  // 30 > 29: walks 2 hops: 0 -> 1 -> 2
    // Stops just short of the 3 second interval; the next 0.2 seconds cross it, so the start of
    // the walk is tied to the timer.
    vantor::Director::getInstance()->advance(2.9f);
    EXPECT_FALSE(npc->isMoving());
    vantor::Director::getInstance()->advance(0.2f);
    EXPECT_TRUE(npc->isMoving());
    // Brings the clock to 5.6 seconds: long enough for both hops, yet before the second turn at 6.
    vantor::Director::getInstance()->advance(2.5f);
    EXPECT_FALSE(npc->isMoving());
    EXPECT_EQ(npc->getNowIndex(), 2);
    EXPECT_EQ(npc->getNowPoint(), meshPoint(2));
    EXPECT_EQ(town->notices, (std::vector<std::string>{"move 0 1", "move 0 2", "goal 0 2"}));
    // 29: the next turn stays.
    random.ints = {29};
    // Runs from 5.6 to 8.6 seconds and so crosses the turn at 6 but not the one at 9; the single
    // scripted answer is enough.
    vantor::Director::getInstance()->advance(3.f);
    EXPECT_FALSE(npc->isMoving());
    EXPECT_EQ(town->notices.size(), 3u);
}

}  // namespace
