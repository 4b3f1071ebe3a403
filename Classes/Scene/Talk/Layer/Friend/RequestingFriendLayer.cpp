#include "Scene/Talk/Layer/Friend/RequestingFriendLayer.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

RequestingFriendLayer* RequestingFriendLayer::create() {
    auto* layer = new RequestingFriendLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RequestingFriendLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("RequestingFriendLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

bool RequestingFriendLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void RequestingFriendLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void RequestingFriendLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void RequestingFriendLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void RequestingFriendLayer::scrollViewDidZoom(vantor::ScrollView*) {}
