#include "Scene/Talk/Layer/ChatRoom/ChatRoomMenuLayer.h"

ChatRoomMenuLayer* ChatRoomMenuLayer::create(TalkScene* talk) {
    auto* layer = new ChatRoomMenuLayer();
    if (layer->init(talk)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ChatRoomMenuLayer::init(TalkScene* talk) {
    if (!Layer::init()) return false;
    _talk = talk;
    return true;
}

void ChatRoomMenuLayer::changeAction1() { _is_open1 = !_is_open1; }

void ChatRoomMenuLayer::close() {
    _is_open1 = false;
    _is_open2 = false;
}
