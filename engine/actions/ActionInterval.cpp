/*
 * Turns frame time into progress for actions that take a duration and passes that progress down
 * through compositions. A stepped action adds dt to elapsed_ and calls its own update() with a
 * progress that is 1 at the end. Sequence, Spawn and Repeat turn both step() and update() into
 * seek(), so a nested one works without being stepped. startWithTarget() has to come first, since
 * it resets the counters and captures the node's current values. A child's update() may stop the
 * whole composition, so the loops test target_ again before they go on.
 */
#include "actions/ActionInterval.h"

#include <cmath>

#include "2d/Node.h"
#include "base/Log.h"

namespace vantor {

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float duration) {
    // Negative and NaN durations become 0, since std::max keeps its first argument when the
    // comparison is false.
    duration_ = std::max(0.f, duration);
    elapsed_ = 0.0;
    return true;
}

// The epsilon ends an action whose summed frame times fall a hair short of the duration, instead
// of giving it one more step.
bool ActionInterval::reachedEnd() const { return elapsed_ + kActionTimeEpsilon >= duration_; }

bool ActionInterval::isDone() const { return reachedEnd(); }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    // The final call passes exactly 1 however far the step overshot: 0.9 s plus a step of 0.3 s on
    // a 1 s action gives update(1), not 1.2. A duration of 0 also goes this way, so it is not
    // divided by.
    if (reachedEnd() || duration_ <= 0.f)
        update(1.f);
    else
        update(static_cast<float>(elapsed_ / duration_));
}

// Reached by actions without an override, such as MoveTo and ScaleTo. The null travels up, so a
// composition holding one has no reverse either.
ActionInterval* ActionInterval::reverse() const {
    assertLog(false, "reverse() is not supported by this action");
    return nullptr;
}

// --- ActionComposition, ActionList ---

void ActionComposition::step(float dt) {
    elapsed_ += dt;
    bool end = reachedEnd();
    seek(end ? duration_ : elapsed_, end);
}

// Used when a parent composition drives this one: progress 0.25 of a 4 s composition seeks to 1 s.
// elapsed_ plays no part here.
void ActionComposition::update(float t) { seek(static_cast<double>(t) * duration_, t >= 1.f); }

bool ActionList::takeActions(const std::vector<FiniteTimeAction*>& actions, const char* kind) {
    for (FiniteTimeAction* a : actions) {
        // A null fails the init, and makeAction() then deletes the whole composition, so the
        // children taken before it need no undoing here.
        if (!assertLog(a != nullptr, std::string(kind) + ": an action is null")) return false;
        actions_.emplace_back(a);
    }
    return true;
}

std::vector<FiniteTimeAction*> ActionList::clonedActions() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : actions_) copies.push_back(a->clone());
    return copies;
}

// Gives up at the first child without a reverse; reversed may then be partly filled, and the
// callers drop it. With lastFirst, three children are read at indexes 2, 1, 0.
bool ActionList::reversedActions(bool lastFirst, std::vector<FiniteTimeAction*>& reversed) const {
    for (size_t i = 0; i < actions_.size(); ++i) {
        FiniteTimeAction* r = actions_[lastFirst ? actions_.size() - 1 - i : i]->reverse();
        if (!r) return false;
        reversed.push_back(r);
    }
    return true;
}

// --- Sequence ---

Sequence* Sequence::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    return makeAction(s, s->initWithList(actions));
}

// starts_ holds the sum of the durations before a child: 1 s, 0 s and 2 s give starts 0, 1, 1 and
// a total of 3 s. An empty list is accepted and gives duration 0.
bool Sequence::initWithList(const std::vector<FiniteTimeAction*>& actions) {
    if (!takeActions(actions, "Sequence")) return false;
    double total = 0.0;
    for (auto& a : actions_) {
        starts_.push_back(total);
        total += a->getDuration();
    }
    return ActionInterval::initWithDuration(static_cast<float>(total));
}

Sequence* Sequence::clone() const { return createWithList(clonedActions()); }

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    return reversedActions(true, reversed) ? createWithList(reversed) : nullptr;
}

