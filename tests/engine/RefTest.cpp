/*
 * Checks lifetime and ordering through the process-wide pool and queue. A Probe sets a caller's
 * bool when destroyed, so a test can tell when the last count went without touching freed memory.
 * Both shared objects do their work at an explicit drain, which the tests call themselves.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/Log.h"
#include "base/MainThreadQueue.h"
#include "base/Ref.h"

using namespace vantor;

namespace {
struct Probe : Ref {
    explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { *destroyed_ = true; }
    bool* destroyed_;
};
} // namespace

TEST(Ref, AutoreleaseFreesAtDrainAndWeakRefSeesIt) {
    bool destroyed = false;
    auto* p = new Probe(&destroyed);
    p->autorelease();
    WeakRef<Probe> weak(p);
    EXPECT_TRUE(weak.alive());
    AutoreleasePool::instance().drain();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(weak.alive());
    EXPECT_EQ(weak.get(), nullptr);
}

TEST(Ref, RetainKeepsAliveAcrossDrainAndRefPtrReleases) {
    bool destroyed = false;
    auto* p = new Probe(&destroyed);
    p->autorelease();
    {
        RefPtr<Probe> hold(p);
        RefPtr<Probe> copy = hold;
        // The count from new, which the pool will release, plus hold and copy: 1 + 2 = 3. The
        // drain takes one away.
        EXPECT_EQ(p->getReferenceCount(), 3u);
        AutoreleasePool::instance().drain();
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    EXPECT_TRUE(destroyed);
}

TEST(MainThreadQueue, PostsFromOtherThreadsRunInOrderAtDrain) {
    auto& q = MainThreadQueue::instance();
    q.clear();
    std::vector<int> seen;
    std::thread t([&] {
        for (int i = 0; i < 3; ++i) q.post([&seen, i] { seen.push_back(i); });
    });
    t.join();
    EXPECT_TRUE(seen.empty());
    q.post([&] { q.post([&] { seen.push_back(99); }); });
    // Three posts from the thread and the outer lambda. The inner post arrives during the drain
    // and waits for the next one.
    EXPECT_EQ(q.drain(), 4u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    q.drain();
    EXPECT_EQ(seen.back(), 99);
}

TEST(Log, CaptureRecordsEachSinkAndAssertNeverAborts) {
    LogCapture cap;
    vantor::log("value %d", 7);
    platformLog("mesh2d", "hello");
    EXPECT_FALSE(assertLog(false, "x > 0"));
    EXPECT_EQ(cap.texts(LogSink::Engine), std::vector<std::string>{"value 7"});
    ASSERT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(cap.lines()[1].tag, "mesh2d");
    EXPECT_EQ(cap.texts(LogSink::Assert), std::vector<std::string>{"Assert failed: x > 0"});
}
