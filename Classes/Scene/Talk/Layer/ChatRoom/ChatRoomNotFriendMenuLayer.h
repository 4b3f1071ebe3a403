// The banner over an open one-to-one room whose other member is not the player's friend
// (node name "ChatRoomNotFriendMenuLayer"), added by the room (z 11, tag 0). For now it
// keeps the room and the other member and shows the warning; its friend request, block
// and report buttons come with the non-friend menu.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class TalkScene;
class ChatRoomScrollLayer;

class ChatRoomNotFriendMenuLayer : public vantor::Layer {
public:
    static ChatRoomNotFriendMenuLayer* create(TalkScene* talk, ChatRoomScrollLayer* room, int toUserMasterId,
                                              int talkGroupId);
    virtual bool init(TalkScene* talk, ChatRoomScrollLayer* room, int toUserMasterId, int talkGroupId);
    virtual int getTalkGroupId() const { return _talk_group_id; }
    virtual void setTalkGroupId(int id) { _talk_group_id = id; }
    virtual int getToUserMasterId() const { return _to_user_master_id; }
    virtual void setToUserMasterId(int id) { _to_user_master_id = id; }

protected:
    ChatRoomNotFriendMenuLayer() = default;

private:
    TalkScene* _talk = nullptr;           // not owned
    ChatRoomScrollLayer* _room = nullptr;  // not owned
    int _talk_group_id = 0;
    int _to_user_master_id = 0;
};
