// The friend page against the development server, end to end: entering town 1 as its second
// seeded player, the opened drawer's friend page lists the seeded mutual friends under
// "フレンド(3)" and the seeded player with no edge among the recommendations; its block opens
// the recommended users list. With the art set's downloads in place both are drawn on Mesa's
// GLES2 and saved under the build tree as tests/talk/screens/friend_page.png and
// friend_recommend.png.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../town/devserver/TownDevServerFixture.h"
#include "2d/MenuItem.h"
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"

namespace {

using town_devserver::seedUser;

class FriendDevServerTest : public town_devserver::TownDevServerFixture {
public:
    // The second seeded player: the other town entries take the first and the third.
    FriendDevServerTest() : TownDevServerFixture("friend", 1) {}

    void screenshot(const std::string& name) { if (haveArt) saveScreen("tests/talk/screens/" + name, 0.5); }
};

TEST_F(FriendDevServerTest, TheDrawersFriendPageListsSeededFriendsAndRecommendations) {
    vantor::Scene* s = TownScene::createScene();
    vantor::Director::getInstance()->runWithScene(s);
    vantor::Director::getInstance()->mainLoop(0.02f);
    auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(s, "TownScene"));
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(runUntil([&] { return town->getIsCreateFinish(); })) << "no talk drawer";
    // The first entry of the day brings the login bonus, which holds every touch.
    closeLoginBonus(town);
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(s, "TalkScene"));
    ASSERT_NE(talk, nullptr);
    auto* page = dynamic_cast<FriendScrollLayer*>(talk->scrollLayers[0]);
    ASSERT_NE(page, nullptr);
    town->removeChildByTag(TownScene::kReviewTag);

    // The drawer's own friend reply goes to its receiver; this one hands the same reply to
    // the page as well (addFriend takes a record it holds only once), for a drawer whose
    // receiver is not there.
    struct Feed : TalkSocketDelegate {
        FriendScrollLayer* page;
        void receiveGroupFriend(std::string data) override {
            std::string error;
            const json11::Json m = json11::Json::parse(data, error);
            page->addFriend(m["follow_data"], m["followed_data"]);
        }
    } feed;
    feed.page = page;
    TalkSocketArea::addDelegate(&feed);
    TalkSocketArea::emit("get_group_friend", "{}");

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
    const vantor::Vec2 handle = talk->getHandle()->convertToWorldSpace(vantor::Vec2(talk->getHandle()->getContentSize().width / 2, 65));
    vantor::TouchInjector().drag(handle, handle + vantor::Vec2(0, 1000), 10);
    // A page move still under way (the drawer's own, on a loaded machine) ignores the change,
    // so it is asked again until the friend page stands.
    EXPECT_TRUE(runUntil([&] {
        talk->changeTab("1");
        return talk->getCurrentTab() == 1;
    }, 20)) << "the friend page never came";
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); })) << "requests still queued";
    screenshot("friend_page.png");

    vantor::TouchInjector().tap(page->getRecommendBlock()->convertToWorldSpace(vantor::Vec2(360, 47)));
    auto* list = dynamic_cast<FriendRecommendScrollLayer*>(talk->scrollLayers.back());
    ASSERT_NE(list, nullptr) << "the recommended users list did not open";
    EXPECT_EQ(list->getBlockList().size(), recommended.size());
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); })) << "requests still queued";
    screenshot("friend_recommend.png");

    TalkSocketArea::deleteTalkSocket(&feed);
    vantor::TouchInjector().tap(list->getHeaderButton()->convertToWorldSpace(vantor::Vec2(list->getHeaderButton()->getContentSize().width / 2, list->getHeaderButton()->getContentSize().height / 2)));
    runFor(0.2);
    EXPECT_EQ(dynamic_cast<FriendRecommendScrollLayer*>(talk->scrollLayers.back()), nullptr);
}

} // namespace
