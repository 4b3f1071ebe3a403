// The last sign-up step ("finish_layer", tag 107): thanks over the preview avatar in the
// new costume and the town button (102). The button tells the server that sign-up is done
// ("user/finish_registration_data.php", older requester, account id and password); an
// empty "error_message" leads on to the town category map, any other is shown in an OK
// popup and the step stays. The device side ("tutorialStatus" 1) happened as the step
// opened (RegistrationScene).
#pragma once

#include "Scene/SignUp/Layer/RegistrationStepLayer.h"

namespace vantor {
class HttpClient;
class HttpResponse;
class Sprite;
class Touch;
}

class RegistrationFinishLayer : public RegistrationStepLayer {
public:
    static constexpr int kTownTag = 102;

    VANTOR_CREATE_FUNC(RegistrationFinishLayer)
    void onEnter() override;

    void setup();
    void finishRequest();
    void finishRequestCallback(vantor::HttpClient* client, vantor::HttpResponse* response);

    vantor::Sprite* getTownButton() const { return townButton; }

protected:
    RegistrationFinishLayer() : RegistrationStepLayer("finish_layer", "RegistrationFinishLayer") {}

private:
    void onStepTouch(vantor::Touch* touch) override;

    vantor::Sprite* townButton = nullptr;
    bool built = false;
};
