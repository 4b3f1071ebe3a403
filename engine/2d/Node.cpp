/*
 * Keeps a tree of reference-counted nodes and carries entry, exit, display values and drawing down
 * through it. Additions and z changes pass through insertChild, which relies on a child list
 * sorted by z; removals pass through detachChild, which exits a child before unlinking it. Setters
 * only store values and mark the transform dirty, and visit() later composes the matrices and
 * draws. Actions and timers are forwarded to the director's managers, held whenever the node is
 * not running. Walks that call life cycle hooks use a retained snapshot of the children, because a
 * hook may edit the tree.
 */
#include "2d/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <unordered_set>

#include "2d/Scene.h"
#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/ThreadCheck.h"
#include "input/EventDispatcher.h"

namespace vantor {
namespace {
// Arrival stamps give equal-z siblings a stable, deterministic order.
uint64_t g_nextArrival = 1;

// Never destroyed: nodes held by static objects may die after every static of this file.
std::unordered_set<const Node*>& liveNodes() {
    static auto* nodes = new std::unordered_set<const Node*>();
    return *nodes;
}

} // namespace

Node::Node() { liveNodes().insert(this); }

Node::~Node() {
    liveNodes().erase(this);
    // The managers are reached only while a director exists, so a node that outlives it can still
    // be destroyed.
    if (Director::hasInstance()) {
        Director* d = Director::getInstance();
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    // The list is emptied before any release, so code run by a dying child finds no half-released
    // siblings here. Each link is cleared first because the child may live on through other
    // references.
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) {
        child->parent_.reset();
        child->release();
    }
}

bool Node::init() { return true; }

void Node::onEnter() {
    // Set before the callback runs, so that actions and timers it starts are not registered as
    // held.
    running_ = true;
    resume();
    if (onEnterCallback_) {
        auto callback = onEnterCallback_;  // the callback may replace itself
        callback();
    }
    // The callback or an earlier sibling may have removed a child, entered it already, or taken
    // this node off stage. The three tests skip those cases and prevent a second onEnter.
    for (Node* child : getChildren())
        if (child->getParent() == this && !child->isRunning() && running_) child->onEnter();
}

void Node::onExit() {
    pause();
    running_ = false;
    // Reset so that after re-entry, a child added before the new transition ends does not get the
    // finish call early.
    transitionFinished_ = false;
    for (Node* child : getChildren())
        if (child->getParent() == this && child->isRunning()) child->onExit();
}

void Node::onEnterTransitionDidFinish() {
    // Set before the walk: a child added by one of these handlers is not in the snapshot, and
    // addChild notifies it because the flag is already true.
    transitionFinished_ = true;
    for (Node* child : getChildren())
        if (child->getParent() == this && child->isRunning()) child->onEnterTransitionDidFinish();
}

void Node::update(float) {}

// Also drops the event listeners bound to each node. Parent links, child lists and the running
// state stay as they are, so this can run before the child is unlinked.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (Director::hasInstance()) Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    for (Node* child : getChildren()) child->cleanup();
}

// --- Children ---

void Node::insertChild(Node* child, int z) {
    // Takes no reference: addChild retains beforehand, while setLocalZOrder moves a child whose
    // reference the list already owns. The child must not be in the list at this point.
    child->localZ_ = z;
    child->arrival_ = g_nextArrival++;
    // After every child of the same or a lower z: arrival order within a z.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int value, const Node* c) { return value < c->localZ_; });
    // With siblings at z -1, 0, 0, 2, a new child at z 0 goes to index 3, behind both zeros and
    // before the 2.
    children_.insert(pos, child);
}

// The shorter overloads all end in the one taking a tag. A null child is passed on with default
// values, so it is reported there instead of being dereferenced here.
void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : INVALID_TAG); }

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    checkMainThread("Node::addChild");
    if (!assertLog(child != nullptr, "Node::addChild: child must not be null")) return;
    if (!assertLog(child != this, "Node::addChild: a node cannot be its own child")) return;
    Node* oldParent = child->getParent();
    if (oldParent) {
        // A parent link alone does not block adding, since setParent() creates one without listing
        // the node. Only a child really present in the old parent's list is refused.
        bool listed = std::find(oldParent->children_.begin(), oldParent->children_.end(), child) !=
                      oldParent->children_.end();
        if (!assertLog(!listed, "Node::addChild: child already added; it can't be added again")) return;
    }
    // This count belongs to the child list and is given back by detachChild or the parent's
    // destructor.
    child->retain();
    child->tag_ = tag;
    insertChild(child, localZOrder);
    // The link must be in place before onEnter, which may ask for the parent or the scene.
    child->parent_.reset(this);
    child->markTransformDirty();
    // 255 and white are neutral factors: without cascading, the child shows exactly its own
    // opacity and colour.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    if (running_) {
        child->onEnter();
        // The parent's own finish call has already passed, so a latecomer would otherwise never
        // receive one for this entry.
        if (transitionFinished_ && child->getParent() == this && child->isRunning())
            child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        assertLog(false, "Node::addChild: child must not be null");
        return;
    }
    // Named before being added, so the name is already there when onEnter runs. The child's
    // current tag is passed on to keep it unchanged.
    child->setName(name);
    addChild(child, localZOrder, child->tag_);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

