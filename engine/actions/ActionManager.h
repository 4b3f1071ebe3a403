// The action manager: runs every node's actions once per frame, in the order nodes got
// their first action and, per node, in the order the actions were run.
// Main-thread only. See Action.h for the timing model.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace vantor {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts action on target and keeps it until it is done. paused applies when the
    /// target has no other action yet (a node passes "not running").
    void addAction(Action* action, Node* target, bool paused);
    /// Stops and removes one running action.
    void removeAction(Action* action);
    /// Stops and removes every action of target.
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    /// Running actions of target, in run order.
    std::vector<Action*> actionsOf(const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    /// Marks the start of a frame's action phase; actions run after this are stepped
    /// from the next frame on. The director calls it.
    void beginFrame();
    /// Steps every action by dt (the director's action phase). Without a beginFrame()
    /// since the last update, the update counts as a frame of its own.
    void update(float dt);

private:
    struct Slot;
    struct Element;
    void removeSlot(Element& element, const std::shared_ptr<Slot>& slot);
    void dropIfEmpty(const Node* target);
    void compact();

    std::vector<std::shared_ptr<Element>> elements_;  // in order of the first action
    std::unordered_map<const Node*, std::shared_ptr<Element>> byTarget_;
    uint64_t frame_ = 0;
    bool frameBegun_ = false;
    bool updating_ = false;
};

} // namespace vantor
