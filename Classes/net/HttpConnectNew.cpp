/*
 * Runs game server POSTs one after another through a single static list. Each sendHttpRequest
 * overload and sendSpendingHttpRequest ends in enqueue(), which builds a Request, appends it and
 * calls sendNext() if nothing is in flight. sendNext() sorts the list and sends the front, and
 * receiveHttpRequest() resends, drops or delivers when the reply comes and keeps the chain going.
 * The list owns the requests, while _in_flight only marks the one awaiting its reply. That mark
 * must be cleared before the next send and the finished request taken out of the list first, or
 * the queue would stall or repeat itself.
 */
#include "net/HttpConnectNew.h"

#include <algorithm>
#include <random>

#include <openssl/rand.h>

#include "Tools/QelConsoleUtil.h"
#include "net/HttpCredential.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

using vantor::HttpClient;
using vantor::HttpRequest;
using vantor::HttpResponse;
using vantor::Ref;
using vantor::RefPtr;

std::vector<RefPtr<HttpConnectNew::Request>> HttpConnectNew::_request_list;
// Weak, so it never keeps a request alive; while it is set, sendNext() does nothing.
vantor::WeakRef<HttpConnectNew::Request> HttpConnectNew::_in_flight;
// Only ever goes up, which lets enqueue() use it as a debug id; _instance_count falls again in the
// destructor.
int HttpConnectNew::_new_count = 0;
int HttpConnectNew::_instance_count = 0;

namespace {
constexpr int kConnectTimeoutSeconds = 4;
constexpr int kReadTimeoutSeconds = 6;
} // namespace

// --- Request ---

HttpConnectNew::Request::Request() {
    ++HttpConnectNew::_new_count;
    ++HttpConnectNew::_instance_count;
    QelConsoleUtil::Log("Request::_instance_count is: %d", HttpConnectNew::_instance_count);
}

HttpConnectNew::Request::~Request() {
    --HttpConnectNew::_instance_count;
    QelConsoleUtil::Log("Request::_instance_count is: %d", HttpConnectNew::_instance_count);
}

void HttpConnectNew::Request::send() {
    QelConsoleUtil::Log("HttpConnectNew::send() _request_list.size():%d _debug_id:%d _reference_count:%d",
                        static_cast<int>(HttpConnectNew::_request_list.size()), getDebugId(),
                        static_cast<int>(getReferenceCount()));
    // Starts with the one reference that release() gives up at the end, after the client has been
    // handed the request.
    auto* request = new HttpRequest();
    request->setUrl(_url);
    request->setRequestType(HttpRequest::Type::POST);
    request->setRequestData(_body);
    request->setHeaders(headers());
    // The engine request holds this Request until the reply has been delivered.
    request->setResponseCallback(this, &Request::receiveHttpRequest);
    // Marked before the client gets the request, since receiveHttpRequest() ignores a reply whose
    // Request is not the marked one. A resend passes here too and sets the mark again.
    HttpConnectNew::_in_flight.reset(this);
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForConnect(kConnectTimeoutSeconds);
    client->setTimeoutForRead(kReadTimeoutSeconds);
    client->send(request);
    request->release();
}

std::vector<std::string> HttpConnectNew::Request::headers() const {
    std::vector<std::string> lines = HttpCredential::headers();
    // The token line is added even when no account is stored, so the result has zero, one or two
    // lines.
    if (!_request_token.empty()) lines.push_back("X-Request-Token: " + _request_token);
    return lines;
}

