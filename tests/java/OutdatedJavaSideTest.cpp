// The bridges against an outdated Java side: the app's classes are there, but without
// the methods (or with other signatures) the library calls. Nothing may crash or leave
// an exception pending: the attaching route logs the missing method and still leaves the
// thread as it found it, an upload start fails at once with an empty reason, the lookup
// route does nothing, and unzip reports the archive as not unpacked.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "BridgeSupport.h"
#include "JvmTestSupport.h"
#include "TestFixtures.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Log.h"
#include "platform/AppHomeManager.h"
#include "platform/AppsFlyerJni.h"
#include "platform/ClipBoardManager.h"
#include "platform/GpsManager.h"
#include "platform/ImageUploaderNativeBridge.h"
#include "platform/InAppBillingManager.h"
#include "platform/JniHelper.h"
#include "platform/NativeBridge.h"
#include "platform/SaveGallery_android.h"
#include "platform/SmartBeatSetUid.h"
#include "platform/SnsLauncher.h"

using vantor::JniHelper;
using vantor::LogCapture;
using vantor::LogSink;
using Strings = std::vector<std::string>;

namespace {

// Gives each test the main thread's environment with the load path already run. SetUp repeats per
// test, but the VM and the load path are shared by the whole process. Console logging is switched
// on here because the attaching and upload tests compare console lines.
class Outdated : public ::testing::Test {
protected:
    void SetUp() override {
        env = qmtest::loadedEnv();
        ASSERT_NE(env, nullptr);
        QelConsoleUtil::setVisibleLog(true);
    }
    JNIEnv* env = nullptr;
};

// Runs each bridge call twice, once on the VM's creating thread and once on a fresh native thread,
// and checks both the log and the attachment state afterwards. The first thread must still be
// attached with nothing pending, the second must be detached again.
TEST_F(Outdated, AttachingCallsLogTheMissingMethodAndLeaveTheThreadAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> call;
        // Where the case's lines are expected: the console cases use an empty tag, the platform
        // cases name theirs.
        LogSink sink;
        const char* tag;
        const char* failure;
    };
    // openURL is expected to return true even here, so its result doesn't tell a caller that the
    // Java method was missing.
    const Case cases[] = {
        {"NativeBridge::openURL", [] { EXPECT_TRUE(NativeBridge::openURL("https://h/")); }, LogSink::Console, "",
         "failed:Method could not be found... ClassName[org/vantor/cpp/AppActivity] Method[onOpenURL]"},
        {"SmartBeatSetUid::setUid", [] { SmartBeatSetUid::setUid("7"); }, LogSink::Platform, "SmartBeatSetUid",
         "failed:Method could not be found... ClassName[jp/zolt/quillmoor/smartbeat/SmartBeatSetUid] Method[setUid]"},
        {"InAppBillingManager::purchaseForItemId", [] { InAppBillingManager::purchaseForItemId("coin_120", 3); },
         LogSink::Console, "",
         "failed:Method could not be found... ClassName[org/vantor/cpp/GooglePlayInAppBilling] Method[inAppBillingStart]"},
        {"GpsManager::requestLocation", [] { GpsManager::requestLocation(); }, LogSink::Platform, "GpsJni",
         "failed:Method could not be found... ClassName[jp/zolt/quillmoor/gps/Gps] Method[GpsStart]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool nativeThread : {false, true}) {
            SCOPED_TRACE(nativeThread ? "native thread" : "main thread");
            LogCapture capture;
            // Starting values that no good run leaves behind: -100 is neither JNI_OK (0) nor
            // JNI_EDETACHED (-2), and pending starts true, so the checks can't pass on values that
            // were never written.
            jint after = -100;
            bool pending = true;
            auto run = [&] {
                c.call();
                JNIEnv* mine = nullptr;
                // GetEnv reports the state without attaching the thread, so the probe doesn't
                // alter what it measures. On a detached thread mine stays null and ExceptionCheck
                // is skipped.
                after = JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&mine), JNI_VERSION_1_6);
                pending = mine && mine->ExceptionCheck();
            };
            if (nativeThread) {
                // The thread gets a copy of the lambda, but its captures are references, so after
                // and pending are written here. The join makes them ready to read.
                std::thread(run).join();
                EXPECT_EQ(after, JNI_EDETACHED) << "detached although nothing was called";
            } else {
                run();
                EXPECT_EQ(after, JNI_OK);
                EXPECT_FALSE(pending) << "no exception is left pending";
            }
            Strings lines = qmtest::linesOf(capture, c.sink, c.tag);
            // Must be an ASSERT: with a single line, size() - 2 would wrap around to a huge index.
            ASSERT_GE(lines.size(), 2u);
            // Only the last two lines are fixed, so a bridge may log its own lines ahead of them.
            EXPECT_EQ(lines[lines.size() - 2], "mID: 0");
            EXPECT_EQ(lines.back(), c.failure);
            // Checked over all the lines, since the call's closing message must not appear when
            // there was no method to call.
            for (const std::string& line : lines) EXPECT_NE(line, "Call Method Finish");
        }
    }
}

