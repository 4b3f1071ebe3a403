/*
 * Starts the host binary with its output sent to two files, polls until it ends, and turns the
 * wait status and the files into a ProcessResult. The same output file is read during the run to
 * learn when the child is ready for a signal. The caller supplies the folder, normally a TempDir,
 * which has to outlive the call because the output is written there.
 */
#include "HostTestSupport.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quillmoor::host::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "qm-host-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. On failure
    // it returns null, and the destructor then has nothing to remove.
    char* made = mkdtemp(tmpl.data());
    path = made ? made : "";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which matters in a
    // destructor.
    if (!path.empty()) fs::remove_all(path, ec);
}

namespace {

// A file that cannot be opened reads as empty text, so polling before the child has written
// anything is harmless.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ProcessResult runHostProcess(const std::vector<std::string>& args, const std::string& dir, int timeoutMs,
                             int signalNumber, int signalAfterMs) {
    const std::string outPath = dir + "/host.out", errPath = dir + "/host.err";
    std::vector<std::string> argv = {QM_HOST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ProcessResult result;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // No child exists here, so there is nothing to wait for; exitCode stays -1.
    if (spawned != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }

    std::chrono::steady_clock::time_point runningSince{};
    bool signalled = false;
    int status = 0;
    const bool exited = qm::test::awaitPeer(
        [&] { return waitpid(pid, &status, WNOHANG) == pid; },
        [&] {
            // signalNumber decides whether a signal is sent, and signalled limits it to one.
            if (!signalNumber || signalled) return;
            // A zero time point means "headless" has not been seen yet. The delay counts from the
            // first sighting, not from the spawn, so a slow start does not use it up.
            if (runningSince == std::chrono::steady_clock::time_point{} &&
                readFile(outPath).find("headless") != std::string::npos)
                runningSince = std::chrono::steady_clock::now();
            if (runningSince != std::chrono::steady_clock::time_point{} &&
                std::chrono::steady_clock::now() - runningSince >= std::chrono::milliseconds(signalAfterMs)) {
                kill(pid, signalNumber);
                signalled = true;
            }
        },
        std::chrono::milliseconds(timeoutMs));
    if (!exited) {
        kill(pid, SIGKILL);
        // Waits without WNOHANG, so the killed child is reaped and status is filled before it is
        // decoded below.
        waitpid(pid, &status, 0);
        result.timedOut = true;
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that does not exist sets ec and gives an empty list. Iteration order is
    // unspecified, hence the sort; zero-padded frame numbers then come out in frame order.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace quillmoor::host::test
