#include <cmath>
#include <functional>

#include "EngineTestSupport.h"

using namespace vantor;
using namespace enginetest;

namespace {

const float kFrame = 1.f / 60.f;

// A game-style custom action: moves the anchor point by a distance.
class AnchorShift : public ActionInterval {
public:
    static AnchorShift* create(float duration, const Vec2& delta) {
        auto* a = new AnchorShift();
        a->delta_ = delta;
        return makeAction(a, a->initWithDuration(duration));
    }
    AnchorShift* clone() const override { return create(duration_, delta_); }
    AnchorShift* reverse() const override { return create(duration_, -delta_); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        start_ = target->getAnchorPoint();
    }
    void update(float t) override { getTarget()->setAnchorPoint(start_ + delta_ * t); }

private:
    Vec2 delta_, start_;
};

// A custom action without a reverse.
class OneWay : public ActionInterval {
public:
    static OneWay* create(float duration) {
        auto* a = new OneWay();
        return makeAction(a, a->initWithDuration(duration));
    }
    OneWay* clone() const override { return create(duration_); }
    void update(float) override {}
};

} // namespace

class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, FadeIsHalfDoneHalfWayAndCompletesInTheFirstStepThatReachesItsDuration) {
    node->runAction(FadeOut::create(0.15f));
    frames(2, 0.0375f);  // 0.075 s
    EXPECT_NEAR(node->getOpacity(), 127.5, 0.5);

    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(FadeOut::create(0.15f));
    frames(8);
    EXPECT_GT(other->getOpacity(), 0);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    frames(1);  // 9 x 1/60 = 0.15
    EXPECT_EQ(other->getOpacity(), 0);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, IntervalActionsLandExactlyOnTheirFinalState) {
    struct Case {
        const char* label;
        std::function<void(Node*)> prepare;
        std::function<Action*()> make;
        int framesBefore;  // frames of 0.07 s that leave it unfinished
        std::function<void(Node*)> checkFinal;
    };
    const Case cases[] = {
        {"move to", [](Node* n) { n->setPosition(0.1f, 0.2f); }, [] { return MoveTo::create(0.3f, Vec2(123.4f, 56.7f)); },
         4, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(123.4f, 56.7f)); }},
        {"move by", [](Node* n) { n->setPosition(10, 20); }, [] { return MoveBy::create(0.25f, Vec2(5, -7)); }, 3,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(15, 13)); }},
        {"scale to x, y", [](Node*) {}, [] { return ScaleTo::create(0.2f, 1.5f, 0.33f); }, 2,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.5f);
             EXPECT_EQ(n->getScaleY(), 0.33f);
         }},
        {"scale to uniform", [](Node* n) { n->setScale(0.f); }, [] { return ScaleTo::create(0.1f, 1.f); }, 1,
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.f); }},
        {"fade to", [](Node*) {}, [] { return FadeTo::create(0.2f, 40); }, 2,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 40); }},
        {"fade in", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.2f); }, 2,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"rotate by", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(0.2f, 45.f); }, 2,
         [](Node* n) { EXPECT_EQ(n->getRotation(), 55.f); }},
        {"rotate to goes the short way", [](Node*) {}, [] { return RotateTo::create(0.2f, 270.f); }, 2,
         [](Node* n) { EXPECT_EQ(n->getRotation(), -90.f); }},
        {"place", [](Node*) {}, [] { return Place::create(Vec2(7, 8)); }, 0,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Node* n = Node::create();
        scene->addChild(n);
        c.prepare(n);
        n->runAction(c.make());
        frames(c.framesBefore, 0.07f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        frames(1, 0.07f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        c.checkFinal(n);
    }
}

TEST_F(ActionTest, SequenceSplitsTimeExactlyAndRunsInstantsOfOneStepInOrder) {
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(100, 0)), MoveBy::create(0.1f, Vec2(0, 100)), nullptr));
    frames(1, 0.15f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_NEAR(node->getPositionY(), 50.f, 1e-3);  // the 0.05 s left over went to the second move
    frames(1, 0.05f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    std::vector<std::string> calls;
    auto call = [&](const char* name) { return CallFunc::create([&calls, name] { calls.push_back(name); }); };
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(Sequence::create(DelayTime::create(0.01f), call("a"), call("b"), DelayTime::create(0.f), call("c"),
                                      DelayTime::create(1.f), call("late")));
    frames(1, 0.05f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    // Duration 0 completes in its first step and its trailing call still runs.
    calls.clear();
    other->runAction(Sequence::create(MoveTo::create(0.f, Vec2(3, 4)), call("after zero"), nullptr));
    frames(1);
    EXPECT_EQ(other->getPosition(), Vec2(3, 4));
    EXPECT_EQ(calls, (std::vector<std::string>{"after zero"}));
}

TEST_F(ActionTest, RepeatCatchesUpWithinOneStep) {
    int ticks = 0;
    bool finished = false;
    node->runAction(Sequence::create(
        Repeat::create(Sequence::create(DelayTime::create(0.01f), CallFunc::create([&] { ++ticks; }), nullptr), 61),
        CallFunc::create([&] { finished = true; }), nullptr));
    frames(36);  // 0.6 s
    EXPECT_EQ(ticks, 60);
    EXPECT_FALSE(finished);
    frames(1);  // 0.617 s: the 61st cycle completes
    EXPECT_EQ(ticks, 61);
    EXPECT_TRUE(finished);

    int forever = 0;
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.01f), CallFunc::create([&] { ++forever; }), nullptr)));
    frames(60);
    EXPECT_EQ(forever, 100);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    other->stopAllActions();
    frames(10);
    EXPECT_EQ(forever, 100);

    // Repeat n restarts its inner action, which captures its start each cycle.
    Node* stepper = Node::create();
    scene->addChild(stepper);
    stepper->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(10, 0)), 3));
    frames(1, 0.25f);
    EXPECT_NEAR(stepper->getPositionX(), 25.f, 1e-3);
    frames(1, 0.25f);
    EXPECT_EQ(stepper->getPositionX(), 30.f);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestChild) {
    Spawn* spawn = Spawn::create(MoveBy::create(0.1f, Vec2(10, 0)), FadeOut::create(0.3f), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.3f);
    node->runAction(spawn);
    frames(1, 0.15f);
    EXPECT_EQ(node->getPositionX(), 10.f);
    EXPECT_NEAR(node->getOpacity(), 127, 1);
    frames(1, 0.15f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, EasingsBendProgressAndEndExactly) {
    struct Case {
        const char* label;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        float halfway;  // x at 0.5 s of a 1 s move from 0 to 100
    };
    const Case cases[] = {
        {"exponential in", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, 100.f / 32.f},
        {"exponential out", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, 100.f - 100.f / 32.f},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }, 100.f * std::sqrt(0.5f)},
        {"in-out rate 2", [](ActionInterval* a) { return EaseInOut::create(a, 2.f); }, 50.f},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, 100.f * 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); },
         100.f * (1.f - 0.25f * (2.70158f * 0.5f - 1.70158f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(c.wrap(MoveTo::create(1.f, Vec2(100, 0))));
        frames(1, 0.5f);
        EXPECT_NEAR(n->getPositionX(), c.halfway, 1e-3);
        frames(1, 0.5f);
        EXPECT_EQ(n->getPositionX(), 100.f);

        // A custom action wrapped the same way ends exactly too.
        Node* m = Node::create();
        scene->addChild(m);
        m->runAction(c.wrap(AnchorShift::create(0.2f, Vec2(1, 0.5f))));
        frames(12);
        EXPECT_EQ(m->getAnchorPoint(), Vec2(1, 0.5f));
    }
}

