/*
 * Puts up a touch-swallowing page whose return button takes the layer off its parent and then
 * reports false to whoever opened it.
 */
#include "Scene/Common/Layer/Purchase/PurchaseLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

PurchaseLayer* PurchaseLayer::create(const std::function<void(bool)>& onFinish) {
    auto* layer = new PurchaseLayer();
    if (layer->init(onFinish)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PurchaseLayer::init(const std::function<void(bool)>& onFinish) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PurchaseLayer::init()");
    setName("PurchaseLayer");
    _on_finish = onFinish;
    standin::swallowTouches(this);
    return true;
}

void PurchaseLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "コイン購入", [this] {
        // Copied to a local first, because the removal can destroy the layer and _on_finish with
        // it.
        const std::function<void(bool)> onFinish = _on_finish;
        removeFromParent();
        if (onFinish) onFinish(false);
    });
}