// Does not start the first child; seek() does that, so no child touches the node before the first
// step or update.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Finished children were stopped by seek() and later ones have not begun, so only the current
    // one can need a stop().
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Finishes the children whose end has been reached, then gives the next one its share. With
// children of 1 s and 2 s, a jump from 0.5 s to 1.5 s runs the first to 1, stops it, starts the
// second and updates it with (1.5 - 1) / 2 = 0.25. current_ does not go back here, so an earlier
// time leaves finished children finished. toEnd completes the rest whatever the rounding of the
// float total.
void Sequence::seek(double time, bool toEnd) {
    while (current_ < actions_.size()) {
        Node* target = target_;
        if (!target) return;  // stopped from inside a child (its node was removed)
        RefPtr<FiniteTimeAction> action = actions_[current_];
        double start = starts_[current_];
        double duration = action->getDuration();
        if (!toEnd && current_ > 0 && time + kActionTimeEpsilon < start) return;
        if (!currentStarted_) {
            // Set before the call, so that a stop() from inside startWithTarget() reaches this
            // child too.
            currentStarted_ = true;
            action->startWithTarget(target);
        }
        if (toEnd || time + kActionTimeEpsilon >= start + duration) {
            action->update(1.f);
            // Sequence::stop() has by then stopped the child; going on would stop it twice and
            // move current_ along.
            if (!target_) return;
            action->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        action->update(duration > 0.0 ? static_cast<float>((time - start) / duration) : 1.f);
        return;
    }
}

// --- Spawn ---

Spawn* Spawn::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    return makeAction(s, s->initWithList(actions));
}

bool Spawn::initWithList(const std::vector<FiniteTimeAction*>& actions) {
    if (!takeActions(actions, "Spawn")) return false;
    float longest = 0.f;
    for (auto& a : actions_) longest = std::max(longest, a->getDuration());
    // Sized here as well as at the start, so stop() can index it even on a spawn that was not
    // started.
    done_.assign(actions_.size(), false);
    return ActionInterval::initWithDuration(longest);
}

Spawn* Spawn::clone() const { return createWithList(clonedActions()); }

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    return reversedActions(false, reversed) ? createWithList(reversed) : nullptr;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_.assign(actions_.size(), false);
    for (auto& a : actions_) {
        // A child's start may stop the spawn; the children after it then stay unstarted.
        if (!target_) return;
        a->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!done_[i]) {
            // Marked first, so a stop() that comes back in from the child does not stop it again.
            done_[i] = true;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

// Children are measured from the spawn's own start: at 1.5 s, a 1 s child gets update(1) and
// stop(), while a 3 s child gets 0.5. done_ keeps later seeks away from finished children.
void Spawn::seek(double time, bool toEnd) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;
        if (done_[i]) continue;
        RefPtr<FiniteTimeAction> action = actions_[i];
        double duration = action->getDuration();
        if (toEnd || time + kActionTimeEpsilon >= duration) {
            done_[i] = true;
            action->update(1.f);
            if (!target_) return;
            action->stop();
        } else {
            action->update(static_cast<float>(time / duration));
        }
    }
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* r = new Repeat();
    return makeAction(r, r->initWithAction(action, times));
}

// A count of 0 is accepted: the duration is 0 and seek() does not start the inner action at all.
bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!assertLog(action != nullptr, "Repeat: the action is null")) return false;
    inner_.reset(action);
    times_ = times;
    return ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

