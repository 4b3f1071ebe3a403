// The game's bridges to the Java side, against the stand-in classes in a real VM: which
// static method each call reaches, with which arguments in which order, and by which
// route (the lookup route leaves a native thread attached for good, the attaching route
// attaches it for the one call); the lines of the attaching route; unzip's report.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "platform/GpsJni.h"
#include "platform/GpsManager.h"
#include "platform/ImageUploaderNativeBridge.h"
#include "platform/InAppBillingJni.h"
#include "platform/InAppBillingManager.h"
#include "platform/JniHelper.h"
#include "platform/NativeBridge.h"
#include "platform/SaveImageIntoCamerarollOrGallery.h"
#include "platform/SmartBeatSetUid.h"
#include "platform/SnsLauncher.h"

using vantor::JniHelper;
using vantor::LogCapture;
using vantor::LogSink;
using Strings = std::vector<std::string>;

namespace {

const std::string kJapanese = "\xE7\x94\xBA\xE3\x81\xAB\xE8\xA1\x8C\xE3\x81\x93";  // 町に行こ
// Four bytes in UTF-8 but two UTF-16 units in a Java string, and JNI's own modified UTF-8 spells
// such a character differently. A bridge that handed the bytes over unconverted would fail the
// rows that use it.
const std::string kEmoji = "\xF0\x9F\x98\x80";

// Decides only what the native-thread test expects of a row. On the main thread both routes must
// look the same, so that test doesn't read it.
enum class Route { Lookup, Attaching };

// One row of the table that both the main-thread test and the native-thread test run, so a call's
// arguments and its expected record are written once.
struct BridgeCall {
    // Goes into the failure trace, since the loop over the rows would otherwise not tell which
    // call failed.
    const char* name;
    std::function<void()> call;
    // Numbers are recorded as decimal text, so the int 12000 of the purchase event is expected as
    // "12000". An empty argument keeps its place as "", as in the openFaceBookWithImage row.
    Strings recorded;  // class and method as the stand-in records them, then the arguments
    Route route;
};

// Every bridge call of the game; the ones the Java side answers get no receiver here.
std::vector<BridgeCall> bridgeCalls(const std::string& folder) {
    // Stands in for both upload callbacks. What the uploader answers is left to the delivery
    // tests.
    auto none = [](std::string) {};
    // This name and the archive's must match the files that SetUp writes, and folder must be the
    // fixture's own directory. The unzip row expects true, which it can only get from a real
    // archive at this path.
    const std::string picture = folder + "/tmp_download_file_1.png";
    const std::string archive = folder + "/chara.zip";
    // The rows outlive this function, so the lambdas that use picture, archive, folder or none
    // capture them by copy; a reference would dangle by the time the test calls them. Rows that
    // use only literals and the namespace's constants need no capture.
    return {
        {"SnsLauncher::openTwitter", [] { SnsLauncher::openTwitter(kJapanese + " #quillmoor", "https://h/t?id=1", "/w/sns.png"); },
         {"AppActivity", "openTwitter", kJapanese + " #quillmoor", "https://h/t?id=1", "/w/sns.png"}, Route::Lookup},
        {"SnsLauncher::openFaceBookWithLink", [] { SnsLauncher::openFaceBookWithLink("text", "link", "image"); },
         {"AppActivity", "openFaceBookWithLink", "text", "link", "image"}, Route::Lookup},
        {"SnsLauncher::openFaceBookWithImage", [] { SnsLauncher::openFaceBookWithImage("t", "", "/w/screenShot.png"); },
         {"AppActivity", "openFaceBookWithImage", "t", "", "/w/screenShot.png"}, Route::Lookup},
        {"SnsLauncher::openLineWithText", [] { SnsLauncher::openLineWithText(kEmoji, "https://h/l"); },
         {"AppActivity", "openLineWithText", kEmoji, "https://h/l"}, Route::Lookup},
        {"SnsLauncher::openLineWithImage", [] { SnsLauncher::openLineWithImage("/w/line.png"); },
         {"AppActivity", "openLineWithImage", "/w/line.png"}, Route::Lookup},
        {"SnsLauncher::openOther", [] { SnsLauncher::openOther("a", "b", "c"); },
         {"AppActivity", "openOther", "a", "b", "c"}, Route::Lookup},
        {"ClipBoardManager::copyToClipBoard", [] { ClipBoardManager::copyToClipBoard(kJapanese + kEmoji); },
         {"AppActivity", "setClipboardText", kJapanese + kEmoji}, Route::Lookup},
        {"NativeBridge::openURL", [] { EXPECT_TRUE(NativeBridge::openURL("https://store.example.invalid/app?id=7")); },
         {"AppActivity", "onOpenURL", "https://store.example.invalid/app?id=7"}, Route::Attaching},
        {"SmartBeatSetUid::setUid", [] { SmartBeatSetUid::setUid("100234"); },
         {"SmartBeatSetUid", "setUid", "100234"}, Route::Attaching},
        {"AppsFlyerJni::eventTrakingLogin", [] { AppsFlyerJni::eventTrakingLogin(); },
         {"AppsFlyerTrackEvent", "eventTrakingLogin"}, Route::Lookup},
        {"AppsFlyerJni::eventTrakingTutorialCompletion", [] { AppsFlyerJni::eventTrakingTutorialCompletion(); },
         {"AppsFlyerTrackEvent", "eventTrakingTutorialCompletion"}, Route::Lookup},
        {"AppsFlyerJni::eventTrakingPurchase", [] { AppsFlyerJni::eventTrakingPurchase("coin_1200", 12000); },
         {"AppsFlyerTrackEvent", "eventTrakingPurchase", "coin_1200", "12000"}, Route::Lookup},
        {"InAppBillingManager::purchaseForItemId", [] { InAppBillingManager::purchaseForItemId("coin_480", 1234567); },
         {"GooglePlayInAppBilling", "inAppBillingStart", "coin_480", "1234567"}, Route::Attaching},
        {"GpsManager::requestLocation", [] { GpsManager::requestLocation(); }, {"Gps", "GpsStart"}, Route::Attaching},
        {"ImageUploaderNativeBridge::startImageUploadByLibrary",
         [=] { ImageUploaderNativeBridge::startImageUploadByLibrary(none, none, "http://127.0.0.1:9/up?u=1", "a.png", 1000, 900); },
         {"ImageUploader", "startImageUploadByLibrary", "http://127.0.0.1:9/up?u=1", "a.png", "1000", "900"}, Route::Lookup},
        {"ImageUploaderNativeBridge::startImageUploadByCamera",
         [=] { ImageUploaderNativeBridge::startImageUploadByCamera(none, none, "u2", "b.png", 640, 480); },
         {"ImageUploader", "startImageUploadByCamera", "u2", "b.png", "640", "480"}, Route::Lookup},
        {"ImageUploaderNativeBridge::startMovieUploadByLibrary",
         [=] { ImageUploaderNativeBridge::startMovieUploadByLibrary(none, none, "u3", "c.mp4", 1000, 1000); },
         {"ImageUploader", "startMovieUploadByLibrary", "u3", "c.mp4", "1000", "1000"}, Route::Lookup},
        {"ImageUploaderNativeBridge::startMovieUploadByCamera",
         [=] { ImageUploaderNativeBridge::startMovieUploadByCamera(none, none, "u4", "d.mp4", 1, 2); },
         {"ImageUploader", "startMovieUploadByCamera", "u4", "d.mp4", "1", "2"}, Route::Lookup},
        {"ImageUploaderNativeBridge::startImageUploadByLibraryForThumb",
         [=] { ImageUploaderNativeBridge::startImageUploadByLibraryForThumb(none, none, "u5", "e.png", 120); },
         {"ImageUploader", "startImageUploadByLibraryForThumb", "u5", "e.png", "120"}, Route::Lookup},
        {"ImageUploaderNativeBridge::startImageUploadByCameraForThumb",
         [=] { ImageUploaderNativeBridge::startImageUploadByCameraForThumb(none, none, "u6", "f.png", 64); },
         {"ImageUploader", "startImageUploadByCameraForThumb", "u6", "f.png", "64"}, Route::Lookup},
        {"SaveImageIntoCamerarollOrGallery::saveImage",
         [=] { SaveImageIntoCamerarollOrGallery::saveImage(picture, [] {}, [] {}); },
         {"SaveImageIntoGallery", "saveImageIntoGallery", picture}, Route::Lookup},
        {"AppHomeManager::unzip", [=] { EXPECT_TRUE(AppHomeManager::unzip(folder + "/out", archive)); },
         {"Unzip", "unzip", folder + "/out", archive}, Route::Lookup},
    };
}

// Holds the calling thread's environment and a folder with the files the rows need. SetUp also
// fixes how the Java side answers, so that calls which start something in Java end quickly and
// without the outside world.
class BridgeCalls : public ::testing::Test {
protected:
    void SetUp() override {
        env = qmtest::bridgesEnv();
        ASSERT_NE(env, nullptr);
        qmtest::setProperty(env, "quillmoor.billing.answer", "cancel");
        // An empty path means that nothing was picked, which the uploader answers with "cancel".
        // This is why the upload rows can carry addresses such as "u2" that lead to no server.
        qmtest::setProperty(env, "quillmoor.upload.file", "");
        qmtest::setProperty(env, "quillmoor.gallery.dir", dir.file("gallery"));
        // The gallery row and the unzip row work on these two files. The archive holds a folder
        // entry and a file in it, so unpacking has to create the folder too.
        qmtest::writeFile(dir.file("tmp_download_file_1.png"), qmtest::makePng(2, 2));
        qmtest::writeZip(dir.file("chara.zip"), {{"chara/", ""}, {"chara/a.txt", "A"}});
    }

