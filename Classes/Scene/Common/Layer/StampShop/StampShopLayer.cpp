#include "Scene/Common/Layer/StampShop/StampShopLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

StampShopLayer* StampShopLayer::create() {
    auto* layer = new StampShopLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool StampShopLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StampShopLayer::init()");
    standin::swallowTouches(this);
    return true;
}

void StampShopLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "スタンプショップ", [this] { removeFromParent(); });
}
