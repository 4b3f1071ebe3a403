// The engine's JNI facility against a real Java VM: the load path and its hook, static
// method lookups, the two ways a thread gets its environment, the pending-exception
// helper, string conversion and the run-loop entry.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "JvmTestSupport.h"
#include "base/Log.h"
#include "platform/JniHelper.h"

// Declared by hand to take its address in the run-loop test; the parameters must match the
// library's definition, as the cast used there checks nothing.
extern "C" JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeRunLoop(JNIEnv*, jclass, jobjectArray);

using vantor::JniHelper;
using vantor::JniMethodInfo;
using vantor::JniThreadAttachment;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

// The hook is a plain function pointer and can capture nothing, so it leaves what it saw in these
// globals for the test to read.
std::atomic<JavaVM*> g_hookVm{nullptr};
std::atomic<int> g_hookCalls{0};
std::atomic<bool> g_hookSawEnv{false};

void appInitHook(JavaVM* vm) {
    g_hookVm = vm;
    ++g_hookCalls;
    // The hook runs on the loading thread, and the facility is usable from it.
    g_hookSawEnv = JniHelper::getJavaVM() == vm && JniHelper::getEnv() != nullptr;
}

// The number of live Java threads, native threads attached to the VM included.
int liveJavaThreads(JNIEnv* env) {
    // Thread.getAllStackTraces() returns a map with one entry for each live thread, so its size is
    // the count. It is a snapshot: a thread that starts or ends between two calls changes the
    // number.
    jclass th = env->FindClass("java/lang/Thread");
    jmethodID all = env->GetStaticMethodID(th, "getAllStackTraces", "()Ljava/util/Map;");
    jobject map = env->CallStaticObjectMethod(th, all);
    EXPECT_FALSE(JniHelper::clearPendingException(env, "getAllStackTraces"));
    jclass mapClass = env->FindClass("java/util/Map");
    // The size is asked through the Map interface, so the concrete class of the returned map does
    // not matter.
    jint n = env->CallIntMethod(map, env->GetMethodID(mapClass, "size", "()I"));
    EXPECT_FALSE(JniHelper::clearPendingException(env, "Map.size"));
    env->DeleteLocalRef(mapClass);
    env->DeleteLocalRef(map);
    env->DeleteLocalRef(th);
    return n;
}

// Bound in place of the library's own entry point, so the answer lands in the test inbox together
// with facts about the thread it came on.
void JNICALL gpsOnSuccess(JNIEnv* env, jclass, jstring text) { qmtest::recordNativeCall(env, "Gps.onSuccess", text); }

} // namespace

TEST(JniLoad, StoresTheVmAndCallsTheAppInitHookOnce) {
    JavaVM* vm = qmtest::jvm();
    ASSERT_NE(vm, nullptr);
    // Getting the VM from jvm() does not store it in JniHelper; only onLoad() does. This check
    // therefore depends on no load being in effect when the test starts.
    EXPECT_EQ(JniHelper::getJavaVM(), nullptr) << "nothing is stored before the load entry runs";

    JniHelper::setAppInitHook(&appInitHook);
    EXPECT_EQ(JniHelper::appInitHook(), &appInitHook);
    // The load entry has to return the JNI version it needs, since the VM refuses a library whose
    // JNI_OnLoad returns one it does not know.
    EXPECT_EQ(JniHelper::onLoad(vm), JNI_VERSION_1_6);
    EXPECT_EQ(JniHelper::getJavaVM(), vm);
    EXPECT_EQ(g_hookVm.load(), vm);
    EXPECT_EQ(g_hookCalls.load(), 1);
    EXPECT_TRUE(g_hookSawEnv.load());

    // The VM stays readable from other threads.
    JavaVM* seen = nullptr;
    // The join makes the plain pointer readable here without further synchronisation.
    std::thread([&] { seen = JniHelper::getJavaVM(); }).join();
    EXPECT_EQ(seen, vm);

    // Without a hook, loading only stores the VM.
    JniHelper::reset();
    // reset() drops both the VM and the hook, so the next load starts from nothing.
    EXPECT_EQ(JniHelper::getJavaVM(), nullptr);
    EXPECT_EQ(JniHelper::appInitHook(), nullptr);
    EXPECT_EQ(JniHelper::onLoad(vm), JNI_VERSION_1_6);
    // Still 1 from the first load: the second one found no hook to call.
    EXPECT_EQ(g_hookCalls.load(), 1);
    EXPECT_EQ(JniHelper::getJavaVM(), vm);
}

