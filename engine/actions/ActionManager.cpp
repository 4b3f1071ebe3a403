/*
 * Keeps the running actions grouped by node and steps them once per update. elements_ gives the
 * order and byTarget_ finds a node's element; the two must agree on which elements are live.
 * Actions may add or remove others while being stepped, so update() walks copies and relies on the
 * removed flags, and dropped elements leave elements_ only when it ends.
 */
#include "actions/ActionManager.h"

#include <algorithm>

#include "2d/Node.h"
#include "actions/Action.h"
#include "base/ThreadCheck.h"

namespace vantor {

// Shared, so that a copied list in update() still sees removed after the slot has left its
// element.
struct ActionManager::Slot {
    RefPtr<Action> action;
    uint64_t startFrame = 0;
    bool removed = false;
};

// One per node with actions, so paused covers all of them. Once removed is set, the element is out
// of byTarget_ and only waits for compact().
struct ActionManager::Element {
    Node* target = nullptr;
    bool paused = false;
    bool removed = false;
    std::vector<std::shared_ptr<Slot>> slots;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Actions are released without stop(): their targets may already be gone.
    for (auto& e : elements_) {
        e->removed = true;
        for (auto& s : e->slots) s->removed = true;
    }
}

// paused counts only when the node has no element yet; otherwise the existing pause state stays.
// The same action twice on one node is logged and ignored.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    checkMainThread("ActionManager::addAction");
    if (!assertLog(action && target, "ActionManager::addAction needs an action and a target")) return;
    auto it = byTarget_.find(target);
    std::shared_ptr<Element> element;
    if (it == byTarget_.end()) {
        element = std::make_shared<Element>();
        element->target = target;
        element->paused = paused;
        elements_.push_back(element);
        byTarget_.emplace(target, element);
    } else {
        element = it->second;
    }
    for (auto& s : element->slots)
        if (!s->removed && s->action.get() == action) {
            assertLog(false, "the action is already running on this node");
            return;
        }
    auto slot = std::make_shared<Slot>();
    slot->action = action;
    // An action added after beginFrame() or during an update carries the current frame number, so
    // update() skips it until the next frame.
    slot->startFrame = frame_;
    element->slots.push_back(slot);
    // The slot is already listed, so startWithTarget() may remove the action again; this reference
    // keeps it alive until the call returns.
    RefPtr<Action> hold(action);
    action->startWithTarget(target);
}

// The slot is flagged and unlisted before stop(), so a removal from inside stop() finds nothing
// left to do. Callers must hold the element by shared_ptr, because dropIfEmpty() may let go of it.
void ActionManager::removeSlot(Element& element, const std::shared_ptr<Slot>& slot) {
    if (slot->removed) return;
    slot->removed = true;
    RefPtr<Action> hold = slot->action;
    auto& v = element.slots;
    v.erase(std::remove(v.begin(), v.end(), slot), v.end());
    hold->stop();
    dropIfEmpty(element.target);
}

// The pause state goes with the element: a node whose last action ended starts over with the
// paused argument of the next addAction().
void ActionManager::dropIfEmpty(const Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end() || !it->second->slots.empty()) return;
    it->second->removed = true;
    byTarget_.erase(it);
    if (!updating_) compact();
}

void ActionManager::compact() {
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [](const std::shared_ptr<Element>& e) { return e->removed; }),
                    elements_.end());
}

// Ends at the first match. The loops run over copies because removeSlot() changes both lists.
void ActionManager::removeAction(Action* action) {
    checkMainThread("ActionManager::removeAction");
    if (!action) return;
    for (auto& e : std::vector<std::shared_ptr<Element>>(elements_)) {
        if (e->removed) continue;
        for (auto& s : std::vector<std::shared_ptr<Slot>>(e->slots))
            if (s->action.get() == action) {
                removeSlot(*e, s);
                return;
            }
    }
}

// Works from a copy, so an action that some stop() adds to the node meanwhile is kept.
void ActionManager::removeAllActionsFromTarget(Node* target) {
    checkMainThread("ActionManager::removeAllActionsFromTarget");
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    auto element = it->second;
    for (auto& s : std::vector<std::shared_ptr<Slot>>(element->slots)) removeSlot(*element, s);
}

void ActionManager::removeAllActions() {
    for (auto& e : std::vector<std::shared_ptr<Element>>(elements_))
        if (!e->removed) removeAllActionsFromTarget(e->target);
}

// Does nothing for a node without actions, and the request is not remembered.
void ActionManager::pauseTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end()) it->second->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = byTarget_.find(target);
    return it != byTarget_.end() && it->second->paused;
}

std::vector<Action*> ActionManager::actionsOf(const Node* target) const {
    std::vector<Action*> out;
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return out;
    for (auto& s : it->second->slots)
        if (!s->removed) out.push_back(s->action.get());
    return out;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return actionsOf(target).size();
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : elements_)
        if (!e->removed) n += e->slots.size();
    return n;
}

// Moves the frame number on ahead of update(), which then does not advance it again. Actions added
// in between get their first step one frame later; without this call, update() would step them at
// once.
void ActionManager::beginFrame() {
    ++frame_;
    frameBegun_ = true;
}

void ActionManager::update(float dt) {
    checkMainThread("ActionManager::update");
    if (updating_) return;
    if (!frameBegun_) ++frame_;
    frameBegun_ = false;
    updating_ = true;
    // Snapshots throughout: an action may run, stop or remove anything, its own node included.
    auto elements = elements_;
    for (auto& e : elements) {
        if (e->removed) continue;
        // An action may remove its own node, so the node is held until its actions have been gone
        // through.
        RefPtr<Node> holdTarget(e->target);
        auto slots = e->slots;
        for (auto& s : slots) {
            // Tested before each action, so a pause or removal by one action also holds back the
            // node's remaining ones in this update.
            if (e->removed || e->paused) break;
            if (s->removed || s->startFrame == frame_) continue;
            RefPtr<Action> holdAction = s->action;
            holdAction->step(dt);
            if (!s->removed && holdAction->isDone()) removeSlot(*e, s);
        }
    }
    updating_ = false;
    compact();
}

} // namespace vantor
