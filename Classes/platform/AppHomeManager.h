// Unpacking a downloaded zip archive: Unzip.unzip(String destinationFolder, String
// archivePath) of "jp/zolt/quillmoor/util/Unzip" by the lookup route (JavaBridge.h). The
// Java side unpacks on the calling thread and has closed the archive when the call
// returns, so the caller may delete it at once.
//
// The Java side refuses an archive that is broken or holds an entry that would land
// outside the destination (an absolute name, a ".." segment) by throwing. The exception
// is cleared and logged here, and the call reports false, as it does when the Java method
// cannot be found: the archive was not (completely) unpacked.
#pragma once

#include <string>

class AppHomeManager {
public:
    /// True when the whole archive was unpacked into destinationFolder.
    static bool unzip(const std::string& destinationFolder, const std::string& archivePath);
    /// Always "": no screen uses it.
    static std::string getAppHome() { return std::string(); }

private:
    AppHomeManager() = delete;
};
