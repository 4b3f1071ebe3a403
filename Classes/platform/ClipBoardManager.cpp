/*
 * Passes the text to a static Java method; a failed call is not reported to the caller.
 */
#include "platform/ClipBoardManager.h"

#include "platform/JavaBridge.h"

void ClipBoardManager::copyToClipBoard(std::string text) {
    JavaBridge::callStaticVoid("org/vantor/cpp/AppActivity", "setClipboardText", "(Ljava/lang/String;)V", {text});
}
