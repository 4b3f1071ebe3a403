#include "Scene/Common/Layer/LoginBonus/LoginBonusLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

LoginBonusLayer* LoginBonusLayer::create(json11::Json loginBonus) {
    auto* layer = new LoginBonusLayer();
    if (layer->init(loginBonus)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LoginBonusLayer::init(json11::Json loginBonus) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusLayer::init()");
    setName("LoginBonusLayer");
    _login_bonus = loginBonus;
    standin::swallowTouches(this);
    return true;
}

void LoginBonusLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "ログインボーナス", [this] { removeFromParent(); });
}
