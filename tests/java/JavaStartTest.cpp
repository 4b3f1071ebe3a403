// The game started from the Java side, as on the phone: a plain `java` runs the
// stand-in activity's main, which loads libquillmoor.so (its JNI_OnLoad makes the
// application object), writes its settings through the library's natives and hands its
// thread to the host's run loop, here headless for a few frames with a screenshot. And
// the library exports an entry point for every native method the Java side declares.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "JvmTestSupport.h"
#include "TestFixtures.h"
#include "platform/KeyValueStore.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

struct ProcessRun {
    int status = -1;
    std::string output;
};

// Runs a shell command, bounded by `timeout` (in seconds), with its output and errors.
ProcessRun run(const std::string& command) {
    ProcessRun r;
    FILE* p = popen(("timeout 120 " + command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int rc = pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return r;
}

// The activity with the game's library. A library built with the sanitizers needs their
// runtimes in the process before anything else, which a plain `java` does not have.
ProcessRun runActivity(const std::string& properties, const std::string& args) {
    std::string preload = env("QM_SANITIZER_PRELOAD");
    std::string command = (preload.empty() ? "" : "env LD_PRELOAD='" + preload + "' ") + "'" + env("QM_JAVA") +
                          "' -Xcheck:jni -Xmx256m -Djava.awt.headless=true -cp '" + env("QM_JAVA_JAR") +
                          "' -Dquillmoor.library='" + env("QM_GAME_LIBRARY") + "' " + properties +
                          " org.vantor.cpp.AppActivity " + args;
    return run(command);
}

bool contains(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

TEST(JavaStart, TheActivityRunsTheGameForAFewHeadlessFrames) {
    ASSERT_FALSE(env("QM_GAME_LIBRARY").empty());
    qmtest::TempDir dir;
    const std::string writable = dir.file("data");
    const std::string shots = dir.file("shots");
    ProcessRun r = runActivity("-Dquillmoor.registration_id=token-from-java -Dquillmoor.keyboard_height=320.5",
                        "--headless --frames 3 --screenshot-every 3 --screenshot-dir '" + shots + "' --writable '" +
                            writable + "' --server http://127.0.0.1:9/");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "java stand-in: library loaded")) << r.output;
    EXPECT_TRUE(contains(r.output, "screenshot: " + shots + "/frame-000003.png")) << r.output;
    EXPECT_TRUE(contains(r.output, "java stand-in: run loop returned")) << r.output;
    EXPECT_FALSE(contains(r.output, "WARNING in native method")) << r.output;
    EXPECT_FALSE(contains(r.output, "the start-up failed")) << r.output;

    EXPECT_EQ(qmtest::pngSize(qmtest::readFile(shots + "/frame-000003.png")), std::make_pair(720, 1280));
    // What the activity wrote before the run loop knew the writable path is in the store.
    vantor::KeyValueStore store(writable + "/" + vantor::KeyValueStore::kFileName);
    EXPECT_EQ(store.getString("registration_id"), "token-from-java");
    EXPECT_FLOAT_EQ(store.getFloat("keyboard_height"), 320.5f);
}

TEST(JavaStart, ARunThatCannotStartEndsTheVmWithTheHostsStatus) {
    ProcessRun bad = runActivity("", "--headless --frames none");
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_FALSE(contains(bad.output, "java stand-in: run loop returned")) << bad.output;

    ProcessRun help = runActivity("", "--help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_TRUE(contains(help.output, "--headless")) << help.output;
}

TEST(JavaStart, TheLibraryExportsEveryNativeMethodOfTheJavaSide) {
    ProcessRun names = run("'" + env("QM_JAVA") + "' -cp '" + env("QM_JVM_TOOLS_JAR") + ":" + env("QM_JAVA_JAR") +
                    "' jvmtests.NativeMethodNames '" + env("QM_JAVA_JAR") + "'");
    ASSERT_EQ(names.status, 0) << names.output;
    std::vector<std::string> symbols;
    std::istringstream lines(names.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) symbols.push_back(line);
    // The list comes from the jar; a few that must be on it show that it was read.
    for (const char* known : {"Java_org_vantor_cpp_AppActivity_nativeRunLoop",
                              "Java_org_vantor_cpp_GooglePlayInAppBilling_onSuccess",
                              "Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed"})
        EXPECT_NE(std::find(symbols.begin(), symbols.end(), known), symbols.end()) << known;
    symbols.push_back("JNI_OnLoad");

    void* library = dlopen(env("QM_GAME_LIBRARY").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& symbol : symbols) EXPECT_NE(dlsym(library, symbol.c_str()), nullptr) << symbol;
    // The library stays open: its static objects live until the process ends, as in the app.
}

} // namespace