// Covers the six upload starts. A missing method has to be answered through the failure callback
// before the start call returns, so the test needs no waiting and no lock around calls.
TEST_F(Outdated, UploadStartsFailAtOnceWithAnEmptyReason) {
    using Start = std::function<void(ImageUploaderNativeBridge::Callback, ImageUploaderNativeBridge::Callback)>;
    // The lambdas bring differing parameter lists to one shape: four starts take two size values
    // (1000, 1000), the two thumbnail starts a single one (100). The method name doubles as the
    // expected text in the log.
    struct Case {
        const char* method;
        Start start;
    };
    const Case cases[] = {
        {"startImageUploadByLibrary", [](auto ok, auto failed) {
             ImageUploaderNativeBridge::startImageUploadByLibrary(ok, failed, "http://h/u", "a.png", 1000, 1000);
         }},
        {"startImageUploadByCamera", [](auto ok, auto failed) {
             ImageUploaderNativeBridge::startImageUploadByCamera(ok, failed, "http://h/u", "a.png", 1000, 1000);
         }},
        {"startMovieUploadByLibrary", [](auto ok, auto failed) {
             ImageUploaderNativeBridge::startMovieUploadByLibrary(ok, failed, "http://h/u", "a.png", 1000, 1000);
         }},
        {"startMovieUploadByCamera", [](auto ok, auto failed) {
             ImageUploaderNativeBridge::startMovieUploadByCamera(ok, failed, "http://h/u", "a.png", 1000, 1000);
         }},
        {"startImageUploadByLibraryForThumb", [](auto ok, auto failed) {
             ImageUploaderNativeBridge::startImageUploadByLibraryForThumb(ok, failed, "http://h/u", "a.png", 100);
         }},
        {"startImageUploadByCameraForThumb", [](auto ok, auto failed) {
             ImageUploaderNativeBridge::startImageUploadByCameraForThumb(ok, failed, "http://h/u", "a.png", 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Strings calls;  // filled on this thread, during the start call
        LogCapture capture;
        // The prefixes and brackets make an empty reason visible: "failure []" differs from no
        // callback at all, and a success or a second callback would also break the comparison.
        c.start([&](std::string text) { calls.push_back("success " + text); },
                [&](std::string text) { calls.push_back("failure [" + text + "]"); });
        EXPECT_EQ(calls, Strings{"failure []"});
        EXPECT_FALSE(env->ExceptionCheck());
        Strings lines = qmtest::linesOf(capture, LogSink::Console);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind(std::string("start Static InterfaceJNI::") + c.method + "():[upload_php_url:http://h/u png_file_name:a.png, ", 0),
                  0u)
            << lines[0];
        EXPECT_EQ(lines[1], "この付近で落ちたらproj.android/src下を更新してください");
    }
}

// Covers the bridges that look a method up and give up quietly when it isn't there, then two whose
// outcome shows elsewhere: the gallery through its callbacks, unzip through its return value and
// the files on disk.
TEST_F(Outdated, LookupCallsDoNothingAndUnzipReportsTheArchiveNotUnpacked) {
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* missing;
    };
    // Each expected text is class, method and JNI signature run together. For
    // eventTrakingPurchase("coin", 120) the signature is (Ljava/lang/String;I)V: a string, an int,
    // no result.
    const Case cases[] = {
        {"openTwitter", [] { SnsLauncher::openTwitter("t", "l", "i"); },
         "org/vantor/cpp/AppActivity.openTwitter(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {"openLineWithImage", [] { SnsLauncher::openLineWithImage("i"); },
         "org/vantor/cpp/AppActivity.openLineWithImage(Ljava/lang/String;)V"},
        {"copyToClipBoard", [] { ClipBoardManager::copyToClipBoard("c"); },
         "org/vantor/cpp/AppActivity.setClipboardText(Ljava/lang/String;)V"},
        {"eventTrakingPurchase", [] { AppsFlyerJni::eventTrakingPurchase("coin", 120); },
         "org/vantor/cpp/AppsFlyerTrackEvent.eventTrakingPurchase(Ljava/lang/String;I)V"},
        {"eventTrakingLogin", [] { AppsFlyerJni::eventTrakingLogin(); },
         "org/vantor/cpp/AppsFlyerTrackEvent.eventTrakingLogin()V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        c.call();
        EXPECT_FALSE(env->ExceptionCheck());
        // Compares the whole list, so exactly one engine line is allowed; a second lookup or an
        // extra message would fail the case.
        EXPECT_EQ(capture.texts(LogSink::Engine), Strings{std::string("JniHelper: static method not found: ") + c.missing});
    }

    // No gallery callback ever runs.
    qmtest::Deliveries gallery;
    // Both callbacks feed the same collector, so either would be caught. The 300 ms leave time for
    // one that arrives late from another thread.
    SaveGallery_android::saveImageIntoGallery("/w/p.png", [&] { gallery.add("saved"); }, [&] { gallery.add("failed"); });
    EXPECT_TRUE(gallery.waitFor(1, std::chrono::milliseconds(300)).empty());

    // The archive stays packed, and the caller hears of it.
    qmtest::TempDir dir;
    // One entry, a.txt holding "A", is enough to tell the outcomes apart: unpacking would create
    // Resources/a.txt.
    qmtest::writeZip(dir.file("a.zip"), {{"a.txt", "A"}});
    // The false result has to agree with the disk: the archive is still in place for another try,
    // and no entry has been written.
    EXPECT_FALSE(AppHomeManager::unzip(dir.file("Resources"), dir.file("a.zip")));
    EXPECT_TRUE(qmtest::exists(dir.file("a.zip")));
    EXPECT_FALSE(qmtest::exists(dir.file("Resources/a.txt")));
}

} // namespace
