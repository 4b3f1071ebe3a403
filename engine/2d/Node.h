// The node tree: every thing on screen is a Node with children.
//
// Ownership: a parent retains its children; removing a child releases it. Nodes are
// made with the two-phase create idiom (see Node::create): allocate, init(), autorelease.
//
// Child order is (local z, arrival): lower z first; equal z in the order the children
// arrived. Changing a child's local z moves it after every sibling of its new z. Draw
// order: children with z < 0, then the node itself, then children with z >= 0. Global z
// (a float, ±infinity allowed) orders the queued render commands across the whole tree;
// within one global z the tree order holds.
//
// Life cycle (kept stable; screens rely on it):
// - Entry (onEnter): the node becomes running, its held timers and actions start, its
//   on-enter callback runs, then its existing children enter in child order. A child
//   added to a running parent enters at once, inside addChild, and also gets
//   onEnterTransitionDidFinish when the parent's own has already come.
// - Exit (onExit): the node's timers and actions pause, it stops running, then its
//   children exit in child order. Exit always precedes destruction.
// - Removal with cleanup (the default) stops the subtree's actions and timers for good;
//   without cleanup they are only paused and go on at re-entry.
// - A node may have a parent link without being its parent's child (setParent only):
//   it is not drawn, updated or released with that parent, and removing it from its
//   parent only clears the link. The link is weak: it reads null once that parent dies.
//   A destroyed parent clears its children's links.
//
// Transforms: position (of the anchor point, or of the lower-left corner when the
// anchor is ignored for position), anchor (normalised to the content box), scale per
// axis, rotation in degrees (positive turns clockwise on screen, y up). Scale and
// rotation pivot on the anchor point.
//
// Opacity and colour: the displayed value is the node's own value times its parent's
// displayed value when the parent cascades; cascading is off by default.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Scheduler.h"
#include "math/Math.h"

/// Declares the two-phase `static T* create()` of a node kind inside its class: new T,
/// init(); false -> delete, null; true -> autorelease. The delete stays in the class's own
/// scope (not autoreleaseIfInit), so that kinds with a protected destructor can use it.
#define VANTOR_CREATE_FUNC(Type)                    \
    static Type* create() {                         \
        Type* object = new Type();                  \
        if (object->init()) {                       \
            object->autorelease();                  \
            return object;                          \
        }                                           \
        delete object;                              \
        return nullptr;                             \
    }

namespace vantor {

class Action;
class ActionManager;
class NodeList;
class Renderer;
class Scene;

/// Flags handed down the draw traversal.
enum NodeDrawFlags : uint32_t {
    /// This node's transform (or an ancestor's) changed since the last frame.
    FLAGS_TRANSFORM_DIRTY = 1u << 0,
};

class Node : public Ref {
public:
    /// Tag of a node that has none.
    static constexpr int INVALID_TAG = -1;

    /// A plain node: content size 0, anchor (0, 0). Autoreleased; null if init fails.
    VANTOR_CREATE_FUNC(Node)

    // --- Life cycle hooks (overrides call the base first) ---
    virtual bool init();
    virtual void onEnter();
    virtual void onExit();
    virtual void onEnterTransitionDidFinish();
    /// The per-frame update, called while scheduleUpdate() is in force.
    virtual void update(float dt);
    /// Stops this subtree's actions and timers for good.
    virtual void cleanup();

    /// A function run at every entry, after the node started running and before its
    /// children enter.
    void setOnEnterCallback(const std::function<void()>& callback) { onEnterCallback_ = callback; }
    const std::function<void()>& getOnEnterCallback() const { return onEnterCallback_; }

    /// Entered and not yet exited.
    bool isRunning() const { return running_; }

    // --- Children ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    /// First child with the tag, in child order; null when none.
    Node* getChildByTag(int tag) const;
    /// First child with the name, in child order; null when none.
    Node* getChildByName(const std::string& name) const;
    /// The children in child order, as a list that holds each of them: callers may
    /// remove nodes while walking it.
    NodeList getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }

    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    /// The parent (weak: null once it died).
    Node* getParent() const { return parent_.get(); }
    /// Sets only the parent link; the node does not become a child of parent.
    void setParent(Node* parent);
    /// The root of the parent chain when it is a scene, else null.
    Scene* getScene() const;

