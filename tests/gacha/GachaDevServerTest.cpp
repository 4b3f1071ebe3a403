// The gacha against the development server: opened from the footer, a ticket draw
// confirmed on the choice page, the same draw sent again with its request token as the
// queue would after a lost reply, and the way back to the choice page with one ticket
// fewer.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "ClassesTestSupport.h"
#include "Common/PopupNoYes.h"
#include "DevServerGameTest.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Gacha/ChoiceGachaLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Gacha/GachaResultLayer.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "Scene/Common/Layer/Gacha/GachaTabBase.h"
#include "Tools/SaveData.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/HttpCredential.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/Widget.h"

namespace {

class GachaDevServerTest : public classestest::DevServerGameTest {
public:
    // Drawn for real, so the test can keep screenshots.
    const char* viewName() const override { return "gacha"; }
    void SetUp() override {
        DevServerGameTest::SetUp();
        // Seed user 4, はると: a man with gacha tickets.
        users4Coins = playAs(4);
    }

    static std::string post(const std::string& url, const std::string& body, const std::vector<std::string>& lines) {
        return fetch(url, &body, lines);
    }
    static std::string ticketLabel(ChoiceGachaLayer* page) {
        vantor::Node* plate = page->getChildByTag(ChoiceGachaLayer::kTicketPlateTag);
        if (plate == nullptr) return "(no plate)";
        for (vantor::Node* child : plate->getChildren())
            if (auto* label = dynamic_cast<vantor::Label*>(child)) return label->getString();
        return "(no label)";
    }

    /// Saves the next drawn frame as tests/gacha/screens/<name>.png under the build folder.
    void screenshot(const std::string& name) { saveFrame("tests/gacha/screens", name); }

    /// The dress-up list's owned parts: "<parts>:<no>" -> count.
    json11::Json ownedParts() const {
        std::string err;
        const json11::Json reply = json11::Json::parse(
            post(base + "user/get_user_avatar_list.php?a=a", "&user_master_id=4&application_version=1.01&os=android",
                 HttpCredential::headers()),
            err);
        json11::Json::object counts;
        for (const auto& item : reply["avatar_item_list"].object_items())
            counts[item.second["parts"].string_value() + ":" + item.second["no"].string_value()] =
                std::atoi(item.second["count"].string_value().c_str());
        return counts;
    }

