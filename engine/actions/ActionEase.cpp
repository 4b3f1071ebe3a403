/*
 * Bends the progress of a wrapped interval action. The wrapper does the timing with a duration
 * copied from the inner action; the inner one is only started, updated with eased progress and
 * stopped, and its own step is not used here.
 */
#include "actions/ActionEase.h"

#include <cmath>

#include "base/Log.h"

namespace vantor {
namespace {
constexpr float kHalfPi = 1.57079632679489661923f;
// Sets the depth of the back curves: EaseBackIn dips to about -0.1 near t = 0.42.
constexpr float kBackOvershoot = 1.70158f;
} // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!assertLog(action != nullptr, "an easing needs an action")) return false;
    inner_.reset(action);
    // Copied once, so changing the inner action's duration afterwards does not alter the easing's.
    return ActionInterval::initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Bypasses the curve at the end, so float rounding in it cannot leave the inner action short of
// its final state.
void ActionEase::update(float t) { inner_->update(t >= 1.f ? 1.f : ease(t)); }

// Each easing kind: create, clone, and reverse into its mirror around the reversed inner action.
#define VANTOR_EASE_KIND(Kind, Mirror)                               \
    Kind* Kind::create(ActionInterval* action) {                     \
        auto* e = new Kind();                                        \
        return makeAction(e, e->initWithAction(action));             \
    }                                                                \
    Kind* Kind::clone() const { return create(inner_->clone()); }    \
    ActionEase* Kind::reverse() const {                              \
        ActionInterval* r = inner_->reverse();                       \
        return r ? Mirror::create(r) : nullptr;                      \
    }

// Kinds come in pairs that name each other as mirror. clone copies the inner action too, so the
// copies do not share start values; reverse gives null when the inner action has no reverse.
VANTOR_EASE_KIND(EaseExponentialIn, EaseExponentialOut)
VANTOR_EASE_KIND(EaseExponentialOut, EaseExponentialIn)
VANTOR_EASE_KIND(EaseSineIn, EaseSineOut)
VANTOR_EASE_KIND(EaseSineOut, EaseSineIn)
VANTOR_EASE_KIND(EaseBackIn, EaseBackOut)
VANTOR_EASE_KIND(EaseBackOut, EaseBackIn)

#undef VANTOR_EASE_KIND

float EaseExponentialIn::ease(float t) const { return t <= 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f)); }

// The bare formula would stop at 1 - 2^-10, about 0.999, so the end is set by hand;
// EaseExponentialIn does likewise at its start.
float EaseExponentialOut::ease(float t) const { return t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t); }

float EaseSineIn::ease(float t) const { return 1.f - std::cos(t * kHalfPi); }

float EaseSineOut::ease(float t) const { return std::sin(t * kHalfPi); }

// Negative early on: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088, so the inner action
// must cope with progress below 0.
float EaseBackIn::ease(float t) const { return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot); }

// Shifting t to -1 .. 0 mirrors EaseBackIn: t = 0.5 gives about 1.088, past the end.
float EaseBackOut::ease(float t) const {
    t -= 1.f;
    return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* e = new EaseInOut();
    e->rate_ = rate;
    return makeAction(e, e->initWithAction(action));
}

EaseInOut* EaseInOut::clone() const { return create(inner_->clone(), rate_); }

ActionEase* EaseInOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, rate_) : nullptr;
}

float EaseInOut::ease(float t) const {
    t *= 2.f;
    // With rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; both
    // halves meet at 0.5.
    if (t < 1.f) return 0.5f * std::pow(t, rate_);
    return 1.f - 0.5f * std::pow(2.f - t, rate_);
}

} // namespace vantor
