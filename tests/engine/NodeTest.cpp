/*
 * Exercises the base behaviour of scene nodes: child and draw order, lookup, parent links, running
 * state, lifetime, coordinate conversion and cascading colours. Small trees are built and then
 * checked through getters or through the fixture's log, to which probe nodes write enter, exit and
 * draw events. Nodes that queue render commands write there only when the renderer runs the
 * command, so the log shows the sorted order and not the visiting order. Created nodes are
 * autoreleased: one that is neither retained nor added to a living parent is gone after the next
 * frame or pool drain.
 */
#include <cmath>
#include <limits>

#include "EngineTestSupport.h"

using namespace vantor;
using namespace enginetest;

namespace {

// Keeps the list's order, so a comparison checks the order of the children and not just who they
// are.
std::vector<std::string> names(const NodeList& list) {
    std::vector<std::string> out;
    for (Node* n : list) out.push_back(n->getName());
    return out;
}

// The result is autoreleased, so a caller that needs it beyond the current frame must add it to a
// parent or retain it.
Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// A render command that records the name of its node when the renderer runs it.
class RecordCommand : public RenderCommand {
public:
    // The log is borrowed and must outlive the command.
    RecordCommand(std::string name, Events* log) : name_(std::move(name)), log_(log) {}
    void execute(Renderer&) override { log_->push_back(name_); }

private:
    std::string name_;
    Events* log_;
};

// A node whose draw hook queues one command with its global z.
class CommandNode : public Node {
public:
    // The name is stored twice: the command logs its own copy, while the node's name serves
    // lookups.
    static CommandNode* create(const std::string& name, Events* log, float globalZ) {
        auto* n = new CommandNode(name, log);
        n->init();
        n->setName(name);
        n->setGlobalZOrder(globalZ);
        n->autorelease();
        return n;
    }
    // Copies the global z at every draw, so a later change of the node's order reaches the command
    // in the next frame.
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        command_.setGlobalZ(getGlobalZOrder());
        renderer->addCommand(&command_);
    }

private:
    CommandNode(const std::string& name, Events* log) : command_(name, log) {}
    // A member and not a local of draw(), because the renderer receives its address and runs it
    // after draw() has returned.
    RecordCommand command_;
};

} // namespace

using NodeTest = EngineTest;

TEST_F(NodeTest, ChildOrderFollowsZThenArrivalAndZChangesMoveAfterEqualSiblings) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 0);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 0);
    parent->addChild(named("d"), 5);
    parent->addChild(named("e"), -1);
    // The largest int: comparing z values by subtraction would overflow between this child and
    // those at -1.
    parent->addChild(named("max"), 2147483647);
    // Sorted by z first: b and e at -1, a and c at 0, then d and max. Equal values keep the order
    // of arrival.
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "e", "a", "c", "d", "max"}));

    parent->getChildByName("b")->setLocalZOrder(0);  // after a and c, the other z 0 children
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"e", "a", "c", "b", "d", "max"}));
    parent->getChildByName("a")->setLocalZOrder(0);  // unchanged z: stays where it is
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"e", "a", "c", "b", "d", "max"}));
    // reorderChild() changes the stored z as well as the place, and -5 puts the child before e at
    // -1.
    parent->reorderChild(parent->getChildByName("max"), -5);
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"max", "e", "a", "c", "b", "d"}));
    EXPECT_EQ(parent->getChildByName("max")->getLocalZOrder(), -5);
}

