// The socket.io client against the tests' Node peer (the npm socket.io server, or a
// bare WebSocket peer for frames a real server never sends).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "NodePeer.h"
#include "TestSupport.h"
#include "base/MainThreadQueue.h"
#include "base/Log.h"
#include "network/SocketIO.h"
#include "network/SocketIOProtocol.h"
#include "network/WebSocketIOBackend.h"

using namespace vantor;
using nlohmann::json;
using qmtest::NodePeer;
using qmtest::pumpUntil;

namespace {

// The ping window a client keeps when the peer says nothing of its own: what a client that
// ignored the peer's numbers, or waited on a live peer, would sit out.
const auto kDefaultPingWindow = std::chrono::milliseconds(sio::OpenInfo{}.pingInterval + sio::OpenInfo{}.pingTimeout);

// One thing a client told its delegate or a handler.
struct Report {
    std::string kind;  // connect, message, close, error, fire, handler
    SocketIOClient* client;
    std::string name;  // event name (fire, handler)
    std::string data;  // data text or error text
};

// Writes what clients report into one vector in order of arrival, so tests can check order across
// kinds as well as counts. The vector has no lock: callbacks must arrive on the test's thread,
// which is why waiting here means pumping the queue.
class Recorder : public SocketIODelegate {
public:
    void onConnect(SocketIOClient* c) override { reports.push_back({"connect", c, "", ""}); }
    void onMessage(SocketIOClient* c, const std::string& d) override { reports.push_back({"message", c, "", d}); }
    void onClose(SocketIOClient* c) override { reports.push_back({"close", c, "", ""}); }
    void onError(SocketIOClient* c, const std::string& t) override { reports.push_back({"error", c, "", t}); }
    void fireEventToScript(SocketIOClient* c, const std::string& e, const std::string& d) override {
        reports.push_back({"fire", c, e, d});
    }

    /// Registers a handler on client that records into the same log.
    void listen(SocketIOClient* client, const std::string& event) {
        // The handler keeps a pointer to this recorder, so the recorder must outlive the client's
        // use of the handler. A later listen for the same event replaces this one instead of
        // recording twice.
        client->on(event, [this, event](SocketIOClient* c, const std::string& d) { reports.push_back({"handler", c, event, d}); });
    }
    // A null client or an empty name acts as a wildcard: of("close") gives the closes of every
    // client, of("close", a) those of a alone.
    std::vector<Report> of(const std::string& kind, SocketIOClient* client = nullptr, const std::string& name = "") const {
        std::vector<Report> out;
        for (const auto& r : reports)
            if (r.kind == kind && (!client || r.client == client) && (name.empty() || r.name == name)) out.push_back(r);
        return out;
    }
    size_t count(const std::string& kind, SocketIOClient* client = nullptr, const std::string& name = "") const {
        return of(kind, client, name).size();
    }
    /// Pumps the main-thread queue until `kind` has been reported n times.
    bool waitFor(const std::string& kind, SocketIOClient* client = nullptr, const std::string& name = "", size_t n = 1,
                 std::chrono::milliseconds deadline = qm::test::kPeerStall) {
        // Counts from the last time reports was cleared, not from this call, so a report that is
        // already there satisfies the wait at once. To wait for a second echo, pass n = 2.
        return pumpUntil([&] { return count(kind, client, name) >= n; }, deadline);
    }

    std::vector<Report> reports;
};

// The peer's output lines are never dropped, so n is a total over the peer's life: after one
// disconnect has been seen, the next one needs n = 2.
bool peerSawDisconnect(NodePeer& peer, size_t n = 1) {
    return peer.waitForCount([](const json& j) { return j.contains("disconnect"); }, n);
}

class SocketIOClientTest : public ::testing::Test {
protected:
    // The queue and the service are shared by the whole process, so leftovers of an earlier test
    // are removed first. The current thread is made the main thread because it is the one that
    // pumps.
    void SetUp() override {
        MainThreadQueue::instance().clear();
        MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
        SocketIO::destroyInstance();
    }
    // The service goes first, so that whatever its end puts in the queue is drained here, while
    // rec still exists, and cannot leak into the next test.
    void TearDown() override {
        SocketIO::destroyInstance();
        MainThreadQueue::instance().drain();
        MainThreadQueue::instance().clear();
    }

