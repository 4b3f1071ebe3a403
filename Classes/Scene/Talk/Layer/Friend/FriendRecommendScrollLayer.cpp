#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

FriendRecommendScrollLayer* FriendRecommendScrollLayer::create() {
    auto* layer = new FriendRecommendScrollLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool FriendRecommendScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("FriendRecommendScrollLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

bool FriendRecommendScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void FriendRecommendScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void FriendRecommendScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void FriendRecommendScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void FriendRecommendScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
