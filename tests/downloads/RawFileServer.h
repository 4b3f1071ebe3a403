// A tiny HTTP/1.0 file server on 127.0.0.1 for the fetch worker's tests, written on plain
// sockets so that each route controls the bytes on the wire: the status, the declared
// length, how much of the body is sent, and whether the connection then stalls (held
// open, sending nothing, until the server stops) or closes.
#pragma once

#include "Waits.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace downloadstest {

class RawFileServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        /// The Content-Length sent; -1 for the body's own length.
        long declaredLength = -1;
        /// Bytes of the body sent; -1 for all of it.
        long sentLength = -1;
        /// After the bytes sent, hold the connection open without sending more.
        bool stall = false;
        /// Send nothing, not even the status line, until release(path).
        bool held = false;
    };

    RawFileServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~RawFileServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        acceptor_.join();
        for (auto& t : handlers_) t.join();
        ::close(listener_);
    }

    /// Serves path (the request target, e.g. "/files/a.png") as route says.
    void route(const std::string& path, const Route& route) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = route;
    }

    /// Lets a held route answer (now, or as soon as it is requested).
    void release(const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_.push_back(path);
        }
        wake_.notify_all();
    }

    /// Lets every held route answer from now on.
    void releaseAll() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            releaseAll_ = true;
        }
        wake_.notify_all();
    }

    /// "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    /// Every request target received, in arrival order.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    /// Waits until path has been requested (see qm::test::awaitPeer).
    bool waitForRequest(const std::string& path) const {
        return qm::test::awaitPeer([&] {
            for (const auto& r : requests())
                if (r == path) return true;
            return false;
        });
    }

private:
    void acceptLoop() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) return;
            }
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            handlers_.emplace_back([this, connection] { serve(connection); });
        }
    }

    void serve(int connection) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        const size_t start = request.find(' ');
        const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        const std::string target = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);

        Route r;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(target);
            auto it = routes_.find(target);
            if (it != routes_.end()) {
                r = it->second;
                known = true;
            }
        }
        if (!known) {
            r.status = 404;
            r.body = "not here";
        }
        if (r.held) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] {
                return stopping_ || releaseAll_ || std::find(released_.begin(), released_.end(), target) != released_.end();
            });
        }
        const long declared = r.declaredLength < 0 ? static_cast<long>(r.body.size()) : r.declaredLength;
        const size_t sent = r.sentLength < 0 ? r.body.size() : static_cast<size_t>(r.sentLength);
        std::string head = "HTTP/1.0 " + std::to_string(r.status) + " X\r\nContent-Type: application/octet-stream\r\n" +
                           "Content-Length: " + std::to_string(declared) + "\r\nConnection: close\r\n\r\n";
        sendAll(connection, head);
        sendAll(connection, r.body.substr(0, sent));
        if (r.stall) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_; });
        }
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    }

    static void sendAll(int connection, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    int listener_ = -1;
    unsigned short port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
    std::vector<std::string> released_;
    bool releaseAll_ = false;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

} // namespace downloadstest
