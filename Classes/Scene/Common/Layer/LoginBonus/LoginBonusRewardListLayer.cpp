/*
 * Builds the day-grid page: two buttons that report to the popup through callbacks, and the
 * scrolling grid itself. init only stores the list, the callbacks and today's number; the base
 * class calls the create methods on first entry, and createScrollLayer hands the list and the
 * number on to the grid.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListLayer.h"

#include "Common/PopupParts.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListScrollLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "ui/Button.h"

LoginBonusRewardListLayer* LoginBonusRewardListLayer::create(json11::Json list, std::function<void()> historyCallback,
                                                             std::function<void()> stageCallback, int today) {
    auto* layer = new LoginBonusRewardListLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(list), std::move(historyCallback), std::move(stageCallback), today));
}

LoginBonusRewardListLayer::~LoginBonusRewardListLayer() = default;

bool LoginBonusRewardListLayer::init(json11::Json list, std::function<void()> historyCallback,
                                     std::function<void()> stageCallback, int today) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusRewardListLayer::init()");
    // The base class holds the list, and createScrollLayer reads it from there later.
    _json_data = std::move(list);
    _history_callback = std::move(historyCallback);
    _stage_callback = std::move(stageCallback);
    _today = today;
    return true;
}

void LoginBonusRewardListLayer::createButton() {
    _history_button = vantor::Button::create("init/LoginBonus/button/bt_history.png");
    _history_button->setPosition(vantor::Vec2(573.f, 286.f));
    _history_button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        // The listener is called for each phase of a touch. Acting on BEGAN alone gives one page
        // change per press.
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        popup_parts::playSound(popup_parts::kButtonSound);
        // Calling an empty std::function throws, hence the test. The popup's callback only
        // rescales pages, so this button is not destroyed while its own listener runs.
        if (_history_callback) _history_callback();
    });
    addChild(_history_button, 0);

    _reward_list_button = vantor::Button::create("init/LoginBonus/button/bt_reward_list.png");
    _reward_list_button->setPosition(vantor::Vec2(573.f, 205.f));
    _reward_list_button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type == vantor::Widget::TouchEventType::BEGAN && _stage_callback) _stage_callback();
    });
    addChild(_reward_list_button, 0);
}

// The grid and the buttons are the whole page, so this step adds nothing.
void LoginBonusRewardListLayer::createDisplay() {}

void LoginBonusRewardListLayer::createScrollLayer() {
    _scroll_layer = LoginBonusRewardListScrollLayer::create(_json_data, _today);
    // If the grid cannot be created, the page still has its two buttons and getScrollLayer returns
    // null.
    if (_scroll_layer != nullptr) addChild(_scroll_layer, 0);
}
