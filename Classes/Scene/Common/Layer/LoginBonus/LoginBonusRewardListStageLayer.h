// Page 1 of the login-bonus popup: what the daily bonus gives at each of the seven
// spending stages. The heading "reward_list" at (187, 955); for each stage t a coloured
// tab "tab" + t (selected, no handler) and a grey tab "tab_gray" + t, both at
// (92 + 89 t, 892), and the stage's grid (LoginBonusRewardListStageScrollLayer, z 0);
// "bt_return" at (573, 205) goes back to the day grid (page 0) without a sound.
//
// Exactly one tab shows its coloured button and its grid at a time, the player's stage
// ("now_stage_id") on entry; a touch on a grey tab switches to it. A stage outside 0 to 6
// leaves every tab grey and every grid hidden until a tab is touched. The tabs and grids
// switch by scale only (0 hidden, 1 shown), and the choice survives page changes.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardLayerBase.h"

namespace vantor {
class Button;
}
class LoginBonusRewardListStageScrollLayer;

class LoginBonusRewardListStageLayer : public LoginBonusRewardLayerBase {
public:
    static constexpr int kStageCount = 7;

    struct StageTabs {
        int index = 0;
        LoginBonusRewardListStageScrollLayer* grid = nullptr;  // children of the page
        vantor::Button* selected = nullptr;
        vantor::Button* unselected = nullptr;
    };

    static LoginBonusRewardListStageLayer* create(json11::Json stageObject, std::function<void()> returnCallback,
                                                  std::string stageText);
    ~LoginBonusRewardListStageLayer() override;
    void createButton() override;
    void createDisplay() override;
    void createScrollLayer() override;
    virtual bool init(json11::Json stageObject, std::function<void()> returnCallback, std::string stageText);

    /// Shows tab's button and grid in place of the current one's; the current tab again
    /// changes nothing.
    void tabChange(int tab);

    int getCurrentTab() const { return _current_tab; }
    const std::map<int, StageTabs>& getTabs() const { return _tabs; }
    vantor::Button* getReturnButton() const { return _return_button; }

protected:
    LoginBonusRewardListStageLayer() = default;

private:
    std::map<int, StageTabs> _tabs;
    std::string _stage_text;
    std::function<void()> _return_callback;
    int _current_tab = -1;
    vantor::Button* _return_button = nullptr;  // child
};
