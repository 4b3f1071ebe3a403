// The stand-in activity's main() in a real `java` process: it loads a library by the
// path of a property (the probe library beside this test), which runs the real
// JNI_OnLoad and app-init hook, writes the Java side's settings through the library's
// entry points, and hands its thread to the run loop.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

struct ActivityRun {
    int status = -1;
    std::vector<std::string> probeLines;  // the probe's lines, in order
    std::string output;
};

// Runs the activity with the given library and extra VM options; bounded by `timeout`.
ActivityRun runActivity(const std::string& options, const std::string& environment = std::string(),
                        const std::string& library = env("QM_JNI_PROBE")) {
    std::string command = environment + " timeout 60 '" + env("QM_JAVA") + "' -Xcheck:jni -Xmx128m -cp '" +
                          env("QM_JAVA_JAR") + "' -Dquillmoor.library='" + library + "' " + options +
                          " org.vantor.cpp.AppActivity --headless 2>&1";
    ActivityRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
    int rc = pclose(p);
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("probe: ", 0) == 0) run.probeLines.push_back(line.substr(7));
    return run;
}

TEST(Launcher, MainLoadsTheLibraryWritesTheSettingsAndRunsTheLoop) {
    ASSERT_FALSE(env("QM_JAVA").empty());
    ActivityRun run = runActivity("-Dquillmoor.registration_id=device-token-1 -Dquillmoor.keyboard_height=412.5");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.probeLines, (std::vector<std::string>{
                                  "app init, vm stored",
                                  "string registration_id=device-token-1",
                                  "float keyboard_height=412.5",
                                  "run loop, own env yes, args: --headless",
                                  "lookup on the activity's thread: found",
                                  "lookup on a native thread: found",
                              }))
        << run.output;
    // The calls the run loop made reached the stand-in, from the threads they ran on.
    EXPECT_NE(run.output.find("AppActivity.setClipboardText(from the run loop) on thread main"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("AppActivity.setClipboardText(from a native thread) on thread native thread"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("run loop returned"), std::string::npos);
    EXPECT_EQ(run.output.find("WARNING in native method"), std::string::npos) << run.output;
}

TEST(Launcher, WithoutARunLoopMainReturnsAtOnce) {
    ActivityRun run = runActivity("", "QM_PROBE_NO_RUN_LOOP=1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.probeLines, (std::vector<std::string>{
                                  "app init, vm stored",
                                  "string registration_id=standin-registration-id",
                                  "float keyboard_height=0",
                              }))
        << run.output;
    EXPECT_NE(run.output.find("JniHelper: no run loop installed; returning to Java"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("run loop returned"), std::string::npos);
}

TEST(Launcher, AMissingLibraryStopsTheActivity) {
    ActivityRun run = runActivity("", "", "/nonexistent/libgame.so");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_TRUE(run.probeLines.empty());
    EXPECT_NE(run.output.find("java.lang.UnsatisfiedLinkError"), std::string::npos) << run.output;
}

} // namespace
