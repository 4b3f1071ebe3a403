// A stand-in for the network behind SocketIO, for tests.
//
//   auto* fake = FakeSocketIOBackend::install();   // behind SocketIO::connect
//   ... game code connects, registers handlers, emits ...
//   SocketIOClient* c = fake->lastClient();
//   fake->fireConnect(c);
//   fake->fireEvent(c, "connection_ok", "{}");
//   MainThreadQueue::instance().drain();            // reports arrive like real ones
//   EXPECT_EQ(fake->emits(c).back().event, "user_auth");
//
// Nothing goes on the wire. Each connect is recorded (URL, auth); a test fires
// connect, close, error and inbound events on any client, also on one the game let go,
// and reads what was emitted on it (event and payload text, after the client's own
// checks), the names it has handlers for, whether it was closed, and how often the
// service was reset. Fired reports travel through the MainThreadQueue exactly as real
// ones do and reach a client only while it is open. Owned by the service;
// SocketIO::destroyInstance() removes it. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "network/SocketIOBackend.h"

namespace vantor {

class FakeSocketIOBackend : public SocketIOBackend {
public:
    struct Emit {
        std::string event;
        std::string payload;
        bool operator==(const Emit& o) const { return event == o.event && payload == o.payload; }
    };

    /// Installs a new fake behind the service and returns it.
    static FakeSocketIOBackend* install();

    void open(SocketIOClient* client, const SocketIOReporter& reporter) override;
    void emit(SocketIOClient* client, const std::string& event, const std::string& payload) override;
    void close(SocketIOClient* client) override;
    void onReset() override { ++resets_; }

    /// Every client opened, oldest first (handles of finished clients may be stale:
    /// use them only to ask and fire, never to call the client).
    std::vector<SocketIOClient*> clients() const;
    /// The newest client opened, or null.
    SocketIOClient* lastClient() const;
    size_t connectCount() const { return records_.size(); }
    std::string url(SocketIOClient* client) const;
    std::string auth(SocketIOClient* client) const;
    std::vector<Emit> emits(SocketIOClient* client) const;
    /// The client's handler names, sorted (empty once the client is gone).
    std::vector<std::string> handlerNames(SocketIOClient* client) const;
    /// True once the service ended the client's connection (close, disconnect, its end).
    bool closed(SocketIOClient* client) const;
    int resetCount() const { return resets_; }

    void fireConnect(SocketIOClient* client);
    void fireEvent(SocketIOClient* client, const std::string& event, const std::string& data);
    void fireClose(SocketIOClient* client);
    void fireError(SocketIOClient* client, const std::string& text);

private:
    struct Record {
        SocketIOClient* client = nullptr;
        std::string url;
        std::string auth;
        SocketIOReporter reporter;
        std::vector<Emit> emits;
        bool closed = false;
    };
    Record* find(SocketIOClient* client);
    const Record* find(SocketIOClient* client) const;
    std::vector<Record> records_;
    int resets_ = 0;
};

} // namespace vantor
