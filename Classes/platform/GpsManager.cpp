#include "platform/GpsManager.h"

#include <jni.h>

#include "Tools/QelConsoleUtil.h"
#include "base/Log.h"
#include "platform/BridgeSlots.h"
#include "platform/GpsJni.h"
#include "platform/JavaBridge.h"

namespace {

// Lives to the end of the process (never destroyed): a Java thread may answer while the
// process exits.
DelegateSlot<GpsDelegate>& slot() {
    static auto* delegate = new DelegateSlot<GpsDelegate>();
    return *delegate;
}

} // namespace

GpsDelegate::~GpsDelegate() { GpsManager::removeDelegate(this); }

void GpsManager::setDelegate(GpsDelegate* delegate) { slot().set(delegate); }

void GpsManager::removeDelegate(GpsDelegate* delegate) { slot().withdraw(delegate); }

GpsDelegate* GpsManager::getDelegate() { return slot().get(); }

void GpsManager::requestLocation() {
    vantor::platformLog(QelConsoleUtil::kTag, "GpsManager::requestLocation");
    GpsJni::requestLocationJni();
}

void GpsManager::onSuccess(std::string location) {
    if (!slot().deliver([&](GpsDelegate* d) { d->onSuccess(location); }))
        vantor::platformLog(QelConsoleUtil::kTag, "GpsManager::onSuccess: no delegate");
}

// The location service's answer, on its own thread.
extern "C" JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_gps_Gps_onSuccess(JNIEnv* env, jclass, jstring location) {
    GpsManager::onSuccess(JavaBridge::textOf(env, location));
}
