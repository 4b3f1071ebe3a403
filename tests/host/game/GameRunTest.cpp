// The launcher starting the game itself (no --demo) through the app-init hook, headless,
// against the development server; and refusing to start it without a server URL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DevServer.h"
#include "HostTestSupport.h"
#include "image/Image.h"

using namespace quillmoor::host::test;

// Runs the launcher as a separate process, so its output is added to the message when the exit
// code is wrong.
TEST(GameRun, TheLauncherRunsTheGameHeadlessAgainstTheServer) {
    const std::string url = qm::test::devServerUrl();
    ASSERT_FALSE(url.empty()) << "the development server fixture is not up";
    TempDir tmp;
    ProcessResult r = runHostProcess({"--headless", "--frames", "20", "--screenshot-every", "10", "--screenshot-dir",
                                      tmp.path + "/shots", "--writable", tmp.path + "/w", "--server", url},
                                     tmp.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::vector<std::string> shots = filesIn(tmp.path + "/shots");
    // 20 frames with a screenshot every 10 give two files; the check must stop the test, since
    // shots[1] is read below.
    ASSERT_EQ(shots.size(), 2u);
    vantor::RefPtr<vantor::Image> image(new vantor::Image());
    // A new Image starts with one reference and the RefPtr adds its own; dropping the first leaves
    // the RefPtr as the sole owner.
    image->release();
    ASSERT_TRUE(image->initWithImageFile(shots[1]));
    EXPECT_EQ(image->getWidth(), 720);
    EXPECT_EQ(image->getHeight(), 1280);
}

TEST(GameRun, TheGameNeedsAServerUrl) {
    TempDir tmp;
    // The child process inherits the environment, so a URL set there would let the game start.
    unsetenv("QUILLMOOR_SERVER_URL");
    ProcessResult r = runHostProcess({"--headless", "--frames", "5", "--writable", tmp.path + "/w"}, tmp.path);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("the game needs the server's base URL"), std::string::npos) << r.err;
}
