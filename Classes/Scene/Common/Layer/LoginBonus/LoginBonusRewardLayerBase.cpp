#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardLayerBase.h"

#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

LoginBonusRewardLayerBase::~LoginBonusRewardLayerBase() = default;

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
    createButton();
    createDisplay();
    createScrollLayer();
}

void LoginBonusRewardLayerBase::initEventListener() {
    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    _touch_listener->setSwallowTouches(false);
    _touch_listener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
    _touch_listener->onTouchMoved = [this](vantor::Touch* t, vantor::Event* e) { onTouchMoved(t, e); };
    _touch_listener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    _touch_listener->onTouchCancelled = [this](vantor::Touch* t, vantor::Event* e) { onTouchCancelled(t, e); };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);
}

bool LoginBonusRewardLayerBase::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch LoginBonusRewardLayerBase!");
    return true;
}
void LoginBonusRewardLayerBase::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void LoginBonusRewardLayerBase::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void LoginBonusRewardLayerBase::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