    // Connects and waits for onConnect.
    SocketIOClient* connected(const std::string& url, const std::string& auth = "") {
        // The handlers are added after connect() but before the queue is pumped, so a "welcome"
        // that the server sends right after accepting is not missed. The expectation is not fatal:
        // the client is returned even when the wait fails.
        SocketIOClient* c = SocketIO::connect(url, rec, auth);
        rec.listen(c, "welcome");
        rec.listen(c, "echo");
        EXPECT_TRUE(rec.waitFor("connect", c)) << url;
        return c;
    }

    Recorder rec;
};

TEST_F(SocketIOClientTest, HandshakeSendsTheAuthToTheNamespaceOfTheUrlPath) {
    struct Case {
        std::string path;
        std::string auth;
        std::string nsp;
        json echoedAuth;
        json query;
    };
    // In the last case the path "/room?room=7" must split in two: the namespace is "/room" and the
    // peer sees the query value "7". In the second, an empty path means namespace "/" and an empty
    // auth reaches the server as an empty object.
    const std::vector<Case> cases = {
        {"/secure", R"({"user_master_id": "12345", "password": "pw"})", "/secure",
         {{"user_master_id", "12345"}, {"password", "pw"}}, nullptr},
        {"", "", "/", json::object(), nullptr},
        {"/room?room=7", R"({"k": [1, 2]})", "/room", {{"k", {1, 2}}}, "7"},
    };
    NodePeer peer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this, front() below would still be the connect of the previous case.
        rec.reports.clear();
        SocketIOClient* client = connected(peer.url(c.path), c.auth);
        ASSERT_TRUE(rec.waitFor("handler", client, "welcome"));
        EXPECT_TRUE(client->isConnected());
        EXPECT_EQ(client->getAuth(), c.auth);
        auto welcome = json::parse(rec.of("handler", client, "welcome")[0].data);
        EXPECT_EQ(welcome["nsp"], c.nsp);
        EXPECT_EQ(welcome["auth"], c.echoedAuth);
        // The connect is reported before the namespace's first event.
        EXPECT_EQ(rec.reports.front().kind, "connect");
        json seen;
        // One peer serves all the cases and its old lines count as well. The match is unambiguous
        // because each case uses a different namespace.
        ASSERT_TRUE(peer.waitFor([&](const json& j) { return j.value("connection", "") == c.nsp; }, &seen));
        EXPECT_EQ(seen["query"], c.query);
        SocketIO::close(client);
    }
}

TEST_F(SocketIOClientTest, EventsRoundTripWithTheirArgumentTextUnchanged) {
    NodePeer peer;
    SocketIOClient* c = connected(peer.url("/"));
    // Key order, Japanese text, emoji and number spelling come back exactly as sent.
    const std::string payload = R"({"b":1,"a":"こんにちは、世界 🌸","n":[1.5,-2,{"z":null}],"s":"\"]}"})";
    c->emit("echo", payload);
    ASSERT_TRUE(rec.waitFor("handler", c, "echo"));
    // Compares text, not parsed JSON: a client that parsed and dumped the payload could sort "b"
    // and "a" or respell a number, and a JSON comparison would not notice. The string s holds an
    // escaped quote followed by ]} to catch a scan for the argument's end that ignores strings.
    EXPECT_EQ(rec.of("handler", c, "echo")[0].data, payload);
    auto fired = rec.of("fire", c, "echo");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].data, payload);

    // Inbound shapes: no argument gives "", only the first of several arguments is
    // handed on, and the "message" event goes to onMessage.
    rec.listen(c, "empty");
    rec.listen(c, "pair");
    c->emit("no_args", "");
    c->emit("two_args", "{}");
    c->emit("send_message", R"({"m":"やあ"})");
    ASSERT_TRUE(rec.waitFor("message", c));
    ASSERT_TRUE(rec.waitFor("handler", c, "pair"));
    ASSERT_TRUE(rec.waitFor("handler", c, "empty"));
    EXPECT_EQ(rec.of("handler", c, "empty")[0].data, "");
    EXPECT_EQ(rec.of("handler", c, "pair")[0].data, R"({"first":true})");
    EXPECT_EQ(rec.of("message", c)[0].data, R"({"m":"やあ"})");
    // A "message" event takes the onMessage path in place of the generic one, so it must not be
    // reported through both.
    EXPECT_EQ(rec.count("fire", c, "message"), 0u);
}

