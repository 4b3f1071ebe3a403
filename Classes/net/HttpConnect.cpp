/*
 * Sends requests and judges their replies through one set of static fields. send adds the version
 * suffix and passes on to sendPrepared, which overwrites the fields and hands the request to the
 * engine. The target's handler must then call getHttpResponse, which closes the overlay, compares
 * the reply with the fields and clears _pending when it accepts it. A failed transfer or the
 * watchdog leads to a popup whose OK runs HttpRetransmission, and that re-enters at sendPrepared,
 * past the suffix step.
 */
#include "net/HttpConnect.h"

#include "2d/Camera.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "Common/PopupOk.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "net/HttpCredential.h"
#include "net/LoadingLayer.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/KeyValueStore.h"

using vantor::HttpClient;
using vantor::HttpRequest;
using vantor::HttpResponse;

// Stays true after a time-out or a failed transfer, until a reply is accepted.
bool HttpConnect::_pending = false;
// Turned off by a time-out, so the late reply is rejected; the next send turns it on again.
bool HttpConnect::_acceptable = false;
vantor::WeakRef<vantor::Node> HttpConnect::_holder;
vantor::WeakRef<vantor::Layer> HttpConnect::_target;
std::string HttpConnect::_url;
std::string HttpConnect::_tag;
HttpConnect::Callback HttpConnect::_callback = nullptr;
std::string HttpConnect::_body;

namespace {
constexpr int kTimeoutTick = 1000;
}

// The stored request counter is left alone, so later requests still get new numbers.
void HttpConnect::reset() {
    _pending = false;
    _acceptable = false;
    _holder.reset();
    _target.reset();
    _url.clear();
    _tag.clear();
    _callback = nullptr;
    _body.clear();
}

std::string HttpConnect::addVersionAndOS(const std::string& base, const std::string& separator) {
    return base + separator + "application_version=" + "1.01" + "&os=android";
}

std::string HttpConnect::getHttpConnectId() {
    vantor::KeyValueStore& store = vantor::KeyValueStore::instance();
    const int next = store.getInt(kConnectIdKey, 0) + 1;
    store.setInt(kConnectIdKey, next);
    return std::to_string(next);
}

// True means that the overlay is wanted. send asks with the bare URL and getHttpResponse with the
// suffixed one; as only the part before "?" counts, both get the same answer, and an overlay that
// was opened is also closed.
bool HttpConnect::LoadingFlgCheck(const std::string& url) {
    const std::string path = split(url, "?").at(0);
    return path.find("/town/") == std::string::npos && path.find("/event/") == std::string::npos;
}

// --- sending ---

void HttpConnect::send(vantor::Layer* target, vantor::Node* holder, const std::string& url, Callback callback,
                       const std::string& body, bool post) {
    if (LoadingFlgCheck(url)) LoadingLayerCall(holder);
    std::string sentUrl = url;
    std::string sentBody;
    if (post) {
        sentBody = addVersionAndOS(body, "&");
    } else {
        // "list" becomes "list?application_version=1.01&os=android", while "list?x=1" is continued
        // with "&".
        sentUrl = addVersionAndOS(url, url.find('?') == std::string::npos ? "?" : "&");
    }
    sendPrepared(target, holder, sentUrl, callback, sentBody, post);
}

void HttpConnect::sendPrepared(vantor::Layer* target, vantor::Node* holder, const std::string& url, Callback callback,
                               const std::string& body, bool post) {
    // The fields are filled before the request goes out, because its reply is judged against them.
    _pending = true;
    _acceptable = true;
    const std::string tag = getHttpConnectId();
    _target.reset(target);
    _holder.reset(holder);
    _url = url;
    _tag = tag;
    _callback = callback;
    _body = post ? body : std::string();

    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(post ? HttpRequest::Type::POST : HttpRequest::Type::GET);
    if (post) request->setRequestData(body);
    request->setTag(tag);
    request->setHeaders(HttpCredential::headers());
    request->setResponseCallback(target, [target, callback](HttpClient* c, HttpResponse* r) {
        if (callback) (target->*callback)(c, r);
    });
    HttpClient::getInstance()->send(request);
    // Gives back the reference that came with new; the request is not used below this point.
    request->release();

    if (post) {
        QelConsoleUtil::Log("http send request POST. tag=%s, url=%s, body=%s", tag.c_str(), url.c_str(), body.c_str());
    } else {
        QelConsoleUtil::Log("http send request GET. tag_id=%s, url=%s", tag.c_str(), url.c_str());
    }
}

// --- the reply ---

