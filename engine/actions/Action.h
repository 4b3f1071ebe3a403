// Actions: changes of a node over time (or at once), run by the action manager.
//
// Timing model (kept stable; the game's fades, slides and close sequences rely on it):
// - An action starts when it is run (start values are captured then) with elapsed 0.
//   The first frame that steps it is the next one whose action phase starts after it
//   was run; an action run inside a frame's timer, action or draw phase is first
//   stepped in the next frame, one run between frames (touches, the scene switch, the
//   hand-over queue) in the coming frame.
// - Each step adds the frame's dt to elapsed and applies update(elapsed / duration).
//   The action completes in the first step where elapsed reaches the duration (within
//   1 microsecond), with update(1) applied, so its final state is exact. A duration 0
//   action completes in its first step.
// - Actions of a node that is not running are held (they do not count time) and go on
//   when it enters; a node's exit pauses them, its cleanup stops them for good.
// - The action manager does not retain the target: the node's parent owns it, and a
//   node stops its actions when it is destroyed. While an action steps, the manager
//   holds the target and the action, so an action or callback that removes its own
//   node (or the node's parent) finishes its step safely.
//
// Subclass ActionInterval or ActionInstant for the game's own actions: override
// update(t), clone() and, when it makes sense, reverse(). Easing wrappers wrap any
// interval action, including those.
#pragma once

#include "base/Ref.h"

namespace vantor {

class Node;

class Action : public Ref {
public:
    /// A new action of the same kind and parameters, not started. Caller gets an
    /// autoreleased object.
    virtual Action* clone() const = 0;
    /// The opposite action, autoreleased; null (after an engine assertion line) for
    /// actions that have none.
    virtual Action* reverse() const;

    virtual bool isDone() const;
    /// Binds to target and captures start values. Called by the action manager.
    virtual void startWithTarget(Node* target);
    /// Called once when the action completes or is removed; unbinds the target.
    virtual void stop();
    /// Advances by dt seconds of frame time.
    virtual void step(float dt);
    /// Applies the state at progress t (0 = start, 1 = end; eased actions may go
    /// slightly outside).
    virtual void update(float t);

    /// The node the action is acting on (null when not running).
    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    /// The node the action was last started on.
    Node* getOriginalTarget() const { return originalTarget_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
};

/// An action with a duration.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

protected:
    float duration_ = 0.f;
};

/// Shared by the actions and the scheduler: a time within this of a mark has reached it.
constexpr double kActionTimeEpsilon = 1e-6;

} // namespace vantor
