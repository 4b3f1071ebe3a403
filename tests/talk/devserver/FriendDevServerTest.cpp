// The friend page against the development server, end to end: entering town 1 as its second
// seeded player, the opened drawer's friend page lists the seeded mutual friends under
// "フレンド(3)" and the seeded player with no edge among the recommendations; its block opens
// the recommended users list. With the art set's downloads in place both are drawn on Mesa's
// GLES2 and saved under the build tree as tests/talk/screens/friend_page.png and
// friend_recommend.png.
#include <gtest/gtest.h>

#include <algorithm>

#include "TalkDevServerSupport.h"
#include "2d/MenuItem.h"
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"

namespace {

using town_devserver::seedUser;

class FriendDevServerTest : public talk_devserver::TalkDevServerFixture {
public:
    // The second seeded player: the other town entries take the first and the third.
    FriendDevServerTest() : TalkDevServerFixture("friend", 1) {}
};

TEST_F(FriendDevServerTest, TheDrawersFriendPageListsSeededFriendsAndRecommendations) {
    // The first entry of the day brings the login bonus, which holds every touch: put away.
    TalkScene* talk = enterTownDrawer();
    ASSERT_NE(talk, nullptr) << "the town never settled";
    FriendScrollLayer* page = friendPage(talk);
    ASSERT_NE(page, nullptr);

    // The friend lists handed to the page as well (see FriendFeed).
    talk_devserver::FriendFeed feed(page);

    // Seeded: users 1, 2 and 3 friends of each other, 2 and 4 friends, 5 with no edge (the
    // suite's sign-up runs may add players without edges to the recommendations).
    ASSERT_TRUE(runUntil([&] { return page->getFriendRows().size() == 3 && !page->getRecommendList().empty(); }))
        << "the friend reply or the recommendations never came";
    std::vector<int> ids;
    for (auto* row : page->getFriendRows()) ids.push_back(row->getUserMasterId());
    std::sort(ids.begin(), ids.end());
    auto seededId = [](int index) { return seedUser(index)["user_master_id"].int_value(); };
    EXPECT_EQ(ids, (std::vector<int>{seededId(0), seededId(2), seededId(3)}));
    EXPECT_EQ(page->getHeading()->getLabel()->getString(), "フレンド(3)");
    std::vector<int> recommended;
    for (const json11::Json& u : page->getRecommendList()) recommended.push_back(u["user_master_id"].int_value());
    EXPECT_NE(std::find(recommended.begin(), recommended.end(), seededId(4)), recommended.end());
    for (int friendId : ids) EXPECT_EQ(std::find(recommended.begin(), recommended.end(), friendId), recommended.end());
    EXPECT_EQ(page->getRecommendBlock()->getNameLabel()->getString(),
              FriendScrollLayer::FriendRecommendBlockSprite::namesText(page->getRecommendList()));

    // Opened by its handle onto the friend page.
    dragDrawerUp(talk);
    // A page move still under way (the drawer's own, on a loaded machine) ignores the change,
    // so it is asked again until the friend page stands.
    EXPECT_TRUE(runUntil([&] {
        talk->changeTab("1");
        return talk->getCurrentTab() == 1;
    }, 20)) << "the friend page never came";
    ASSERT_TRUE(runUntil(idle)) << "requests still queued";
    screenshot("friend_page.png");

    vantor::TouchInjector().tap(page->getRecommendBlock()->convertToWorldSpace(vantor::Vec2(360, 47)));
    auto* list = dynamic_cast<FriendRecommendScrollLayer*>(talk->scrollLayers.back());
    ASSERT_NE(list, nullptr) << "the recommended users list did not open";
    EXPECT_EQ(list->getBlockList().size(), recommended.size());
    ASSERT_TRUE(runUntil(idle)) << "requests still queued";
    screenshot("friend_recommend.png");

    TalkSocketArea::deleteTalkSocket(&feed);
    tap(list->getHeaderButton());
    runFor(0.2);
    EXPECT_EQ(dynamic_cast<FriendRecommendScrollLayer*>(talk->scrollLayers.back()), nullptr);
}

} // namespace
