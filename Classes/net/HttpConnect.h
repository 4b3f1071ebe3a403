// The one-at-a-time requester of the title, sign-up, town, download and a few screens.
//
//   HttpConnect::sendHttpRequest(this, url, &MyLayer::onReply, "user_master_id=" + id);
//   void MyLayer::onReply(HttpClient* client, HttpResponse* response) {
//       const std::string body = HttpConnect::getHttpResponse(client, response);
//       if (body == "not connect" || body == "response NG") return;
//       ...
//   }
//
// It keeps only the latest request: every send supersedes the one before, whose reply,
// if it still comes, is answered "response NG". While a request is out the screen is
// covered by the LoadingLayer overlay (not for paths whose part before "?" holds
// "/town/" or "/event/"), with a 10 s watchdog that offers a resend. A failed transfer
// shows a popup that offers a resend too and gives "not connect". An accepted body of
// exactly "maintenance" or "application_version_NG" replaces the running scene by the
// title (unless the title is running) and is handed on as it is.
//
// Each request is numbered with the counter stored under "http_connect_id" (it keeps
// counting across runs); the number is the engine request's tag. The version suffix
// goes on the body of a POST and on the URL of a GET, once: a resend sends exactly what
// went out the first time, under a new number. The stored account rides along as an
// "Authorization: Basic" header (HttpCredential). This layer sets no time-outs: its
// requests use whatever the shared client holds.
//
// The target (whose member function receives the reply) is kept alive by the engine
// request until its reply; the requester itself holds the target and the holder (the
// layer whose scene carries the overlay and the popups) only weakly: a resend for a
// target that is gone is not sent, and a popup for a holder that is gone is not shown.
//
// Main thread only. Logged bodies show asterisks for a "password" value.
#pragma once

#include <string>

#include "base/Ref.h"

namespace vantor {
class HttpClient;
class HttpResponse;
class Layer;
class Node;
}

class HttpConnect {
public:
    /// A reply handler: a member function of the target layer.
    using Callback = void (vantor::Layer::*)(vantor::HttpClient*, vantor::HttpResponse*);

    static constexpr const char* kNotConnect = "not connect";
    static constexpr const char* kResponseNG = "response NG";
    static constexpr const char* kFailureMessage = "通信エラーが発生しました。\n通信状態の良い場所で再送信してください。";
    static constexpr const char* kTimeoutMessage = "タイムアウトしました。再送信してください。";
    /// Tag and local z of the overlay and of the resend popup.
    static constexpr int kOverlayTag = 901;
    static constexpr int kOverlayZOrder = 999999;
    static constexpr float kOverlayGlobalZOrder = 2.0f;
    /// The key-value store key of the request counter.
    static constexpr const char* kConnectIdKey = "http_connect_id";

    /// GET, target and holder layer.
    template <class T>
    static void sendHttpRequest(T* layer, const std::string& url, void (T::*callback)(vantor::HttpClient*, vantor::HttpResponse*)) {
        send(layer, layer, url, static_cast<Callback>(callback), "", false);
    }
    /// GET with a holder of its own.
    template <class T>
    static void sendHttpRequest(T* target, vantor::Node* holder, const std::string& url,
                                void (T::*callback)(vantor::HttpClient*, vantor::HttpResponse*)) {
        send(target, holder, url, static_cast<Callback>(callback), "", false);
    }
    /// POST, target and holder layer.
    template <class T>
    static void sendHttpRequest(T* layer, const std::string& url, void (T::*callback)(vantor::HttpClient*, vantor::HttpResponse*),
                                const std::string& body) {
        send(layer, layer, url, static_cast<Callback>(callback), body, true);
    }
    /// POST with a holder of its own (the town layer passes the town scene's main node).
    template <class T>
    static void sendHttpRequest(T* target, vantor::Node* holder, const std::string& url,
                                void (T::*callback)(vantor::HttpClient*, vantor::HttpResponse*), const std::string& body) {
        send(target, holder, url, static_cast<Callback>(callback), body, true);
    }

    /// The reply body, or "not connect" (the transfer failed) or "response NG" (not the
    /// latest request's reply, or later than its time-out). Closes one overlay first.
    static std::string getHttpResponse(vantor::HttpClient* client, vantor::HttpResponse* response);

    /// The next request number as decimal text (stored under "http_connect_id").
    static std::string getHttpConnectId();
    /// base + separator + "application_version=1.01&os=android".
    static std::string addVersionAndOS(const std::string& base, const std::string& separator);
    /// False when the URL's part before "?" holds "/town/" or "/event/".
    static bool LoadingFlgCheck(const std::string& url);
    /// Covers the holder's scene with a new overlay and starts its watchdog (nothing when
    /// the holder is in no scene).
    static void LoadingLayerCall(vantor::Node* holder);
    /// Stops the watchdog of one overlay of the holder's scene and removes it.
    static void LoadingLayerClose(vantor::Node* holder);
    /// One watchdog tick of overlay (its count is already up to date): at the 1000th,
    /// with the latest request still pending, the request times out.
    static void timeOutCheck(vantor::Node* overlay, int count);
    /// A PopupOk with text whose OK resends the latest request, on the holder.
    static void HttpRetransmissionLayerCall(vantor::Node* holder, const std::string& text);
    /// Resends the latest request as it went out, under a new number.
    static void HttpRetransmission();

    /// True when the running scene's main layer (its first child after the camera) is
    /// the title's ("TitleScene").
    static bool isTitleSceneRunning();
    /// True for the control replies "maintenance" and "application_version_NG".
    static bool isControlReply(const std::string& body);

    // --- state, for tests ---
    static bool isPending() { return _pending; }
    static bool isAcceptable() { return _acceptable; }
    static const std::string& getTag() { return _tag; }
    static const std::string& getUrl() { return _url; }
    static const std::string& getBody() { return _body; }
    /// Forgets the latest request (tests).
    static void reset();

private:
    HttpConnect() = delete;
    static void send(vantor::Layer* target, vantor::Node* holder, const std::string& url, Callback callback,
                     const std::string& body, bool post);
    static void sendPrepared(vantor::Layer* target, vantor::Node* holder, const std::string& url, Callback callback,
                             const std::string& body, bool post);

    static bool _pending;
    static bool _acceptable;
    static vantor::WeakRef<vantor::Node> _holder;
    static vantor::WeakRef<vantor::Layer> _target;
    static std::string _url;
    static std::string _tag;
    static Callback _callback;
    static std::string _body;
};
