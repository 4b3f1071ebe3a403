/*
 * Checks a menu that works inside a scroll view, and the bar that shows how far the view has
 * scrolled. A touch on the menu ends as a tap, as a long press or, once it has moved too far, as
 * nothing, while the same touch goes on scrolling the view. Items and callbacks write their names
 * into a list, which the tests empty after each step. Time passes only through frames, so a hold
 * is a run of frames between the touch events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/ScrollAbleMenu.h"
#include "Common/ScrollBarSprite.h"
#include "UikitTestSupport.h"

using vantor::Vec2;

namespace {

// A vertical list: the view covers world y 300..900 over a 720 x 1200 container; a row
// button (200 x 80) at container (360, 400), world (360, 700), and one at container
// (360, 650), world (360, 950), above the view (scrolled under the header).
class ScrollMenuTest : public uikittest::UikitTest {
public:
    // With the view at y 300 and offset 0, world y is container y + 300. The places used in the
    // tests hold only for that offset.
    void SetUp() override {
        UikitTest::SetUp();
        view = vantor::ScrollView::create(vantor::Size(720, 600));
        view->setDirection(vantor::ScrollView::Direction::VERTICAL);
        view->setPosition(0, 300);
        view->setContentSize(vantor::Size(720, 1200));
        view->setContentOffset(Vec2(0, 0));
        scene->addChild(view);
        inside = makeRow(Vec2(360, 400), "inside");
        above = makeRow(Vec2(360, 650), "above");
    }
    // A tap records the row's name and a long press records "long " and the name, so one list
    // shows which of the two happened and in what order.
    ScrollAbleMenu* makeRow(const Vec2& at, const std::string& name) {
        auto* item = vantor::MenuItemImage::create("init/Common/bt_ok.png", "init/Common/bt_ok.png",
                                                   [this, name](vantor::Ref*) { actions.push_back(name); });
        auto* menu = ScrollAbleMenu::create(item, nullptr);
        menu->setPosition(at);
        menu->setScrollView(view, [this, name] { actions.push_back("long " + name); }, nullptr);
        // The menu belongs to the container, not to the view, so that it moves along with the
        // content.
        view->getContainer()->addChild(menu);
        return menu;
    }
    // Counts 60 frames to the second, rounded to the nearest: 1.28 s is 76.8, so 77 frames, and
    // 0.04 s is 2.4, so 2 frames.
    void hold(float seconds) {
        const int frames = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < frames; ++i) frame();
    }
    // Hands over the recorded names and empties the list, so each check sees only what happened
    // since the last one.
    std::vector<std::string> take() {
        auto out = actions;
        actions.clear();
        return out;
    }

    vantor::ScrollView* view = nullptr;
    ScrollAbleMenu* inside = nullptr;
    ScrollAbleMenu* above = nullptr;
    std::vector<std::string> actions;
};

TEST_F(ScrollMenuTest, TapLongPressAndDrag) {
    struct Case {
        const char* what;
        Vec2 at;
        float heldBefore;          // seconds before any move
        std::vector<float> moves;  // upward steps, one event each
        float heldAfter;
        std::vector<std::string> expected;
        bool scrolled;
    };
    // The button is 80 high, so 21 up from its centre is still on it. What separates the drag
    // cases is the distance: 4 x 5 = 20 is still a tap, one more makes 21 and cancels it.
    const Vec2 button(360, 700);
    const std::vector<Case> cases = {
        {"tap", button, 0.2f, {}, 0.f, {"inside"}, false},
        {"held 1.2 s is still a tap", button, 1.2f, {}, 0.f, {"inside"}, false},
        {"held 1.4 s is a long press", button, 1.4f, {}, 0.5f, {"long inside"}, false},
        {"a drag of 21", button, 0.1f, {21.f}, 0.f, {}, true},
        {"four moves of 5", button, 0.1f, {5.f, 5.f, 5.f, 5.f}, 0.f, {"inside"}, true},
        {"a fifth move of 1 is too far", button, 0.1f, {5.f, 5.f, 5.f, 5.f, 1.f}, 0.f, {}, true},
        {"a button outside the view", Vec2(360, 950), 0.2f, {}, 0.f, {}, false},
        {"beside the button", Vec2(600, 700), 0.2f, {}, 0.f, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A drag in the previous case may have moved the row away from the place where the touch
        // goes down.
        view->setContentOffset(Vec2(0, 0));
        touches.began(c.at);
        hold(c.heldBefore);
        Vec2 p = c.at;
        for (float dy : c.moves) {
            p.y += dy;
            touches.moved(p);
        }
        hold(c.heldAfter);
        // Read before the release, because the view springs back afterwards: offset 0 is already
        // the bottom end, and an upward drag pulls past it.
        EXPECT_EQ(view->getContentOffset().y != 0.f, c.scrolled);  // the menu never swallowed the touch
        touches.ended(p);
        hold(0.5f);  // the scroll view springs back
        EXPECT_EQ(take(), c.expected);
        // However the touch ended, the menu must be ready for the next one, with no item left
        // selected.
        EXPECT_EQ(inside->getState(), vantor::Menu::State::Waiting);
        EXPECT_EQ(inside->getSelectedItem(), nullptr);
    }
}

TEST_F(ScrollMenuTest, LongPressComesAtOnePointThreeSecondsOnce) {
    vantor::LogCapture log;
    touches.began(Vec2(360, 700));
    hold(1.28f);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(inside->getState(), vantor::Menu::State::Tracking);
    // 77 + 2 = 79 frames, about 1.317 s, so the limit of 1.3 s falls between the two checks.
    hold(0.04f);  // past 1.3 s
    EXPECT_EQ(take(), std::vector<std::string>{"long inside"});
    EXPECT_EQ(inside->getState(), vantor::Menu::State::Waiting);
    EXPECT_TRUE(log.contains("長押し完了"));
    // Held on well past another 1.3 s: the long press must not repeat, and the release must not
    // count as a tap.
    hold(2.f);
    touches.ended(Vec2(360, 700));
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(log.contains("タップ完了"));
}

TEST_F(ScrollMenuTest, TheTouchStillReachesTheScrollView) {
    touches.began(Vec2(360, 700));
    touches.moved(Vec2(360, 730));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 30.f);  // the list moved with the finger
    touches.ended(Vec2(360, 730));
    // The 30 moved is over the limit of 20, so the release triggers nothing although the finger
    // began on the button.
    EXPECT_TRUE(take().empty());
}

TEST_F(ScrollMenuTest, OnTapGetsTheLocationBeforeTheItemActs) {
    std::vector<std::string> order;
    auto* item = vantor::MenuItemImage::create("init/Common/bt_ok.png", "init/Common/bt_ok.png",
                                               [&](vantor::Ref*) { order.push_back("item"); });
    auto* menu = ScrollAbleMenu::create(item, nullptr);
    menu->setPosition(Vec2(360, 200));  // world (360, 500)
    // The long press action may be null; the hold of 0.1 s does not come near it.
    menu->setScrollView(view, nullptr, [&](Vec2 p) {
        order.push_back("tap (" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) +
                        ")");
    });
    view->getContainer()->addChild(menu);
    touches.began(Vec2(370, 505));
    hold(0.1f);
    touches.ended(Vec2(371, 506));
    // The callback gets the place of the release, (371, 506), not that of the first touch, and it
    // runs before the item's own action.
    EXPECT_EQ(order, (std::vector<std::string>{"tap (371,506)", "item"}));
}

TEST_F(ScrollMenuTest, WithoutAScrollViewItIsThePlainMenu) {
    std::vector<std::string> order;
    auto* item = vantor::MenuItemImage::create("init/Common/bt_ok.png", "init/Common/bt_ok.png",
                                               [&](vantor::Ref*) { order.push_back("item"); });
    auto* menu = ScrollAbleMenu::createWithItems(item, {});
    menu->setPosition(Vec2(360, 100));
    scene->addChild(menu, 5);
    // The menu has no size of its own, so its position is where the centre of the item lies.
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(menu->getContentSize(), vantor::Size(0, 0));
    EXPECT_FALSE(menu->getScrollMenuListener()->isSwallowTouches());
    touches.began(Vec2(360, 100));
    hold(2.f);  // no long press
    // 30 is over the drag limit of a scrolling menu, yet within the 40 from the button's centre to
    // its edge.
    touches.moved(Vec2(360, 130));  // no drag limit: still on the item
    touches.ended(Vec2(360, 130));
    EXPECT_EQ(order, std::vector<std::string>{"item"});
}

TEST_F(ScrollMenuTest, HiddenAncestorsAndDisabledMenusRefuse) {
    struct Case {
        const char* what;
        // Each change comes with its undo. The tap after the undo shows that the refusal came from
        // the change and not from a missed button.
        std::function<void(ScrollMenuTest&)> change;
        std::function<void(ScrollMenuTest&)> undo;
    };
    const std::vector<Case> cases = {
        {"menu disabled", [](ScrollMenuTest& t) { t.inside->setEnabled(false); },
         [](ScrollMenuTest& t) { t.inside->setEnabled(true); }},
        {"menu hidden", [](ScrollMenuTest& t) { t.inside->setVisible(false); },
         [](ScrollMenuTest& t) { t.inside->setVisible(true); }},
        {"container hidden", [](ScrollMenuTest& t) { t.view->getContainer()->setVisible(false); },
         [](ScrollMenuTest& t) { t.view->getContainer()->setVisible(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        touches.tap(Vec2(360, 700));
        EXPECT_TRUE(take().empty());
        c.undo(*this);
        touches.tap(Vec2(360, 700));
        EXPECT_EQ(take(), std::vector<std::string>{"inside"});
    }
}

// The inner bar's scale is view size over content size: 400 / 1600 = 0.25. The bar is hidden when
// the content fits. For tall content offset 0 is the bottom and 400 - 1600 = -1200 the top, so the
// inner bar is highest at -1200.
TEST_F(ScrollMenuTest, ScrollBarFollowsItsView) {
    struct Case {
        const char* what;
        bool vertical;
        vantor::Size content, viewSize;
        Vec2 offset;
        bool shown;
        float scale;
        Vec2 innerAt;
    };
    const std::vector<Case> cases = {
        {"fits across", false, {500, 100}, {500, 100}, {0, 0}, false, 1.f, {0, 0}},
        {"wider", false, {1000, 100}, {500, 100}, {0, 0}, true, 0.5f, {0, 0}},
        {"wider, scrolled to the end", false, {1000, 100}, {500, 100}, {-500, 0}, true, 0.5f, {10, 0}},
        {"fits down", true, {100, 300}, {100, 400}, {0, 0}, false, 1.f, {0, 0}},
        {"taller, at the top", true, {100, 1600}, {100, 400}, {0, -1200}, true, 0.25f, {0, 15}},
        {"taller, at the bottom", true, {100, 1600}, {100, 400}, {0, 0}, true, 0.25f, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* bar = c.vertical ? ScrollBarSprite::createSimpleVerticalBar(400)
                               : ScrollBarSprite::createSimpleHorizontalBar(500);
        ASSERT_NE(bar, nullptr);
        // A new bar stays hidden until its first update has compared the sizes.
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(bar->isCascadeOpacityEnabled());
        EXPECT_FLOAT_EQ(c.vertical ? bar->getScaleY() : bar->getScaleX(), c.vertical ? 4.f : 5.f);
        vantor::Node* inner = bar->getChildByTag(0);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getAnchorPoint(), Vec2(0, 0));
        bar->updateBarScaleAndPosition(c.content, c.viewSize, c.offset);
        EXPECT_EQ(bar->isVisible(), c.shown);
        // For a hidden bar the scale and place in the table are only fillers and are not checked.
        if (c.shown) {
            EXPECT_FLOAT_EQ(c.vertical ? inner->getScaleY() : inner->getScaleX(), c.scale);
            // Places are in the bar's own unscaled coordinates. At the far end they come to 20 x
            // (1 - scale): 20 x 0.5 = 10 across and 20 x 0.75 = 15 down.
            EXPECT_NEAR(inner->getPositionX(), c.innerAt.x, 1e-4);
            EXPECT_NEAR(inner->getPositionY(), c.innerAt.y, 1e-4);
        }
    }
}

TEST_F(ScrollMenuTest, ScrollBarShowsAgainWhenTheContentGrows) {
    auto* bar = ScrollBarSprite::createSimpleVerticalBar(600);
    scene->addChild(bar);
    view->setContentSize(vantor::Size(720, 500));
    // This form takes the sizes and the offset from the view. Content of 500 fits into 600, so the
    // bar hides, and only another update can bring it back.
    bar->updateBarScaleAndPosition(view);
    EXPECT_FALSE(bar->isVisible());
    view->setContentSize(vantor::Size(720, 1200));
    bar->updateBarScaleAndPosition(view);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FLOAT_EQ(bar->getChildByTag(0)->getScaleY(), 0.5f);
    // Without its inner bar it is shown but nothing moves; a missing back picture fails.
    bar->removeChildByTag(0);
    // Content of 100 in a view of 50 needs a bar, so the update gets as far as the inner bar that
    // has just been removed.
    bar->updateBarScaleAndPosition(vantor::Size(10, 100), vantor::Size(10, 50), Vec2(0, 0));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(ScrollBarSprite::create("init/none.png", "init/none.png", 100, ScrollBarSprite::VERTICAL), nullptr);
}

} // namespace
