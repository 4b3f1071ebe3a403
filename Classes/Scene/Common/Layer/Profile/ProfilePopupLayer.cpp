#include "Scene/Common/Layer/Profile/ProfilePopupLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

ProfilePopupLayer* ProfilePopupLayer::create(int to_user_master_id) {
    auto* layer = new ProfilePopupLayer();
    if (layer->init(to_user_master_id)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ProfilePopupLayer::init(int to_user_master_id) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ProfilePopupLayer::init()");
    _to_user_master_id = to_user_master_id;
    standin::swallowTouches(this);
    return true;
}

void ProfilePopupLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "", [this] { removeFromParent(); });
}
