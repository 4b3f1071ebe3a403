// The hand-over queue: the one way other threads (HTTP and socket workers, download
// workers, the Java side) get work onto the main thread.
//
// post() is safe from any thread; drain() runs on the main thread once per frame (the
// director calls it) and runs the functions in posting order. A function posted while
// the queue drains runs in the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantor {

class MainThreadQueue {
public:
    static MainThreadQueue& instance();

    /// Queues fn to run on the main thread at the next drain. Any thread.
    void post(std::function<void()> fn);
    /// Runs everything posted before this call, in order. Main thread only.
    /// Returns how many functions ran.
    size_t drain();
    /// Number of functions waiting.
    size_t pending() const;
    /// Drops everything waiting (tests reset the process between cases).
    void clear();

    /// The thread that counts as the main thread (the one that first drained, or the
    /// one set here). Used by debug checks.
    void setMainThread(std::thread::id id);
    bool isMainThread() const;

private:
    MainThreadQueue() = default;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::thread::id mainThread_{};
    bool mainThreadSet_ = false;
};

} // namespace vantor
