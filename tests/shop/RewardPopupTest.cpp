// The reward popups: the reward-get popup opening at once or waiting for the login bonus
// with its "bonus_get" animation, its turning light, the touches it keeps from the town,
// its OK running the callback once after the fade and then removing it, and its two-line
// text; the event reward popup's texts and its touches taken before it opens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "Scene/Common/Layer/LoginBonus/EventRewardPopupLayer.h"
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"
#include "LoginBonusTestSupport.h"
#include "ss/SS5Player.h"

using rewardtest::RewardTest;

namespace {

// Each test builds one popup, adds it to the fixture's scene, steps the clock with advance() and
// then reads the popup's nodes. The popup is configured before it joins the scene, and its OK
// callback adds to oks. The counter below, kept by the base fixture, shows touches that got past
// the popup. A retaining reference is held beside the raw pointer, so a test can still question a
// popup that has removed itself.
class RewardPopupTest : public RewardTest {
public:
    // Each call replaces popup and keep but leaves the previous popup on the scene, so a loop has
    // to remove its popup before opening the next. oks is not reset either and adds up over a
    // test.
    PopupRewardLayer* open(bool loginBonus, const std::string& message = "「コイン×3」\nを手に入れました",
                           const std::string& image = "init/LoginBonus/reward/coin_popup.png") {
        popup = PopupRewardLayer::create();
        // Once the popup leaves the scene this may be the last reference to it; without it, popup
        // would dangle when onScene() asks for the parent.
        keep = vantor::RefPtr<PopupRewardLayer>(popup);
        popup->setPopup(image, message, [this] { ++oks; }, loginBonus, 27);
        scene->addChild(popup, 1000000);
        return popup;
    }
    // Reads the first child of the OK menu, so the popup must have been set up and its menu must
    // hold an item.
    vantor::Vec2 okPoint() const {
        auto* item = dynamic_cast<vantor::MenuItem*>(popup->getOkMenu()->getChildren().front());
        return centreOf(item);
    }
    bool onScene() const { return popup->getParent() != nullptr; }

    PopupRewardLayer* popup = nullptr;
    vantor::RefPtr<PopupRewardLayer> keep;
    int oks = 0;
};

TEST_F(RewardPopupTest, OpensAtOnceOrWaitsForTheLoginBonusAnimation) {
    struct Case {
        bool loginBonus;
        // Expected twice, at 0.12 s and at 1.02 s, so it is the settled scale and not one caught
        // in passing.
        float scaleAfterASecond;
    };
    for (const Case& c : {Case{false, 1.f}, Case{true, 0.f}}) {
        SCOPED_TRACE(c.loginBonus);
        open(c.loginBonus);
        EXPECT_EQ(popup->getContentLayer()->getScale(), 0.f);
        // Steps just past the 0.1 s opening; a popup that waits must still be at scale 0 here.
        advance(0.12f);
        EXPECT_FLOAT_EQ(popup->getContentLayer()->getScale(), c.scaleAfterASecond) << "0.1 s after setPopup";
        advance(0.9f);
        EXPECT_EQ(popup->getContentLayer()->getScale(), c.scaleAfterASecond);
        EXPECT_EQ(popup->getShadow()->getScale(), c.loginBonus ? 0.f : 10.f);
        EXPECT_EQ(popup->getBonusGetPlayer(), nullptr);
        popup->removeFromParent();
    }

    // The login bonus opens it with "bonus_get", once, above the content, on the popup.
    open(true);
    // Time spent waiting must not count towards the opening, which starts only with the call
    // below.
    advance(0.5f);
    popup->startActionLoginBonus();
    // No frame has run since the start, so the shadow takes its full scale of 10 at once while the
    // content still has to grow.
    EXPECT_EQ(popup->getShadow()->getScale(), 10.f);
    advance(0.12f);
    EXPECT_FLOAT_EQ(popup->getContentLayer()->getScale(), 1.f);
    ss::Player* player = popup->getBonusGetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getParent(), popup);
    EXPECT_EQ(player->getLocalZOrder(), 3);
    EXPECT_EQ(player->getPosition(), vantor::Vec2(360, 895));
    EXPECT_EQ(player->getPlayAnimeName(), "bonus_get/anime_1");
    EXPECT_EQ(player->getLoop(), 1);
    EXPECT_TRUE(player->isPlaying());
    // A looping animation would be in its second round by now, about 3.1 s after the start, so
    // both isPlaying() and the loop count would give it away.
    advance(3.f);  // the animation lasts 2 s
    EXPECT_FALSE(player->isPlaying()) << "played once";
    EXPECT_EQ(player->getLoopCount(), 1);
    EXPECT_EQ(player->getParent(), popup) << "kept until the popup goes";
}

