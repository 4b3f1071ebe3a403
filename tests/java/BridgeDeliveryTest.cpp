// What the Java side's answers deliver: through the library's entry points, called on
// the stand-ins' own threads, to the delegate or the callbacks in the slots, and from
// there, through the receiver's hand-over, to the main thread. A receiver that has left
// gets nothing, also while answers keep arriving.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "BridgeSupport.h"
#include "JvmTestSupport.h"
#include "TestFixtures.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/MainThreadQueue.h"
#include "platform/GpsManager.h"
#include "platform/ImageUploaderNativeBridge.h"
#include "platform/InAppBillingManager.h"
#include "platform/JavaBridge.h"
#include "platform/SaveGallery_android.h"
#include "platform/SaveImageIntoCamerarollOrGallery.h"

using qmtest::Deliveries;
using qmtest::Delivery;
using qmtest::LocationReceiver;
using qmtest::PurchaseReceiver;
using vantor::LogCapture;

namespace {

// Searching backwards from position 0 can match only at the start, so this doesn't scan the
// string. A string shorter than the prefix gives npos and so false.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The delegate slots are shared by the whole process, so they are emptied before and after each
// test. Otherwise an answer could reach a receiver of an earlier test.
class Answers : public ::testing::Test {
protected:
    void SetUp() override {
        env = qmtest::bridgesEnv();
        ASSERT_NE(env, nullptr);
        InAppBillingManager::setDelegate(nullptr);
        GpsManager::setDelegate(nullptr);
    }
    void TearDown() override {
        InAppBillingManager::setDelegate(nullptr);
        GpsManager::setDelegate(nullptr);
        // After the slots are empty, so that an answer arriving late finds no delegate to hand
        // work to the main thread.
        vantor::Director::resetInstance();
    }

    // Waits until the capture holds n lines containing needle.
    static bool waitForLines(const LogCapture& capture, const std::string& needle, size_t n = 1) {
        // Looks again and again instead of once, because the answers are logged on Java threads at
        // a time the test doesn't control.
        return qmtest::waitUntil([&] {
            size_t found = 0;
            // The comparison adds 1 or 0, so a line counts once however often it holds the needle.
            for (const std::string& line : capture.allTexts()) found += line.find(needle) != std::string::npos;
            return found >= n;
        });
    }

    JNIEnv* env = nullptr;
};

// Follows each result over two steps: first to the delegate on the store's own thread, then to the
// main thread once frames run. Both stores share one receiver, which shows that they share one
// slot.
TEST_F(Answers, PurchasesOfBothStoresReachTheOneDelegateAndThenTheMainThread) {
    Deliveries javaSide, mainSide;
    PurchaseReceiver* receiver = PurchaseReceiver::make(&javaSide, &mainSide);
    struct Case {
        // Also the start of the answering thread's name, which is how a result is traced to its
        // store below.
        const char* store;  // the stand-in class that answers
        const char* answer;
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"GooglePlayInAppBilling", "success", "onSuccess", "coin_480"},
        {"GooglePlayInAppBilling", "cancel", "onCancel", ""},
        {"InAppBillingForRakuten", "success", "onSuccess", "coin_480"},
        {"InAppBillingForRakuten", "cancel", "onCancel", ""},
    };
    // Both lists keep growing over the cases, so after the third case each must hold three entries
    // and the newest is that case's.
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store) + " " + c.answer);
        qmtest::setProperty(env, "quillmoor.billing.answer", c.answer);
        InAppBillingManager::setDelegate(receiver);  // as the purchase screen does before each purchase
        if (std::string(c.store) == "GooglePlayInAppBilling") {
            InAppBillingManager::purchaseForItemId("coin_480", 77);
        } else {
            // This store is started straight through its Java class. The signature names a string
            // and an int returning nothing, and the argument list must match it in order and type.
            // Its answer still comes back through the same delegate.
            ASSERT_EQ(JavaBridge::callStaticVoid("org/vantor/rakutencpp/InAppBillingForRakuten", "inAppBillingStart",
                                                 "(Ljava/lang/String;I)V", {"coin_480", 77}),
                      JavaBridge::Result::Called);
        }
        ++n;
        auto got = javaSide.waitFor(n);
        // Exactly n, not at least n: a result delivered twice would show here.
        ASSERT_EQ(got.size(), n);
        EXPECT_EQ(got.back().what, c.what);
        EXPECT_EQ(got.back().text, c.text);
        EXPECT_TRUE(startsWith(got.back().javaThread, std::string(c.store) + "-")) << got.back().javaThread;
        EXPECT_FALSE(got.back().onMainThread) << "the delegate is called on the store's thread";

        // This test's thread is the main thread, so the handed-over work waits until frames are
        // run here.
        ASSERT_TRUE(qmtest::runFramesUntil([&] { return mainSide.size() == n; }));
        EXPECT_TRUE(mainSide.all().back().onMainThread);
        // The receiver adds a child named after the result when the work runs:
        // "onSuccess:coin_480" for a purchase and "onCancel:" with nothing after the colon for a
        // cancelled one.
        EXPECT_NE(receiver->getChildByName(std::string(c.what) + ":" + c.text), nullptr);
    }
    // Both stores produce the same two names, so finding a child by name can't tell the third
    // result from the first; the count can.
    EXPECT_EQ(receiver->getChildrenCount(), 4u) << "one child per result";
    receiver->release();
    // The receiver wasn't withdrawn by hand, so its destruction has to empty the slot.
    EXPECT_EQ(InAppBillingManager::getDelegate(), nullptr) << "a destroyed delegate leaves the slot";
}

