// The receiver slots of the Java bridges and the receivers' way back to the main thread,
// without a VM: a delivery runs under the slot's lock, so withdrawing waits for one in
// progress; withdrawing leaves another's entry alone; a delivery may refill its own slot;
// work handed to the main thread runs there, and only while its receiver lives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "../devserver/Waits.h"
#include "2d/Node.h"
#include "base/Director.h"
#include "base/MainThreadQueue.h"
#include "platform/BridgeSlots.h"
#include "platform/MainThreadReceiver.h"

namespace {

using namespace std::chrono_literals;

// Waits for the other thread to raise flag (see qm::test::awaitPeer).
bool eventually(const std::atomic<bool>& flag) {
    return qm::test::awaitPeer([&] { return flag.load(); });
}

struct Receiver {
    int calls = 0;
};

TEST(BridgeSlots, WithdrawingWaitsForADeliveryInProgress) {
    Receiver receiver;
    std::atomic<bool> inside{false}, release{false}, withdrawn{false};
    // A receiver that takes its time while being called.
    auto slow = [&] {
        ++receiver.calls;
        inside = true;
        while (!release) std::this_thread::sleep_for(1ms);
    };
    DelegateSlot<Receiver> delegates;
    CallbackSlot<std::string> callbacks;
    struct Kind {
        const char* name;
        std::function<void()> fill;
        std::function<bool()> deliver;
        std::function<void()> withdraw;
    };
    const Kind kinds[] = {
        {"delegate", [&] { delegates.set(&receiver); },
         [&] { return delegates.deliver([&](Receiver*) { slow(); }); }, [&] { delegates.withdraw(&receiver); }},
        {"callback", [&] { callbacks.set([&](std::string) { slow(); }, &receiver); },
         [&] { return callbacks.deliver("text"); }, [&] { callbacks.withdraw(&receiver); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        inside = release = withdrawn = false;
        receiver.calls = 0;
        kind.fill();
        std::thread java([&] { kind.deliver(); });
        ASSERT_TRUE(eventually(inside));
        std::thread main([&] {
            kind.withdraw();
            withdrawn = true;
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(withdrawn) << "withdraw returned while the receiver was still being called";
        release = true;
        main.join();
        java.join();
        EXPECT_TRUE(withdrawn);
        EXPECT_FALSE(kind.deliver()) << "nothing after the withdrawal";
        EXPECT_EQ(receiver.calls, 1);
    }
}

TEST(BridgeSlots, WithdrawingLeavesAnotherReceiversEntryAlone) {
    Receiver first, second;
    DelegateSlot<Receiver> delegates;
    delegates.set(&first);
    delegates.set(&second);
    delegates.withdraw(&first);
    EXPECT_EQ(delegates.get(), &second);

    CallbackSlot<> callbacks;
    callbacks.set([&] { ++second.calls; }, &second);
    callbacks.withdraw(&first);
    callbacks.withdraw(nullptr);  // an anonymous entry is only ever replaced
    EXPECT_TRUE(callbacks.deliver());
    callbacks.withdraw(&second);
    EXPECT_TRUE(callbacks.empty());
    EXPECT_EQ(second.calls, 1);

    callbacks.set([] {});
    callbacks.withdraw(nullptr);
    EXPECT_FALSE(callbacks.empty());
    EXPECT_EQ(callbacks.owner(), nullptr);
}

TEST(BridgeSlots, ADeliveryMayRefillItsOwnSlot) {
    CallbackSlot<std::string> slot;
    std::vector<std::string> seen;
    // The failure callback starts the next attempt, replacing itself while it runs; what
    // it captured must stay valid until it returns.
    std::string mine = "first callback's own text";
    slot.set([&, mine](std::string text) {
        slot.set([&](std::string t) { seen.push_back("second " + t); });
        seen.push_back(mine + " " + text);
    });
    EXPECT_TRUE(slot.deliver("a"));
    EXPECT_TRUE(slot.deliver("b"));
    EXPECT_EQ(seen, (std::vector<std::string>{"first callback's own text a", "second b"}));

    DelegateSlot<Receiver> delegates;
    Receiver r;
    delegates.set(&r);
    EXPECT_TRUE(delegates.deliver([&](Receiver* d) {
        ++d->calls;
        delegates.withdraw(d);  // from inside its own delivery: no deadlock
    }));
    EXPECT_EQ(delegates.get(), nullptr);
    EXPECT_EQ(r.calls, 1);
}

class Screen : public vantor::Node {
public:
    VANTOR_CREATE_FUNC(Screen)
    bool init() override {
        mainThread.emplace(this);
        return Node::init();
    }
    void done(std::string text) {
        texts->push_back(text + (vantor::MainThreadQueue::instance().isMainThread() ? " on main" : " elsewhere"));
    }
    void closed() { texts->push_back("closed"); }
    std::optional<MainThreadReceiver<Screen>> mainThread;
    std::vector<std::string>* texts = nullptr;  // outlives the screen
};

TEST(MainThreadReceiver, WorkFromAnotherThreadRunsOnTheMainThreadWhileTheReceiverLives) {
    vantor::Director::resetInstance();
    vantor::MainThreadQueue::instance().clear();
    vantor::MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
    vantor::Director* director = vantor::Director::getInstance();

    std::vector<std::string> texts;
    Screen* screen = Screen::create();
    screen->texts = &texts;
    screen->retain();
    director->mainLoop(1.f / 60.f);  // the pool lets go of the new screen: one count left
    auto uploaded = screen->mainThread->callback(&Screen::done);
    auto closed = screen->mainThread->callback(&Screen::closed);
    std::thread([&] {
        uploaded("reply");
        closed();
    }).join();
    EXPECT_TRUE(texts.empty()) << "nothing runs on the Java thread";
    director->mainLoop(1.f / 60.f);
    EXPECT_EQ(texts, (std::vector<std::string>{"reply on main", "closed"}));

    // Handed over, then the receiver went before the main thread got to it; and handed
    // over after it went.
    std::thread([&] { uploaded("late"); }).join();
    screen->release();  // the last count: it is gone
    std::thread([&] { uploaded("later"); }).join();
    EXPECT_EQ(vantor::MainThreadQueue::instance().pending(), 2u);
    director->mainLoop(1.f / 60.f);
    EXPECT_EQ(vantor::MainThreadQueue::instance().pending(), 0u);
    EXPECT_EQ(texts.size(), 2u) << "both were dropped";
    vantor::Director::resetInstance();
}

} // namespace