TEST_F(RewardPopupTest, TheLightTurnsHalfATurnEveryFiveAndAHalfSeconds) {
    open(false);
    ASSERT_NE(popup->getLight(), nullptr);
    EXPECT_EQ(popup->getLight()->getPosition(), vantor::Vec2(360, 640));
    // The rotation adds up and is not wrapped at a full turn: 180, 360, then 540 degrees. The
    // light turns about 33 degrees a second, so a tolerance of 2 degrees allows roughly 0.06 s of
    // frame rounding.
    for (float until : {5.5f, 11.f, 16.5f}) {
        advance(5.5f);
        EXPECT_NEAR(popup->getLight()->getRotation(), until / 5.5f * 180.f, 2.f) << until << " s";
    }
    // Closed, the light stands still.
    open(true);
    // This popup was opened for the login bonus and startActionLoginBonus() was not called, so
    // even after 3 s no turning may have begun.
    advance(3.f);
    EXPECT_EQ(popup->getLight()->getRotation(), 0.f);
}

TEST_F(RewardPopupTest, TouchesNeverReachWhatIsBelowOpenOrClosed) {
    for (bool loginBonus : {true, false}) {
        SCOPED_TRACE(loginBonus);
        open(loginBonus);
        advance(0.2f);
        // None of these points is the centre of OK, which lies at (360, 170).
        for (const vantor::Vec2& p : {vantor::Vec2(100, 1000), vantor::Vec2(360, 640), vantor::Vec2(120, 250),
                                      vantor::Vec2(700, 20)}) {
            tap(p);
        }
        // Longer than the 0.15 s closing fade, so a tap that had wrongly begun to close the popup
        // would show in oks and onScene().
        advance(0.5f);
        EXPECT_EQ(below, 0);
        EXPECT_EQ(oks, 0) << "only OK closes it";
        EXPECT_TRUE(onScene());
        popup->removeFromParent();
    }
}

TEST_F(RewardPopupTest, OkRunsTheCallbackOnceAfterTheFadeThenRemovesThePopup) {
    open(false);
    advance(0.2f);
    // Drops whatever was played before, so the check for silence covers only the OK presses and
    // the closing.
    clearSounds();
    const vantor::Vec2 ok = okPoint();
    EXPECT_EQ(ok, vantor::Vec2(360, 170));
    tap(ok);
    // The second tap falls into the fade and must neither run the callback again nor restart the
    // closing.
    tap(ok);
    advance(0.1f);
    EXPECT_EQ(oks, 0) << "not before the 0.15 s fade";
    EXPECT_TRUE(onScene());
    // Brings the time since the taps to at least 0.2 s, past the end of the fade.
    advance(0.1f);
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(onScene());
    advance(0.5f);
    EXPECT_EQ(oks, 1);
    EXPECT_TRUE(sounds().empty()) << "the popup is silent";
    EXPECT_EQ(below, 0);

    // Without a callback OK only closes it.
    popup = PopupRewardLayer::create();
    keep = vantor::RefPtr<PopupRewardLayer>(popup);
    // Built by hand because open() passes a counting callback each time, and here the callback
    // must be null.
    popup->setPopup("init/LoginBonus/reward/coin_popup.png", "x", nullptr, false, 27);
    scene->addChild(popup, 10);
    advance(0.2f);
    tap(okPoint());
    advance(0.3f);
    EXPECT_FALSE(onScene());
}

