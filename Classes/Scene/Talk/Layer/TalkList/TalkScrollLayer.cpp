#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

TalkScrollLayer* TalkScrollLayer::create() {
    auto* layer = new TalkScrollLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool TalkScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("TalkScrollLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

bool TalkScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void TalkScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void TalkScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void TalkScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void TalkScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
