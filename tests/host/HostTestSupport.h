// Shared pieces of the host tests: a temporary folder and a run of the built
// quillmoor-host as a child process.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "../devserver/Waits.h"

namespace quillmoor::host::test {

/// A folder of its own under the system temp folder, removed at destruction.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

/// What a child process left behind.
struct ProcessResult {
    int exitCode = -1;    // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if one did
    bool timedOut = false;
    std::string out, err;
};

/// How long a child may run before it counts as hung (the peers' stall limit).
inline constexpr int kProcessStallMs = static_cast<int>(std::chrono::milliseconds(qm::test::kPeerStall).count());

/// Runs the built quillmoor-host with args; output is collected in files under dir.
/// signalAfterMs > 0: sends signalNumber once the child printed "headless" (it runs
/// frames then) and that many milliseconds passed. Killed when it has not ended after
/// timeoutMs (kProcessStallMs by default).
ProcessResult runHostProcess(const std::vector<std::string>& args, const std::string& dir, int timeoutMs = kProcessStallMs,
                             int signalNumber = 0, int signalAfterMs = 0);

/// Paths of the files in dir, sorted.
std::vector<std::string> filesIn(const std::string& dir);

} // namespace quillmoor::host::test