TEST_F(NodeTest, DrawOrderIsNegativeChildrenSelfThenOthersAndSkipsInvisibleSubtrees) {
    Scene* scene = runScene();
    auto* root = ProbeNode::create("root", &log);
    scene->addChild(root);
    auto* back = ProbeNode::create("back", &log);
    // The negative z puts this child's whole subtree before root, including backChild, although
    // that child's own z is 0: z counts only among siblings.
    root->addChild(back, -1);
    back->addChild(ProbeNode::create("backChild", &log), 0);
    root->addChild(ProbeNode::create("front", &log), 1);
    root->addChild(ProbeNode::create("mid", &log), 0);
    auto* hidden = ProbeNode::create("hidden", &log);
    root->addChild(hidden, 0);
    hidden->addChild(ProbeNode::create("hiddenChild", &log));
    hidden->setVisible(false);

    // Drops the enter events logged while the tree was built, leaving only the draws of the next
    // frame.
    log.clear();
    frames(1);
    // "front" was added before "mid" but has the higher z, so it is drawn last. Hiding a node also
    // silences its child, which is itself still visible.
    EXPECT_EQ(log, (Events{"draw:back", "draw:backChild", "draw:root", "draw:mid", "draw:front"}));

    // Headless drawing still happens every frame, in the same order.
    log.clear();
    frames(1);
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(NodeTest, GlobalZOrdersCommandsAcrossTheTreeThenTreeOrder) {
    Scene* scene = runScene();
    Node* left = Node::create();
    Node* right = Node::create();
    scene->addChild(left);
    scene->addChild(right);
    // The global z values are spread over both branches, so sorting inside one parent could not
    // give the expected order. Infinity is allowed at both ends.
    left->addChild(CommandNode::create("overlay", &log, 2.f));
    left->addChild(CommandNode::create("plainA", &log, 0.f));
    left->addChild(CommandNode::create("last", &log, std::numeric_limits<float>::infinity()));
    right->addChild(CommandNode::create("first", &log, -std::numeric_limits<float>::infinity()));
    right->addChild(CommandNode::create("plainB", &log, 0.f));
    right->addChild(CommandNode::create("chip", &log, 1.f));
    // The camera has no tag of its own, so it carries -1 like other untagged nodes, and as the
    // first child it is the one found.
    EXPECT_EQ(scene->getChildByTag(-1), scene->getDefaultCamera());
    frames(1);
    // plainA and plainB share global z 0 and keep the order in which the tree was visited: left
    // before right.
    EXPECT_EQ(log, (Events{"first", "plainA", "plainB", "chip", "overlay", "last"}));
}

TEST_F(NodeTest, TagsNamesLookupAndRemoval) {
    Node* parent = Node::create();
    runScene()->addChild(parent);
    Node* untagged = named("u");
    parent->addChild(untagged);
    EXPECT_EQ(untagged->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(untagged->getTag(), -1);
    Node* first = named("x");
    Node* second = named("x");
    parent->addChild(first, 0, 7);
    parent->addChild(second, 0, 7);
    parent->addChild(named("n"), 3, std::string("byName"));
    // Tags and names need not be unique; the first match in child order is returned.
    EXPECT_EQ(parent->getChildByTag(7), first);
    EXPECT_EQ(parent->getChildByName("x"), first);
    EXPECT_EQ(parent->getChildByName("byName")->getLocalZOrder(), 3);
    EXPECT_EQ(parent->getChildByTag(0), nullptr);  // untagged children are -1, not 0
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);
    untagged->setTag(0);
    EXPECT_EQ(parent->getChildByTag(0), untagged);

    // Taken before the removal, since the plain pointer may not be used once the node is gone.
    WeakRef<Node> weakFirst(first);
    // Removes just the first match, so the second child with tag 7 stays and is found by the next
    // lookup.
    parent->removeChildByTag(7);
    // Removal drops the parent's reference, but the pool still holds the one from creation. The
    // node dies only when both are gone.
    AutoreleasePool::instance().drain();
    EXPECT_FALSE(weakFirst.alive());
    EXPECT_EQ(parent->getChildByTag(7), second);
    parent->removeChildByName("byName");
    // The untagged child and the second "x" remain.
    EXPECT_EQ(parent->getChildrenCount(), 2u);

    // Walking a copy while removing every child is safe.
    for (Node* child : parent->getChildren()) child->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, ParentLinkWithoutChildhoodIsWeakAndRemovalOnlyClearsIt) {
    Scene* scene = runScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    Node* sibling = named("sibling");
    holder->addChild(sibling);

    Node* linked = Node::create();
    linked->retain();  // a process-wide object that outlives scenes
    // Sets only the upward link: the holder neither lists nor owns the node, so its child count
    // stays at 1.
    linked->setParent(holder);
    EXPECT_EQ(linked->getParent(), holder);
    EXPECT_EQ(linked->getScene(), scene);  // the popup finds its scene through the link
    EXPECT_EQ(holder->getChildrenCount(), 1u);

    // The node is not in the holder's child list, so removal must clear the link without
    // disturbing the real child.
    linked->removeFromParent();
    EXPECT_EQ(linked->getParent(), nullptr);
    EXPECT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(holder->getChildByName("sibling"), sibling);

    // The link goes empty when that parent dies.
    Node* shortLived = Node::create();
    linked->setParent(shortLived);
    // Only the pool keeps shortLived alive, so draining destroys it. The linked node loses its
    // pool reference too but survives through the retain() above.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(linked->getParent(), nullptr);
    EXPECT_EQ(linked->getScene(), nullptr);

    // A destroyed parent clears the links of children that outlive it.
    Node* parent = Node::create();
    // A real child this time, listed and owned by the parent. The retain() lets it outlive that
    // parent, so its cleared link can be checked.
    parent->addChild(linked);
    EXPECT_EQ(linked->getParent(), parent);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(linked->getParent(), nullptr);
    // Balances the retain() above; without it the node would leak.
    linked->release();
}

TEST_F(NodeTest, ChildAddedToRunningParentEntersInsideAddChild) {
    Scene* scene = runScene();
    auto* parent = ProbeNode::create("parent", &log);
    // Logs a different text if the parent is not yet running, so the comparison below also proves
    // that the running flag is set before the callback.
    parent->setOnEnterCallback([this, parent] {
        log.push_back(parent->isRunning() ? "callback:parent" : "callback before running");
    });
    auto* early = ProbeNode::create("early", &log);
    // The parent is not in a running scene yet, so adding a child triggers no events.
    parent->addChild(early);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(early->isRunning());

    scene->addChild(parent);
    // Running first, then its callback, then children in order; the running scene's
    // transition has finished, so the added subtree also gets finish, parent first.
    EXPECT_EQ(log, (Events{"enter:parent", "callback:parent", "enter:early", "finish:parent", "finish:early"}));
    ASSERT_TRUE(early->isRunning());

    log.clear();
    auto* late = ProbeNode::create("late", &log);
    // The parent is already running, so both events have happened by the time addChild() returns,
    // with no frame in between.
    parent->addChild(late);
    EXPECT_EQ(log, (Events{"enter:late", "finish:late"}));
    EXPECT_TRUE(late->isRunning());

    log.clear();
    parent->removeFromParent();
    // Exit also goes from the parent to its children, in child order.
    EXPECT_EQ(log, (Events{"exit:parent", "exit:early", "exit:late"}));
    EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeTest, AutoreleaseFreesUnretainedNodeAfterTheFrame) {
    runScene();
    // The scene and its camera already count as live nodes, so the test compares with this number
    // and not with zero.
    const size_t baseline = Node::liveNodeCount();
    Node* loose = Node::create();
    WeakRef<Node> weak(loose);
    EXPECT_EQ(Node::liveNodeCount(), baseline + 1);
    // Counts are kept per kind, so the scene and its camera do not add to plain "Node".
    EXPECT_EQ(Node::liveNodeCountsByKind()["Node"], 1u);
    frames(1);
    EXPECT_FALSE(weak.alive());
    EXPECT_EQ(Node::liveNodeCount(), baseline);

    Node* kept = Node::create();
    // The scene now holds its own reference, so the node survives the frame that releases the
    // pool's.
    director()->getRunningScene()->addChild(kept);
    WeakRef<Node> weakKept(kept);
    frames(1);
    EXPECT_TRUE(weakKept.alive());
    kept->removeFromParent();
    frames(1);
    EXPECT_FALSE(weakKept.alive());
}

namespace {
// One node setup, a point in the node's own space with its expected world position, and the
// expected bounding box in the parent's space. The box therefore leaves out the parent's offset
// and scale.
struct GeometryCase {
    const char* label;
    Vec2 anchor;
    bool ignoreAnchor;
    Vec2 position;
    float scaleX, scaleY, rotation;
    Vec2 localPoint;
    Vec2 expectedWorld;
    Rect expectedBox;
};
} // namespace

// Trace of "scaled about anchor": the local point (100, 50) is (50, 25) from the anchor and scales
// to (100, 12.5). The position (100, 100) moves it to (200, 112.5), and the parent's scale 2 and
// offset (10, 20) give (410, 245). In "mirrored x" the point lands on the other side of the
// anchor, while the box keeps a positive width.
TEST_F(NodeTest, NodeWorldConversionsAndBoundingBoxes) {
    // Content 100x50 under a parent at (10, 20) scaled 2 (anchor (0, 0)).
    const GeometryCase cases[] = {
        {"plain", {0, 0}, false, {5, 5}, 1, 1, 0, {1, 2}, {10 + 2 * 6, 20 + 2 * 7}, {5, 5, 100, 50}},
        {"centred anchor", {0.5f, 0.5f}, false, {100, 100}, 1, 1, 0, {50, 25}, {10 + 200, 20 + 200}, {50, 75, 100, 50}},
        {"anchor ignored", {0.5f, 0.5f}, true, {0, 0}, 1, 1, 0, {0, 0}, {10, 20}, {0, 0, 100, 50}},
        {"scaled about anchor", {0.5f, 0.5f}, false, {100, 100}, 2, 0.5f, 0, {100, 50}, {10 + 2 * 200, 20 + 2 * 112.5f},
         {0, 87.5f, 200, 25}},
        {"mirrored x", {0.5f, 0.5f}, false, {100, 100}, -1, 1, 0, {100, 25}, {10 + 2 * 50, 20 + 2 * 100}, {50, 75, 100, 50}},
        // Positive rotation turns clockwise: the local +x axis points down.
        {"rotated 90", {0, 0}, false, {0, 0}, 1, 1, 90, {10, 0}, {10, 20 + 2 * -10}, {0, -100, 50, 100}},
        {"scale 0 collapses", {0.5f, 0.5f}, false, {100, 100}, 0, 0, 0, {30, 30}, {10 + 200, 20 + 200}, {100, 100, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Node* parent = Node::create();
        parent->setPosition(10, 20);
        parent->setScale(2.f);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setAnchorPoint(c.anchor);
        // When the anchor is ignored, the position places the lower left corner instead of the
        // anchor point.
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        parent->addChild(node);

        Vec2 world = node->convertToWorldSpace(c.localPoint);
        // Rotation brings in rounding errors, so values are compared with a tolerance.
        EXPECT_NEAR(world.x, c.expectedWorld.x, 1e-3);
        EXPECT_NEAR(world.y, c.expectedWorld.y, 1e-3);
        Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expectedBox.origin.x, 1e-3);
        EXPECT_NEAR(box.origin.y, c.expectedBox.origin.y, 1e-3);
        EXPECT_NEAR(box.size.width, c.expectedBox.size.width, 1e-3);
        EXPECT_NEAR(box.size.height, c.expectedBox.size.height, 1e-3);
        // A scale of 0 sends all points to one place and has no inverse, so the way back is
        // checked only for the other cases.
        if (c.scaleX != 0.f) {
            Vec2 back = node->convertToNodeSpace(world);
            EXPECT_NEAR(back.x, c.localPoint.x, 1e-3);
            EXPECT_NEAR(back.y, c.localPoint.y, 1e-3);
            // This variant measures from the anchor point: with a centred anchor on 100x50
            // content, the local point (50, 25) becomes (0, 0). The anchor is subtracted even when
            // it is ignored for the position.
            Vec2 ar = node->convertToNodeSpaceAR(world);
            EXPECT_NEAR(ar.x, c.localPoint.x - c.anchor.x * 100, 1e-3);
            EXPECT_NEAR(ar.y, c.localPoint.y - c.anchor.y * 50, 1e-3);
        }
    }
}

TEST_F(NodeTest, NormalizedPositionAndDefaults) {
    Node* plain = Node::create();
    EXPECT_EQ(plain->getContentSize(), Size::ZERO);
    EXPECT_EQ(plain->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(plain->getNormalizedPosition(), Vec2::ZERO);
    EXPECT_FALSE(plain->isCascadeOpacityEnabled());
    EXPECT_FALSE(plain->isCascadeColorEnabled());

    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->addChild(plain);
    // The position is a fraction of the parent's content size: 0.5 * 200 = 100 and 0.25 * 100 =
    // 25. The parent therefore needs a size.
    plain->setNormalizedPosition(Vec2(0.5f, 0.25f));
    EXPECT_EQ(plain->getNormalizedPosition(), Vec2(0.5f, 0.25f));
    EXPECT_EQ(plain->getPosition(), Vec2(100, 25));
    // A plain position takes over from the normalized one, which must not overwrite it when the
    // position is read.
    plain->setPosition(3, 4);
    EXPECT_EQ(plain->getPosition(), Vec2(3, 4));
}

TEST_F(NodeTest, CascadeOpacityAndColourOffByDefaultOnWhenSwitched) {
    Node* popup = Node::create();
    Node* content = Node::create();
    popup->addChild(content);
    content->setOpacity(200);
    popup->setOpacity(0);  // the popup's fade-out must not fade its content
    EXPECT_EQ(content->getDisplayedOpacity(), 200);
    popup->setColor(Color3B(0, 0, 0));
    EXPECT_EQ(content->getDisplayedColor(), Color3B::WHITE);

    popup->setOpacity(128);
    // Switching the cascade on updates existing children at once, with no new setOpacity() call.
    popup->setCascadeOpacityEnabled(true);
    // Integer arithmetic rounds down: 25600 / 255 gives 100.
    EXPECT_EQ(content->getDisplayedOpacity(), 200 * 128 / 255);
    popup->setCascadeColorEnabled(true);
    EXPECT_EQ(content->getDisplayedColor(), Color3B(0, 0, 0));

    // A child added to a cascading parent takes the parent's displayed value at once.
    Node* late = Node::create();
    Node* grandchild = Node::create();
    late->addChild(grandchild);
    // With its own cascade on, this node passes the popup's 128 on to its child in the same
    // addChild() call.
    late->setCascadeOpacityEnabled(true);
    popup->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    // Switching off restores the children's own values. The grandchild returns to 255 because
    // late, which still cascades, is itself back at full opacity.
    popup->setCascadeOpacityEnabled(false);
    EXPECT_EQ(content->getDisplayedOpacity(), 200);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    late->removeFromParent();
}

TEST_F(NodeTest, SceneAndLayerDefaultsAndTreeTools) {
    // Set before the scene and layer are created, because the layer takes its size from the frame.
    director()->setFrameSize(960, 1280);
    Scene* scene = runScene();
    Layer* layer = Layer::create();
    layer->setName("TitleScene");
    scene->addChild(layer);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    // The camera is the first child, so the main layer is not simply the child at index 0.
    EXPECT_EQ(scene->getMainLayer(), layer);
    EXPECT_EQ(layer->getContentSize(), Size(960, 1280));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    // A plain layer claims no touch unless a subclass overrides this handler.
    EXPECT_FALSE(layer->onTouchBegan(nullptr, nullptr));
    EXPECT_EQ(layer->getBoundingBox().origin, Vec2::ZERO);
    EXPECT_EQ(layer->getScene(), scene);

    Node* button = named("button");
    button->setTag(4);
    layer->addChild(button, 2);
    // The path starts with a child of the given root, so the scene's own name is not part of it. A
    // segment without a match gives null.
    EXPECT_EQ(findNodeByPath(scene, "TitleScene/button"), button);
    EXPECT_EQ(findNodeByPath(scene, "TitleScene/none"), nullptr);
    // Unlike getChildByName(), this search goes below the direct children: the button is a
    // grandchild of the scene.
    EXPECT_EQ(findNodeByName(scene, "button"), button);
    EXPECT_EQ(findNodeByTag(scene, 4), button);
    // The text is compared exactly, with two spaces of indent per level, so a change to the dump's
    // fields or spacing must be made here too.
    EXPECT_EQ(dumpNodeTree(scene),
              "Scene name=\"\" tag=-1 z=0 pos=(0,0) scale=(1,1) visible=1 opacity=255\n"
              "  Camera name=\"\" tag=-1 z=0 pos=(0,0) scale=(1,1) visible=1 opacity=255\n"
              "  Layer name=\"TitleScene\" tag=-1 z=0 pos=(0,0) scale=(1,1) visible=1 opacity=255\n"
              "    Node name=\"button\" tag=4 z=2 pos=(0,0) scale=(1,1) visible=1 opacity=255\n");
}