TEST_F(SocketIOClientTest, EmitSendsThePayloadAsTheSingleJsonArgument) {
    NodePeer peer;
    SocketIOClient* c = connected(peer.url("/"));
    rec.listen(c, "kinds");
    struct Case {
        std::string payload;
        json expected;  // what the server saw
    };
    // The payload is one argument even when it is an array: "[12345, \"pw\"]" arrives as count 1
    // with an array value, not as two arguments. "[]" is still one argument, whose first element
    // is undefined, while an empty payload sends no argument at all, so count is 0.
    const std::vector<Case> cases = {
        {"[12345]", {{"count", 1}, {"kind", "array"}, {"first", "number"}, {"value", {12345}}}},
        {R"([12345, "pw"])", {{"count", 1}, {"kind", "array"}, {"first", "number"}, {"value", {12345, "pw"}}}},
        {R"({"talk_group_id": 3})", {{"count", 1}, {"kind", "object"}, {"first", nullptr}, {"value", {{"talk_group_id", 3}}}}},
        {"[]", {{"count", 1}, {"kind", "array"}, {"first", "undefined"}, {"value", json::array()}}},
        {"", {{"count", 0}, {"kind", "undefined"}, {"first", nullptr}, {"value", nullptr}}},
    };
    for (const auto& k : cases) {
        // Sent before each good payload, so that a leaked one would also shift the replies and
        // break the comparison by index below.
        c->emit("kinds", "{not json");  // dropped, never reaches the server
        c->emit("kinds", k.payload);
    }
    ASSERT_TRUE(rec.waitFor("handler", c, "kinds", cases.size()));
    // Gives surplus replies time to arrive. The wait above ends at the fifth reply and would not
    // see a sixth.
    qmtest::pumpFor(std::chrono::milliseconds(100));
    auto replies = rec.of("handler", c, "kinds");
    ASSERT_EQ(replies.size(), cases.size()) << "payloads that are not JSON are not sent";
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(json::parse(replies[i].data), cases[i].expected) << cases[i].payload;
}

TEST_F(SocketIOClientTest, ReservedEventNamesAreRefusedLocally) {
    NodePeer peer;
    SocketIOClient* c = connected(peer.url("/"));
    LogCapture log;
    const char* const reserved[] = {"connect",       "connect_error", "disconnect",
                                    "disconnecting", "newListener",   "removeListener"};
    for (const char* name : reserved) c->emit(name, R"("forged")");
    // Names that only look like them are ordinary events.
    for (const char* name : {"Connect", "disconnected", "connect_ok"}) c->emit(name, "[]");
    // Serves as a fence: events keep their order, so once this echo is back the server has
    // received whatever was sent before it.
    c->emit("echo", "[1]");
    ASSERT_TRUE(rec.waitFor("handler", c, "echo"));
    for (const char* name : reserved) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(log.contains(std::string("SocketIOClient: emit of \"") + name + "\" refused: the name is reserved"));
    }
    // Searches the log for the bare name, so the look-alikes must not be part of a refused name.
    // "disconnected" does not occur in "disconnect", whereas a shorter name such as "connect"
    // would be found.
    for (const char* name : {"Connect", "disconnected", "connect_ok"}) EXPECT_FALSE(log.contains(name)) << name;
    // The peer took none of them for the connection's own events.
    qmtest::pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(peer.lines([](const json& j) { return j.contains("disconnect"); }).empty());
    EXPECT_TRUE(c->isConnected());
    EXPECT_EQ(rec.count("close") + rec.count("error"), 0u);
}

