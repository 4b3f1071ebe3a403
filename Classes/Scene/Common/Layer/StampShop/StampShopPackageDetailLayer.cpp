#include "Scene/Common/Layer/StampShop/StampShopPackageDetailLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"

StampShopPackageDetailLayer* StampShopPackageDetailLayer::create(int packageId) {
    auto* layer = new StampShopPackageDetailLayer();
    if (layer->init(packageId)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool StampShopPackageDetailLayer::init(int packageId) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StampShopPackageDetailLayer::init(%d)", packageId);
    _package_id = packageId;
    standin::swallowTouches(this);
    return true;
}

void StampShopPackageDetailLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "スタンプ詳細 " + toString(_package_id), [this] { removeFromParent(); });
}
