#include "Scene/Talk/Layer/TalkGroup/MakeTalkGroupScroll.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

MakeTalkGroupScroll* MakeTalkGroupScroll::create() {
    auto* layer = new MakeTalkGroupScroll();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool MakeTalkGroupScroll::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("MakeTalkGroupScroll");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

void MakeTalkGroupScroll::setScroll(const QelVector<FriendUserRecord>& friends) { _friends = friends; }

void MakeTalkGroupScroll::close() { TalkScene::closeOverlay(this); }

bool MakeTalkGroupScroll::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void MakeTalkGroupScroll::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void MakeTalkGroupScroll::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void MakeTalkGroupScroll::scrollViewDidScroll(vantor::ScrollView*) {}
void MakeTalkGroupScroll::scrollViewDidZoom(vantor::ScrollView*) {}