// The string goes from Java to the delegate and on to a node's name, and is compared as a whole at
// each stop. A bridge that parsed it or lost the non-ASCII tail would fail.
TEST_F(Answers, TheLocationReachesTheRegisteredDelegateUnchanged) {
    const std::string location = "34.702485,135.495951 \xE5\xA4\xA7\xE9\x98\xAA";  // with a place name
    qmtest::setProperty(env, "quillmoor.gps.location", location);
    {
        // Nobody ever registered: the answer arrives and changes nothing.
        LogCapture capture;
        GpsManager::requestLocation();
        ASSERT_TRUE(waitForLines(capture, "GpsManager::onSuccess: no delegate"));
        // The line in the log shows that the answer has been handled, so an empty queue here means
        // that it was dropped and not merely late.
        EXPECT_EQ(vantor::MainThreadQueue::instance().pending(), 0u);
    }
    Deliveries javaSide, mainSide;
    LocationReceiver* receiver = LocationReceiver::make(&javaSide, &mainSide);
    GpsManager::setDelegate(receiver);
    GpsManager::requestLocation();
    auto got = javaSide.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, location);
    EXPECT_TRUE(startsWith(got[0].javaThread, "Gps-")) << got[0].javaThread;
    EXPECT_FALSE(got[0].onMainThread);
    // Nothing has run the main loop since the answer, so these frames are what carry the location
    // over.
    ASSERT_TRUE(qmtest::runFramesUntil([&] { return mainSide.size() == 1; }));
    EXPECT_TRUE(mainSide.all()[0].onMainThread);
    EXPECT_NE(receiver->getChildByName("onSuccess:" + location), nullptr);
    // Withdrawn first and released after, so the slot never points at a destroyed receiver.
    GpsManager::removeDelegate(receiver);
    receiver->release();
}

// Callbacks that record on the thread they run on.
struct UploadCallbacks {
    Deliveries calls;
    ImageUploaderNativeBridge::Callback success() {
        // Captures this, so the object must live until the last answer that can reach it has come.
        // The test waits for the answers before its objects go.
        return [this](std::string text) { calls.add("success", text); };
    }
    ImageUploaderNativeBridge::Callback failure() {
        return [this](std::string text) { calls.add("failure", text); };
    }
};