TEST_F(RewardPopupTest, ShowsTheMessageCentredOnTwoLinesAndThePictureItCanLoad) {
    struct Case {
        std::string image;
        bool shown;
    };
    // The last path leads to the existing picture through a parent directory and must still show
    // nothing.
    for (const Case& c : {Case{"init/LoginBonus/reward/coin_popup.png", true}, Case{"init/LoginBonus/reward/none.png", false},
                          Case{"../init/LoginBonus/reward/coin_popup.png", false}}) {
        SCOPED_TRACE(c.image);
        open(false, "イベントクリア報酬GET!!\n「ねこ耳」を手に入れました", c.image);
        advance(0.2f);
        vantor::Label* text = popup->getMessageLabel();
        EXPECT_EQ(text->getString(), "イベントクリア報酬GET!!\n「ねこ耳」を手に入れました");
        // Exactly 2 also means that neither half was wrapped onto a further line.
        EXPECT_EQ(text->getStringNumLines(), 2);
        EXPECT_EQ(text->getHorizontalAlignment(), vantor::TextHAlignment::Center);
        EXPECT_EQ(text->getPosition(), vantor::Vec2(360, 250));
        EXPECT_EQ(text->getTextColor(), vantor::Color4B(0, 0, 0, 255));
        // Searched by the good picture's name in all three cases, so a refused path must not lead
        // to that picture either.
        const auto pictures = childrenShowing(popup->getContentLayer(), "coin_popup.png");
        EXPECT_EQ(pictures.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(pictures[0]->getPosition(), vantor::Vec2(360, 640));
        }
        const auto frames = childrenShowing(popup->getContentLayer(), "popup_620_250.png");
        ASSERT_EQ(frames.size(), 1u) << "the frame is there either way";
        EXPECT_EQ(frames[0]->getPosition(), vantor::Vec2(360, 205));
        popup->removeFromParent();
    }
}

class EventRewardPopupTest : public RewardTest {
public:
    EventRewardPopupLayer* popup = nullptr;
    vantor::RefPtr<EventRewardPopupLayer> keep;
    int oks = 0;
};

TEST_F(EventRewardPopupTest, HiddenUntilStartedYetTakingTouchesAndSayingWhatWasWon) {
    popup = EventRewardPopupLayer::create();
    keep = vantor::RefPtr<EventRewardPopupLayer>(popup);
    // There is no login bonus flag here: this popup stays closed after setPopup until
    // startAction() is called.
    popup->setPopup("init/LoginBonus/reward/gacha_ticket_popup.png", "ねこ耳", [this] { ++oks; });
    scene->addChild(popup, 100);
    advance(0.5f);
    EXPECT_EQ(popup->getFrame()->getScale(), 0.f) << "closed until startAction";
    tap(vantor::Vec2(360, 640));
    tap(vantor::Vec2(50, 50));
    EXPECT_EQ(below, 0) << "touches are taken before it opens";

    EXPECT_EQ(popup->getHeadingLabel()->getString(), "イベントクリア報酬GET!!");
    // setPopup received only the item's name; the popup itself adds the rest of the sentence.
    EXPECT_EQ(popup->getSentenceLabel()->getString(), "ねこ耳を手に入れました");
    EXPECT_EQ(popup->getSentenceLabel()->getStringNumLines(), 1);
    const vantor::Size frame = popup->getFrame()->getContentSize();
    EXPECT_EQ(frame, vantor::Size(620, 600));
    // Positions are relative to the 620 x 600 frame, whose centre is (310, 300): the heading sits
    // 136 above it and the sentence 125 below.
    EXPECT_EQ(popup->getHeadingLabel()->getPosition(), vantor::Vec2(310, 300 + 136));
    EXPECT_EQ(popup->getSentenceLabel()->getPosition(), vantor::Vec2(310, 300 - 125));
    EXPECT_EQ(childrenShowing(popup->getFrame(), "gacha_ticket_popup.png").size(), 1u);

    popup->startAction();
    advance(0.12f);
    EXPECT_FLOAT_EQ(popup->getFrame()->getScale(), 1.f);
    // OK sits at the frame's foot.
    vantor::Menu* menu = nullptr;
    for (vantor::Node* child : popup->getFrame()->getChildren())
        if (auto* m = dynamic_cast<vantor::Menu*>(child)) menu = m;
    ASSERT_NE(menu, nullptr);
    tap(centreOf(menu->getChildren().front()));
    // Pressed again while closing; oks must still end at 1.
    tap(centreOf(menu->getChildren().front()));
    advance(0.1f);
    EXPECT_EQ(oks, 0);
    advance(0.1f);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(below, 0);
}

} // namespace
