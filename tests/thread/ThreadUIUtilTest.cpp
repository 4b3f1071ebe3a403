// The thread screens' shared controls: a button fires only on the touch end of a tap that
// slid less than 50 points, the menu balloon closes at the first touch anywhere and lets it
// through, its buttons close it before the caller's callback runs once, and the two
// confirmations run the caller only from the red action face.
#include <gtest/gtest.h>

#include "LabelSearch.h"

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "FooterTestSupport.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"

namespace {

// Each test places a control in the fixture's scene, drives it with injected touches and reads
// local counters that the callbacks hold by reference. Those counters live for one round of a
// loop, so a control has to leave the scene before its round ends.
class ThreadUIUtilTest : public footertest::FooterTest {
public:
    /// A listener under everything that counts the touches that reach it.
    void listenBelow() {
        auto* below = vantor::EventListenerTouchOneByOne::create();
        // The count rises on touch began alone, so a whole tap adds exactly one however it moves
        // or ends. Returning true claims the touch.
        below->onTouchBegan = [this](vantor::Touch*, vantor::Event*) {
            ++reachedBelow;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);
    }
    int reachedBelow = 0;

    static vantor::Label* findLabel(vantor::Node* node, const std::string& text) { return threadtest::findLabel(node, text); }
};

TEST_F(ThreadUIUtilTest, AButtonFiresOnTheEndOfATapThatSlidLessThanFifty) {
    struct Case {
        // 49.9 and 50 pin the limit from both sides: the comparison is strict, so a slide of
        // exactly 50 no longer counts as a tap.
        float slide;
        bool fires;
    } cases[] = {{0, true}, {49, true}, {49.9f, true}, {50, false}, {80, false}};
    for (const Case& c : cases) {
        int runs = 0;
        // The remove face is 120 wide: both ends of a 50-point slide lie on it.
        vantor::Button* button = ThreadUIUtil::createRemoveButton([&runs] { ++runs; });
        ASSERT_NE(button, nullptr);
        button->setPosition(360, 640);
        scene->addChild(button);
        // The face runs from x 300 to 420 and the touch starts at 305. Even the 80-point slide
        // ends at 385, still on the face, so a refusal comes from the distance and not from
        // leaving the button.
        const vantor::Vec2 start(360 - 55, 640);
        vantor::TouchInjector touch;
        touch.began(start);
        EXPECT_EQ(runs, 0) << "touch began runs nothing";
        touch.moved(start + vantor::Vec2(c.slide / 2, 0));
        EXPECT_EQ(runs, 0) << "touch moved runs nothing";
        touch.ended(start + vantor::Vec2(c.slide, 0));
        EXPECT_EQ(runs, c.fires ? 1 : 0) << "slide " << c.slide;
        // A cancelled touch never fires.
        touch.began(start);
        // The cancel comes at the starting point, a slide of zero, which would have fired had it
        // been an end. An unchanged count therefore shows that cancelling itself is what stops the
        // callback.
        touch.cancelled(start);
        EXPECT_EQ(runs, c.fires ? 1 : 0) << "cancelled after slide " << c.slide;
        button->removeFromParent();
    }
}

TEST_F(ThreadUIUtilTest, TheFactoriesShowTheirPictures) {
    struct Case {
        vantor::Button* button;
        vantor::Size size;  // the placeholder's
    } cases[] = {
        {ThreadUIUtil::createButtonEdit([] {}), vantor::Size(56, 56)},
        {ThreadUIUtil::createRemoveButton([] {}), vantor::Size(120, 96)},
        {ThreadUIUtil::createEditButton([] {}), vantor::Size(120, 96)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->getContentSize(), c.size);
        EXPECT_FLOAT_EQ(c.button->getZoomScale(), vantor::Button::kDefaultZoomScale);
    }
}

TEST_F(ThreadUIUtilTest, TheBalloonGrowsFromItsAnchorAndClosesAtTheFirstTouchAnywhereLettingItThrough) {
    listenBelow();
    // Both callbacks raise one counter, because this test expects neither of them to run.
    int runs = 0;
    // Far from the balloon, and right on it away from its buttons: each closes it.
    for (const vantor::Vec2& at : {vantor::Vec2(50, 100), vantor::Vec2(400 - 286 + 170, 900 - 10)}) {
        SCOPED_TRACE(at.x);
        vantor::Sprite* balloon = ThreadUIUtil::createMenuBalloon([&] { ++runs; }, [&] { ++runs; });
        ASSERT_NE(balloon, nullptr);
        vantor::RefPtr<vantor::Sprite> keep(balloon);  // to look at it after it has gone
        // The anchor sits 286 points from the left edge, on the top edge. Placed at (400, 900),
        // the balloon's left edge is at 114, so the second touch at (284, 890) lands 170 points in
        // and 10 below the top.
        EXPECT_FLOAT_EQ(balloon->getAnchorPoint().x, 286.f / balloon->getContentSize().width);
        EXPECT_FLOAT_EQ(balloon->getAnchorPoint().y, 1.f);
        EXPECT_FLOAT_EQ(balloon->getScale(), 0.f);
        balloon->setPosition(400, 900);
        scene->addChild(balloon, 300);
        advance(0.2f);
        EXPECT_FLOAT_EQ(balloon->getScale(), 1.f);
        // A snapshot is needed because reachedBelow keeps growing over both rounds.
        const int before = reachedBelow;
        tap(at);
        EXPECT_EQ(reachedBelow, before + 1) << "the touch goes on to what lies below";
        advance(0.2f);
        EXPECT_EQ(balloon->getParent(), nullptr) << "closed and removed";
        tap(at);
        EXPECT_EQ(reachedBelow, before + 2) << "its listener left with the first touch";
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(ThreadUIUtilTest, ABalloonButtonClosesTheBalloonThenRunsItsCallbackOnce) {
    for (bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "remove" : "edit");
        int removes = 0, edits = 0;
        std::vector<std::string> order;
        vantor::Sprite* balloon = ThreadUIUtil::createMenuBalloon([&] { ++removes; }, [&] { ++edits; });
        vantor::RefPtr<vantor::Sprite> keep(balloon);
        balloon->setPosition(400, 900);
        scene->addChild(balloon, 300);
        advance(0.2f);
        const float x = remove ? ThreadUIUtil::kRemoveButtonX : ThreadUIUtil::kEditButtonX;
        // The point is converted after the opening has finished: at scale 0, every local point
        // would collapse onto the anchor and the tap would miss the button.
        const vantor::Vec2 at = balloon->convertToWorldSpace(vantor::Vec2(x, ThreadUIUtil::kBalloonButtonY));
        tap(at);
        // Read straight after the tap, with no frame in between, so the callback has to run during
        // the touch itself and not once the closing animation is over.
        EXPECT_EQ(removes, remove ? 1 : 0);
        EXPECT_EQ(edits, remove ? 0 : 1);
        advance(0.2f);
        EXPECT_EQ(balloon->getParent(), nullptr);
        tap(at);
        advance(0.2f);
        EXPECT_EQ(removes + edits, 1) << "nothing runs after the balloon has gone";
    }
}

TEST_F(ThreadUIUtilTest, TheConfirmationsRunTheCallerOnlyFromTheRedActionFace) {
    struct Case {
        const char* what;
        ChatAndThreadPopupNoYesLayer* (*make)(ThreadUIUtil::Callback);
        const char* action;
    } cases[] = {
        {"remove", &ThreadUIUtil::createRemovePopup, "削除する"},
        {"edit", &ThreadUIUtil::createEditPopup, "編集する"},
    };
    for (const Case& c : cases) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? " action" : " cancel"));
            int runs = 0;
            ChatAndThreadPopupNoYesLayer* popup = c.make([&runs] { ++runs; });
            ASSERT_NE(popup, nullptr);
            // Tapping a face takes the popup out of the scene, which gives up the scene's
            // reference. This one keeps the object readable for the getParent check, and the
            // release at the end of the round balances it.
            popup->retain();
            scene->addChild(popup, 21);
            advance(0.2f);
            const std::string face = yes ? c.action : "キャンセル";
            // The face is found by its text, so the tap follows the label wherever the popup lays
            // it out.
            vantor::Label* label = findLabel(popup, face);
            ASSERT_NE(label, nullptr) << face;
            EXPECT_EQ(label->getTextColor(), yes ? vantor::Color4B(255, 0, 0, 255) : vantor::Color4B(0, 0, 255, 255));
            tap(label);
            frame();
            EXPECT_EQ(runs, yes ? 1 : 0);
            EXPECT_EQ(popup->getParent(), nullptr) << "either face closes the popup";
            popup->release();
        }
    }
}

} // namespace
