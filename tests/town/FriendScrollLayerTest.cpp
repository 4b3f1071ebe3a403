// The friend page's lists as the town reads them: friends are the users followed both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "TownTestSupport.h"

namespace {

json11::Json users(const std::vector<int>& ids) {
    json11::Json::array out;
    for (int id : ids) out.push_back(json11::Json::object{{"user_master_id", id}, {"user_name", "u" + std::to_string(id)}});
    return out;
}

// Keeps the order of the list, so the expectations below check order as well as membership.
std::vector<int> idsOf(const QelVector<json11::Json>& list) {
    std::vector<int> out;
    for (const json11::Json& u : list) out.push_back(u["user_master_id"].int_value());
    return out;
}

class FriendScrollLayerTest : public towntest::TownTest {};

TEST_F(FriendScrollLayerTest, FriendsAreTheUsersFollowedBothWays) {
    FriendScrollLayer* page = FriendScrollLayer::create();
    scene->addChild(page);
    EXPECT_EQ(page->getName(), "FriendScrollLayer");
    // Followed are 3, 5, 7 and followers are 7, 3, 9; the friends 3 and 7 come out in the order of
    // the followed list.
    page->addFriend(users({3, 5, 7}), users({7, 3, 9}));
    EXPECT_EQ(idsOf(page->getFriendList()), (std::vector<int>{3, 7}));
    // Either side may be null; users already held are not added twice.
    page->addFriend(nullptr, users({5, 3}));
    // The call before made 5 a follower, so it is now a friend and stands between 3 and 7, not at
    // the end. 11 is only followed and stays out.
    page->addFriend(users({5, 11}), nullptr);
    EXPECT_EQ(idsOf(page->getFollowList()), (std::vector<int>{3, 5, 7, 11}));
    EXPECT_EQ(idsOf(page->getFriendList()), (std::vector<int>{3, 5, 7}));
    // The unknown 42 is ignored. Removing 3 also takes it out of the followers, which leaves 7, 9
    // and the later added 5.
    page->removeFriend({3, 42});
    EXPECT_EQ(idsOf(page->getFriendList()), (std::vector<int>{5, 7}));
    EXPECT_EQ(idsOf(page->getFollowerList()), (std::vector<int>{7, 9, 5}));
}

TEST_F(FriendScrollLayerTest, TheAreaPresentCheckNamesTheUsersJoinedByUnderscores) {
    FriendScrollLayer* page = FriendScrollLayer::create();
    scene->addChild(page);
    page->friendAreaPresentCheck(users({4, 8}), scene);
    frame();
    const std::vector<size_t> calls = callsTo(std::string(kHost) + "friend/friend_area_present.php");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(http->call(calls[0]).body, suffixed("user_master_id=12345&friend_user_master_ids=4_8"));
}

} // namespace