    // Records of the stand-in, without the thread name: class, method, arguments.
    static Strings withoutThread(const Strings& entry) {
        // A record is laid out as class, method, thread, then the arguments, so the thread sits at
        // index 2. {"AppActivity", "openLineWithImage", "main", "/w/line.png"} becomes
        // {"AppActivity", "openLineWithImage", "/w/line.png"}. The size check keeps erase inside
        // the list if a record is shorter.
        Strings out = entry;
        if (out.size() >= 3) out.erase(out.begin() + 2);
        return out;
    }

    // Belongs to the thread that runs the test. JNI environments can't be shared between threads,
    // so code on another thread must ask the VM for its own, as the native-thread test does.
    JNIEnv* env = nullptr;
    qmtest::TempDir dir;
};

// Runs the whole table on the main thread, which already has a Java environment, and compares each
// record with the row.
TEST_F(BridgeCalls, EachCallReachesItsJavaMethodWithItsArgumentsInOrder) {
    for (const BridgeCall& c : bridgeCalls(dir.path())) {
        SCOPED_TRACE(c.name);
        // The list of records runs on from call to call. Emptied here, a size of 1 below means
        // that this row made one Java call and no second one.
        qmtest::clearRecorded(env);
        c.call();
        // A pending exception would make most later JNI calls on this thread invalid, so one row's
        // failure would spoil the rows after it.
        EXPECT_FALSE(env->ExceptionCheck());
        auto calls = qmtest::recorded(env);
        // Fatal, because the next lines index into the list.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(withoutThread(calls[0]), c.recorded);
        EXPECT_EQ(calls[0][2], "main") << "called on the calling thread";
    }
    // The one member that reaches nothing.
    qmtest::clearRecorded(env);
    SnsLauncher::openFaceBook("a", "b", "c");
    EXPECT_TRUE(qmtest::recorded(env).empty());
    EXPECT_EQ(AppHomeManager::getAppHome(), "");
}

// Each row gets a thread of its own, because attachment belongs to the thread. On a shared one,
// the first lookup call would leave it attached and the attaching calls after it would find an
// environment and skip the steps under test.
TEST_F(BridgeCalls, TheLookupRouteKeepsANativeThreadAttachedTheAttachingRouteDetachesIt) {
    for (const BridgeCall& c : bridgeCalls(dir.path())) {
        SCOPED_TRACE(c.name);
        qmtest::clearRecorded(env);
        jint afterCall = 0;
        std::thread([&] {
            // The thread has no environment at this point, so the call has to get one by its own
            // route.
            c.call();
            JNIEnv* mine = nullptr;
            // GetEnv only reports and attaches nothing, so asking doesn't change the answer. It
            // must be asked on this thread, after the call and before the thread ends; the join
            // lets the test read the result without a lock.
            afterCall = JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&mine), JNI_VERSION_1_6);
        }).join();
        auto calls = qmtest::recorded(env);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(withoutThread(calls[0]), c.recorded);
        if (c.route == Route::Lookup) {
            // The thread's Java name tells who attached it: this name marks the lookup, while the
            // attaching route leaves the naming to the VM.
            EXPECT_EQ(calls[0][2], "native thread") << "the engine's lookup attached the thread";
            EXPECT_EQ(afterCall, JNI_OK) << "and it stays attached until it ends";
        } else {
            // The VM numbers threads attached without a name, as in "Thread-5", and the number
            // depends on how many came before. So only the start is compared: rfind from position
            // 0 can match nowhere else.
            EXPECT_EQ(calls[0][2].rfind("Thread-", 0), 0u) << calls[0][2] << ": attached by the call itself";
            EXPECT_EQ(afterCall, JNI_EDETACHED) << "and detached again before it returned";
        }
    }
}