    // --- Identity ---
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // --- Order ---
    /// Sets the local z; in a parent, moves the node after its new equal-z siblings.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    /// Changes a child's local z (same as child->setLocalZOrder(z)).
    void reorderChild(Node* child, int localZOrder);
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }

    // --- Geometry ---
    void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, getPosition().y)); }
    void setPositionY(float y) { setPosition(Vec2(getPosition().x, y)); }
    const Vec2& getPosition() const;
    float getPositionX() const { return getPosition().x; }
    float getPositionY() const { return getPosition().y; }
    /// Position as a fraction of the parent's content size; (0, 0) while never set.
    void setNormalizedPosition(const Vec2& position);
    const Vec2& getNormalizedPosition() const { return normalizedPosition_; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    /// When set, the position places the lower-left corner of the content box.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
    void setScaleY(float scaleY) { setScale(scaleX_, scaleY); }
    /// The x scale (the uniform scale when both are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    /// Degrees; positive turns clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    /// Content box (0, 0, width, height) under this node's transform, in parent space.
    Rect getBoundingBox() const;

    Mat4 getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    /// Through every ancestor, weak parent links included.
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// Like convertToNodeSpace, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    /// Like convertToWorldSpace, relative to the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // --- Visibility, opacity, colour ---
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    /// Recomputes the displayed opacity from the parent's (and passes it on when cascading).
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- Drawing ---
    /// Draws this node and its subtree: children z < 0, draw(), children z >= 0.
    /// Invisible nodes and their subtrees are skipped. While a node draws, its
    /// transform is the top of the director's model-view stack.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    /// The draw hook: queue render commands for this node (with its global z).
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);

    // --- Actions ---
    /// Runs action on this node (held while the node is not running). Returns action.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    size_t getNumberOfRunningActions() const;

    // --- Timers (see Scheduler.h for the timing rules) ---
    void scheduleUpdate();
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);  ///< every frame
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    void schedule(const SchedulerFunc& callback, const std::string& key);  ///< every frame
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    /// Pauses / resumes this node's timers and actions (entry and exit do this).
    void pause();
    void resume();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

    // --- Test hooks ---
    /// The class name of this node (without the namespace).
    std::string getKindName() const;
    /// Live nodes in the process.
    static size_t liveNodeCount();
    /// Live nodes per class name.
    static std::map<std::string, size_t> liveNodeCountsByKind();

    ~Node() override;

protected:
    Node();

    bool enterTransitionFinished() const { return transitionFinished_; }
    /// Called after the transform changed (position, anchor, size, scale, rotation).
    void markTransformDirty() { transformDirty_ = true; }

private:
    void insertChild(Node* child, int z);
    void detachChild(size_t index, bool cleanup);
    Vec2 effectivePosition() const;

    WeakRef<Node> parent_;
    std::vector<Node*> children_;
    int tag_ = INVALID_TAG;
    std::string name_;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    float globalZ_ = 0.f;

    mutable Vec2 position_;
    Vec2 normalizedPosition_;
    bool usesNormalizedPosition_ = false;
    Vec2 anchor_;
    bool ignoreAnchor_ = false;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool transformDirty_ = true;

    bool visible_ = true;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_ = Color3B::WHITE, displayedColor_ = Color3B::WHITE;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    bool running_ = false;
    bool transitionFinished_ = false;
    std::function<void()> onEnterCallback_;
};

/// A list of nodes that holds a count on each of them while it lives.
class NodeList {
public:
    using const_iterator = std::vector<Node*>::const_iterator;

    NodeList() = default;
    explicit NodeList(const std::vector<Node*>& nodes);
    NodeList(const NodeList& other) : NodeList(other.nodes_) {}
    NodeList(NodeList&& other) noexcept : nodes_(std::move(other.nodes_)) { other.nodes_.clear(); }
    NodeList& operator=(NodeList other) {
        nodes_.swap(other.nodes_);
        return *this;
    }
    ~NodeList();

    const_iterator begin() const { return nodes_.begin(); }
    const_iterator end() const { return nodes_.end(); }
    size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    /// Null when out of range.
    Node* at(size_t index) const { return index < nodes_.size() ? nodes_[index] : nullptr; }
    Node* operator[](size_t index) const { return nodes_[index]; }
    Node* front() const { return nodes_.empty() ? nullptr : nodes_.front(); }
    Node* back() const { return nodes_.empty() ? nullptr : nodes_.back(); }
    bool contains(const Node* node) const;
    /// Index of node, or -1.
    long getIndex(const Node* node) const;

private:
    std::vector<Node*> nodes_;
};

} // namespace vantor
