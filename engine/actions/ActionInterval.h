// Interval actions: actions that take a duration, and the compositions of actions.
//
// Subclass ActionInterval for an action of your own: call initWithDuration() from your
// init, capture start values in startWithTarget() (calling the base first), apply the
// state at progress t in update(t), and give clone() (and reverse() when it has one).
//
// Compositions run their children by time, so no frame time is lost between children:
// - Sequence: children one after another; when a step crosses a child's end, the rest
//   of the step goes to the next children in the same step (several instants in one
//   step run in order). Each child starts (captures its start values) when its turn comes.
// - Spawn: children together; its duration is the longest child's.
// - Repeat: the inner action n times; every cycle boundary crossed in a step completes
//   that cycle and restarts the inner action, so catch-up happens within one step.
// - RepeatForever: likewise, without end (an inner action of duration 0 runs once per step).
#pragma once

#include <algorithm>
#include <vector>

#include "actions/Action.h"
#include "math/Math.h"

namespace vantor {

class ActionInterval : public FiniteTimeAction {
public:
    /// Frame time counted since the action started.
    float getElapsed() const { return static_cast<float>(elapsed_); }

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    /// Adds dt to elapsed and applies update(elapsed / duration), or update(1) once the
    /// duration is reached.
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

protected:
    ActionInterval() = default;
    bool initWithDuration(float duration);
    /// True once elapsed has reached the duration (within the time epsilon).
    bool reachedEnd() const;

    double elapsed_ = 0.0;
};

/// Autoreleases a freshly made action after init; deletes it and gives null when init fails.
template <class T>
T* makeAction(T* action, bool ok) {
    return autoreleaseIfInit(action, ok);
}

/// The arguments of a variadic create, up to the first null.
template <class... Rest>
std::vector<FiniteTimeAction*> actionsUpToNull(FiniteTimeAction* first, Rest... rest) {
    std::vector<FiniteTimeAction*> list{first, static_cast<FiniteTimeAction*>(rest)...};
    list.erase(std::find(list.begin(), list.end(), nullptr), list.end());
    return list;
}

/// The compositions that run their children by time: a step, or an update at progress
/// t, becomes a seek to a time on the composition's own clock.
class ActionComposition : public ActionInterval {
public:
    void step(float dt) override;
    void update(float t) override;

protected:
    ActionComposition() = default;
    /// Brings the children to time (seconds since the start); toEnd: the composition ends
    /// with this seek.
    virtual void seek(double time, bool toEnd) = 0;
};

/// A composition of a list of children (Sequence, Spawn).
class ActionList : public ActionComposition {
protected:
    ActionList() = default;
    /// Takes the children in order; false (logged under kind) when one is null.
    bool takeActions(const std::vector<FiniteTimeAction*>& actions, const char* kind);
    /// A clone of every child, in order.
    std::vector<FiniteTimeAction*> clonedActions() const;
    /// Every child reversed, the last first when lastFirst; false when one has no reverse.
    bool reversedActions(bool lastFirst, std::vector<FiniteTimeAction*>& reversed) const;

    std::vector<RefPtr<FiniteTimeAction>> actions_;
};

/// Children one after another. create(a, b, c) or create(a, b, c, nullptr): a null
/// argument ends the list.
class Sequence : public ActionList {
public:
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return createWithList(actionsUpToNull(first, rest...));
    }
    static Sequence* createWithList(const std::vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    Sequence() = default;
    bool initWithList(const std::vector<FiniteTimeAction*>& actions);
    void seek(double time, bool toEnd) override;

private:
    std::vector<double> starts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

/// Children together; as long as the longest. create(a, b) or create(a, b, nullptr).
class Spawn : public ActionList {
public:
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return createWithList(actionsUpToNull(first, rest...));
    }
    static Spawn* createWithList(const std::vector<FiniteTimeAction*>& actions);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    Spawn() = default;
    bool initWithList(const std::vector<FiniteTimeAction*>& actions);
    void seek(double time, bool toEnd) override;

private:
    std::vector<bool> done_;
};

/// The inner action times times.
class Repeat : public ActionComposition {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    Repeat() = default;
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    void seek(double time, bool toEnd) override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned int times_ = 0;
    unsigned int completed_ = 0;
    bool innerStarted_ = false;
};

/// The inner action again and again; never done (stop it, or remove the node).
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    RepeatForever() = default;
    bool initWithAction(ActionInterval* action);

private:
    RefPtr<ActionInterval> inner_;
    double cycleElapsed_ = 0.0;
};

/// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;

protected:
    DelayTime() = default;
};

/// Moves the node by a distance.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    /// A move by the opposite distance.
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    bool initWithDuration(float duration, const Vec2& delta);
    Vec2 delta_;
    Vec2 start_;
};

/// Moves the node to a position; it lands exactly on it.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo() = default;
    bool initWithDuration(float duration, const Vec2& position);
    Vec2 end_;
    Vec2 start_;
};

/// Scales the node to a uniform or per-axis scale.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    bool initWithDuration(float duration, float scaleX, float scaleY);
    float endX_ = 1.f, endY_ = 1.f;
    float startX_ = 1.f, startY_ = 1.f;
};

/// Changes the node's opacity to a value (truncated to whole steps on the way).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    bool initWithDuration(float duration, uint8_t opacity);
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

/// Fades the node to opacity 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    /// A fade-out of the same duration.
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

/// Fades the node to opacity 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    /// A fade-in of the same duration.
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

/// Rotates the node to an angle in degrees, the short way round (the end rotation may
/// differ from the given angle by a whole turn).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;
    bool initWithDuration(float duration, float degrees);
    float to_ = 0.f;
    float start_ = 0.f;
    float diff_ = 0.f;
};

/// Rotates the node by an angle in degrees.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;
    bool initWithDuration(float duration, float degrees);
    float delta_ = 0.f;
    float start_ = 0.f;
};

} // namespace vantor
