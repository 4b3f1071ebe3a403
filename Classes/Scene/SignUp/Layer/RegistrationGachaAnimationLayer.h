// The fifth sign-up step ("animation_layer", tag 105): the costume just registered is
// presented as the prize of a first gacha. The capsule machine waits paused on its first
// frame under a looping tap prompt; the first tap plays the draw with its sound, a second
// tap skips it, and its end (played out or skipped, whichever comes first, once) stops the
// sound and opens the result step.
//
// Children: the draw player "one_gacha4_1" at (360, 640), z and tag 32479; the prompt
// player "gacha4_0" at (360, 433), z and tag 32480 (looped 100 times).
#pragma once

#include "Scene/SignUp/Layer/RegistrationStepLayer.h"
#include "superanim/SuperAnimListener.h"

namespace vantor {
class Touch;
}

class RegistrationGachaAnimationLayer : public RegistrationStepLayer, public superanim::SuperAnimListener {
public:
    static constexpr int kDrawTag = 32479, kPromptTag = 32480;
    static constexpr const char* kDrawSound = "init/SE/one_gacha.mp3";

    VANTOR_CREATE_FUNC(RegistrationGachaAnimationLayer)
    void onEnter() override;

    void initGachaAnimation();
    void pauseAt1FrameGachaAnimation();
    void loopTapAnimation();
    void removeTapAnimation();
    void startGachaAnimation();
    void endGachaAnimation();

    bool isStarted() const { return started; }
    unsigned getSoundId() const { return soundId; }

protected:
    RegistrationGachaAnimationLayer() : RegistrationStepLayer("animation_layer", "RegistrationGachaAnimationLayer") {}

private:
    void onStepTouch(vantor::Touch* touch) override;

    bool started = false;
    unsigned soundId = 0;
};
