// The Java call that starts a purchase: GooglePlayInAppBilling.inAppBillingStart(String
// productId, int userId) of "org/vantor/cpp/GooglePlayInAppBilling", by the attaching
// route (JavaBridge.h), with its lines in the game's debug log (QelConsoleUtil) and
// "Status: %d" before the class lookup.
#pragma once

class InAppBillingJni {
public:
    static void purchaseForItemIdJni(const char* productId, int userId);

private:
    InAppBillingJni() = delete;
};
