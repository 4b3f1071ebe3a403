/*
 * Ties the library's exported Java_* functions to the native methods of Java classes in the test
 * VM, and gives the suites bounded ways to wait for what Java sends back. bridgesEnv() has to come
 * first: it binds the natives once per process and makes the calling thread the main thread. From
 * then on a Java callback reaches a receiver, which records it in one Deliveries on the arriving
 * thread and posts it to the main thread, where it is recorded in a second one. Those records are
 * shared between threads under the mutex in Deliveries.
 */
#include "BridgeSupport.h"

#include <gtest/gtest.h>

#include <thread>

#include "../devserver/GameWaits.h"
#include "JvmTestSupport.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "base/MainThreadQueue.h"
#include "platform/JniHelper.h"

// The library's entry points (Classes/platform).
extern "C" {
// Declared by hand, so each name and parameter list must match the exported function exactly. C
// linkage keeps the names unmangled, and a wrong parameter list would still link.
JNIEXPORT void JNICALL Java_org_vantor_cpp_GooglePlayInAppBilling_onSuccess(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_org_vantor_cpp_GooglePlayInAppBilling_onCancel(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_org_vantor_rakutencpp_InAppBillingForRakuten_onSuccess(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_org_vantor_rakutencpp_InAppBillingForRakuten_onCancel(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_gps_Gps_onSuccess(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onSuccessImageUpload(JNIEnv*, jclass,
                                                                                                 jstring);
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onFailedImageUpload(JNIEnv*, jclass,
                                                                                                jstring);
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeSetStringForKey(JNIEnv*, jclass, jstring, jstring);
JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeSetFloatForKey(JNIEnv*, jclass, jstring, jfloat);
JNIEXPORT jstring JNICALL Java_jp_zolt_quillmoor_standin_Store_nativeAccountPassword(JNIEnv*, jclass, jint);
}

namespace qmtest {
namespace {

// The JNI struct takes plain char pointers, hence the casts. It keeps the pointers and copies
// nothing, so the strings must outlive the registration; the literals passed here do.
JNINativeMethod native(const char* name, const char* signature, void* fn) {
    return JNINativeMethod{const_cast<char*>(name), const_cast<char*>(signature), fn};
}

// Descriptor and function are matched by hand: "(Ljava/lang/String;F)V" belongs to a function
// taking jstring and jfloat after the JNIEnv* and jclass. The casts to void* stop the compiler
// from noticing a mismatch, and the VM checks only that the Java class declares that name and
// descriptor.
void bindEntryPoints(JNIEnv* env) {
    const char* text = "(Ljava/lang/String;)V";
    registerNatives(env, "org/vantor/cpp/GooglePlayInAppBilling",
                    {native("onSuccess", text, reinterpret_cast<void*>(&Java_org_vantor_cpp_GooglePlayInAppBilling_onSuccess)),
                     native("onCancel", "()V", reinterpret_cast<void*>(&Java_org_vantor_cpp_GooglePlayInAppBilling_onCancel))});
    registerNatives(
        env, "org/vantor/rakutencpp/InAppBillingForRakuten",
        {native("onSuccess", text, reinterpret_cast<void*>(&Java_org_vantor_rakutencpp_InAppBillingForRakuten_onSuccess)),
         native("onCancel", "()V", reinterpret_cast<void*>(&Java_org_vantor_rakutencpp_InAppBillingForRakuten_onCancel))});
    registerNatives(env, "jp/zolt/quillmoor/gps/Gps",
                    {native("onSuccess", text, reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_gps_Gps_onSuccess))});
    registerNatives(
        env, "jp/zolt/quillmoor/util/imageUploader/ImageUploader",
        {native("onSuccessImageUpload", text,
                reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onSuccessImageUpload)),
         native("onFailedImageUpload", text,
                reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onFailedImageUpload))});
    registerNatives(
        env, "jp/zolt/quillmoor/util/saveimage/SaveImageIntoGallery",
        {native("onSuccess", "()V",
                reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess)),
         native("onFailed", "()V",
                reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed))});
    registerNatives(
        env, "org/vantor/cpp/AppActivity",
        {native("nativeSetStringForKey", "(Ljava/lang/String;Ljava/lang/String;)V",
                reinterpret_cast<void*>(&Java_org_vantor_cpp_AppActivity_nativeSetStringForKey)),
         native("nativeSetFloatForKey", "(Ljava/lang/String;F)V",
                reinterpret_cast<void*>(&Java_org_vantor_cpp_AppActivity_nativeSetFloatForKey))});
    registerNatives(env, "jp/zolt/quillmoor/standin/Store",
                    {native("nativeAccountPassword", "(I)Ljava/lang/String;",
                            reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_standin_Store_nativeAccountPassword))});
}

} // namespace