// The four members of the attaching route: their log sinks and their own lines.
struct AttachingCase {
    const char* name;
    std::function<void()> call;
    // The members don't all log to the same place. Sink and tag together pick out the lines of one
    // member; the rows for the console have an empty tag.
    LogSink sink;
    const char* tag;
    // Both lists are compared whole, so a missing, extra or reordered line fails. A native
    // thread's list has three lines more than the Java thread's, for the failed look-up, the
    // second status and the attachment: 5 and 8 for openURL, 3 and 6 for the purchase.
    Strings fromJavaThread;    // the lines on a thread with an environment; "mID: " stands for any id
    Strings fromNativeThread;  // the lines on a thread without one
};

// In the rows that log "Status 1", the value is 0 on a Java thread and -2 on a native one. These
// are the values of JNI_OK and JNI_EDETACHED; after the attachment the next status is 0 again.
std::vector<AttachingCase> attachingCases() {
    const std::string missing = "callback_handler: failed to get JNI environment, assuming native thread...";
    return {
        {"NativeBridge::openURL", [] { NativeBridge::openURL("https://h/x"); }, LogSink::Console, "",
         {"start Static InterfaceJNI::openURL():[https://h/x]", "Status: 0", "jClass ", "mID: ", "Call Method Finish"},
         {"start Static InterfaceJNI::openURL():[https://h/x]", missing, "Status 2: 0", "Status isAttached: 1",
          "Status: 0", "jClass ", "mID: ", "Call Method Finish"}},
        {"SmartBeatSetUid::setUid", [] { SmartBeatSetUid::setUid("42"); }, LogSink::Platform, "SmartBeatSetUid",
         {"Status 1: 0", "Status 3: 0", "mID: ", "Call Method Finish"},
         {"Status 1: -2", missing, "Status 2: 0", "Status isAttached: 1", "Status 3: 0", "mID: ", "Call Method Finish"}},
        {"InAppBillingJni::purchaseForItemIdJni", [] { InAppBillingJni::purchaseForItemIdJni("coin_120", 9); },
         LogSink::Console, "", {"Status: 0", "mID: ", "Call Method Finish"},
         {missing, "Status 2: 0", "Status isAttached: 1", "Status: 0", "mID: ", "Call Method Finish"}},
        {"GpsJni::requestLocationJni", [] { GpsJni::requestLocationJni(); }, LogSink::Platform, "GpsJni",
         {"Status 1: 0", "Status 3: 0", "mID: ", "Call Method Finish"},
         {"Status 1: -2", missing, "Status 2: 0", "Status isAttached: 1", "Status 3: 0", "mID: ", "Call Method Finish"}},
    };
}

