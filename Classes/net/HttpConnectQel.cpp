/*
 * Sends a single POST directly through the shared client, with no list, ordering or resend, and
 * separately turns a reply into text. The two halves share no state: the engine calls the given
 * callback, and getHttpResponse() works on whatever response it is passed.
 */
#include "net/HttpConnectQel.h"

#include "2d/Node.h"
#include "Common/PopupOk.h"
#include "Scene/Title/TitleScene.h"
#include "base/Director.h"
#include "net/HttpConnect.h"
#include "net/HttpCredential.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

std::string HttpConnectQel::addVersionAndOS(const std::string& base, const std::string& separator) {
    return base + separator + "application_version=" + "1.01" + "&os=android";
}

void HttpConnectQel::sendHttpRequest(const std::string& url, const Callback& callback, const std::string& body) {
    auto* request = new vantor::HttpRequest();
    request->setUrl(url);
    request->setRequestType(vantor::HttpRequest::Type::POST);
    request->setRequestData(addVersionAndOS(body, "&"));
    request->setHeaders(HttpCredential::headers());
    // Passed on as it is, with no owner check, so whatever the callback captures must outlive the
    // reply.
    request->setResponseCallback(callback);
    vantor::HttpClient* client = vantor::HttpClient::getInstance();
    client->setTimeoutForConnect(4);
    client->setTimeoutForRead(6);
    client->send(request);
    request->release();
}

std::string HttpConnectQel::getHttpResponse(vantor::Node* node, vantor::HttpClient* client,
                                            vantor::HttpResponse* response) {
    (void)client;
    // A null response reads as empty text.
    const std::string text = response ? response->getResponseDataString() : std::string();
    if (HttpConnect::isControlReply(text) && !HttpConnect::isTitleSceneRunning() && node != nullptr) {
        PopupOk* popup = PopupOk::create();
        // Any control reply other than "maintenance" shows the version message.
        popup->setPopup(text == "maintenance" ? kMaintenanceMessage : kVersionMessage,
                        [] { vantor::Director::getInstance()->replaceScene(TitleScene::createScene()); }, false);
        node->addChild(popup, 1000000);
    }
    // Returned without waiting for the popup, so callers receive the control word itself as text.
    return text;
}
