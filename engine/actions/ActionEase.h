// Easing wrappers: they run an interval action (any, the game's own included) with
// its progress bent by an easing curve. Every curve maps 0 to 0 and 1 to exactly 1,
// so the wrapped action still ends on its exact final state; back curves overshoot
// in between.
//
// reverse() gives the reversed inner action under the time-mirrored curve
// (f'(t) = 1 - f(1 - t)): exponential in <-> out, sine out <-> in, back in <-> out,
// in-out stays in-out.
#pragma once

#include "actions/ActionInterval.h"

namespace vantor {

class ActionEase : public ActionInterval {
public:
    ActionInterval* getInnerAction() const { return inner_.get(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    /// Passes the eased progress on to the inner action.
    void update(float t) override;
    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;

protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* action);
    /// The curve: progress in, eased progress out.
    virtual float ease(float t) const = 0;

    RefPtr<ActionInterval> inner_;
};

/// Starts slowly, ends fast: 2^(10 (t - 1)).
class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    EaseExponentialIn* clone() const override;
    ActionEase* reverse() const override;

protected:
    EaseExponentialIn() = default;
    float ease(float t) const override;
};

/// Starts fast, ends slowly: 1 - 2^(-10 t).
class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    EaseExponentialOut* clone() const override;
    ActionEase* reverse() const override;

protected:
    EaseExponentialOut() = default;
    float ease(float t) const override;
};

/// 1 - cos(t pi / 2); the mirror of EaseSineOut.
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    EaseSineIn* clone() const override;
    ActionEase* reverse() const override;

protected:
    EaseSineIn() = default;
    float ease(float t) const override;
};

/// sin(t pi / 2).
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;
    ActionEase* reverse() const override;

protected:
    EaseSineOut() = default;
    float ease(float t) const override;
};

/// Slow at both ends: t^rate accelerating for the first half, mirrored for the second.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    ActionEase* reverse() const override;
    float getRate() const { return rate_; }

protected:
    EaseInOut() = default;
    float ease(float t) const override;

private:
    float rate_ = 2.f;
};

/// Pulls back a little before going: t^2 ((s + 1) t - s), s = 1.70158.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;
    ActionEase* reverse() const override;

protected:
    EaseBackIn() = default;
    float ease(float t) const override;
};

/// Overshoots a little before settling; the mirror of EaseBackIn.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    ActionEase* reverse() const override;

protected:
    EaseBackOut() = default;
    float ease(float t) const override;
};

} // namespace vantor
