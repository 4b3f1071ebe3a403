/*
 * Drives the director one frame at a time and compares the order of what happened with an expected
 * list. Probe scenes, layers and nodes write to the fixture's shared log, as do the timers, hooks
 * and queued calls that the tests add. A first scene enters at once, while a replacement waits for
 * the next main loop call, so the tests clear the log between steps to see what a given frame did.
 * The remaining tests read window sizes, the model-view stack, the time steps and the purge hooks
 * straight from the director.
 */
#include <algorithm>

#include "EngineTestSupport.h"

using namespace vantor;
using namespace enginetest;

namespace {
// The same length as the default of frames(), so single main loop calls and frames() add up on one
// clock.
const float kFrame = 1.f / 60.f;

// A scene holding one probe layer, as the game's createScene builds them.
ProbeScene* probeScene(const std::string& name, Events* log) {
    // The scene comes back autoreleased, so it has to reach the director before the pool is next
    // drained.
    ProbeScene* scene = ProbeScene::create(name, log);
    scene->addChild(ProbeLayer::create(name + ".layer", log));
    return scene;
}
} // namespace

using DirectorTest = EngineTest;

TEST_F(DirectorTest, RunWithSceneEntersAtOnceThenFinishes) {
    director()->runWithScene(probeScene("A", &log));
    // No frame has run yet: both rounds finish inside the call, and the scene comes before its
    // layer in each.
    EXPECT_EQ(log, (Events{"enter:A", "enter:A.layer", "finish:A", "finish:A.layer"}));
    EXPECT_TRUE(director()->getRunningScene()->isRunning());
}

