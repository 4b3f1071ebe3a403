// Shared fixture of the request, popup and socket suites: the game-library fixture with
// the engine's fake HTTP service installed, an empty request queue and a stored account.
#pragma once

#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/SaveData.h"
#include "net/HttpConnectNew.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"

namespace requeststest {

/// A plain ref-counted owner of requests.
class Owner : public vantor::Ref {
public:
    Owner() = default;
};

class RequestsTest : public classestest::GameTest {
public:
    static constexpr const char* kUserId = "12345";
    static constexpr const char* kPassword = "hK3vQ9wLm2Tz";

    void SetUp() override {
        GameTest::SetUp();
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        http = vantor::FakeHttpBackend::install();
        SaveData::saveString("user_master_id", kUserId);
        SaveData::saveString("password", kPassword);
    }
    void TearDown() override {
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        GameTest::TearDown();
    }

    /// Runs one frame (replies, timers, actions, the pool).
    void frame(float dt = 1.0f / 60) { director()->mainLoop(dt); }
    /// Runs frames of dt for seconds.
    void advance(float seconds, float dt = 1.0f / 60) {
        const int n = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) frame(dt);
    }

    /// "Authorization: Basic " + Base64("12345:hK3vQ9wLm2Tz").
    static std::string expectedHeader() { return "Authorization: Basic MTIzNDU6aEszdlE5d0xtMlR6"; }

    vantor::FakeHttpBackend* http = nullptr;
};

} // namespace requeststest