// The lines with the method id's value cut off (it differs from run to run, but is never 0).
Strings withoutMethodId(Strings lines) {
    // The lines were passed by value, so they are edited in place and the capture keeps its own.
    for (std::string& line : lines) {
        if (line.rfind("mID: ", 0) != 0) continue;
        // Checked before the value is cut off, since afterwards a null id would look like any
        // other.
        EXPECT_NE(line, "mID: 0");
        line = "mID: ";
    }
    return lines;
}

// Runs each member twice, here and on a new native thread, with a separate capture for each run so
// that the lines of one can't pass for the other's.
TEST_F(BridgeCalls, TheAttachingRouteLogsItsStepsAndLeavesJavaThreadsAsTheyWere) {
    for (const AttachingCase& c : attachingCases()) {
        SCOPED_TRACE(c.name);
        {
            // The main thread is a Java thread: neither attached nor detached.
            LogCapture capture;
            c.call();
            EXPECT_EQ(withoutMethodId(qmtest::linesOf(capture, c.sink, c.tag)), c.fromJavaThread);
            JNIEnv* still = nullptr;
            EXPECT_EQ(JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&still), JNI_VERSION_1_6), JNI_OK);
            // The same pointer as before the call: the thread kept its attachment all along.
            EXPECT_EQ(still, env);
        }
        {
            LogCapture capture;
            // Joined before the capture is read, so the thread has written all its lines, those
            // after the Java call included.
            std::thread([&] { c.call(); }).join();
            EXPECT_EQ(withoutMethodId(qmtest::linesOf(capture, c.sink, c.tag)), c.fromNativeThread);
        }
    }
}

