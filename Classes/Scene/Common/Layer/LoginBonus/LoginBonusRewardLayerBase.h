// The base of the four pages of the login-bonus popup (LoginBonusLayer): a layer holding
// the page's JSON data and a one-by-one touch listener that claims touches without
// swallowing them. Entering the page builds it: createButton, createDisplay, then
// createScrollLayer, each empty here, so every page makes its buttons first, then its
// fixed display, then its list.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "json11.hpp"

namespace vantor {
class EventListenerTouchOneByOne;
}

class LoginBonusRewardLayerBase : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(LoginBonusRewardLayerBase)
    ~LoginBonusRewardLayerBase() override;
    void onEnter() override;
    bool init() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    virtual void createButton() {}
    virtual void createDisplay() {}
    virtual void createScrollLayer() {}

    const json11::Json& getJsonData() const { return _json_data; }

protected:
    LoginBonusRewardLayerBase() = default;
    void initEventListener();

    json11::Json _json_data;

private:
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    bool _built = false;
};
