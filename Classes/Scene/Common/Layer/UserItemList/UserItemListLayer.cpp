#include "Scene/Common/Layer/UserItemList/UserItemListLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

UserItemListLayer* UserItemListLayer::create() {
    auto* layer = new UserItemListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool UserItemListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("UserItemListLayer::init()");
    standin::swallowTouches(this);
    return true;
}

void UserItemListLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "アイテム一覧", [this] { removeFromParent(); });
}
