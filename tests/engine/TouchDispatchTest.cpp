// Touch dispatch: listener order over tree shapes and global z, claims and swallowing,
// changes during dispatch, node life, multi-touch, the all-at-once kind, transitions.
#include <functional>
#include <map>

#include "EngineTestSupport.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "input/TouchInjector.h"

using namespace vantor;
using namespace enginetest;

namespace {

// The helpers build named nodes and listeners that write one line per call into the shared log,
// and the tests compare that log with the expected order. Touches come from the injector and run
// through the director's dispatcher.
class TouchDispatchTest : public EngineTest {
protected:
    // Fetched anew on each use: several tests reset the director midway, and a stored pointer
    // could belong to the old one.
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // The node comes back without a parent. A test that needs it to outlast its time in a tree
    // holds it in a RefPtr.
    Node* node(const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        return n;
    }

    /// A one-by-one listener on n that logs "<name>:began" etc. and claims per `claim`.
    EventListenerTouchOneByOne* listen(Node* n, bool claim = false, bool swallow = false,
                                       const std::string& label = "") {
        // The name is copied into the callbacks, so renaming the node later does not change the
        // log. A label tells apart two listeners on the same node.
        const std::string name = label.empty() ? n->getName() : label;
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            // The return value is the claim: without it the listener gets no moved, ended or
            // cancelled for this touch.
            log.push_back(name + ":began" + idSuffix(t));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) { log.push_back(name + ":moved" + idSuffix(t)); };
        l->onTouchEnded = [this, name](Touch* t, Event*) { log.push_back(name + ":ended" + idSuffix(t)); };
        l->onTouchCancelled = [this, name](Touch* t, Event*) { log.push_back(name + ":cancelled" + idSuffix(t)); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }

    /// What freshStack builds.
    struct Stack {
        // The tree holds these nodes, so the pointers are good only until the director is reset or
        // a case takes the node out.
        Scene* scene;
        Node* bottom;
        Node* middle;
        Node* top;
    };

    /// A fresh director running a scene that holds "bottom", then a node named middleName, then
    /// "top": beside the other two on the scene, or inside the middle one when nested.
    Stack freshStack(const std::string& middleName, bool nested) {
        // Drops the scene and the listeners of the previous case, which would otherwise write into
        // this one's log.
        Director::resetInstance();
        // Values in braces are evaluated from left to right, so the scene is running before the
        // nodes are made.
        Stack s{runScene(), node("bottom"), node(middleName), node("top")};
        s.scene->addChild(s.bottom);
        s.scene->addChild(s.middle);
        (nested ? s.middle : static_cast<Node*>(s.scene))->addChild(s.top);
        return s;
    }

    // Finger 0 gets no suffix, so logs of a single touch stay short; finger 2 gives "top:began#2".
    static std::string idSuffix(Touch* t) { return t->getId() == 0 ? "" : "#" + std::to_string(t->getId()); }

    // Taps once and returns the names that saw the began, in call order. It empties the log first,
    // so earlier lines are lost. Lines such as ":ended" from claiming listeners are left out, and
    // the length check keeps the subtraction from wrapping below zero.
    std::vector<std::string> beganOrder() {
        log.clear();
        touch.tap(Vec2(10, 10));
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.size() > 6 && line.compare(line.size() - 6, 6, ":began") == 0)
                out.push_back(line.substr(0, line.size() - 6));
        return out;
    }

    // Keeps the fingers' state between calls, so a touch that was begun should also be ended
    // before the next case.
    TouchInjector touch;
};

// One node of a test tree. A parent has to stand earlier in the list than its children, because it
// is looked up by name when the child is added.
struct NodeSpec {
    const char* name;
    const char* parent;  // "" = the scene
    int z;
    float globalZ;
};

// A tree with the order in which its listeners are asked, the topmost first.
struct OrderCase {
    const char* title;
    std::vector<NodeSpec> nodes;
    std::vector<std::string> expected;
};

} // namespace

