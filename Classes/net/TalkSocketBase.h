// What the room socket (TalkSocket) and the area socket (TalkSocketArea) share: one
// socket.io connection to the game server, its handshake, the gate on sending, the
// fan-out of inbound events to the registered listeners, and the way a connection is let
// go. Each socket class keeps its own process-wide instance (TalkSocketSingleton below
// gives both the same static interface over it) and gives its event table and its
// reconnect rules.
//
// Handshake: the connect packet carries the stored account as its auth object,
// {"password": "<pw>", "user_master_id": "<id>"}, beside the game's own messages; on
// "connection_ok" the socket sends "user_auth" with "[" + id + "]" on that client, and
// "user_auth_ok" makes it authenticated. emit() sends only while authenticated.
//
// Connections let go: finishSocket, a close and an error let go of the current client.
// Only reports of the current client count: events, connects, closes and errors of a
// client let go are ignored, so a late close of an old channel's connection cannot clear
// the new connection's state or start a reconnect, and its events never reach the new
// screens. finishSocket ends the client it lets go with the engine's explicit close,
// right after "close_socket".
//
// Listeners: kept in registration order, once each. A listener that is a ref-counted
// object (a screen) is watched through a weak handle: once it is destroyed it is never
// called again, even if it forgot to unregister. Delivery walks a snapshot of the list:
// a listener added during a delivery gets the next event, not the one in hand; one
// removed during a delivery is not called for the rest of it.
//
// Timers (the delayed reconnects, the area socket's check) run on the director's
// scheduler under a target of their own, so they go on whatever screen is shown and
// whether or not the socket node is in a scene.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/Ref.h"
#include "net/TalkSocketDelegate.h"
#include "network/SocketIODelegate.h"

namespace vantor {
class SocketIOClient;
}

class TalkSocketBase : public vantor::Node, public vantor::SocketIODelegate {
public:
    /// One listener operation.
    using Operation = void (TalkSocketDelegate::*)(std::string);
    /// One inbound event and the operation it reaches.
    struct Route {
        const char* event;
        Operation operation;
    };

    /// Opens the connection to url unless a client exists (then url is not kept), and
    /// (re)registers the event handlers; nothing at all while a connect is under way.
    void connectSocket(const std::string& url);
    void addListener(TalkSocketDelegate* delegate);
    void removeListener(TalkSocketDelegate* delegate);
    /// Sends while authenticated, else drops the event (logged either way); true when sent.
    bool emitEvent(const std::string& event, const std::string& payload);
    /// "close_socket", then the state and the listeners are cleared, the service reset,
    /// pending reconnects cancelled, the node untied, and the client closed and let go.
    void finish();

    /// The reconnect check: reconnects when neither authenticated nor connecting.
    void updateReConnect(float dt);

    // --- state, for the game and tests ---
    bool isAuthenticated() const { return _authenticated; }
    bool isConnecting() const { return _connecting; }
    const std::string& getUrl() const { return _url; }
    vantor::SocketIOClient* getClient() const { return _client; }
    /// The live listeners in registration order.
    std::vector<TalkSocketDelegate*> getDelegates() const;

    // --- the engine's reports ---
    void onConnect(vantor::SocketIOClient* client) override;
    void onMessage(vantor::SocketIOClient* client, const std::string& data) override;
    void onClose(vantor::SocketIOClient* client) override;
    void onError(vantor::SocketIOClient* client, const std::string& text) override;
    void fireEventToScript(vantor::SocketIOClient* client, const std::string& event, const std::string& data) override;

    ~TalkSocketBase() override;

protected:
    TalkSocketBase() = default;

    /// The inbound events delivered to listeners, in registration order (after
    /// "connection_ok", which the socket answers itself). "user_auth_ok" is among them.
    virtual const std::vector<Route>& routes() const = 0;
    /// What a close of the current client does after the common part.
    virtual void handleClose() = 0;
    /// What an error of the current client does after the common part.
    virtual void handleError(const std::string& text) = 0;
    /// Called by connectSocket before anything else (the area socket starts its check).
    virtual void willConnect() {}
    /// Called by finish after the reconnects were cancelled.
    virtual void didFinish() {}

    /// Runs fn once after delay seconds, replacing a pending call of the same key.
    void runLater(const std::string& key, float delay, std::function<void()> fn);
    void runEvery(const std::string& key, float interval, std::function<void()> fn);
    void cancel(const std::string& key);
    bool isPending(const std::string& key) const;
    /// Clears both flags, resets the service and forgets the client.
    void dropClient();
    /// How often finish() has run: a reconnect planned before it is void.
    unsigned getGeneration() const { return _generation; }
    /// Stops every timer and closes the client (the instance is being discarded).
    void shutdown();
    /// Lets go of a discarded instance: shutdown, the node untied, the reference dropped.
    void discard();
    /// The common part of a close: the client let go, then a connect again to the URL
    /// last opened after delay seconds.
    void reconnectAfterClose(float delay);

    /// The static emit and finishSocket of a socket class, given its instance or null.
    static bool emitOn(TalkSocketBase* socket, const std::string& event, const std::string& payload);
    static void finishOn(TalkSocketBase* socket);

    static constexpr const char* kReconnectKey = "TalkSocket.reconnect";

private:
    struct Listener {
        TalkSocketDelegate* delegate = nullptr;
        vantor::WeakRef<vantor::Ref> object;  // set when the listener is a ref-counted object
        bool isObject = false;
        unsigned long serial = 0;
        bool alive() const { return !isObject || object.alive(); }
    };

    void registerHandlers();
    void deliver(Operation operation, const std::string& data);
    void prune();
    bool isCurrent(vantor::SocketIOClient* client) const { return client != nullptr && client == _client; }

    bool _authenticated = false;
    bool _connecting = false;
    std::string _url;
    vantor::SocketIOClient* _client = nullptr;
    std::vector<Listener> _delegates;
    unsigned long _next_serial = 1;
    unsigned _generation = 0;
    // The scheduler target of this socket's timers (not the node, which scenes pause).
    char _timer_target = 0;
};

// The static interface of one socket class over its own process-wide instance, made on
// first use (Self is the socket class, with a public create()).
template <class Self>
class TalkSocketSingleton : public TalkSocketBase {
public:
    /// Makes the instance on first use, connects to url unless connected, registers the
    /// event handlers.
    static void setTalkSocket(const std::string& url) { instance()->connectSocket(url); }
    static void addDelegate(TalkSocketDelegate* delegate) { instance()->addListener(delegate); }
    static void deleteTalkSocket(TalkSocketDelegate* delegate) {
        if (_inst) _inst->removeListener(delegate);
    }
    /// "close_socket" (when authenticated), every listener gone, the connection let go;
    /// with no instance yet the service is reset.
    static void finishSocket() { finishOn(_inst); }
    /// Sent only once authenticated; with no instance yet the event is dropped (logged).
    /// True when it was handed to the connection, so a caller can tell a dropped write.
    static bool emit(const std::string& event, const std::string& payload) { return emitOn(_inst, event, payload); }

    /// The instance, or null before first use.
    static Self* getInstance() { return _inst; }
    /// Drops the instance (tests), closing its connection without reports.
    static void resetInstance() {
        if (_inst == nullptr) return;
        Self* old = _inst;
        _inst = nullptr;
        old->discard();
    }

protected:
    TalkSocketSingleton() = default;

private:
    static Self* instance() {
        if (_inst == nullptr) {
            _inst = Self::create();
            _inst->retain();
        }
        return _inst;
    }
    static inline Self* _inst = nullptr;
};
