#include "network/HttpClient.h"

#include <map>

#include "base/Log.h"
#include "base/MainThreadQueue.h"
#include "network/CurlHttpBackend.h"

namespace vantor {

namespace detail {
// The main-thread state that replies are delivered into. Replies queued on the
// MainThreadQueue hold it weakly, so a reply that outlives its client is dropped.
struct HttpClientCore {
    HttpClient* client = nullptr;
    uint64_t nextId = 1;
    std::map<uint64_t, RefPtr<HttpRequest>> inFlight;
};
} // namespace detail

namespace {
// Owns the shared client. Made after the MainThreadQueue so that, at process exit, the
// client (and its worker) is gone before the queue it posts into.
struct ClientHolder {
    std::unique_ptr<HttpClient> client;
    ~ClientHolder() { client.reset(); }
};

ClientHolder& holder() {
    MainThreadQueue::instance();
    static ClientHolder h;
    return h;
}
} // namespace

void HttpReplySink::deliver(uint64_t id, HttpResult result) const {
    std::weak_ptr<detail::HttpClientCore> core = core_;
    MainThreadQueue::instance().post([core, id, result = std::move(result)]() mutable {
        if (auto live = core.lock(); live && live->client) live->client->deliver(id, std::move(result));
    });
}

HttpClient* HttpClient::getInstance() {
    auto& h = holder();
    if (!h.client) h.client.reset(new HttpClient());
    return h.client.get();
}

void HttpClient::destroyInstance() { holder().client.reset(); }

HttpClient::HttpClient() : core_(std::make_shared<detail::HttpClientCore>()) { core_->client = this; }

HttpClient::~HttpClient() {
    // Stop the worker first: after this no thread touches the requests, and they are
    // released here, on the main thread.
    backend_.reset();
    core_->client = nullptr;
    core_->inFlight.clear();
}

size_t HttpClient::inFlightCount() const { return core_->inFlight.size(); }

HttpBackend* HttpClient::setBackend(std::unique_ptr<HttpBackend> backend) {
    backend_ = std::move(backend);
    // The old backend will never answer; replies it had already queued are ignored
    // because their ids are no longer in flight.
    core_->inFlight.clear();
    return backend_.get();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    assertLog(MainThreadQueue::instance().isMainThread(), "HttpClient::send off the main thread");
    if (!backend_) backend_ = std::make_unique<CurlHttpBackend>();

    HttpTransfer transfer;
    transfer.id = core_->nextId++;
    transfer.url = request->getUrl();
    transfer.method = request->getRequestType();
    transfer.body = request->getRequestData();
    transfer.headers = request->getHeaders();
    transfer.tag = request->getTag();
    transfer.timeouts = timeouts_;
    core_->inFlight.emplace(transfer.id, RefPtr<HttpRequest>(request));
    backend_->start(transfer, request, HttpReplySink(core_));
}

void HttpClient::deliver(uint64_t id, HttpResult result) {
    auto it = core_->inFlight.find(id);
    if (it == core_->inFlight.end()) return;  // a second answer, or dropped by a reset
    RefPtr<HttpRequest> request = std::move(it->second);
    core_->inFlight.erase(it);

    auto* response = new HttpResponse(request.get(), std::move(result));
    request->deliver(this, response);
    response->release();
}

} // namespace vantor
