// A stand-in for the network behind HttpClient, for tests.
//
//   auto* fake = FakeHttpBackend::install();   // behind HttpClient::getInstance()
//   ... game code sends ...
//   EXPECT_EQ(fake->call(0).url, "...");
//   fake->respond(0, 200, "{}");                // or fail(0), or never
//   MainThreadQueue::instance().drain();         // the reply arrives like a real one
//
// It records each request as it was sent (URL, method, body, headers, tag and the
// client's time-outs in force at that moment) and sends nothing. The test answers the
// requests in any order, or never; answers travel through the MainThreadQueue exactly
// as real replies do, so the game cannot tell the two apart. Each request takes one
// answer: a second one is refused. The fake holds no count on the requests, so a
// request left unanswered is kept alive by the client alone, as a real one would be.
// Owned by the client; HttpClient::destroyInstance() removes it. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "network/HttpBackend.h"

namespace vantor {

class FakeHttpBackend : public HttpBackend {
public:
    /// One request as the client sent it.
    struct Call {
        std::string url;
        HttpRequest::Type method = HttpRequest::Type::GET;
        std::string body;
        std::vector<std::string> headers;
        std::string tag;
        int connectTimeout = 0;  // seconds, as in force when sent
        int readTimeout = 0;
        bool answered = false;
    };

    /// Installs a new fake behind the shared client and returns it.
    static FakeHttpBackend* install();

    void start(const HttpTransfer& transfer, HttpRequest* request, const HttpReplySink& sink) override;

    size_t count() const { return calls_.size(); }
    const Call& call(size_t index) const { return calls_.at(index).call; }
    /// The newest call (count() must be > 0).
    const Call& last() const { return calls_.back().call; }
    /// Indices of the calls not answered yet, oldest first.
    std::vector<size_t> unanswered() const;

    /// Answers call index with a completed transfer: status and body (a success
    /// exactly when status is 200). False when the call does not exist or was answered.
    bool respond(size_t index, long status, const std::string& body);
    /// Answers call index with status 200 and body.
    bool succeed(size_t index, const std::string& body) { return respond(index, 200, body); }
    /// Answers call index with a failed transfer (refused, reset, timed out...).
    bool fail(size_t index, const std::string& error = "Could not connect to server", long status = 0);

private:
    struct Entry {
        Call call;
        uint64_t id = 0;
        HttpReplySink sink;
    };
    bool answer(size_t index, HttpResult result);
    std::vector<Entry> calls_;
};

} // namespace vantor
