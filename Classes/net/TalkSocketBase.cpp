/*
 * Runs one connection from handshake to release and passes its events to the listeners.
 * connectSocket opens the client and registerHandlers ties each route to deliver, which walks the
 * listener list; user_auth_ok also opens the gate that emitEvent checks. The current client
 * pointer decides which reports count, so letting go of a client means clearing it together with
 * both flags. Reconnects run as keyed timers, and a generation count voids those still waiting on
 * a popup.
 */
#include "net/TalkSocketBase.h"

#include <algorithm>
#include <typeinfo>

#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "json11.hpp"
#include "network/SocketIO.h"
#include "network/SocketIOClient.h"

using vantor::SocketIO;
using vantor::SocketIOClient;

namespace {

// The connect packet's auth object: the stored account, beside the game's messages.
std::string connectAuth() {
    // The json11 object is a sorted map, so password is written first whatever the order here.
    return json11::Json(json11::Json::object{
                            {"user_master_id", SaveData::loadString("user_master_id")},
                            {"password", SaveData::loadString("password")},
                        })
        .dump();
}

vantor::Scheduler* scheduler() { return vantor::Director::getInstance()->getScheduler(); }

} // namespace

TalkSocketBase::~TalkSocketBase() { shutdown(); }

void TalkSocketBase::shutdown() {
    // The timer callbacks hold a bare this, so they must be gone before the socket is. The
    // director is checked first because scheduler() goes through it.
    if (vantor::Director::hasInstance()) scheduler()->unscheduleAllForTarget(&_timer_target);
    if (_client) SocketIO::close(_client);
    _client = nullptr;
    _authenticated = false;
    _connecting = false;
}

void TalkSocketBase::discard() {
    shutdown();
    removeFromParentAndCleanup(false);
    // Balances the retain() made by the singleton and comes last, since it may destroy this
    // object.
    release();
}

// --- connecting ---

void TalkSocketBase::connectSocket(const std::string& url) {
    // Runs before the early return, so the area socket's check is started even when a connect is
    // already under way.
    willConnect();
    if (_connecting) return;
    _connecting = true;
    if (_client == nullptr) {
        QelConsoleUtil::Log("接続開始");
        // Kept only when a client is opened: a call with B while connected to A leaves A as the
        // reconnect target.
        _url = url;
        _client = SocketIO::connect(url, *this, connectAuth());
    }
    registerHandlers();
}

void TalkSocketBase::registerHandlers() {
    if (_client == nullptr) return;
    _client->on("connection_ok", [this](SocketIOClient* client, const std::string& data) {
        if (!isCurrent(client)) return;
        QelConsoleUtil::Log("受信:%s", data.c_str());
        // Straight on the client: the socket is not authenticated yet, so emit() would drop it.
        client->emit("user_auth", "[" + SaveData::loadString("user_master_id") + "]");
    });
    for (const Route& route : routes()) {
        // Held as a std::string so that the comparison below is by text, not by pointer.
        const std::string event = route.event;
        const Operation operation = route.operation;
        if (event == "user_auth_ok") {
            _client->on(event, [this, operation](SocketIOClient* client, const std::string& data) {
                if (!isCurrent(client)) return;
                QelConsoleUtil::Log("受信:%s", data.c_str());
                // Both flags change before delivery, so a listener can already emit from its
                // user_auth_ok operation.
                _authenticated = true;
                _connecting = false;
                deliver(operation, data);
            });
        } else {
            _client->on(event, [this, operation](SocketIOClient* client, const std::string& data) {
                if (!isCurrent(client)) return;
                deliver(operation, data);
            });
        }
    }
}

void TalkSocketBase::updateReConnect(float dt) {
    (void)dt;
    // An empty URL means nothing was ever opened. finish() keeps the URL, so it does not stop this
    // check by itself; the area socket cancels its timer in didFinish.
    if (_authenticated || _connecting || _url.empty()) return;
    QelConsoleUtil::Log("再接続");
    connectSocket(_url);
}

// --- listeners ---

void TalkSocketBase::addListener(TalkSocketDelegate* delegate) {
    if (delegate == nullptr) return;
    // Must precede the duplicate search: a new screen may get the address of a destroyed one and
    // would be taken for already registered.
    prune();
    for (const Listener& l : _delegates) {
        if (l.delegate == delegate) return;
    }
    Listener listener;
    listener.delegate = delegate;
    listener.serial = _next_serial++;
    // A listener that is not a Ref cannot be watched and counts as alive until removed, so it must
    // unregister before it is destroyed.
    if (auto* object = dynamic_cast<vantor::Ref*>(delegate)) {
        listener.object.reset(object);
        listener.isObject = true;
    }
    _delegates.push_back(listener);
    // The screen that registers first becomes the socket's parent link: the scene that
    // holds it is where the error popup goes. Only a link, never a child.
    if (getParent() == nullptr) {
        if (auto* node = dynamic_cast<vantor::Node*>(delegate)) setParent(node);
    }
}

void TalkSocketBase::removeListener(TalkSocketDelegate* delegate) {
    if (delegate == nullptr) return;
    auto it = std::find_if(_delegates.begin(), _delegates.end(),
                           [delegate](const Listener& l) { return l.delegate == delegate; });
    if (it == _delegates.end()) return;
    // Read before erase() invalidates the iterator. For a destroyed listener the function stops
    // here, because the dynamic_cast below would touch a dead object.
    const bool alive = it->alive();
    _delegates.erase(it);
    if (!alive) return;
    vantor::Node* parent = getParent();
    auto* node = dynamic_cast<vantor::Node*>(delegate);
    if (parent != nullptr && node != nullptr && typeid(*parent) == typeid(*node)) removeFromParentAndCleanup(false);
}

