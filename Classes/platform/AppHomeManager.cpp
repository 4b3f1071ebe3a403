/*
 * Hands an archive path and a destination to the Java unpacker and reduces the bridge's result to
 * a bool, logging both paths when it fails.
 */
#include "platform/AppHomeManager.h"

#include "base/Log.h"
#include "platform/JavaBridge.h"

bool AppHomeManager::unzip(const std::string& destinationFolder, const std::string& archivePath) {
    JavaBridge::Result result = JavaBridge::callStaticVoid("jp/zolt/quillmoor/util/Unzip", "unzip",
                                                           "(Ljava/lang/String;Ljava/lang/String;)V",
                                                           {destinationFolder, archivePath});
    // Any result other than Called counts as failure, whatever the reason.
    if (result == JavaBridge::Result::Called) return true;
    vantor::log("AppHomeManager::unzip: %s was not unpacked into %s", archivePath.c_str(), destinationFolder.c_str());
    return false;
}
