/*
 * Shows a larger container through a fixed window by moving the container's position, which is the
 * only place the scroll offset is kept. Offsets set from code, timed steps and finger moves all
 * end in moveContainer followed by notifyScroll. A touch stops a running timed move, shifts the
 * container within the clamped range, and on release may start a new timed move back into range.
 * Child calls are redirected to the container, so code here that means the view's own box or child
 * list has to name Node explicitly. Drawing brackets the whole subtree in a clip computed from the
 * current transform.
 */
#include "ui/ScrollView.h"

#include <algorithm>

#include "2d/ClippingRectangleNode.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/HitTest.h"
#include "input/Touch.h"
#include "renderer/Renderer.h"

namespace vantor {

namespace {
// Scheduling and unscheduling must use the same key, or stopAnimation would leave the step
// running.
const char* const kAnimationKey = "ScrollView.animation";
// How far past an end an over-drag may go, as a share of the view.
constexpr float kBounceShare = 0.2f;
} // namespace

ScrollView* ScrollView::create() { return create(Size(kDefaultViewSide, kDefaultViewSide), nullptr); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    return autoreleaseIfInit(view, view->initWithViewSize(viewSize, container));
}

bool ScrollView::init() { return initWithViewSize(Size(kDefaultViewSide, kDefaultViewSide), nullptr); }

// Layer::init has to come first: it writes the window size into the view's own box, which
// setViewSize then replaces. Run after setContainer, it would resize the container instead.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    Node* content = container;
    if (!content) {
        content = Layer::create();
        if (!content) return false;
    }
    setContainer(content);
    setViewSize(viewSize);

    listener_.reset(EventListenerTouchOneByOne::forwardingTo(this, &ScrollView::onTouchBegan, &ScrollView::onTouchMoved,
                                                             &ScrollView::onTouchEnded, &ScrollView::onTouchCancelled));
    listener_->setSwallowTouches(false);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

ScrollView::~ScrollView() {
    // The listener may outlive the view inside a dispatch; it must not call back into it.
    if (listener_) listener_->clearCallbacks();
}

// --- Geometry ---

void ScrollView::setViewSize(const Size& size) { Node::setContentSize(size); }

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sets the window size before the container exists; that is the view's.
    if (Node* c = container_.get()) c->setContentSize(size);
    else Node::setContentSize(size);
}

Size ScrollView::getContentSize() const {
    Node* c = container_.get();
    if (!c) return Size::ZERO;
    const Size& s = c->getContentSize();
    // A container 400 high at scale 1.5 counts as 600, so the scroll range follows its scale.
    return Size(s.width * c->getScaleX(), s.height * c->getScaleY());
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_.get()) return;
    // Removing the old container may drop the last reference to the new one, for example when the
    // new one sits inside the old, so it is held until it has been added.
    RefPtr<Node> hold(container);
    if (Node* old = container_.get()) Node::removeChild(old, true);
    container->setAnchorPoint(Vec2::ZERO);
    container_.reset(container);
    // The base's own add: this view's overrides would put it into itself.
    Node::addChild(container, container->getLocalZOrder(), container->getTag());
}

// --- Offsets ---

Vec2 ScrollView::getContentOffset() const {
    Node* c = container_.get();
    return c ? c->getPosition() : Vec2::ZERO;
}

Vec2 ScrollView::minContainerOffset() const {
    const Size& view = getViewSize();
    Size content = getContentSize();
    // A 200 high view over 500 high content gives y = -300, the offset that shows the top. Content
    // smaller than the view gives a positive value, which clampOffset handles.
    return Vec2(view.width - content.width, view.height - content.height);
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2::ZERO; }

Vec2 ScrollView::clampOffset(const Vec2& offset, bool withBounce) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // Content shorter than the view: top-aligned, left-aligned.
    if (lo.x > hi.x) lo.x = hi.x;
    // A 200 high view over 150 high content has lo.y = 50 and hi.y = 0; raising hi.y to 50 leaves
    // one resting offset, with the content's top at the view's top. On x the low end drops to 0
    // instead.
    if (lo.y > hi.y) hi.y = lo.y;
    if (withBounce) {
        const Size& view = getViewSize();
        // The widening comes after the short-content fix, so small content can be over-dragged
        // too. With a 200 wide view and a range of -300 to 0, the limits become -340 and 40.
        lo.x -= view.width * kBounceShare;
        hi.x += view.width * kBounceShare;
        lo.y -= view.height * kBounceShare;
        hi.y += view.height * kBounceShare;
    }
    return Vec2(std::min(std::max(offset.x, lo.x), hi.x), std::min(std::max(offset.y, lo.y), hi.y));
}

void ScrollView::moveContainer(const Vec2& offset) {
    if (Node* c = container_.get()) c->setPosition(offset);
}

