#include "Scene/Common/Layer/PresentList/PresentListLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

PresentListLayer* PresentListLayer::create() {
    auto* layer = new PresentListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PresentListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PresentListLayer::init()");
    standin::swallowTouches(this);
    return true;
}

void PresentListLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "プレゼント一覧", [this] { removeFromParent(); });
}
