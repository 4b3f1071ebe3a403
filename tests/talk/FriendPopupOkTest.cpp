// The became-friends popup: its texts and layout, a reward picture that loads nothing,
// taps outside OK, and OK: the fade, onOk once, then the removal.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "FooterTestSupport.h"
#include "Scene/Talk/Layer/Friend/FriendPopupOk.h"

using footertest::FooterTest;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class FriendPopupOkTest : public FooterTest {};

TEST_F(FriendPopupOkTest, ShowsBothTextsOnTwoLinesEachAndTheRewardPicture) {
    FriendPopupOk* popup = FriendPopupOk::create();
    popup->friendSuccessPopup("さくら", "ハート帽子", "init/Home/Friend/friend_reward.png", "3", [] {});
    scene->addChild(popup, 11);
    EXPECT_EQ(popup->getFriendLabel()->getString(), "「さくら」さんと\nフレンドになりました");
    EXPECT_EQ(popup->getRewardLabel()->getString(), "友達紹介3人目報酬GET！\n「ハート帽子」を手に入れました");
    // The frame starts at scale 0 and has grown to 1 by 0.12 s. Tests that tap therefore advance
    // 0.2 s first.
    EXPECT_FLOAT_EQ(popup->getFrame()->getScale(), 0.f);
    advance(0.12f);
    EXPECT_FLOAT_EQ(popup->getFrame()->getScale(), 1.f);

    const vantor::Size frame = popup->getFrame()->getContentSize();
    EXPECT_EQ(frame, vantor::Size(620, 600));
    ASSERT_NE(popup->getRewardPicture(), nullptr);
    // 310 is half the frame's width of 620, so the picture, both texts and the OK button's parent
    // share one centre line.
    EXPECT_EQ(popup->getRewardPicture()->getPosition(), vantor::Vec2(310, 320));
    EXPECT_EQ(popup->getRewardPicture()->getLocalZOrder(), 4);
    EXPECT_EQ(popup->getFriendLabel()->getPosition(), vantor::Vec2(310, 455));
    EXPECT_EQ(popup->getRewardLabel()->getPosition(), vantor::Vec2(310, 175));
    EXPECT_EQ(popup->getOkItem()->getParent()->getPosition(), vantor::Vec2(310, 90));
}

TEST_F(FriendPopupOkTest, OnlyOkClosesAndOnOkRunsOnceAfterTheFadeBeforeTheRemoval) {
    struct Case {
        const char* what;
        std::string picture;
        bool shortForm;
    };
    const Case cases[] = {
        {"with its picture", "init/Home/Friend/friend_reward.png", false},
        {"empty picture path", "", false},
        {"picture that does not load", "init/Home/Friend/no_such_reward.png", false},
        {"short form", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        bool attachedAtCall = false;
        FriendPopupOk* popup = FriendPopupOk::create();
        // OK takes the popup out of the scene, and the checks after that still read it. This
        // reference keeps it alive until the end of the pass.
        vantor::RefPtr<FriendPopupOk> keep(popup);
        // Captures locals of this loop pass by reference, so the popup may run it only within the
        // pass; the waits below stay inside it.
        auto onOk = [&] {
            ++calls;
            attachedAtCall = popup->getParent() != nullptr;
        };
        if (c.shortForm) {
            popup->friendSuccessPopup("たける", onOk);
            EXPECT_EQ(popup->getRewardLabel(), nullptr);
        } else {
            popup->friendSuccessPopup("たける", "帽子", c.picture, "1", onOk);
            // An empty path and a picture that fails to load both leave the picture null, and OK
            // must work the same in either case.
            EXPECT_EQ(popup->getRewardPicture() != nullptr, c.picture == "init/Home/Friend/friend_reward.png");
        }
        scene->addChild(popup, 11);
        advance(0.2f);

        // Outside the button: the corner of the screen, the frame's top, the shade.
        for (const vantor::Vec2& p : {vantor::Vec2(5, 5), vantor::Vec2(360, 900), vantor::Vec2(700, 1270)}) tap(p);
        // Twice the 0.15 s fade, so a close started by one of these taps would have ended by now
        // and would show in the two checks.
        advance(0.3f);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(popup->getParent(), scene);

        tap(popup->getOkItem());
        tap(popup->getOkItem());  // during the fade
        // 0.1 s is short of the fade; the next 0.1 s brings the wait to 0.2 s and past it.
        advance(0.1f);
        EXPECT_EQ(calls, 0) << "onOk waits for the 0.15 s fade";
        EXPECT_EQ(popup->getParent(), scene);
        advance(0.1f);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(attachedAtCall) << "onOk runs before the popup leaves";
        EXPECT_EQ(popup->getParent(), nullptr);
        // Waits out another full fade, so a second run started by the second tap would be counted.
        advance(0.3f);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(FriendPopupOkTest, SwallowsTouchesSoNothingBelowReacts) {
    int below = 0;
    auto* item = vantor::MenuItemImage::create("init/Common/bt_ok.png", "init/Common/bt_ok.png", [&](vantor::Ref*) { ++below; });
    vantor::Menu* menu = vantor::Menu::create(item);
    menu->setPosition(60, 60);
    scene->addChild(menu, 1);
    FriendPopupOk* popup = FriendPopupOk::create();
    popup->friendSuccessPopup("さくら", "帽子", "", "2", [] {});
    scene->addChild(popup, 11);
    advance(0.2f);
    tap(vantor::Vec2(60, 60));
    EXPECT_EQ(below, 0);
    // The same tap is repeated without the popup. It proves the point really hits the button, so
    // the 0 above was the popup's doing.
    popup->removeFromParent();
    tap(vantor::Vec2(60, 60));
    EXPECT_EQ(below, 1) << "the button below works once the popup is gone";
}

} // namespace
