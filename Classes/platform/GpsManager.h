// The current location. requestLocation asks the Java side; the location service answers
// later, once, on a thread of its own, through the exported native entry point
// Java_jp_zolt_quillmoor_gps_Gps_onSuccess, which reaches onSuccess here.
//
// The delegate is called on the calling (Java) thread, under the slot's lock
// (BridgeSlots.h): a delegate that has withdrawn (removeDelegate) is never called again,
// and a location with no delegate in the slot is dropped.
#pragma once

#include <string>

#include "platform/GpsDelegate.h"

class GpsManager {
public:
    /// Makes delegate the receiver of locations (not owned; null empties the slot).
    static void setDelegate(GpsDelegate* delegate);
    /// Empties the slot when it holds delegate (a receiver that leaves).
    static void removeDelegate(GpsDelegate* delegate);
    static GpsDelegate* getDelegate();

    /// Main thread: asks the Java side for the current location.
    static void requestLocation();

    /// The location from the Java side (any thread): to the delegate, unchanged.
    static void onSuccess(std::string location);

private:
    GpsManager() = delete;
};
