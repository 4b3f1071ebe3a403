/*
 * Keeps socket.io connections on the main thread: it owns the clients, turns backend reports into
 * delegate and handler calls, and hands outgoing events to the backend. A report goes from
 * SocketIOReporter through the MainThreadQueue to a handle method of the client, which checks the
 * client's state before calling out. The service owns unfinished clients through open_, while
 * registered_ only maps a URL to one of them for reuse. A connection that ends on its own passes
 * through finished(), which unregisters the client, closes it at the backend and keeps the object
 * alive until a queued task lets it go.
 */
#include "network/SocketIO.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/Log.h"
#include "base/MainThreadQueue.h"
#include "network/WebSocketIOBackend.h"

namespace vantor {

namespace {
// Owns the service. Made after the MainThreadQueue so that, at process exit, the I/O
// thread is joined before the queue it posts into goes away.
struct ServiceHolder {
    std::unique_ptr<SocketIO> service;
    ~ServiceHolder() { service.reset(); }
};

bool isReservedEventName(const std::string& event) {
    // The names socket.io gives its own connection events; a peer would take an event of
    // one of these names for the connection's own.
    static const char* const kReserved[] = {"connect",    "connect_error", "disconnect",
                                            "disconnecting", "newListener", "removeListener"};
    for (const char* name : kReserved) {
        if (event == name) return true;
    }
    return false;
}

ServiceHolder& holder() {
    MainThreadQueue::instance();
    static ServiceHolder h;
    return h;
}

// Runs fn on the client at the next drain, if the client still exists then.
template <class Fn>
void toClient(const std::weak_ptr<SocketIOClient>& client, Fn fn) {
    MainThreadQueue::instance().post([client, fn = std::move(fn)]() mutable {
        // live owns the client while fn runs, so a callback that closes the connection cannot free
        // the object it is running on.
        if (auto live = client.lock()) fn(*live);
    });
}
} // namespace

// ---- reporter

void SocketIOReporter::connected() const {
    toClient(client_, [](SocketIOClient& c) { c.handleConnect(); });
}

void SocketIOReporter::event(std::string name, std::string data) const {
    toClient(client_, [name = std::move(name), data = std::move(data)](SocketIOClient& c) { c.handleEvent(name, data); });
}

void SocketIOReporter::closed() const {
    toClient(client_, [](SocketIOClient& c) { c.handleClose(); });
}

void SocketIOReporter::failed(std::string text) const {
    toClient(client_, [text = std::move(text)](SocketIOClient& c) { c.handleError(text); });
}

SocketIOClient* SocketIOReporter::client() const { return client_.lock().get(); }

// ---- client

SocketIOClient::SocketIOClient(SocketIO* service, std::string url, SocketIODelegate* delegate, std::string auth)
    : service_(service), url_(std::move(url)), delegate_(delegate), auth_(std::move(auth)) {}

SocketIOClient::~SocketIOClient() = default;

void SocketIOClient::on(const std::string& event, SocketIOEventHandler handler) { handlers_[event] = std::move(handler); }

std::vector<std::string> SocketIOClient::getHandlerNames() const {
    std::vector<std::string> names;
    for (const auto& entry : handlers_) names.push_back(entry.first);
    return names;
}

void SocketIOClient::emit(const std::string& event, const std::string& payload) {
    if (!isOpen() || !service_) {
        log("SocketIOClient: emit of \"%s\" after the connection ended is dropped", event.c_str());
        return;
    }
    if (isReservedEventName(event)) {
        log("SocketIOClient: emit of \"%s\" refused: the name is reserved", event.c_str());
        return;
    }
    // An empty payload means no argument and skips the check. Otherwise it must be one whole JSON
    // text: [12] passes, a bare word such as hello does not, and accept() reports that without
    // throwing.
    if (!payload.empty() && !nlohmann::json::accept(payload)) {
        log("SocketIOClient: emit of \"%s\" dropped: the payload is not JSON", event.c_str());
        return;
    }
    service_->backend().emit(this, event, payload);
}

void SocketIOClient::disconnect() {
    if (!isOpen() || !service_) return;
    state_ = State::Disconnecting;
    service_->finished(this);
    // onClose is left to this queued step, not called from inside disconnect().
    // handleDisconnected() acts only in the Disconnecting state, so a close() made before the
    // drain suppresses it.
    toClient(weak_from_this(), [](SocketIOClient& c) { c.handleDisconnected(); });
}

void SocketIOClient::handleConnect() {
    // Only an opening client can become connected, so a repeated report, or one that arrives after
    // disconnect(), changes nothing.
    if (state_ != State::Opening) return;
    state_ = State::Connected;
    if (delegate_) delegate_->onConnect(this);
}

void SocketIOClient::handleEvent(const std::string& name, const std::string& data) {
    if (!isOpen()) return;
    if (delegate_) {
        if (name == "message") delegate_->onMessage(this, data);
        else delegate_->fireEventToScript(this, name, data);
    }
    // Copied: the handler may replace itself, or register others, while it runs.
    auto it = handlers_.find(name);
    // The lookup follows the delegate call, so a handler the delegate has just registered is
    // found; isOpen() is asked again because the delegate may have ended the connection.
    if (it == handlers_.end() || !isOpen()) return;
    SocketIOEventHandler handler = it->second;
    if (handler) handler(this, data);
}

void SocketIOClient::handleClose() {
    if (!isOpen()) return;
    state_ = State::Finished;
    // Unregisters before the delegate hears of the end, so an onClose that connects to the same
    // URL again gets a new client, not this one.
    if (service_) service_->finished(this);
    if (delegate_) delegate_->onClose(this);
}

void SocketIOClient::handleError(const std::string& text) {
    if (!isOpen()) return;
    state_ = State::Finished;
    if (service_) service_->finished(this);
    if (delegate_) delegate_->onError(this, text);
}

void SocketIOClient::handleDisconnected() {
    if (state_ != State::Disconnecting) return;
    state_ = State::Finished;
    if (delegate_) delegate_->onClose(this);
}

// ---- service

SocketIO* SocketIO::getInstance() {
    auto& h = holder();
    if (!h.service) h.service.reset(new SocketIO());
    return h.service.get();
}

void SocketIO::destroyInstance() { holder().service.reset(); }

SocketIO::~SocketIO() {
    forgetAll();
    backend_.reset();
}

SocketIOBackend& SocketIO::backend() {
    if (!backend_) backend_ = std::make_unique<WebSocketIOBackend>();
    return *backend_;
}

SocketIOBackend* SocketIO::setBackend(std::unique_ptr<SocketIOBackend> backend) {
    forgetAll();
    backend_ = std::move(backend);
    return backend_.get();
}

void SocketIO::forgetAll() {
    // The local list keeps the clients alive through the close() calls below, while the members
    // are already empty. backend_ is tested directly because backend() would create one just to
    // shut it down.
    auto clients = std::move(open_);
    open_.clear();
    registered_.clear();
    for (auto& client : clients) {
        client->silence();
        if (backend_) backend_->close(client.get());
    }
    for (auto& weak : finished_)
        if (auto client = weak.lock()) client->silence();
    finished_.clear();
    // Freed at once: nobody hears from these clients again. A report still queued
    // for one of them finds it gone.
}

SocketIOClient* SocketIO::connect(const std::string& url, SocketIODelegate& delegate, const std::string& auth) {
    return getInstance()->open(url, delegate, auth);
}

SocketIOClient* SocketIO::open(const std::string& url, SocketIODelegate& delegate, const std::string& auth) {
    assertLog(MainThreadQueue::instance().isMainThread(), "SocketIO::connect off the main thread");
    auto known = registered_.find(url);
    // Matching is on the exact URL text, so the same address with and without a trailing slash
    // gives two clients. The raw pointer stays valid because finished() and forgetAll() remove the
    // entry before giving up ownership.
    if (known != registered_.end()) {
        known->second->delegate_ = &delegate;
        return known->second;
    }
    std::shared_ptr<SocketIOClient> client(new SocketIOClient(this, url, &delegate, auth));
    open_.push_back(client);
    registered_[url] = client.get();
    SocketIOReporter reporter{std::weak_ptr<SocketIOClient>(client)};

    if (!auth.empty()) {
        // With false as the last argument, bad text yields a discarded value instead of an
        // exception. [12] parses but is not an object, so it fails too; {} passes.
        auto parsed = nlohmann::json::parse(auth, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            // Nothing goes out: the connect fails as any other would, through the queue.
            reporter.failed("the auth is not a JSON object");
            return client.get();
        }
    }
    backend().open(client.get(), reporter);
    return client.get();
}

void SocketIO::reset() {
    auto* service = getInstance();
    service->registered_.clear();
    service->backend().onReset();
}

void SocketIO::close(SocketIOClient* client) {
    auto* service = getInstance();
    // Handles are compared by address and not followed until one matches, so null or an unknown
    // pointer falls through to the branch below.
    auto it = std::find_if(service->open_.begin(), service->open_.end(),
                           [client](const std::shared_ptr<SocketIOClient>& c) { return c.get() == client; });
    if (it == service->open_.end()) {
        // A client on its way out after disconnect(): its onClose is not wanted either.
        for (auto& weak : service->finished_)
            if (auto c = weak.lock(); c && c.get() == client && c->state_ == SocketIOClient::State::Disconnecting)
                c->state_ = SocketIOClient::State::Finished;
        return;
    }
    client->state_ = SocketIOClient::State::Finished;
    service->finished(client);
}

void SocketIO::finished(SocketIOClient* client) {
    auto reg = registered_.find(client->getUrl());
    // After reset(), an older and a newer client can share a URL; comparing pointers keeps the
    // older one's end from unregistering the newer.
    if (reg != registered_.end() && reg->second == client) registered_.erase(reg);
    auto it = std::find_if(open_.begin(), open_.end(),
                           [client](const std::shared_ptr<SocketIOClient>& c) { return c.get() == client; });
    if (it == open_.end()) return;
    // Takes over ownership before the erase, so client is still valid for the backend's close()
    // and for the queued task.
    std::shared_ptr<SocketIOClient> hold = std::move(*it);
    open_.erase(it);
    backend().close(client);
    finished_.erase(std::remove_if(finished_.begin(), finished_.end(),
                                   [](const std::weak_ptr<SocketIOClient>& w) { return w.expired(); }),
                    finished_.end());
    // Stored weakly, so this list does not prolong the client's life but still lets close() and
    // forgetAll() reach it while it waits to be freed.
    finished_.push_back(hold);
    // Freed at a later drain, so the handle stays good for the rest of this frame.
    MainThreadQueue::instance().post([hold] {});
}

} // namespace vantor