TEST(JniLoad, WithoutAVmNothingIsReachable) {
    LogCapture capture;
    EXPECT_EQ(JniHelper::onLoad(nullptr), JNI_ERR);
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "org/vantor/cpp/AppActivity", "onOpenURL",
                                                "(Ljava/lang/String;)V"));
    // A failed lookup leaves env null, so a caller that tests env cannot go on to use a stale one.
    EXPECT_EQ(info.env, nullptr);
    JniThreadAttachment route;
    EXPECT_EQ(route.envStatus(), JNI_ERR);
    // Attaching needs a VM too, so it gives an error, and attached() stays false: there is nothing
    // to detach when route is destroyed.
    EXPECT_EQ(route.attach(), JNI_ERR);
    EXPECT_FALSE(route.attached());
    EXPECT_TRUE(capture.contains("JniHelper: no Java VM"));
}

TEST(JniLookup, FindsTheAppsStaticMethodsAndReportsMissingOnes) {
    JNIEnv* env = qmtest::loadedEnv();
    ASSERT_NE(env, nullptr);
    struct Case {
        const char* classPath;
        const char* method;
        const char* signature;
        const char* failureLine;  // null: found
    };
    // A static method is found only by name and descriptor together: setClipboardText is found
    // with a String parameter and missed with (I)V. A missing class is reported differently from a
    // missing method.
    const Case cases[] = {
        {"org/vantor/cpp/AppActivity", "setClipboardText", "(Ljava/lang/String;)V", nullptr},
        {"org/vantor/cpp/GooglePlayInAppBilling", "inAppBillingStart", "(Ljava/lang/String;I)V", nullptr},
        {"jp/zolt/quillmoor/gps/Gps", "GpsStart", "()V", nullptr},
        {"jp/zolt/quillmoor/util/imageUploader/ImageUploader", "startImageUploadByLibraryForThumb",
         "(Ljava/lang/String;Ljava/lang/String;I)V", nullptr},
        {"jp/zolt/quillmoor/util/Unzip", "unzip", "(Ljava/lang/String;Ljava/lang/String;)V", nullptr},
        {"org/vantor/cpp/AppActivity", "noSuchMethod", "()V",
         "JniHelper: static method not found: org/vantor/cpp/AppActivity.noSuchMethod()V"},
        {"org/vantor/cpp/AppActivity", "setClipboardText", "(I)V",
         "JniHelper: static method not found: org/vantor/cpp/AppActivity.setClipboardText(I)V"},
        {"org/vantor/cpp/NoSuchClass", "onOpenURL", "(Ljava/lang/String;)V",
         "JniHelper: class not found: org/vantor/cpp/NoSuchClass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classPath) + "." + c.method + c.signature);
        // A new capture for each case keeps the lines of one lookup out of the comparison for the
        // next.
        LogCapture capture;
        JniMethodInfo info;
        bool found = JniHelper::getStaticMethodInfo(info, c.classPath, c.method, c.signature);
        // The VM's own lookups throw NoSuchMethodError or NoClassDefFoundError on failure. Left
        // pending, that would make most of the following JNI calls invalid.
        EXPECT_FALSE(env->ExceptionCheck()) << "a failed lookup leaves no exception pending";
        if (!c.failureLine) {
            ASSERT_TRUE(found);
            EXPECT_EQ(info.env, env);
            EXPECT_NE(info.classID, nullptr);
            EXPECT_NE(info.methodID, nullptr);
            EXPECT_TRUE(capture.texts(LogSink::Engine).empty());
            // The caller owns the class reference after a successful lookup and has to delete it.
            env->DeleteLocalRef(info.classID);
        } else {
            EXPECT_FALSE(found);
            EXPECT_EQ(info.env, nullptr);
            EXPECT_EQ(info.classID, nullptr);
            EXPECT_EQ(info.methodID, nullptr);
            // Compares the whole list, so a second line for the same failure would fail the test
            // too.
            EXPECT_EQ(capture.texts(LogSink::Engine), std::vector<std::string>{c.failureLine});
        }
    }
}

TEST(JniLookup, WorksFromANativeThreadWhichIsDetachedWhenItEnds) {
    JNIEnv* env = qmtest::loadedEnv();
    ASSERT_NE(env, nullptr);
    // Three counts tell the story: with 9 threads before, there must be 10 during the lookup's
    // thread and 9 again after it. The join comes before the last count, so the thread has ended
    // by then.
    int before = liveJavaThreads(env);
    int during = 0;
    bool found = false;
    bool sameEnvTwice = false;
    std::thread([&] {
        // This way attaches the thread by itself and leaves it attached until the thread ends,
        // unlike JniThreadAttachment, which detaches at the end of its scope.
        JniMethodInfo info;
        found = JniHelper::getStaticMethodInfo(info, "jp/zolt/quillmoor/smartbeat/SmartBeatSetUid", "setUid",
                                               "(Ljava/lang/String;)V");
        // Leaves only the lambda; the test reports the failure after the join.
        if (!found) return;
        // The lookup attached the thread; the environment it gave works here.
        jstring uid = JniHelper::newString(info.env, "42");
        info.env->CallStaticVoidMethod(info.classID, info.methodID, uid);
        EXPECT_FALSE(JniHelper::clearPendingException(info.env, "setUid"));
        // The thread stays attached after the call, so the references would otherwise live until
        // it ends.
        info.env->DeleteLocalRef(uid);
        info.env->DeleteLocalRef(info.classID);
        sameEnvTwice = JniHelper::getEnv() == info.env;
        during = liveJavaThreads(info.env);
    }).join();
    ASSERT_TRUE(found);
    EXPECT_TRUE(sameEnvTwice) << "the thread stays attached while it runs";
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(liveJavaThreads(env), before) << "the thread was detached when it ended";

    auto calls = qmtest::recorded(env);
    ASSERT_EQ(calls.size(), 1u);
    // A recorded row holds the class, the method, the thread and then the argument.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"SmartBeatSetUid", "setUid", "native thread", "42"}));
}

TEST(JniAttachment, AttachesANativeThreadAndDetachesItAfterwards) {
    JNIEnv* env = qmtest::loadedEnv();
    ASSERT_NE(env, nullptr);
    JavaVM* vm = JniHelper::getJavaVM();
    // The starting values would fail the checks below if the thread never got to set them: 0 is
    // JNI_OK where JNI_EDETACHED is expected, and -100 is not JNI_OK.
    jint status = 0, attachResult = -100, afterStatus = 0;
    bool attached = false, hadEnvAfterAttach = false, called = false;
    std::thread([&] {
        {
            // Lives in an inner block so that its destructor runs on this thread before the status
            // is asked again; a thread can only detach itself.
            JniThreadAttachment route;
            status = route.envStatus();
            EXPECT_EQ(route.env(), nullptr);
            attachResult = route.attach();
            attached = route.attached();
            hadEnvAfterAttach = route.env() != nullptr;
            if (route.env()) {
                jclass cls = JniHelper::findClass(route.env(), "org/vantor/cpp/AppActivity");
                // Skipped when the class is missing, because GetStaticMethodID must not be given a
                // null class.
                jmethodID m = cls ? route.env()->GetStaticMethodID(cls, "onOpenURL", "(Ljava/lang/String;)V") : nullptr;
                if (m) {
                    jstring url = JniHelper::newString(route.env(), "https://example.invalid/store");
                    route.env()->CallStaticVoidMethod(cls, m, url);
                    called = !JniHelper::clearPendingException(route.env(), "onOpenURL");
                    route.env()->DeleteLocalRef(url);
                }
                if (cls) route.env()->DeleteLocalRef(cls);
            }
        }
        JNIEnv* after = nullptr;
        // Asks the VM directly: GetEnv only reports the state and never attaches, so the question
        // does not change the answer.
        afterStatus = vm->GetEnv(reinterpret_cast<void**>(&after), JNI_VERSION_1_6);
    }).join();
    EXPECT_EQ(status, JNI_EDETACHED);
    EXPECT_EQ(attachResult, JNI_OK);
    EXPECT_TRUE(attached);
    EXPECT_TRUE(hadEnvAfterAttach);
    EXPECT_TRUE(called);
    EXPECT_EQ(afterStatus, JNI_EDETACHED) << "the route detaches the thread it attached";

    auto calls = qmtest::recorded(env);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][1], "onOpenURL");
    EXPECT_EQ(calls[0][3], "https://example.invalid/store");
}