void HttpConnectNew::Request::receiveHttpRequest(HttpClient* client, HttpResponse* response) {
    // A reply to a request the queue no longer tracks (the queue was reset) changes nothing.
    if (HttpConnectNew::_in_flight.get() != this) return;
    // Removal from the list drops the list's reference; this one keeps the members usable until
    // the method returns, whatever the callback does to the queue.
    RefPtr<Request> self(this);
    // Cleared ahead of every branch below, because sendNext() returns at once while a request is
    // marked.
    HttpConnectNew::_in_flight.reset();

    // Tested before success or failure, so a withdrawn request is neither resent nor delivered.
    if (HttpConnectNew::isRemoved(this)) {
        HttpConnectNew::sendNext();
        return;
    }

    if (response == nullptr || !response->isSucceed()) {
        QelConsoleUtil::Log("通信失敗 url: %s  body: %s ", _url.c_str(), _body.c_str());
        if (_retransmission_flg) {
            QelConsoleUtil::Log("再送信 url: %s  body: %s ", _url.c_str(), _body.c_str());
            // Goes straight to send() without a new sort, so the request keeps its turn: if one of
            // priority -1 fails while one of priority 0 is waiting, the -1 request still goes
            // again first.
            send();
        } else {
            HttpConnectNew::removeRequestByRequestPointer(this);
            HttpConnectNew::sendNext();
        }
        return;
    }

    // Must precede sendNext(), which would otherwise find this request still in the list and could
    // send it again. The next request leaves before the callback runs, so anything the callback
    // queues waits behind it, or goes out at once if the list was empty.
    HttpConnectNew::removeRequestByRequestPointer(this);
    HttpConnectNew::sendNext();
    // The owner is held while its callback runs (it may take itself off the screen).
    RefPtr<Ref> owner(getCallRef());
    if (!owner) return;
    if (_on_receive_2) {
        _on_receive_2(client, response);
    } else if (_on_receive_1) {
        _on_receive_1(response->getResponseDataString());
    }
}

// --- Queueing ---

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const BodyCallback& callback) {
    sendHttpRequest(owner, url, body, callback, ResponseCallback(), false, PRIORITY_DEFAULT, UNSPECIFIED);
}

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const BodyCallback& callback, bool retransmission) {
    sendHttpRequest(owner, url, body, callback, ResponseCallback(), retransmission, PRIORITY_DEFAULT, UNSPECIFIED);
}

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const BodyCallback& callback, bool retransmission, Priority priority) {
    sendHttpRequest(owner, url, body, callback, ResponseCallback(), retransmission, priority, UNSPECIFIED);
}

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const BodyCallback& callback, bool retransmission, Priority priority,
                                     RequestTag tag) {
    sendHttpRequest(owner, url, body, callback, ResponseCallback(), retransmission, priority, tag);
}

// A lambda selects its overload by its parameters: one taking a string becomes a BodyCallback, one
// taking client and response pointers a ResponseCallback.
void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const ResponseCallback& callback) {
    sendHttpRequest(owner, url, body, BodyCallback(), callback, false, PRIORITY_DEFAULT, UNSPECIFIED);
}

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const ResponseCallback& callback, bool retransmission) {
    sendHttpRequest(owner, url, body, BodyCallback(), callback, retransmission, PRIORITY_DEFAULT, UNSPECIFIED);
}

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const ResponseCallback& callback, bool retransmission, Priority priority) {
    sendHttpRequest(owner, url, body, BodyCallback(), callback, retransmission, priority, UNSPECIFIED);
}

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const ResponseCallback& callback, bool retransmission, Priority priority,
                                     RequestTag tag) {
    sendHttpRequest(owner, url, body, BodyCallback(), callback, retransmission, priority, tag);
}

void HttpConnectNew::sendHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                     const BodyCallback& bodyCallback, const ResponseCallback& responseCallback,
                                     bool retransmission, Priority priority, RequestTag tag) {
    enqueue(owner, url, body, bodyCallback, responseCallback, retransmission, priority, tag, std::string());
}

std::string HttpConnectNew::sendSpendingHttpRequest(Ref* owner, const std::string& url, const std::string& body,
                                                    const BodyCallback& callback) {
    // Made before queueing, because enqueue() may send at once and send() reads the token through
    // headers().
    const std::string token = newRequestToken();
    enqueue(owner, url, body, callback, ResponseCallback(), true, PRIORITY_DEFAULT, UNSPECIFIED, token);
    return token;
}

