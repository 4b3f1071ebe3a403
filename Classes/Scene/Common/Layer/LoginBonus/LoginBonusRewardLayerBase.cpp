/*
 * Gives every login-bonus page the same entry sequence: the first onEnter sets up touch handling
 * and then calls three virtual steps that a page overrides to build its content.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardLayerBase.h"

#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

LoginBonusRewardLayerBase::~LoginBonusRewardLayerBase() = default;

// LoginBonusRewardListLayer and LoginBonusRewardListStageLayer call Layer::init directly and skip
// this one, so state that every page needs does not belong here.
bool LoginBonusRewardLayerBase::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusRewardLayerBase::init()");
    return true;
}

void LoginBonusRewardLayerBase::onEnter() {
    Layer::onEnter();
    // A page is built once: entering again (a parent moved it) must not stack a second
    // copy of its buttons and lists.
    if (_built) return;
    _built = true;
    initEventListener();
    // Virtual calls: the page's own init must have stored its data and callbacks before the page
    // is entered.
    createButton();
    createDisplay();
    createScrollLayer();
}

void LoginBonusRewardLayerBase::initEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this, false);
}

bool LoginBonusRewardLayerBase::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch LoginBonusRewardLayerBase!");
    return true;
}
void LoginBonusRewardLayerBase::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void LoginBonusRewardLayerBase::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void LoginBonusRewardLayerBase::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