std::vector<TalkSocketDelegate*> TalkSocketBase::getDelegates() const {
    std::vector<TalkSocketDelegate*> out;
    for (const Listener& l : _delegates) {
        if (l.alive()) out.push_back(l.delegate);
    }
    return out;
}

void TalkSocketBase::prune() {
    // remove_if keeps the survivors in order, so delivery stays in registration order.
    _delegates.erase(std::remove_if(_delegates.begin(), _delegates.end(),
                                    [](const Listener& l) { return !l.alive(); }),
                     _delegates.end());
}

void TalkSocketBase::deliver(Operation operation, const std::string& data) {
    vantor::RefPtr<vantor::Ref> self(this);  // a listener may finish the socket meanwhile
    // Copied because an operation may add or remove listeners, which would invalidate iterators
    // into the live list.
    const std::vector<Listener> snapshot = _delegates;
    for (const Listener& entry : snapshot) {
        // Matched by serial, not by pointer: a listener with serial 5 that is removed and added
        // again as 8 during this delivery is not called for the event in hand. A finish() empties
        // the list and so ends the delivery.
        const bool stillRegistered =
            std::any_of(_delegates.begin(), _delegates.end(),
                        [&entry](const Listener& l) { return l.serial == entry.serial; });
        if (!stillRegistered || !entry.alive()) continue;
        // A screen is held while it handles the event (it may take itself off the scene).
        vantor::RefPtr<vantor::Ref> hold(entry.object.get());
        (entry.delegate->*operation)(data);
    }
    prune();
}

// --- sending and leaving ---

bool TalkSocketBase::emitEvent(const std::string& event, const std::string& payload) {
    if (_authenticated && _client != nullptr) {
        QelConsoleUtil::Log("送信：%s", event.c_str());
        _client->emit(event, payload);
        return true;
    }
    QelConsoleUtil::Log("送信エラー：%s", event.c_str());
    return false;
}

bool TalkSocketBase::emitOn(TalkSocketBase* socket, const std::string& event, const std::string& payload) {
    if (socket) return socket->emitEvent(event, payload);
    QelConsoleUtil::Log("送信エラー：%s", event.c_str());
    return false;
}

void TalkSocketBase::finishOn(TalkSocketBase* socket) {
    if (socket) {
        socket->finish();
    } else {
        SocketIO::reset();
    }
}

void TalkSocketBase::finish() {
    // Comes first because emitEvent needs the flag and the client that are cleared below; on an
    // unauthenticated socket the event is merely logged as dropped.
    emitEvent("close_socket", "[]");
    _authenticated = false;
    _connecting = false;
    _delegates.clear();
    SocketIO::reset();
    // The new generation voids a reconnect still waiting for the player's OK; the cancel below
    // removes one already on the timer.
    ++_generation;
    cancel(kReconnectKey);
    didFinish();
    if (getParent() != nullptr) removeFromParentAndCleanup(false);
    if (_client != nullptr) {
        // The client is let go: end its connection, so that it cannot report any more.
        SocketIO::close(_client);
        _client = nullptr;
    }
}

// Unlike finish(), keeps the listeners, the parent link and the URL, so the next connection serves
// the same screens. With the pointer null, late reports of the old client fail isCurrent.
void TalkSocketBase::dropClient() {
    _authenticated = false;
    _connecting = false;
    SocketIO::reset();
    _client = nullptr;
}

// --- the engine's reports ---

void TalkSocketBase::onConnect(SocketIOClient* client) {
    if (!isCurrent(client)) return;
    QelConsoleUtil::Log("onConnect!!!");
}

void TalkSocketBase::onMessage(SocketIOClient* client, const std::string& data) {
    (void)data;
    if (!isCurrent(client)) return;
    QelConsoleUtil::Log("onMessage!!!");
}

void TalkSocketBase::fireEventToScript(SocketIOClient* client, const std::string& event, const std::string& data) {
    if (!isCurrent(client)) return;
    QelConsoleUtil::Log("ファイア：%s", event.c_str());
    QelConsoleUtil::Log("ファイア2：%s", data.c_str());
}

void TalkSocketBase::onClose(SocketIOClient* client) {
    if (!isCurrent(client)) return;
    handleClose();
}

void TalkSocketBase::reconnectAfterClose(float delay) {
    // Needed before the reconnect: connectSocket opens a connection only with no client and no
    // connect under way.
    dropClient();
    QelConsoleUtil::Log("ソケットクローズ");
    runLater(kReconnectKey, delay, [this] {
        QelConsoleUtil::Log("らむだしき1");
        connectSocket(getUrl());
    });
}

void TalkSocketBase::onError(SocketIOClient* client, const std::string& text) {
    if (!isCurrent(client)) return;
    handleError(text);
}

// --- timers ---

void TalkSocketBase::runLater(const std::string& key, float delay, std::function<void()> fn) {
    // Zero repeats means a single run after the delay. The address of _timer_target identifies
    // this socket's timers; its value is never used.
    scheduler()->schedule([fn](float) { fn(); }, static_cast<void*>(&_timer_target), 0.f, 0, delay, false, key);
}

void TalkSocketBase::runEvery(const std::string& key, float interval, std::function<void()> fn) {
    scheduler()->schedule([fn](float) { fn(); }, static_cast<void*>(&_timer_target), interval,
                          vantor::REPEAT_FOREVER, 0.f, false, key);
}

void TalkSocketBase::cancel(const std::string& key) {
    scheduler()->unschedule(key, static_cast<void*>(&_timer_target));
}

bool TalkSocketBase::isPending(const std::string& key) const {
    return scheduler()->isScheduled(key, static_cast<const void*>(&_timer_target));
}
