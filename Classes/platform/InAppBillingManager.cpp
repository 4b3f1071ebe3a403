/*
 * Carries a purchase request out to Java and brings the answer back to one delegate. The request
 * passes through InAppBillingJni and gives the caller no result. The answer enters later through
 * one of the exported functions, is logged, and goes through the slot on the same thread. The
 * delegate has to be in the slot before the purchase starts, or a quick answer finds it empty and
 * is dropped.
 */
#include "platform/InAppBillingManager.h"

#include <jni.h>

#include "Tools/QelConsoleUtil.h"
#include "base/Log.h"
#include "platform/BridgeSlots.h"
#include "platform/InAppBillingJni.h"
#include "platform/JavaBridge.h"

namespace {

// Lives to the end of the process (never destroyed): a Java thread may answer while the
// process exits.
DelegateSlot<InAppBillingDelegate>& slot() {
    static auto* delegate = new DelegateSlot<InAppBillingDelegate>();
    return *delegate;
}

// The manager's debug lines: the platform log under the engine's tag.
constexpr const char* kTag = QelConsoleUtil::kTag;

} // namespace

// A delegate that dies while in the slot takes itself out. One that has already been replaced
// leaves the newer receiver in place, because withdraw compares the pointer.
InAppBillingDelegate::~InAppBillingDelegate() { InAppBillingManager::removeDelegate(this); }

void InAppBillingManager::setDelegate(InAppBillingDelegate* delegate) { slot().set(delegate); }

void InAppBillingManager::removeDelegate(InAppBillingDelegate* delegate) { slot().withdraw(delegate); }

InAppBillingDelegate* InAppBillingManager::getDelegate() { return slot().get(); }

void InAppBillingManager::purchaseForItemId(std::string productId, int userId) {
    vantor::platformLog(kTag, "InAppBillingManager::purchaseForItemId product_id:%s user_id:%d", productId.c_str(),
                        userId);
    InAppBillingJni::purchaseForItemIdJni(productId.c_str(), userId);
}

void InAppBillingManager::onSuccess(std::string text) {
    vantor::platformLog(kTag, "InAppBillingManager::onSuccess:%s", text.c_str());
    // The lambda can hold text by reference because it runs before deliver returns; a false result
    // means that no delegate was there.
    if (!slot().deliver([&](InAppBillingDelegate* d) { d->onSuccess(text); }))
        vantor::platformLog(kTag, "InAppBillingManager::onSuccess: no delegate");
}

void InAppBillingManager::onCancel() {
    vantor::platformLog(kTag, "InAppBillingManager::onCancel");
    if (!slot().deliver([](InAppBillingDelegate* d) { d->onCancel(); }))
        vantor::platformLog(kTag, "InAppBillingManager::onCancel: no delegate");
}

// The store builds' answers, on their own threads.
extern "C" {

JNIEXPORT void JNICALL Java_org_vantor_cpp_GooglePlayInAppBilling_onSuccess(JNIEnv* env, jclass, jstring text) {
    // The text is converted before it goes on, because the jstring is a local reference that ends
    // when this native returns.
    InAppBillingManager::onSuccess(JavaBridge::textOf(env, text));
}

JNIEXPORT void JNICALL Java_org_vantor_cpp_GooglePlayInAppBilling_onCancel(JNIEnv*, jclass) {
    InAppBillingManager::onCancel();
}

JNIEXPORT void JNICALL Java_org_vantor_rakutencpp_InAppBillingForRakuten_onSuccess(JNIEnv* env, jclass,
                                                                                    jstring text) {
    InAppBillingManager::onSuccess(JavaBridge::textOf(env, text));
}

JNIEXPORT void JNICALL Java_org_vantor_rakutencpp_InAppBillingForRakuten_onCancel(JNIEnv*, jclass) {
    InAppBillingManager::onCancel();
}

} // extern "C"
