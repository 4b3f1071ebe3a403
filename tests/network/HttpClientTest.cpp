// The shared HTTP client against loopback handlers started by the tests themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "base/MainThreadQueue.h"
#include "base/Ref.h"
#include "network/HttpClient.h"

using namespace vantor;
using qmtest::LoopbackHttpServer;
using qmtest::pumpUntil;

namespace {

// A reply target that records what it was handed.
class Receiver : public Ref {
public:
    // Copies out what the tests check, so the values can be read after the response is gone. The
    // call count lets a test prove that exactly one reply came, and the thread id shows where the
    // callback ran.
    void onReply(HttpClient* client, HttpResponse* response) {
        ++calls;
        sawClient = client;
        succeeded = response->isSucceed();
        status = response->getResponseCode();
        body = response->getResponseData();
        error = response->getErrorBuffer();
        tag = response->getHttpRequest()->getTag();
        thread = std::this_thread::get_id();
    }
    int calls = 0;
    HttpClient* sawClient = nullptr;
    bool succeeded = false;
    // Starts at -1 because a failed transfer reports 0; a status of 0 therefore proves that a
    // reply was really recorded.
    long status = -1;
    std::vector<char> body;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

// Covers every byte value once and then adds four more, 260 bytes in all, so a body cut at a zero
// byte or changed as text would not compare equal.
std::string binaryBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // The explicit length is needed: the literal begins with a zero byte, and without the 4 the
    // string would be built empty.
    bytes += std::string("\0\0\xff\xd8", 4);
    return bytes;
}

LoopbackHttpServer::Reply route(const LoopbackHttpServer::Request& r) {
    using Action = LoopbackHttpServer::Action;
    // Routes on the path alone, so "/ok?a=a" is answered like "/ok". Without a '?', find gives
    // npos and substr keeps the whole target.
    const std::string path = r.target.substr(0, r.target.find('?'));
    if (path == "/ok") return {200, "hello", Action::Reply};
    if (path == "/missing") return {404, "not here", Action::Reply};
    if (path == "/created") return {201, "made", Action::Reply};
    if (path == "/error") return {500, "oops", Action::Reply};
    if (path == "/binary") return {200, binaryBytes(), Action::Reply};
    if (path == "/empty") return {200, "", Action::Reply};
    // The 200 given with Stall and Reset never reaches a receiver; the tests for both expect
    // status 0.
    if (path == "/stall") return {200, "", Action::Stall};
    if (path == "/reset") return {200, "", Action::Reset};
    return {404, "", Action::Reply};
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadQueue::instance().clear();
        // Makes the test's own thread the main one, since it is the thread that drains the queue
        // and the one replies are expected on.
        MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
        HttpClient::destroyInstance();
        // Taken once the old client and its requests are gone; TearDown compares against it.
        baseline = Ref::liveCount();
    }
    void TearDown() override {
        // Destroying the client first joins its worker, so no new reply can be queued behind the
        // drain. The server is a fixture member and is still running at this point.
        HttpClient::destroyInstance();
        MainThreadQueue::instance().drain();
        MainThreadQueue::instance().clear();
        EXPECT_EQ(Ref::liveCount(), baseline) << "a request, response or target leaked";
    }

    // Sends one request with a fresh receiver; the request itself is let go at once.
    Receiver* send(const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET,
                   const std::string& body = "", const std::string& tag = "") {
        // The caller owns the returned receiver and has to release it, or the live count in
        // TearDown will not match. The request holds a reference of its own until the reply is
        // delivered or dropped, so releasing early is allowed.
        auto* receiver = new Receiver();
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        request->setRequestData(body);
        request->setTag(tag);
        request->setResponseCallback(receiver, &Receiver::onReply);
        HttpClient::getInstance()->send(request);
        request->release();
        return receiver;
    }

    // Each test has its own fixture object and so its own server, which means requests() lists
    // only what that test sent.
    LoopbackHttpServer server{route};
    size_t baseline = 0;
};

