// The loading overlay of the one-at-a-time requester (HttpConnect). It covers the whole
// screen and swallows every touch; for its first second it draws nothing, then it shows
// the looping loading animation in the middle of the screen. Showing the animation
// empties the engine's whole sprite-frame cache first (the frames of every sheet loaded
// so far): a screen that needs frames of a sheet loaded earlier loads the sheet again.
//
// Its watchdog (timeOutCheck, every 0.01 s, 1001 calls) is started by HttpConnect and
// counts ticks; the 1000th, about 10 s after the overlay was made, times the request out.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "math/Math.h"
#include "superanim/SuperAnimListener.h"

namespace vantor {
class EventListenerTouchOneByOne;
}

class LoadingLayer : public vantor::Layer, public superanim::SuperAnimListener {
public:
    static constexpr const char* kAnimationSheet = "init/Loading/Sprite/loading.plist";

    VANTOR_CREATE_FUNC(LoadingLayer)
    ~LoadingLayer() override;

    bool init() override;
    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// One second after entry: the animation, then popupAction.
    void setupImage(float dt);
    /// Empties the sprite-frame cache, loads plist and plays its frames "01.png",
    /// "02.png", ... (0.06 s each, for ever) on a sprite at position (design space,
    /// placed on the screen), scaled by scale.
    void showEffect(const std::string& plist, const vantor::Vec2& position, float scale);
    /// Every child grows to scale 1 in 0.1 s.
    void popupAction();
    /// The watchdog tick.
    void timeOutCheck(float dt);

    int getTimeOutCheckCount() const { return _time_out_check_count; }

protected:
    LoadingLayer() = default;

private:
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    int _time_out_check_count = 0;
};
