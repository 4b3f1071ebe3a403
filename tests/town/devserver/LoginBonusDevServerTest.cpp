// The login bonus and the event reward against the development server, end to end, as a player
// who has not been in a town today: the first town entry opens the month with today's stamp
// and reward, the reward popup confirmed and the bonus closed give the town back, a second
// entry the same day brings no bonus while the server's log holds today's claim once, and the
// finish of the town's event shows its reward with the turning light. With a GL view the
// bonus, its reward, the stage rewards, the history and the event reward are saved under the
// build tree as tests/town/screens/login_bonus_*.png and event_reward.png. (Both rewards
// change this player's coins, which no other end-to-end test reads.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryScrollLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListStageLayer.h"
#include "TownDevServerFixture.h"
#include "ss/SS5Player.h"

namespace {

class LoginBonusDevServerTest : public town_devserver::TownDevServerFixture {
public:
    // The third seeded player: no other end-to-end test takes it into a town.
    LoginBonusDevServerTest() : TownDevServerFixture("login_bonus", 2) {}

    /// The town once its data is in, the login bonus left as it came.
    TownScene* enterTown() {
        TownScene* town = startTown();
        if (town == nullptr) return nullptr;
        if (!runUntil([&] { return town->getTownLayer()->getPoints().size() > 0; })) return nullptr;
        return town;
    }
    /// Saves the screen as tests/town/screens/<name>.png when there is a GL view.
    void screenshot(const std::string& name) { saveScreen("tests/town/screens/" + name + ".png"); }
};

TEST_F(LoginBonusDevServerTest, TheFirstEntryOfTheDayShowsTodaysRewardOnceTheSecondNoneAndAnEventItsReward) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr) << "no town data";
    const json11::Json first = town->getTownLayer()->getTownData()["login_bonus"];
    ASSERT_TRUE(first["is_login_bonus"].bool_value()) << first.dump();
    const std::string today = first["no"].string_value();
    auto* bonus = dynamic_cast<LoginBonusLayer*>(Utility::searchNodeByName(town, "LoginBonusLayer"));
    ASSERT_NE(bonus, nullptr) << "the first entry of the day opens the login bonus";
    EXPECT_EQ(bonus->getParent(), town);
    EXPECT_EQ(bonus->getLocalZOrder(), 19);

    // Today's tile gets its stamp and the reward popup names today's reward.
    auto* grid = dynamic_cast<LoginBonusRewardListLayer*>(bonus->getPage(0))->getScrollLayer();
    ASSERT_NE(grid->getTodayTile(), nullptr) << "one entry is today's";
    json11::Json todays;
    for (const auto& [key, entry] : first["login_bonus_item"].object_items())
        if (entry["no"].string_value() == today) todays = entry;
    EXPECT_EQ(grid->getTodayRewardName(), todays["reward_name"].string_value());
    auto* popup = dynamic_cast<PopupRewardLayer*>(grid->getChildByTag(LoginBonusRewardListScrollLayer::kRewardPopupTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessage(),
              "「" + todays["reward_name"].string_value() + "×" + todays["reward_count"].string_value() + "」\nを手に入れました");
    EXPECT_EQ(popup->getImagePath(), todays["reward_image_path_popup"].string_value());
    ASSERT_TRUE(runUntil([&] { return popup->getContentLayer()->getScale() == 1.f; }, 60)) << "the reward never opened";
    ASSERT_NE(popup->getBonusGetPlayer(), nullptr);
    runFor(0.5);
    screenshot("login_bonus_reward");

    // Confirmed, the day grid shows today stamped; the stage rewards and the history follow.
    vantor::TouchInjector().tap(centreOf(popup->getOkMenu()->getChildren().front()));
    ASSERT_TRUE(runUntil([&] { return grid->getChildByTag(LoginBonusRewardListScrollLayer::kRewardPopupTag) == nullptr; }, 5));
    screenshot("login_bonus_grid");
    vantor::TouchInjector().tap(centreOf(dynamic_cast<LoginBonusRewardListLayer*>(bonus->getPage(0))->getRewardListButton()));
    runFor(0.2);
    EXPECT_EQ(bonus->getCurrentPage(), LoginBonusLayer::kStagePage);
    EXPECT_EQ(dynamic_cast<LoginBonusRewardListStageLayer*>(bonus->getPage(1))->getCurrentTab(),
              fromString<int>(first["now_stage_id"].string_value()));
    screenshot("login_bonus_stage");
    bonus->pageChange(LoginBonusLayer::kDayGridPage);
    vantor::TouchInjector().tap(centreOf(dynamic_cast<LoginBonusRewardListLayer*>(bonus->getPage(0))->getHistoryButton()));
    runFor(0.2);
    EXPECT_EQ(bonus->getCurrentPage(), LoginBonusLayer::kThisMonthPage);
    auto* history = dynamic_cast<LoginBonusHistoryLayer*>(bonus->getPage(2));
    EXPECT_GE(history->getScrollLayer()->getRowCount(), 1) << "today's claim is in this month's log";
    screenshot("login_bonus_history");

    // Closed, the town is the player's again.
    vantor::TouchInjector().tap(centreOf(bonus->getCloseButton()));
    ASSERT_TRUE(runUntil([&] { return Utility::searchNodeByName(town, "LoginBonusLayer") == nullptr; }, 5));

    // A second entry the same day: no bonus, and today was claimed once.
    town = enterTown();
    ASSERT_NE(town, nullptr);
    const json11::Json second = town->getTownLayer()->getTownData()["login_bonus"];
    EXPECT_FALSE(second["is_login_bonus"].bool_value());
    runFor(0.5);
    EXPECT_EQ(Utility::searchNodeByName(town, "LoginBonusLayer"), nullptr);
    int claims = 0;
    for (const auto& [key, entry] : second["login_bonus_item_log"]["now_month"].object_items())
        claims += entry["no"].string_value() == today;
    EXPECT_EQ(claims, 1) << second["login_bonus_item_log"].dump();
    // A town event of this town, once the player's part of it is done, brings its reward.
    TownLayer* layer = town->getTownLayer();
    ASSERT_TRUE(runUntil([&] { return !layer->getEventType().empty(); })) << "no town event";

    layer->finishEventRequest();
    PopupRewardLayer* reward = nullptr;
    ASSERT_TRUE(runUntil([&] {
        reward = dynamic_cast<PopupRewardLayer*>(Utility::searchNodeByName(town, "PopupRewardLayer"));
        return reward != nullptr;
    })) << "no reward popup";
    EXPECT_EQ(reward->getParent(), town);
    EXPECT_EQ(reward->getLocalZOrder(), TownLayer::kRewardPopupZ);
    EXPECT_EQ(reward->getMessage().rfind("イベントクリア報酬GET!!\n「", 0), 0u) << reward->getMessage();
    ASSERT_TRUE(runUntil([&] { return reward->getContentLayer()->getScale() == 1.f; }, 10)) << "it opens at once";
    bool pictureShown = false;
    for (vantor::Node* child : reward->getContentLayer()->getChildren()) {
        auto* sprite = dynamic_cast<vantor::Sprite*>(child);
        if (sprite == nullptr || sprite->getTexture() == nullptr) continue;
        const std::string key = vantor::TextureCache::instance().getKeyForTexture(sprite->getTexture());
        if (key.size() >= reward->getImagePath().size() &&
            key.compare(key.size() - reward->getImagePath().size(), reward->getImagePath().size(), reward->getImagePath()) == 0)
            pictureShown = true;
    }
    EXPECT_TRUE(pictureShown) << "the server names a picture that exists: " << reward->getImagePath();
    const float turned = reward->getLight()->getRotation();
    runFor(1.0);
    EXPECT_GT(reward->getLight()->getRotation(), turned) << "the light turns";
    saveScreen("tests/town/screens/event_reward.png");
    vantor::TouchInjector().tap(centreOf(reward->getOkMenu()->getChildren().front()));
    EXPECT_TRUE(runUntil([&] { return Utility::searchNodeByName(town, "PopupRewardLayer") == nullptr; }, 5));
}

} // namespace
