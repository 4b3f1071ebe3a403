// The stand-in Java side in a real VM, called the way the library's bridges call it
// (the facility's lookup from the main thread): what it records, the answers that arrive
// through native entry points on its own threads, the unzip class, and the uploader's
// multipart POST to a loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

#include "JvmTestSupport.h"
#include "TestFixtures.h"
#include "base/Log.h"
#include "platform/JniHelper.h"

using qmtest::NativeCall;
using vantor::JniHelper;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

// The macro builds one table row for RegisterNatives. The arguments are only turned into text:
// QM_NATIVE_STRING(Gps, onSuccess) binds the Java method onSuccess and records its calls as
// "Gps.onSuccess", the label the tests compare with. The unary plus turns the lambda into a plain
// function pointer, which works only while it captures nothing, and the const_casts are there
// because JNINativeMethod holds char* fields.
#define QM_NATIVE_STRING(cls, name)                                                                        \
    JNINativeMethod{const_cast<char*>(#name), const_cast<char*>("(Ljava/lang/String;)V"),                  \
                    reinterpret_cast<void*>(+[](JNIEnv* env, jclass, jstring s) {                           \
                        qmtest::recordNativeCall(env, #cls "." #name, s);                                  \
                    })}
// The same for an entry without an argument. The null string is recorded as an empty text, which
// the cancel cases below expect.
#define QM_NATIVE_VOID(cls, name)                                                                          \
    JNINativeMethod{const_cast<char*>(#name), const_cast<char*>("()V"),                                    \
                    reinterpret_cast<void*>(+[](JNIEnv* env, jclass) {                                      \
                        qmtest::recordNativeCall(env, #cls "." #name, nullptr);                            \
                    })}

// Loads the facility and stands in for the library's exports.
class StandIn : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so no test runs with a null env. The
    // native entries have to be bound before a Java method answers through them, because an
    // unbound one throws UnsatisfiedLinkError on the answering thread and no answer would reach
    // the inbox.
    void SetUp() override {
        // A JNIEnv belongs to one thread, so this pointer is for the test's thread only. The
        // native entries above use the env that the VM hands them instead.
        env = qmtest::loadedEnv();
        ASSERT_NE(env, nullptr);
        qmtest::registerNatives(env, "org/vantor/cpp/GooglePlayInAppBilling",
                                {QM_NATIVE_STRING(GooglePlayInAppBilling, onSuccess),
                                 QM_NATIVE_VOID(GooglePlayInAppBilling, onCancel)});
        qmtest::registerNatives(env, "org/vantor/rakutencpp/InAppBillingForRakuten",
                                {QM_NATIVE_STRING(InAppBillingForRakuten, onSuccess),
                                 QM_NATIVE_VOID(InAppBillingForRakuten, onCancel)});
        qmtest::registerNatives(env, "jp/zolt/quillmoor/gps/Gps", {QM_NATIVE_STRING(Gps, onSuccess)});
        qmtest::registerNatives(env, "jp/zolt/quillmoor/util/saveimage/SaveImageIntoGallery",
                                {QM_NATIVE_VOID(SaveImageIntoGallery, onSuccess),
                                 QM_NATIVE_VOID(SaveImageIntoGallery, onFailed)});
        qmtest::registerNatives(env, "jp/zolt/quillmoor/util/imageUploader/ImageUploader",
                                {QM_NATIVE_STRING(ImageUploader, onSuccessImageUpload),
                                 QM_NATIVE_STRING(ImageUploader, onFailedImageUpload)});
        // Kept for comparison: the record of each Java call holds the name of the thread it ran
        // on.
        mainThread = qmtest::javaThreadName(env);
    }

    // Calls a static void method with arguments given as text, converted by signature
    // ('I' and 'J' as numbers, 'L...;' as a string); fails the test when the lookup fails, and
    // when the method throws unless mayThrow (the exception is then left pending).
    void call(const char* cls, const char* name, const char* sig, const std::vector<std::string>& args,
              bool mayThrow = false) {
        vantor::JniMethodInfo info;
        // An ASSERT in this helper returns from call() alone and the test that called it runs on,
        // so a failed lookup can show up a second time as an answer that does not arrive.
        ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, cls, name, sig));
        std::vector<jvalue> values;
        // The strings are also kept apart from the jvalues, because only they are local references
        // that have to be released after the call.
        std::vector<jstring> strings;
        size_t next = 0;
        // Walks the parameter part of the signature, taking one text per parameter. For
        // "(Ljava/lang/String;I)V" with {"coin_120", "-120"}: at 'L' the scan runs on to ';' and
        // the first text becomes a string, the loop steps to 'I' and the second becomes the int
        // -120, and ')' ends it. "()V" stops at once with no values.
        for (const char* p = sig + 1; *p && *p != ')'; ++p) {
            // Checked before args[next] is read, so a signature with more parameters than texts
            // fails here and does not index past the end.
            ASSERT_LT(next, args.size());
            jvalue v{};
            if (*p == 'I') {
                v.i = std::stoi(args[next++]);
            } else if (*p == 'J') {
                v.j = std::stoll(args[next++]);
            } else {
                // Any object type is passed as a string, so only String parameters fit. Other
                // kinds, such as 'Z' or an array's '[', fail here.
                ASSERT_EQ(*p, 'L');
                while (*p != ';') ++p;
                v.l = JniHelper::newString(env, args[next++]);
                strings.push_back(static_cast<jstring>(v.l));
            }
            values.push_back(v);
        }
        // The opposite mismatch: texts left over after the last parameter.
        ASSERT_EQ(next, args.size());
        env->CallStaticVoidMethodA(info.classID, info.methodID, values.data());
        // Skipped only when an exception is pending and the caller allowed it. In the other cases
        // the helper must find nothing. If it does find an exception it clears it as well, so the
        // JNI calls that follow are valid again, and the test fails.
        if (!env->ExceptionCheck() || !mayThrow) {
            EXPECT_FALSE(JniHelper::clearPendingException(env, name));
        }
        // DeleteLocalRef is one of the few JNI functions that may be called while an exception is
        // pending, so this cleanup also works on the mayThrow path.
        for (jstring s : strings) env->DeleteLocalRef(s);
        env->DeleteLocalRef(info.classID);
    }

    // The answer of one asynchronous call: exactly one native call, off the test's thread.
    NativeCall oneAnswer() {
        // Counts everything in the inbox, so a test that makes several calls has to clear it
        // before each one, or an earlier answer is taken for this one. The checks are EXPECTs
        // because gtest's ASSERT macros cannot be used in a function that returns a value. With no
        // answer at all, an empty NativeCall goes back and the caller's comparisons fail too.
        auto calls = qmtest::inbox().waitFor(1);
        EXPECT_EQ(calls.size(), 1u);
        if (calls.empty()) return NativeCall{};
        // Nothing else arrives afterwards either.
        EXPECT_EQ(qmtest::inbox().waitFor(2, std::chrono::milliseconds(200)).size(), 1u);
        EXPECT_FALSE(calls[0].onTestThread) << calls[0].what << " answered on the caller's thread";
        EXPECT_EQ(calls[0].envStatus, JNI_OK) << "an answer arrives on a Java thread";
        return calls[0];
    }

    JNIEnv* env = nullptr;
    std::string mainThread;
};

TEST_F(StandIn, RecordsTheCallsThatNothingAnswers) {
    // The emoji is a four-byte UTF-8 sequence, outside the range that JNI's own modified UTF-8
    // writes that way, so it only comes back unchanged when the conversion to a Java string
    // handles full UTF-8.
    const std::string jp = "\xE7\x94\xBA\xE3\x81\xAB\xE8\xA1\x8C\xE3\x81\x93\xF0\x9F\x98\x80";  // Japanese and an emoji
    // recordedClass is the short class name that stands first in a record, while classPath is the
    // slashed name for the lookup.
    struct Case {
        const char* classPath;
        const char* method;
        const char* signature;
        std::vector<std::string> args;
        const char* recordedClass;
    };
    const char* three = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    const Case cases[] = {
        {"org/vantor/cpp/AppActivity", "openTwitter", three, {jp + " #town", "https://h/web/list.php?id=3", "/w/sns.png"}, "AppActivity"},
        {"org/vantor/cpp/AppActivity", "openFaceBookWithLink", three, {"t", "l", "i"}, "AppActivity"},
        {"org/vantor/cpp/AppActivity", "openFaceBookWithImage", three, {"t", "", "/w/screenShot.png"}, "AppActivity"},
        {"org/vantor/cpp/AppActivity", "openLineWithText", "(Ljava/lang/String;Ljava/lang/String;)V", {jp, "link"}, "AppActivity"},
        {"org/vantor/cpp/AppActivity", "openLineWithImage", "(Ljava/lang/String;)V", {"/w/sns.png"}, "AppActivity"},
        {"org/vantor/cpp/AppActivity", "openOther", three, {"a", "b", "c"}, "AppActivity"},
        {"org/vantor/cpp/AppActivity", "setClipboardText", "(Ljava/lang/String;)V", {jp}, "AppActivity"},
        {"org/vantor/cpp/AppActivity", "onOpenURL", "(Ljava/lang/String;)V", {"http://example.invalid/"}, "AppActivity"},
        {"jp/zolt/quillmoor/smartbeat/SmartBeatSetUid", "setUid", "(Ljava/lang/String;)V", {"1234"}, "SmartBeatSetUid"},
        {"org/vantor/cpp/AppsFlyerTrackEvent", "eventTrakingLogin", "()V", {}, "AppsFlyerTrackEvent"},
        {"org/vantor/cpp/AppsFlyerTrackEvent", "eventTrakingTutorialCompletion", "()V", {}, "AppsFlyerTrackEvent"},
        {"org/vantor/cpp/AppsFlyerTrackEvent", "eventTrakingPurchase", "(Ljava/lang/String;I)V", {"coin_120", "-120"}, "AppsFlyerTrackEvent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The whole record is compared below, so it has to hold this case's call and nothing from
        // the one before.
        qmtest::clearRecorded(env);
        call(c.classPath, c.method, c.signature, c.args);
        // A record is the class, the method, the thread and then each argument as text. For the
        // purchase event that gives {"AppsFlyerTrackEvent", "eventTrakingPurchase", the main
        // thread's name, "coin_120", "-120"}. An empty argument keeps its place as an empty
        // element.
        std::vector<std::string> expected = {c.recordedClass, c.method, mainThread};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(qmtest::recorded(env), std::vector<std::vector<std::string>>{expected});
    }
    // One wait after the loop covers all the cases, because the inbox is not cleared between them.
    EXPECT_TRUE(qmtest::inbox().waitFor(1, std::chrono::milliseconds(200)).empty()) << "none of them answers";
}

// Both stores run through the same steps with both settings. The start call is recorded on the
// caller's thread, while the answer comes from a thread named after the store's class. A success
// carries the product's name and a cancel carries no text.
TEST_F(StandIn, TheStoresAnswerOnTheirOwnThreads) {
    struct Case {
        const char* classPath;
        const char* setting;
        const char* what;
        const char* text;
        const char* threadPrefix;
    };
    const Case cases[] = {
        {"org/vantor/cpp/GooglePlayInAppBilling", "success", "GooglePlayInAppBilling.onSuccess", "coin_480",
         "GooglePlayInAppBilling-"},
        {"org/vantor/cpp/GooglePlayInAppBilling", "cancel", "GooglePlayInAppBilling.onCancel", "",
         "GooglePlayInAppBilling-"},
        {"org/vantor/rakutencpp/InAppBillingForRakuten", "success", "InAppBillingForRakuten.onSuccess", "coin_480",
         "InAppBillingForRakuten-"},
        {"org/vantor/rakutencpp/InAppBillingForRakuten", "cancel", "InAppBillingForRakuten.onCancel", "",
         "InAppBillingForRakuten-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classPath) + " " + c.setting);
        qmtest::inbox().clear();
        qmtest::clearRecorded(env);
        // Set before the call, since this property decides which of the two native entries the
        // store answers through.
        qmtest::setProperty(env, "quillmoor.billing.answer", c.setting);
        call(c.classPath, "inAppBillingStart", "(Ljava/lang/String;I)V", {"coin_480", "77"});
        NativeCall answer = oneAnswer();
        EXPECT_EQ(answer.what, c.what);
        EXPECT_EQ(answer.text, c.text);
        // rfind with position 0 can only match at the start, so this is a test for the prefix. The
        // rest of the thread's name is left open.
        EXPECT_EQ(answer.javaThread.rfind(c.threadPrefix, 0), 0u) << answer.javaThread;
        auto calls = qmtest::recorded(env);
        ASSERT_EQ(calls.size(), 1u);
        // The short class name is what follows the last slash: in
        // "org/vantor/cpp/GooglePlayInAppBilling" that slash is at index 14 and the name starts at
        // 15. The number 77 is recorded as text.
        EXPECT_EQ(calls[0], (std::vector<std::string>{std::string(c.classPath).substr(std::string(c.classPath).rfind('/') + 1),
                                                      "inAppBillingStart", mainThread, "coin_480", "77"}));
    }
}

// With a server set, the store has each purchase verified there first. A verify answer
// lost on the way is asked for again with the same receipt (the server answers a repeat with
// its first answer), so a purchase the server credited is not reported as cancelled.
TEST_F(StandIn, AStoreVerifyWhoseAnswerIsLostIsAskedAgainWithTheSameReceipt) {
    // Registered in this test alone, where a server is set. The stub gives the same string for
    // whatever number it gets. The local reference it returns passes to the VM, so it must not be
    // deleted here.
    qmtest::registerNatives(
        env, "jp/zolt/quillmoor/standin/Store",
        {JNINativeMethod{const_cast<char*>("nativeAccountPassword"), const_cast<char*>("(I)Ljava/lang/String;"),
                         reinterpret_cast<void*>(+[](JNIEnv* e, jclass, jint) -> jstring {
                             return e->NewStringUTF("Pw77Pw77Pw77");
                         })}});
    const std::string verified = R"({"verified": true, "product_id": "coin_480", "error_message": ""})";
    // A refusal is an answer too, so it ends the asking after one request, unlike a lost one.
    const std::string refused = R"({"verified": false, "error_message": "no"})";
    struct Case {
        const char* name;
        // The request's position picks its answer, and requests beyond the list are lost as well.
        std::vector<std::optional<std::string>> verifyAnswers;  // per verify request, nullopt = lost
        const char* what;
        size_t verifyRequests;
    };
    // The cases pin the limit at three requests. A third one can still bring success, and after
    // three losses the store reports a cancel. In "never answered" a fourth request would be lost
    // like the others but still be counted by the server, so the expected 3 would fail.
    const Case cases[] = {
        {"answered at once", {verified}, "GooglePlayInAppBilling.onSuccess", 1},
        {"lost once, then answered", {std::nullopt, verified}, "GooglePlayInAppBilling.onSuccess", 2},
        {"lost twice, then answered", {std::nullopt, std::nullopt, verified}, "GooglePlayInAppBilling.onSuccess", 3},
        {"never answered", {std::nullopt, std::nullopt, std::nullopt}, "GooglePlayInAppBilling.onCancel", 3},
        {"refused (an answer is never asked again)", {refused}, "GooglePlayInAppBilling.onCancel", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter and its mutex are declared before the server whose handler refers to them.
        // Locals are destroyed in reverse order, so the server goes first, also when an ASSERT
        // leaves the loop early.
        size_t verifies = 0;
        std::mutex m;
        qmtest::LoopbackHttpServer server([&](const qmtest::HttpRequest& req) -> std::optional<std::string> {
            // The purchase request that fetches the receipt gets its fixed answer without touching
            // the counter, so index 0 belongs to the first verify request. Any request with
            // another path is counted as a verify.
            if (req.requestLine.find("/dev/store_purchase.php") != std::string::npos) {
                return std::string(R"({"receipt": "UmVjZWlwdA", "signature": "U2ln"})");
            }
            std::lock_guard<std::mutex> lock(m);
            const size_t i = verifies++;
            // Returning nullopt makes the server lose the answer. With {nullopt, verified},
            // request 0 is lost, request 1 is answered, and a request 2 would be lost again.
            return i < c.verifyAnswers.size() ? c.verifyAnswers[i] : std::nullopt;
        });
        qmtest::inbox().clear();
        qmtest::setProperty(env, "quillmoor.billing.answer", "success");
        // Set anew in each case because each case starts its own server.
        qmtest::setProperty(env, "quillmoor.billing.server", server.url(""));
        call("org/vantor/cpp/GooglePlayInAppBilling", "inAppBillingStart", "(Ljava/lang/String;I)V", {"coin_480", "77"});
        NativeCall answer = oneAnswer();
        // Put back before the ASSERT_EQ below, which can leave the test early and would skip it.
        // It has to come after the answer, as the store may still be asking until then.
        qmtest::setProperty(env, "quillmoor.billing.server", "");
        EXPECT_EQ(answer.what, c.what);
        // The server has seen the purchase request too, so only the verify requests are picked out
        // for counting.
        std::vector<qmtest::HttpRequest> asked;
        for (const auto& r : server.requests()) {
            if (r.requestLine.find("/dev/verify_purchase.php") != std::string::npos) asked.push_back(r);
        }
        ASSERT_EQ(asked.size(), c.verifyRequests);
        for (const auto& r : asked) {
            // The whole body is compared with the first request's, so a repeat that changed any
            // other field would fail as well. The next line ties that body to the receipt the
            // purchase answer gave.
            EXPECT_EQ(r.body, asked[0].body) << "the same receipt every time";
            EXPECT_NE(r.body.find("receipt=UmVjZWlwdA"), std::string::npos) << r.body;
        }
    }
}

TEST_F(StandIn, TheLocationIsTheConfiguredText) {
    // The order matters. The first pass leaves the property alone and expects the class's built-in
    // location. Once the second pass has set it, the default could no longer be seen.
    for (const std::string& location : {std::string(), std::string("34.702485,135.495951")}) {
        SCOPED_TRACE(location);
        qmtest::inbox().clear();
        if (!location.empty()) qmtest::setProperty(env, "quillmoor.gps.location", location);
        call("jp/zolt/quillmoor/gps/Gps", "GpsStart", "()V", {});
        NativeCall answer = oneAnswer();
        EXPECT_EQ(answer.what, "Gps.onSuccess");
        EXPECT_EQ(answer.text, location.empty() ? "35.681236,139.767125" : location);
        EXPECT_EQ(answer.javaThread.rfind("Gps-", 0), 0u) << answer.javaThread;
    }
}

TEST_F(StandIn, TheGalleryCopiesThePictureIntoItsFolder) {
    qmtest::TempDir dir;
    // Only the path is made up here. The folder itself is left for the class to create on the
    // first save.
    std::string gallery = dir.file("gallery");
    qmtest::setProperty(env, "quillmoor.gallery.dir", gallery);
    std::string picture = dir.file("tmp_download_file_3.png");
    qmtest::writeFile(picture, qmtest::makePng(2, 2));

    // Two saves of the same name: the second one does not overwrite the first.
    for (const char* saved : {"tmp_download_file_3.png", "tmp_download_file_3-1.png"}) {
        SCOPED_TRACE(saved);
        qmtest::inbox().clear();
        call("jp/zolt/quillmoor/util/saveimage/SaveImageIntoGallery", "saveImageIntoGallery", "(Ljava/lang/String;)V",
             {picture});
        NativeCall answer = oneAnswer();
        EXPECT_EQ(answer.what, "SaveImageIntoGallery.onSuccess");
        EXPECT_EQ(answer.javaThread.rfind("SaveImageIntoGallery-", 0), 0u) << answer.javaThread;
        EXPECT_EQ(qmtest::readFile(gallery + "/" + saved), qmtest::readFile(picture));
    }

    // A source that does not exist is reported through the failure entry, and no empty picture may
    // be left in the gallery.
    qmtest::inbox().clear();
    call("jp/zolt/quillmoor/util/saveimage/SaveImageIntoGallery", "saveImageIntoGallery", "(Ljava/lang/String;)V",
         {dir.file("missing.png")});
    EXPECT_EQ(oneAnswer().what, "SaveImageIntoGallery.onFailed");
    EXPECT_FALSE(qmtest::exists(gallery + "/missing.png"));
}

// The unzip class: on the calling thread, finished when it returns, refusing entries
// that leave the destination and reporting failures by throwing.
class Unzip : public StandIn {
protected:
    // Runs the unzip; gives the engine log lines of the pending-exception helper.
    std::vector<std::string> unzip(const std::string& destination, const std::string& archive) {
        return unzipCall("unzip", "(Ljava/lang/String;Ljava/lang/String;)V", {destination, archive});
    }
    // The same with other limits: total bytes, bytes free of the ratio, ratio.
    std::vector<std::string> unzipWithin(const std::string& destination, const std::string& archive, long long total,
                                         long long free, long long ratio) {
        // The limits are turned into text because call() takes all arguments that way and parses
        // them back for the three 'J' parameters.
        return unzipCall("unzipWithin", "(Ljava/lang/String;Ljava/lang/String;JJJ)V",
                         {destination, archive, std::to_string(total), std::to_string(free), std::to_string(ratio)});
    }
    std::vector<std::string> unzipCall(const char* method, const char* sig, const std::vector<std::string>& args) {
        // The order is fixed: the capture starts first, the call may leave its exception pending,
        // and clearing that exception writes the log line that is returned. An empty result
        // therefore means success, and one line holds the exception's text.
        LogCapture capture;
        call("jp/zolt/quillmoor/util/Unzip", method, sig, args, true);
        // The fixed name "unzip" goes into the log line for unzipWithin too, so the tests can
        // expect the same prefix for both methods.
        bool failed = JniHelper::clearPendingException(env, "unzip");
        // Ties the two signs of a failure together, so the tests can judge by the lines alone.
        EXPECT_EQ(failed, !capture.texts(LogSink::Engine).empty());
        return capture.texts(LogSink::Engine);
    }
    // Every name in folder and below it ("a", "a/b.txt", ...), sorted.
    static std::vector<std::string> tree(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error_code overload a folder that does not exist gives the end iterator and so
        // an empty list, where the plain constructor would throw.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            names.push_back(std::filesystem::relative(it->path(), folder).string());
        }
        // Directory order is unspecified, so only sorted names can be compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The names in folder itself.
    static std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // Not recursive, because the tests use it on the destination's parent to find temporary
        // files or folders left beside the destination.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static void put(const std::string& path, const std::string& data) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        qmtest::writeFile(path, data);
    }
    qmtest::TempDir dir;
};

TEST_F(Unzip, UnpacksFoldersAndFilesBeforeItReturns) {
    std::string archive = dir.file("town1.zip");
    // The length is given because the data has zero bytes: as a plain C string it would end before
    // its first byte. The six bytes also hold a line break, which a text-mode copy could change.
    const std::string binary("\x00\x01\xFF\r\n\x00", 6);
    // Two of the folders, dir/sub and the one with the Japanese name, have no entry of their own
    // and must be created for their files. The leading "./" has to disappear from the path.
    qmtest::writeZip(archive, {{"a.txt", "alpha"},
                               {"dir/", ""},
                               {"dir/sub/c.bin", binary},
                               {"\xE7\x94\xBA/b.txt", "beta"},
                               {"./top.txt", "top"},
                               {"win\\sub\\d.txt", "delta"}});  // a backslash is a folder separator
    // Neither the destination nor its parent exists yet, so the class has to create both.
    std::string dest = dir.file("Resources/download");
    EXPECT_TRUE(unzip(dest, archive).empty());
    // The caller deletes the archive at once; everything is already out.
    std::filesystem::remove(archive);
    EXPECT_EQ(qmtest::readFile(dest + "/a.txt"), "alpha");
    EXPECT_TRUE(std::filesystem::is_directory(dest + "/dir"));
    EXPECT_EQ(qmtest::readFile(dest + "/dir/sub/c.bin"), binary);
    EXPECT_EQ(qmtest::readFile(dest + "/\xE7\x94\xBA/b.txt"), "beta");
    EXPECT_EQ(qmtest::readFile(dest + "/top.txt"), "top");
    EXPECT_EQ(qmtest::readFile(dest + "/win/sub/d.txt"), "delta");
    // Nothing is left beside the destination.
    EXPECT_EQ(namesIn(dir.file("Resources")), std::vector<std::string>{"download"});
    auto calls = qmtest::recorded(env);
    // Nothing clears the record in this test, so it has to be empty when the test starts.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"Unzip", "unzip", mainThread, dest, archive}));
}

TEST_F(Unzip, UnpacksOverWhatIsThere) {
    std::string dest = dir.file("p/dest");
    put(dest + "/keep.txt", "kept");
    put(dest + "/a.txt", "old a");
    put(dest + "/dir/old.txt", "old");
    std::string archive = dir.file("over.zip");
    qmtest::writeZip(archive, {{"a.txt", "new a"}, {"dir/b.txt", "b"}, {"new/c.txt", "c"}});
    EXPECT_TRUE(unzip(dest, archive).empty());
    // Folders are merged: dir keeps old.txt beside the new b.txt. Only a.txt, which is in both
    // places, is replaced.
    EXPECT_EQ(tree(dest), (std::vector<std::string>{"a.txt", "dir", "dir/b.txt", "dir/old.txt", "keep.txt", "new",
                                                    "new/c.txt"}));
    EXPECT_EQ(qmtest::readFile(dest + "/a.txt"), "new a");
    EXPECT_EQ(qmtest::readFile(dest + "/keep.txt"), "kept");
    EXPECT_EQ(namesIn(dir.file("p")), std::vector<std::string>{"dest"}) << "nothing is left beside the destination";
}

TEST_F(Unzip, RefusesEntriesThatLeaveTheDestinationAndWritesNothing) {
    // A real, writable folder beside the destination, so that an entry that got out would leave a
    // file to find.
    std::string outside = dir.file("outside");
    std::filesystem::create_directories(outside);
    // The names lead out in different ways. "dir/../../evil.txt" goes one folder down and two up,
    // so looking at its start is not enough, and ".." is the destination's parent itself. A drive
    // letter is refused on every system, also where "C:" would be an ordinary folder name.
    const std::string names[] = {
        "../evil.txt",
        "dir/../../evil.txt",
        "..",
        "..\\evil.txt",
        outside + "/evil.txt",  // absolute
        "C:/evil.txt",
        "link/evil.txt",        // through a link that is already in the destination
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string dest = dir.file("dest");
        // Each name starts from a fresh destination holding just the link, so that a file found
        // afterwards comes from this archive.
        std::filesystem::remove_all(dest);
        std::filesystem::create_directories(dest);
        std::filesystem::create_directory_symlink(outside, dest + "/link");
        std::string archive = dir.file("bad.zip");
        // The harmless entry comes first, so a class that checked each name only on reaching it
        // would already have written ok.txt. All the names have to be checked before the first
        // write.
        qmtest::writeZip(archive, {{"ok.txt", "fine"}, {name, "evil"}});

        auto lines = unzip(dest, archive);
        ASSERT_EQ(lines.size(), 1u);
        // The message ends with the name exactly as the archive has it, backslashes included.
        EXPECT_EQ(lines[0], "JniHelper: Java exception in unzip: java.util.zip.ZipException: "
                            "refused entry outside the destination: " + name);
        EXPECT_TRUE(std::filesystem::is_empty(outside));
        EXPECT_FALSE(qmtest::exists(dir.file("evil.txt")));
        EXPECT_FALSE(qmtest::exists(dest + "/ok.txt")) << "a refused archive writes nothing";
    }
}

// Entries that pass the name check but cannot be put in their place: the archive fails
// and the destination keeps exactly what it held.
TEST_F(Unzip, AnEntryThatCannotBePutInPlaceLeavesTheDestinationAsItWas) {
    struct Case {
        const char* name;
        std::string entry;
        std::string failure;  // the start of the exception's text
    };
    // Each entry collides with something set up in the loop, apart from the first, whose
    // 300-character name is longer than common file systems allow. That one is noticed only by the
    // file system, hence the other exception type.
    const Case cases[] = {
        {"a name too long for the file system", "dir/" + std::string(300, 'n'), "java.nio.file.FileSystemException: "},
        {"a dangling link", "dangling", "java.util.zip.ZipException: refused entry whose place is a link: "},
        {"a link to a file inside", "inlink", "java.util.zip.ZipException: refused entry whose place is a link: "},
        {"a file where a folder goes", "keep.txt/x.txt",
         "java.util.zip.ZipException: refused entry whose place holds a file: "},
        {"a folder where a file goes", "other", "java.util.zip.ZipException: refused entry whose place holds a folder: "},
        {"a folder where a file goes, deeper", "dir/sub", "java.util.zip.ZipException: refused entry whose place holds a folder: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination gets a parent of its own and the archive stays outside it, so anything
        // besides "dest" in that folder is a leftover of the unzip.
        std::string parent = dir.file("p");
        std::string dest = parent + "/dest";
        std::filesystem::remove_all(parent);
        put(dest + "/keep.txt", "kept");
        put(dest + "/dir/sub/old.txt", "old");
        put(dest + "/other/o.txt", "o");
        std::filesystem::create_symlink(dir.file("nowhere/x"), dest + "/dangling");
        std::filesystem::create_symlink(dest + "/keep.txt", dest + "/inlink");
        // Taken after the links are made, so they belong to the state that has to come back.
        const std::vector<std::string> before = tree(dest);
        std::string archive = dir.file("fails.zip");
        // The bad entry stands between good ones. Files written for the two before it would change
        // the tree, so nothing may stay in place when a later entry fails.
        qmtest::writeZip(archive, {{"a-first.txt", "first"}, {"dir/new.txt", "new"}, {c.entry, "data"}, {"z-last.txt", "last"}});

        auto lines = unzip(dest, archive);
        ASSERT_EQ(lines.size(), 1u);
        const std::string prefix = "JniHelper: Java exception in unzip: ";
        EXPECT_EQ(lines[0].rfind(prefix + c.failure, 0), 0u) << lines[0];
        EXPECT_EQ(tree(dest), before);
        // tree() compares only names, so the content needs its own check: writing through "inlink"
        // would change keep.txt without changing any name. Likewise, following the dangling link
        // would leave something at "nowhere".
        EXPECT_EQ(qmtest::readFile(dest + "/keep.txt"), "kept");
        EXPECT_FALSE(qmtest::exists(dir.file("nowhere")));
        EXPECT_EQ(namesIn(parent), std::vector<std::string>{"dest"}) << "nothing is left beside the destination";
    }
}

// What an archive may expand to: 512 MiB in all, and beyond 16 MiB a hundred times its
// own size. The test archives hold a deflated run of zeros (about 160 to 1).
TEST_F(Unzip, ArchivesThatExpandBeyondTheLimitsAreRefused) {
    // The multiples of this fit in 32 bits, the type of the zeros field.
    constexpr uint32_t kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        uint32_t zeros;
        // Without a declared size the header gives nothing to refuse by, so the limit has to act
        // on the bytes that really come out.
        bool declared;      // whether the archive gives the entry's size
        long long total, free, ratio;  // 0: the class's own limits
        bool refused;
    };
    // 17 MiB is just past the 16 MiB floor. At about 160 to 1 its archive is near 109 KiB, and a
    // hundred times that is under 11 MiB, so it is refused, while 2 MiB at the same ratio stays
    // below the floor. The other cases isolate one limit by making the rest generous: 100000 bytes
    // exceed a total of 65536. Packed into roughly 625 bytes, they also exceed a ratio of 100
    // (62500) but not one of 200 (125000).
    const Case cases[] = {
        {"a bomb that gives its size", 17 * kMiB, true, 0, 0, 0, true},
        {"a bomb that hides its size", 17 * kMiB, false, 0, 0, 0, true},
        {"a small archive may expand freely up to the floor", 2 * kMiB, true, 0, 0, 0, false},
        {"beyond the total", 100000, true, 65536, 1LL << 30, 1000, true},
        {"beyond the total, size hidden", 100000, false, 65536, 1LL << 30, 1000, true},
        {"beyond the ratio", 100000, true, 1LL << 30, 0, 100, true},
        {"within the ratio", 100000, true, 1LL << 30, 0, 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string parent = dir.file("p");
        std::string dest = parent + "/dest";
        std::filesystem::remove_all(parent);
        std::string archive = dir.file("bomb.zip");
        qmtest::writeZipWithZeros(archive, {{"ok.txt", "fine"}}, "zeros.bin", c.zeros, c.declared);

        // A total of 0 selects the plain unzip with the class's own limits, so a case cannot pass
        // a real total of 0.
        auto lines = c.total ? unzipWithin(dest, archive, c.total, c.free, c.ratio) : unzip(dest, archive);
        if (c.refused) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("JniHelper: Java exception in unzip: java.util.zip.ZipException: "
                                     "refused archive that expands beyond ", 0), 0u) << lines[0];
            // The small ok.txt must be gone as well. The list is also empty for a folder that does
            // not exist, but the check on the parent below wants "dest" to be there.
            EXPECT_EQ(tree(dest), std::vector<std::string>{});
        } else {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(std::filesystem::file_size(dest + "/zeros.bin"), c.zeros);
            EXPECT_EQ(qmtest::readFile(dest + "/ok.txt"), "fine");
        }
        EXPECT_EQ(namesIn(parent), std::vector<std::string>{"dest"}) << "nothing is left beside the destination";
    }
}

TEST_F(Unzip, ReportsMissingAndBrokenArchivesAsFailures) {
    std::string good = dir.file("good.zip");
    qmtest::writeZip(good, {{"a.txt", std::string(4000, 'a')}, {"b.txt", "b"}});
    std::string whole = qmtest::readFile(good);
    // A zip's directory of entries stands at its end, so the first half has lost it although the
    // start of a.txt is intact.
    qmtest::writeFile(dir.file("cut.zip"), whole.substr(0, whole.size() / 2));
    qmtest::writeFile(dir.file("text.zip"), "this is no archive");
    qmtest::writeFile(dir.file("empty.zip"), "");
    for (const char* name : {"missing.zip", "cut.zip", "text.zip", "empty.zip"}) {
        SCOPED_TRACE(name);
        // Each archive has its own destination, so a file from one case cannot be taken for
        // another's.
        std::string dest = dir.file(std::string("dest-") + name);
        auto lines = unzip(dest, dir.file(name));
        ASSERT_EQ(lines.size(), 1u);
        // The kinds of failure differ, so any exception from a java package will do. What counts
        // is that it is thrown and logged once.
        EXPECT_EQ(lines[0].rfind("JniHelper: Java exception in unzip: java.", 0), 0u) << lines[0];
        EXPECT_FALSE(qmtest::exists(dest + "/a.txt"));
    }
}

// The uploader: a multipart POST of the picked file, the reply passed back.
class Upload : public StandIn {
protected:
    const char* picture = "startImageUploadByLibrary";
    // The URL, the file name for the form and two numbers that bound the picture's size. The
    // thumbnail methods take a single number for both bounds.
    const char* sig4 = "(Ljava/lang/String;Ljava/lang/String;II)V";
    qmtest::TempDir dir;
};

TEST_F(Upload, PostsThePictureScaledToFitAndPassesTheReplyBack) {
    const std::string reply = "{\"upload_success\": true, \"upload_image_reference_id\": \"12\"}";
    qmtest::LoopbackHttpServer server(200, reply);
    std::string file = dir.file("picked.png");
    qmtest::writeFile(file, qmtest::makePng(8, 6));
    // The property stands in for the user's choice, so no picker is involved.
    qmtest::setProperty(env, "quillmoor.upload.file", file);

    struct Case {
        const char* method;
        const char* signature;
        std::vector<std::string> numbers;
        std::pair<int, int> size;
    };
    // The 8 by 6 picture is scaled by one factor until it fits. A bound of 4 halves it to 4 by 3.
    // A bound of 3 gives a height of 2.25, which becomes 2, and a bound of 2 gives 1.5, which also
    // becomes 2, so heights are rounded to the nearest pixel and not cut off.
    const Case cases[] = {
        {"startImageUploadByLibrary", sig4, {"4", "4"}, {4, 3}},
        {"startImageUploadByCamera", sig4, {"1000", "1000"}, {8, 6}},  // never scaled up
        {"startImageUploadByLibraryForThumb", "(Ljava/lang/String;Ljava/lang/String;I)V", {"3"}, {3, 2}},
        {"startImageUploadByCameraForThumb", "(Ljava/lang/String;Ljava/lang/String;I)V", {"2"}, {2, 2}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.method);
        qmtest::inbox().clear();
        std::vector<std::string> args = {server.url("upload/upload_chat_picture.php?user_master_id=7"), "7_1700000000"};
        args.insert(args.end(), c.numbers.begin(), c.numbers.end());
        call("jp/zolt/quillmoor/util/imageUploader/ImageUploader", c.method, c.signature, args);

        NativeCall answer = oneAnswer();
        EXPECT_EQ(answer.what, "ImageUploader.onSuccessImageUpload");
        EXPECT_EQ(answer.text, reply);
        EXPECT_EQ(answer.javaThread.rfind("ImageUploader-", 0), 0u) << answer.javaThread;

        auto requests = server.requests();
        // The server lives through the whole loop and keeps its requests, so case i must bring the
        // count to i + 1 and its own request is the last one.
        ASSERT_EQ(requests.size(), i + 1);
        const qmtest::HttpRequest& req = requests.back();
        EXPECT_EQ(req.requestLine, "POST /upload/upload_chat_picture.php?user_master_id=7 HTTP/1.1");
        std::vector<qmtest::MultipartPart> parts;
        ASSERT_TRUE(qmtest::parseMultipart(req, parts)) << req.header("Content-Type");
        ASSERT_EQ(parts.size(), 1u);
        // The part's headers are compared as one string, so their order and the line break between
        // them count too. The name passed to the call comes back as the filename, and the type is
        // PNG after scaling as well.
        EXPECT_EQ(parts[0].headers,
                  "Content-Disposition: form-data; name=\"file\"; filename=\"7_1700000000\"\r\nContent-Type: image/png");
        // The size is read from the bytes that were sent, not from the file on disk.
        EXPECT_EQ(qmtest::pngSize(parts[0].data), c.size);
    }
}

TEST_F(Upload, SendsAMovieAsItIs) {
    qmtest::LoopbackHttpServer server(200, "{\"upload_success\": true}");
    std::string movie = dir.file("clip.mp4");
    // The literal is split because a hex escape takes in every hex digit that follows, and the 'f'
    // of "ftyp" is one. The length 20 includes the literal's closing zero. The line break followed
    // by "--" looks like the start of a multipart boundary, and the zero bytes would end a C
    // string, so a sender or parser that handles the data as text would be noticed.
    const std::string bytes("\x00\x00\x00\x18" "ftypmp42\r\n--x\x00\xFF", 20);
    qmtest::writeFile(movie, bytes);
    qmtest::setProperty(env, "quillmoor.upload.file", movie);
    for (const char* method : {"startMovieUploadByLibrary", "startMovieUploadByCamera"}) {
        SCOPED_TRACE(method);
        qmtest::inbox().clear();
        // The file name has quotes and a line break, which must arrive percent-encoded: each quote
        // as %22 and the break as %0D%0A. The colon and the space stay as they are. The size
        // bounds are passed here as well, but the movie's bytes must not change.
        call("jp/zolt/quillmoor/util/imageUploader/ImageUploader", method, sig4,
             {server.url("upload/upload_chat_movie.php?user_master_id=7"), "7_\"1\"\r\nX: y", "1000", "1000"});
        NativeCall answer = oneAnswer();
        EXPECT_EQ(answer.what, "ImageUploader.onSuccessImageUpload");
        EXPECT_EQ(answer.text, "{\"upload_success\": true}");
        auto requests = server.requests();
        ASSERT_FALSE(requests.empty());
        std::vector<qmtest::MultipartPart> parts;
        ASSERT_TRUE(qmtest::parseMultipart(requests.back(), parts));
        ASSERT_EQ(parts.size(), 1u);
        // A file name cannot break out of its header.
        EXPECT_EQ(parts[0].headers,
                  "Content-Disposition: form-data; name=\"file\"; filename=\"7_%221%22%0D%0AX: y\"\r\nContent-Type: video/mp4");
        EXPECT_EQ(parts[0].data, bytes);
    }
}

TEST_F(Upload, ReportsFailuresThroughTheFailureEntry) {
    qmtest::LoopbackHttpServer refusing(500, "{\"error_message\": \"no\"}");
    std::string file = dir.file("picked.png");
    qmtest::writeFile(file, qmtest::makePng(2, 2));
    std::string notPicture = dir.file("notes.png");
    qmtest::writeFile(notPicture, "plain text");

    // A port that nothing listens on: take one from a server that has stopped.
    std::string closedUrl;
    {
        qmtest::LoopbackHttpServer gone(200, "");
        closedUrl = gone.url("upload/upload_chat_picture.php?user_master_id=7");
    }
    struct Case {
        const char* label;
        std::string picked;
        std::string url;
        // Left empty where the text comes from the network layer and can vary. Such a case still
        // has to give some text.
        std::string reason;  // empty: any
        // Counts all the requests the refusing server has had so far, not just this case's.
        size_t requestsAfter;
    };
    // Only the first upload reaches the server. The count stays at 1 afterwards, so an empty
    // choice and a file that is no picture are both turned down before anything is sent. notes.png
    // has a picture's extension but holds text, so the content decides.
    const Case cases[] = {
        {"a refused upload", file, refusing.url("upload/upload_chat_picture.php?user_master_id=7"), "HTTP 500", 1},
        {"nothing picked", "", refusing.url("upload/upload_chat_picture.php?user_master_id=7"), "cancel", 1},
        {"not a picture", notPicture, refusing.url("x"), "not a picture: " + notPicture, 1},
        {"no server", file, closedUrl, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qmtest::inbox().clear();
        qmtest::setProperty(env, "quillmoor.upload.file", c.picked);
        call("jp/zolt/quillmoor/util/imageUploader/ImageUploader", picture, sig4, {c.url, "7_1", "1000", "1000"});
        NativeCall answer = oneAnswer();
        EXPECT_EQ(answer.what, "ImageUploader.onFailedImageUpload");
        if (!c.reason.empty()) {
            EXPECT_EQ(answer.text, c.reason);
        }
        EXPECT_FALSE(answer.text.empty());
        EXPECT_EQ(refusing.requests().size(), c.requestsAfter);
    }
}

} // namespace
