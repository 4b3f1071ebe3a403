// The shared HTTP client: the one way the game talks HTTP.
//
//   auto* request = new HttpRequest();
//   request->setUrl(url);
//   request->setRequestType(HttpRequest::Type::POST);
//   request->setRequestData(body);
//   request->setResponseCallback(this, &MyLayer::onReply);
//   HttpClient::getInstance()->setTimeoutForConnect(4);
//   HttpClient::getInstance()->setTimeoutForRead(6);
//   HttpClient::getInstance()->send(request);
//   request->release();
//
// Time-outs are settings of the client, in seconds, read when a request is sent: a
// request goes out with whatever the client holds at that moment and keeps it. Before
// anyone sets them they are 30 s to connect and 60 s to read (kDefaultConnectTimeout,
// kDefaultReadTimeout). The connect time-out bounds the connection set-up (including
// TLS); the read time-out bounds the whole request, from the start to the last byte of
// the reply. A request that runs past either fails; 0 means no limit.
//
// Several requests may be in flight at once; the network work runs on the backend's
// worker thread. Every request gets exactly one reply, delivered on the main thread by
// the MainThreadQueue (so only when it drains), with the request's callback called as
// (client, response); see HttpResponse for the success rule. A refused connection, a
// reset connection and a time-out give a failed reply.
//
// destroyInstance() (process exit, test reset) stops the backend and joins its worker;
// requests still in flight then get no reply and are let go (with their targets), and a
// reply already queued but not yet drained is dropped. Main thread only.
#pragma once

#include <memory>

#include "network/HttpBackend.h"

namespace vantor {

class HttpClient {
public:
    static constexpr int kDefaultConnectTimeout = 30;
    static constexpr int kDefaultReadTimeout = 60;

    /// The shared client, made on first use (with the libcurl backend).
    static HttpClient* getInstance();
    /// Ends the shared client: the backend stops, in-flight requests are dropped.
    /// The next getInstance() makes a fresh client with the default settings.
    static void destroyInstance();

    void setTimeoutForConnect(int seconds) { timeouts_.connectSeconds = seconds; }
    int getTimeoutForConnect() const { return timeouts_.connectSeconds; }
    void setTimeoutForRead(int seconds) { timeouts_.readSeconds = seconds; }
    int getTimeoutForRead() const { return timeouts_.readSeconds; }

    /// Sends request (retained until its reply has been delivered).
    void send(HttpRequest* request);

    /// Requests sent and not yet answered on the main thread.
    size_t inFlightCount() const;

    /// Replaces the backend (tests install a fake this way). Requests in flight on the
    /// old backend are dropped without a reply. Returns the new backend.
    HttpBackend* setBackend(std::unique_ptr<HttpBackend> backend);
    HttpBackend* getBackend() const { return backend_.get(); }

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    friend class HttpReplySink;
    HttpClient();
    void deliver(uint64_t id, HttpResult result);

    HttpTimeouts timeouts_{kDefaultConnectTimeout, kDefaultReadTimeout};
    std::shared_ptr<detail::HttpClientCore> core_;
    std::unique_ptr<HttpBackend> backend_;
};

} // namespace vantor
