// The scroll view: a window of viewSize onto a larger container node that the finger
// drags, with a delegate told of every scroll.
//
// Geometry. The scroll view's own content box is its view: (0, 0, view width, view
// height) in its coordinates, positioned by its lower-left corner unless "anchor counts
// for position" is switched on (as a layer). The container is its one real child; its
// anchor is (0, 0) and its position is the content offset. getContentSize() is the
// container's size times its scale; setContentSize() sets the container's size and keeps
// the offset (through a plain Node pointer getContentSize() is the node's own box, the
// view size). The top of a tall content is in view at offset y = view height - content
// height (negative), its bottom at 0: minContainerOffset() = view - content,
// maxContainerOffset() = (0, 0). Children added to the scroll view go into the container.
// The default view size, before the screen sets one, is 200 x 200.
//
// Offsets set from code:
// - setContentOffset(offset) moves the container at once, without clamping, and calls
//   scrollViewDidScroll synchronously (also before the view is in any scene).
// - setContentOffset(offset, true) and setContentOffsetInDuration(offset, seconds) move it
//   over the following frames (0.15 s for the former), linearly, with scrollViewDidScroll
//   every frame, landing exactly on offset in the frame where the time is used up. The
//   view must be running for frames to move it. A later offset, or a drag, stops it.
//
// The allowed range of the drag: on each axis [min, max] of the container offsets; when
// the content is shorter than the view, the content sits at the top of the view
// (y = view - content) and at its left (x = 0). With bounce on, a drag may go past
// either end by up to a fifth of the view and springs back into the range in 0.15 s
// after the finger lifts.
//
// Its own drag: a touch listener (scene-graph priority on the view, NOT swallowing, so
// the rows and layers under and over it see the same touch) claims a touch that begins
// inside the view rectangle (world) while touch is on and the view and its ancestors
// are visible; one finger at a time. Each move shifts the container by the finger's
// movement along the allowed direction (the other axis stays as it is) and calls
// scrollViewDidScroll when the offset changed. Without bounce the offset stays in the
// allowed range; with bounce it may go past as above and is animated back after the
// touch ends or is cancelled. There is no deceleration: the content stops where the
// finger lifts. Switching touch off ends a drag in progress at once (no spring back);
// its remaining events are not delivered.
//
// The view clips its container's drawing to the view rectangle (a scissor clip); hit
// tests of the nodes inside are not clipped. scrollViewDidZoom is never called: zoom is
// not built.
#pragma once

#include <cstdint>

#include "2d/Layer.h"
#include "base/Ref.h"

namespace vantor {

class EventListenerTouchOneByOne;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Layer {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    /// Duration of setContentOffset(offset, true) and of the spring back after an over-drag.
    static constexpr float kAnimationDuration = 0.15f;
    /// The view size before the screen sets one.
    static constexpr float kDefaultViewSide = 200.f;

    /// A 200 x 200 view over a new empty container.
    static ScrollView* create();
    /// A view of viewSize over container (a new empty layer when null).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // --- Geometry ---
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return Node::getContentSize(); }
    /// The container's size (keeps the offset).
    void setContentSize(const Size& size) override;
    /// The container's size times its scale.
    Size getContentSize() const;
    /// Replaces the container (the old one is removed with cleanup); its anchor becomes
    /// (0, 0), its position the offset.
    void setContainer(Node* container);
    Node* getContainer() const { return container_.get(); }

    // --- Offsets ---
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    /// True while an animated offset change runs.
    bool isAnimating() const { return animating_; }

    // --- Behaviour ---
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    /// Touch off: the view takes no touch (and a drag in progress ends).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// True while a claimed touch has moved the content.
    bool isDragging() const { return dragging_; }
    /// True while a touch is claimed.
    bool isTracking() const { return trackedTouch_ >= 0; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    /// Kept for the screens that set it; the view draws no scroll bar.
    void setScrollBarOpacity(uint8_t opacity) { scrollBarOpacity_ = opacity; }
    uint8_t getScrollBarOpacity() const { return scrollBarOpacity_; }

    // --- Children go into the container ---
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;

    // --- Drawing ---
    /// The view rectangle in world coordinates.
    Rect getViewRect() const;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    /// The world rectangle the latest draw clipped to (tests).
    const Rect& getLastClipRect() const { return lastClip_; }

    // --- Touch (called by the view's own listener) ---
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    ~ScrollView() override;

protected:
    ScrollView() = default;

    /// offset brought into the allowed range (widened for an over-drag when withBounce).
    Vec2 clampOffset(const Vec2& offset, bool withBounce) const;
    void moveContainer(const Vec2& offset);
    void notifyScroll();

private:
    void animationStep(float dt);
    void stopAnimation();
    void endTouch();
    bool movesX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
    bool movesY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }

    WeakRef<Node> container_;  // a child
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    uint8_t scrollBarOpacity_ = 255;

    bool animating_ = false;
    Vec2 animationFrom_, animationTo_;
    double animationElapsed_ = 0.0;
    float animationDuration_ = 0.f;

    Rect lastClip_;

    RefPtr<EventListenerTouchOneByOne> listener_;
    bool touchEnabled_ = true;
    int trackedTouch_ = -1;
    bool dragging_ = false;
};

} // namespace vantor
