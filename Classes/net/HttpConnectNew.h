// The request queue: how screens talk to the game server's HTTP API.
//
//   HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "user/get_footer_data.php?",
//                                   "&user_master_id=" + id,
//                                   [this](const std::string& body) { ... }, true);
//
// The queue appends "&application_version=1.01&os=android" to the body, keeps every
// pending request in one process-wide list and sends exactly one at a time, always as
// a POST with a 4 s connect and a 6 s read time-out (set on the shared client before
// each send), and always the pending request of the highest priority; requests of equal
// priority go in the order they were queued. Each request also carries the stored
// account as an "Authorization: Basic" header (HttpCredential), beside the body.
//
// On success the request leaves the list, the next one is sent, and then the reply
// reaches its callback, but only while the owner (the object that queued it, never
// retained) still exists; a request queued without an owner gets no callback. On a
// failed transfer a request with its resend flag is sent again at once, without limit
// and holding up the queue until it succeeds or is withdrawn; one without the flag is
// dropped silently. A screen withdraws its requests in onExit by owner
// (removeRequestByRequestedRefPointer); media fetchers withdraw theirs by tag. A request
// withdrawn while in flight stays in flight: its reply is awaited, dropped, and only then
// is the next request sent.
//
// Spending requests (a draw, a purchase, a paid look change) go through
// sendSpendingHttpRequest, which gives the request a fresh request token, sent as the
// header "X-Request-Token: <32 hex digits>" beside the credential. The token belongs to
// the Request, so every resend of it carries the same token, and the server can answer a
// repeat of a request it has already carried out with its first reply instead of
// spending twice. Call it once per confirmed tap: each call is a new spending.
//
// Main thread only. Logged bodies show asterisks for a "password" value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace vantor {
class HttpClient;
class HttpResponse;
}

class HttpConnectNew {
public:
    /// Sending order: a higher value goes first.
    enum Priority : int {
        PRIORITY_THUMBNAIL = -9999,   ///< thumbnails of the chat hub
        PRIORITY_PICTURE = -9998,     ///< full pictures, movie images and movie URLs
        PRIORITY_DEFAULT = -1,        ///< every request that names no priority
        PRIORITY_MEDIA_LIST = 0,      ///< media list downloads
    };

    /// A group of requests that can be withdrawn together.
    enum RequestTag : int {
        TAG_THUMBNAIL = -9999,
        TAG_PICTURE = -9998,
        UNSPECIFIED = -1,  ///< the default; cannot be withdrawn by tag
    };

    /// The reply body as text, every byte as received.
    using BodyCallback = std::function<void(const std::string& body)>;
    /// The engine's client and response, for callers that want the raw reply.
    using ResponseCallback = std::function<void(vantor::HttpClient* client, vantor::HttpResponse* response)>;

    /// One queued request. Held by the queue's list and, while in flight, by the engine
    /// request that carries it.
    class Request : public vantor::Ref {
    public:
        Request();
        ~Request() override;

        virtual int getDebugId() const { return _debug_id; }
        virtual void setDebugId(int id) { _debug_id = id; }
        virtual Priority getPriority() const { return _priority; }
        virtual void setPriority(Priority priority) { _priority = priority; }
        virtual RequestTag getRequestTag() const { return _request_tag; }
        virtual void setRequestTag(RequestTag tag) { _request_tag = tag; }
        virtual BodyCallback getOnReceiveHttpRequest1() const { return _on_receive_1; }
        virtual void setOnReceiveHttpRequest1(const BodyCallback& callback) { _on_receive_1 = callback; }
        virtual ResponseCallback getOnReceiveHttpRequest2() const { return _on_receive_2; }
        virtual void setOnReceiveHttpRequest2(const ResponseCallback& callback) { _on_receive_2 = callback; }
        /// The owner, or null when it has none or it no longer exists.
        virtual vantor::Ref* getCallRef() const { return _call_ref.get(); }
        virtual void setCallRef(vantor::Ref* owner) { _call_ref.reset(owner); }
        virtual std::string getBody() const { return _body; }
        virtual void setBody(const std::string& body) { _body = body; }
        virtual std::string getUrl() const { return _url; }
        virtual void setUrl(const std::string& url) { _url = url; }
        virtual bool getRetransmissionFlg() const { return _retransmission_flg; }
        virtual void setRetransmissionFlg(bool flag) { _retransmission_flg = flag; }
        /// The request token of a spending request ("" for every other request).
        virtual std::string getRequestToken() const { return _request_token; }
        virtual void setRequestToken(const std::string& token) { _request_token = token; }
        /// The header lines sent: the credential, and the request token when there is one.
        std::vector<std::string> headers() const;

