// Shared fixture of the reward popup and login-bonus suites: the footer fixture (running
// scene, placeholder assets, fake label metrics) with a layer beneath everything that
// counts the touches reaching it (the town), and small "login_bonus" objects.
#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "FooterTestSupport.h"
#include "image/TextureCache.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "ui/Button.h"

namespace rewardtest {

using json11::Json;

/// One day of the grid: day no, a coin reward of count.
inline Json day(int no, const std::string& count = "1") {
    return Json::object{{"no", std::to_string(no)},
                        {"reward_image_path", "init/LoginBonus/reward/coin.png"},
                        {"reward_count", count},
                        {"reward_name", "コイン" + std::to_string(no)},
                        {"reward_image_path_popup", "init/LoginBonus/reward/coin_popup.png"}};
}

/// A numbered list of the entries.
inline Json numbered(const std::vector<Json>& entries) {
    Json::object out;
    for (size_t i = 0; i < entries.size(); ++i) out[std::to_string(i)] = entries[i];
    return out;
}

/// Days 1 to n, each a coin reward of count 1.
inline Json days(int n) {
    std::vector<Json> out;
    for (int i = 1; i <= n; ++i) out.push_back(day(i));
    return numbered(out);
}

/// One history entry.
inline Json logEntry(int no) {
    return Json::object{{"no", std::to_string(no)}, {"date", "2026/12/0" + std::to_string(no % 10)},
                        {"reward_name", "コイン" + std::to_string(no)}};
}
inline Json logOf(int n) {
    std::vector<Json> out;
    for (int i = 1; i <= n; ++i) out.push_back(logEntry(i));
    return numbered(out);
}

/// n stage rewards.
inline Json stageList(int n) {
    std::vector<Json> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Json::object{{"reward_image_path", "init/LoginBonus/reward/gacha_ticket.png"}, {"reward_count", "2"}});
    return numbered(out);
}

/// A month of 31 days with today's number and the stage, three stage rewards at every
/// stage, three entries this month and none last month.
inline Json loginBonus(int today, const std::string& stage = "2", Json dayList = days(31)) {
    Json::object stages;
    for (int t = 0; t < 7; ++t) stages[std::to_string(t)] = stageList(3);
    return Json::object{{"is_login_bonus", true},
                        {"now_stage_id", stage},
                        {"month", "12月のログインボーナス"},
                        {"no", std::to_string(today)},
                        {"login_bonus_item", std::move(dayList)},
                        {"login_bonus_item_stage", stages},
                        {"login_bonus_item_log", Json::object{{"now_month", logOf(3)}, {"last_month", Json::object{}}}}};
}

class RewardTest : public footertest::FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        town = addTouchCounter(scene, below, 0, true);
    }

    /// The children of node showing the picture, in child order.
    static std::vector<vantor::Node*> childrenShowing(vantor::Node* node, const std::string& rel) {
        std::vector<vantor::Node*> out;
        for (vantor::Node* child : node->getChildren())
            if (shows(child, rel)) out.push_back(child);
        return out;
    }

    vantor::Layer* town = nullptr;
    int below = 0;
};

} // namespace rewardtest
