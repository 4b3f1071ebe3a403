// The fake socket.io backend: what it records, and reports fired through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/MainThreadQueue.h"
#include "network/FakeSocketIOBackend.h"
#include "network/SocketIO.h"

using namespace vantor;

namespace {

// Turns each report into one line of text paired with the client it came from, so a single list
// shows the order of reports across several connections. Clients report to it after connect() has
// returned, so it has to outlive them.
class Log : public SocketIODelegate {
public:
    void onConnect(SocketIOClient* c) override { add(c, "connect"); }
    void onMessage(SocketIOClient* c, const std::string& d) override { add(c, "message " + d); }
    void onClose(SocketIOClient* c) override { add(c, "close"); }
    void onError(SocketIOClient* c, const std::string& t) override { add(c, "error " + t); }
    void fireEventToScript(SocketIOClient* c, const std::string& e, const std::string& d) override {
        add(c, "fire " + e + " " + d);
    }
    void add(SocketIOClient* c, const std::string& what) { lines.push_back({c, what}); }
    std::vector<std::pair<SocketIOClient*, std::string>> lines;
};

class FakeSocketIOBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadQueue::instance().clear();
        SocketIO::destroyInstance();
        fake = FakeSocketIOBackend::install();
    }
    void TearDown() override {
        // The clients go before the fixture's log member is destroyed, as they may still be
        // registered to report to it.
        SocketIO::destroyInstance();
        MainThreadQueue::instance().clear();
    }
    // Fired reports wait in the main-thread queue, so a test sees nothing in its log until it
    // calls this.
    static void drain() { MainThreadQueue::instance().drain(); }
    FakeSocketIOBackend* fake = nullptr;
    Log log;
};

TEST_F(FakeSocketIOBackendTest, RecordsConnectsHandlersAndEmits) {
    const std::string auth = R"({"user_master_id": "7", "password": "pw"})";
    SocketIOClient* c = SocketIO::connect("http://room:3001/", log, auth);
    ASSERT_EQ(fake->lastClient(), c);
    EXPECT_EQ(fake->url(c), "http://room:3001/");
    EXPECT_EQ(fake->auth(c), auth);
    c->on("talk", [](SocketIOClient*, const std::string&) {});
    c->on("connection_ok", [](SocketIOClient*, const std::string&) {});
    c->on("talk", [](SocketIOClient*, const std::string&) {});
    // "talk" was registered twice but is listed once, and the names come back sorted rather than
    // in the order of registration.
    EXPECT_EQ(fake->handlerNames(c), (std::vector<std::string>{"connection_ok", "talk"}));

    c->emit("user_auth", "[7]");
    c->emit("broken", "{oops");  // the client's own check drops it, as on the wire
    c->emit("close_socket", "[]");
    // Two of the three emits remain, in the order they were made; the malformed payload leaves no
    // gap or placeholder.
    EXPECT_EQ(fake->emits(c), (std::vector<FakeSocketIOBackend::Emit>{{"user_auth", "[7]"}, {"close_socket", "[]"}}));
}

TEST_F(FakeSocketIOBackendTest, FiredReportsArriveThroughTheQueueWhileTheClientIsOpen) {
    SocketIOClient* c = SocketIO::connect("http://room:3001/", log);
    std::vector<std::string> handled;
    // An event with a handler reaches both the handler and the delegate's fireEventToScript, which
    // is why "{}" is expected in handled and in the log.
    c->on("connection_ok", [&](SocketIOClient*, const std::string& d) { handled.push_back(d); });
    fake->fireConnect(c);
    fake->fireEvent(c, "connection_ok", "{}");
    // The event named "message" arrives through onMessage instead of fireEventToScript, and its
    // payload keeps the JSON quotes.
    fake->fireEvent(c, "message", R"("hi")");
    EXPECT_TRUE(log.lines.empty()) << "nothing before the queue drains";
    drain();
    std::vector<std::pair<SocketIOClient*, std::string>> expected = {
        {c, "connect"}, {c, "fire connection_ok {}"}, {c, R"(message "hi")"}};
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(handled, std::vector<std::string>{"{}"});

    // An error ends the client. The event fired right after it is dropped even though both were
    // queued before the same drain, so handled stays at one entry.
    fake->fireError(c, "refused");
    fake->fireEvent(c, "connection_ok", "late");  // after the end: not delivered
    drain();
    EXPECT_EQ(log.lines.back(), std::make_pair(c, std::string("error refused")));
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_TRUE(fake->closed(c));
}

TEST_F(FakeSocketIOBackendTest, ResetCountsAndLetsGoClientsThatStillReport) {
    SocketIOClient* a = SocketIO::connect("http://area:3002/", log);
    // Connecting again to a registered URL gives the same client and opens no new connection. That
    // is why connectCount() is 2 further down after three connect calls: one for a and one for b.
    EXPECT_EQ(SocketIO::connect("http://area:3002/", log), a);
    // The reset makes the URL free again, so the next connect creates a new client, while a stays
    // open and can still report its own close.
    SocketIO::reset();
    EXPECT_EQ(fake->resetCount(), 1);
    SocketIOClient* b = SocketIO::connect("http://area:3002/", log);
    EXPECT_NE(b, a);
    EXPECT_EQ(fake->connectCount(), 2u);
    EXPECT_FALSE(fake->closed(a)) << "a reset does not cut the let-go connection";

    fake->fireClose(a);
    fake->fireConnect(b);
    drain();
    std::vector<std::pair<SocketIOClient*, std::string>> expected = {{a, "close"}, {b, "connect"}};
    EXPECT_EQ(log.lines, expected);

    // A second connect to a registered URL hands back its client, now reporting to
    // the newest delegate.
    Log other;
    EXPECT_EQ(SocketIO::connect("http://area:3002/", other), b);
    fake->fireEvent(b, "talk", "[1]");
    drain();
    // The event goes to the newest delegate alone; log still holds just the two lines from before,
    // as checked below.
    EXPECT_EQ(other.lines, (std::vector<std::pair<SocketIOClient*, std::string>>{{b, "fire talk [1]"}}));

    // close() ends the client without an onClose report, and the event fired afterwards is dropped
    // too, so neither log grows.
    SocketIO::close(b);
    fake->fireEvent(b, "talk", "{}");
    drain();
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(other.lines.size(), 1u) << "a closed client reports nothing";

    // disconnect() reports onClose, unless close() follows it.
    SocketIOClient* d = SocketIO::connect("http://area:3002/", other);
    // A different URL is needed here, since the same one would hand back d instead of a second
    // client.
    SocketIOClient* e = SocketIO::connect("http://room:3001/", other);
    d->disconnect();
    e->disconnect();
    // This comes before the drain, so the close report that disconnect() would have given for e
    // never arrives. The other log grows from one line to two, and the new line belongs to d.
    SocketIO::close(e);
    drain();
    EXPECT_EQ(other.lines.back(), std::make_pair(d, std::string("close")));
    EXPECT_EQ(other.lines.size(), 2u);
    EXPECT_TRUE(fake->closed(d));
    EXPECT_TRUE(fake->closed(b));
}

}  // namespace
