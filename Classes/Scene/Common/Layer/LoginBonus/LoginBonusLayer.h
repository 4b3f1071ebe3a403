// The login bonus popup, built from the "login_bonus" object of a server reply and
// added by the town scenes (z 19). For now the stand-in page; its return button closes
// it. The bonus pages come with the shop and rewards.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "json11.hpp"

class LoginBonusLayer : public vantor::Layer {
public:
    static LoginBonusLayer* create(json11::Json loginBonus);
    virtual bool init(json11::Json loginBonus);
    void onEnter() override;

    const json11::Json& getLoginBonus() const { return _login_bonus; }

protected:
    LoginBonusLayer() = default;

private:
    json11::Json _login_bonus;
};
