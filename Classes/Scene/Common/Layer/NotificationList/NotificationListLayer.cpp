#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

NotificationListLayer* NotificationListLayer::create() {
    auto* layer = new NotificationListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool NotificationListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("NotificationListLayer::init()");
    standin::swallowTouches(this);
    return true;
}

void NotificationListLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "通知", [this] { removeFromParent(); });
}