// The upload bridge keeps one pair of callbacks for all uploads, not one for each, so a new start
// replaces the pair of the one before.
TEST_F(Answers, UploadResultsReachTheLatestStartsCallbacksOnTheUploadersThread) {
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("picked.png"), qmtest::makePng(1200, 600));
    // Handed to the callback as the server sent it; reading the fields is the receiver's work.
    const std::string reply = R"({"upload_success":1,"upload_image_reference_id":"9001"})";
    qmtest::LoopbackHttpServer server(200, reply);
    qmtest::LoopbackHttpServer refusing(500, "no");

    // Two uploads one after the other: both results reach the second one's callbacks.
    qmtest::setProperty(env, "quillmoor.upload.file", dir.file("picked.png"));
    // Only the second object's list is waited on. The first one's must stay empty although its
    // upload also ran.
    UploadCallbacks first, second;
    const std::string url = server.url("upload/upload_chat_picture.php?user_master_id=5");
    ImageUploaderNativeBridge::startImageUploadByLibrary(first.success(), first.failure(), url, "chat_1.png", 1000, 1000);
    ImageUploaderNativeBridge::startImageUploadByLibrary(second.success(), second.failure(), url, "chat_2.png", 1000,
                                                         1000);
    auto got = second.calls.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    for (const Delivery& d : got) {
        EXPECT_EQ(d.what, "success");
        EXPECT_EQ(d.text, reply);
        EXPECT_TRUE(startsWith(d.javaThread, "ImageUploader-")) << d.javaThread;
        EXPECT_FALSE(d.onMainThread);
    }
    EXPECT_EQ(first.calls.size(), 0u);
    // Shows that the first upload was really sent, so its missing callback isn't just a missing
    // upload.
    EXPECT_EQ(server.requests().size(), 2u);

    // Failures: nothing picked, and a server that refuses.
    struct Case {
        const char* picked;
        std::string url;
        std::string reason;
    };
    const Case failures[] = {
        {"", url, "cancel"},
        {"picked.png", refusing.url("upload/upload_chat_movie.php?user_master_id=5"), "HTTP 500"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.reason);
        // Tests the first character, so the empty name stays empty and means that nothing was
        // picked. Passing it through dir.file would give a path and so a different case.
        qmtest::setProperty(env, "quillmoor.upload.file", *c.picked ? dir.file(c.picked) : "");
        // New for each case, so one entry is enough to wait for and an answer of the case before
        // can't be taken for it.
        UploadCallbacks callbacks;
        ImageUploaderNativeBridge::startMovieUploadByLibrary(callbacks.success(), callbacks.failure(), c.url, "m.mp4",
                                                             1000, 1000);
        auto failed = callbacks.calls.waitFor(1);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].what, "failure");
        // The reason is the text Java gives: "cancel" when nothing was picked, or the status of
        // the refusing server, here 500, as "HTTP 500".
        EXPECT_EQ(failed[0].text, c.reason);
        EXPECT_TRUE(startsWith(failed[0].javaThread, "ImageUploader-")) << failed[0].javaThread;
    }
    // The starts above named no owner, hence the null. The stored callbacks point at objects of
    // this test and must not stay behind when it ends.
    ImageUploaderNativeBridge::removeCallbacks(nullptr);
}

// Like the uploads, the saves share one pair of callbacks: two saves of the same picture must both
// report to the second pair.
TEST_F(Answers, GalleryAnswersReachTheLatestSavesCallbacks) {
    qmtest::TempDir dir;
    qmtest::setProperty(env, "quillmoor.gallery.dir", dir.file("gallery"));
    const std::string picture = dir.file("tmp_download_file_3.png");
    qmtest::writeFile(picture, qmtest::makePng(4, 4));
    Deliveries first, second;
    LogCapture capture;
    SaveImageIntoCamerarollOrGallery::saveImage(picture, [&] { first.add("success"); }, [&] { first.add("failed"); });
    SaveImageIntoCamerarollOrGallery::saveImage(picture, [&] { second.add("success"); }, [&] { second.add("failed"); });
    // Waits for both answers, so the two files looked for below have been written.
    auto got = second.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    for (const Delivery& d : got) {
        EXPECT_EQ(d.what, "success");
        EXPECT_TRUE(startsWith(d.javaThread, "SaveImageIntoGallery-")) << d.javaThread;
        EXPECT_FALSE(d.onMainThread);
    }
    EXPECT_EQ(first.size(), 0u);
    EXPECT_TRUE(qmtest::exists(dir.file("gallery/tmp_download_file_3.png")));
    // The second save doesn't overwrite the first: the name is taken, so "-1" goes in before the
    // extension.
    EXPECT_TRUE(qmtest::exists(dir.file("gallery/tmp_download_file_3-1.png")));
    EXPECT_TRUE(waitForLines(capture, "Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess", 2));

    Deliveries third;
    // This file was never written, so the save must fail. The call goes to the Android class
    // directly and its answer comes back through the same entry points.
    SaveGallery_android::saveImageIntoGallery(dir.file("gone.png"), [&] { third.add("success"); },
                                              [&] { third.add("failed"); });
    auto failed = third.waitFor(1);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].what, "failed");
    EXPECT_TRUE(waitForLines(capture, "Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed"));
}

