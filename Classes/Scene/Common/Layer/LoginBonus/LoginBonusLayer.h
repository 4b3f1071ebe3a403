// The monthly login-bonus popup (node name "LoginBonusLayer"), built from the
// "login_bonus" object of a server reply; it sends no request of its own. The town scene
// adds it at z 19 and the town category map at z 14 when the reply's "is_login_bonus" is
// true; the popup never reads that flag.
//
// What it shows, in the base frame ("base_layer", design-sized, transparent; its
// children keep their own opacity), which grows from 0 to 1.1 in 0.4 s and settles at 1
// in 0.05 s over a full dim (z 0): the stage's background "bk_login_bonus" +
// "now_stage_id" + ".png" at (360, 670) z 2, the close button at (360, 70) z 3, the
// "month" title at (360, 1030) z 6 and four pages at z 7, all built on entry:
//   0 the day grid (LoginBonusRewardListLayer), shown first;
//   1 the stage rewards (LoginBonusRewardListStageLayer);
//   2 this month's history and 3 last month's (LoginBonusHistoryLayer).
// pageChange switches pages by scale alone (0 hidden, 1 shown), at once, without a sound.
//
// The close button acts as the finger goes down: the button sound, a 0.15 s fade of the
// popup node, then removal; no callback, nothing sent. While the popup is up it swallows
// every touch, so nothing of the town beneath reacts.
//
// Main thread only.
#pragma once

#include <map>

#include "2d/Layer.h"
#include "json11.hpp"

namespace vantor {
class Button;
class EventListenerTouchOneByOne;
class Label;
class Sprite;
}
class LoginBonusRewardLayerBase;

class LoginBonusLayer : public vantor::Layer {
public:
    static constexpr int kPageCount = 4;
    static constexpr int kDayGridPage = 0, kStagePage = 1, kThisMonthPage = 2, kLastMonthPage = 3;

    static LoginBonusLayer* create(json11::Json loginBonus);
    ~LoginBonusLayer() override;
    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(json11::Json loginBonus);

    /// Shows page (0 to 3) in place of the current one; the current page changes nothing.
    void pageChange(int page);

    /// The background picture of a "now_stage_id" value ("" when it is no text).
    static std::string backgroundPicture(const json11::Json& stageId);

    // --- for tests ---
    const json11::Json& getLoginBonus() const { return _login_bonus; }
    int getCurrentPage() const { return _current_page; }
    LoginBonusRewardLayerBase* getPage(int page) const;
    vantor::Sprite* getBaseLayer() const { return _base_layer; }
    vantor::Sprite* getBackground() const { return _background; }
    vantor::Button* getCloseButton() const { return _close_button; }
    vantor::Label* getMonthLabel() const { return _month_label; }

protected:
    LoginBonusLayer() = default;

private:
    void initEventListener();
    void createBaseLayer();
    void createBG();
    void createButton();
    void createLabel();
    void createChildLayer();
    void popupAction();

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    json11::Json _login_bonus;
    vantor::Sprite* _base_layer = nullptr;  // children (of the popup or the base)
    vantor::Sprite* _background = nullptr;
    vantor::Button* _close_button = nullptr;
    vantor::Label* _month_label = nullptr;
    int _current_page = 0;
    std::map<int, LoginBonusRewardLayerBase*> _pages;
    bool _built = false;
    bool _closing = false;
};
