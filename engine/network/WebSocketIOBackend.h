// The real socket.io backend: Socket.IO v5 over Engine.IO v4 over WebSocket, with
// Boost.Beast on one I/O thread (started with the first connection), TLS through
// OpenSSL for secure URLs.
//
// Per connection: resolve, connect, TLS handshake with the host name checked (secure
// URLs), WebSocket handshake on "/socket.io/?EIO=4&transport=websocket", the Engine.IO
// open packet, then the namespace's connect packet with the auth. It answers pings
// with pongs and holds emits made before the namespace accepted until it does.
// What it reports: a connect ack -> connected; a connect error, a refused or failed
// connection, the open time-out or a malformed frame -> failed (a malformed frame also
// ends the connection with a WebSocket close, code 1002); an Engine.IO close, a
// namespace disconnect, a dropped connection or a ping time-out once connected ->
// closed. Binary events are not part of the game's traffic and are skipped.
//
// The open time-out alone bounds the opening (the WebSocket handshake may take all of
// it); a closing handshake is given kCloseTimeoutSeconds before the line is dropped.
// Destroying the backend ends every connection (a bounded wait for the closing
// handshakes) and joins the I/O thread.
#pragma once

#include <map>
#include <memory>

#include "network/SocketIOBackend.h"

namespace vantor {

class WebSocketIOBackend : public SocketIOBackend {
public:
    /// How long a connection may take until the namespace accepts it, all steps
    /// (resolve, connect, TLS and WebSocket handshakes, the namespace's answer) together.
    static constexpr int kOpenTimeoutSeconds = 20;
    /// How long the WebSocket closing handshake may take before the line is dropped.
    static constexpr int kCloseTimeoutSeconds = 10;

    WebSocketIOBackend();
    ~WebSocketIOBackend() override;
    WebSocketIOBackend(const WebSocketIOBackend&) = delete;
    WebSocketIOBackend& operator=(const WebSocketIOBackend&) = delete;

    void open(SocketIOClient* client, const SocketIOReporter& reporter) override;
    void emit(SocketIOClient* client, const std::string& event, const std::string& payload) override;
    void close(SocketIOClient* client) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vantor