NodeList Node::getChildren() const { return NodeList(children_); }

// The child exits and is cleaned up while still listed and linked, so its hooks can still reach
// the parent. Only then is it unlinked and the list's reference released.
void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    // Keeps the child alive to the end of this method even if onExit or cleanup drops the other
    // references.
    RefPtr<Node> hold(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have rearranged the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // A hook has already removed the child, and that nested call released the list's reference;
    // going on would release it twice.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_.reset();
    // Without a parent the displayed values fall back to the node's own, undoing any earlier
    // cascade.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    checkMainThread("Node::removeChild");
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child) removeChild(child, cleanup);
}

// Takes the last child and rereads the list on each pass, so children that exit hooks remove or
// add are accounted for. Children therefore leave in reverse order.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    checkMainThread("Node::removeAllChildren");
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

// A listed node leaves through the parent's virtual removeChild, so overrides there see it. For a
// node with only a parent link, the cleanup argument has no effect.
void Node::removeFromParentAndCleanup(bool cleanup) {
    Node* parent = getParent();
    if (!parent) return;
    auto& siblings = parent->children_;
    if (std::find(siblings.begin(), siblings.end(), this) != siblings.end())
        parent->removeChild(this, cleanup);
    else
        parent_.reset();  // only a parent link: clear it, touch nothing else
}

void Node::setParent(Node* parent) {
    parent_.reset(parent);
    markTransformDirty();
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (Node* p = root->getParent()) root = p;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- Order ---

void Node::setLocalZOrder(int z) {
    // Setting the same z again keeps the node's place among its equals instead of moving it to
    // their end.
    if (z == localZ_) return;
    Node* parent = getParent();
    if (parent) {
        auto& siblings = parent->children_;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end()) {
            // Taken out before its z changes, because the binary search in insertChild needs the
            // remaining list sorted. The list's reference moves along, so there is no retain or
            // release.
            siblings.erase(it);
            parent->insertChild(this, z);
            return;
        }
    }
    localZ_ = z;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child && child->getParent() == this) child->setLocalZOrder(localZOrder);
}

// --- Geometry ---

void Node::setPosition(const Vec2& position) {
    position_ = position;
    // The last setter wins: an absolute position switches the normalised one off, and
    // setNormalizedPosition switches it back on.
    usesNormalizedPosition_ = false;
    markTransformDirty();
}

Vec2 Node::effectivePosition() const {
    // Recomputed on every read because a parent's resize does not notify its children. For
    // example, (0.5, 0.25) in an 800x600 parent gives (400, 150); without a parent the result is
    // (0, 0).
    if (usesNormalizedPosition_) {
        Node* parent = getParent();
        Size s = parent ? parent->contentSize_ : Size::ZERO;
        position_ = Vec2(normalizedPosition_.x * s.width, normalizedPosition_.y * s.height);
    }
    return position_;
}

const Vec2& Node::getPosition() const {
    // Called for its side effect of refreshing position_, which makes it possible to return a
    // reference.
    effectivePosition();
    return position_;
}

void Node::setNormalizedPosition(const Vec2& position) {
    normalizedPosition_ = position;
    usesNormalizedPosition_ = true;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchor_ = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

// Read the product from right to left: a point is shifted by minus the anchor, scaled, rotated,
// then moved to the position. For a 100x50 node with anchor (0.5, 0.5), scale 2 and position (200,
// 100), the corner (0, 0) becomes (-50, -25), then (-100, -50), and ends at (100, 50).
Mat4 Node::getNodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 pos = effectivePosition();
    // With the anchor ignored the position names the lower-left corner; scale and
    // rotation still pivot on the anchor point.
    if (ignoreAnchor_) pos += anchor;
    Mat4 t = Mat4::translation(pos.x, pos.y);
    // The sign is flipped because node rotation is clockwise for positive degrees, while the
    // matrix turns counter-clockwise with y up.
    if (rotation_ != 0.f) t = t * Mat4::rotationZ(-degreesToRadians(rotation_));
    if (scaleX_ != 1.f || scaleY_ != 1.f) t = t * Mat4::scaling(scaleX_, scaleY_);
    if (anchor.x != 0.f || anchor.y != 0.f) t = t * Mat4::translation(-anchor.x, -anchor.y);
    return t;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so its transform applies after those of the nodes
    // below it.
    for (const Node* p = getParent(); p; p = p->getParent()) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return transformedBounds(getNodeToParentTransform(), Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// --- Opacity and colour ---

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    Node* parent = getParent();
    uint8_t parentOpacity = (parent && parent->cascadeOpacity_) ? parent->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it cannot overflow a byte, and the division rounds down:
    // 128 under a parent at 128 gives 16384 / 255 = 64.
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    Node* parent = getParent();
    Color3B parentColor = (parent && parent->cascadeColor_) ? parent->displayedColor_ : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled separately and rounded down, so 200 under a parent channel of 100
    // shows as 78.
    displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * parentColor.r / 255),
                              static_cast<uint8_t>(color_.g * parentColor.g / 255),
                              static_cast<uint8_t>(color_.b * parentColor.b / 255));
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // Children are updated directly because, once cascading is off, updateDisplayedOpacity on this
    // node would no longer reach them. The neutral 255 removes the parent's earlier influence.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::WHITE);
}

