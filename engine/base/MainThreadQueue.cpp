/*
 * Collects functions in one mutex-guarded vector and runs them in batches. Draining swaps the
 * vector out under the lock and calls the batch unlocked, so a function may post again without
 * deadlock.
 */
#include "base/MainThreadQueue.h"

namespace vantor {

MainThreadQueue& MainThreadQueue::instance() {
    static MainThreadQueue q;
    return q;
}

void MainThreadQueue::post(std::function<void()> fn) {
    // An empty std::function would throw when called.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!mainThreadSet_) {
            mainThread_ = std::this_thread::get_id();
            mainThreadSet_ = true;
        }
        batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
    return batch.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
}

void MainThreadQueue::setMainThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    mainThread_ = id;
    mainThreadSet_ = true;
}

bool MainThreadQueue::isMainThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Until a drain or setMainThread names a thread, every thread passes as the main one.
    return !mainThreadSet_ || mainThread_ == std::this_thread::get_id();
}

} // namespace vantor