// Takes a receiver away at each stage of a purchase. All blocks write to the same two lists, so
// the totals after the third show whether any answer slipped through.
TEST_F(Answers, AReceiverThatLeftGetsNothing) {
    qmtest::setProperty(env, "quillmoor.billing.answer", "success");
    Deliveries javaSide, mainSide;

    // It withdrew when it left (onExit), and is still alive.
    {
        PurchaseReceiver* receiver = PurchaseReceiver::make(&javaSide, &mainSide);
        InAppBillingManager::setDelegate(receiver);
        InAppBillingManager::removeDelegate(receiver);
        // Made before the purchase, because the answer may be logged before the call below
        // returns.
        LogCapture capture;
        InAppBillingManager::purchaseForItemId("coin_120", 1);
        // Waiting also means that the answer is over before the receiver is released, so this
        // block tests the withdrawal and not the destruction.
        ASSERT_TRUE(waitForLines(capture, "InAppBillingManager::onSuccess: no delegate"));
        receiver->release();
    }
    // It was destroyed without withdrawing: its destructor emptied the slot.
    {
        PurchaseReceiver* receiver = PurchaseReceiver::make(&javaSide, &mainSide);
        InAppBillingManager::setDelegate(receiver);
        receiver->release();
        EXPECT_EQ(InAppBillingManager::getDelegate(), nullptr);
        LogCapture capture;
        InAppBillingManager::purchaseForItemId("coin_120", 1);
        ASSERT_TRUE(waitForLines(capture, "InAppBillingManager::onSuccess: no delegate"));
    }
    // The result reached it on the store's thread, then it went before the main thread
    // got to the work it handed over: the work is dropped.
    {
        PurchaseReceiver* receiver = PurchaseReceiver::make(&javaSide, &mainSide);
        InAppBillingManager::setDelegate(receiver);
        InAppBillingManager::purchaseForItemId("coin_120", 1);
        // Once the entry is there, the result has passed the slot, and withdrawing the receiver
        // can no longer stop it. What is left to stop is the work for the main thread.
        ASSERT_EQ(javaSide.waitFor(1).size(), 1u);
        // No frame has run since the answer, so the handed-over work hasn't either.
        receiver->release();
        EXPECT_GE(vantor::MainThreadQueue::instance().pending(), 1u);
        // Frames are run by hand so that the queue is emptied; the work leaves it without touching
        // the receiver.
        for (int i = 0; i < 3; ++i) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
        EXPECT_EQ(vantor::MainThreadQueue::instance().pending(), 0u);
    }
    // The one entry is the third block's. The first two purchases found an empty slot.
    EXPECT_EQ(javaSide.size(), 1u);
    EXPECT_EQ(mainSide.size(), 0u);

    // Withdrawing leaves a slot that another receiver took over alone.
    {
        // These two are never given a result, so they need no lists.
        PurchaseReceiver* leaving = PurchaseReceiver::make(nullptr, nullptr);
        PurchaseReceiver* staying = PurchaseReceiver::make(nullptr, nullptr);
        InAppBillingManager::setDelegate(leaving);
        InAppBillingManager::setDelegate(staying);
        // Withdrawal compares the slot with its argument. A screen that leaves after the next one
        // has registered would otherwise cut that one off.
        InAppBillingManager::removeDelegate(leaving);
        leaving->release();
        EXPECT_EQ(InAppBillingManager::getDelegate(), staying);
        InAppBillingManager::removeDelegate(staying);
        staying->release();
    }

    // Callbacks withdrawn by their owner: the upload's and the gallery's answers are dropped.
    {
        qmtest::setProperty(env, "quillmoor.upload.file", "");
        // Only the address counts, as a key for the withdrawal; the value is never read. A second
        // variable gives a key that differs.
        int owner = 0;
        Deliveries callbacks;
        ImageUploaderNativeBridge::startImageUploadByLibrary([&](std::string t) { callbacks.add("success", t); },
                                                             [&](std::string t) { callbacks.add("failure", t); },
                                                             "http://127.0.0.1:9/", "x.png", 10, 10, &owner);
        int other = 0;
        ImageUploaderNativeBridge::removeCallbacks(&other);
        EXPECT_FALSE(ImageUploaderNativeBridge::_onFailedImageUpload.empty()) << "another owner's withdrawal";
        // With the right key the slot is emptied, which is visible at once and doesn't depend on
        // whether the answer has come.
        ImageUploaderNativeBridge::removeCallbacks(&owner);
        EXPECT_TRUE(ImageUploaderNativeBridge::_onFailedImageUpload.empty());

        qmtest::TempDir dir;
        qmtest::setProperty(env, "quillmoor.gallery.dir", dir.file("gallery"));
        qmtest::writeFile(dir.file("p.png"), qmtest::makePng(2, 2));
        LogCapture capture;
        // The same key as for the upload. Each bridge keeps its own callbacks, so the owner has to
        // withdraw from each.
        SaveGallery_android::saveImageIntoGallery(dir.file("p.png"), [&] { callbacks.add("saved"); },
                                                  [&] { callbacks.add("not saved"); }, &owner);
        SaveGallery_android::removeCallbacks(&owner);
        // The upload may have answered before the withdrawal; the gallery's answer is logged either way.
        ASSERT_TRUE(waitForLines(capture, "Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess"));
        // The list may already hold the upload's failure, so it is searched for the gallery's
        // entry instead of being expected empty.
        for (const Delivery& d : callbacks.all()) EXPECT_NE(d.what, "saved");
    }
}

