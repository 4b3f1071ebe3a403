// How a receiver of Java results gets back onto the main thread.
//
// Delegates and callbacks of the bridges are called on the Java side's threads. The
// scene graph, the scheduler and the actions are main-thread only, so a receiver that
// wants to touch them hands the work over with Scheduler::performFunctionInMainThread;
// and because it may be gone by the time the main thread gets to the work, the work only
// runs while the receiver is alive.
//
// A screen keeps one of these as a member, made in its constructor (on the main thread,
// where the weak handle can be taken), and uses it from its delegate operations:
//
//     class PurchaseLayer : public vantor::Layer, public InAppBillingDelegate {
//         MainThreadReceiver<PurchaseLayer> mainThread_{this};
//         void onSuccess(std::string text) override {           // a Java thread
//             mainThread_.post([text](PurchaseLayer* self) { self->purchased(text); });
//         }
//     };
//
// or wraps a callback in it: mainThread_.callback(&ChatInputBar::uploaded) gives a
// std::function<void(std::string)> to hand to a start call.
//
// post() may be called from any thread while the receiver is alive (the slots of the
// bridges guarantee that for their deliveries); the work runs on the main thread in the
// hand-over phase of the next frame, and is dropped when the receiver died meanwhile.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "base/Director.h"
#include "base/Ref.h"
#include "base/Scheduler.h"

template <class T>
class MainThreadReceiver {
public:
    /// Main thread: takes the weak handle of receiver.
    explicit MainThreadReceiver(T* receiver) : receiver_(receiver) {}

    /// Any thread: runs work(receiver) on the main thread, if the receiver still lives then.
    void post(std::function<void(T*)> work) const {
        vantor::WeakRef<T> receiver = receiver_;
        vantor::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [receiver, work = std::move(work)] {
                if (T* alive = receiver.get()) work(alive);
            });
    }

    /// Any thread: runs work on the main thread with the receiver, or with null when it has
    /// died meanwhile, for work that must happen either way (a temporary file to remove).
    void postEvenIfGone(std::function<void(T*)> work) const {
        vantor::WeakRef<T> receiver = receiver_;
        vantor::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [receiver, work = std::move(work)] { work(receiver.get()); });
    }

    /// A callback taking one text that posts method(text) to the main thread as above.
    std::function<void(std::string)> callback(void (T::*method)(std::string)) const {
        MainThreadReceiver self = *this;
        return [self, method](std::string text) {
            self.post([method, text = std::move(text)](T* receiver) { (receiver->*method)(text); });
        };
    }
    /// A callback without arguments that posts method() to the main thread as above.
    std::function<void()> callback(void (T::*method)()) const {
        MainThreadReceiver self = *this;
        return [self, method] {
            self.post([method](T* receiver) { (receiver->*method)(); });
        };
    }

private:
    vantor::WeakRef<T> receiver_;
};
