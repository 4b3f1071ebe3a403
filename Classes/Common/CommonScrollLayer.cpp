#include "Common/CommonScrollLayer.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

bool CommonScrollLayer::init(int width, int height) {
    (void)width;
    (void)height;
    return Layer::init();
}

void CommonScrollLayer::makeListAndListener(const vantor::Size& viewSize) {
    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    _touch_listener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
    _touch_listener->onTouchMoved = [this](vantor::Touch* t, vantor::Event* e) { onTouchMoved(t, e); };
    _touch_listener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);
    _container = vantor::Layer::create();
    _container->setContentSize(viewSize);
    _scroll_view = vantor::ScrollView::create(viewSize, _container);
    _scroll_view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    _scroll_view->setDelegate(this);
    addChild(_scroll_view);
}
