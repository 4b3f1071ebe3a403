// One socket.io connection (one namespace of one server), made by SocketIO::connect.
//
// Inbound events reach, in this order, the delegate's fireEventToScript (or onMessage
// for the "message" event) and then the handler registered for the event's name, with
// the JSON text of the event's first argument exactly as it came ("" when the event has
// none). Registering a name again replaces its handler.
//
// emit(event, payload) sends payload, a JSON text, as the event's single argument:
// "[12345]" arrives as an array holding a number. "" sends the event without an
// argument; a payload that is not JSON is dropped with an engine log line, and so is an
// event of a name socket.io reserves for the connection's own events ("connect",
// "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"),
// which is refused locally as socket.io clients refuse it. Emits made
// before the connection is accepted are sent, in order, once it is; emits after the
// connection ended are dropped.
//
// A client reports onConnect at most once and then at most one of onClose / onError,
// after which it is finished. disconnect() ends the connection politely and reports
// onClose; SocketIO::close() ends it without any further report.
//
// The handle stays valid while the client can report, and until the end of the frame
// in which it finished (it is freed at a later drain of the MainThreadQueue), so an
// owner may compare a reporting handle with the one it holds. The delegate must outlive
// the client or close it first. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/SocketIODelegate.h"

namespace vantor {

class SocketIO;

/// An event handler: the client and the JSON text of the event's first argument.
using SocketIOEventHandler = std::function<void(SocketIOClient* client, const std::string& data)>;

class SocketIOClient : public std::enable_shared_from_this<SocketIOClient> {
public:
    ~SocketIOClient();
    SocketIOClient(const SocketIOClient&) = delete;
    SocketIOClient& operator=(const SocketIOClient&) = delete;

    /// The URL as passed to connect.
    const std::string& getUrl() const { return url_; }
    /// The auth object text sent with the connect packet ("" for none).
    const std::string& getAuth() const { return auth_; }
    SocketIODelegate* getDelegate() const { return delegate_; }

    /// Registers (or replaces) the handler of an event name.
    void on(const std::string& event, SocketIOEventHandler handler);
    /// The names that have a handler, sorted.
    std::vector<std::string> getHandlerNames() const;

    /// Sends an event with payload (JSON text, or "" for no argument).
    void emit(const std::string& event, const std::string& payload);
    /// Ends the connection politely; onClose follows (through the queue).
    void disconnect();

    /// The namespace has accepted the connection and it has not ended.
    bool isConnected() const { return state_ == State::Connected; }
    /// The client has not finished (it may still connect, send and report).
    bool isOpen() const { return state_ == State::Opening || state_ == State::Connected; }

private:
    friend class SocketIO;
    friend class SocketIOReporter;
    enum class State { Opening, Connected, Disconnecting, Finished };

    SocketIOClient(SocketIO* service, std::string url, SocketIODelegate* delegate, std::string auth);
    void handleConnect();
    void handleEvent(const std::string& name, const std::string& data);
    void handleClose();
    void handleError(const std::string& text);
    void handleDisconnected();
    /// The service lets go of this client (close, reset of the service's backend).
    void silence() { state_ = State::Finished; service_ = nullptr; }

    SocketIO* service_;
    std::string url_;
    SocketIODelegate* delegate_;
    std::string auth_;
    std::map<std::string, SocketIOEventHandler> handlers_;
    State state_ = State::Opening;
};

} // namespace vantor
