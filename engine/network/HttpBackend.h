// The seam behind HttpClient: what actually moves the bytes.
//
// The client keeps every request in flight (and so its target) on the main thread and
// hands the backend a plain copy of what to send. The backend answers each transfer at
// most once through the HttpReplySink, from any thread; the sink moves the answer to
// the main thread through the MainThreadQueue, where the client turns it into a
// response and runs the callback. The real backend is libcurl (CurlHttpBackend); tests
// install FakeHttpBackend. Game code never sees which one runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace vantor {

namespace detail {
struct HttpClientCore;
} // namespace detail

/// The client's time-outs in force when a request was sent, in seconds.
struct HttpTimeouts {
    int connectSeconds = 0;
    int readSeconds = 0;
};

/// Everything a backend needs to perform one request: a copy taken at send time.
struct HttpTransfer {
    uint64_t id = 0;  // the client's number for this request; answer with it
    std::string url;
    HttpRequest::Type method = HttpRequest::Type::GET;
    std::vector<char> body;
    std::vector<std::string> headers;
    std::string tag;
    HttpTimeouts timeouts;
};

/// Where a backend hands its answers. Copyable, usable from any thread; answers for a
/// client that has gone away, and second answers for one transfer, are dropped.
class HttpReplySink {
public:
    HttpReplySink() = default;
    /// Queues the answer to transfer id for delivery on the main thread.
    void deliver(uint64_t id, HttpResult result) const;

private:
    friend class HttpClient;
    explicit HttpReplySink(std::weak_ptr<detail::HttpClientCore> core) : core_(std::move(core)) {}
    std::weak_ptr<detail::HttpClientCore> core_;
};

class HttpBackend {
public:
    virtual ~HttpBackend() = default;
    /// Starts one transfer (main thread). request is the client's request, for a
    /// backend that wants to look at it now; it must not be kept.
    virtual void start(const HttpTransfer& transfer, HttpRequest* request, const HttpReplySink& sink) = 0;
};

} // namespace vantor
