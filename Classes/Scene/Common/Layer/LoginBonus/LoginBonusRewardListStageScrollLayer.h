// One stage's reward grid on the stage page (LoginBonusRewardListStageLayer): the
// player's stage title "reward_list_s" + stage at (475, 955) and its line
// "reward_list_line" + stage at (360, 835), both z 2, then the stage's rewards as tiles
// five to a row (the day grid's layout, without days, stamps or popup) in a vertical
// scroll view at (0, 356) of 720 x 490 (z 0, tag 0; container tag 1) that opens at its
// top row. An empty list shows no tile.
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

class LoginBonusRewardListStageScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static constexpr float kViewHeight = 490.f;
    static constexpr int kScrollViewTag = 0, kContainerTag = 1;

    static LoginBonusRewardListStageScrollLayer* create(json11::Json list, std::string stageText);
    ~LoginBonusRewardListStageScrollLayer() override;
    void onEnter() override;
    virtual bool init(json11::Json list, std::string stageText);
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    const std::vector<vantor::Sprite*>& getTiles() const { return _tiles; }
    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    int getLastRowIndex() const { return _last_row_index; }

protected:
    LoginBonusRewardListStageScrollLayer() = default;

private:
    void createTitle();
    void createScrollView();
    vantor::Node* createList();

    int _columns = 5;
    std::string _stage_text;
    std::vector<vantor::Sprite*> _tiles;
    json11::Json _list;
    int _last_row_index = 0;
    int _rows = 0;
    float _tile_height = 0.f;
    vantor::ScrollView* _scroll_view = nullptr;  // child
    bool _built = false;
};
