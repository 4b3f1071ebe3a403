#include "Scene/Talk/Layer/ChannelList/ChannelListLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

ChannelListLayer* ChannelListLayer::create() {
    auto* layer = new ChannelListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ChannelListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ChannelListLayer::init()");
    setName("ChannelListLayer");
    standin::swallowTouches(this);
    return true;
}

void ChannelListLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "チャンネル", [this] { removeFromParent(); });
}
