#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"

#include "Tools/QelConsoleUtil.h"

ChatRoomScrollLayer* ChatRoomScrollLayer::create() {
    auto* layer = new ChatRoomScrollLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ChatRoomScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("ChatRoomScrollLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

void ChatRoomScrollLayer::resetChat() {
    QelConsoleUtil::Log("ChatRoomScrollLayer::resetChat()");
    _loading = false;
    _is_friend_you_to_me = true;
    _is_friend_me_to_you = true;
    _talk_group_id = -1;
    _members = json11::Json::array{};
}

bool ChatRoomScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void ChatRoomScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void ChatRoomScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void ChatRoomScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void ChatRoomScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
