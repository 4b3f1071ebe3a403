/*
 * Supplies the defaults that concrete actions override: done at once, idle when stepped, no
 * reverse. Starting sets both target pointers, while stop clears only target_, so the original
 * target stays readable afterwards.
 */
#include "actions/Action.h"

#include "base/Log.h"

namespace vantor {

Action* Action::reverse() const {
    assertLog(false, "reverse() is not supported by this action");
    return nullptr;
}

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    assertLog(false, "reverse() is not supported by this action");
    return nullptr;
}

} // namespace vantor