// A failed status still delivers its body: "/missing" gives success false, status 404 and the text
// "not here". Failure by status is thus told apart from a transport failure, which has status 0
// and an error text.
TEST_F(HttpClientTest, RepliesCarryStatusBodyAndTheSuccessRule) {
    struct Case {
        const char* path;
        bool success;
        long status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/ok", true, 200, "hello"},
        {"/missing", false, 404, "not here"},
        {"/created", false, 201, "made"},  // only 200 counts as success
        {"/error", false, 500, "oops"},
        {"/binary", true, 200, binaryBytes()},
        {"/empty", true, 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The path doubles as the tag, which shows that the reply leads back to the request that
        // caused it.
        Receiver* r = send(server.url(c.path), HttpRequest::Type::GET, "", c.path);
        ASSERT_TRUE(pumpUntil([&] { return r->calls > 0; }));
        EXPECT_EQ(r->calls, 1);
        EXPECT_EQ(r->sawClient, HttpClient::getInstance());
        EXPECT_EQ(r->succeeded, c.success);
        EXPECT_EQ(r->status, c.status);
        // The body is rebuilt from its iterators and not from a C string, so the zero bytes of the
        // binary case are compared too.
        EXPECT_EQ(std::string(r->body.begin(), r->body.end()), c.body);
        EXPECT_EQ(r->error, "") << "a completed transfer has no error text";
        EXPECT_EQ(r->tag, c.path);
        r->release();
    }
}

TEST_F(HttpClientTest, PostSendsTheFormBodyAndHeaders) {
    auto* receiver = new Receiver();
    // Built by hand because the fixture's send() sets no headers.
    auto* request = new HttpRequest();
    request->setUrl(server.url("/ok?a=a"));
    request->setRequestType(HttpRequest::Type::POST);
    const std::string body = "&user_master_id=12&name=%E3%81%82&application_version=1.01&os=android";
    request->setRequestData(body);
    request->setHeaders({"Authorization: Basic MTI6cHc="});
    request->setResponseCallback(receiver, &Receiver::onReply);
    HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return receiver->calls > 0; }));
    EXPECT_TRUE(receiver->succeeded);

    // A GET carries no body, whatever the request holds.
    Receiver* get = send(server.url("/ok"), HttpRequest::Type::GET, "ignored");
    ASSERT_TRUE(pumpUntil([&] { return get->calls > 0; }));

    // The POST was answered before the GET was sent, so the order of the two entries is fixed.
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/ok?a=a");
    EXPECT_EQ(seen[0].body, body);
    // The test sets no content type, so this is what a POST gets by default. Header names are
    // looked up in lower case although the request spelled "Authorization" with a capital.
    EXPECT_EQ(seen[0].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].headers["authorization"], "Basic MTI6cHc=");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].body, "");
    receiver->release();
    get->release();
}

TEST_F(HttpClientTest, TransportFailuresGiveOneFailedReply) {
    struct Case {
        const char* name;
        std::string url;
    };
    // Three ways to fail before any status arrives: nothing listens on the port, the server drops
    // the connection, and the URL's scheme is unknown.
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(qmtest::closedPort()) + "/ok"},
        {"reset", server.url("/reset")},
        {"bad url", "nothing://here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver* r = send(c.url);
        ASSERT_TRUE(pumpUntil([&] { return r->calls > 0; }));
        // Keeps the queue running a little after the first reply, so that a second one would be
        // counted.
        qmtest::pumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(r->calls, 1);
        EXPECT_FALSE(r->succeeded);
        EXPECT_EQ(r->status, 0);
        EXPECT_FALSE(r->error.empty());
        EXPECT_TRUE(r->body.empty());
        r->release();
    }
}

TEST_F(HttpClientTest, StalledHandlerTimesOutWithinTheReadTimeout) {
    // Set before sending, because a request uses the time-outs in force when it is sent. One
    // second keeps the test short.
    HttpClient::getInstance()->setTimeoutForRead(1);
    auto start = std::chrono::steady_clock::now();
    Receiver* r = send(server.url("/stall"));
    ASSERT_TRUE(pumpUntil([&] { return r->calls > 0; }));
    // The lower bound below is 900 ms rather than the full second, which leaves some room for
    // timer rounding.
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The stalled reply never comes: the request ends at the second it was given, not at the
    // default read time-out (however slow the machine, it ends long before that).
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(HttpClient::kDefaultReadTimeout));
    EXPECT_FALSE(r->succeeded);
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
    r->release();
}

