/*
 * Clips a subtree by a stencil: visit opens the clip, visits the stencil, switches the renderer to
 * content, visits the node itself and ends the clip, in that order. As the stencil is no child,
 * each lifecycle event is passed on to it by hand, and the isRunning() checks keep it from
 * entering or leaving twice.
 */
#include "2d/ClippingNode.h"

#include "renderer/Renderer.h"

namespace vantor {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (!autoreleaseIfInit(node, node->init())) return nullptr;
    node->setStencil(stencil);
    return node;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_.get() == stencil) return;
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_.reset(stencil);
    // A stencil set on a running node catches up on the events it missed, including the end of the
    // transition if that has already passed.
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        if (enterTransitionFinished()) stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning() && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_ && stencil_->isRunning()) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    if (!stencil_) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    renderer->beginStencilClip(getGlobalZOrder(), alphaThreshold_);
    // The stencil draws with this node's transform, as if it were a child.
    RefPtr<Node> stencil = stencil_;
    // The local reference keeps the stencil alive even if its own visit replaces it through
    // setStencil.
    stencil->visit(renderer, parentTransform * getNodeToParentTransform(), parentFlags);
    renderer->beginStencilContent();
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->endClip();
}

} // namespace vantor
