/*
 * Hands a URL to the activity and ignores the route's Result: the returned true says that the call
 * was tried, not that a page opened.
 */
#include "platform/NativeBridge.h"

#include "Tools/QelConsoleUtil.h"
#include "platform/JavaBridge.h"

bool NativeBridge::openURL(const std::string& url) {
    QelConsoleUtil::Log("start Static InterfaceJNI::openURL():[%s]", url.c_str());
    JavaBridge::AttachingLog style;
    style.sink = [](const std::string& line) { QelConsoleUtil::Log("%s", line.c_str()); };
    style.statusBeforeLookup = "Status: %d";
    style.classLine = true;
    JavaBridge::callStaticVoidAttaching(style, "org/vantor/cpp/AppActivity", "onOpenURL", "(Ljava/lang/String;)V",
                                        {url});
    return true;
}