TEST_F(ActionTest, ReverseGivesTheOppositeActionOrNullWithAnAssertion) {
    node->setPosition(50, 50);
    MoveBy* there = MoveBy::create(0.2f, Vec2(30, -10));
    node->runAction(Sequence::create(there, there->reverse(), nullptr));
    frames(1, 0.2f);
    EXPECT_EQ(node->getPosition(), Vec2(80, 40));
    frames(1, 0.2f);
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));

    // An eased action reverses to the reversed inner action under the mirrored curve.
    auto* eased = EaseExponentialIn::create(AnchorShift::create(1.f, Vec2(0.5f, 0)));
    auto* back = dynamic_cast<EaseExponentialOut*>(eased->reverse());
    ASSERT_NE(back, nullptr);
    node->setAnchorPoint(Vec2(0.5f, 0));
    node->runAction(back);
    frames(1, 0.5f);
    EXPECT_NEAR(node->getAnchorPoint().x, 0.5f - 0.5f * (1.f - 1.f / 32.f), 1e-4);
    frames(1, 0.5f);
    EXPECT_EQ(node->getAnchorPoint(), Vec2::ZERO);
    EXPECT_NE(dynamic_cast<EaseBackOut*>(EaseBackIn::create(MoveBy::create(1, Vec2(1, 1)))->reverse()), nullptr);

    LogCapture capture;
    EXPECT_EQ(OneWay::create(1.f)->reverse(), nullptr);
    EXPECT_EQ(EaseSineOut::create(OneWay::create(1.f))->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(DelayTime::create(1.f), OneWay::create(1.f), nullptr)->reverse(), nullptr);
    EXPECT_EQ(capture.texts(LogSink::Assert).size(), 3u);
    EXPECT_TRUE(capture.contains("Assert failed: reverse() is not supported by this action"));
}

