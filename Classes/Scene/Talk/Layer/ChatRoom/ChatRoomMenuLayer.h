// The menu of the open room (page-container child, z 1201, tag 1), opened by the arrow on
// the room's header. For now it keeps the room it belongs to and whether its first panel
// is open; its panels (report, block, leave, invite, rename) come with the room menus.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class TalkScene;

class ChatRoomMenuLayer : public vantor::Layer {
public:
    static ChatRoomMenuLayer* create(TalkScene* talk);
    virtual bool init(TalkScene* talk);

    virtual bool getIsOpen1() const { return _is_open1; }
    virtual void setIsOpen1(bool open) { _is_open1 = open; }
    virtual bool getIsOpen2() const { return _is_open2; }
    virtual void setIsOpen2(bool open) { _is_open2 = open; }
    virtual int getTalkGroupId() const { return _talk_group_id; }
    virtual void setTalkGroupId(int talkGroupId) { _talk_group_id = talkGroupId; }
    virtual bool getIsPair() const { return _is_pair; }
    virtual void setIsPair(bool pair) { _is_pair = pair; }

    /// Opens panel 1 when it is closed, closes it when open.
    void changeAction1();
    /// Closes both panels.
    void close();

protected:
    ChatRoomMenuLayer() = default;

private:
    TalkScene* _talk = nullptr;
    bool _is_open1 = false;
    bool _is_open2 = false;
    int _talk_group_id = -1;
    bool _is_pair = false;
};
