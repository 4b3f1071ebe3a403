// The friend page of the talk drawer (node name "FriendScrollLayer"). For now its lists
// without rows: the players the player follows and the players who follow the player,
// each a list of user records {"user_master_id" (int), "user_name", "comment",
// "relations"}, and the friends, the players in both (in the order of the follow list).
// The town reads the friends; the drawer hands the page the lists of its socket events.
// The page's rows and touches come with the friend screens.
//
// Main thread only.
#pragma once

#include <vector>

#include "Common/CommonScrollLayer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"

class FriendScrollLayer : public CommonScrollLayer {
public:
    static FriendScrollLayer* create();
    bool init(int width, int height) override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    /// Appends the users of both arrays (either may be null) that are not held yet.
    void addFriend(json11::Json followJson, json11::Json followedJson);
    /// Removes the users with these ids from both lists.
    void removeFriend(const std::vector<int>& ids);
    /// Asks "friend/friend_area_present.php" to hand out the friend rewards of these users.
    void friendAreaPresentCheck(json11::Json friendUsers, vantor::Node* node);

    /// The mutual friends, in the order of the follow list.
    QelVector<json11::Json> getFriendList() const;
    const QelVector<json11::Json>& getFollowList() const { return _follow_list; }
    const QelVector<json11::Json>& getFollowerList() const { return _follower_list; }

protected:
    FriendScrollLayer() = default;

private:
    QelVector<json11::Json> _follow_list;
    QelVector<json11::Json> _follower_list;
};