TEST_F(DirectorTest, ImmediateReplaceSwitchesAtTheStartOfTheNextFrame) {
    ProbeScene* a = probeScene("A", &log);
    director()->runWithScene(a);
    // Watches the scene without adding a count, so it cannot keep alive what it checks.
    WeakRef<Scene> weakA(a);
    log.clear();

    ProbeScene* b = probeScene("B", &log);
    director()->replaceScene(b);
    EXPECT_TRUE(log.empty());  // never inside the caller's stack
    EXPECT_EQ(director()->getRunningScene(), a);

    director()->mainLoop(kFrame);
    // The old scene leaves completely before the new one enters, and the new one is already drawn
    // in that same frame.
    EXPECT_EQ(log, (Events{"exit:A", "exit:A.layer", "enter:B", "enter:B.layer", "finish:B", "finish:B.layer",
                           "draw:B", "draw:B.layer"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_FALSE(weakA.alive());  // released once it exited and was cleaned up
}

TEST_F(DirectorTest, FadeReplaceEntersAtStartShowsNewSceneAtHalfAndFinishesAfterOneSecond) {
    ProbeScene* a = probeScene("A", &log);
    director()->runWithScene(a);
    int oldSceneTicks = 0;
    // An interval of 0 fires once a frame, so the counter shows how long the old scene is still
    // updated.
    a->schedule([&](float) { ++oldSceneTicks; }, 0.f, "tick");
    ProbeScene* b = probeScene("B", &log);
    log.clear();

    director()->replaceScene(TransitionFade::create(1.0f, b));
    director()->mainLoop(kFrame);
    // The new scene has entered but not finished, and the old one has not exited. Both run, yet
    // the old one alone is drawn in the first half.
    EXPECT_EQ(log, (Events{"enter:B", "enter:B.layer", "draw:A", "draw:A.layer"}));
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());

    log.clear();
    frames(29);  // 0.5 s of fade: the new scene is drawn from here on
    EXPECT_EQ(log.back(), "draw:B.layer");
    // During the fade the running scene is the transition itself, neither of the two scenes it
    // joins.
    auto* fade = dynamic_cast<TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    // One below full is accepted, because thirty added steps of 1/60 may not land exactly on the
    // half.
    EXPECT_GE(fade->getFadeOpacity(), 254);

    log.clear();
    // With the 1 + 29 frames before, this makes 60 frames of 1/60 s.
    frames(30);  // 1.0 s: time has run out, the hand-over waits for the next frame
    EXPECT_EQ(std::count(log.begin(), log.end(), "finish:B"), 0);
    EXPECT_TRUE(a->isRunning());
    EXPECT_GT(oldSceneTicks, 50);  // the old scene kept running during the fade

    log.clear();
    director()->mainLoop(kFrame);
    EXPECT_EQ(log, (Events{"exit:A", "exit:A.layer", "finish:B", "finish:B.layer", "draw:B", "draw:B.layer"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_FALSE(director()->isInTransition());
    // Taken after the hand-over, so a timer that outlived its scene would raise the count in the
    // next five frames.
    const int ticksAtExit = oldSceneTicks;
    frames(5);
    EXPECT_EQ(oldSceneTicks, ticksAtExit);  // cleaned up
}

TEST_F(DirectorTest, ReplaceDuringAFadeEndsBothItsScenes) {
    director()->runWithScene(probeScene("A", &log));
    director()->replaceScene(TransitionFade::create(1.0f, probeScene("B", &log)));
    frames(10);
    log.clear();
    director()->replaceScene(probeScene("C", &log));
    director()->mainLoop(kFrame);
    // Ten frames in, both scenes of the fade are running, so both have to exit before the new one
    // enters. The second one leaves without ever getting its finish call.
    EXPECT_EQ(log, (Events{"exit:A", "exit:A.layer", "exit:B", "exit:B.layer", "enter:C", "enter:C.layer",
                           "finish:C", "finish:C.layer", "draw:C", "draw:C.layer"}));
    // More than the 60 frames of the whole fade, so a hand-over still pending would have shown by
    // now.
    frames(70);  // the abandoned fade never hands over
    EXPECT_EQ(director()->getRunningScene()->getName(), "C");
}

TEST_F(DirectorTest, FrameRunsItsPhasesInOrder) {
    Scene* scene = runScene();
    auto* node = ProbeNode::create("node", &log);
    scene->addChild(node);
    node->schedule([&](float) { log.push_back("timer"); }, 0.f, "timer");
    struct UpdateNode : Node {
        Events* log;
        void update(float) override { log->push_back("update"); }
    };
    auto* updater = new UpdateNode();
    updater->log = &log;
    updater->autorelease();
    scene->addChild(updater);
    updater->scheduleUpdate();
    // The fixture's address is the key under which the step and the hook are removed again below.
    director()->addFrameStep(this, [&](float) { log.push_back("frame step"); });
    director()->addPostDrawHook(this, [&] { log.push_back("post draw"); });
    MainThreadQueue::instance().post([&] { log.push_back("hand-over"); });
    struct Doomed : Ref {
        Events* log;
        // The pool holds the last count on this object, so its destructor marks the moment the
        // pool is drained.
        ~Doomed() override { log->push_back("autorelease"); }
    };
    auto* doomed = new Doomed();
    doomed->log = &log;
    doomed->autorelease();

    // Drops the enter line written when the probe joined the running scene.
    log.clear();
    director()->mainLoop(kFrame);
    EXPECT_EQ(log, (Events{"hand-over", "update", "timer", "frame step", "draw:node", "post draw", "autorelease"}));

    log.clear();
    director()->removeFrameStep(this);
    director()->removePostDrawHook(this);
    director()->stopAnimation();
    director()->mainLoop(kFrame);
    EXPECT_TRUE(log.empty());  // stopped: no frame at all
    director()->startAnimation();
    director()->mainLoop(kFrame);
    // The queued call and the autoreleased object happen once, and the step and hook were removed,
    // so just the update, the timer and the draw return.
    EXPECT_EQ(log, (Events{"update", "timer", "draw:node"}));
}

TEST_F(DirectorTest, WindowMetricsFollowTheFixedHeightPolicy) {
    struct Case {
        float frameW, frameH, winW;
    };
    // The window height stays 1280 and the width is frame width * 1280 / frame height: 1080 * 1280
    // / 1920 = 720, and 640 * 1280 / 960 = 853.33.
    const Case cases[] = {{720, 1280, 720}, {960, 1280, 960}, {640, 1280, 640}, {1080, 1920, 720}, {640, 960, 853.3333f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameW);
        director()->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_HEIGHT);
        director()->setFrameSize(c.frameW, c.frameH);
        EXPECT_NEAR(director()->getWinSize().width, c.winW, 1e-3);
        EXPECT_EQ(director()->getWinSize().height, 1280.f);
        EXPECT_EQ(director()->getVisibleSize(), director()->getWinSize());
        EXPECT_EQ(director()->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_EQ(Layer::create()->getContentSize(), director()->getWinSize());
    }
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.f / 60.f);
    director()->setDisplayStats(false);
    EXPECT_FALSE(director()->isDisplayStats());
}

TEST_F(DirectorTest, DrawHookSeesItsTransformOnTopOfTheModelViewStack) {
    struct Reader : Node {
        Mat4 seenTop, seenArg;
        size_t depth = 0;
        void draw(Renderer*, const Mat4& transform, uint32_t) override {
            seenArg = transform;
            seenTop = Director::getInstance()->getModelViewMatrix();
            depth = Director::getInstance()->getModelViewDepth();
        }
    };
    Scene* scene = runScene();
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    scene->addChild(parent);
    auto* reader = new Reader();
    reader->autorelease();
    reader->setPosition(5, 6);
    reader->setScale(2.f);
    parent->addChild(reader);
    director()->mainLoop(kFrame);
    // The point (1, 1) is scaled to (2, 2), moved by (5, 6) to (7, 8), then by the parent to (107,
    // 208).
    Vec2 p = reader->seenTop.transformPoint(Vec2(1, 1));
    EXPECT_FLOAT_EQ(p.x, 107.f);
    EXPECT_FLOAT_EQ(p.y, 208.f);
    EXPECT_EQ(reader->seenTop.transformPoint(Vec2(1, 1)), reader->seenArg.transformPoint(Vec2(1, 1)));
    EXPECT_EQ(reader->depth, 4u);  // base, scene, parent, reader
    // After the frame just the base is left, so the pushes and pops of the visit balance.
    EXPECT_EQ(director()->getModelViewDepth(), 1u);
}

TEST_F(DirectorTest, AdvanceLandsOnTheRequestedTimeAndPurgeRunsHooks) {
    runScene();
    float total = 0.f;
    // The address of a local serves as a unique key.
    director()->addFrameStep(&total, [&](float dt) { total += dt; });
    EXPECT_EQ(director()->advance(0.15f), 9);
    EXPECT_EQ(director()->advance(0.105f, 0.05f), 3);  // 0.05, 0.05, 0.005
    EXPECT_NEAR(total, 0.255f, 1e-5);
    // The last step is cut short to land on the requested time, and the delta time reports that
    // short step.
    EXPECT_NEAR(director()->getDeltaTime(), 0.005f, 1e-6);

    int purged = 0;
    director()->addPurgeCachedDataHook(&purged, [&] { ++purged; });
    director()->addPurgeCachedDataHook(&purged, [&] { purged += 10; });  // same key replaces
    director()->purgeCachedData();
    EXPECT_EQ(purged, 10);
}
