// Shared fixture of the download suites: the game fixture (fresh director, temporary
// writable path and store) plus the save folder and bounded waits for the workers.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "ClassesTestSupport.h"

namespace downloadstest {

class DownloadsTest : public classestest::GameTest {
public:
    /// The writable path + "Resources/".
    std::string saveFolder() const { return writable() + "Resources/"; }
    /// Writes the stored copy of the resource list.
    void storeList(const std::string& text) { writeFile(saveFolder() + "image_list.txt", text); }

    /// Puts the build's placeholder assets ("init/...") on the search paths.
    static void useShippedAssets() {
        const char* binary = std::getenv("QM_BINARY_DIR");
        vantor::FileUtils::instance().addSearchPath(std::string(binary ? binary : ".") + "/assets");
    }

    /// Polls done every few milliseconds until it holds or timeout has passed.
    static bool waitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

} // namespace downloadstest
