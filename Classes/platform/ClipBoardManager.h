// The system clipboard: AppActivity.setClipboardText(String) of "org/vantor/cpp/AppActivity"
// by the lookup route (JavaBridge.h).
#pragma once

#include <string>

class ClipBoardManager {
public:
    static void copyToClipBoard(std::string text);

private:
    ClipBoardManager() = delete;
};
