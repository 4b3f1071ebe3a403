#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"

#include <utility>

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

GachaBackLayer* GachaBackLayer::create(Hook resultHook, Hook onCoinChanged, Hook onDrawStart, Hook onBackToChoice,
                                       vantor::Node* hostNode) {
    auto* layer = new GachaBackLayer();
    if (layer->init(std::move(resultHook), std::move(onCoinChanged), std::move(onDrawStart),
                    std::move(onBackToChoice), hostNode)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GachaBackLayer::init(Hook resultHook, Hook onCoinChanged, Hook onDrawStart, Hook onBackToChoice,
                          vantor::Node* hostNode) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaBackLayer::init()");
    setName("GachaBackLayer");
    _result_hook = std::move(resultHook);
    _on_coin_changed = std::move(onCoinChanged);
    _on_draw_start = std::move(onDrawStart);
    _on_back_to_choice = std::move(onBackToChoice);
    _host_node.reset(hostNode);
    standin::swallowTouches(this);
    return true;
}

void GachaBackLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "", [this] { removeFromParent(); });
}