TEST_F(TouchDispatchTest, SceneGraphOrderIsReverseDrawOrderWithGlobalZFirst) {
    // The expected order is the draw order read backwards. In the nested case a2 has z -3 and
    // draws before its parent, so drawing goes P, a2, a, a1, b and touches go b, a1, a, a2, P.
    // Global z is compared before the tree: "deep" has local z -5 but global z 2 and comes first,
    // while "under" has local z 6 but global z -1 and comes last.
    const std::vector<OrderCase> cases = {
        {"later siblings before earlier, children before parent",
         {{"P", "", 0, 0}, {"a", "P", 0, 0}, {"b", "P", 0, 0}},
         {"b", "a", "P"}},
        {"a child with z < 0 comes after its parent",
         {{"P", "", 0, 0}, {"neg", "P", -1, 0}, {"pos", "P", 1, 0}, {"zero", "P", 0, 0}},
         {"pos", "zero", "P", "neg"}},
        {"local z before arrival",
         {{"P", "", 0, 0}, {"high", "P", 2, 0}, {"low", "P", 1, 0}},
         {"high", "low", "P"}},
        {"nested subtrees",
         {{"P", "", 0, 0}, {"a", "P", 0, 0}, {"a1", "a", 0, 0}, {"a2", "a", -3, 0}, {"b", "P", 0, 0}},
         {"b", "a1", "a", "a2", "P"}},
        {"screen layer with a popup above it",
         {{"screen", "", 0, 0}, {"row", "screen", 0, 0}, {"popup", "", 1000, 0}, {"ok", "popup", 1, 0}},
         {"ok", "popup", "row", "screen"}},
        {"higher global z first, whatever the tree",
         {{"P", "", 0, 0}, {"deep", "P", -5, 2.f}, {"top", "P", 5, 0}, {"under", "P", 6, -1.f}},
         {"deep", "top", "P", "under"}},
        {"global z +inf and -inf are accepted",
         {{"a", "", 0, -INFINITY}, {"b", "", 0, 0}, {"c", "", -1, INFINITY}},
         {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from an empty director, since names and listeners repeat from case to
        // case.
        Director::resetInstance();
        Scene* scene = runScene();
        std::map<std::string, Node*> made;
        for (const auto& spec : c.nodes) {
            Node* n = node(spec.name);
            n->setGlobalZOrder(spec.globalZ);
            // at() throws when the parent has not been made yet, so a wrongly ordered list fails
            // loudly.
            Node* parent = std::string(spec.parent).empty() ? scene : made.at(spec.parent);
            parent->addChild(n, spec.z);
            made[spec.name] = n;
            // Listeners are added in list order and claim nothing, so the tap reaches each of
            // them. In the first case they arrive as P, a, b and are asked as b, a, P, so it is
            // the tree that decides and not the registration.
            listen(n);
        }
        EXPECT_EQ(beganOrder(), c.expected);
    }
}

// The order is taken from the tree as it is at the time of the touch, so a change of z between two
// taps shows in the second.
TEST_F(TouchDispatchTest, OrderFollowsRuntimeReorderAndIgnoresVisibilityAndScale) {
    Scene* scene = runScene();
    Node* a = node("a");
    Node* b = node("b");
    scene->addChild(a);
    scene->addChild(b);
    listen(a);
    listen(b);
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"b", "a"}));

    a->setLocalZOrder(3);  // a now draws last, so it is touched first
    // Hidden and zero-sized nodes are still asked. A listener that should ignore touches in such a
    // state has to check that itself.
    b->setVisible(false);
    a->setScale(0.f);
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"a", "b"}));

    // A hidden parent does not hide its children's listeners either.
    Node* hidden = node("hidden");
    hidden->setVisible(false);
    Node* inside = node("inside");
    hidden->addChild(inside);
    // With z 10 this subtree is above a, which has 3, so the inner node is asked first although
    // its parent is hidden.
    scene->addChild(hidden, 10);
    listen(inside);
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"inside", "a", "b"}));
}