// A receiver that notices being called after its destruction (or while it runs).
class GuardedReceiver : public GpsDelegate {
public:
    // The counters belong to the test and outlive the receivers, so a call that comes too late can
    // still be counted.
    explicit GuardedReceiver(std::atomic<int>* deliveries, std::atomic<int>* dead)
        : deliveries_(deliveries), dead_(dead) {}
    ~GuardedReceiver() override {
        // Must come before the mark below. The withdrawal has to wait for a delivery that is still
        // running; if it returned earlier, that delivery would wake from its sleep, find the mark
        // changed and count itself as dead.
        GpsManager::removeDelegate(this);  // it leaves
        alive_ = kDead;
    }
    void onSuccess(std::string) override {
        // Catches a call that begins after the receiver has gone; the same check after the sleep
        // catches one during which it went.
        if (alive_ != kAlive) ++*dead_;
        ++*deliveries_;
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // widen the window
        if (alive_ != kAlive) ++*dead_;
    }

private:
    static constexpr unsigned kAlive = 0xA11FEu, kDead = 0xDEADu;
    // Volatile, so that the second check really reads memory again and the destructor's last write
    // isn't dropped as useless. Anything but kAlive counts as dead, so memory that has been reused
    // is noticed as well.
    volatile unsigned alive_ = kAlive;
    std::atomic<int>* deliveries_;
    std::atomic<int>* dead_;
};

// Sets the deletion of a receiver against the delivery of answers 120 times, and needs both a full
// count of answers and no call to a dead receiver.
TEST_F(Answers, ReceiversComeAndGoWhileAnswersStreamIn) {
    qmtest::setProperty(env, "quillmoor.gps.location", "0,0");
    std::atomic<int> deliveries{0}, dead{0};
    // Covers the whole run, since the dropped answers are known only from their lines.
    LogCapture capture;
    constexpr int kRequests = 120;
    for (int i = 0; i < kRequests; ++i) {
        auto* receiver = new GuardedReceiver(&deliveries, &dead);
        GpsManager::setDelegate(receiver);
        GpsManager::requestLocation();  // answered on a new thread, at once or a little later
        // One round in three, 40 of the 120, gives the answer a head start so that the deletion
        // often meets a delivery in progress. The other rounds delete at once, when the answer is
        // more likely to find the slot empty or taken by a later receiver.
        if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        delete receiver;  // may run while its answer, or another's, is being delivered
    }
    // Every answer was either delivered to a live receiver or dropped.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        size_t dropped = 0;
        for (const std::string& line : capture.allTexts())
            dropped += line == "GpsManager::onSuccess: no delegate";
        // Delivered and dropped must add up, for example 50 and 70 to 120. All receivers are
        // deleted by now, so only the dropped ones can still grow. A lost answer would leave the
        // sum short until the wait gives up.
        return static_cast<int>(dropped) + deliveries.load() == kRequests;
    })) << deliveries.load() << " delivered";
    EXPECT_EQ(dead.load(), 0) << "a receiver was called after it had gone";
}

} // namespace
