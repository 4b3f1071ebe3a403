// Opening a URL outside the app (the browser, the store page): AppActivity.onOpenURL(String)
// of "org/vantor/cpp/AppActivity" by the attaching route (JavaBridge.h), so any thread may
// call it. Its lines go to the game's debug log (QelConsoleUtil): first
// "start Static InterfaceJNI::openURL():[%s]" with the URL, "Status: %d" before the class
// lookup and "jClass " after it, besides the route's own.
#pragma once

#include <string>

class NativeBridge {
public:
    /// Always true.
    static bool openURL(const std::string& url);

private:
    NativeBridge() = delete;
};
