#include "Scene/Talk/Layer/Friend/AddFriendLayer.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

AddFriendLayer* AddFriendLayer::create() {
    auto* layer = new AddFriendLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool AddFriendLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("AddFriendLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

bool AddFriendLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void AddFriendLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void AddFriendLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void AddFriendLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void AddFriendLayer::scrollViewDidZoom(vantor::ScrollView*) {}
