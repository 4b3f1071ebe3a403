/*
 * Forwards three attribution events to static Java methods and ignores the bridge's result, so
 * callers never learn whether a call went through.
 */
#include "platform/AppsFlyerJni.h"

#include "platform/JavaBridge.h"

namespace {
constexpr const char* kClass = "org/vantor/cpp/AppsFlyerTrackEvent";
}

void AppsFlyerJni::eventTrakingLogin() { JavaBridge::callStaticVoid(kClass, "eventTrakingLogin", "()V"); }

void AppsFlyerJni::eventTrakingTutorialCompletion() {
    JavaBridge::callStaticVoid(kClass, "eventTrakingTutorialCompletion", "()V");
}

void AppsFlyerJni::eventTrakingPurchase(std::string productId, int price) {
    JavaBridge::callStaticVoid(kClass, "eventTrakingPurchase", "(Ljava/lang/String;I)V", {productId, price});
}
