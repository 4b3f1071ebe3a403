/*
 * Builds the stage-reward page: a heading, a row of stage tabs with one reward grid each, and a
 * return button. createDisplay makes a coloured tab, a gray tab and a grid per stage, all in the
 * unselected state, and files them in _tabs. tabChange then selects the current stage's tab, and
 * later the one pressed, by changing scales only.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListStageLayer.h"

#include "2d/Sprite.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListStageScrollLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "ui/Button.h"

LoginBonusRewardListStageLayer* LoginBonusRewardListStageLayer::create(json11::Json stageObject,
                                                                       std::function<void()> returnCallback,
                                                                       std::string stageText) {
    auto* layer = new LoginBonusRewardListStageLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(stageObject), std::move(returnCallback), std::move(stageText)));
}

LoginBonusRewardListStageLayer::~LoginBonusRewardListStageLayer() = default;

bool LoginBonusRewardListStageLayer::init(json11::Json stageObject, std::function<void()> returnCallback,
                                          std::string stageText) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusRewardListStageLayer::init()");
    _json_data = std::move(stageObject);
    _return_callback = std::move(returnCallback);
    // No tab has the index -1, so the first tabChange finds nothing to hide and is not dropped as
    // a repeat when the stage is 0.
    _current_tab = -1;
    _stage_text = std::move(stageText);
    return true;
}

void LoginBonusRewardListStageLayer::createButton() {
    _return_button = vantor::Button::create("init/LoginBonus/button/bt_return.png");
    // The same place as the day grid's reward-list button, so going there and back needs no move
    // of the finger.
    _return_button->setPosition(vantor::Vec2(573.f, 205.f));
    _return_button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type == vantor::Widget::TouchEventType::BEGAN && _return_callback) _return_callback();
    });
    addChild(_return_button, 0);
}

void LoginBonusRewardListStageLayer::createDisplay() {
    if (vantor::Sprite* heading = vantor::Sprite::create("init/LoginBonus/stage/reward_list.png")) {
        heading->setPosition(187.f, 955.f);
        addChild(heading, 1);
    }
    for (int t = 0; t < kStageCount; ++t) {
        // Tabs stand 89 apart from x = 92: tab 0 at 92, tab 1 at 181, tab 2 at 270. Both pictures
        // of a tab share the spot, and scale decides which one is seen.
        const vantor::Vec2 position(92.f + 89.f * t, 892.f);
        StageTabs record;
        record.index = t;

        record.selected = vantor::Button::create("init/LoginBonus/stage/tab" + toString(t) + ".png");
        record.selected->setPosition(position);
        // The selected picture and the grid start hidden and the gray picture visible, which is
        // the state tabChange expects of a tab that is not current.
        record.selected->setScale(0.f);
        record.selected->setSwallowTouches(true);
        record.selected->setPropagateTouchEvents(true);
        addChild(record.selected, 1);

        record.unselected = vantor::Button::create("init/LoginBonus/stage/tab_gray" + toString(t) + ".png");
        record.unselected->setPosition(position);
        record.unselected->setSwallowTouches(true);
        record.unselected->setPropagateTouchEvents(true);
        // Only the gray button gets a listener, so pressing the tab already open does nothing. The
        // index is captured by value, as the loop variable is gone by the time of a press.
        record.unselected->addTouchEventListener([this, t](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type == vantor::Widget::TouchEventType::BEGAN) tabChange(t);
        });
        addChild(record.unselected, 0);

        // Each stage's list sits under its index as text, "0", "1" and so on. In json11 a missing
        // key gives a null value, which is passed on as the list.
        record.grid = LoginBonusRewardListStageScrollLayer::create(_json_data[toString(t)], _stage_text);
        if (record.grid != nullptr) {
            record.grid->setScale(0.f);
            addChild(record.grid, 0);
        }
        _tabs[t] = record;
    }
    // Has to follow the loop, since tabChange looks the tab up in _tabs. A stage number without a
    // tab leaves all tabs gray and no grid showing.
    tabChange(fromString<int>(_stage_text));
}

// Empty because the grids are created together with their tabs in createDisplay.
void LoginBonusRewardListStageLayer::createScrollLayer() {}

void LoginBonusRewardListStageLayer::tabChange(int tab) {
    if (tab == _current_tab) return;
    auto show = [this](int t, bool shown) {
        auto it = _tabs.find(t);
        // Covers the starting value -1 and any stage number that has no tab.
        if (it == _tabs.end()) return;
        if (it->second.grid != nullptr) it->second.grid->setScale(shown ? 1.f : 0.f);
        it->second.selected->setScale(shown ? 1.f : 0.f);
        it->second.unselected->setScale(shown ? 0.f : 1.f);
    };
    // Hides the old tab while _current_tab still names it. Going from 0 to 2 turns tab 0 gray and
    // hides its grid, then shows tab 2 in colour with its grid.
    show(_current_tab, false);
    _current_tab = tab;
    show(_current_tab, true);
}
