#include "Scene/Common/Layer/NgUserList/NgUserListLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

NgUserListLayer* NgUserListLayer::create() {
    auto* layer = new NgUserListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool NgUserListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("NgUserListLayer::init()");
    standin::swallowTouches(this);
    return true;
}

void NgUserListLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "ブロック設定", [this] { removeFromParent(); });
}
