// Page 2's open room in the talk drawer (node name "ChatRoomScrollLayer"), drawn over the
// talk list while a room is open. The drawer reuses one instance for every room: opening a
// room empties it (resetChat) and then sets the open room id. For now it keeps the room id,
// the friend flags and the members; its message rows come with the room list.
//
// Main thread only.
#pragma once

#include "Common/CommonScrollLayer.h"
#include "json/json11.hpp"

class ChatRoomScrollLayer : public CommonScrollLayer {
public:
    static ChatRoomScrollLayer* create();
    bool init() override;

    /// Forgets the room: no room open (-1), both friend flags true, no members.
    void resetChat();
    /// The open room's talk group id, -1 while none is open.
    int getTalkGroupId() const { return _talk_group_id; }
    void setTalkGroupId(int talkGroupId) { _talk_group_id = talkGroupId; }
    /// The open room's members as the room data lists them.
    const json11::Json& getMembers() const { return _members; }
    void setMembers(const json11::Json& members) { _members = members; }

    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;
    virtual bool getIsFriendYouToMe() const { return _is_friend_you_to_me; }
    virtual void setIsFriendYouToMe(bool value) { _is_friend_you_to_me = value; }
    virtual bool getIsFriendMeToYou() const { return _is_friend_me_to_you; }
    virtual void setIsFriendMeToYou(bool value) { _is_friend_me_to_you = value; }
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

protected:
    ChatRoomScrollLayer() = default;

private:
    bool _loading = false;
    bool _is_friend_you_to_me = true;
    bool _is_friend_me_to_you = true;
    int _talk_group_id = -1;
    json11::Json _members = json11::Json::array{};
};
