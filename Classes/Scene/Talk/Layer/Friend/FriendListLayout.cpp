/*
 * Puts list rows into name order and stacks them downwards from the top of a scroll view's
 * content. stackFromTop() first sums the heights, then walks the rows again to place them, so it
 * expects rows whose content size is already set.
 */
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"

#include <algorithm>
#include <cmath>

#include "2d/Node.h"
#include "ui/ScrollView.h"

std::vector<vantor::Node*> FriendListLayout::sortedByName(const std::vector<vantor::Node*>& rows,
                                                          const std::function<const std::string&(vantor::Node*)>& nameOf) {
    std::vector<vantor::Node*> order = rows;
    // std::string compares its chars as unsigned bytes.
    std::stable_sort(order.begin(), order.end(), [&](vantor::Node* a, vantor::Node* b) { return nameOf(a) < nameOf(b); });
    return order;
}

int FriendListLayout::stackFromTop(const std::vector<vantor::Node*>& order, vantor::ScrollView* view, float width,
                                   bool fillView) {
    const float viewHeight = view != nullptr ? view->getViewSize().height : 0.f;
    float height = 0;
    for (vantor::Node* row : order) height = std::trunc(height + row->getContentSize().height);
    if (fillView && height < viewHeight) height = std::trunc(viewHeight);
    // With a view height of 800, three rows of 90 sum to 270, are raised to 800 by fillView and
    // get y 800, 710 and 620. Twelve such rows give 1080, and the offset below becomes 800 - 1080
    // = -280.
    float y = height;
    for (vantor::Node* row : order) {
        row->setAnchorPoint(vantor::Vec2(0, 1));
        row->setPosition(vantor::Vec2(0, y));
        y = std::trunc(y - row->getContentSize().height);
    }
    if (view != nullptr) {
        view->setContentSize(vantor::Size(width, height));
        view->setContentOffset(vantor::Vec2(0, viewHeight - height), false);
        view->setViewSize(vantor::Size(720, viewHeight));
    }
    return static_cast<int>(height);
}
