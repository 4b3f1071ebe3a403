// Attribution events: the static methods of the same name of
// "org/vantor/cpp/AppsFlyerTrackEvent" by the lookup route (JavaBridge.h).
#pragma once

#include <string>

class AppsFlyerJni {
public:
    static void eventTrakingLogin();
    static void eventTrakingTutorialCompletion();
    /// price as a 32-bit int.
    static void eventTrakingPurchase(std::string productId, int price);

private:
    AppsFlyerJni() = delete;
};
