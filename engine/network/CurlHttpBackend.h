// The real HTTP backend: libcurl easy handles driven by one multi handle on a worker
// thread, several transfers at once.
//
// libcurl's global set-up runs once per process, on the thread that makes the first
// backend (the main thread, from HttpClient::send). Handles use no signals
// (CURLOPT_NOSIGNAL), so time-outs and name resolution are safe on the worker.
// Redirects are not followed: a 3xx is a completed transfer with that status (a failed
// reply by the client's rule). Certificates are verified (libcurl's defaults).
// Destroying the backend stops the worker and joins it; unfinished transfers are
// abandoned without an answer.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "network/HttpBackend.h"

namespace vantor {

class CurlHttpBackend : public HttpBackend {
public:
    CurlHttpBackend();
    ~CurlHttpBackend() override;
    CurlHttpBackend(const CurlHttpBackend&) = delete;
    CurlHttpBackend& operator=(const CurlHttpBackend&) = delete;

    void start(const HttpTransfer& transfer, HttpRequest* request, const HttpReplySink& sink) override;

private:
    struct Job {
        HttpTransfer transfer;
        HttpReplySink sink;
    };
    void run();

    void* multi_ = nullptr;  // CURLM*, kept out of the header
    std::mutex mutex_;
    std::deque<Job> incoming_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace vantor