TEST_F(ActionTest, ActionsAreHeldUntilEntryPausedByRemovalAndStoppedByCleanup) {
    Node* loose = Node::create();
    loose->retain();
    loose->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    frames(60);
    EXPECT_EQ(loose->getPositionX(), 0.f);  // held: not running

    scene->addChild(loose);
    frames(15);  // 0.25 s after entry
    EXPECT_NEAR(loose->getPositionX(), 50.f, 1e-3);

    loose->removeFromParentAndCleanup(false);
    frames(60);
    EXPECT_NEAR(loose->getPositionX(), 50.f, 1e-3);  // paused, kept
    scene->addChild(loose);
    frames(15);
    EXPECT_EQ(loose->getPositionX(), 100.f);

    loose->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    frames(5);
    loose->removeFromParent();  // cleanup stops it for good
    const float stoppedAt = loose->getPositionX();
    scene->addChild(loose);
    frames(60);
    EXPECT_EQ(loose->getPositionX(), stoppedAt);
    EXPECT_EQ(loose->getNumberOfRunningActions(), 0u);
    loose->removeFromParent();
    loose->release();
}

TEST_F(ActionTest, ActionStartedInsideAFrameCountsFromTheNextFrame) {
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                         node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
                                     }),
                                     nullptr));
    frames(6);  // the call runs in frame 6
    EXPECT_EQ(node->getPositionX(), 0.f);
    frames(3);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3);
    frames(3);
    EXPECT_EQ(node->getPositionX(), 60.f);
}

TEST_F(ActionTest, ActionThatRemovesItsOwnNodeOrParentMidStepIsSafe) {
    // A popup: a holder with content; the content's close sequence removes the holder.
    Node* holder = Node::create();
    scene->addChild(holder);
    Node* content = Node::create();
    holder->addChild(content);
    WeakRef<Node> weakHolder(holder), weakContent(content);
    bool afterRemoval = false;
    content->runAction(Sequence::create(FadeOut::create(0.1f), CallFunc::create([holder] { holder->removeFromParent(); }),
                                        CallFunc::create([&] { afterRemoval = true; }), nullptr));
    content->runAction(MoveBy::create(1.f, Vec2(10, 0)));  // a second action of the same node
    int otherTicks = 0;
    Node* bystander = Node::create();
    scene->addChild(bystander);
    bystander->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(kFrame), CallFunc::create([&] { ++otherTicks; }), nullptr)));

    frames(6);
    EXPECT_FALSE(weakHolder.alive());
    EXPECT_FALSE(weakContent.alive());
    EXPECT_FALSE(afterRemoval);  // cleanup stopped the rest of the sequence
    EXPECT_EQ(otherTicks, 6);    // other nodes' actions went on in the same steps

    // A close sequence ending in remove-self cancels a second pending close.
    Node* popup = Node::create();
    scene->addChild(popup);
    WeakRef<Node> weakPopup(popup);
    int secondClose = 0;
    popup->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), nullptr));
    popup->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++secondClose; }), nullptr));
    frames(30);
    EXPECT_FALSE(weakPopup.alive());
    EXPECT_EQ(secondClose, 0);
}

TEST_F(ActionTest, CloneGivesAFreshActionOfTheSameKind) {
    Sequence* original =
        Sequence::create(EaseExponentialOut::create(MoveBy::create(0.2f, Vec2(10, 0))), DelayTime::create(0.1f), nullptr);
    Sequence* copy = original->clone();
    RefPtr<Sequence> keep(copy);  // read after the manager let go of it
    ASSERT_NE(copy, original);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.3f);
    node->runAction(original);
    Node* twin = Node::create();
    scene->addChild(twin);
    twin->runAction(copy);
    frames(1, 0.1f);
    EXPECT_EQ(node->getPosition(), twin->getPosition());
    EXPECT_FLOAT_EQ(copy->getElapsed(), 0.1f);
    EXPECT_EQ(copy->getTarget(), twin);
    frames(2, 0.1f);
    EXPECT_EQ(twin->getPositionX(), 10.f);
    EXPECT_EQ(copy->getTarget(), nullptr);  // stopped once done
}
