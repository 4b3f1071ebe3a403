// The base of the seven sign-up step layers. Each step is built once and stays in the scene
// for the whole sign-up, hidden or slid away while another step is current; so its one touch
// listener sees every touch, and the step acts on one only while the scene shows it. The
// steps that ask the server read the reply the same way: no answer does nothing, a refusal
// in "error_message" is shown in an OK popup and the step stays.
#pragma once

#include "2d/Layer.h"
#include "json11.hpp"

namespace vantor {
class HttpClient;
class HttpResponse;
class Touch;
}

class RegistrationStepLayer : public vantor::Layer {
public:
    /// The engine layer's init, then "<class>::init()" in the debug log.
    bool init() override;
    /// Registers the step's touch listener (not swallowing, claiming every touch), once.
    void initEventListener();

protected:
    /// stepName: the step's name in the scene's step table; className: for the debug log.
    RegistrationStepLayer(const char* stepName, const char* className) : stepName(stepName), className(className) {}

    /// A touch that began while the scene's current step is this one.
    virtual void onStepTouch(vantor::Touch* touch) = 0;

    /// The server's reply to one of the step's requests, parsed into reply. False when there
    /// is none to act on: no connection, a failed request, or a refusal (shown in an OK popup).
    bool readAcceptedReply(vantor::HttpClient* client, vantor::HttpResponse* response, json11::Json& reply);

private:
    const char* stepName;
    const char* className;
    bool listening = false;
};
