// Helpers shared by the network tests: pumping the main-thread queue with a deadline.
#pragma once

#include <boost/asio.hpp>

#include <chrono>
#include <functional>
#include <thread>

#include "base/MainThreadQueue.h"

namespace qmtest {

/// Drains the main-thread queue until pred() holds or the deadline passes.
/// Returns whether pred() held.
inline bool pumpUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds deadline = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        vantor::MainThreadQueue::instance().drain();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

/// Waits (without draining) until pred() holds or the deadline passes.
inline bool waitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds deadline = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// A port on loopback that nothing listens on.
inline unsigned short closedPort() {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    unsigned short port = a.local_endpoint().port();
    a.close();
    return port;
}

/// Drains for a while, for checks that something does not happen.
inline void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

} // namespace qmtest
