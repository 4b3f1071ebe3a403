/*
 * Keeps one record per opened connection and plays the server's side from it. The service's calls
 * write to the records, the queries read them, and the fire methods send reports through the
 * reporter saved at open. A client pointer serves mainly as a lookup key, resolved by find(), and
 * an unknown one is ignored or yields an empty answer.
 */
#include "network/FakeSocketIOBackend.h"

#include "network/SocketIO.h"

namespace vantor {

FakeSocketIOBackend* FakeSocketIOBackend::install() {
    return static_cast<FakeSocketIOBackend*>(SocketIO::getInstance()->setBackend(std::make_unique<FakeSocketIOBackend>()));
}

void FakeSocketIOBackend::open(SocketIOClient* client, const SocketIOReporter& reporter) {
    Record r;
    r.client = client;
    // The address and auth text are copied while the client is certainly alive, so a test can
    // still read them after it is gone.
    r.url = client->getUrl();
    r.auth = client->getAuth();
    r.reporter = reporter;
    records_.push_back(std::move(r));
}

void FakeSocketIOBackend::emit(SocketIOClient* client, const std::string& event, const std::string& payload) {
    if (Record* r = find(client)) r->emits.push_back({event, payload});
}

void FakeSocketIOBackend::close(SocketIOClient* client) {
    if (Record* r = find(client)) r->closed = true;
}

// The newest record of a handle: an address may come back for a later client.
FakeSocketIOBackend::Record* FakeSocketIOBackend::find(SocketIOClient* client) {
    // Searches from the back so that the newest match wins. The returned pointer leads into the
    // vector and must not be kept across open(), which may reallocate it.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->client == client) return &*it;
    return nullptr;
}

const FakeSocketIOBackend::Record* FakeSocketIOBackend::find(SocketIOClient* client) const {
    // Casting const away is sound here because the other overload only searches.
    return const_cast<FakeSocketIOBackend*>(this)->find(client);
}

std::vector<SocketIOClient*> FakeSocketIOBackend::clients() const {
    std::vector<SocketIOClient*> out;
    // One entry per open, so an address that was reused appears more than once.
    for (const auto& r : records_) out.push_back(r.client);
    return out;
}

SocketIOClient* FakeSocketIOBackend::lastClient() const { return records_.empty() ? nullptr : records_.back().client; }

std::string FakeSocketIOBackend::url(SocketIOClient* client) const {
    const Record* r = find(client);
    return r ? r->url : std::string();
}

std::string FakeSocketIOBackend::auth(SocketIOClient* client) const {
    const Record* r = find(client);
    return r ? r->auth : std::string();
}

std::vector<FakeSocketIOBackend::Emit> FakeSocketIOBackend::emits(SocketIOClient* client) const {
    const Record* r = find(client);
    return r ? r->emits : std::vector<Emit>();
}

std::vector<std::string> FakeSocketIOBackend::handlerNames(SocketIOClient* client) const {
    const Record* r = find(client);
    // The live client comes from the reporter, not from the stored pointer, which may be stale; a
    // null result gives an empty list.
    SocketIOClient* live = r ? r->reporter.client() : nullptr;
    return live ? live->getHandlerNames() : std::vector<std::string>();
}

bool FakeSocketIOBackend::closed(SocketIOClient* client) const {
    const Record* r = find(client);
    // False also for a client that was never opened. Only close() sets the flag, so fireClose()
    // alone does not change it.
    return r && r->closed;
}

void FakeSocketIOBackend::fireConnect(SocketIOClient* client) {
    // The record's closed flag is not consulted, so a report can be fired after the game has let
    // the client go.
    if (Record* r = find(client)) r->reporter.connected();
}

void FakeSocketIOBackend::fireEvent(SocketIOClient* client, const std::string& event, const std::string& data) {
    if (Record* r = find(client)) r->reporter.event(event, data);
}

void FakeSocketIOBackend::fireClose(SocketIOClient* client) {
    if (Record* r = find(client)) r->reporter.closed();
}

void FakeSocketIOBackend::fireError(SocketIOClient* client, const std::string& text) {
    if (Record* r = find(client)) r->reporter.failed(text);
}

} // namespace vantor
