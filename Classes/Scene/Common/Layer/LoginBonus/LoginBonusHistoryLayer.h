// Pages 2 (this month, kind 2) and 3 (last month, kind 3; any kind other than 2 counts as
// 3) of the login-bonus popup: the rewards received in the month as a table
// (LoginBonusHistoryScrollLayer, z 0) under the month's heading at (187, 955) and the
// table frame at (360, 886) with the column titles "No", "獲得日時" and "アイテム名". The
// switch button at (568, 957) shows the other month ("bt_last_month_history" on this
// month's page, "bt_this_month_history" on last month's), "bt_return" at (573, 205) goes
// back to the day grid; both play the button sound as the finger goes down.
//
// Main thread only.
#pragma once

#include <functional>

#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardLayerBase.h"

namespace vantor {
class Button;
}
class LoginBonusHistoryScrollLayer;

class LoginBonusHistoryLayer : public LoginBonusRewardLayerBase {
public:
    static constexpr int kThisMonth = 2;
    static constexpr int kLastMonth = 3;

    /// The pictures and the row text colour of a month kind.
    struct KindArt {
        const char* switchButton;
        const char* heading;
        const char* frame;
        const char* evenRow;
        const char* oddRow;
        vantor::Color4B rowTextColor;
    };
    static const KindArt& artOf(int kind);

    static LoginBonusHistoryLayer* create(json11::Json list, std::function<void()> switchCallback,
                                          std::function<void()> returnCallback, int kind);
    ~LoginBonusHistoryLayer() override;
    void createButton() override;
    void createDisplay() override;
    void createScrollLayer() override;
    virtual bool init(json11::Json list, std::function<void()> switchCallback, std::function<void()> returnCallback,
                      int kind);

    int getKind() const { return _kind; }
    vantor::Button* getSwitchButton() const { return _switch_button; }
    vantor::Button* getReturnButton() const { return _return_button; }
    LoginBonusHistoryScrollLayer* getScrollLayer() const { return _scroll_layer; }

protected:
    LoginBonusHistoryLayer() = default;

private:
    int _kind = kLastMonth;
    std::function<void()> _switch_callback;
    std::function<void()> _return_callback;
    vantor::Button* _switch_button = nullptr;  // children
    vantor::Button* _return_button = nullptr;
    LoginBonusHistoryScrollLayer* _scroll_layer = nullptr;
};
