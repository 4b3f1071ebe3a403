/*
 * Sends the location request to Java with its own log style; the call itself returns no location.
 */
#include "platform/GpsJni.h"

#include "base/Log.h"
#include "platform/JavaBridge.h"

void GpsJni::requestLocationJni() {
    JavaBridge::AttachingLog style;
    // The line is an argument to "%s", so a percent sign inside it is printed as text.
    style.sink = [](const std::string& line) { vantor::platformLog(kTag, "%s", line.c_str()); };
    style.statusAfterGetEnv = true;
    style.statusBeforeLookup = "Status 3: %d";
    JavaBridge::callStaticVoidAttaching(style, "jp/zolt/quillmoor/gps/Gps", "GpsStart", "()V");
}
