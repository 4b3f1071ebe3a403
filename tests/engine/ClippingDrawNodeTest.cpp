// Clipping nodes and the draw node without GL: the clip rectangles worked out per draw,
// the stencil's life with its node, and the triangles of segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "2d/ClippingNode.h"
#include "2d/ClippingRectangleNode.h"
#include "2d/DrawNode.h"
#include "EngineTestSupport.h"

using namespace vantor;

namespace {

class ClippingTest : public enginetest::EngineTest {
protected:
    // Matches the whole entry, so "draw:in" would not pass for "draw:inside". It says that a draw
    // happened since the log was last cleared, not how often.
    bool drew(const std::string& name) const { return std::find(log.begin(), log.end(), "draw:" + name) != log.end(); }
};

TEST_F(ClippingTest, TheRectangleClipIsTheRegionInWorldSpace) {
    struct Case {
        const char* name;
        Rect region;
        Vec2 parentPosition;
        float parentScale;
        Vec2 nodePosition;
        Rect world;
    };
    // The expected rectangle takes the node's position first, then the parent's scale, then the
    // parent's position. For "scaled parent" the corner is (10 + 5) * 2 + 10 = 40 across and (10 +
    // 5) * 2 + 20 = 50 up, and 100 x 50 doubles to 200 x 100. A scale of 0 gives an empty
    // rectangle, which still counts as a clipped draw.
    const std::vector<Case> cases = {
        {"title strip", Rect(0.f, 1208.f, 720.f, 30.f), Vec2::ZERO, 1.f, Vec2::ZERO, Rect(0.f, 1208.f, 720.f, 30.f)},
        {"moved", Rect(0.f, 0.f, 100.f, 50.f), Vec2(10.f, 20.f), 1.f, Vec2(5.f, 5.f), Rect(15.f, 25.f, 100.f, 50.f)},
        {"scaled parent", Rect(10.f, 10.f, 100.f, 50.f), Vec2(10.f, 20.f), 2.f, Vec2(5.f, 5.f),
         Rect(40.f, 50.f, 200.f, 100.f)},
        {"collapsed", Rect(0.f, 0.f, 100.f, 50.f), Vec2::ZERO, 0.f, Vec2::ZERO, Rect(0.f, 0.f, 0.f, 0.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old scene goes before the log is cleared, because probes that exit during the reset
        // still write to the log.
        Director::resetInstance();
        log.clear();
        auto* scene = runScene();
        Node* parent = Node::create();
        parent->setPosition(c.parentPosition);
        parent->setScale(c.parentScale);
        scene->addChild(parent);
        ClippingRectangleNode* clip = ClippingRectangleNode::create(c.region);
        clip->setPosition(c.nodePosition);
        parent->addChild(clip);
        clip->addChild(enginetest::ProbeNode::create("inside", &log));
        // The clip rectangle is worked out while drawing, so one frame has to run before it can be
        // read.
        frames(1);
        // The region stays in the node's own space; the world rectangle is kept apart from it.
        EXPECT_EQ(clip->getClippingRegion(), c.region);
        EXPECT_EQ(clip->getLastClipRect(), c.world);
        EXPECT_EQ(clip->getClippedDrawCount(), 1u);
        EXPECT_TRUE(drew("inside")) << "children still draw, inside the clip";
    }
}

TEST_F(ClippingTest, SwitchedOffOrHiddenClipsNothing) {
    auto* scene = runScene();
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0.f, 0.f, 10.f, 10.f));
    scene->addChild(clip);
    clip->addChild(enginetest::ProbeNode::create("child", &log));
    clip->setClippingEnabled(false);
    frames(1);
    EXPECT_EQ(clip->getClippedDrawCount(), 0u);
    EXPECT_TRUE(drew("child"));

    // Without this the "draw:child" of the first frame would still be found below.
    log.clear();
    clip->setClippingEnabled(true);
    clip->setVisible(false);
    frames(1);
    // The count runs on over both frames, so 0 here also confirms that the hidden frame added
    // nothing.
    EXPECT_EQ(clip->getClippedDrawCount(), 0u);
    EXPECT_FALSE(drew("child"));
}

TEST_F(ClippingTest, TheStencilLivesWithItsNode) {
    auto* scene = runScene();
    auto* stencil = enginetest::ProbeNode::create("stencil", &log);
    stencil->setContentSize(Size(720.f, 1280.f));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.01f);
    clip->addChild(enginetest::ProbeNode::create("content", &log));
    EXPECT_EQ(clip->getStencil(), stencil);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.01f);
    EXPECT_EQ(stencil->getParent(), nullptr) << "the stencil is not a child";
    EXPECT_EQ(clip->getChildrenCount(), 1u);

    scene->addChild(clip);
    // The stencil is outside the child list, so the clip has to pass its own enter on to it.
    EXPECT_TRUE(stencil->isRunning());
    // The frame also drains the autorelease pool. From here the clip holds the last count on the
    // stencil, which the check for its death relies on.
    frames(1);
    // Headless the node is a plain node: its content draws; the stencil's hook runs first.
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    // A missing entry would give the log's length as its position, so both draws are confirmed
    // before their order is compared.
    ASSERT_TRUE(drew("content"));
    ASSERT_TRUE(drew("stencil"));
    EXPECT_LT(at("draw:stencil"), at("draw:content"));

    // A new stencil while running: the old one leaves (and dies: only the node held
    // it), the new one enters.
    WeakRef<Node> old(stencil);
    auto* other = enginetest::ProbeNode::create("other", &log);
    clip->setStencil(other);
    EXPECT_FALSE(old.alive());
    EXPECT_NE(std::find(log.begin(), log.end(), "exit:stencil"), log.end());
    EXPECT_TRUE(other->isRunning());

    // The scene held the last count on the clip, so the clip must not be touched after this. The
    // new stencil was created after the last frame and is still in the pool, so it can be read.
    clip->removeFromParent();
    EXPECT_FALSE(other->isRunning());
    EXPECT_NE(std::find(log.begin(), log.end(), "exit:other"), log.end());
}