void ScrollView::notifyScroll() {
    if (!delegate_) return;
    // The delegate may release the view inside the callback; this keeps it alive until the call
    // returns. Callers touch no member afterwards.
    RefPtr<ScrollView> hold(this);
    delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    // A timed move left running would overwrite this offset on its next step.
    stopAnimation();
    moveContainer(offset);
    notifyScroll();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    // Zero or negative time jumps at once, which also keeps animationStep from dividing by zero.
    if (seconds <= 0.f) {
        setContentOffset(offset, false);
        return;
    }
    // Starting from the present offset lets a new move take over halfway through an earlier one
    // without a jump.
    animationFrom_ = getContentOffset();
    animationTo_ = offset;
    animationElapsed_ = 0.0;
    animationDuration_ = seconds;
    animating_ = true;
    schedule([this](float dt) { animationStep(dt); }, kAnimationKey);
}

void ScrollView::animationStep(float dt) {
    animationElapsed_ += dt;
    // Float frame times that add up to the duration count as reaching it.
    bool finished = animationElapsed_ + 1e-6 >= animationDuration_;
    if (finished) {
        // Stopped before the notification, so the delegate sees isAnimating() false and can start
        // another move from its callback without having it cancelled here.
        stopAnimation();
        moveContainer(animationTo_);
    } else {
        // After 0.05 s of 0.15 s, t is one third. Each position is computed from the start point,
        // so rounding errors do not build up over frames.
        float t = float(animationElapsed_ / animationDuration_);
        moveContainer(animationFrom_ + (animationTo_ - animationFrom_) * t);
    }
    notifyScroll();
}

void ScrollView::stopAnimation() {
    if (!animating_) return;
    animating_ = false;
    unschedule(kAnimationKey);
}

// --- Touch ---

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (listener_) listener_->setEnabled(enabled);
    if (!enabled) {
        // The disabled listener will not report the end of this touch; a kept id would make
        // onTouchBegan refuse every later one.
        trackedTouch_ = -1;
        dragging_ = false;
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!touchEnabled_ || trackedTouch_ >= 0 || !isVisibleInTree(this)) return false;
    Rect view = getViewRect();
    if (view.size.width <= 0.f || view.size.height <= 0.f || !view.containsPoint(touch->getLocation())) return false;
    // Touching down halts a timed move even if the finger never moves; endTouch then brings an
    // out-of-range offset back when bounce is on.
    stopAnimation();
    trackedTouch_ = touch->getId();
    dragging_ = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (touch->getId() != trackedTouch_) return;
    // The finger's movement in this view's own units (the view may be scaled).
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    const Vec2 offset = getContentOffset();
    Vec2 next = offset;
    // With bounce, a 200 high view and an upper end of 0, an offset of 30 moved by 25 stops at 40,
    // not 55. Only the axes the direction allows take the clamped value.
    Vec2 clamped = clampOffset(offset + delta, bounceable_);
    if (movesX()) next.x = clamped.x;
    if (movesY()) next.y = clamped.y;
    if (next == offset) return;
    // Set before notifying, so the delegate already sees isDragging() true on the first move.
    dragging_ = true;
    moveContainer(next);
    notifyScroll();
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (touch->getId() == trackedTouch_) endTouch();
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() == trackedTouch_) endTouch();
}

void ScrollView::endTouch() {
    trackedTouch_ = -1;
    dragging_ = false;
    if (!bounceable_) return;
    const Vec2 offset = getContentOffset();
    Vec2 target = offset;
    // Clamping without bounce gives the nearest resting offset: 40 returns to 0, and -340 to -300
    // when that is the minimum. An offset already in range starts no animation.
    Vec2 inRange = clampOffset(offset, false);
    if (movesX()) target.x = inRange.x;
    if (movesY()) target.y = inRange.y;
    if (target != offset) setContentOffsetInDuration(target, kAnimationDuration);
}

// --- Children ---

void ScrollView::addChild(Node* child) {
    if (Node* c = container_.get()) c->addChild(child);
    else Node::addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (Node* c = container_.get()) c->addChild(child, localZOrder);
    else Node::addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (Node* c = container_.get()) c->addChild(child, localZOrder, tag);
    else Node::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (Node* c = container_.get()) c->addChild(child, localZOrder, name);
    else Node::addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    Node* c = container_.get();
    // Only direct children of the container are redirected; the container itself must be removed
    // from the view's own list.
    if (c && child && child != c && child->getParent() == c) {
        c->removeChild(child, cleanup);
        return;
    }
    // Forgetting the container makes later addChild calls attach to the view itself until
    // setContainer supplies another.
    if (child && child == c) container_.reset();
    Node::removeChild(child, cleanup);
}

// --- Drawing ---

Rect ScrollView::getViewRect() const {
    const Size& view = getViewSize();
    return ClippingRectangleNode::worldRect(Rect(0.f, 0.f, view.width, view.height), getNodeToWorldTransform());
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    const Size& view = getViewSize();
    // Built from the transform passed to this draw, so the clip matches where the children are
    // drawn.
    lastClip_ = ClippingRectangleNode::worldRect(Rect(0.f, 0.f, view.width, view.height),
                                                 parentTransform * getNodeToParentTransform());
    renderer->beginRectClip(getGlobalZOrder(), lastClip_);
    Layer::visit(renderer, parentTransform, parentFlags);
    // Must pair with beginRectClip; the hidden case returns before the clip is opened.
    renderer->endClip();
}

} // namespace vantor