        /// Sends this request as a POST through the shared client (4 s / 6 s time-outs).
        void send();
        /// The engine's reply (main thread).
        void receiveHttpRequest(vantor::HttpClient* client, vantor::HttpResponse* response);

    private:
        int _debug_id = 0;
        Priority _priority = PRIORITY_DEFAULT;
        RequestTag _request_tag = UNSPECIFIED;
        BodyCallback _on_receive_1;
        ResponseCallback _on_receive_2;
        vantor::WeakRef<vantor::Ref> _call_ref;
        std::string _body;
        std::string _url;
        bool _retransmission_flg = false;
        std::string _request_token;
    };

    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const BodyCallback& callback);
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const BodyCallback& callback, bool retransmission);
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const BodyCallback& callback, bool retransmission, Priority priority);
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const BodyCallback& callback, bool retransmission, Priority priority,
                                RequestTag tag);
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const ResponseCallback& callback);
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const ResponseCallback& callback, bool retransmission);
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const ResponseCallback& callback, bool retransmission, Priority priority);
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const ResponseCallback& callback, bool retransmission, Priority priority,
                                RequestTag tag);
    /// The common end of every overload. When both callbacks are set only the second runs.
    static void sendHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                const BodyCallback& bodyCallback, const ResponseCallback& responseCallback,
                                bool retransmission, Priority priority, RequestTag tag);

    /// Queues a spending request: resent on failure, and carrying a new request token
    /// (kept by its resends). Returns the token.
    static std::string sendSpendingHttpRequest(vantor::Ref* owner, const std::string& url, const std::string& body,
                                               const BodyCallback& callback);
    /// 32 lower-case hex digits: 128 random bits from OpenSSL.
    static std::string newRequestToken();

    /// Withdraws every pending request with tag; UNSPECIFIED is refused (logged).
    static void removeRequestByTag(RequestTag tag);
    /// Withdraws every pending request whose owner is owner.
    static void removeRequestByRequestedRefPointer(vantor::Ref* owner);
    /// Withdraws that one request.
    static void removeRequestByRequestPointer(Request* request);
    /// True when the request is no longer in the list.
    static bool isRemoved(Request* request);

    /// base + separator + "application_version=1.01&os=android".
    static std::string addVersionAndOS(const std::string& base, const std::string& separator);

    /// Sends the front request after ordering the list, unless one is in flight.
    static void sendNext();
    /// Orders the list by descending priority, keeping the queueing order among equals.
    static void sortByPriority();

    /// The pending requests, front first (the request in flight, if any, among them).
    static std::vector<Request*> getRequestList();
    /// The request in flight, or null.
    static Request* getRequestInFlight();
    static int getNewCount() { return _new_count; }
    static int getInstanceCount() { return _instance_count; }

    /// Forgets the list and the request in flight (tests; the engine's client must have
    /// been reset too, so that no reply of the old queue is still to come).
    static void resetQueue();

private:
    HttpConnectNew() = delete;
    friend class Request;

    static Request* enqueue(vantor::Ref* owner, const std::string& url, const std::string& body,
                            const BodyCallback& bodyCallback, const ResponseCallback& responseCallback,
                            bool retransmission, Priority priority, RequestTag tag, const std::string& token);

    static std::vector<vantor::RefPtr<Request>> _request_list;
    static vantor::WeakRef<Request> _in_flight;
    static int _new_count;
    static int _instance_count;
};
