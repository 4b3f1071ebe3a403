// A game test against the shared development server: its base URL, and a fresh HTTP client
// and request queue that no earlier test's requests can answer into, let go again afterwards.
// Include it from suites with tests/classes on their include path.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ClassesTestSupport.h"
#include "DevServer.h"
#include "GameWaits.h"
#include "net/HttpConnectNew.h"
#include "network/HttpClient.h"

namespace classestest {

class DevServerClientTest : public GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        base = qm::test::devServerUrl();
        ASSERT_FALSE(base.empty()) << "the devserver fixture is not up";
        dropRequests();
    }
    void TearDown() override {
        dropRequests();
        GameTest::TearDown();
    }

    /// Frames of 5 ms of game time until pred holds, at most 10 s of game time while nothing
    /// is under way at the server (see qm::test::runGameUntil).
    bool runUntil(const std::function<bool()>& pred) { return qm::test::runGameUntil(pred, 10, kFrame); }

    static constexpr float kFrame = 0.005f;
    std::string base;

private:
    static void dropRequests() {
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
    }
};

} // namespace classestest
