// The sixth sign-up step ("result_layer", tag 106): the first gacha's result. One capsule
// opens per costume piece and the piece's picture fades in beneath it ("download/Avatar/
// thumbnail/clothes/<sex>/<costume>/" + "head.png" and "set_body.png" for a one-piece set,
// else "head.png", "upper_body.png", "lower_body.png"); capsules at 1.0, 1.5 (and 2.0) s,
// pictures 0.2 s after each. The change-clothes button (102) moves on to the finish step at
// any time, also before all pieces have shown.
//
// Children (z, tag): 0 back, 1 header / title / note, 1 the "costume_get" player, 2 the
// button (102), 1 the pictures (10001-10003), 100 the capsules (20001-20003, each removed
// when its animation ends).
#pragma once

#include <string>

#include "Scene/SignUp/Layer/RegistrationStepLayer.h"

namespace vantor {
class Sprite;
class Touch;
}

class RegistrationGachaResultLayer : public RegistrationStepLayer {
public:
    static constexpr int kButtonTag = 102;
    static constexpr const char* kCapsuleSound = "init/SE/break_capsule.mp3";

    VANTOR_CREATE_FUNC(RegistrationGachaResultLayer)
    void onEnter() override;

    void setup();
    void setupResult(bool setBody);
    void capsuleOpenAnimation(int tag, const vantor::Vec2& position, float delay);
    void createThumbAndFadeInAnimation(int tag, const std::string& path, const vantor::Vec2& position, float delay);

    vantor::Sprite* getChangeButton() const { return changeButton; }

protected:
    RegistrationGachaResultLayer() : RegistrationStepLayer("result_layer", "RegistrationGachaResultLayer") {}

private:
    void onStepTouch(vantor::Touch* touch) override;

    vantor::Sprite* changeButton = nullptr;
    bool built = false;
};
