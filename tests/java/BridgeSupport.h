// Support for the suites of the game's Java bridges in a real VM: the library's own
// entry points bound to the stand-in classes' natives, main-thread frames, bounded waits,
// and receivers (scene-graph nodes) that record what reaches them and on which thread.
#pragma once

#include <jni.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/Log.h"
#include "platform/GpsDelegate.h"
#include "platform/InAppBillingDelegate.h"
#include "platform/MainThreadReceiver.h"
#include "../devserver/Waits.h"

namespace qmtest {

/// The VM with the facility loaded, the library's Java_* entry points bound to the
/// natives of the stand-in classes (as System.load binds them on the phone), this thread
/// made the main thread, a director and the game's debug log on.
JNIEnv* bridgesEnv();

/// Runs main-thread frames (1/60 s) until done() holds, or the Java side has left it undone
/// for timeout (a stall of minutes by default, see Waits.h); gives done().
bool runFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = qm::test::kPeerStall);
/// Waits, without frames, until done() holds or the Java side stalled for timeout; gives done().
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = qm::test::kPeerStall);

/// The Java name of the calling thread, or "" when it has no JNI environment.
std::string currentJavaThread();

/// Lines of a capture from one sink (and, for the platform log, one tag).
std::vector<std::string> linesOf(const vantor::LogCapture& capture, vantor::LogSink sink,
                                 const std::string& tag = std::string());

/// What reached a receiver.
struct Delivery {
    std::string what;
    std::string text;
    std::string javaThread;  // the Java name of the thread it ran on
    bool onMainThread;
};

/// Deliveries from any thread; tests wait for them with a bound.
class Deliveries {
public:
    void add(const std::string& what, const std::string& text = std::string());
    std::vector<Delivery> all() const;
    size_t size() const;
    /// Waits (without frames) until n arrived or the Java side stalled for timeout; gives what
    /// arrived. A short timeout checks that nothing more comes.
    std::vector<Delivery> waitFor(size_t n, std::chrono::milliseconds timeout = qm::test::kPeerStall) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<Delivery> list_;
};

/// A screen-like receiver: records a result on the Java thread it arrives on, then hands
/// it to the main thread, where it adds a child named "<what>:<text>" to itself. Made
/// with a count of 1 (not autoreleased); its records live outside it, so they can be
/// read after it is gone.
template <class Self>
class RecordingNode : public vantor::Node {
public:
    Deliveries* javaSide = nullptr;  // where the Java thread's calls are recorded
    Deliveries* mainSide = nullptr;  // where the main thread's work is recorded

protected:
    /// Main thread, once the receiver is made: takes its way back to the main thread.
    void bindMainThread(Self* self) { mainThread_.emplace(self); }

    void received(const std::string& what, const std::string& text) {
        if (javaSide) javaSide->add(what, text);
        mainThread_->post([what, text](Self* self) { self->onMain(what, text); });
    }

private:
    void onMain(const std::string& what, const std::string& text) {
        vantor::Node* child = vantor::Node::create();
        child->setName(what + ":" + text);
        addChild(child);
        if (mainSide) mainSide->add(what, text);
    }

    std::optional<MainThreadReceiver<Self>> mainThread_;
};

class PurchaseReceiver : public RecordingNode<PurchaseReceiver>, public InAppBillingDelegate {
public:
    static PurchaseReceiver* make(Deliveries* javaSide, Deliveries* mainSide);
    void onSuccess(std::string text) override { received("onSuccess", text); }
    void onCancel() override { received("onCancel", ""); }
};

class LocationReceiver : public RecordingNode<LocationReceiver>, public GpsDelegate {
public:
    static LocationReceiver* make(Deliveries* javaSide, Deliveries* mainSide);
    void onSuccess(std::string location) override { received("onSuccess", location); }
};

} // namespace qmtest
