#include "Scene/Common/Layer/Shop/PurchaseLayer.h"

#include <utility>

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

PurchaseLayer* PurchaseLayer::create(FinishCallback onFinish) {
    auto* layer = new PurchaseLayer();
    if (layer->init(std::move(onFinish))) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PurchaseLayer::init(FinishCallback onFinish) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PurchaseLayer::init()");
    _on_finish = std::move(onFinish);
    standin::swallowTouches(this);
    return true;
}

void PurchaseLayer::onEnter() {
    Layer::onEnter();
    // Built once: the store stays on its owner while it is open.
    if (getChildByName(standin::kPageName) == nullptr) standin::buildPage(this, "", [this] { removeFromParent(); });
}
