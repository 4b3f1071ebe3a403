// Page 0 of the login-bonus popup: the month's day grid (LoginBonusRewardListScrollLayer,
// z 0) and two buttons, both acting as the finger goes down: "bt_history" at (573, 286)
// plays the button sound and opens the history (page 2), "bt_reward_list" at (573, 205)
// opens the stage rewards (page 1) without a sound.
//
// Main thread only.
#pragma once

#include <functional>

#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardLayerBase.h"

namespace vantor {
class Button;
}
class LoginBonusRewardListScrollLayer;

class LoginBonusRewardListLayer : public LoginBonusRewardLayerBase {
public:
    static LoginBonusRewardListLayer* create(json11::Json list, std::function<void()> historyCallback,
                                             std::function<void()> stageCallback, int today);
    ~LoginBonusRewardListLayer() override;
    void createButton() override;
    void createDisplay() override;
    void createScrollLayer() override;
    virtual bool init(json11::Json list, std::function<void()> historyCallback, std::function<void()> stageCallback,
                      int today);

    vantor::Button* getHistoryButton() const { return _history_button; }
    vantor::Button* getRewardListButton() const { return _reward_list_button; }
    LoginBonusRewardListScrollLayer* getScrollLayer() const { return _scroll_layer; }

protected:
    LoginBonusRewardListLayer() = default;

private:
    int _today = 0;
    std::function<void()> _history_callback;
    std::function<void()> _stage_callback;
    vantor::Button* _history_button = nullptr;  // children
    vantor::Button* _reward_list_button = nullptr;
    LoginBonusRewardListScrollLayer* _scroll_layer = nullptr;
};
