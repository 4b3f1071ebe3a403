/*
 * Drives the registration strip and two older scrollers through real frames and injected touches,
 * then checks what they lay out and what they report. The fixture's makeStrip fills a strip with
 * tagged pictures and wires its two callbacks to the vectors taps and offsets, so a case acts
 * through the touch injector and compares those records. The vectors gather everything since the
 * strip was made, so a case that counts reports clears them first. The strip builds its scroll
 * view when it enters the scene, so a look into its container has to follow addChild.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/QelScrollLayer.h"
#include "Common/RegistrationScrollLayer.h"
#include "Common/ScrollSprite.h"
#include "UikitTestSupport.h"

using vantor::Size;
using vantor::Vec2;

namespace {

// A horizontal strip at (0, 300), 720 x 100 over 1500 x 100, of 100 x 100 pictures
// tagged 5, 6, 7, ... at x = 0, 120, 240, ...
class ThumbnailStripTest : public uikittest::UikitTest {
public:
    // With addNow false the strip has no parent, so a caller that runs frames must hold a
    // reference to it first.
    RegistrationScrollLayer* makeStrip(int count, bool addNow = true) {
        QelVector<vantor::Sprite*> sprites;
        QelVector<Vec2> positions;
        for (int i = 0; i < count; ++i) {
            auto* sprite = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
            sprite->setTag(5 + i);
            sprites.insert(sprite);
            positions.insert(Vec2(120.f * static_cast<float>(i), 0.f));
        }
        auto* strip = RegistrationScrollLayer::create(
            Vec2(0, 300), Size(720, 100), Size(1500, 100), vantor::ScrollView::Direction::HORIZONTAL, Vec2(0, 0),
            sprites, positions, [this](int tag) { taps.push_back(tag); }, [this](Vec2 o) { offsets.push_back(o); }, 0);
        if (addNow) scene->addChild(strip);
        return strip;
    }
    // Marks are found by node name, since they share the container with the pictures and all carry
    // the tag -1.
    std::vector<vantor::Node*> checks(RegistrationScrollLayer* strip) {
        std::vector<vantor::Node*> out;
        for (vantor::Node* child : strip->getContainer()->getChildren())
            if (child->getName() == "check") out.push_back(child);
        return out;
    }
    std::vector<int> taps;
    std::vector<Vec2> offsets;
};

TEST_F(ThumbnailStripTest, BuiltOnEntryAsItsTreeSays) {
    auto* strip = makeStrip(3, false);
    // Without a parent the strip needs this reference to outlive the autorelease at the end of a
    // frame; the same reference carries it through the later removal from the scene.
    vantor::RefPtr<RegistrationScrollLayer> hold(strip);
    EXPECT_EQ(strip->getScrollView(), nullptr);  // nothing built before entry
    frame();  // the pictures were autoreleased: the strip holds them
    scene->addChild(strip);
    vantor::ScrollView* view = strip->getScrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLocalZOrder(), 10);
    EXPECT_EQ(view->getPosition(), Vec2(0, 300));
    EXPECT_EQ(view->getViewSize(), Size(720, 100));
    EXPECT_EQ(view->getContentSize(), Size(1500, 100));
    EXPECT_TRUE(view->isBounceable());
    vantor::Node* container = strip->getContainer();
    EXPECT_EQ(container->getTag(), 2);
    ASSERT_EQ(container->getChildrenCount(), 3u);
    vantor::Node* second = container->getChildByTag(6);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(second->getPosition(), Vec2(120, 0));
    EXPECT_EQ(second->getLocalZOrder(), 1);
    EXPECT_EQ(offsets.back(), Vec2(0, 0));  // the initial offset is reported too
    // Entering again builds nothing more.
    strip->removeFromParentAndCleanup(false);
    scene->addChild(strip);
    EXPECT_EQ(strip->getChildrenCount(), 1u);
}

TEST_F(ThumbnailStripTest, TapsReportTagsAndScrollsReportNone) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // began, moves..., ended
        std::vector<int> expected;
    };
    // At offset 0 content x equals screen x: 170 lies in the picture from 120 to 220 (tag 6), 110
    // in the gap from 100 to 120. In the fourth case the content follows the finger from 150 to
    // 50, so the finger is still over tag 6 at the release and the scroll alone suppresses the
    // tap.
    const std::vector<Case> cases = {
        {"a short touch on a picture", {Vec2(170, 350), Vec2(170, 350)}, {6}},
        {"a touch between pictures", {Vec2(110, 350), Vec2(110, 350)}, {}},
        {"a touch that scrolls", {Vec2(400, 350), Vec2(300, 350), Vec2(290, 350)}, {}},
        {"a scroll that ends on a picture", {Vec2(150, 350), Vec2(100, 350), Vec2(50, 350)}, {}},
        {"above the strip: no picture", {Vec2(170, 600), Vec2(170, 600)}, {}},
    };
    auto* strip = makeStrip(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have scrolled; back at 0 the paths can be read as content positions
        // again.
        strip->getScrollView()->setContentOffset(Vec2(0, 0));
        taps.clear();
        touches.began(c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) touches.moved(c.path[i]);
        touches.ended(c.path.back());
        EXPECT_EQ(taps, c.expected);
        advance(0.3f);
    }
}

TEST_F(ThumbnailStripTest, OneCheckMarkCentredOnTheChosenPicture) {
    auto* strip = makeStrip(4);
    strip->updateCheckImage("init/Common/circle_red.png", 5);
    strip->updateCheckImage("init/Common/circle_red.png", 7);
    auto marks = checks(strip);
    ASSERT_EQ(marks.size(), 1u);
    // Tag 7 is the third picture: its left edge is at 2 * 120 = 240, and half of its 100 gives the
    // centre (290, 50).
    EXPECT_EQ(marks[0]->getPosition(), Vec2(240 + 50, 50));
    EXPECT_EQ(marks[0]->getLocalZOrder(), 2);
    EXPECT_EQ(marks[0]->getTag(), -1);
    // A tap on the marked picture reports its tag and the mark's.
    touches.tap(Vec2(290, 350));
    // The mark is hit-tested like a picture and reported after it, so whoever receives the taps
    // has to ignore -1.
    EXPECT_EQ(taps, (std::vector<int>{7, -1}));
    // A scaled picture's centre; a tag nobody has leaves no mark.
    strip->getContainer()->getChildByTag(8)->setScale(0.5f);
    strip->updateCheckImage("init/Common/circle_red.png", 8);
    marks = checks(strip);
    ASSERT_EQ(marks.size(), 1u);
    // Tag 8 starts at 3 * 120 = 360 and is anchored at its lower left corner; at scale 0.5 it
    // covers 50 x 50, so its centre lies 25 in from that corner.
    EXPECT_EQ(marks[0]->getPosition(), Vec2(360 + 25, 25));
    strip->updateCheckImage("init/Common/circle_red.png", 99);
    EXPECT_TRUE(checks(strip).empty());
}

TEST_F(ThumbnailStripTest, EmptyStripStillScrollsAndEveryScrollIsReported) {
    auto* strip = makeStrip(0);
    EXPECT_EQ(strip->getContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(strip->getScrollView()->getContentSize(), Size(1500, 100));
    offsets.clear();
    touches.began(Vec2(400, 350));
    touches.moved(Vec2(380, 350));
    touches.moved(Vec2(350, 350));
    ASSERT_EQ(offsets.size(), 2u);
    // Offsets count from the touch-down, not from the last move: 380 - 400 = -20, then 350 - 400 =
    // -50.
    EXPECT_EQ(offsets[0], Vec2(-20, 0));
    EXPECT_EQ(offsets[1], Vec2(-50, 0));
    touches.ended(Vec2(350, 350));
    EXPECT_TRUE(taps.empty());
}

TEST_F(ThumbnailStripTest, DisabledPictureIsNoLongerHit) {
    auto* strip = makeStrip(2);
    strip->disableSpriteTouch(5);
    touches.tap(Vec2(50, 350));
    touches.tap(Vec2(170, 350));
    EXPECT_EQ(taps, std::vector<int>{6});
}

TEST_F(ThumbnailStripTest, OlderScrollers) {
    // The vertical list: the first picture on top, the top row in view.
    QelVector<vantor::Sprite*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* sprite = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
        sprite->setTag(i);
        rows.insert(sprite);
    }
    std::vector<int> tapped;
    auto* list = QelScrollLayer::create(120, rows, [&](int tag) { tapped.push_back(tag); }, 0);
    scene->addChild(list);
    vantor::ScrollView* view = list->getScrollView();
    ASSERT_NE(view, nullptr);
    // Three rows of 120 make 360, and the first picture's row starts at 360 - 120 = 240.
    EXPECT_EQ(view->getContentSize(), Size(720, 360));
    EXPECT_EQ(view->getContainer()->getChildByTag(0)->getPosition(), Vec2(270, 240));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->getViewSize().height - 360.f);
    const Vec2 top = view->getContainer()->getChildByTag(0)->convertToWorldSpace(Vec2(50, 50));
    touches.tap(top);
    EXPECT_EQ(tapped, std::vector<int>{0});

    // A column of sprites starts at its top; a row is laid out from the left.
    QelVector<vantor::Sprite*> column;
    for (int i = 0; i < 3; ++i) column.insert(vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png"));
    auto* scrollColumn = ScrollSprite::create(column, Size(200, 150), ScrollSprite::VERTICAL, true);
    ASSERT_NE(scrollColumn, nullptr);
    // A 100 x 100 picture is scaled by 2 to fill the width of 200, so three make 600; the first
    // one's centre is then at y = 600 - 100 = 500.
    EXPECT_EQ(scrollColumn->getInnerSize(), Size(200, 600));  // stretched to the view width
    EXPECT_FLOAT_EQ(scrollColumn->getScrollView()->getContentOffset().y, 150.f - 600.f);
    EXPECT_EQ(column.at(0)->getPosition(), Vec2(100, 500));
    EXPECT_EQ(scrollColumn->getContentSize(), Size(200, 150));
    QelVector<vantor::Sprite*> row;
    for (int i = 0; i < 2; ++i) row.insert(vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png"));
    auto* scrollRow = ScrollSprite::create(row, Size(500, 100), ScrollSprite::HORIZONTAL, false);
    EXPECT_EQ(scrollRow->getInnerSize(), Size(500, 100));  // widened to the view
    EXPECT_EQ(row.at(1)->getPosition(), Vec2(150, 50));
    scene->addChild(scrollColumn);
    // The distance is added to the current offset, -450 + 100 = -350, which is read after 0.3 s of
    // frames.
    scrollColumn->contentOffsetChangeFromOffsetDistance(100.f);
    advance(0.3f);
    EXPECT_FLOAT_EQ(scrollColumn->getScrollView()->getContentOffset().y, 150.f - 600.f + 100.f);
}

} // namespace
