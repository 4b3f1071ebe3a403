#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"

#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"

AreaChatScrollLayer* AreaChatScrollLayer::create() {
    auto* layer = new AreaChatScrollLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool AreaChatScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("AreaChatScrollLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

void AreaChatScrollLayer::resetChat() { QelConsoleUtil::Log("AreaChatScrollLayer::resetChat()"); }

void AreaChatScrollLayer::setScroll(const json11::Json& messages) {
    QelConsoleUtil::Log("AreaChatScrollLayer::setScroll(): %d messages", static_cast<int>(messages.array_items().size()));
}

bool AreaChatScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void AreaChatScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void AreaChatScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void AreaChatScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void AreaChatScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