TEST(JniAttachment, LeavesThreadsThatHaveAnEnvironmentAsTheyAre) {
    JNIEnv* env = qmtest::loadedEnv();
    ASSERT_NE(env, nullptr);
    // The thread that created the VM.
    {
        JniThreadAttachment route;
        EXPECT_EQ(route.envStatus(), JNI_OK);
        EXPECT_EQ(route.env(), env);
        // attach() succeeds because an environment is there, while attached() stays false. That
        // difference keeps the destructor from detaching a thread that somebody else attached.
        EXPECT_EQ(route.attach(), JNI_OK);
        EXPECT_FALSE(route.attached());
    }
    JNIEnv* still = nullptr;
    // Checked after route is gone: had it detached the thread, GetEnv would give JNI_EDETACHED
    // here.
    EXPECT_EQ(JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&still), JNI_VERSION_1_6), JNI_OK);
    EXPECT_EQ(still, env);

    // A Java thread of the stand-in calling into the library: the location answer.
    qmtest::registerNatives(env, "jp/zolt/quillmoor/gps/Gps",
                            {{const_cast<char*>("onSuccess"), const_cast<char*>("(Ljava/lang/String;)V"),
                              reinterpret_cast<void*>(&gpsOnSuccess)}});
    ASSERT_TRUE(qmtest::callStaticVoid(env, "jp/zolt/quillmoor/gps/Gps", "GpsStart", "()V"));
    // The answer comes from a Java thread some time after GpsStart returns, so it has to be waited
    // for.
    auto calls = qmtest::inbox().waitFor(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].onTestThread);
    EXPECT_EQ(calls[0].envStatus, JNI_OK);
    EXPECT_FALSE(calls[0].routeAttached) << "a Java thread is neither attached nor detached";
}

