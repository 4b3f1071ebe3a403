/*
 * Keeps timers in two flat lists that set the running order, and groups the same timers by target
 * in a map so that they can be found, paused and cancelled together. Scheduling first drops an
 * equal entry, then builds a Timer and adds it. Each update steps a snapshot of the per-frame
 * list, then one of the interval list. Cancelling sets a flag at once and takes the timer out of
 * its target's group, while the flat lists shed it later if an update is running. beginFrame, when
 * used, comes before update.
 */
#include "base/Scheduler.h"

#include <algorithm>

#include "base/MainThreadQueue.h"
#include "base/ThreadCheck.h"

namespace vantor {
namespace {
// Frame times are floats; a sum of them that is meant to hit a mark may miss it by a
// rounding error, so a time within this of a mark counts as having reached it.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

// One per target that has live timers, shared by all of them, so one paused flag stops or resumes
// the whole group. It leaves the map with its last timer, and the flag is lost with it.
struct Scheduler::TargetState {
    const void* target = nullptr;
    bool paused = false;
    TimerPtr update;                 // its per-frame update, if any
    std::vector<TimerPtr> timers;    // its live interval timers
};

struct Scheduler::Timer {
    std::shared_ptr<TargetState> state;
    SEL_SCHEDULE selector = nullptr;
    Ref* ref = nullptr;  // held while the callback runs
    SchedulerFunc callback;
    std::string key;
    bool perFrame = false;
    int priority = 0;
    double interval = 0.0;
    double delay = 0.0;
    unsigned int repeat = 0;
    bool waitingForDelay = false;
    double elapsed = 0.0;
    unsigned int timesExecuted = 0;
    uint64_t startFrame = 0;
    bool cancelled = false;

    // Negative times are raised to 0. A delay of 0 means no delay phase, so the first call then
    // waits for a full interval.
    void setTiming(float newInterval, unsigned int newRepeat, float newDelay) {
        interval = std::max(0.f, newInterval);
        repeat = newRepeat;
        delay = std::max(0.f, newDelay);
        waitingForDelay = delay > 0.0;
    }

    void call(float dt) {
        if (selector)
            (ref->*selector)(dt);
        else if (callback)
            callback(dt);
    }
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (auto& t : updates_) t->cancelled = true;
    for (auto& t : timers_) t->cancelled = true;
}

// The paused argument counts only when a state is created; a known target keeps its current flag.
// The map key is the raw address, so later calls must pass the same pointer value, which for the
// Ref overloads is the address of the Ref part.
std::shared_ptr<Scheduler::TargetState> Scheduler::targetState(void* target, bool paused) {
    auto it = targets_.find(target);
    if (it != targets_.end()) return it->second;
    auto state = std::make_shared<TargetState>();
    state->target = target;
    state->paused = paused;
    targets_.emplace(target, state);
    return state;
}

void Scheduler::add(const TimerPtr& timer) {
    // stepTimer skips a timer whose startFrame equals the current frame. With frame_ at 8, a timer
    // added from a callback is skipped for the rest of frame 8 and first counts in frame 9.
    timer->startFrame = frame_;
    if (timer->perFrame) {
        timer->state->update = timer;
        // Stable by priority: after every update of the same or a lower priority.
        auto pos = std::upper_bound(updates_.begin(), updates_.end(), timer,
                                    [](const TimerPtr& a, const TimerPtr& b) { return a->priority < b->priority; });
        updates_.insert(pos, timer);
    } else {
        timer->state->timers.push_back(timer);
        timers_.push_back(timer);
    }
}

// Takes the timer by reference, so callers pass a copy rather than an element of the group's own
// vector, which the erase below would shift under it. Null and already cancelled timers are
// ignored.
void Scheduler::cancel(const TimerPtr& timer) {
    if (!timer || timer->cancelled) return;
    timer->cancelled = true;
    auto state = timer->state;
    if (timer->perFrame) {
        if (state->update == timer) state->update.reset();
    } else {
        auto& v = state->timers;
        v.erase(std::remove(v.begin(), v.end(), timer), v.end());
    }
    if (!state->update && state->timers.empty()) {
        auto it = targets_.find(state->target);
        if (it != targets_.end() && it->second == state) targets_.erase(it);
    }
    if (!updating_) compact();
}

void Scheduler::compact() {
    auto dead = [](const TimerPtr& t) { return t->cancelled; };
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    checkMainThread("Scheduler::schedule");
    // Checked before unschedule, so a rejected call leaves an existing timer untouched.
    if (!assertLog(selector && target, "Scheduler::schedule needs a callback and a target")) return;
    unschedule(selector, target);
    auto t = std::make_shared<Timer>();
    t->state = targetState(target, paused);
    t->selector = selector;
    t->ref = target;
    t->setTiming(interval, repeat, delay);
    add(t);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.f, paused);
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    scheduleKeyed(callback, target, nullptr, interval, repeat, delay, paused, key);
}

void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    scheduleKeyed(callback, target, target, interval, repeat, delay, paused, key);
}

