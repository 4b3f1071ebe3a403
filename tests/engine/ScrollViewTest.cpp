// The scroll view: geometry, offsets set from code (with and without animation), the
// container as the home of its children, and the clip of its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "ui/ScrollView.h"

using namespace vantor;

namespace {

// Stores the offset at the moment of the call, so a test can check both how often the view
// reported and that the container had already moved when it did.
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
    // An anchor chosen by the caller is overwritten when the view adopts the container. With it at
    // zero the container's position is its lower-left corner, which lets position and content
    // offset be the same number.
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
    // The lowest offset is view minus content, 1097 - 2000 = -903, where the content's top meets
    // the view's top. At 0 the bottoms meet.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0.f, 1097.f - 2000.f));
    EXPECT_EQ(view->maxContainerOffset(), Vec2::ZERO);

    // The size set on the view goes to the container unscaled, but reading it back applies the
    // container's scale: 720 x 2000 at one half gives 360 x 1000.
    container->setScale(0.5f);
    EXPECT_EQ(view->getContentSize(), Size(360.f, 1000.f)) << "content size is scaled";

    view->setContentOffset(Vec2(0.f, -300.f));
    // The content is now shorter than the view, so -300 lies outside the new range. It stays, and
    // a caller who wants the content realigned has to set the offset again.
    view->setContentSize(Size(720.f, 500.f));
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, -300.f)) << "a new content size keeps the offset";

    // Children go into the container; removing them through the view works too.
    Node* row = Node::create();
    // Order and tag are passed on to the container, so the row is found by its tag there and not
    // among the view's own children.
    view->addChild(row, 1, 7);
    EXPECT_EQ(row->getParent(), container);
    EXPECT_EQ(container->getChildByTag(7), row);
    view->removeChild(row);
    EXPECT_EQ(container->getChildrenCount(), 0u);

    // A new container replaces the old one.
    Node* other = Node::create();
    view->setContainer(other);
    EXPECT_EQ(view->getContainer(), other);
    // The container is the view's only child, so a count of 1 shows that the old one was taken
    // out.
    EXPECT_EQ(view->getChildrenCount(), 1u);
}

