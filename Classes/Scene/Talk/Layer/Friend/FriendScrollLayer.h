// Page 1 of the talk drawer: the friend page (node name "FriendScrollLayer"). It keeps the
// players the player follows and the players who follow the player; friends are the users
// in both lists, in the order of the follow list. The drawer fills it from the
// "get_group_friend" reply and hands copies of the friends to the group screens; the town's
// meeting check reads their ids. The rows and the friend screens come with the friend
// subsystem; for now the page lists nothing.
//
// Main thread only.
#pragma once

#include "Common/CommonScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendUserRecord.h"
#include "json/json11.hpp"

class FriendScrollLayer : public CommonScrollLayer {
public:
    static FriendScrollLayer* create();
    bool init() override;

    /// followJson and followedJson are JSON arrays of user objects (either may be null):
    /// users not yet held are appended to the follow and followed lists.
    void addFriend(const json11::Json& followJson, const json11::Json& followedJson);
    /// Forgets the users with these ids in both lists.
    void removeFriend(const QelVector<int>& ids);
    /// "friend/friend_area_present.php" for the users of the JSON array friendUsers, sent
    /// for node (the town scene); nothing is read from the reply.
    void friendAreaPresentCheck(const json11::Json& friendUsers, vantor::Node* node);

    /// The friends: users both followed and following, in follow-list order.
    QelVector<FriendUserRecord> getFriendList() const;
    const QelVector<FriendUserRecord>& getFollowList() const { return _follow_list; }
    const QelVector<FriendUserRecord>& getFollowedList() const { return _followed_list; }

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

protected:
    FriendScrollLayer() = default;

private:
    void layout();

    QelVector<FriendUserRecord> _follow_list;
    QelVector<FriendUserRecord> _followed_list;
};
