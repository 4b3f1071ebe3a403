// The reply to one HttpRequest, handed to its callback on the main thread.
//
// Success rule: a reply succeeds when the transfer completed (the whole reply arrived)
// and the status code is 200. Any other status (a 404, a 500, even another 2xx), a
// refused or reset connection and a time-out are failed replies. A failed transfer
// has status 0 unless a status line had already arrived, and an error text; a completed
// transfer with another status has its status and body and an empty error text.
//
// Body bytes are kept exactly as received, so binary bodies (images) are ordinary
// replies. The response keeps its request alive (for its tag and URL).
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace vantor {

/// What a transfer came to, before it becomes a response on the main thread.
struct HttpResult {
    bool completed = false;     // the whole reply arrived
    long status = 0;            // the HTTP status, 0 when none arrived
    std::vector<char> body;     // the reply body, byte for byte
    std::string error;          // why the transfer failed ("" when it completed)

    /// The success rule of the client: completed and status 200.
    bool succeeded() const { return completed && status == 200; }
};

class HttpResponse : public Ref {
public:
    /// A response to request (retained) with the transfer's outcome. Count 1.
    HttpResponse(HttpRequest* request, HttpResult result);

    HttpRequest* getHttpRequest() const { return request_.get(); }
    /// True when the transfer completed with status 200.
    bool isSucceed() const { return result_.succeeded(); }
    /// The HTTP status code (0 when no status line arrived).
    long getResponseCode() const { return result_.status; }
    /// The body bytes exactly as received.
    const std::vector<char>& getResponseData() const { return result_.body; }
    /// The body as one string (same bytes).
    std::string getResponseDataString() const { return std::string(result_.body.begin(), result_.body.end()); }
    /// Why the transfer failed; empty when it completed.
    const std::string& getErrorBuffer() const { return result_.error; }

private:
    RefPtr<HttpRequest> request_;
    HttpResult result_;
};

} // namespace vantor
