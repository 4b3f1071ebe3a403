// The copy balloon over a message, reply or post: a tap on the balloon puts its text on
// the system clipboard, shows the "copied" balloon and closes the layer 0.5 s later; a
// tap anywhere else closes it at once. It swallows every touch, so the touch that closes
// it does nothing else.
//
//   addChild(ClipMenuLayer::create(message, Vec2(x, y)), 1000);
#pragma once

#include <string>

#include "2d/Layer.h"
#include "math/Math.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class ClipMenuLayer : public vantor::Layer {
public:
    /// position: where the balloon's bottom centre stands, in the layer's coordinates.
    static ClipMenuLayer* create(std::string text, const vantor::Vec2& position);

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(const std::string& text, const vantor::Vec2& position);

    void initEventListener();
    /// Shows the copy balloon.
    void setup();

    vantor::Sprite* getBalloon() const { return _balloon; }
    const std::string& getText() const { return _text; }

protected:
    ClipMenuLayer() = default;

private:
    vantor::Sprite* showBalloon(const std::string& picture);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    std::string _text;
    vantor::Vec2 _position;
    vantor::Sprite* _balloon = nullptr;  // a child
};
