// Helpers shared by the network tests: pumping the main-thread queue while a peer answers.
#pragma once

#include <boost/asio.hpp>

#include <chrono>
#include <functional>

#include "../devserver/Waits.h"
#include "base/MainThreadQueue.h"

namespace qmtest {

/// Drains the main-thread queue until pred() holds; false when the peer left it undone for
/// the deadline (a stall of minutes unless the case times a timeout of its own).
inline bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = qm::test::kPeerStall) {
    return qm::test::awaitPeer(pred, [] { vantor::MainThreadQueue::instance().drain(); }, deadline);
}

/// Waits (without draining) until pred() holds; false when it stalled for the deadline.
inline bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = qm::test::kPeerStall) {
    return qm::test::awaitPeer(pred, {}, deadline);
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
    qm::test::quietFor(span, [] { vantor::MainThreadQueue::instance().drain(); });
}

} // namespace qmtest
