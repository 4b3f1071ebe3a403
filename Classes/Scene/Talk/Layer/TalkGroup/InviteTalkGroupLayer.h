// The group invitation over the open room (node name "InviteTalkGroupLayer"), opened by the
// room menu's invite button: the player's friends who are not members of the room, each
// with a check box, under the title "チャットに招待". Its "OK(n)" button sends, on the room
// socket:
//   from a group            "invite_talk_group" {"talk_group_id": n, "user_master_id_list": [ids]}
//   from a one-to-one room  "make_talk_group" {"member": [checked ids, then the room's
//                           members], "name": the first two members' names joined by ","
//                           and "…"}
// and closes once the event went out; a dropped one (the socket not in) leaves the screen
// as it is and shows "ソケット通信エラーにより接続に失敗しました". With nothing checked it
// asks for a check first. The server's answers reach the drawer.
//
// Main thread only.
#pragma once

#include <vector>

#include "Scene/Talk/Layer/TalkGroup/FriendCheckScrollLayer.h"

class InviteTalkGroupLayer : public FriendCheckScrollLayer {
public:
    /// One friend who can be invited.
    class CheckBlockSprite : public FriendCheckScrollLayer::Row {
    public:
        VANTOR_CREATE_FUNC(CheckBlockSprite)

    protected:
        CheckBlockSprite() = default;
    };

    /// fromPair: opened from a one-to-one room, so a new group is made.
    static InviteTalkGroupLayer* create(bool fromPair);
    virtual bool init(bool fromPair);
    /// The OK button, then one row per friend who is not one of members; the drawer then
    /// sizes the list.
    void setScroll(std::vector<json11::Json> friends, std::vector<json11::Json> members, int talkGroupId);

    bool isFromPair() const { return _from_pair; }

protected:
    InviteTalkGroupLayer() = default;
    Row* newRow() override { return CheckBlockSprite::create(); }

private:
    void invite(const std::vector<json11::Json>& members, int talkGroupId);

    bool _from_pair = false;
};
