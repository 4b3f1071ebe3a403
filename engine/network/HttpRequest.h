// One request for the shared HTTP client (HttpClient).
//
// A request carries the URL, the method (GET or POST; a POST body goes out as
// application/x-www-form-urlencoded unless a header says otherwise), the body bytes,
// extra header lines, a text tag for the caller's own bookkeeping, and the response
// callback (client, response) bound to a target.
//
// The target is retained from setResponseCallback() until the reply has been delivered
// (or the request dies undelivered), so an owner that lets go of its target before the
// reply arrives still gets called on a live object; the target is released right after
// its callback has run.
//
// The client reads every field when send() is called; changing a request afterwards
// changes nothing on the wire. A delivery uses up the callback and the target: a request
// is meant to be sent once (set the callback again before sending it again).
// Main thread only, like every Ref.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace vantor {

class HttpClient;
class HttpResponse;

/// The reply handler: the client that sent the request and its response.
using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };

    /// A new request (count 1, not autoreleased): GET, empty URL, body, headers and tag.
    HttpRequest();
    ~HttpRequest() override;

    /// A new autoreleased request.
    static HttpRequest* create();

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    /// The whole body, bytes as given (sent with POST only).
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    void setRequestData(const std::string& data) { data_.assign(data.begin(), data.end()); }
    const std::vector<char>& getRequestData() const { return data_; }

    /// Extra header lines, each "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    /// A text the caller reads back from the response's request; not sent.
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    /// Sets the reply handler and its target (may be null). The target is retained until
    /// the reply has been delivered; a previous target is released.
    void setResponseCallback(Ref* target, HttpResponseCallback callback);
    /// A member function of the target as reply handler.
    template <class T>
    void setResponseCallback(T* target, void (T::*method)(HttpClient*, HttpResponse*)) {
        setResponseCallback(static_cast<Ref*>(target), [target, method](HttpClient* c, HttpResponse* r) {
            (target->*method)(c, r);
        });
    }
    /// A reply handler without a target.
    void setResponseCallback(HttpResponseCallback callback) { setResponseCallback(nullptr, std::move(callback)); }

    /// The retained target, or null (also after delivery).
    Ref* getTarget() const { return target_.get(); }
    const HttpResponseCallback& getResponseCallback() const { return callback_; }

private:
    friend class HttpClient;
    /// Runs the callback once and lets go of the target (the client's delivery step).
    void deliver(HttpClient* client, HttpResponse* response);

    std::string url_;
    Type type_ = Type::GET;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    RefPtr<Ref> target_;
    HttpResponseCallback callback_;
};

} // namespace vantor