// A location receiver that, on the location service's own Java thread, opens a URL by
// the attaching route and looks at the thread afterwards.
class OpensUrlOnTheJavaThread : public GpsDelegate {
public:
    void onSuccess(std::string location) override {
        // Begins inside the callback, so the lines of the location request that led here aren't in
        // it.
        LogCapture capture;
        NativeBridge::openURL("https://h/map?at=" + location);
        lines = qmtest::linesOf(capture, LogSink::Console);
        thread = qmtest::currentJavaThread();
        JNIEnv* env = nullptr;
        statusAfter = JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        // Must stay last. The test waits for this entry and then reads lines, thread and
        // statusAfter without a lock, so they have to be complete when it appears.
        done.add("onSuccess", location);
    }
    Strings lines;
    std::string thread;
    // No JNI status has this value. Were it 0, a callback that never ran would read as JNI_OK.
    jint statusAfter = -100;
    qmtest::Deliveries done;
};

// The main thread was a Java thread before the library ran; this one was started by Java code. If
// the attaching route detached it, the Java code that called the receiver would return into a
// thread without an environment.
TEST_F(BridgeCalls, TheAttachingRouteNeitherAttachesNorDetachesAJvmThread) {
    qmtest::setProperty(env, "quillmoor.gps.location", "35.0,139.0");
    OpensUrlOnTheJavaThread receiver;
    GpsManager::setDelegate(&receiver);
    GpsManager::requestLocation();
    ASSERT_EQ(receiver.done.waitFor(1).size(), 1u);
    // The slot holds a plain pointer to a local of this test, so it is emptied before the receiver
    // goes out of scope.
    GpsManager::removeDelegate(&receiver);
    EXPECT_EQ(receiver.thread.rfind("Gps-", 0), 0u) << receiver.thread;
    // The same five lines as openURL's list for a Java thread, with this URL in the first. None of
    // the three lines of the attachment is among them.
    EXPECT_EQ(withoutMethodId(receiver.lines),
              (Strings{"start Static InterfaceJNI::openURL():[https://h/map?at=35.0,139.0]", "Status: 0", "jClass ",
                       "mID: ", "Call Method Finish"}));
    EXPECT_EQ(receiver.statusAfter, JNI_OK) << "the Java thread keeps its environment";
    auto calls = qmtest::recorded(env);
    ASSERT_FALSE(calls.empty());
    // The last record, because the location request left its own before it. The thread's name is
    // kept in this comparison: the URL was opened on the very thread that delivered the location.
    EXPECT_EQ(calls.back(), (Strings{"AppActivity", "onOpenURL", receiver.thread, "https://h/map?at=35.0,139.0"}));
}

