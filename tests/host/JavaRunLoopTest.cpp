// The Java side's entry to the run loop: the run-loop hook that AppActivity.nativeRunLoop
// calls runs the host loop with the activity's arguments, on the calling thread.
#include <gtest/gtest.h>

#include <thread>

#include "HostTestSupport.h"
#include "JavaRunLoop.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/JniHelper.h"

using namespace quillmoor::host;
using vantor::JniHelper;

TEST(JavaRunLoop, TheRunLoopHookRunsTheHostWithTheActivityArguments) {
    JniHelper::reset();
    test::TempDir tmp;
    std::vector<std::string> log;
    std::thread::id startThread;
    installJavaRunLoop(
        [&](const HostOptions& o) {
            startThread = std::this_thread::get_id();
            log.push_back("start " + o.serverUrl + " frames " + std::to_string(o.frames));
            vantor::Director::getInstance()->runWithScene(vantor::Scene::create());
            return true;
        },
        [&] { log.push_back("stop"); });
    ASSERT_NE(JniHelper::runLoopHook(), nullptr);

    JniHelper::runLoopHook()(nullptr, {"--headless", "--frames", "2", "--writable", tmp.path + "/w", "--server",
                                       "http://127.0.0.1:9/"});
    EXPECT_EQ(log, (std::vector<std::string>{"start http://127.0.0.1:9/ frames 2", "stop"}));
    EXPECT_EQ(startThread, std::this_thread::get_id());
    EXPECT_FALSE(vantor::Director::hasInstance());

    // A bad command line from the activity never starts anything.
    log.clear();
    JniHelper::runLoopHook()(nullptr, {"--frames", "none"});
    EXPECT_TRUE(log.empty());
    JniHelper::reset();
}
