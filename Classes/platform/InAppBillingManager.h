// The store purchase. purchaseForItemId starts it on the Java side; the store build
// answers later, once, on a thread of its own, through the exported native entry points
//     Java_org_vantor_cpp_GooglePlayInAppBilling_onSuccess / _onCancel
//     Java_org_vantor_rakutencpp_InAppBillingForRakuten_onSuccess / _onCancel
// which reach onSuccess / onCancel here. Both store builds share this manager and its one
// delegate slot: the latest setDelegate receives the result.
//
// The delegate is called on the calling (Java) thread, under the slot's lock
// (BridgeSlots.h): a delegate that has withdrawn (removeDelegate) is never called again,
// and a result with no delegate in the slot is dropped after the debug lines.
#pragma once

#include <string>

#include "platform/InAppBillingDelegate.h"

class InAppBillingManager {
public:
    /// Makes delegate the receiver of purchase results (not owned; null empties the slot).
    static void setDelegate(InAppBillingDelegate* delegate);
    /// Empties the slot when it holds delegate (a receiver that leaves).
    static void removeDelegate(InAppBillingDelegate* delegate);
    static InAppBillingDelegate* getDelegate();

    /// Main thread: starts the purchase of productId for the player userId.
    static void purchaseForItemId(std::string productId, int userId);

    /// A result from the store (any thread): to the delegate's operation of the same name.
    static void onSuccess(std::string text);
    static void onCancel();

    /// Not used on this platform.
    static void initInAppBillingForIOS() {}

private:
    InAppBillingManager() = delete;
};
