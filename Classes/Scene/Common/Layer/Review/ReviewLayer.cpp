#include "Scene/Common/Layer/Review/ReviewLayer.h"

#include "Tools/QelConsoleUtil.h"

ReviewLayer* ReviewLayer::create() {
    auto* layer = new ReviewLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ReviewLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ReviewLayer::init()");
    setName("ReviewLayer");
    return true;
}