// Each case builds an archive in a folder of its own, unpacks it, and checks the returned value,
// the logged lines and the files on disk together.
TEST_F(BridgeCalls, UnzipReportsWhetherTheWholeArchiveWasUnpacked) {
    // What JniHelper puts before the exception's text. A case adds only the start of that text,
    // because the rest may depend on the Java runtime.
    const std::string exceptionLine = "JniHelper: Java exception in jp/zolt/quillmoor/util/Unzip.unzip: ";
    // With entries a zip is written, with raw bytes alone a plain file, and with neither no file
    // at all, which is the "no archive" case.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;  // empty: the raw bytes below
        std::string raw;
        bool unpacked;
        std::string exception;  // the start of the exception's text
    };
    const Case cases[] = {
        {"a good archive", {{"chara/", ""}, {"chara/hair/01.png", "PNG"}, {"stamp.txt", kJapanese}}, "", true, ""},
        {"a parent segment", {{"ok.txt", "fine"}, {"../evil.txt", "x"}}, "", false,
         "java.util.zip.ZipException: refused entry outside the destination: ../evil.txt"},
        {"a parent segment inside", {{"a/../../evil.txt", "x"}}, "", false,
         "java.util.zip.ZipException: refused entry outside the destination: a/../../evil.txt"},
        {"an absolute name", {{"/tmp/evil.txt", "x"}}, "", false,
         "java.util.zip.ZipException: refused entry outside the destination: /tmp/evil.txt"},
        {"not an archive", {}, "this is no zip archive at all", false, "java.util.zip.ZipException"},
        {"no archive", {}, "", false, "java."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::TempDir work;
        const std::string archive = work.file("download.zip");
        // One level below the work folder, so that a climbing name has a known target:
        // "../evil.txt" and "a/../../evil.txt" both resolve to evil.txt in the work folder, where
        // the check below looks for it.
        const std::string destination = work.file("Resources");
        if (!c.entries.empty()) {
            qmtest::writeZip(archive, c.entries);
        } else if (!c.raw.empty()) {
            qmtest::writeFile(archive, c.raw);
        }
        LogCapture capture;
        EXPECT_EQ(AppHomeManager::unzip(destination, archive), c.unpacked);
        // The exception has to be cleared on the C++ side as well as logged, or the next JNI call
        // on this thread would be made with it pending.
        EXPECT_FALSE(env->ExceptionCheck()) << "no exception is left pending";
        Strings lines = capture.texts(LogSink::Engine);
        if (c.unpacked) {
            EXPECT_TRUE(lines.empty());
            for (const auto& [name, data] : c.entries) {
                // Names that end in a slash are folders and have no content to compare. The nested
                // "chara/hair/01.png" has no entry for its own folder, so the unpacking must
                // create that.
                if (name.back() != '/') {
                    EXPECT_EQ(qmtest::readFile(destination + "/" + name), data) << name;
                }
            }
        } else {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].rfind(exceptionLine + c.exception, 0), 0u) << lines[0];
            EXPECT_EQ(lines[1], "AppHomeManager::unzip: " + archive + " was not unpacked into " + destination);
            // A refused archive writes nothing, neither inside nor beside the destination.
            EXPECT_FALSE(qmtest::exists(work.file("evil.txt")));
            // In the case that has it, ok.txt comes before the refused entry. Its absence shows
            // that the names are checked before the first file is written, not one by one while
            // unpacking.
            EXPECT_FALSE(qmtest::exists(destination + "/ok.txt"));
        }
    }
    // The thread's environment is fine afterwards.
    qmtest::clearRecorded(env);
    // An ordinary call through the other route, after four refusals and two failed reads, must
    // still reach Java.
    ClipBoardManager::copyToClipBoard("after");
    EXPECT_EQ(qmtest::recorded(env).size(), 1u);
}

} // namespace