class DrawNodeTest : public enginetest::EngineTest {};

// Half the absolute cross product of the edges from a, so the winding does not matter. The points
// (0,0), (2,0), (0,2) give |2 * 2 - 0| / 2 = 2, and three points on a line give 0.
float area(const DrawNode::Triangle& t) {
    return std::fabs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y)) / 2.f;
}

TEST_F(DrawNodeTest, SegmentsAreRoundEndedBands) {
    struct Case {
        const char* name;
        Vec2 from, to;
        float radius;
        Rect bounds;      // of every triangle point
        float minArea, maxArea;
    };
    // A band covers its length times twice the radius: 720 * 2 = 1440 for the separator and 10 * 4
    // = 40 for the vertical one. The dot has no length, so just its round ends remain. The lower
    // bound of 0.9 is met by a regular polygon of eight sides, which fills about 0.9003 of its
    // circle.
    const float pi = 3.14159265f;
    // The round ends are polygons inside the circle: a little under pi r^2 in all.
    const std::vector<Case> cases = {
        {"separator line", Vec2(0.f, 1.f), Vec2(720.f, 1.f), 1.f, Rect(-1.f, 0.f, 722.f, 2.f), 1440.f + 0.9f * pi,
         1440.f + pi},
        {"vertical", Vec2(5.f, 0.f), Vec2(5.f, 10.f), 2.f, Rect(3.f, -2.f, 4.f, 14.f), 40.f + 0.9f * 4.f * pi,
         40.f + 4.f * pi},
        {"a dot", Vec2(3.f, 3.f), Vec2(3.f, 3.f), 1.f, Rect(2.f, 2.f, 2.f, 2.f), 0.9f * pi, pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawNode* node = DrawNode::create(2.f);
        const Color4F colour(0.7921569f, 0.827451f, 0.8509804f, 0.5019608f);
        node->drawSegment(c.from, c.to, c.radius, colour);
        ASSERT_FALSE(node->getTriangles().empty());
        float total = 0.f;
        for (const auto& t : node->getTriangles()) {
            total += area(t);
            EXPECT_EQ(t.color.a, colour.a);
            for (const Vec2& p : {t.a, t.b, t.c}) {
                // Near 720 neighbouring floats lie about 6e-5 apart, so the tolerance allows for
                // little more than one rounding step.
                EXPECT_GE(p.x, c.bounds.getMinX() - 1e-4f);
                EXPECT_LE(p.x, c.bounds.getMaxX() + 1e-4f);
                EXPECT_GE(p.y, c.bounds.getMinY() - 1e-4f);
                EXPECT_LE(p.y, c.bounds.getMaxY() + 1e-4f);
            }
        }
        // The bounds alone would accept a band with holes, and the area alone one in the wrong
        // place; overlapping triangles would push the sum over the maximum.
        EXPECT_GE(total, c.minArea);
        EXPECT_LE(total, c.maxArea);
    }
}

TEST_F(DrawNodeTest, ShapesAddUpUntilCleared) {
    auto* scene = runScene();
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getLineWidth(), 2.f);
    scene->addChild(node, 3);
    node->drawSegment(Vec2(0.f, 1.f), Vec2(720.f, 1.f), 1.f, Color4F(1.f, 0.f, 0.f, 1.f));
    // Counted rather than written down, so the test does not depend on how finely the round ends
    // are cut.
    size_t one = node->getTriangles().size();
    node->drawSegment(Vec2(0.f, 1.f), Vec2(720.f, 1.f), 1.f, Color4F(1.f, 0.f, 0.f, 1.f));
    // An identical segment is added again, not merged with the first.
    EXPECT_EQ(node->getTriangles().size(), 2 * one);
    EXPECT_EQ(node->getSegmentCount(), 2u);
    node->drawSegment(Vec2(0.f, 0.f), Vec2(1.f, 1.f), 0.f, Color4F());
    EXPECT_EQ(node->getTriangles().size(), 2 * one) << "no radius, nothing to fill";
    frames(1);  // queues its triangles headless without trouble
    node->clear();
    EXPECT_TRUE(node->getTriangles().empty());
    EXPECT_EQ(node->getSegmentCount(), 0u);
}

} // namespace
