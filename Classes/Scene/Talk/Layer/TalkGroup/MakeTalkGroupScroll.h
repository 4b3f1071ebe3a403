// The group making over the talk list (node name "MakeTalkGroupScroll"), opened by the
// drawer's write button with the friend page's friends: every friend with a check box,
// under the title "グループ作成". Its "OK(n)" button sends, on the room socket,
// "make_talk_group" {"member": [own id, the checked ids in list order], "name": the first
// two checked names in list order joined by "," and "…"}, logs "入力：<payload>" and closes
// once the event went out; a dropped one (the socket not in) leaves the screen as it is and
// shows "ソケット通信エラーにより接続に失敗しました". With nothing checked it asks for a check
// first. The server's "make_talk_group" reaches the drawer, which opens the new group.
//
// Main thread only.
#pragma once

#include <vector>

#include "Scene/Talk/Layer/TalkGroup/FriendCheckScrollLayer.h"

class MakeTalkGroupScroll : public FriendCheckScrollLayer {
public:
    /// One friend who can be a member.
    class CheckBlockSprite : public FriendCheckScrollLayer::Row {
    public:
        VANTOR_CREATE_FUNC(CheckBlockSprite)

    protected:
        CheckBlockSprite() = default;
        ~CheckBlockSprite() override = default;
    };

    VANTOR_CREATE_FUNC(MakeTalkGroupScroll)
    bool init() override;
    /// The OK button and one row per friend; the drawer then sizes the list.
    void setScroll(std::vector<json11::Json> friends);

protected:
    MakeTalkGroupScroll() = default;
    Row* newRow() override { return CheckBlockSprite::create(); }

private:
    void make();
};