std::string HttpConnectNew::newRequestToken() {
    static const char kHex[] = "0123456789abcdef";
    // 128 bits from OpenSSL's generator; should it ever fail, from the system's random device.
    unsigned char bits[16];
    if (RAND_bytes(bits, sizeof bits) != 1) {
        std::random_device source;
        for (unsigned char& b : bits) b = static_cast<unsigned char>(source());
    }
    std::string token;
    token.reserve(32);
    for (unsigned char b : bits) {
        // High half first, and zeros are kept: 0xa7 gives "a7" and 0x05 gives "05", so 16 bytes
        // always fill 32 characters.
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

// Returns a pointer the caller does not own; it is good only while the list or the engine still
// holds the request.
HttpConnectNew::Request* HttpConnectNew::enqueue(Ref* owner, const std::string& url, const std::string& body,
                                                 const BodyCallback& bodyCallback,
                                                 const ResponseCallback& responseCallback, bool retransmission,
                                                 Priority priority, RequestTag tag, const std::string& token) {
    // Added once here and stored, so a resend does not append it twice. "id=5" becomes
    // "id=5&application_version=1.01&os=android"; an empty body starts with "&".
    const std::string suffixed = addVersionAndOS(body, "&");
    auto* request = new Request();
    // The constructor has already raised the count, so the first request gets id 1.
    request->setDebugId(_new_count);
    request->setPriority(priority);
    request->setRequestTag(tag);
    request->setOnReceiveHttpRequest1(bodyCallback);
    request->setOnReceiveHttpRequest2(responseCallback);
    request->setCallRef(owner);
    request->setUrl(url);
    request->setBody(suffixed);
    request->setRetransmissionFlg(retransmission);
    request->setRequestToken(token);
    _request_list.emplace_back(request);
    request->release();  // the list's reference is the one left
    // Comes last, since the request may be sent here and needs all its fields. If another is in
    // flight, its reply will call sendNext().
    if (!_in_flight) sendNext();
    return request;
}

void HttpConnectNew::sendNext() {
    if (_in_flight || _request_list.empty()) return;
    sortByPriority();
    // The request stays in the list while it is in flight; isRemoved() relies on this to tell a
    // withdrawn request from a live one.
    RefPtr<Request> front = _request_list.front();
    front->send();
}

void HttpConnectNew::sortByPriority() {
    // Priorities -1, -9999, 0, -1 become 0, -1, -1, -9999, with the two -1 requests in their old
    // order. A plain std::sort could swap them.
    std::stable_sort(_request_list.begin(), _request_list.end(),
                     [](const RefPtr<Request>& a, const RefPtr<Request>& b) {
                         // Must stay a strict comparison; ">=" would break the ordering rule
                         // std::stable_sort depends on.
                         return a->getPriority() > b->getPriority();
                     });
}

// --- Withdrawal ---

namespace {
template <class Match>
void removeMatching(std::vector<RefPtr<HttpConnectNew::Request>>& list, Match match) {
    // From the back to the front, as screens may withdraw several at once.
    for (size_t i = list.size(); i-- > 0;) {
        // Erasing shifts only later entries, which have already been checked, so no entry is
        // skipped. An empty list never enters the loop.
        if (match(list[i].get())) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
} // namespace

void HttpConnectNew::removeRequestByTag(RequestTag tag) {
    // Requests queued without a tag carry this value, so accepting it would withdraw all of them
    // together.
    if (tag == UNSPECIFIED) {
        QelConsoleUtil::Log(
            "HttpConnectNew::removeRequestByTag() 明示的な指定のないタグ(RequestTag::UNSPECIFIED)では削除できない");
        return;
    }
    removeMatching(_request_list, [tag](Request* r) { return r->getRequestTag() == tag; });
}

void HttpConnectNew::removeRequestByRequestedRefPointer(Ref* owner) {
    // getCallRef() is null for requests with no owner or a vanished one, so a null argument would
    // match all of those.
    if (owner == nullptr) return;
    removeMatching(_request_list, [owner](Request* r) { return r->getCallRef() == owner; });
}

void HttpConnectNew::removeRequestByRequestPointer(Request* request) {
    removeMatching(_request_list, [request](Request* r) { return r == request; });
}

bool HttpConnectNew::isRemoved(Request* request) {
    // Compares addresses only and never reads through the argument; an empty list gives true.
    return std::none_of(_request_list.begin(), _request_list.end(),
                        [request](const RefPtr<Request>& r) { return r.get() == request; });
}

std::string HttpConnectNew::addVersionAndOS(const std::string& base, const std::string& separator) {
    return base + separator + "application_version=" + "1.01" + "&os=android";
}

std::vector<HttpConnectNew::Request*> HttpConnectNew::getRequestList() {
    std::vector<Request*> out;
    // A snapshot of plain pointers that holds no references, so later removals can leave it stale.
    for (const auto& r : _request_list) out.push_back(r.get());
    return out;
}

HttpConnectNew::Request* HttpConnectNew::getRequestInFlight() { return _in_flight.get(); }

void HttpConnectNew::resetQueue() {
    // With the mark gone, a late reply to the old request stops at the first test in
    // receiveHttpRequest(). The counters are not reset, so debug ids carry on.
    _in_flight.reset();
    _request_list.clear();
}
