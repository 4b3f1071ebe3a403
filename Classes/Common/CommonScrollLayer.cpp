/*
 * Supplies the two ways a list page can set up its listener, container and scroll view. A page
 * calls one of them from its own init, and the page itself is the delegate in both.
 */
#include "Common/CommonScrollLayer.h"

#include "Common/PopupParts.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

bool CommonScrollLayer::init(int width, int height) {
    (void)width;
    (void)height;
    return Layer::init();
}

void CommonScrollLayer::makeTopAnchoredList(float top) {
    _touch_listener = popup_parts::routeTouchesToLayer(this, false);

    _container = vantor::Layer::create();
    _container->setAnchorPoint(vantor::Vec2(0, 1));
    _scroll_view = vantor::ScrollView::create(vantor::Size(720, 0), _container);
    // Switched off so that the anchor set next counts in the placing. With (0, 1) the top-left
    // corner stays at (0, top), and a height given later extends downward from it.
    _scroll_view->setIgnoreAnchorPointForPosition(false);
    _scroll_view->setAnchorPoint(vantor::Vec2(0, 1));
    _scroll_view->setPosition(vantor::Vec2(0, top));
    _scroll_view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    _scroll_view->setBounceable(false);
    _scroll_view->setDelegate(this);
    addChild(_scroll_view, 10);
}

void CommonScrollLayer::makeListAndListener(const vantor::Size& viewSize) {
    _touch_listener = popup_parts::routeTouchesToLayer(this, false);
    _container = vantor::Layer::create();
    _container->setContentSize(viewSize);
    _scroll_view = vantor::ScrollView::create(viewSize, _container);
    _scroll_view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    _scroll_view->setDelegate(this);
    addChild(_scroll_view);
}
