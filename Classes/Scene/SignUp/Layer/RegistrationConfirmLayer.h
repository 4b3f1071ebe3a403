// The third sign-up step ("confirm_layer", tag 103): the nickname above the scene's
// preview avatar, the warning that nickname and sex stay as they are, redo (101, back to
// the face step) and OK (102, on to the costume step). Sends nothing, changes nothing.
// The nickname label (z 1, tag 103) is rebuilt from the record each time the step opens.
#pragma once

#include "Scene/SignUp/Layer/RegistrationStepLayer.h"

namespace vantor {
class Sprite;
class Touch;
}

class RegistrationConfirmLayer : public RegistrationStepLayer {
public:
    static constexpr int kRedoTag = 101, kOkTag = 102, kNameTag = 103;

    VANTOR_CREATE_FUNC(RegistrationConfirmLayer)
    void onEnter() override;

    void setup();
    void setupUserNameLabel();

    vantor::Sprite* getRedoButton() const { return redoButton; }
    vantor::Sprite* getOkButton() const { return okButton; }

protected:
    RegistrationConfirmLayer() : RegistrationStepLayer("confirm_layer", "RegistrationConfirmLayer") {}

private:
    void onStepTouch(vantor::Touch* touch) override;

    vantor::Sprite* redoButton = nullptr;
    vantor::Sprite* okButton = nullptr;
    bool built = false;
};
