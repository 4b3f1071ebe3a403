#include "Scene/Talk/Layer/Friend/DeleteFriendLayer.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

DeleteFriendLayer* DeleteFriendLayer::create() {
    auto* layer = new DeleteFriendLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool DeleteFriendLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("DeleteFriendLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

bool DeleteFriendLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void DeleteFriendLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void DeleteFriendLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void DeleteFriendLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void DeleteFriendLayer::scrollViewDidZoom(vantor::ScrollView*) {}