TEST(JniException, ReportsLogsAndClearsAPendingException) {
    JNIEnv* env = qmtest::loadedEnv();
    ASSERT_NE(env, nullptr);
    LogCapture capture;
    // With nothing pending the helper returns false and logs nothing, so it can follow every call
    // at no cost to the log.
    EXPECT_FALSE(JniHelper::clearPendingException(env, "nothing"));
    EXPECT_TRUE(capture.texts(LogSink::Engine).empty());

    // ThrowNew does not interrupt C++ code. It only marks the exception as pending, and it stays
    // so until it is cleared or control returns to Java.
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "broken on purpose");
    // The second argument names the place in the log line, as the expected text below shows.
    EXPECT_TRUE(JniHelper::clearPendingException(env, "the test"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(capture.texts(LogSink::Engine),
              std::vector<std::string>{"JniHelper: Java exception in the test: java.lang.IllegalStateException: broken on purpose"});
    // The environment is usable again.
    EXPECT_FALSE(qmtest::javaThreadName(env).empty());
}

TEST(JniStrings, RoundTripUtf8ThroughJavaStrings) {
    JNIEnv* env = qmtest::loadedEnv();
    ASSERT_NE(env, nullptr);
    struct Case {
        std::string in;
        size_t javaLength;  // UTF-16 units
        std::string out;
    };
    // In the malformed rows each byte becomes one U+FFFD, written EF BF BD: C0 AF gives two, ED A0
    // 80 gives three. The four bytes F0 9F 98 80 become two UTF-16 units, which with "!" makes 3.
    const Case cases[] = {
        {"", 0, ""},
        {"hello", 5, "hello"},
        {"\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF", 5, "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
        {"\xF0\x9F\x98\x80!", 3, "\xF0\x9F\x98\x80!"},                           // outside the BMP: a surrogate pair
        {std::string("a\0b", 3), 3, std::string("a\0b", 3)},                      // NUL survives
        {"\xFF" "a", 2, "\xEF\xBF\xBD" "a"},                                       // not UTF-8
        {"\xC0\xAF", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},                               // overlong "/"
        {"\xED\xA0\x80", 3, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},              // an encoded surrogate
        {"\xE3\x81", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},                               // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // JNI's own NewStringUTF would not do for these rows: it expects modified UTF-8, which has
        // no four-byte form, and it stops at the first NUL.
        jstring s = JniHelper::newString(env, c.in);
        ASSERT_NE(s, nullptr);
        // The length is checked on the Java side as well, because two wrong conversions could
        // cancel out in a round trip.
        EXPECT_EQ(static_cast<size_t>(env->GetStringLength(s)), c.javaLength);
        EXPECT_EQ(JniHelper::toStdString(env, s), c.out);
        env->DeleteLocalRef(s);
    }
    EXPECT_EQ(JniHelper::toStdString(env, nullptr), "");

    // Java strings can hold a lone surrogate, which has no UTF-8 form.
    const jchar lone[] = {0xD800, 'a', 0xDC00};
    // NewString takes raw UTF-16 units with a length and does not check pairing, so both halves
    // arrive as they are.
    jstring s = env->NewString(lone, 3);
    // D800 is followed by 'a' and DC00 has no high half before it, so each is replaced by itself:
    // 3 + 1 + 3 = 7 bytes.
    EXPECT_EQ(JniHelper::toStdString(env, s), "\xEF\xBF\xBD" "a" "\xEF\xBF\xBD");
    env->DeleteLocalRef(s);
}

namespace {
// Filled by the hook with a copy of the arguments. The hook runs inside the test's own call, on
// the same thread, so the test can read it without a lock.
std::vector<std::string> g_runLoopArgs;
std::atomic<int> g_runLoopCalls{0};
JNIEnv* g_runLoopEnv = nullptr;
void runLoopHook(JNIEnv* env, const std::vector<std::string>& args) {
    ++g_runLoopCalls;
    g_runLoopEnv = env;
    g_runLoopArgs = args;
}
} // namespace

TEST(JniRunLoop, TheActivityHandsItsThreadToTheInstalledHook) {
    JNIEnv* env = qmtest::loadedEnv();
    ASSERT_NE(env, nullptr);
    qmtest::registerNatives(env, "org/vantor/cpp/AppActivity",
                            {{const_cast<char*>("nativeRunLoop"), const_cast<char*>("([Ljava/lang/String;)V"),
                              reinterpret_cast<void*>(&Java_org_vantor_cpp_AppActivity_nativeRunLoop)}});
    jclass activity = JniHelper::findClass(env, "org/vantor/cpp/AppActivity");
    ASSERT_NE(activity, nullptr);
    jmethodID run = env->GetStaticMethodID(activity, "nativeRunLoop", "([Ljava/lang/String;)V");
    ASSERT_NE(run, nullptr);
    jobjectArray args = env->NewObjectArray(2, env->FindClass("java/lang/String"), nullptr);
    env->SetObjectArrayElement(args, 0, JniHelper::newString(env, "--headless"));
    // One character of three UTF-8 bytes, to show that arguments outside ASCII reach the hook
    // unchanged.
    env->SetObjectArrayElement(args, 1, JniHelper::newString(env, "\xE7\x94\xBA"));

    {
        LogCapture capture;
        // The call without a hook has to come first, as the hook installed below stays for later
        // calls. Java gets control back normally, with only a log line.
        env->CallStaticVoidMethod(activity, run, args);
        EXPECT_FALSE(JniHelper::clearPendingException(env, "nativeRunLoop"));
        EXPECT_EQ(g_runLoopCalls.load(), 0);
        EXPECT_TRUE(capture.contains("JniHelper: no run loop installed; returning to Java"));
    }

    JniHelper::setRunLoopHook(&runLoopHook);
    env->CallStaticVoidMethod(activity, run, args);
    EXPECT_FALSE(JniHelper::clearPendingException(env, "nativeRunLoop"));
    EXPECT_EQ(g_runLoopCalls.load(), 1);
    // A JNIEnv belongs to one thread, so an equal pointer proves that the hook ran on the calling
    // thread.
    EXPECT_EQ(g_runLoopEnv, env) << "the hook runs on the activity's thread";
    EXPECT_EQ(g_runLoopArgs, (std::vector<std::string>{"--headless", "\xE7\x94\xBA"}));
    env->DeleteLocalRef(args);
    env->DeleteLocalRef(activity);
}
