// The process-wide slots in which the bridges keep who receives a Java result: one
// delegate (DelegateSlot) or one set of callbacks (CallbackSlot). The main thread fills
// and empties them; the Java side's threads read them when a result arrives.
//
// Why a lock: a result arrives on a Java thread at any moment, also while the main thread
// replaces the receiver or while the receiver is being destroyed. Each slot therefore has
// one lock, and a result is delivered while it is held:
//   - set() and withdraw() wait for a delivery in progress to finish, so once a receiver
//     has withdrawn (when it leaves the scene, and at the latest in its destructor) no
//     delivery is running into it and none will start;
//   - a result for a slot that is empty, because its receiver withdrew, is dropped.
// The lock is recursive, so a receiver may set or withdraw from inside its own delivery
// (say, start the next upload from the failure callback).
//
// Deliveries must be short, as the main thread may wait for one: a receiver that has work
// for the scene graph posts it to the main thread (MainThreadReceiver) and returns.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

/// One delegate, not owned.
template <class Delegate>
class DelegateSlot {
public:
    /// Makes delegate the receiver (null empties the slot).
    void set(Delegate* delegate) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        delegate_ = delegate;
    }
    /// Empties the slot when it holds delegate; a slot taken over by another is left alone.
    void withdraw(const Delegate* delegate) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (delegate_ == delegate) delegate_ = nullptr;
    }
    Delegate* get() const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return delegate_;
    }
    /// Runs deliver(delegate) under the lock when there is one; false when the slot is empty.
    template <class Fn>
    bool deliver(Fn&& deliver) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!delegate_) return false;
        deliver(delegate_);
        return true;
    }

private:
    mutable std::recursive_mutex mutex_;
    Delegate* delegate_ = nullptr;
};

/// One callback, with the owner that stored it (any address that names the receiver, or
/// null for none).
template <class... Args>
class CallbackSlot {
public:
    using Callback = std::function<void(Args...)>;

    /// Replaces the callback (an empty one empties the slot).
    void set(Callback callback, const void* owner = nullptr) {
        auto next = callback ? std::make_shared<Callback>(std::move(callback)) : nullptr;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        callback_.swap(next);
        owner_ = callback_ ? owner : nullptr;
        // The previous callback goes when `next` does, outside no caller's delivery: a
        // callback that replaces itself keeps running on its own reference below.
    }
    /// Empties the slot when owner (not null) stored the callback it holds.
    void withdraw(const void* owner) {
        std::shared_ptr<Callback> old;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (owner && owner_ == owner) {
            old.swap(callback_);
            owner_ = nullptr;
        }
    }
    bool empty() const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return !callback_;
    }
    const void* owner() const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return owner_;
    }
    /// Calls the callback under the lock; false when the slot is empty.
    template <class... CallArgs>
    bool deliver(CallArgs&&... args) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        std::shared_ptr<Callback> callback = callback_;
        if (!callback) return false;
        (*callback)(std::forward<CallArgs>(args)...);
        return true;
    }

private:
    mutable std::recursive_mutex mutex_;
    std::shared_ptr<Callback> callback_;
    const void* owner_ = nullptr;
};
