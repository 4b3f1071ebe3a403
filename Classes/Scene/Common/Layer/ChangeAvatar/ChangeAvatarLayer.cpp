#include "Scene/Common/Layer/ChangeAvatar/ChangeAvatarLayer.h"

#include <utility>

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

ChangeAvatarLayer* ChangeAvatarLayer::create(AvatarChangedCallback onAvatarChanged,
                                             CoinCountChangedCallback onCoinCountChanged) {
    auto* layer = new ChangeAvatarLayer();
    if (layer->init(std::move(onAvatarChanged), std::move(onCoinCountChanged))) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ChangeAvatarLayer::init(AvatarChangedCallback onAvatarChanged, CoinCountChangedCallback onCoinCountChanged) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ChangeAvatarLayer::init()");
    _on_avatar_changed = std::move(onAvatarChanged);
    _on_coin_count_changed = std::move(onCoinCountChanged);
    standin::swallowTouches(this);
    return true;
}

void ChangeAvatarLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "着替え", [this] { removeFromParent(); });
}
