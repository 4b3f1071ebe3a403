#include "network/HttpRequest.h"

#include "network/HttpResponse.h"

namespace vantor {

HttpRequest::HttpRequest() = default;
HttpRequest::~HttpRequest() = default;

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

void HttpRequest::setResponseCallback(Ref* target, HttpResponseCallback callback) {
    target_.reset(target);
    callback_ = std::move(callback);
}

void HttpRequest::deliver(HttpClient* client, HttpResponse* response) {
    // The callback may drop the last outside count of this request or set a new
    // callback; keep both alive for the duration of the call.
    RefPtr<HttpRequest> self(this);
    RefPtr<Ref> target = target_;
    HttpResponseCallback callback = std::move(callback_);
    callback_ = nullptr;
    if (callback) callback(client, response);
    // Only let go of the target this delivery was for; a callback that re-armed the
    // request with another target keeps that one.
    if (target_.get() == target.get()) target_.reset();
}

HttpResponse::HttpResponse(HttpRequest* request, HttpResult result)
    : request_(request), result_(std::move(result)) {}

} // namespace vantor
