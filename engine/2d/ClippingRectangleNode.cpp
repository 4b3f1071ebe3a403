/*
 * Clips a subtree to a rectangle: visit carries the region through the parent's and its own
 * transform, records the resulting world box, and puts the ordinary node visit between openClip
 * and closeClip.
 */
#include "2d/ClippingRectangleNode.h"

#include <algorithm>

#include "renderer/Renderer.h"

namespace vantor {

ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect()); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
    auto* node = new ClippingRectangleNode();
    if (!autoreleaseIfInit(node, node->init())) return nullptr;
    node->region_ = region;
    return node;
}

Rect ClippingRectangleNode::worldRect(const Rect& region, const Mat4& transform) {
    // With a scale of 2 and a shift of (10, 0), a 50 x 20 region at (0, 0) gives a 100 x 40 box at
    // (10, 0).
    return transformedBounds(transform, region);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    // Returns before the bookkeeping below, so unclipped draws leave the last rectangle and the
    // count as they were.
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