// Mixes fixed priorities with listeners bound to a node. Both of the node's listeners are called,
// in the order they were added.
TEST_F(TouchDispatchTest, SeveralListenersOnOneNodeAndFixedPriorities) {
    Scene* scene = runScene();
    Node* n = node("n");
    scene->addChild(n);
    listen(n, false, false, "first");
    listen(n, false, false, "second");

    // Adds a listener that belongs to no node and logs under the given name without claiming, so
    // the ones after it are still asked.
    auto fixed = [this](int priority, const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event* e) {
            // A fixed listener has no node, so the event carries no target while it is called.
            EXPECT_EQ(e->getCurrentTarget(), nullptr);
            log.push_back(name + ":began");
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
    };
    fixed(100, "p100");
    fixed(-5, "m5");
    fixed(1, "p1");
    fixed(-10, "m10");
    fixed(100, "p100b");
    {
        LogCapture capture;
        fixed(0, "zero");  // priority 0 belongs to the scene graph: refused
        EXPECT_TRUE(capture.contains("Assert failed"));
    }
    // Negative priorities come before the scene graph and positive ones after it, smaller numbers
    // first. The two with 100 keep the order in which they were added, and "zero" is missing
    // because it was refused.
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"m10", "m5", "first", "second", "p1", "p100", "p100b"}));
}

