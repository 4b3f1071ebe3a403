#include "2d/ClippingRectangleNode.h"

#include <algorithm>

#include "renderer/Renderer.h"

namespace vantor {

ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect()); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
    auto* node = new ClippingRectangleNode();
    if (node->init()) {
        node->region_ = region;
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Rect ClippingRectangleNode::worldRect(const Rect& region, const Mat4& transform) {
    const Vec2 corners[4] = {
        transform.transformPoint(Vec2(region.getMinX(), region.getMinY())),
        transform.transformPoint(Vec2(region.getMaxX(), region.getMinY())),
        transform.transformPoint(Vec2(region.getMinX(), region.getMaxY())),
        transform.transformPoint(Vec2(region.getMaxX(), region.getMaxY())),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    if (!enabled_) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Rect clip = worldRect(region_, parentTransform * getNodeToParentTransform());
    lastClip_ = clip;
    ++clippedDraws_;
    openClip(renderer, clip);
    Node::visit(renderer, parentTransform, parentFlags);
    closeClip(renderer);
}

void ClippingRectangleNode::openClip(Renderer* renderer, const Rect& worldRect) {
    renderer->beginRectClip(getGlobalZOrder(), worldRect);
}

void ClippingRectangleNode::closeClip(Renderer* renderer) { renderer->endClip(); }

} // namespace vantor
