// The day grid of the login bonus (in LoginBonusRewardListLayer): the month's days as
// tiles five to a row in a vertical scroll view at (0, 356) of 720 x 634 (z 0, tag 0; its
// container tag 1). Days before today carry a stamp from the start; late in the month the
// grid opens two rows (after day 20) or three rows (after day 30) further down, so that
// today's row is in view.
//
// Today's tile gets its stamp in an animation that starts on entry: the stamp waits 0.6 s,
// then within 1.3 s shrinks from 4 to 1, fades in and turns from 20 degrees upright,
// landing 1.9 s after entry together with its shadow; 1.0 s later the reward popup
// (PopupRewardLayer, z 4, tag 4) opens with "bonus_get" and today's reward. The popup is
// added on entry, closed, and takes every touch from then on, so the page's buttons and
// the frame's close button wait for its OK.
//
// When no entry is today's there is no stamp animation and no popup: a popup that never
// opens would hold every touch of the login bonus for good.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "json11.hpp"
#include "ui/ScrollView.h"

namespace vantor {
class Sprite;
}
class PopupRewardLayer;

class LoginBonusRewardListScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static constexpr float kViewHeight = 634.f;
    static constexpr int kScrollViewTag = 0, kContainerTag = 1, kRewardPopupTag = 4;
    static constexpr int kRewardPopupZ = 4;

    static LoginBonusRewardListScrollLayer* create(json11::Json list, int today);
    ~LoginBonusRewardListScrollLayer() override;
    void onEnter() override;
    virtual bool init(json11::Json list, int today);
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    /// Opens the reward popup (child tag 4) with "bonus_get", when there is one.
    void startPopupAction();

    // --- for tests ---
    const std::vector<vantor::Sprite*>& getTiles() const { return _tiles; }
    vantor::Sprite* getTodayTile() const { return _today_tile; }
    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    const std::string& getTodayRewardName() const { return _today_reward_name; }
    const std::string& getTodayRewardImagePath() const { return _today_reward_image_path; }
    const std::string& getTodayRewardCount() const { return _today_reward_count; }
    int getLastRowIndex() const { return _last_row_index; }

protected:
    LoginBonusRewardListScrollLayer() = default;

private:
    void createScrollView();
    vantor::Node* createList();
    void createEffect();
    void createRewardPopupLayer();

    int _columns = 5;
    int _today = 0;
    vantor::Sprite* _today_tile = nullptr;  // a tile, child of the container
    std::string _today_reward_name;
    std::string _today_reward_image_path;
    std::string _today_reward_count;
    std::vector<vantor::Sprite*> _tiles;
    json11::Json _list;
    int _last_row_index = 0;
    float _tile_height = 0.f;
    int _rows = 0;
    vantor::ScrollView* _scroll_view = nullptr;  // child
    bool _built = false;
};