// --- Drawing ---

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returning before the dirty flag is cleared means a change made while hidden is still
    // reported when the node is next drawn.
    if (!visible_) return;
    uint32_t flags = parentFlags | (transformDirty_ ? FLAGS_TRANSFORM_DIRTY : 0u);
    // Cleared before drawing, so a change made during this visit counts for the next one. The flag
    // only informs draw code: the matrix below is rebuilt on every visit.
    transformDirty_ = false;
    Mat4 transform = parentTransform * getNodeToParentTransform();

    Director* director = Director::getInstance();
    // Each visit pops what it pushed, so after the children behind this node have drawn, its own
    // matrix is on top again for draw().
    director->pushModelViewMatrix();
    director->loadModelViewMatrix(transform);

    // Walk by index and hold each child: a draw hook may change the tree.
    size_t i = 0;
    // The list is sorted by z, so this loop stops at the first child with z 0 or more and the
    // second loop continues from the same index.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) {
        RefPtr<Node> child(children_[i]);
        child->visit(renderer, transform, flags);
    }
    draw(renderer, transform, flags);
    for (; i < children_.size(); ++i) {
        RefPtr<Node> child(children_[i]);
        child->visit(renderer, transform, flags);
    }

    director->popModelViewMatrix();
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// --- Actions ---

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

Action* Node::runAction(Action* action) {
    if (!assertLog(action != nullptr, "Node::runAction: action must not be null")) return nullptr;
    // An action started before entry is added in the held state, and resume() in onEnter sets it
    // going.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }

size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// --- Timers ---

void Node::scheduleUpdate() {
    // The lambda captures a bare pointer to this node; the destructor's unscheduleAllForTarget
    // removes the timer before that pointer goes stale.
    getScheduler()->scheduleUpdate(static_cast<Ref*>(this), 0, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.f, REPEAT_FOREVER, 0.f); }

void Node::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, REPEAT_FOREVER, 0.f); }

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    getScheduler()->schedule(selector, this, interval, repeat, delay, !running_);
}

// A repeat count of 0 means a single call once the delay has passed.
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.f, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { getScheduler()->unschedule(selector, this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const { return getScheduler()->isScheduled(selector, this); }

void Node::schedule(const SchedulerFunc& callback, const std::string& key) {
    schedule(callback, 0.f, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    // Function objects cannot be compared, so the key is what identifies this timer to unschedule
    // and isScheduled.
    getScheduler()->schedule(callback, static_cast<Ref*>(this), interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

// running_ is left alone. A pause made by hand does not outlast re-entry, since onEnter calls
// resume().
void Node::pause() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// --- Test hooks ---

std::string Node::getKindName() const {
    // Yields the dynamic class, so a subclass instance is counted under its own name and not under
    // Node.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is freed here, after being copied into
    // name. On failure the pointer is null, which free accepts, and the mangled name is used.
    std::free(demangled);
    const std::string ns = "vantor::";
    // Only a leading namespace is cut: "vantor::Scene" becomes "Scene".
    if (name.compare(0, ns.size(), ns) == 0) name = name.substr(ns.size());
    return name;
}

size_t Node::liveNodeCount() { return liveNodes().size(); }

std::map<std::string, size_t> Node::liveNodeCountsByKind() {
    std::map<std::string, size_t> counts;
    for (const Node* n : liveNodes()) ++counts[n->getKindName()];
    return counts;
}

// --- NodeList ---

NodeList::NodeList(const std::vector<Node*>& nodes) : nodes_(nodes) {
    // One retain per entry, matched by the destructor's release. A moved-from list is left empty
    // and so releases nothing.
    for (Node* n : nodes_) n->retain();
}

NodeList::~NodeList() {
    for (Node* n : nodes_) n->release();
}

bool NodeList::contains(const Node* node) const {
    return std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end();
}

long NodeList::getIndex(const Node* node) const {
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    return it == nodes_.end() ? -1 : static_cast<long>(it - nodes_.begin());
}

} // namespace vantor
