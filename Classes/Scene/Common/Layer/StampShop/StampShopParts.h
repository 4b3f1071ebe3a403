// What the stamp shop's two lists build alike. Internal to the stamp shop's sources.
#pragma once

#include "2d/Layer.h"
#include "ui/ScrollView.h"

namespace stampshop {

/// The list's vertical, bounceable view of 720 x height with its lower-left corner at
/// (0, 75) of owner (z 0, tag), told its scrolls by owner; holding container (tagged
/// containerTag).
inline vantor::ScrollView* addListView(vantor::Layer* owner, vantor::ScrollViewDelegate* delegate, float height, int tag,
                                       vantor::Node* container, int containerTag) {
    vantor::ScrollView* view = vantor::ScrollView::create(vantor::Size(720.f, height));
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    view->setPosition(0.f, 75.f);
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(delegate);
    owner->addChild(view, 0, tag);
    container->setTag(containerTag);
    view->setContainer(container);
    return view;
}

} // namespace stampshop
