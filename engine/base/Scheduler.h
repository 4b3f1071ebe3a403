// The scheduler: per-frame updates and interval timers, stepped once per frame by the
// director with the frame's dt.
//
// Timing rules (kept stable; the game's watchdogs and polls depend on them):
// - A timer scheduled at any moment counts from 0; the first frame that counts for it is
//   the next one whose timer phase starts after it was scheduled (a timer scheduled
//   inside the timer, action or draw phase of a frame starts counting in the next frame;
//   one scheduled between frames, or by the scene switch or the hand-over queue of a
//   frame, counts in that frame's timer phase).
// - Each counted frame adds dt to the timer's time. With a delay, the first call comes
//   when the time reaches the delay; without one, when it reaches the interval. Later
//   calls come every interval. Time is carried: when dt spans several intervals the
//   timer fires that many times in the one step (catch-up), so 0.01 s ticks at 60 fps
//   still make 1000 calls in 10 s.
// - repeat counts the extra calls after the first: repeat 1000 = 1001 calls;
//   REPEAT_FOREVER never ends. Interval 0 = once per frame, called with dt.
// - A callback that unschedules its own timer finishes its call and gets no further
//   call, not even in the same step's catch-up.
// - Scheduling a callback that is already scheduled for the same target (same member
//   function or same text key) replaces it with a fresh timer that counts from 0.
// - Per-frame updates run before interval timers, ordered by priority (lower first),
//   then by the order they were scheduled. Interval timers run in scheduling order.
// - Times are accumulated in double; a time "reaches" a mark within 1 microsecond so
//   float frame times that add up to a mark (9 x 1/60 = 0.15) count as reaching it.
// - Targets are not retained between calls; a ref-counted target is held during its own
//   callback, so a callback that removes its own node finishes safely. A paused target's timers do not count time. Nodes pause
//   their target at exit and resume it at entry; other targets are never paused unless
//   the caller asks.
//
// Main-thread only, except performFunctionInMainThread, which any thread may call.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace vantor {

/// A member callback of a ref-counted object taking the time since its last call.
typedef void (Ref::*SEL_SCHEDULE)(float);
/// Turns &Class::method into a SEL_SCHEDULE.
#define VANTOR_SCHEDULE_SELECTOR(selector) static_cast<vantor::SEL_SCHEDULE>(&selector)

/// A timer callback taking the time since its last call.
using SchedulerFunc = std::function<void(float)>;

/// Repeat count of a timer that never ends.
constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;

/// What a test can see of one live timer.
struct TimerInfo {
    std::string key;        ///< text key; empty for member callbacks and per-frame updates
    bool memberCallback;    ///< scheduled with a SEL_SCHEDULE
    bool perFrameUpdate;    ///< a scheduleUpdate entry
    float interval;
    unsigned int repeat;
    float delay;
    unsigned int timesExecuted;
    float elapsed;          ///< time counted since the last call (or since scheduling)
    float nextFireIn;       ///< time still to count before the next call
    bool paused;            ///< its target is paused
};

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Schedules a member callback of target. paused applies when target has no
    /// other timer yet (a node passes "not running").
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    /// Schedules a callback under a text key for any target pointer.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    /// The same for a ref-counted target, which is also held while its callback runs (a
    /// callback may remove its own node).
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, bool paused,
                  const std::string& key);

    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isScheduled(const std::string& key, const void* target) const;

    /// A per-frame update of target with the frame's dt (a node passes its update()).
    /// Scheduling again replaces the earlier one.
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& callback);
    /// The same for a ref-counted target, held while its update runs.
    void scheduleUpdate(Ref* target, int priority, bool paused, const SchedulerFunc& callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    /// Every timer and the per-frame update of target.
    void unscheduleAllForTarget(void* target);
    /// Every timer of every target.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    /// Runs fn on the main thread in the next frame's hand-over phase. Any thread.
    void performFunctionInMainThread(std::function<void()> fn);

    /// Marks the start of a frame's timer phase; timers scheduled after this count from
    /// the next frame. The director calls it.
    void beginFrame();
    /// Steps every timer by dt (the director's timer phase). Without a beginFrame()
    /// since the last update, the update counts as a frame of its own.
    void update(float dt);

    /// The live timers of target, per-frame update first, then in scheduling order.
    std::vector<TimerInfo> timersOf(const void* target) const;
    /// Number of live timers and updates of all targets.
    size_t timerCount() const;

private:
    struct TargetState;
    struct Timer;
    using TimerPtr = std::shared_ptr<Timer>;

    std::shared_ptr<TargetState> targetState(void* target, bool paused);
    void scheduleKeyed(const SchedulerFunc& callback, void* target, Ref* holder, float interval,
                       unsigned int repeat, float delay, bool paused, const std::string& key);
    void scheduleUpdateFor(void* target, Ref* holder, int priority, bool paused, const SchedulerFunc& callback);
    void add(const TimerPtr& timer);
    void cancel(const TimerPtr& timer);
    void stepTimer(const TimerPtr& timer, float dt);
    void compact();
    TimerInfo info(const Timer& t) const;

    std::vector<TimerPtr> updates_;  // per-frame updates, by priority then arrival
    std::vector<TimerPtr> timers_;   // interval timers, in arrival order
    // What update walks: a copy of one of the lists above, kept so that its room is
    // reused and a frame allocates nothing once the lists stop growing.
    std::vector<TimerPtr> snapshot_;
    std::unordered_map<const void*, std::shared_ptr<TargetState>> targets_;
    uint64_t frame_ = 0;
    bool updating_ = false;
    bool frameBegun_ = false;
};

} // namespace vantor
