// The HTTP and socket.io clients talking to the development server, with the
// credential beside the messages: a Basic header on requests, the auth object of the
// socket's connect packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <openssl/evp.h>

#include "SeedData.h"
#include "TestSupport.h"
#include "json11.hpp"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "network/SocketIO.h"
#include "network/SocketIOClient.h"
#include "network/SocketIODelegate.h"

using namespace vantor;

namespace {

// Runs the HTTP and socket.io clients against a running devserver as a seeded user, with the right
// password and then with a wrong one. The fixture takes the server's base URL in SetUp, and paths
// are appended to it directly, so it has to end in a slash. Replies and events reach the test
// while pumpUntil drains the main-thread queue, so a plain blocking wait would not see them. HTTP
// outcomes are read from the JSON that post() returns, socket outcomes from the Recorder given to
// connect.
struct SeedUser {
    std::string id;
    std::string password;
};

SeedUser seedUser(int index) {
    // The qualified name is needed: a bare seedUser(index) would call this function again. The id
    // is a number in the seed data but text in the form body, the header and the auth object.
    const json11::Json u = qm::test::seedUser(index);
    return {std::to_string(u["user_master_id"].int_value()), u["password"].string_value()};
}

std::string basicAuth(const std::string& id, const std::string& password) {
    std::string in = id + ":" + password;
    // Base64 writes 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a closing NUL.
    // For "1:ab", 4 bytes, that is 4 * 2 + 1 = 9; the call returns 8, and the resize below cuts
    // the NUL off.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return "Authorization: Basic " + out;
}

class DevServerClients : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = qm::test::devServerUrl();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty base URL.
        ASSERT_FALSE(base_.empty()) << "the devserver fixture is not up";
    }
    void TearDown() override {
        SocketIO::destroyInstance();
        HttpClient::destroyInstance();
        // Drained after both clients are gone, so that callbacks they left in the queue do not run
        // in the next test.
        MainThreadQueue::instance().drain();
    }

    // Posts a form body with the credential header and waits for the reply.
    json11::Json post(const std::string& path, const std::string& body, const std::string& authHeader) {
        auto* req = new HttpRequest();
        req->setUrl(base_ + path);
        req->setRequestType(HttpRequest::Type::POST);
        req->setRequestData(body.data(), body.size());
        req->setHeaders({authHeader});
        bool done = false;
        std::string reply;
        // done is a flag of its own because an empty reply must end the wait too. A refused
        // credential still has to pass isSucceed(): the refusal is read from error_message in the
        // body, not from a failed request.
        req->setResponseCallback([&](HttpClient*, HttpResponse* r) {
            done = true;
            EXPECT_TRUE(r->isSucceed()) << r->getErrorBuffer();
            reply = r->getResponseDataString();
        });
        HttpClient::getInstance()->send(req);
        req->release();
        EXPECT_TRUE(qmtest::pumpUntil([&] { return done; }));
        std::string err;
        // Text that does not parse gives a null Json, whose members read as null or empty, so the
        // caller's expectations fail without a separate check of err.
        return json11::Json::parse(reply, err);
    }

    std::string base_;
};

// An error without text is stored as "error", so a non-empty error is a sure sign that onError
// ran. Of an event only the name is kept.
struct Recorder : SocketIODelegate {
    std::vector<std::string> events;
    std::string error;
    void onError(SocketIOClient*, const std::string& text) override { error = text.empty() ? "error" : text; }
    void fireEventToScript(SocketIOClient*, const std::string& event, const std::string&) override {
        events.push_back(event);
    }
    bool saw(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

} // namespace

TEST_F(DevServerClients, RequestWithCredentialIsAnsweredAndAWrongOneRefused) {
    SeedUser u = seedUser(0);
    const std::string body = "&user_master_id=" + u.id + "&application_version=1.01&os=android";

    json11::Json ok = post("user/get_profile_simple.php?a=a", body, basicAuth(u.id, u.password));
    EXPECT_TRUE(ok.is_object());
    EXPECT_FALSE(ok["user_name"].string_value().empty());
    EXPECT_TRUE(ok["error_message"].is_null());

    // The appended x makes the password differ from the right one whatever the seed holds, while
    // id and body stay the same.
    json11::Json refused = post("user/get_profile_simple.php?a=a", body, basicAuth(u.id, u.password + "x"));
    EXPECT_FALSE(refused["error_message"].string_value().empty());
    EXPECT_TRUE(refused["user_name"].is_null());
}

TEST_F(DevServerClients, RoomSocketHandshakeWithAuthAndRefusalOfAWrongPassword) {
    SeedUser u = seedUser(1);
    Recorder good;
    SocketIOClient* client = SocketIO::connect(
        base_ + "room", good, "{\"password\": \"" + u.password + "\", \"user_master_id\": \"" + u.id + "\"}");
    ASSERT_NE(client, nullptr);
    // The login is a second step: user_auth goes out once the server has said connection_ok, with
    // the id as the single element of an argument array.
    client->on("connection_ok", [&](SocketIOClient* c, const std::string&) { c->emit("user_auth", "[" + u.id + "]"); });
    client->on("user_auth_ok", [](SocketIOClient*, const std::string&) {});
    // An error ends the wait as well, so a refused handshake fails here at once and not after the
    // long peer deadline.
    ASSERT_TRUE(qmtest::pumpUntil([&] { return good.saw("user_auth_ok") || !good.error.empty(); }));
    EXPECT_TRUE(good.saw("connection_ok"));
    EXPECT_TRUE(good.saw("user_auth_ok"));
    EXPECT_TRUE(good.error.empty()) << good.error;

    SocketIO::reset();
    Recorder bad;
    SocketIO::connect(base_ + "room", bad,
                      "{\"password\": \"wrong\", \"user_master_id\": \"" + u.id + "\"}");
    ASSERT_TRUE(qmtest::pumpUntil([&] { return !bad.error.empty(); }));
    // The wrong password is turned down in the connect step, before the server greets the socket
    // with connection_ok.
    EXPECT_FALSE(bad.saw("connection_ok"));
}
