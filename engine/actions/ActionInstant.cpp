/*
 * Actions that take effect in a single step: step applies update(1) and marks the action done, and
 * starting it again clears the mark. The concrete kinds put their effect in update and copy their
 * parameters in clone.
 */
#include "actions/ActionInstant.h"

#include "2d/Node.h"

namespace vantor {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    update(1.f);
    // Written after update, which may have removed the target node, so the action must be kept
    // alive through the whole step.
    done_ = true;
}

// There is no undo: the reverse repeats the same effect, so a reversed Place sets the same
// position.
ActionInstant* ActionInstant::reverse() const { return clone(); }

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* c = new CallFunc();
    c->function_ = function;
    c->autorelease();
    return c;
}

CallFunc* CallFunc::clone() const { return create(function_); }

void CallFunc::update(float) {
    if (!function_) return;
    // Running the copy keeps the callable and its captures alive until it returns.
    auto function = function_;  // the call may end this action's life
    function();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* r = new RemoveSelf();
    r->cleanup_ = cleanup;
    r->autorelease();
    return r;
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Vec2& position) {
    auto* p = new Place();
    p->position_ = position;
    p->autorelease();
    return p;
}

Place* Place::clone() const { return create(position_); }

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

} // namespace vantor
