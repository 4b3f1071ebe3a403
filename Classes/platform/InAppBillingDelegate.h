// The receiver of a store purchase's result (the purchase screen implements it).
//
// Both operations are called on the store's Java thread (see InAppBillingManager.h); a
// receiver that touches the scene graph hands the work to the main thread
// (MainThreadReceiver.h). A delegate withdraws from the manager's slot when it leaves
// (InAppBillingManager::removeDelegate, from onExit); its destructor withdraws it too, as
// the last line of defence against a result arriving for an object that is gone.
#pragma once

#include <string>

class InAppBillingDelegate {
public:
    virtual ~InAppBillingDelegate();

    /// The purchase went through; text is the purchased item's id as the store reports it.
    virtual void onSuccess(std::string text) { (void)text; }
    /// The player cancelled, or the store refused.
    virtual void onCancel() {}
};
