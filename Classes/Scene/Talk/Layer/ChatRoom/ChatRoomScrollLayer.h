// Page 2's open room in the talk drawer (node name "ChatRoomScrollLayer"), drawn over the
// talk list while a room is open. The drawer reuses one instance for every room: opening a
// room empties it (resetChat) and then sets the open room id; the drawer hands it every
// "get_talk" page and every "talk" event, and it keeps the messages of its own room, one
// CommentBlockSprite row per talk_id, oldest at the top in numeric talk_id order.
//
// Each setScroll raises the read mark "readed_no_" + room id to the highest talk_no shown
// (never lower, one store write at most) and refreshes the room's talk list badge. A
// scroll within 300 points of the top asks the area socket for the 10 older messages
// ("get_talk" {"last_id": "<oldest talk_id>", "size": 10, "talk_group_id": n}), at most
// once per 2 s. An empty room shows the placeholder (container, z 200, tag 1) with the
// other member's thumbnail; a one-to-one room with a non-friend who follows the player
// shows the banner (z 11, tag 0) and moves the list down by 236.
//
// The scroll view (z 10) is anchored top left at (0, 1005); its height is the drawer's
// y + 1060 - the layer's y.
//
// Main thread only.
#pragma once

#include <unordered_set>

#include "Common/CommonScrollLayer.h"
#include "json/json11.hpp"

class CommentBlockSprite;
class TalkScrollLayer;

class ChatRoomScrollLayer : public CommonScrollLayer {
public:
    static constexpr int kBannerTag = 0;
    static constexpr int kBannerZ = 11;
    static constexpr int kPlaceholderTag = 1;
    static constexpr float kBannerShift = 236.f;
    static constexpr int kPageSize = 10;

    VANTOR_CREATE_FUNC(ChatRoomScrollLayer)
    bool init() override;

    /// Adds the messages of the open room that are not shown yet and lays out (to the
    /// newest message with toBottom, always for the first rows); then the read mark.
    void setScroll(const json11::Json& messages, bool toBottom);
    /// Sorts and lays out the rows; with toBottom scrolls to the newest message.
    void calcScroll(bool toBottom);
    /// Forgets the room: no room open (-1), both friend flags true, no rows, no members.
    void resetChat();
    /// Appends the members not held yet; the placeholder then shows the other's thumbnail.
    void addMember(const json11::Json& members);
    /// Erases the first member with that id.
    void removeMember(int userMasterId);
    /// The first member who is not the player; 0 when there is none.
    int getPairToUserMasterId() const;
    /// The non-friend banner on, and the input bar's menu button off.
    void setNotFriendAction();
    /// The non-friend banner off (when it is there).
    void closeNotFriendAction();
    /// After the room was left: off the talk list, back to the list page, emptied.
    void leaveChatRoom();

    /// The open room's talk group id, -1 while none is open.
    int getTalkGroupId() const { return _talk_group_id; }
    void setTalkGroupId(int talkGroupId) { _talk_group_id = talkGroupId; }
    /// The open room's members as the room data lists them.
    const json11::Json& getMembers() const { return _members; }
    void setMembers(const json11::Json& members) { _members = members; }
    bool isLoading() const { return _loading; }
    /// The rows in display order after the last layout.
    std::vector<CommentBlockSprite*> getRows() const;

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
    TalkScrollLayer* talkList();
    void addPlaceholderThumbnail(vantor::Node* placeholder, int userMasterId);

    bool _loading = false;
    bool _is_friend_you_to_me = true;
    bool _is_friend_me_to_you = true;
    int _talk_group_id = -1;
    json11::Json _members = json11::Json::array{};
    // The talk_ids shown, so a repeated delivery is found without walking the rows.
    std::unordered_set<std::string> _talk_ids;
};
