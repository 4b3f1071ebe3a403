// The staying popup: a message without buttons that blocks the screen until its owner
// removes it (the title scene, after which the player cannot go on). It is built each
// time it enters the scene, so one made but never added shows nothing and blocks
// nothing.
#pragma once

#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
}

class PopupStay : public vantor::Layer {
public:
    static PopupStay* create(const std::string& text);
    virtual bool init(const std::string& text);
    /// Builds and opens the popup (the frame grows in 0.1 s; no sound).
    void setPopup(const std::string& text);

protected:
    PopupStay() = default;

private:
    using vantor::Layer::init;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
