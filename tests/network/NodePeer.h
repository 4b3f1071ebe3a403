// Runs the tests' Node peer (sio_peer.js) as a child process on a free loopback port.
// Its JSON output lines are collected by a reader thread; commands go to its standard
// input. Every wait has a deadline; the destructor stops the process and reaps it.
#pragma once

#include "../devserver/NodeProcess.h"
#include "../devserver/Waits.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qmtest {

class NodePeer {
public:
    explicit NodePeer(const nlohmann::json& options = nlohmann::json::object()) {
        const char* src = std::getenv("QM_SOURCE_DIR");
        const std::string script = std::string(src ? src : ".") + "/tests/network/sio_peer.js";
        int out = -1;
        if (!qm::test::spawnNode({script, options.dump()}, pid_, stdin_, out)) throw std::runtime_error("cannot start node");
        reader_ = std::thread([this, fd = out] { readLines(fd); });
        nlohmann::json first;
        if (!waitFor([](const nlohmann::json& j) { return j.contains("port"); }, &first))
            throw std::runtime_error("the node peer did not start");
        port_ = first["port"].get<int>();
    }

    ~NodePeer() { stop(); }

    int port() const { return port_; }
    std::string url(const std::string& pathAndQuery = "/", const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
    }

    void command(const nlohmann::json& cmd) {
        std::string line = cmd.dump() + "\n";
        if (stdin_ >= 0 && ::write(stdin_, line.data(), line.size()) < 0) {
        }
    }

    /// Waits for an output line matching pred (already seen lines count too).
    bool waitFor(const std::function<bool(const nlohmann::json&)>& pred, nlohmann::json* found = nullptr,
                 std::chrono::milliseconds deadline = qm::test::kPeerStall) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, deadline, [&] {
            for (const auto& line : lines_)
                if (pred(line)) {
                    if (found) *found = line;
                    return true;
                }
            return false;
        });
    }

    /// Waits until n output lines match pred.
    bool waitForCount(const std::function<bool(const nlohmann::json&)>& pred, size_t n,
                      std::chrono::milliseconds deadline = qm::test::kPeerStall) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, deadline, [&] {
            size_t seen = 0;
            for (const auto& line : lines_) seen += pred(line) ? 1 : 0;
            return seen >= n;
        });
    }

    /// Output lines that match pred.
    std::vector<nlohmann::json> lines(const std::function<bool(const nlohmann::json&)>& pred) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<nlohmann::json> out;
        for (const auto& line : lines_)
            if (pred(line)) out.push_back(line);
        return out;
    }

    /// Ends the process at once (no goodbye to its clients beyond what the OS does).
    void kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        reap();
    }

    void stop() {
        if (stdin_ >= 0) {
            ::close(stdin_);  // the peer exits when its input ends
            stdin_ = -1;
        }
        if (pid_ > 0) {
            for (int i = 0; i < 200 && pid_ > 0; ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
                else std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (pid_ > 0) ::kill(pid_, SIGKILL);
        }
        reap();
    }

private:
    void reap() {
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
    }

    void readLines(int fd) {
        std::string pending;
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                auto parsed = nlohmann::json::parse(pending.substr(0, nl), nullptr, false);
                pending.erase(0, nl + 1);
                if (parsed.is_discarded()) continue;
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(std::move(parsed));
                cv_.notify_all();
            }
        }
        ::close(fd);
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<nlohmann::json> lines_;
};

} // namespace qmtest