// Claiming and swallowing are separate: the claim brings a listener the later phases, and
// swallowing hides the touch from those below, but only together with a claim.
TEST_F(TouchDispatchTest, ClaimsAndSwallowing) {
    struct Case {
        const char* title;
        bool topClaims, topSwallows, middleClaims, bottomClaims;
        std::vector<std::string> expected;
    };
    // In the second row middle and bottom would claim too, but their names never appear, because
    // the swallowed began does not reach them. In the last row top and bottom both claim and then
    // share each later phase, top first.
    const std::vector<Case> cases = {
        {"nobody claims: everyone sees began, nobody the rest",
         false, false, false, false,
         {"top:began", "middle:began", "bottom:began"}},
        {"a claiming swallowing listener ends the began dispatch",
         true, true, true, true,
         {"top:began", "top:moved", "top:ended"}},
        {"swallowing without claiming passes the touch on",
         false, true, false, true,
         {"top:began", "middle:began", "bottom:began", "bottom:moved", "bottom:ended"}},
        {"claiming without swallowing lets lower listeners see it; follow-ups to claimers in order",
         true, false, false, true,
         {"top:began", "middle:began", "bottom:began", "top:moved", "bottom:moved", "top:ended",
          "bottom:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Stack s = freshStack("middle", false);
        listen(s.bottom, c.bottomClaims);
        listen(s.middle, c.middleClaims);
        listen(s.top, c.topClaims, c.topSwallows);
        log.clear();
        // The drag has a single step, so each claimer gets exactly one moved before the ended.
        touch.drag(Vec2(1, 1), Vec2(5, 5), 1);
        EXPECT_EQ(log, c.expected);
        // A touch is tracked from began to ended even when nobody claims it, so the count must
        // return to zero in each row.
        EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
    }
}

// A listener changes the tree or the dispatcher from inside its own callback. The touch must go on
// for the listener below, and the changed one must get no further calls.
TEST_F(TouchDispatchTest, ChangesInsideCallbacksAreSafe) {
    // What the top listener does in its callback; each value has a branch in act below.
    enum class Change { RemoveListener, RemoveNode, RemoveParent, DisableOwnListener, AddListener };
    struct Case {
        const char* title;
        Change change;
        // With false, the change is made in the first moved call, so one moved of the top listener
        // is still logged.
        bool inBegan;  // else in moved
        std::vector<std::string> expected;
    };
    // The top listener is gone after its began. Although it returned true, it gets neither the two
    // moves nor the end, while bottom gets all of them.
    const std::vector<std::string> afterBegan = {"top:began", "bottom:began", "bottom:moved", "bottom:moved",
                                                 "bottom:ended"};
    // The first move still reaches bottom after top was taken out during that same move.
    const std::vector<std::string> afterFirstMove = {"top:began",    "bottom:began", "top:moved",
                                                     "bottom:moved", "bottom:moved", "bottom:ended"};
    const std::vector<Case> cases = {
        {"removes its own listener in began", Change::RemoveListener, true, afterBegan},
        {"removes its node in began", Change::RemoveNode, true, afterBegan},
        {"removes its node's parent in began", Change::RemoveParent, true, afterBegan},
        {"removes its node in moved", Change::RemoveNode, false, afterFirstMove},
        {"removes its node's parent in moved", Change::RemoveParent, false, afterFirstMove},
        {"disables its listener in moved: no more calls", Change::DisableOwnListener, false, afterFirstMove},
        {"a listener added during began does not get that touch", Change::AddListener, true,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:moved", "bottom:moved", "top:ended",
          "bottom:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Nested, so top sits inside the holder and leaves with it, while bottom is a child of the
        // scene and stays.
        Stack s = freshStack("holder", true);
        // Bottom claims but nothing swallows, so it records the whole touch and shows that the
        // dispatch went on.
        listen(s.bottom, true);

        auto* l = EventListenerTouchOneByOne::create();
        // c and s are held by reference and last only for this pass of the loop, so the touches
        // have to be sent before it ends.
        auto act = [&, l]() {
            switch (c.change) {
            case Change::RemoveListener: dispatcher()->removeEventListener(l); break;
            case Change::RemoveNode: s.top->removeFromParent(); break;
            case Change::RemoveParent: s.middle->removeFromParent(); break;
            case Change::DisableOwnListener: l->setEnabled(false); break;
            // The new node has z 5 and would be asked first if the order were rebuilt during the
            // dispatch. It claims, so any call would show up as a "late" line, and none is
            // expected.
            case Change::AddListener: {
                Node* late = node("late");
                s.scene->addChild(late, 5);
                listen(late, true);
                break;
            }
            }
        };
        l->onTouchBegan = [&, act](Touch*, Event* e) {
            EXPECT_EQ(e->getCurrentTarget(), s.top);
            log.push_back("top:began");
            if (c.inBegan) act();
            // The callback still claims after its listener or node was removed. This claim must
            // not bring the removed listener back for the later phases.
            return true;
        };
        l->onTouchMoved = [&, act](Touch*, Event*) {
            log.push_back("top:moved");
            // Runs on each move that arrives, but after the first one the listener gets no more,
            // so the change is made once.
            if (!c.inBegan) act();
        };
        l->onTouchEnded = [&](Touch*, Event*) { log.push_back("top:ended"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, s.top);

        log.clear();
        touch.began(Vec2(1, 1));
        touch.moved(Vec2(2, 2));
        touch.moved(Vec2(3, 3));
        touch.ended(Vec2(3, 3));
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TouchDispatchTest, ListenersFollowTheLifeOfTheirNode) {
    Scene* scene = runScene();

    // Registered before the node is in the scene (as in init): silent until entry.
    RefPtr<Node> waiting(node("waiting"));
    // The RefPtr above keeps the node alive while it is outside the tree, which happens twice
    // below.
    listen(waiting.get(), true);
    EXPECT_EQ(beganOrder(), std::vector<std::string>{});
    scene->addChild(waiting.get());
    EXPECT_EQ(beganOrder(), std::vector<std::string>{"waiting"});

    // Removal without cleanup keeps the listener for the next entry.
    waiting->removeFromParentAndCleanup(false);
    // The listener is kept but paused, so nothing is logged until the node enters again.
    EXPECT_EQ(beganOrder(), std::vector<std::string>{});
    scene->addChild(waiting.get());
    EXPECT_EQ(beganOrder(), std::vector<std::string>{"waiting"});

    // Removal with cleanup ends it for good.
    waiting->removeFromParent();
    scene->addChild(waiting.get());
    // The node is back in the scene, but the removal with cleanup dropped its listener, so it
    // would have to be registered anew.
    EXPECT_EQ(beganOrder(), std::vector<std::string>{});
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);

    // A node's destruction unregisters its listeners.
    {
        RefPtr<Node> shortLived(node("short"));
        listen(shortLived.get());
        EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
    }
    // The count is checked only after a frame has run, so a reference that is given up at the end
    // of a frame does not keep the node alive.
    frames(1);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);

    // A node running outside the running scene's tree is not reached.
    Scene* other = Scene::create();
    Node* elsewhere = node("elsewhere");
    other->addChild(elsewhere);
    // Entered by hand, so the node is running although the director shows another scene. Being
    // active is not enough: the dispatcher looks at the running scene's tree.
    other->onEnter();
    listen(elsewhere);
    EXPECT_EQ(beganOrder(), std::vector<std::string>{});
    // Undoes the onEnter above, so that the scene is not destroyed while it still counts as
    // running.
    other->onExit();
}

TEST_F(TouchDispatchTest, MultiTouchIdsAndTouchData) {
    Scene* scene = runScene();
    Node* n = node("n");
    scene->addChild(n);
    std::vector<std::string> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event* e) {
        auto* te = static_cast<EventTouch*>(e);
        EXPECT_EQ(te->getEventCode(), EventTouch::EventCode::Began);
        // A one-by-one listener's event carries just its own touch, even while other fingers are
        // down.
        EXPECT_EQ(te->getTouches(), std::vector<Touch*>{t});
        // At began there is no earlier position, so the previous one equals the current one and
        // the delta is zero.
        EXPECT_EQ(t->getPreviousLocation(), t->getLocation());
        EXPECT_EQ(t->getDelta(), Vec2::ZERO);
        seen.push_back("began" + std::to_string(t->getId()));
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back("moved" + std::to_string(t->getId()));
        // Finger 1 goes from 100, 200 to 130, 300, so the delta is 30, 100. View coordinates have
        // y pointing down from a height of 1280, which makes the current y 980 and the start y
        // 1280 - 200 = 1080.
        if (t->getId() == 1) {
            EXPECT_EQ(t->getLocation(), Vec2(130, 300));
            EXPECT_EQ(t->getPreviousLocation(), Vec2(100, 200));
            EXPECT_EQ(t->getDelta(), Vec2(30, 100));
            EXPECT_EQ(t->getStartLocation(), Vec2(100, 200));
            EXPECT_EQ(t->getLocationInView(), Vec2(130, 1280 - 300));
            EXPECT_EQ(t->getStartLocationInView(), Vec2(100, 1080));
        }
    };
    l->onTouchEnded = [&](Touch* t, Event*) { seen.push_back("ended" + std::to_string(t->getId())); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);

    touch.began(Vec2(10, 10), 0);
    touch.began(Vec2(100, 200), 1);
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 2u);
    {
        LogCapture capture;
        // The second began for this finger is refused, so "began1" appears only once in the list
        // below.
        touch.began(Vec2(5, 5), 1);  // finger 1 is already down
        EXPECT_TRUE(capture.contains("Assert failed"));
    }
    touch.moved(Vec2(130, 300), 1);
    touch.ended(Vec2(10, 10), 0);
    touch.moved(Vec2(1, 1), 0);  // finger 0 is up: ignored
    touch.ended(Vec2(130, 300), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"began0", "began1", "moved1", "ended0", "ended1"}));

    // View coordinates in, world coordinates out; the frame's pixels map to design units.
    touch.beganInView(Vec2(20, 1000), 2);
    // The view's y is turned over: 1280 - 1000 = 280.
    EXPECT_EQ(dispatcher()->getActiveTouch(2)->getLocation(), Vec2(20, 280));
    // Finger 2 was never lifted, so it is cancelled here and does not stay on as an active touch.
    dispatcher()->cancelAllTouches();
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
    director()->setFrameSize(1080, 1920);
    // A frame of 1080 x 1920 is 1.5 times the design size of 720 x 1280, so x is 540 / 1.5 = 360,
    // and the top edge of the frame is y 1280 in the world.
    EXPECT_EQ(convertFramePixelsToWorld(Vec2(540, 0)), Vec2(360, 1280));
}