std::string HttpConnect::getHttpResponse(HttpClient* client, HttpResponse* response) {
    (void)client;
    if (LoadingFlgCheck(_url)) LoadingLayerClose(_holder.get());
    if (response == nullptr || !response->isSucceed()) {
        HttpRetransmissionLayerCall(_holder.get(), kFailureMessage);
        return kNotConnect;
    }
    const std::string text = response->getResponseDataString();
    const std::string stored = std::to_string(vantor::KeyValueStore::instance().getInt(kConnectIdKey, 0));
    const std::string tag = response->getHttpRequest() ? response->getHttpRequest()->getTag() : std::string();
    // If request 7 is superseded by 8, the reply to 7 meets a stored "8" and is rejected, while
    // _pending stays true for 8.
    if (!_pending || tag != stored || tag != _tag || !_acceptable) return kResponseNG;
    _pending = false;
    if (isControlReply(text) && !isTitleSceneRunning()) {
        vantor::Director::getInstance()->replaceScene(TitleScene::createScene());
    }
    return text;
}

bool HttpConnect::isControlReply(const std::string& body) {
    return body == "maintenance" || body == "application_version_NG";
}

bool HttpConnect::isTitleSceneRunning() {
    vantor::Scene* scene = vantor::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return false;
    for (vantor::Node* child : scene->getChildren()) {
        if (dynamic_cast<vantor::Camera*>(child)) continue;
        return child->getName() == "TitleScene";
    }
    return false;
}

// --- the overlay and its watchdog ---

void HttpConnect::LoadingLayerCall(vantor::Node* holder) {
    vantor::Scene* scene = holder ? holder->getScene() : nullptr;
    if (scene == nullptr) return;
    LoadingLayer* overlay = LoadingLayer::create();
    overlay->setGlobalZOrder(kOverlayGlobalZOrder);
    scene->addChild(overlay, kOverlayZOrder, kOverlayTag);
    // Ticks of 0.01 s and a kTimeoutTick of 1000 make up the 10 s, so change them together. The
    // repeat count must let the overlay reach that tick.
    overlay->schedule(VANTOR_SCHEDULE_SELECTOR(LoadingLayer::timeOutCheck), 0.01f, 1000, 0.f);
}

void HttpConnect::LoadingLayerClose(vantor::Node* holder) {
    vantor::Scene* scene = holder ? holder->getScene() : nullptr;
    if (scene == nullptr) return;
    vantor::Node* overlay = scene->getChildByTag(kOverlayTag);
    if (overlay == nullptr) return;
    overlay->unschedule(VANTOR_SCHEDULE_SELECTOR(LoadingLayer::timeOutCheck));
    scene->removeChildByTag(kOverlayTag, true);
}

void HttpConnect::timeOutCheck(vantor::Node* overlay, int count) {
    (void)overlay;
    // Compares for equality, so one overlay reports a time-out at most once. An answered request
    // has cleared _pending and is passed over.
    if (count != kTimeoutTick || !_pending) return;
    _acceptable = false;
    vantor::Node* holder = _holder.get();
    if (vantor::Scene* scene = holder ? holder->getScene() : nullptr) scene->removeChildByTag(kOverlayTag, true);
    HttpRetransmissionLayerCall(holder, kTimeoutMessage);
}

// --- resending ---

void HttpConnect::HttpRetransmissionLayerCall(vantor::Node* holder, const std::string& text) {
    if (holder == nullptr) return;
    PopupOk* popup = PopupOk::create();
    // Reads the static fields when OK is pressed, so it resends whatever request is the latest by
    // then.
    popup->setPopup(text, [] { HttpRetransmission(); }, false);
    holder->addChild(popup, kOverlayZOrder, kOverlayTag);
}

void HttpConnect::HttpRetransmission() {
    QelConsoleUtil::Log("retransmit url:%s", _url.c_str());
    QelConsoleUtil::Log("retransmit tag:%s", _tag.c_str());
    QelConsoleUtil::Log("retransmit body:%s", _body.c_str());
    vantor::Layer* target = _target.get();
    if (target == nullptr) return;  // nobody left to take the reply
    vantor::Node* holder = _holder.get();
    // Copies, because sendPrepared takes references and writes _url and _body itself.
    const std::string url = _url;
    const std::string body = _body;
    if (LoadingFlgCheck(url)) LoadingLayerCall(holder);
    // An empty body marks a GET. A POST body always holds at least the version suffix, so the kind
    // of request needs no field of its own.
    sendPrepared(target, holder, url, _callback, body, !body.empty());
}
