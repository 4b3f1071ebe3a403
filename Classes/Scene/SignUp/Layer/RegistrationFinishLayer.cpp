/*
 * Ends the sign-up: a tap on the town button posts the account's credentials, and the scene moves
 * on only after the server has accepted them. Until then the player stays on this step and can tap
 * the button again.
 */
#include "Scene/SignUp/Layer/RegistrationFinishLayer.h"

#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"

using namespace registration;

void RegistrationFinishLayer::onEnter() {
    Layer::onEnter();
    setup();
    initEventListener();
}

void RegistrationFinishLayer::setup() {
    // Repeated entries keep the children and the button pointer from the first one.
    if (built) return;
    built = true;
    addStepBack(this, 5);
    addTitleBar(this, 1005, 200, "おつかれさまでした");
    townButton = addPicture(this, "init/Tutorial/bt_town.png", vantor::Vec2(360, 120), 2, kTownTag);
    addText(this, "さあ、街へ出かけましょう！", 27, vantor::Color4B(0, 0, 0, 255), vantor::Vec2(360, 252), 1);
}

void RegistrationFinishLayer::onStepTouch(vantor::Touch* touch) {
    QelConsoleUtil::Log("touch RegistrationFinishLayer!");
    if (Utility::containsPoint(townButton, touch->getLocation())) {
        playButtonSound();
        finishRequest();
    }
}

void RegistrationFinishLayer::finishRequest() {
    RegistrationScene* scene = sceneOf(this);
    if (scene == nullptr) return;
    // Only the account id and the saved password are sent; the request carries none of the choices
    // made in earlier steps.
    const std::string body = credentialBody(toString(scene->getUserMasterId()), SaveData::loadString("password"));
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "user/finish_registration_data.php",
                                 &RegistrationFinishLayer::finishRequestCallback, body);
}

void RegistrationFinishLayer::finishRequestCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json reply;
    if (!readAcceptedReply(client, response, reply)) return;
    // The scene is fetched anew because the layer may have been detached while waiting; in that
    // case the accepted reply has no further effect.
    if (RegistrationScene* scene = sceneOf(this)) scene->moveNext();
}
