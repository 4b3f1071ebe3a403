// The footer and the main menu against the development server: the bar and its badges
// from the real footer data, two notification polls around opening the list, and the
// menu's profile card.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "DevServerGameTest.h"
#include "Common/NewMarkSprite.h"
#include "SeedData.h"
#include "GameWaits.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Menu/MenuLayer.h"
#include "Tools/Helpers.h"
#include "Tools/SaveData.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "ui/Button.h"

namespace {

class FooterDevServerTest : public classestest::DevServerGameTest {
public:
    void SetUp() override {
        DevServerGameTest::SetUp();
        // The first seed user: さくら, with notices and every news item.
        ASSERT_EQ(qm::test::seedUser(0)["user_master_id"].int_value(), 1);
        playAs(1);
    }

    void press(FooterLayer* footer, int i) {
        vantor::Node* button = nullptr;
        int n = 0;
        for (vantor::Node* child : footer->getChildren())
            if (child->getTag() == FooterLayer::kButtonTag && n++ == i) button = child;
        ASSERT_NE(button, nullptr);
        tapNode(button);
    }
};

TEST_F(FooterDevServerTest, OpensTheFooterAndTheMenuAndPollsTwice) {
    FooterLayer* footer = FooterLayer::create([] { return true; }, nullptr, nullptr, host);
    host->addChild(footer, 15, 16);

    // The bar from the footer data; then the first poll finds the seeded notices.
    ASSERT_TRUE(runUntil([&] { return footer->getChildByTag(FooterLayer::kButtonTag) != nullptr; }));
    ASSERT_NE(footer->getGachaNewMark(), nullptr);
    EXPECT_TRUE(footer->getGachaNewMark()->isVisible());
    EXPECT_EQ(footer->getGachaNewMark()->getPendingIds(), "1,2");
    ASSERT_NE(footer->getInfoNewMark(), nullptr);
    EXPECT_EQ(footer->getInfoNewMark()->getPendingIds(), "1,2,3");
    ASSERT_TRUE(runUntil([&] { return footer->getNotificationNewMark() != nullptr; }));
    EXPECT_TRUE(footer->getNotificationNewMark()->isVisible());
    ASSERT_TRUE(runUntil(queueIdle));

    // Opening the list stores the time; the second poll, 10 s on, finds nothing newer.
    press(footer, 1);
    ASSERT_NE(footer->getFooterContents(FooterLayer::kNotificationTag), nullptr);
    EXPECT_FALSE(SaveData::loadString("last_access_time_notification_list").empty());
    EXPECT_EQ(footer->getNotificationNewMark(), nullptr);
    // The list's own requests (the list, its rows' thumbnails) come and go first.
    ASSERT_TRUE(runUntil(queueIdle));
    const int sent = HttpConnectNew::getNewCount();
    director()->mainLoop(10.0f);
    ASSERT_EQ(HttpConnectNew::getNewCount(), sent + 1);
    ASSERT_TRUE(runUntil(queueIdle));
    EXPECT_EQ(footer->getNotificationNewMark(), nullptr);

    // The menu over the list, with the player's card.
    press(footer, 4);
    auto* menu = dynamic_cast<MenuLayer*>(footer->getFooterContents(FooterLayer::kMenuTag));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(footer->getFooterContents(FooterLayer::kNotificationTag), nullptr);
    auto labelText = [&](float x, float y) -> std::string {
        for (vantor::Node* child : menu->getChildren())
            if (auto* label = dynamic_cast<vantor::Label*>(child))
                if (label->getPosition() == vantor::Vec2(x, y)) return label->getString();
        return "(none)";
    };
    ASSERT_TRUE(runUntil([&] { return labelText(137, 1100) != "(none)"; }));
    EXPECT_EQ(labelText(137, 1100), "さくら");
    // The balance as the server keeps it now (the day's login bonus of a town entry may
    // have added to the seeded 1200).
    const json11::Json profile = qm::test::postAs(qm::test::devServerUrl() + "user/get_profile_simple.php?a=a",
                                        "&user_master_id=1&application_version=1.01&os=android", "1",
                                        SaveData::loadString("password"));
    ASSERT_TRUE(profile["coin"].is_string()) << profile.dump();
    EXPECT_GE(fromString<int>(profile["coin"].string_value()), 1200);
    EXPECT_EQ(labelText(164, 1060), profile["coin"].string_value());
    ASSERT_NE(menu->getNewsNewMark(), nullptr);
    EXPECT_TRUE(menu->getNewsNewMark()->isVisible());
    ASSERT_TRUE(runUntil(queueIdle));  // the card's thumbnail too
}

} // namespace
