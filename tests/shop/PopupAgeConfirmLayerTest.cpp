// The age question: its frame and texts, a bracket chosen at touch-down even when the
// finger slides away, touches that begin outside the frame closing at once wherever they
// end, and a tap between the buttons doing nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/Shop/PopupAgeConfirmLayer.h"
#include "input/TouchInjector.h"

using footertest::FooterTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// Opens the age popup with four callbacks that write a word each to log, so a test can tell from
// the exact list which one ran, how often and when. Touches are injected at node centres or fixed
// points, and a counter on the scene records those that get past the popup. Time moves only
// through advance(), which separates what happens at the press from what follows the fade.
class PopupAgeConfirmLayerTest : public FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        addTouchCounter(scene, below);
    }
    PopupAgeConfirmLayer* open() {
        popup = PopupAgeConfirmLayer::create();
        // The popup takes itself off the scene after a choice; this reference keeps it valid for
        // the checks that follow.
        keep = vantor::RefPtr<PopupAgeConfirmLayer>(popup);
        popup->setPopup([this] { log.push_back("over20"); }, [this] { log.push_back("16to19"); },
                        [this] { log.push_back("under15"); }, [this] { log.push_back("close"); });
        scene->addChild(popup, 8, 8);
        advance(0.2f);
        return popup;
    }
    Node* button(int tag) const { return popup->getFrame()->getChildByTag(tag); }
    std::string labelText(int tag) const {
        // A missing tag or a node that is not a label gives "(none)", so the text comparison fails
        // with a readable message instead of a crash.
        auto* l = dynamic_cast<vantor::Label*>(popup->getFrame()->getChildByTag(tag));
        return l ? l->getString() : "(none)";
    }

    PopupAgeConfirmLayer* popup = nullptr;
    vantor::RefPtr<PopupAgeConfirmLayer> keep;
    std::vector<std::string> log;
    int below = 0;
};

TEST_F(PopupAgeConfirmLayerTest, TheFrameGrowsWithItsTextsAndButtons) {
    // Built by hand because open() already lets 0.2 s pass, and the frame would be at full size
    // before the first check.
    popup = PopupAgeConfirmLayer::create();
    keep = vantor::RefPtr<PopupAgeConfirmLayer>(popup);
    popup->setPopup(nullptr, nullptr, nullptr, nullptr);
    scene->addChild(popup, 8, 8);
    Node* frame = popup->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getScale(), 0.f);
    advance(0.05f);
    EXPECT_GT(frame->getScale(), 0.f);
    advance(0.1f);
    EXPECT_EQ(frame->getScale(), 1.f);
    EXPECT_EQ(frame->getContentSize(), vantor::Size(620, 800));
    EXPECT_EQ(labelText(2), "コインを購入する前に...");
    EXPECT_EQ(labelText(3), "あなたの年齢によってコインを買える条件が\n決まっています。");
    EXPECT_EQ(labelText(4), "あなたの年齢を教えてください。");
    EXPECT_EQ(labelText(5), "上限なし");
    EXPECT_EQ(labelText(6), "１ヶ月 ２，００００円まで");
    EXPECT_EQ(labelText(7), "１ヶ月 ５，０００円まで");
    // The buttons sit on the centre line of the 620-point frame, 155 points apart.
    for (const auto& b : {std::make_pair(8, 430.f), std::make_pair(9, 275.f), std::make_pair(10, 120.f)}) {
        ASSERT_NE(button(b.first), nullptr);
        EXPECT_EQ(button(b.first)->getPosition(), Vec2(310, b.second));
    }
}

TEST_F(PopupAgeConfirmLayerTest, ABracketIsChosenAtTouchDownEvenWhenTheFingerSlidesAway) {
    struct Case {
        int tag;
        const char* chosen;
    };
    for (const Case& c : {Case{8, "over20"}, Case{9, "16to19"}, Case{10, "under15"}}) {
        SCOPED_TRACE(c.chosen);
        // The log is shared by the cases, so it is emptied to keep the last choice out of this
        // one.
        log.clear();
        open();
        clearSounds();
        vantor::TouchInjector().began(centreOf(button(c.tag)));
        // This point lies outside the frame. Sliding there must neither cancel the choice nor
        // count as a touch outside, which would add "close" to the log.
        vantor::TouchInjector().moved(Vec2(20, 20));
        vantor::TouchInjector().ended(Vec2(20, 20));
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        EXPECT_TRUE(log.empty()) << "the callback follows the 0.15 s fade";
        advance(0.1f);
        EXPECT_TRUE(log.empty());
        advance(0.1f);
        // By now 0.2 s have passed, more than the fade. The comparison of the whole list also
        // proves that the callback ran once.
        EXPECT_EQ(log, std::vector<std::string>{c.chosen});
        EXPECT_EQ(popup->getParent(), nullptr);
        EXPECT_EQ(below, 0);
    }
}

TEST_F(PopupAgeConfirmLayerTest, TouchesBeginningOutsideCloseAtOnceAndTouchesBetweenTheButtonsDoNothing) {
    struct Case {
        const char* title;
        Vec2 from;
        bool toButton;  // ends on the 20-and-over button
        std::vector<std::string> log;
        bool removed;  // the closing callback is the owner's to remove the popup
    };
    const Case cases[] = {
        {"a tap outside", Vec2(20, 20), false, {"close"}, false},
        {"a drag from outside onto a button", Vec2(20, 1260), true, {"close"}, false},
        {"a tap on the frame between the buttons", Vec2(360, 640 - 400 + 350), false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        log.clear();
        open();
        clearSounds();
        // Where the touch begins decides the outcome. The third case starts at y = 640 - 400 + 350
        // = 590, which is 350 points above the frame's lower edge and between the buttons at 430
        // and 275.
        vantor::TouchInjector().began(c.from);
        const Vec2 to = c.toButton ? centreOf(button(8)) : c.from;
        vantor::TouchInjector().moved(to);
        vantor::TouchInjector().ended(to);
        // Checked without any time passing: unlike a bracket, closing has no fade to wait for and
        // makes no sound.
        EXPECT_EQ(log, c.log);
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(popup->getOpacity(), 255) << "no fade";
        // Well beyond the 0.15 s fade, so a bracket wrongly started by the drag would have reached
        // the log.
        advance(0.5f);
        EXPECT_EQ(log, c.log) << "no bracket afterwards";
        EXPECT_NE(popup->getParent(), nullptr);
        EXPECT_EQ(below, 0);
        // The popup only reports the close and stays on the scene, so the test removes it before
        // the next case.
        popup->removeFromParent();
    }
}

}  // namespace
