// The stencil clipping node: its children are drawn only where its stencil node draws
// pixels with an alpha above the threshold (a stencil-buffer clip of the renderer; the
// GL context has 8 stencil bits).
//
// The stencil is not a child: it is held by the node, visited with the node's transform
// before the children (its draw hooks run) but drawn only into the stencil buffer, and
// it enters and leaves the scene with the node. Without GL nothing is drawn and the node
// behaves as a plain node; without stencil bits the children draw unclipped.
#pragma once

#include "2d/Node.h"

namespace vantor {

class ClippingNode : public Node {
public:
    /// A node without a stencil (content size 0, anchor (0, 0)). Autoreleased.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    /// Holds stencil (may be null: the children draw unclipped).
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    /// Stencil pixels with alpha above this clip (1 = every drawn pixel; the default).
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.f;
};

} // namespace vantor