    int users4Coins = 0;
};

TEST_F(GachaDevServerTest, ATicketDrawFromTheFooterIsChargedOnceThoughSentTwice) {
    FooterLayer* footer = FooterLayer::create([] { return true; }, nullptr, nullptr, host);
    host->addChild(footer, 15, 16);
    ASSERT_TRUE(runUntil([&] { return footer->getChildByTag(FooterLayer::kButtonTag) != nullptr; }));
    footer->openFooterContents("gacha");
    auto* gacha = dynamic_cast<GachaBackLayer*>(footer->getFooterContents(FooterLayer::kGachaTag));
    ASSERT_NE(gacha, nullptr);
    ASSERT_TRUE(runUntil([&] { return gacha->getLayerName() == "choice_layer"; }));
    runFor(0.2f);
    auto* page = dynamic_cast<ChoiceGachaLayer*>(gacha->getChildByTag(GachaBackLayer::kPageTag));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(gacha->getSex(), 1);
    EXPECT_EQ(page->getCurrentTab(), "normal");
    GachaTabBase* normal = page->getTabs().at("normal").tab;
    ASSERT_TRUE(normal->getGachaOpenFlg());
    screenshot("choice_normal");
    const int before = std::atoi(ticketLabel(page).c_str());
    const json11::Json ownedBefore = ownedParts();
    ASSERT_GE(before, 1) << ticketLabel(page);

    // The ticket button, then Yes on the confirmation.
    vantor::Node* ticketButton = normal->getChildByTag(GachaTabBase::kButtonTag);
    ASSERT_NE(ticketButton, nullptr);
    tapNode(ticketButton);
    PopupNoYes* confirm = nullptr;
    for (vantor::Node* child : page->getChildren())
        if (auto* p = dynamic_cast<PopupNoYes*>(child)) confirm = p;
    ASSERT_NE(confirm, nullptr);
    runFor(0.3f);
    screenshot("choice_confirm");
    std::vector<vantor::Node*> buttons;
    std::function<void(vantor::Node*)> find = [&](vantor::Node* n) {
        for (vantor::Node* c : n->getChildren()) {
            if (dynamic_cast<vantor::MenuItem*>(c) || dynamic_cast<vantor::Widget*>(c)) buttons.push_back(c);
            else find(c);
        }
    };
    find(confirm);
    ASSERT_EQ(buttons.size(), 2u);
    tapNode(buttons[1]);
    ASSERT_TRUE(runUntil([&] { return gacha->getLayerName() == "animation_layer"; }));
    const json11::Json won = gacha->getResultList();
    ASSERT_EQ(won["0"]["no"].string_value().empty(), false) << won.dump();
    const std::string token = gacha->getLastRequestToken();
    ASSERT_EQ(token.size(), 32u);

    // The same draw again, as the queue resends it after a lost reply: the first reply, no
    // second charge; the same token with another offer is refused.
    std::vector<std::string> lines = HttpCredential::headers();
    lines.push_back("X-Request-Token: " + token);
    const std::string body = "user_master_id=4&gacha_id=2&application_version=1.01&os=android";
    std::string err;
    const json11::Json again = json11::Json::parse(post(base + "gacha/gacha.php", body, lines), err);
    EXPECT_EQ(again["error_message"].string_value(), "");
    EXPECT_EQ(again["result_list"], won);
    const json11::Json other =
        json11::Json::parse(post(base + "gacha/gacha.php", "user_master_id=4&gacha_id=3&application_version=1.01&os=android", lines), err);
    EXPECT_NE(other["error_message"].string_value(), "");

    // The dress-up list holds the prize once more than before.
    const std::string prize = won["0"]["parts"].string_value() + ":" + won["0"]["no"].string_value();
    EXPECT_EQ(ownedParts()[prize].int_value(), ownedBefore[prize].int_value() + 1) << prize;

    // The animation: a tap starts it, a second skips it; the results: a tap opens every
    // capsule at once, OK reloads the gacha: back on the choice page with one ticket fewer.
    runFor(0.3f);
    screenshot("animation_prompt");
    vantor::TouchInjector().tap(vantor::Vec2(360, 640));
    runFor(0.5f);
    vantor::TouchInjector().tap(vantor::Vec2(360, 640));
    ASSERT_TRUE(runUntil([&] { return gacha->getLayerName() == "result_layer"; }));
    runFor(2.0f);
    screenshot("results");
    auto* results = dynamic_cast<GachaResultLayer*>(gacha->getChildByTag(GachaBackLayer::kPageTag));
    ASSERT_NE(results, nullptr);
    vantor::TouchInjector().tap(vantor::Vec2(600, 1100));
    EXPECT_TRUE(results->getIsSkipped());
    vantor::Node* ok = results->getChildByTag(GachaResultLayer::kOkTag);
    ASSERT_NE(ok, nullptr);
    tapNode(ok);
    ASSERT_TRUE(runUntil([&] { return gacha->getLayerName() == "choice_layer"; }));
    runFor(0.3f);
    page = dynamic_cast<ChoiceGachaLayer*>(gacha->getChildByTag(GachaBackLayer::kPageTag));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ticketLabel(page), std::to_string(before - 1));
    page->tabChange("season");
    runFor(0.1f);
    screenshot("choice_closed");

    // The town's coin widget shows the server's balance.
    footer->removeAllFooterContents();
    CoinLayer* coin = CoinLayer::create(CoinLayer::TYPE_PLUS_BUTTON, [] {}, vantor::Vec2(596, 1210));
    host->addChild(coin, 14);
    vantor::Node* frame = nullptr;
    ASSERT_TRUE(runUntil([&] {
        frame = coin->getChildByTag(CoinLayer::kFrameTag);
        return frame && frame->getChildByTag(CoinLayer::kType0LabelTag);
    }));
    auto* number = dynamic_cast<vantor::Label*>(frame->getChildByTag(CoinLayer::kType0LabelTag));
    ASSERT_NE(number, nullptr);
    // The seeded coins, plus a login bonus when another suite on the shared server has
    // already taken はると into a town today: the widget shows what the server holds.
    const json11::Json held = json11::Json::parse(
        post(base + "user/get_coin_data.php?", "user_master_id=4&application_version=1.01&os=android",
             HttpCredential::headers()),
        err);
    const std::string coins = held["coin"].is_string() ? held["coin"].string_value() : std::to_string(held["coin"].int_value());
    EXPECT_GE(std::stoi(coins), users4Coins);
    EXPECT_EQ(number->getString(), coins);
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); }));
}

}  // namespace
