// A transparent layer over a town screen that plays a short tap animation where the
// first finger touches, at most one at a time. Its listener does not swallow, so every
// touch still reaches the screen underneath.
#pragma once

#include "2d/Layer.h"
#include "math/Math.h"

namespace vantor {
class EventListenerTouchOneByOne;
}

class TapEffectLayer : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(TapEffectLayer)

    void onEnter() override;
    bool init() override;
    /// Plays the animation for a touch of finger 0 while none plays; always true.
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void initEventListener();
    /// One tap animation at a point of the layer; it removes itself when it ends.
    void showTapEffect(const vantor::Vec2& position);

    bool isPlaying() const { return _playing; }

protected:
    TapEffectLayer() = default;

private:
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    bool _playing = false;
};
