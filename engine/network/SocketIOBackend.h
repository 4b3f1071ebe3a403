// The seam behind SocketIO: what actually carries a client's connection.
//
// The service keeps the clients, their handlers and the delegates on the main thread;
// a backend carries the connections and reports through a SocketIOReporter, from any
// thread. Reports travel through the MainThreadQueue and reach a client only while it
// is open, so a backend need not know about clients that were closed. The real backend
// speaks Socket.IO v5 over WebSocket (WebSocketIOBackend); tests install
// FakeSocketIOBackend. Game code never sees which one runs.
#pragma once

#include <memory>
#include <string>

namespace vantor {

class SocketIOClient;

/// A backend's way to report on one client. Copyable, usable from any thread.
class SocketIOReporter {
public:
    SocketIOReporter() = default;
    /// The namespace accepted the connection.
    void connected() const;
    /// An inbound event with the JSON text of its first argument ("" for none).
    void event(std::string name, std::string data) const;
    /// The connection ended after it had connected.
    void closed() const;
    /// The connection failed (or never connected); text says why.
    void failed(std::string text) const;
    /// The client reported on, or null once it is gone. Main thread only.
    SocketIOClient* client() const;

private:
    friend class SocketIO;
    explicit SocketIOReporter(std::weak_ptr<SocketIOClient> client) : client_(std::move(client)) {}
    std::weak_ptr<SocketIOClient> client_;
};

class SocketIOBackend {
public:
    virtual ~SocketIOBackend() = default;
    /// Opens client's connection (to client->getUrl(), with client->getAuth()). Main thread.
    virtual void open(SocketIOClient* client, const SocketIOReporter& reporter) = 0;
    /// Sends an event; payload is checked JSON text or "" (no argument). Main thread.
    virtual void emit(SocketIOClient* client, const std::string& event, const std::string& payload) = 0;
    /// Ends client's connection politely and forgets it; no more reports are wanted.
    /// Called once per client, also after it reported its end, and also for a client
    /// that was never opened (which the backend ignores). Main thread.
    virtual void close(SocketIOClient* client) = 0;
    /// The service was reset: its registered clients are forgotten, connections go on.
    virtual void onReset() {}
};

} // namespace vantor