TEST_F(HttpClientTest, SeveralRequestsAreInFlightAtOnce) {
    // The stalled request does not hold up the one sent after it.
    Receiver* stalled = send(server.url("/stall"));
    Receiver* quick = send(server.url("/ok"));
    ASSERT_TRUE(pumpUntil([&] { return quick->calls > 0; }));
    EXPECT_TRUE(quick->succeeded);
    EXPECT_EQ(stalled->calls, 0);
    // The delivered request no longer counts, so the one left is the stalled request.
    EXPECT_EQ(HttpClient::getInstance()->inFlightCount(), 1u);
    // This request is still in flight and keeps the receiver alive; both go when TearDown destroys
    // the client.
    stalled->release();
    quick->release();
}

TEST_F(HttpClientTest, RepliesArriveOnTheMainThreadOnlyWhenTheQueueDrains) {
    Receiver* r = send(server.url("/ok"));
    // The worker has finished once its reply waits in the queue; nothing ran yet.
    ASSERT_TRUE(qmtest::waitUntil([] { return MainThreadQueue::instance().pending() > 0; }));
    // The wait above only watches the queue. Using pumpUntil there would have delivered the reply
    // and hidden what is checked here.
    EXPECT_EQ(r->calls, 0);
    MainThreadQueue::instance().drain();
    EXPECT_EQ(r->calls, 1);
    EXPECT_EQ(r->thread, std::this_thread::get_id());
    qmtest::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(r->calls, 1) << "exactly one reply per request";
    r->release();
}

TEST_F(HttpClientTest, RequestKeepsItsTargetAliveUntilDelivery) {
    auto* receiver = new Receiver();
    WeakRef<Receiver> weak(receiver);
    auto* request = new HttpRequest();
    request->setUrl(server.url("/ok"));
    bool ranOnLiveTarget = false;
    // A lambda takes the place of onReply so that the target's life can be checked during the
    // callback itself. It captures a raw pointer, which holds only because the request keeps the
    // target.
    request->setResponseCallback(receiver, [&, receiver](HttpClient*, HttpResponse* response) {
        ranOnLiveTarget = weak.alive() && response->isSucceed();
        receiver->calls++;
    });
    HttpClient::getInstance()->send(request);
    request->release();
    receiver->release();  // the owner lets go before the reply
    EXPECT_TRUE(weak.alive());
    // Also stops when the target has died, so a target freed too early fails the next check at
    // once instead of waiting for the pump to give up.
    ASSERT_TRUE(pumpUntil([&] { return ranOnLiveTarget || !weak.alive(); }));
    EXPECT_TRUE(ranOnLiveTarget);
    EXPECT_FALSE(weak.alive()) << "the target is freed once its reply has been delivered";
}

TEST_F(HttpClientTest, DestroyingTheClientJoinsTheWorkerAndDropsRequestsInFlight) {
    auto* receiver = new Receiver();
    WeakRef<Receiver> weak(receiver);
    auto* request = new HttpRequest();
    request->setUrl(server.url("/stall"));
    request->setResponseCallback(receiver, &Receiver::onReply);
    HttpClient::getInstance()->send(request);
    request->release();
    receiver->release();
    // Waits until the server has seen the request, so the client is destroyed with a transfer
    // truly under way and not one that has yet to start.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !server.requests().empty(); }));

    auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    // It does not sit out the stalled request, which would end only at the read time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(HttpClient::kDefaultReadTimeout));
    EXPECT_FALSE(weak.alive()) << "the dropped request let go of its target";
    // Gives a late reply the chance to show itself; none may come, as the receiver it would call
    // is already freed.
    qmtest::pumpFor(std::chrono::milliseconds(50));

    // A fresh client works and starts from the documented defaults.
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), HttpClient::kDefaultConnectTimeout);
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), HttpClient::kDefaultReadTimeout);
    Receiver* again = send(server.url("/ok"));
    ASSERT_TRUE(pumpUntil([&] { return again->calls > 0; }));
    EXPECT_TRUE(again->succeeded);
    again->release();
}

}  // namespace
