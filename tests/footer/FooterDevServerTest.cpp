// The footer and the main menu against the development server: the bar and its badges
// from the real footer data, two notification polls around opening the list, and the
// menu's profile card.
#include <curl/curl.h>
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
#include "ClassesTestSupport.h"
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

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The server's own answer to a POST as the player (its credential as HTTP Basic).
json11::Json postAs(const std::string& url, const std::string& body, const std::string& user, const std::string& password) {
    CURL* curl = curl_easy_init();
    std::string reply;
    const std::string credential = user + ":" + password;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_USERPWD, credential.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::string err;
    return json11::Json::parse(reply, err);
}

class FooterDevServerTest : public classestest::GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        const std::string base = qm::test::devServerUrl();
        ASSERT_FALSE(base.empty()) << "the devserver fixture is not up";
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
        HostManager::resetInstance();
        HostManager::getInstance()->setHostName(base);

        // The first seed user: さくら, with notices and every news item.
        const json11::Json u = qm::test::seedUser(0);
        ASSERT_EQ(u["user_master_id"].int_value(), 1);
        SaveData::saveString("user_master_id", "1");
        SaveData::saveString("password", u["password"].string_value());

        scene = vantor::Scene::create();
        director()->runWithScene(scene);
        host = vantor::Layer::create();
        scene->addChild(host);
    }
    void TearDown() override {
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        HostManager::resetInstance();
        GameTest::TearDown();
    }

    /// Frames of 5 ms of game time until pred holds, at most 10 s of game time while nothing
    /// is under way at the server (see qm::test::runGameUntil).
    bool runUntil(const std::function<bool()>& pred) { return qm::test::runGameUntil(pred, 10, 0.005f); }
    /// True once every queued request has been answered.
    static bool queueIdle() { return HttpConnectNew::getRequestList().empty(); }

    void press(FooterLayer* footer, int i) {
        vantor::Node* button = nullptr;
        int n = 0;
        for (vantor::Node* child : footer->getChildren())
            if (child->getTag() == FooterLayer::kButtonTag && n++ == i) button = child;
        ASSERT_NE(button, nullptr);
        const vantor::Size& s = button->getContentSize();
        vantor::TouchInjector().tap(button->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2)));
    }

    vantor::Scene* scene = nullptr;
    vantor::Layer* host = nullptr;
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
    const json11::Json profile = postAs(qm::test::devServerUrl() + "user/get_profile_simple.php?a=a",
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
