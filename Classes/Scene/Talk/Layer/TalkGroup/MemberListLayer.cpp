#include "Scene/Talk/Layer/TalkGroup/MemberListLayer.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

MemberListLayer* MemberListLayer::create() {
    auto* layer = new MemberListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool MemberListLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("MemberListLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

void MemberListLayer::addFriend(const json11::Json& members) { _members = members; }

void MemberListLayer::close() { TalkScene::closeOverlay(this); }

bool MemberListLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void MemberListLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void MemberListLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void MemberListLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void MemberListLayer::scrollViewDidZoom(vantor::ScrollView*) {}
