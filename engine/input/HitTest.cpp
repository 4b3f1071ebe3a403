/*
 * Decides whether a world point hits a node: a walk up the parent chain checks visibility, then
 * the point is tested against the world bounds of the content box. A null node is never hit.
 */
#include "input/HitTest.h"

#include <algorithm>

#include "2d/Node.h"

namespace vantor {

Rect worldContentRect(const Node* node) {
    if (!node) return Rect::ZERO;
    const Size& s = node->getContentSize();
    // Bounds of a rotated box exceed the box: 10 x 10 turned by 45 degrees gives about 14.1 x
    // 14.1.
    return transformedBounds(node->getNodeToWorldTransform(), Rect(0.f, 0.f, s.width, s.height));
}

bool isPointInContentBox(const Node* node, const Vec2& worldPoint) {
    Rect r = worldContentRect(node);
    // Edges count as inside, so without the size tests a collapsed box could still be hit.
    return r.size.width > 0.f && r.size.height > 0.f && r.containsPoint(worldPoint);
}

bool isVisibleInTree(const Node* node) {
    if (!node) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool hitTestWidget(const Node* node, const Vec2& worldPoint) {
    return isVisibleInTree(node) && isPointInContentBox(node, worldPoint);
}

} // namespace vantor
