// What a socket.io client tells its owner. Every call runs on the main thread (through
// the MainThreadQueue) and names the client it concerns, so an owner that let go of a
// client can recognise and ignore its late reports.
#pragma once

#include <string>

namespace vantor {

class SocketIOClient;

class SocketIODelegate {
public:
    virtual ~SocketIODelegate() = default;
    /// The namespace accepted the connection.
    virtual void onConnect(SocketIOClient* client) { (void)client; }
    /// An inbound "message" event (what a server's send() emits): its first argument's JSON text.
    virtual void onMessage(SocketIOClient* client, const std::string& data) { (void)client; (void)data; }
    /// The connection ended after it had connected: the server went away or disconnected
    /// the client, the server stopped pinging, or the client called disconnect().
    virtual void onClose(SocketIOClient* client) { (void)client; }
    /// The connection could not be made or broke on a fault: refused, timed out, TLS
    /// refused, a connect error from the namespace (with its message), a malformed frame.
    virtual void onError(SocketIOClient* client, const std::string& text) { (void)client; (void)text; }
    /// Every inbound event other than "message", before its handler runs.
    virtual void fireEventToScript(SocketIOClient* client, const std::string& event, const std::string& data) {
        (void)client; (void)event; (void)data;
    }
};

} // namespace vantor
