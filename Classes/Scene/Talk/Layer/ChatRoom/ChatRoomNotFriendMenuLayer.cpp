#include "Scene/Talk/Layer/ChatRoom/ChatRoomNotFriendMenuLayer.h"

#include "2d/Label.h"
#include "Tools/QELFontUtil.h"

ChatRoomNotFriendMenuLayer* ChatRoomNotFriendMenuLayer::create(TalkScene* talk, ChatRoomScrollLayer* room,
                                                               int toUserMasterId, int talkGroupId) {
    auto* layer = new ChatRoomNotFriendMenuLayer();
    if (layer->init(talk, room, toUserMasterId, talkGroupId)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ChatRoomNotFriendMenuLayer::init(TalkScene* talk, ChatRoomScrollLayer* room, int toUserMasterId, int talkGroupId) {
    if (!Layer::init()) return false;
    setName("ChatRoomNotFriendMenuLayer");
    _talk = talk;
    _room = room;
    _to_user_master_id = toUserMasterId;
    _talk_group_id = talkGroupId;
    const char* text = toUserMasterId > 0 ? "フレンドに追加されていないユーザーです\nご注意ください"
                                          : "このチャットにはメンバーがいません";
    vantor::Label* notice = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 26);
    notice->setTextColor(vantor::Color4B(43, 43, 43, 255));
    notice->setPosition(vantor::Vec2(360, 950));
    addChild(notice);
    return true;
}
