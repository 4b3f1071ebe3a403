// The receiver of the current location (the profile popup and the friend-request list
// implement it).
//
// onSuccess is called on the location service's Java thread (see GpsManager.h); a
// receiver that touches the scene graph hands the work to the main thread
// (MainThreadReceiver.h). A delegate withdraws from the manager's slot when it leaves
// (GpsManager::removeDelegate, from onExit); its destructor withdraws it too.
#pragma once

#include <string>

class GpsDelegate {
public:
    virtual ~GpsDelegate();

    /// The location, as one text, unchanged from the Java side.
    virtual void onSuccess(std::string location) { (void)location; }
    /// No result ever reaches it; part of the interface.
    virtual void onCancel() {}
};
