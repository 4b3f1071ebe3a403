/*
 * Gives the sign-up steps one shared touch path, which reaches onStepTouch only on the current
 * step, and one shared way of turning an HTTP reply into JSON or a refusal popup.
 */
#include "Scene/SignUp/Layer/RegistrationStepLayer.h"

#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/QelConsoleUtil.h"
#include "net/HttpConnect.h"

using namespace registration;

bool RegistrationStepLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("%s::init()", className);
    return true;
}

void RegistrationStepLayer::initEventListener() {
    // A second listener would run onStepTouch twice for one touch.
    if (listening) return;
    listening = true;
    addTouchListener(this, [this](vantor::Touch* touch) {
        if (isCurrent(this, stepName)) onStepTouch(touch);
    });
}

bool RegistrationStepLayer::readAcceptedReply(vantor::HttpClient* client, vantor::HttpResponse* response,
                                              json11::Json& reply) {
    const std::string body = HttpConnect::getHttpResponse(client, response);
    if (body == HttpConnect::kNotConnect || body == HttpConnect::kResponseNG) return false;
    QelConsoleUtil::Log("%s", body.c_str());
    std::string err;
    // A body that does not parse leaves reply null, which has no error_message, so the result is
    // still true.
    reply = json11::Json::parse(body, err);
    const std::string message = reply["error_message"].string_value();
    if (message.empty()) return true;
    showMessage(this, message);
    return false;
}