TEST_F(TouchDispatchTest, AllAtOnceListenerGetsTheTouchesNobodySwallowed) {
    Scene* scene = runScene();
    Node* n = node("n");
    scene->addChild(n);
    auto* all = EventListenerTouchAllAtOnce::create();
    // Builds a callback that writes the phase and the ids of its touches in one line, such as
    // "began 0 1", so the log shows which fingers came together.
    auto record = [this](const std::string& phase) -> EventListenerTouchAllAtOnce::TouchesCallback {
        return [this, phase](const std::vector<Touch*>& touches, Event*) {
            std::string line = phase;
            for (Touch* t : touches) line += " " + std::to_string(t->getId());
            log.push_back(line);
        };
    };
    all->onTouchesBegan = record("began");
    all->onTouchesMoved = record("moved");
    all->onTouchesEnded = record("ended");
    all->onTouchesCancelled = record("cancelled");
    // Priority 100 puts it behind the scene graph listeners, so the swallowing one added later is
    // asked first.
    dispatcher()->addEventListenerWithFixedPriority(all, 100);

    // Two fingers of a pinch arrive in one call per phase.
    touch.pinch(Vec2(360, 640), 100, 300, 2);
    // The pinch moves in two steps, and each step gives one call with both fingers.
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 1", "moved 0 1", "moved 0 1", "ended 0 1"}));

    // A swallowing claimer hides its touch from the all-at-once listener in every phase.
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Claims finger 0 only. Finger 1 is refused and passes on, so the later lines carry its id
    // alone.
    swallow->onTouchBegan = [](Touch* t, Event*) { return t->getId() == 0; };
    dispatcher()->addEventListenerWithSceneGraphPriority(swallow, n);
    log.clear();
    touch.pinch(Vec2(360, 640), 100, 50, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"began 1", "moved 1", "ended 1"}));

    all->setEnabled(false);
    log.clear();
    // Finger 1 is one the swallowing listener does not claim, so the empty log comes from the
    // disabled listener and not from swallowing.
    touch.tap(Vec2(1, 1), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, TouchesBeganDuringAFadeAreIgnoredAndTheCameraVisits) {
    Scene* first = runScene();
    Node* n = node("n");
    first->addChild(n);
    Camera* visiting = nullptr;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        // Read inside the callback, since the visiting camera is set only while the touch is being
        // dispatched; afterwards it is null again.
        visiting = Camera::getVisitingCamera();
        log.push_back("began");
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { log.push_back("ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);

    touch.began(Vec2(1, 1));
    EXPECT_EQ(visiting, first->getDefaultCamera());
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    director()->replaceScene(TransitionFade::create(1.0f, Scene::create()));
    // One frame is far less than the fade's second, so the transition is still running when the
    // touches below arrive.
    frames(1);
    ASSERT_TRUE(director()->isInTransition());
    touch.ended(Vec2(1, 1));  // a touch from before the fade is still released
    touch.tap(Vec2(2, 2));    // a new one is not tracked
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
    // The old touch was released and the new one never registered, so none is left to hang over
    // into the next scene.
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

// The dump names the listeners a touch could reach in their order, while the count includes those
// that wait for their node.
TEST_F(TouchDispatchTest, DumpListsLiveListenersInDispatchOrder) {
    Scene* scene = runScene();
    Layer* layer = Layer::create();
    layer->setName("popup");
    layer->setTag(7);
    scene->addChild(layer);
    listen(layer, true, true);
    auto* all = EventListenerTouchAllAtOnce::create();
    // A disabled listener gets no calls but is still listed, with enabled=0.
    all->setEnabled(false);
    dispatcher()->addEventListenerWithFixedPriority(all, 100);
    // Its node is in no scene, so the listener is missing from the dump and yet makes the count 3.
    listen(node("not-added"));
    EXPECT_EQ(dispatcher()->dumpListeners(),
              "OneByOne node=Layer name=\"popup\" tag=7 swallow=1 enabled=1\n"
              "AllAtOnce fixed=100 enabled=0\n");
    EXPECT_EQ(dispatcher()->getListenerCount(), 3u);

    // A listener is registered once only; a clone can go elsewhere.
    auto* l = EventListenerTouchOneByOne::create();
    dispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    {
        LogCapture capture;
        // The listener is already bound to the layer, so this second registration is refused and
        // does not raise the count.
        dispatcher()->addEventListenerWithFixedPriority(l, 5);
        EXPECT_TRUE(capture.contains("Assert failed"));
    }
    // A clone starts unregistered, so it can be added. The count goes from 3 to 5: l itself and
    // its clone.
    dispatcher()->addEventListenerWithFixedPriority(l->clone(), 5);
    EXPECT_EQ(dispatcher()->getListenerCount(), 5u);
}