TEST_F(SocketIOClientTest, SeveralEventsKeepTheirOrderBothWays) {
    NodePeer peer;
    // Calls connect() directly because connected() would wait for the namespace to accept, and the
    // emits below have to come before that.
    SocketIOClient* c = SocketIO::connect(peer.url("/"), rec);
    rec.listen(c, "echo");
    rec.listen(c, "seq");
    // Emits made before the namespace accepts are held and sent in order.
    for (int i = 0; i < 20; ++i) c->emit("echo", json{{"i", i}}.dump());
    c->emit("burst", R"({"count": 200})");
    ASSERT_TRUE(rec.waitFor("handler", c, "seq", 200));
    ASSERT_TRUE(rec.waitFor("handler", c, "echo", 20));
    auto echoes = rec.of("handler", c, "echo");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(echoes[i].data, (json{{"i", i}}.dump()));
    auto seq = rec.of("handler", c, "seq");
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seq[i].data, (json{{"i", i}}.dump()));
    // The delegate hears of every event just before its handler runs.
    EXPECT_EQ(rec.reports[0].kind, "connect");
    for (size_t i = 0; i < rec.reports.size(); ++i) {
        if (rec.reports[i].kind != "handler") continue;
        // Guards the i - 1 below, which would wrap around for an unsigned zero.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(rec.reports[i - 1].kind, "fire");
        EXPECT_EQ(rec.reports[i - 1].name, rec.reports[i].name);
        EXPECT_EQ(rec.reports[i - 1].data, rec.reports[i].data);
    }
}

TEST_F(SocketIOClientTest, HandlerRegisteredAgainReplacesTheFirst) {
    NodePeer peer;
    SocketIOClient* c = connected(peer.url("/"));
    std::vector<std::string> calls;
    c->on("echo", [&](SocketIOClient*, const std::string& d) { calls.push_back("first " + d); });
    c->on("echo", [&](SocketIOClient*, const std::string& d) { calls.push_back("second " + d); });
    c->emit("echo", "[1]");
    ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    qmtest::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, std::vector<std::string>{"second [1]"});
    // connected() had already registered "welcome" and "echo", so "echo" has been registered three
    // times by now and still appears once. The expected list is in name order, not in order of
    // registration.
    EXPECT_EQ(c->getHandlerNames(), (std::vector<std::string>{"echo", "welcome"}));
}

TEST_F(SocketIOClientTest, ConnectionsThatCannotBeMadeReportOnError) {
    NodePeer peer;
    struct Case {
        const char* name;
        std::string url;
        std::string auth;
        std::string errorContains;
    };
    // The cases fail at different stages: the TCP connect, the server's check of the credential,
    // and the client's own check of auth and URL. "[1]" is valid JSON, yet it is refused because
    // auth has to be an object.
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(qmtest::closedPort()) + "/", "", "connect"},
        {"bad credential", peer.url("/secure"), R"({"user_master_id": "12345", "password": "wrong"})", "bad credential"},
        {"no credential", peer.url("/secure"), "", "bad credential"},
        {"auth not an object", peer.url("/"), "[1]", "auth"},
        {"not a socket URL", "ftp://127.0.0.1/", "", "URL"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        rec.reports.clear();
        SocketIOClient* c = SocketIO::connect(k.url, rec, k.auth);
        ASSERT_TRUE(rec.waitFor("error", c));
        // The handle is good for the rest of the frame that reported its end.
        EXPECT_FALSE(c->isOpen());
        c->emit("echo", "{}");  // dropped, not a crash
        // Leaves time for a second report, so that the counts below show one error and nothing
        // else. An attempt that never connected ends in onError, not in onClose.
        qmtest::pumpFor(std::chrono::milliseconds(50));
        EXPECT_NE(rec.of("error", c)[0].data.find(k.errorContains), std::string::npos) << rec.of("error", c)[0].data;
        EXPECT_EQ(rec.count("connect"), 0u);
        EXPECT_EQ(rec.count("close"), 0u);
        EXPECT_EQ(rec.count("error"), 1u);
    }
}

