// A full-screen layer that swallows every touch: while it is in the scene nothing below
// it receives a touch. It has no create; make it with new and init.
#pragma once

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
}

class AllTapDisableLayer : public vantor::Layer {
public:
    AllTapDisableLayer() = default;
    bool init() override;
    void initEventListener();

private:
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
