/*
 * Turns a purchase request into one call on the attaching route and drops the route's Result, so a
 * call that never reached Java shows only in the log.
 */
#include "platform/InAppBillingJni.h"

#include "Tools/QelConsoleUtil.h"
#include "platform/JavaBridge.h"

void InAppBillingJni::purchaseForItemIdJni(const char* productId, int userId) {
    JavaBridge::AttachingLog style;
    style.sink = [](const std::string& line) { QelConsoleUtil::Log("%s", line.c_str()); };
    style.statusBeforeLookup = "Status: %d";
    JavaBridge::callStaticVoidAttaching(style, "org/vantor/cpp/GooglePlayInAppBilling", "inAppBillingStart",
                                        "(Ljava/lang/String;I)V", {JavaArg(productId), JavaArg(userId)});
}
