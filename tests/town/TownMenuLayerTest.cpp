// The town's launcher strip: the tabs and the 0.15 s slide, the motion and channel buttons
// opening one screen each, and the channel number over the channel button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"
#include "Scene/Home/TownScene.h"
#include "TownTestSupport.h"
#include "Tools/Utility.h"

using towntest::TownTest;

namespace {

// Drives the launcher strip through real taps on a town scene that has already had its reply, and
// reads the results back from the node tree. SetUp shows the scene, answers its town request, lets
// 0.2 s pass and only then looks up the menu. The tests find tabs, buttons and label by tag or
// name under the strip, and the opened screens under the scene. Sounds are cleared before a tap,
// so the list afterwards holds that tap's sound alone.
class TownMenuLayerTest : public TownTest {
public:
    void SetUp() override {
        TownTest::SetUp();
        townScene = showTownScene();
        ASSERT_NE(townScene, nullptr);
        answerTown();
        run(0.2f);
        menu = dynamic_cast<TownMenuLayer*>(townScene->getChildByTag(TownScene::kMenuTag));
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->getStrip(), nullptr);
    }
    vantor::Node* tab(int tag) const { return menu->getStrip()->getChildByTag(tag); }
    vantor::Node* button(const char* name) const { return menu->getStrip()->getChildByName(name); }
    // Counts the scene's direct children, because getChildByTag returns just the first match and
    // would hide a screen opened twice.
    int childrenWithTag(int tag) const {
        int n = 0;
        for (vantor::Node* child : townScene->getChildren())
            if (child->getTag() == tag) ++n;
        return n;
    }

    TownScene* townScene = nullptr;
    TownMenuLayer* menu = nullptr;
};

TEST_F(TownMenuLayerTest, TheStripSlidesInAndOutAndASecondTapDuringTheSlideDoesNothing) {
    EXPECT_EQ(menu->getLocalZOrder(), 3);
    EXPECT_EQ(menu->getStrip()->getPosition(), vantor::Vec2(786, 640));
    EXPECT_EQ(menu->getOpenType(), TownMenuLayer::kClosed);
    EXPECT_TRUE(tab(TownMenuLayer::kClosedTabTag)->isVisible());
    EXPECT_FALSE(tab(TownMenuLayer::kOpenTabTag)->isVisible());

    clearSounds();
    tap(tab(TownMenuLayer::kClosedTabTag));
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    EXPECT_TRUE(menu->isMoving());
    // The tab images switch at the start of the slide, the state at its end.
    EXPECT_FALSE(tab(TownMenuLayer::kClosedTabTag)->isVisible());
    EXPECT_TRUE(tab(TownMenuLayer::kOpenTabTag)->isVisible());
    EXPECT_EQ(menu->getOpenType(), TownMenuLayer::kClosed);
    advance(0.05f);
    // Called directly, this goes round the tabs and shows that the move itself refuses to start
    // while a slide runs.
    menu->changeMenuMove();
    tap(tab(TownMenuLayer::kOpenTabTag));  // the open tab acts only once the strip is open
    // 0.05 s and 0.15 s add up to 0.2 s, past the end of the 0.15 s slide.
    advance(0.15f);
    EXPECT_FALSE(menu->isMoving());
    EXPECT_EQ(menu->getOpenType(), TownMenuLayer::kOpen);
    EXPECT_EQ(menu->getStrip()->getPosition(), vantor::Vec2(656, 640)) << "the taps during the slide changed nothing";

    tap(tab(TownMenuLayer::kOpenTabTag));
    advance(0.2f);
    EXPECT_EQ(menu->getOpenType(), TownMenuLayer::kClosed);
    EXPECT_EQ(menu->getStrip()->getPosition(), vantor::Vec2(786, 640));
    EXPECT_TRUE(tab(TownMenuLayer::kClosedTabTag)->isVisible());
}

TEST_F(TownMenuLayerTest, TheButtonsStandInAColumnAndOpenOneScreenEach) {
    const float h = menu->getStrip()->getContentSize().height;
    EXPECT_EQ(button("MotionButton")->getPosition(), vantor::Vec2(67, h / 2));
    EXPECT_EQ(button("ChannelButton")->getPosition(), vantor::Vec2(67, h / 2 - 130));
    EXPECT_EQ(button("CaptchaScreenshotButton")->getPosition(), vantor::Vec2(67, h / 2 + 130));
    // The strip must be open and at rest before its buttons are tapped; 0.2 s outlasts the slide.
    menu->changeMenuMove();
    advance(0.2f);
    struct Case {
        const char* button;
        int tag;
        int z;
    };
    for (const Case& c : {Case{"MotionButton", TownMenuLayer::kMotionTag, 6}, Case{"ChannelButton", TownMenuLayer::kChannelListTag, 3}}) {
        SCOPED_TRACE(c.button);
        clearSounds();
        tap(button(c.button));
        // Fatal on failure, since the next line uses the child without a null check.
        ASSERT_EQ(childrenWithTag(c.tag), 1);
        EXPECT_EQ(townScene->getChildByTag(c.tag)->getLocalZOrder(), c.z);
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        // While it is open a second tap adds nothing (and plays nothing).
        clearSounds();
        tap(button(c.button));
        EXPECT_EQ(childrenWithTag(c.tag), 1);
        EXPECT_TRUE(sounds().empty());
        // Clears the scene for the next case, so neither screen can affect the other's tap.
        townScene->removeChildByTag(c.tag, true);
    }
}

TEST_F(TownMenuLayerTest, TheChannelNumberFollowsTheStoredChannel) {
    auto label = [this] {
        auto* l = dynamic_cast<vantor::Label*>(menu->getStrip()->getChildByTag(TownMenuLayer::kChannelLabelTag));
        return l != nullptr ? l->getString() : std::string("<none>");
    };
    EXPECT_EQ(label(), "3") << "the town reply's channel";
    const float h = menu->getStrip()->getContentSize().height;
    EXPECT_EQ(menu->getStrip()->getChildByTag(TownMenuLayer::kChannelLabelTag)->getPosition(), vantor::Vec2(71, h / 2 - 130));
    // 12 covers two digits, and 0 must appear as "0", not as an empty or missing label.
    for (int channel : {12, 0}) {
        SaveData::saveInt("channel_no", channel);
        // Takes no argument and reads the stored value, so the save has to come first.
        townScene->setChannelNo();
        EXPECT_EQ(label(), std::to_string(channel));
        int labels = 0;
        for (vantor::Node* child : menu->getStrip()->getChildren())
            if (child->getTag() == TownMenuLayer::kChannelLabelTag) ++labels;
        EXPECT_EQ(labels, 1) << "the label is replaced, not added";
    }
}

} // namespace