TEST_F(SocketIOClientTest, ServerGoingAwayReportsOnClose) {
    struct Case {
        const char* name;
        std::function<void(NodePeer&, SocketIOClient*)> end;
    };
    const std::vector<Case> cases = {
        {"server disconnects the socket", [](NodePeer&, SocketIOClient* c) { c->emit("kick", "{}"); }},
        {"server shuts down", [](NodePeer& p, SocketIOClient*) { p.command({{"cmd", "shutdown"}}); }},
        {"server process dies", [](NodePeer& p, SocketIOClient*) { p.kill(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        rec.reports.clear();
        // Each case gets its own peer, since two of them end the server and the next case could
        // not connect to it.
        NodePeer peer;
        SocketIOClient* c = connected(peer.url("/"));
        k.end(peer, c);
        ASSERT_TRUE(rec.waitFor("close", c));
        EXPECT_FALSE(c->isOpen());
        qmtest::pumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(rec.count("close"), 1u);
        // Once onConnect has been reported, the loss of the connection is an onClose even when the
        // process was killed, never an onError.
        EXPECT_EQ(rec.count("error"), 0u);
    }
}

TEST_F(SocketIOClientTest, CallerReconnectsAfterAClose) {
    NodePeer peer;
    SocketIOClient* first = connected(peer.url("/"));
    first->emit("kick", "{}");
    ASSERT_TRUE(rec.waitFor("close", first));
    // A finished client is no longer registered: the same URL opens a new connection.
    SocketIOClient* second = connected(peer.url("/"));
    second->emit("echo", R"(["again"])");
    ASSERT_TRUE(rec.waitFor("handler", second, "echo"));
    EXPECT_EQ(rec.of("handler", second, "echo")[0].data, R"(["again"])");
    // Counted at the server: two connection lines show that the second connect() really opened a
    // new connection and did not hand back the finished client.
    EXPECT_EQ(peer.lines([](const json& j) { return j.contains("connection"); }).size(), 2u);
}

TEST_F(SocketIOClientTest, ResetForgetsClientsButLeavesTheirConnectionsLive) {
    NodePeer peer;
    const std::string url = peer.url("/");
    SocketIOClient* a = connected(url);
    EXPECT_EQ(SocketIO::connect(url, rec), a) << "a registered URL gives its open client";

    SocketIO::reset();
    SocketIOClient* b = connected(url);
    ASSERT_NE(b, a) << "after a reset the same URL opens a fresh connection";
    // The open count covers a as well: reset() removes the URL's registration, not the client.
    EXPECT_EQ(SocketIO::getInstance()->openClientCount(), 2u);
    rec.listen(a, "news");
    rec.listen(b, "news");

    // The let-go client goes on: it receives, sends, and reports with its own handle.
    b->emit("broadcast", R"({"n":1})");
    ASSERT_TRUE(rec.waitFor("handler", a, "news"));
    ASSERT_TRUE(rec.waitFor("handler", b, "news"));
    a->emit("echo", R"({"from":"a"})");
    ASSERT_TRUE(rec.waitFor("handler", a, "echo"));
    EXPECT_EQ(rec.of("handler", a, "echo")[0].data, R"({"from":"a"})");

    a->emit("kick", "{}");
    ASSERT_TRUE(rec.waitFor("close", a));
    EXPECT_EQ(rec.of("close")[0].client, a);
    EXPECT_TRUE(b->isConnected()) << "the other connection is untouched";
    b->emit("echo", R"({"from":"b"})");
    ASSERT_TRUE(rec.waitFor("handler", b, "echo"));
    EXPECT_EQ(rec.count("close", b), 0u);
}

TEST_F(SocketIOClientTest, CloseEndsAConnectionWithoutCallbacksAndDisconnectReportsOnClose) {
    NodePeer peer;
    SocketIOClient* closed = connected(peer.url("/"));
    SocketIOClient* other = connected(peer.url("/room"));
    rec.listen(closed, "news");
    SocketIO::close(closed);
    // Waiting for the peer to see the disconnect fixes the order: the "news" below is emitted
    // after the client has left, so a report of it could not be blamed on an event already under
    // way.
    ASSERT_TRUE(peerSawDisconnect(peer));
    EXPECT_EQ(peer.lines([](const json& j) { return j.contains("disconnect"); })[0]["reason"], "client namespace disconnect");
    peer.command({{"cmd", "emit"}, {"event", "news"}, {"args", {1}}});

    other->disconnect();
    ASSERT_TRUE(rec.waitFor("close", other));
    // The disconnect of the first client is still among the peer's lines, so the second one makes
    // the total 2.
    ASSERT_TRUE(peerSawDisconnect(peer, 2));
    qmtest::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rec.count("close"), 1u);
    EXPECT_EQ(rec.count("handler", closed, "news"), 0u);
    // close() is silent towards the delegate, while disconnect() reports. The single close counted
    // above therefore belongs to the other client.
    EXPECT_EQ(rec.count("close", closed), 0u);
    EXPECT_EQ(SocketIO::getInstance()->openClientCount(), 0u);
}

TEST_F(SocketIOClientTest, MalformedFramesCloseTheConnectionCleanly) {
    struct Case {
        const char* name;
        json raw;
    };
    // A frame starts with the engine.io type, and after a 4 (message) comes the socket.io type, so
    // "42" opens an event. "4x" thus fails at the second layer and "9" at the first. The last case
    // sends no open packet and puts an event where it should have been.
    const std::vector<Case> cases = {
        {"event not an array", {{"frames", {"42{}"}}}},
        {"event name not a string", {{"frames", {"42[1]"}}}},
        {"broken JSON", {{"frames", {"42[\"x\","}}}},
        {"unknown socket.io type", {{"frames", {"4x"}}}},
        {"unknown engine.io type", {{"frames", {"9"}}}},
        {"empty frame", {{"frames", {""}}}},
        {"second open packet", {{"frames", {"0{\"sid\":\"again\"}"}}}},
        {"bad open packet", {{"open", "0not json"}}},
        {"message before open", {{"open", nullptr}, {"beforeConnect", {"42[\"x\"]"}}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        rec.reports.clear();
        NodePeer peer(json{{"raw", k.raw}});
        SocketIOClient* c = SocketIO::connect(peer.url("/"), rec);
        ASSERT_TRUE(rec.waitFor("error", c));
        EXPECT_NE(rec.of("error", c)[0].data.find("malformed"), std::string::npos) << rec.of("error", c)[0].data;
        json closed;
        ASSERT_TRUE(peer.waitFor([](const json& j) { return j.contains("closed"); }, &closed));
        EXPECT_EQ(closed["closed"], 1002) << "a WebSocket close with the protocol-error code";
        // A protocol error is reported through onError alone, although it is the client that
        // closes the connection.
        EXPECT_EQ(rec.count("close"), 0u);
    }
}

TEST_F(SocketIOClientTest, PingsAreAnsweredAndASilentServerCountsAsGone) {
    {
        // A real server pinging every 100 ms drops clients that miss a pong for 200 ms.
        NodePeer peer(json{{"pingInterval", 100}, {"pingTimeout", 200}});
        SocketIOClient* c = connected(peer.url("/"));
        // Spans about twelve ping intervals. A client that did not answer would be dropped after
        // roughly 300 ms (100 until the ping, 200 for the missing pong), well inside this time.
        qmtest::pumpFor(std::chrono::milliseconds(1200));
        EXPECT_TRUE(c->isConnected());
        EXPECT_TRUE(peer.lines([](const json& j) { return j.contains("disconnect"); }).empty());
        c->emit("echo", "[1]");
        ASSERT_TRUE(rec.waitFor("handler", c, "echo"));
    }
    {
        // A peer that pings with data once and then falls silent.
        rec.reports.clear();
        NodePeer peer(json{{"raw", {{"pingInterval", 200}, {"pingTimeout", 200}, {"frames", {"2"}}}}});
        SocketIOClient* c = SocketIO::connect(peer.url("/"), rec);
        ASSERT_TRUE(rec.waitFor("connect", c));
        // "3" is the engine.io pong that answers the "2" the peer sent. The clock starts after it,
        // so the time measured is the peer's silence and not the connection set-up.
        ASSERT_TRUE(peer.waitFor([](const json& j) { return j.value("received", "") == "3"; }));
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(rec.waitFor("close", c));
        // Closed by the peer's own window (0.4 s), not by the default one (45 s) that a
        // client deaf to the peer's numbers would wait out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kDefaultPingWindow / 2);
        EXPECT_EQ(rec.count("error"), 0u);
    }
}

TEST_F(SocketIOClientTest, SecureUrlsUseTlsWithTheCertificateChecked) {
    const std::string dir = std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/network/tls/";
    NodePeer peer(json{{"tls", {{"key", dir + "server.key"}, {"cert", dir + "server.pem"}}}});
    // The two URLs cover both secure schemes, and the peer once by address and once by host name.
    const std::string wss = "wss://127.0.0.1:" + std::to_string(peer.port()) + "/";
    const std::string https = "https://localhost:" + std::to_string(peer.port()) + "/room";

    // Not trusted by the system's store: refused.
    setenv("SSL_CERT_FILE", (dir + "server.key").c_str(), 1);  // a file with no certificate
    SocketIOClient* refused = SocketIO::connect(wss, rec);
    ASSERT_TRUE(rec.waitFor("error", refused));
    EXPECT_EQ(rec.count("connect"), 0u);

    // Trusted through the test CA: both forms connect and carry events.
    setenv("SSL_CERT_FILE", (dir + "test-ca.pem").c_str(), 1);
    for (const auto& url : {wss, https}) {
        SCOPED_TRACE(url);
        SocketIOClient* c = connected(url);
        c->emit("echo", R"({"tls":"はい"})");
        ASSERT_TRUE(rec.waitFor("handler", c, "echo"));
        EXPECT_EQ(rec.of("handler", c, "echo")[0].data, R"({"tls":"はい"})");
    }
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow.
    unsetenv("SSL_CERT_FILE");
}

// A server that takes the connection but never answers the WebSocket handshake: the
// connection waits the whole open time-out, not a shorter limit of the handshake's own.
TEST_F(SocketIOClientTest, ASilentHandshakeFailsAtTheOpenTimeout) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor acceptor(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    // Declared outside the thread so that the accepted socket stays open until the test ends.
    // Closed any earlier, it would make the connection fail at once instead of running into the
    // time-out.
    boost::asio::ip::tcp::socket held(ioc);
    std::thread server([&] {
        boost::system::error_code ec;
        acceptor.accept(held, ec);  // then holds the line without a word
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/";
    const auto start = std::chrono::steady_clock::now();
    SocketIOClient* c = SocketIO::connect(url, rec);
    const auto limit = std::chrono::seconds(WebSocketIOBackend::kOpenTimeoutSeconds);
    // Waits five seconds past the limit, so a late time-out is still seen. The result is kept and
    // asserted after the join, because a failed assertion returns from the test and destroying a
    // thread that is still joinable terminates the program.
    const bool failed = rec.waitFor("error", c, "", 1, limit + std::chrono::seconds(5));
    const auto waited = std::chrono::steady_clock::now() - start;
    server.join();
    ASSERT_TRUE(failed);
    // The lower bound catches a shorter limit in the handshake itself. The half second allows for
    // timers that do not start at the same moment or fire slightly early.
    EXPECT_GE(waited, limit - std::chrono::milliseconds(500));
    EXPECT_EQ(rec.of("error", c)[0].data, "connect timed out");
}

TEST_F(SocketIOClientTest, DestroyingTheServiceClosesEverythingQuietly) {
    NodePeer peer;
    connected(peer.url("/"));
    connected(peer.url("/room"));
    auto start = std::chrono::steady_clock::now();
    SocketIO::destroyInstance();
    // The live peers would keep the connections open: the service closes them itself, long
    // before the peers' first ping (25 s) that a waiting close would sit out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDefaultPingWindow / 2);
    // Both disconnects must reach the peer, which shows that the connections were ended and not
    // merely forgotten by the service.
    ASSERT_TRUE(peerSawDisconnect(peer, 2));
    qmtest::pumpFor(std::chrono::milliseconds(50));
    // Pumping after the service is gone would bring out callbacks left in the queue. None may
    // reach the delegate.
    EXPECT_EQ(rec.count("close") + rec.count("error"), 0u);
}

}  // namespace
