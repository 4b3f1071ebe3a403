// Instant actions: they do their work in one step (or at their turn in a sequence).
//
// Subclass ActionInstant for an instant action of your own: override update(t) (it
// is called once, with t = 1) and clone().
#pragma once

#include <functional>

#include "actions/Action.h"
#include "math/Math.h"

namespace vantor {

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    /// Runs update(1) and is done.
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    /// The same action (doing it backwards is doing it).
    ActionInstant* reverse() const override;

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

/// Calls a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    CallFunc* clone() const override;
    void update(float t) override;

protected:
    CallFunc() = default;

private:
    std::function<void()> function_;
};

/// Removes the node from its parent, by default with cleanup.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

protected:
    RemoveSelf() = default;

private:
    bool cleanup_ = true;
};

/// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

protected:
    Place() = default;

private:
    Vec2 position_;
};

} // namespace vantor