void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval, bool paused,
                         const std::string& key) {
    scheduleKeyed(callback, target, target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

// holder is null for plain pointers; for Ref targets it is the object to retain during each
// callback.
void Scheduler::scheduleKeyed(const SchedulerFunc& callback, void* target, Ref* holder, float interval,
                              unsigned int repeat, float delay, bool paused, const std::string& key) {
    checkMainThread("Scheduler::schedule");
    if (!assertLog(callback && target, "Scheduler::schedule needs a callback and a target")) return;
    if (!assertLog(!key.empty(), "Scheduler::schedule needs a key")) return;
    unschedule(key, target);
    auto t = std::make_shared<Timer>();
    t->state = targetState(target, paused);
    t->callback = callback;
    t->ref = holder;
    t->key = key;
    t->setTiming(interval, repeat, delay);
    add(t);
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    checkMainThread("Scheduler::unschedule");
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // A copy, because cancel erases from the group's vector and may drop the whole state from the
    // map.
    auto timers = it->second->timers;
    for (auto& t : timers)
        if (t->selector == selector) cancel(t);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    checkMainThread("Scheduler::unschedule");
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    auto timers = it->second->timers;
    // Member-callback timers have an empty key; testing the selector keeps an empty search key
    // from matching them.
    for (auto& t : timers)
        if (!t->selector && t->key == key) cancel(t);
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return false;
    for (auto& t : it->second->timers)
        if (t->selector == selector) return true;
    return false;
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return false;
    for (auto& t : it->second->timers)
        if (!t->selector && t->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& callback) {
    scheduleUpdateFor(target, nullptr, priority, paused, callback);
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, const SchedulerFunc& callback) {
    scheduleUpdateFor(target, target, priority, paused, callback);
}

void Scheduler::scheduleUpdateFor(void* target, Ref* holder, int priority, bool paused,
                                  const SchedulerFunc& callback) {
    checkMainThread("Scheduler::scheduleUpdate");
    if (!assertLog(callback && target, "Scheduler::scheduleUpdate needs a callback and a target")) return;
    unscheduleUpdate(target);
    auto t = std::make_shared<Timer>();
    t->state = targetState(target, paused);
    t->callback = callback;
    t->ref = holder;
    t->perFrame = true;
    t->priority = priority;
    t->repeat = REPEAT_FOREVER;
    add(t);
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    TimerPtr u = it->second->update;
    cancel(u);
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->update != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // Holds the state: if the update was its last entry, the first cancel erases it from the map
    // and leaves the iterator dangling.
    auto state = it->second;
    TimerPtr u = state->update;
    cancel(u);
    auto timers = state->timers;
    for (auto& t : timers) cancel(t);
}

void Scheduler::unscheduleAll() {
    auto updates = updates_;
    auto timers = timers_;
    for (auto& t : updates) cancel(t);
    for (auto& t : timers) cancel(t);
}

void Scheduler::pauseTarget(void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    MainThreadQueue::instance().post(std::move(fn));
}

void Scheduler::beginFrame() {
    ++frame_;
    frameBegun_ = true;
}

void Scheduler::stepTimer(const TimerPtr& t, float dt) {
    auto runnable = [&] { return !t->cancelled && !t->state->paused; };
    // Paused and cancelled timers return before dt is added, so a resumed timer continues from the
    // time it had.
    if (!runnable() || t->startFrame == frame_) return;

    // One call; the last call of a finite timer unschedules it first, so the callback
    // may schedule the same key again.
    auto fire = [&](float arg) {
        ++t->timesExecuted;
        TimerPtr hold = t;
        // Empty when ref is null. The target may be destroyed when this goes out of scope, so code
        // after a fire reads only the timer and its state.
        RefPtr<Ref> holdTarget(t->ref);
        // With repeat 2 the third call makes the count 3, which is above 2, so the timer is gone
        // before that call runs; repeat 0 ends after one call.
        if (t->repeat != REPEAT_FOREVER && t->timesExecuted > t->repeat) cancel(t);
        t->call(arg);
    };

    if (t->perFrame) {
        fire(dt);
        return;
    }
    t->elapsed += dt;
    bool firedNow = false;
    // With delay 0.5, interval 0.1 and 0.72 s counted, the delay call fires first and leaves 0.22,
    // then the loop below fires twice and leaves 0.02.
    if (t->waitingForDelay) {
        if (t->elapsed + kTimeEpsilon < t->delay) return;
        t->elapsed -= t->delay;
        t->waitingForDelay = false;
        fire(static_cast<float>(t->delay));
        firedNow = true;
    }
    if (t->interval <= 0.0) {
        t->elapsed = 0.0;
        if (!firedNow && runnable()) fire(dt);
        return;
    }
    while (runnable() && t->elapsed + kTimeEpsilon >= t->interval) {
        // The tolerance can let a timer fire just short of its mark, such as 0.1499999 for 0.15;
        // the clamp stops a negative remainder from being carried over.
        t->elapsed = std::max(0.0, t->elapsed - t->interval);
        fire(static_cast<float>(t->interval));
    }
}

void Scheduler::update(float dt) {
    checkMainThread("Scheduler::update");
    // A callback that calls update would overwrite the snapshot being walked, so the nested call
    // returns.
    if (updating_) return;
    // When the flag is set, beginFrame has already advanced the frame; advancing twice would let a
    // timer added between the two calls count in this same frame.
    if (!frameBegun_) ++frame_;
    frameBegun_ = false;
    updating_ = true;
    // Snapshots: callbacks may schedule and unschedule anything while we walk.
    snapshot_.assign(updates_.begin(), updates_.end());
    for (auto& t : snapshot_) stepTimer(t, dt);
    // Taken after the updates ran, so it may hold timers they added or cancelled; stepTimer skips
    // both.
    snapshot_.assign(timers_.begin(), timers_.end());
    for (auto& t : snapshot_) stepTimer(t, dt);
    snapshot_.clear();  // the references go, the room stays
    updating_ = false;
    compact();
}

TimerInfo Scheduler::info(const Timer& t) const {
    TimerInfo i;
    i.key = t.key;
    i.memberCallback = t.selector != nullptr;
    i.perFrameUpdate = t.perFrame;
    i.interval = static_cast<float>(t.interval);
    i.repeat = t.repeat;
    i.delay = static_cast<float>(t.delay);
    i.timesExecuted = t.timesExecuted;
    i.elapsed = static_cast<float>(t.elapsed);
    // While the delay is pending the mark is the delay, afterwards the interval: an interval of
    // 0.5 with 0.2 counted gives 0.3.
    double mark = t.waitingForDelay ? t.delay : t.interval;
    i.nextFireIn = t.perFrame ? 0.f : static_cast<float>(std::max(0.0, mark - t.elapsed));
    i.paused = t.state->paused;
    return i;
}

std::vector<TimerInfo> Scheduler::timersOf(const void* target) const {
    std::vector<TimerInfo> out;
    auto it = targets_.find(target);
    if (it == targets_.end()) return out;
    if (it->second->update) out.push_back(info(*it->second->update));
    for (auto& t : it->second->timers) out.push_back(info(*t));
    return out;
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    // Cancelled entries can still sit in the lists while an update runs.
    for (auto& t : updates_) n += t->cancelled ? 0 : 1;
    for (auto& t : timers_) n += t->cancelled ? 0 : 1;
    return n;
}

} // namespace vantor