TEST_F(ScrollViewTest, AnOffsetWithoutAnimationIsNotClampedAndReportsAtOnce) {
    struct Case {
        float viewH, contentH;
        Vec2 offset;
    };
    // The opening offsets are view height minus content height: 1087 - 513 = 574 and 1097 - 3000 =
    // -1903. For 800 in a view of 400 the range is -400 to 0, and both 250 and -900 are outside
    // it. The last case also moves x, which a vertical view accepts when code asks for it.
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
        // Set after the content size, so that the single report expected below can come from
        // nothing but the offset.
        view->setDelegate(&delegate);
        // The view works without a scene or parent, so a screen can be positioned before it is
        // shown.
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
    // Frames are the duration divided by the frame time, rounded up: 0.15 s at 60 fps gives 9, 0.5
    // s gives 30, and 0.15 s in steps of 0.1 s needs 2, the second of which is cut short at the
    // target.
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
        // The jump to the start comes before the delegate is attached, so it isn't among the
        // counted moves.
        view->setContentOffset(Vec2(0.f, -2000.f));
        view->setDelegate(&delegate);
        const Vec2 target(0.f, -200.f);
        if (c.duration == 0.f) view->setContentOffset(target, true);
        else view->setContentOffsetInDuration(target, c.duration);
        EXPECT_TRUE(delegate.offsets.empty()) << "nothing moves before the next frame";
        EXPECT_TRUE(view->isAnimating());
        // Three frames more than needed, to show that reports stop once the target is reached.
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
    // From 0 to -100 in 0.2 s: a single frame of 0.1 s must give -50.
    view->setContentOffsetInDuration(Vec2(0.f, -100.f), 0.2f);
    frames(1, 0.1f);
    ASSERT_EQ(delegate.offsets.size(), 1u);
    EXPECT_FLOAT_EQ(delegate.offsets[0].y, -50.f);
    // The direct set makes the second report and ends the animation. If the animation were still
    // running, the next three frames would add reports and pull the offset to -100.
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
    // The view ignores its anchor for placement by default. This has to be off for the top-left
    // anchor below to count.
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

// The two offsets differ just where a spring back is expected, and the test uses that difference
// to decide whether to look for its reports.
struct DragCase {
    const char* name;
    ScrollView::Direction direction;
    bool bounce;
    float viewScale;
    Vec2 startOffset;
    Vec2 from, to;  // world, 3 equal moves
    Vec2 endOffset;  // when the finger lifts
    size_t scrolls;  // did-scroll calls during the drag
    Vec2 restOffset;  // after the spring back (if any)
};

// A 720 x 1000 view at (0, 100) over 720 x 3000 content (offsets y from -2000 to 0).
TEST_F(ScrollViewTest, DraggingMovesTheContainerWithinItsRules) {
    using D = ScrollView::Direction;
    // A drag from 300 to 600 makes three moves of 100. Starting at -100, the first reaches the end
    // at 0 and the other two change nothing, so there is one report. With bounce the same drag
    // goes on to 200, a fifth of the view's 1000. In the longer drag each move is 283.3: the first
    // gives 183.3, the second is cut to 200 and the third reports nothing. Content as wide as the
    // view leaves no room sideways, so x stays 0 even with both axes on.
    const std::vector<DragCase> cases = {
        {"vertical drag up", D::VERTICAL, false, 1.f, Vec2(0, -2000), Vec2(360, 300), Vec2(400, 600), Vec2(0, -1700), 3,
         Vec2(0, -1700)},
        {"stops at the top end", D::VERTICAL, false, 1.f, Vec2(0, -100), Vec2(360, 300), Vec2(360, 600), Vec2(0, 0), 1,
         Vec2(0, 0)},
        {"nothing below the bottom end", D::VERTICAL, false, 1.f, Vec2(0, -2000), Vec2(360, 600), Vec2(360, 300),
         Vec2(0, -2000), 0, Vec2(0, -2000)},
        {"bounce over-drags and springs back", D::VERTICAL, true, 1.f, Vec2(0, -100), Vec2(360, 300), Vec2(360, 600),
         Vec2(0, 200), 3, Vec2(0, 0)},
        {"over-drag is at most a fifth of the view", D::VERTICAL, true, 1.f, Vec2(0, -100), Vec2(360, 200),
         Vec2(360, 1050), Vec2(0, 200), 2, Vec2(0, 0)},
        {"bounce inside the range stays", D::VERTICAL, true, 1.f, Vec2(0, -2000), Vec2(360, 300), Vec2(360, 600),
         Vec2(0, -1700), 3, Vec2(0, -1700)},
        {"horizontal ignores vertical moves", D::HORIZONTAL, false, 1.f, Vec2(0, -2000), Vec2(360, 300),
         Vec2(360, 600), Vec2(0, -2000), 0, Vec2(0, -2000)},
        {"both axes", D::BOTH, false, 1.f, Vec2(0, -2000), Vec2(360, 300), Vec2(300, 600), Vec2(0, -1700), 3,
         Vec2(0, -1700)},
        {"a scaled view moves in its own units", D::VERTICAL, false, 0.5f, Vec2(0, -2000), Vec2(100, 200),
         Vec2(100, 350), Vec2(0, -1700), 3, Vec2(0, -1700)},
        {"a touch outside the view is not taken", D::VERTICAL, false, 1.f, Vec2(0, -2000), Vec2(360, 50),
         Vec2(360, 600), Vec2(0, -2000), 0, Vec2(0, -2000)},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Director::resetInstance();
        auto* scene = runScene();
        RecordingScrollDelegate delegate;
        ScrollView* view = ScrollView::create(Size(720.f, 1000.f));
        view->setPosition(0.f, 100.f);
        view->setScale(c.viewScale);
        // With the anchor at zero the view at half scale covers 360 x 500 from (0, 100), so the
        // scaled case's touches stay inside it. Its 150 world units become 300 of the view's own.
        view->setAnchorPoint(Vec2::ZERO);
        view->setDirection(c.direction);
        view->setBounceable(c.bounce);
        view->setContentSize(Size(720.f, 3000.f));
        view->setContentOffset(c.startOffset);
        view->setDelegate(&delegate);
        scene->addChild(view);

        TouchInjector touch;
        touch.began(c.from);
        // Goes a third of the way per move, the last one landing on the end point. Offsets follow
        // the finger directly, so they are checked before any frame runs.
        for (int i = 1; i <= 3; ++i) touch.moved(c.from + (c.to - c.from) * (float(i) / 3.f));
        EXPECT_EQ(delegate.offsets.size(), c.scrolls);
        EXPECT_EQ(view->getContentOffset(), c.endOffset);
        touch.ended(c.to);
        // More than the nine frames of a spring back (0.15 s at 60 fps), so the view is at rest
        // when its offset is read.
        frames(12);
        EXPECT_EQ(view->getContentOffset(), c.restOffset);
        if (c.restOffset != c.endOffset) {
            EXPECT_EQ(delegate.offsets.size(), c.scrolls + 9) << "a 0.15 s spring back, reported every frame";
            EXPECT_EQ(delegate.offsets.back(), c.restOffset);
        }
    }
}

TEST_F(ScrollViewTest, ShortContentStaysAtTheTop) {
    auto* scene = runScene();
    ScrollView* view = ScrollView::create(Size(720.f, 1087.f));
    view->setDirection(ScrollView::Direction::VERTICAL);
    view->setBounceable(false);
    view->setContentSize(Size(720.f, 513.f));
    // 1087 - 513 = 574 puts the content's top edge at the view's. Content that fits has no range
    // to scroll through, so drags up and down must both leave it there.
    view->setContentOffset(Vec2(0.f, 574.f));
    scene->addChild(view);
    TouchInjector touch;
    touch.drag(Vec2(360.f, 500.f), Vec2(360.f, 900.f), 4);
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, 574.f));
    touch.drag(Vec2(360.f, 900.f), Vec2(360.f, 100.f), 4);
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, 574.f));
}