JNIEnv* bridgesEnv() {
    // Set only after the natives are bound, so a call that found no environment leaves it false
    // and the next call tries again. It is a plain bool, without a lock.
    static bool bound = false;
    JNIEnv* env = loadedEnv();
    if (!env) return nullptr;
    if (!bound) {
        bindEntryPoints(env);
        bound = true;
    }
    // Repeated on every call, so the main thread is the one that called last. Deliveries::add()
    // compares against it to fill in onMainThread.
    vantor::MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
    vantor::Director::getInstance();
    QelConsoleUtil::setVisibleLog(true);
    return env;
}

bool runFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // The Java threads answer in their own time: every frame waits on them, bounded by the
    // wall clock alone.
    return qm::test::runFramesUntil(done, qm::test::Frames{1.f / 60.f, 0, [] { return true; }, timeout},
                                    qm::test::gameFrame);
}

// For conditions that other threads fulfil by themselves. Work posted to the main thread needs
// runFramesUntil() instead, because a main thread blocked here runs no frames.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return qm::test::awaitPeer(done, {}, timeout);
}

// Attaching would give a purely native thread a Java name and hide the difference the tests look
// for, so such a thread yields "".
std::string currentJavaThread() {
    vantor::JniThreadAttachment thread;  // never attaches: only looks
    return thread.env() ? javaThreadName(thread.env()) : std::string();
}

// An empty tag matches lines of every tag. The texts keep the order of the capture.
std::vector<std::string> linesOf(const vantor::LogCapture& capture, vantor::LogSink sink, const std::string& tag) {
    std::vector<std::string> out;
    for (const vantor::LogLine& line : capture.lines())
        if (line.sink == sink && (tag.empty() || line.tag == tag)) out.push_back(line.text);
    return out;
}

void Deliveries::add(const std::string& what, const std::string& text) {
    // The thread's name and the main-thread check describe the caller, so they are taken on its
    // own thread, and before the lock so that no JNI work happens while others wait for the mutex.
    Delivery d{what, text, currentJavaThread(), vantor::MainThreadQueue::instance().isMainThread()};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        list_.push_back(std::move(d));
    }
    // Wakes all waiters, since each may want a different count: with one waiting for 1 and another
    // for 3, a single wake-up after the first delivery could go to the one that must keep waiting.
    // The lock is already released, so a woken thread can take it.
    cv_.notify_all();
}

// Gives a copy, so the caller can go through it while other threads keep adding.
std::vector<Delivery> Deliveries::all() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_;
}

size_t Deliveries::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_.size();
}

std::vector<Delivery> Deliveries::waitFor(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The result is not used: after a timeout the list is returned as it stands. With one delivery
    // present and n = 2, the caller gets one entry once the time is up, so callers must check the
    // size. The list can also be longer than n.
    cv_.wait_for(lock, timeout, [&] { return list_.size() >= n; });
    return list_;
}

PurchaseReceiver* PurchaseReceiver::make(Deliveries* javaSide, Deliveries* mainSide) {
    auto* r = new PurchaseReceiver();
    r->init();
    r->javaSide = javaSide;
    r->mainSide = mainSide;
    // Has to come before the receiver is handed to a bridge: received() posts through mainThread_,
    // which is empty until this call. Either Deliveries pointer may be null, which skips that
    // record; otherwise it must outlive the receiver's callbacks.
    r->bindMainThread(r);
    return r;
}

// Keeps the same order as PurchaseReceiver::make(), for the same reason: a location may arrive on
// a Java thread as soon as the receiver is known to the bridge.
LocationReceiver* LocationReceiver::make(Deliveries* javaSide, Deliveries* mainSide) {
    auto* r = new LocationReceiver();
    r->init();
    r->javaSide = javaSide;
    r->mainSide = mainSide;
    r->bindMainThread(r);
    return r;
}

} // namespace qmtest
