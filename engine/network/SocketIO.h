// The socket.io service: opens and keeps the game's socket.io connections.
//
//   SocketIOClient* c = SocketIO::connect("http://host:3001/", *this,
//                                         R"({"user_master_id": "12", "password": "pw"})");
//   c->on("connection_ok", [](SocketIOClient* c, const std::string& data) { ... });
//   c->emit("user_auth", "[12]");
//
// The URL (ws://, wss://, http:// or https://) names the server and, by its path, the
// namespace ("/" when the path is empty); the Engine.IO path is always "/socket.io/"
// and the URL's query goes along with the handshake. auth is an optional JSON object
// text sent in the namespace's connect packet; text that is not a JSON object makes
// the connect fail with onError. The connection is Socket.IO v5 over Engine.IO v4,
// WebSocket from the start (no polling), with TLS for wss/https (certificates and the
// host name verified against the system's trust store). Open time-out: 20 s until the
// namespace accepts. The client answers the server's pings; a server that stops pinging
// for its ping interval plus its ping timeout is taken as gone (onClose).
//
// Registration and reset: connect() registers the client under its URL, and a second
// connect() to a URL whose client is still open returns that same client (its delegate
// replaced by the new one; the auth of the first connect stays). A client that finished
// is no longer registered. reset() forgets every registered client, so the next
// connect() to any URL opens a fresh connection; it does not cut connections, because
// the other socket of the game may still be using its own: a client let go this way
// goes on connecting, delivering events and reporting its end, each with its own
// handle, until it finishes or close() ends it. close(client) ends a connection without
// any further callback (and unregisters it).
//
// One I/O thread serves every connection; every callback runs on the main thread
// through the MainThreadQueue. destroyInstance() (process exit, test reset) closes
// every client silently and joins the I/O thread. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/SocketIOBackend.h"
#include "network/SocketIOClient.h"
#include "network/SocketIODelegate.h"

namespace vantor {

class SocketIO {
public:
    /// The service, made on first use (with the WebSocket backend).
    static SocketIO* getInstance();
    /// Ends the service: every client is closed without callbacks.
    static void destroyInstance();

    /// Opens (or, while its client is open and registered, returns) the connection to url.
    static SocketIOClient* connect(const std::string& url, SocketIODelegate& delegate, const std::string& auth = "");
    /// Forgets every registered client; live connections go on.
    static void reset();
    /// Ends client's connection with no further callback. Unknown handles are ignored.
    static void close(SocketIOClient* client);

    /// Replaces the backend (tests install a fake this way); every client of the old one
    /// is closed without callbacks. Returns the new backend.
    SocketIOBackend* setBackend(std::unique_ptr<SocketIOBackend> backend);
    SocketIOBackend* getBackend() const { return backend_.get(); }

    /// Clients not finished yet (registered or let go).
    size_t openClientCount() const { return open_.size(); }

    ~SocketIO();
    SocketIO(const SocketIO&) = delete;
    SocketIO& operator=(const SocketIO&) = delete;

private:
    friend class SocketIOClient;
    SocketIO() = default;
    SocketIOClient* open(const std::string& url, SocketIODelegate& delegate, const std::string& auth);
    void forgetAll();
    /// A client finished: unregister it, end its connection, free it later.
    void finished(SocketIOClient* client);
    SocketIOBackend& backend();

    std::map<std::string, SocketIOClient*> registered_;
    std::vector<std::shared_ptr<SocketIOClient>> open_;
    // Finished clients not freed yet; silenced too when the service goes.
    std::vector<std::weak_ptr<SocketIOClient>> finished_;
    std::unique_ptr<SocketIOBackend> backend_;
};

} // namespace vantor