TEST_F(ScrollViewTest, TheViewSharesTouchesAndObeysItsSwitches) {
    auto* scene = runScene();
    // A screen listener behind the view (added first, so drawn first, so asked last).
    auto* screen = Layer::create();
    scene->addChild(screen);
    std::vector<std::string> seen;
    auto* behind = EventListenerTouchOneByOne::create();
    // Swallowing here doesn't starve the view, which is asked first. The reverse would: if the
    // view swallowed, this listener would not be called and seen would stay empty.
    behind->setSwallowTouches(true);
    behind->onTouchBegan = [&](Touch*, Event*) {
        seen.push_back("behind");
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(behind, screen);

    RecordingScrollDelegate delegate;
    ScrollView* view = ScrollView::create(Size(720.f, 1000.f));
    view->setDirection(ScrollView::Direction::VERTICAL);
    view->setBounceable(false);
    view->setContentSize(Size(720.f, 3000.f));
    view->setContentOffset(Vec2(0.f, -2000.f));
    view->setDelegate(&delegate);
    scene->addChild(view);
    delegate.offsets.clear();

    TouchInjector touch;
    touch.began(Vec2(360.f, 300.f));
    EXPECT_TRUE(view->isTracking());
    EXPECT_EQ(seen, std::vector<std::string>{"behind"}) << "the view does not swallow";
    // A touch that has gone down is tracked, and the first move makes it a drag. Here that move is
    // 100 units, from -2000 to -1900.
    touch.moved(Vec2(360.f, 400.f));
    EXPECT_TRUE(view->isDragging());
    // Touch switched off mid-drag: the rest of this touch does nothing.
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isTracking());
    touch.moved(Vec2(360.f, 600.f));
    touch.ended(Vec2(360.f, 600.f));
    // Only the move before the switch counts. Without it the finger's further 200 units would have
    // taken the offset to -1700 and made a second report.
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, -1900.f));
    EXPECT_EQ(delegate.offsets.size(), 1u);
    touch.drag(Vec2(360.f, 300.f), Vec2(360.f, 600.f), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, -1900.f));

    // On again: the next touch drags.
    view->setTouchEnabled(true);
    touch.drag(Vec2(360.f, 300.f), Vec2(360.f, 400.f), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, -1800.f));

    // A hidden ancestor keeps the view from taking touches.
    screen->addChild(Node::create());
    Node* holder = Node::create();
    scene->addChild(holder);
    // Removal gives up the scene's count, so this one carries the view over to its new parent. It
    // is removed without cleanup because it must still scroll afterwards.
    view->retain();
    view->removeFromParentAndCleanup(false);
    holder->addChild(view);
    view->release();
    holder->setVisible(false);
    touch.drag(Vec2(360.f, 300.f), Vec2(360.f, 400.f), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0.f, -1800.f));

    // A drag stops a running animation where it is.
    holder->setVisible(true);
    view->setContentOffset(Vec2(0.f, -1000.f), true);
    // Going from -1800 to -1000 takes nine frames, so after three the animation is still under way
    // when the finger comes down.
    frames(3);
    touch.began(Vec2(360.f, 300.f));
    EXPECT_FALSE(view->isAnimating());
    Vec2 stopped = view->getContentOffset();
    // Ten frames would have been enough for the remaining six, so an unchanged offset means the
    // animation was dropped, not just held while the finger is down.
    frames(10);
    EXPECT_EQ(view->getContentOffset(), stopped);
    touch.ended(Vec2(360.f, 300.f));
}

} // namespace
