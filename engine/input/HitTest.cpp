#include "input/HitTest.h"

#include <algorithm>

#include "2d/Node.h"

namespace vantor {

Rect worldContentRect(const Node* node) {
    if (!node) return Rect::ZERO;
    const Mat4 t = node->getNodeToWorldTransform();
    const Size& s = node->getContentSize();
    const Vec2 corners[4] = {t.transformPoint(Vec2(0, 0)), t.transformPoint(Vec2(s.width, 0)),
                             t.transformPoint(Vec2(0, s.height)), t.transformPoint(Vec2(s.width, s.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool isPointInContentBox(const Node* node, const Vec2& worldPoint) {
    Rect r = worldContentRect(node);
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