// Completes the cycles whose end has been passed, then updates the open one. With a 0.5 s inner
// action, a first seek to 1.2 s completes two cycles and gives the third (1.2 - 1.0) / 0.5 = 0.4.
// Each cycle starts the inner action anew, so a MoveBy goes on from where the last cycle left the
// node.
void Repeat::seek(double time, bool toEnd) {
    const double cycle = inner_->getDuration();
    while (completed_ < times_) {
        Node* target = target_;
        if (!target) return;
        if (!innerStarted_) {
            innerStarted_ = true;
            inner_->startWithTarget(target);
        }
        // The end is a multiple of cycle, not a running sum, so rounding does not build up. With a
        // cycle of 0 the test holds at time 0, and all repeats run in one seek.
        if (toEnd || time + kActionTimeEpsilon >= (completed_ + 1) * cycle) {
            inner_->update(1.f);
            if (!target_) return;
            inner_->stop();
            innerStarted_ = false;
            ++completed_;
            continue;
        }
        inner_->update(static_cast<float>((time - completed_ * cycle) / cycle));
        return;
    }
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    return makeAction(r, r->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!assertLog(action != nullptr, "RepeatForever: the action is null")) return false;
    inner_.reset(action);
    // This is the length of one cycle; isDone() ignores it.
    return ActionInterval::initWithDuration(action->getDuration());
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

// Unlike Repeat, this starts the inner action at once, so stop() and step() need no started flag.
void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    cycleElapsed_ = 0.0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Carries time left over from a finished cycle into the next: with a 0.5 s cycle, a first step of
// 1.2 s completes two cycles and then updates the third with 0.2 / 0.5 = 0.4.
void RepeatForever::step(float dt) {
    elapsed_ += dt;
    cycleElapsed_ += dt;
    const double cycle = inner_->getDuration();
    // For a cycle this short the loop below would not end: even with cycleElapsed_ at 0, its
    // condition would still hold.
    if (cycle <= kActionTimeEpsilon) {
        // Nothing to catch up with: one cycle per step.
        inner_->update(1.f);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        cycleElapsed_ = 0.0;
        return;
    }
    while (cycleElapsed_ + kActionTimeEpsilon >= cycle) {
        inner_->update(1.f);
        if (!target_) return;
        inner_->stop();
        // The epsilon can end a cycle slightly early, which would leave a small negative
        // remainder; it is cut to 0.
        cycleElapsed_ = std::max(0.0, cycleElapsed_ - cycle);
        inner_->startWithTarget(target_);
        if (!target_) return;
    }
    inner_->update(static_cast<float>(cycleElapsed_ / cycle));
}

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) {
    auto* d = new DelayTime();
    return makeAction(d, d->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const { return create(duration_); }

DelayTime* DelayTime::reverse() const { return create(duration_); }

// The waiting is done by the duration alone: step() counts it, and in a Sequence it pushes back
// the starts of later children.
void DelayTime::update(float) {}

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* m = new MoveBy();
    return makeAction(m, m->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    delta_ = delta;
    return ActionInterval::initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Sets start plus a share of the distance instead of adding increments, so rounding does not build
// up, but position changes made by others during the move are overwritten.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* m = new MoveTo();
    return makeAction(m, m->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    end_ = position;
    return ActionInterval::initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // In floats, start_ + (end_ - start_) can miss end_ slightly, so the last update sets it
    // directly.
    target_->setPosition(t == 1.f ? end_ : start_ + (end_ - start_) * t);
}

// --- ScaleTo ---

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* s = new ScaleTo();
    return makeAction(s, s->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return ActionInterval::initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.f)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

// --- Fades ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* f = new FadeTo();
    return makeAction(f, f->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    to_ = opacity;
    return ActionInterval::initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the node's present opacity, so a FadeIn on a node already at 255 changes
    // nothing visible.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float value = from_ + (static_cast<float>(to_) - from_) * t;
    // Progress outside 0 to 1 can leave the byte range (200 to 255 at 1.2 gives 266), and casting
    // such a float to uint8_t is undefined, so it is clamped first.
    value = std::min(255.f, std::max(0.f, value));
    target_->setOpacity(t == 1.f ? to_ : static_cast<uint8_t>(value));
}

FadeIn* FadeIn::create(float duration) {
    auto* f = new FadeIn();
    return makeAction(f, f->initWithDuration(duration, 255));
}

FadeIn* FadeIn::clone() const { return create(duration_); }

// The starting opacity is not remembered: the reverse fades to 0, whatever the node had before the
// fade-in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* f = new FadeOut();
    return makeAction(f, f->initWithDuration(duration, 0));
}

FadeOut* FadeOut::clone() const { return create(duration_); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// --- Rotations ---

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* r = new RotateTo();
    return makeAction(r, r->initWithDuration(duration, degrees));
}

bool RotateTo::initWithDuration(float duration, float degrees) {
    to_ = degrees;
    return ActionInterval::initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return create(duration_, to_); }

// Both angles are reduced below one turn, then a difference over half a turn is shifted by 360.
// From 350 to 10 the difference is -340, which becomes 20, so the node ends at 370. A node at 725
// continues from 5.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.f);
    diff_ = std::fmod(to_, 360.f) - start_;
    if (diff_ > 180.f) diff_ -= 360.f;
    if (diff_ < -180.f) diff_ += 360.f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* r = new RotateBy();
    return makeAction(r, r->initWithDuration(duration, degrees));
}

bool RotateBy::initWithDuration(float duration, float degrees) {
    delta_ = degrees;
    return ActionInterval::initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }

RotateBy* RotateBy::reverse() const { return create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Not reduced to one turn, unlike RotateTo, so a delta of 720 really turns the node twice.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

} // namespace vantor
