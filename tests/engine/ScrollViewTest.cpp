// The scroll view: geometry, offsets set from code (with and without animation), the
// container as the home of its children, and the clip of its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ui/ScrollView.h"

using namespace vantor;

namespace {

struct RecordingScrollDelegate : ScrollViewDelegate {
    std::vector<Vec2> offsets;  // the offset at each did-scroll
    int zooms = 0;
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

class ScrollViewTest : public enginetest::EngineTest {};

TEST_F(ScrollViewTest, GeometryFollowsTheContainer) {
    ScrollView* plain = ScrollView::create();
    EXPECT_EQ(plain->getViewSize(), Size(200.f, 200.f));
    ASSERT_NE(plain->getContainer(), nullptr);

    Node* container = Node::create();
    container->setAnchorPoint(Vec2(0.f, 1.f));
    ScrollView* view = ScrollView::create(Size(720.f, 1097.f), container);
    EXPECT_EQ(view->getContainer(), container);
    EXPECT_EQ(container->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(container->getParent(), view);
    EXPECT_TRUE(view->isIgnoreAnchorPointForPosition()) << "placed by its lower-left corner";

    view->setContentSize(Size(720.f, 2000.f));
    EXPECT_EQ(container->getContentSize(), Size(720.f, 2000.f));
    EXPECT_EQ(view->getContentSize(), Size(720.f, 2000.f));
    EXPECT_EQ(view->getViewSize(), Size(720.f, 1097.f));
    EXPECT_EQ(view->minContainerOffset(), Vec2(0.f, 1097.f - 2000.f));
    EXPECT_EQ(view->maxContainerOffset(), Vec2::ZERO);

    container->setScale(0.5f);
    EXPECT_EQ(view->getContentSize(), Size(360.f, 1000.f)) << "content size is scaled";

    view->setContentOffset(Vec2(0.f, -300.f));
    view->setContentSize(Size(720.f, 500.f));
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, -300.f)) << "a new content size keeps the offset";

    // Children go into the container; removing them through the view works too.
    Node* row = Node::create();
    view->addChild(row, 1, 7);
    EXPECT_EQ(row->getParent(), container);
    EXPECT_EQ(container->getChildByTag(7), row);
    view->removeChild(row);
    EXPECT_EQ(container->getChildrenCount(), 0u);

    // A new container replaces the old one.
    Node* other = Node::create();
    view->setContainer(other);
    EXPECT_EQ(view->getContainer(), other);
    EXPECT_EQ(view->getChildrenCount(), 1u);
}

TEST_F(ScrollViewTest, AnOffsetWithoutAnimationIsNotClampedAndReportsAtOnce) {
    struct Case {
        float viewH, contentH;
        Vec2 offset;
    };
    const std::vector<Case> cases = {
        {1087.f, 513.f, Vec2(0.f, 574.f)},     // short content opened at its top
        {1097.f, 3000.f, Vec2(0.f, -1903.f)},  // tall content opened at its top
        {400.f, 800.f, Vec2(0.f, 250.f)},      // past the end: kept as given
        {400.f, 800.f, Vec2(-30.f, -900.f)},
    };
    for (const Case& c : cases) {
        RecordingScrollDelegate delegate;
        ScrollView* view = ScrollView::create(Size(720.f, c.viewH));
        view->setDirection(ScrollView::Direction::VERTICAL);
        view->setContentSize(Size(720.f, c.contentH));
        view->setDelegate(&delegate);
        ASSERT_EQ(view->getParent(), nullptr);
        view->setContentOffset(c.offset);
        EXPECT_EQ(view->getContentOffset(), c.offset);
        EXPECT_EQ(view->getContainer()->getPosition(), c.offset);
        ASSERT_EQ(delegate.offsets.size(), 1u);
        EXPECT_EQ(delegate.offsets[0], c.offset);
    }
}

TEST_F(ScrollViewTest, AnAnimatedOffsetMovesOverFramesAndLandsExactly) {
    struct Case {
        const char* name;
        float duration;  // 0: setContentOffset(offset, true)
        float dt;
        size_t frames;   // frames with a did-scroll, the last one on the target
    };
    const std::vector<Case> cases = {
        {"default duration at 60 fps", 0.f, 1.f / 60.f, 9},
        {"half a second at 60 fps", 0.5f, 1.f / 60.f, 30},
        {"long frames", 0.15f, 0.1f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::resetInstance();
        auto* scene = runScene();
        RecordingScrollDelegate delegate;
        ScrollView* view = ScrollView::create(Size(720.f, 1000.f));
        view->setContentSize(Size(720.f, 3000.f));
        scene->addChild(view);
        view->setContentOffset(Vec2(0.f, -2000.f));
        view->setDelegate(&delegate);
        const Vec2 target(0.f, -200.f);
        if (c.duration == 0.f) view->setContentOffset(target, true);
        else view->setContentOffsetInDuration(target, c.duration);
        EXPECT_TRUE(delegate.offsets.empty()) << "nothing moves before the next frame";
        EXPECT_TRUE(view->isAnimating());
        frames(int(c.frames) + 3, c.dt);
        ASSERT_EQ(delegate.offsets.size(), c.frames);
        EXPECT_EQ(delegate.offsets.back(), target);
        EXPECT_FALSE(view->isAnimating());
        for (size_t i = 1; i < delegate.offsets.size(); ++i)
            EXPECT_GT(delegate.offsets[i].y, delegate.offsets[i - 1].y) << "moves every frame";
        EXPECT_GT(delegate.offsets[0].y, -2000.f);
    }

    // Halfway in time is halfway in place; an offset set meanwhile stops the animation.
    auto* scene = Director::getInstance()->getRunningScene();
    RecordingScrollDelegate delegate;
    ScrollView* view = ScrollView::create(Size(720.f, 1000.f));
    scene->addChild(view);
    view->setDelegate(&delegate);
    view->setContentOffsetInDuration(Vec2(0.f, -100.f), 0.2f);
    frames(1, 0.1f);
    ASSERT_EQ(delegate.offsets.size(), 1u);
    EXPECT_FLOAT_EQ(delegate.offsets[0].y, -50.f);
    view->setContentOffset(Vec2(0.f, -10.f));
    frames(3, 0.1f);
    EXPECT_EQ(delegate.offsets.size(), 2u);
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, -10.f));
    EXPECT_EQ(delegate.zooms, 0);
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewInWorldSpace) {
    auto* scene = runScene();
    Node* holder = Node::create();
    holder->setPosition(100.f, 50.f);
    holder->setScale(2.f);
    scene->addChild(holder);
    ScrollView* view = ScrollView::create(Size(300.f, 400.f));
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(Vec2(0.f, 1.f));
    view->setPosition(10.f, 500.f);
    holder->addChild(view);
    auto* row = enginetest::ProbeNode::create("row", &log);
    view->addChild(row);
    frames(1);
    // Top-left anchored at (10, 500) in the holder: view spans y 100..500, x 10..310 there.
    EXPECT_EQ(view->getLastClipRect(), Rect(120.f, 250.f, 600.f, 800.f));
    EXPECT_EQ(view->getViewRect(), Rect(120.f, 250.f, 600.f, 800.f));
    EXPECT_NE(std::find(log.begin(), log.end(), "draw:row"), log.end()) << "the container still draws";
}

} // namespace
