// The user search and the friend approval against the development server, end to end: in
// town 1 as the seeded player 9, whose request from player 10 waits (data/follows.json).
// The opened drawer's user search finds player 10 by part of the name; the received
// requests' block opens the approve check-list with player 10, who is ticked and approved
// with the device location; the server's answer makes them friends on the friend page.
// Nothing in the game opens these two screens, so the run opens them as their openers
// would. With the art set's downloads in place the screens are drawn on Mesa's GLES2 and
// saved under the build tree as tests/talk/screens/user_search.png, friend_approve.png and
// friend_approved.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "TalkDevServerSupport.h"
#include "2d/MenuItem.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Scene/Talk/Layer/Friend/AddFriendLayer.h"
#include "Scene/Talk/Layer/Friend/SearchUserLayer.h"
#include "platform/GpsManager.h"

namespace {

using town_devserver::seedUser;

class FriendCheckListDevServerTest : public talk_devserver::TalkDevServerFixture {
public:
    // The ninth seeded player (index 8): its waiting request is read by no other suite.
    FriendCheckListDevServerTest() : TalkDevServerFixture("friend_check", 8) {}

    static bool lists(const std::vector<json11::Json>& users, int id) {
        return std::any_of(users.begin(), users.end(), [id](const json11::Json& u) { return u["user_master_id"].int_value() == id; });
    }
};

TEST_F(FriendCheckListDevServerTest, SearchesAUserAndApprovesAWaitingRequest) {
    TalkScene* talk = enterTownDrawer();
    ASSERT_NE(talk, nullptr) << "the town never settled";
    FriendScrollLayer* page = friendPage(talk);
    ASSERT_NE(page, nullptr);

    // The friend lists as the server has them, handed to the page too (see the friend page run).
    talk_devserver::FriendFeed feed(page);
    const json11::Json asker = seedUser(9);
    const int askerId = asker["user_master_id"].int_value();
    const std::string askerName = asker["user_name"].string_value();
    ASSERT_TRUE(runUntil([&] { return lists(page->getFollowedList(), askerId); })) << "the waiting request never came";
    EXPECT_FALSE(lists(page->getFollowList(), askerId));
    EXPECT_TRUE(page->getFriendRows().empty());
    TalkSocketArea::deleteTalkSocket(&feed);

    // The drawer opened onto the friend page by its handle.
    dragDrawerUp(talk);
    talk->changeTab("1");
    runFor(0.5);

    // User search: the first two characters of the asker's name (each three bytes).
    SearchUserLayer* search = SearchUserLayer::create();
    talk->pageContainer->addChild(search, 2000);
    search->setPosition(vantor::Vec2(0, 75));
    search->setAnchorPoint(vantor::Vec2(0, 1));
    talk->scrollLayers.push_back(search);
    talk->scrollMove(0);
    talk->setChatVisible(false, 0, true);
    search->search(askerName.substr(0, 6));
    ASSERT_TRUE(runUntil([&] { return search->getRows().size() > 0; })) << "no search result";
    std::vector<int> found;
    for (vantor::Node* n : search->getRows()) found.push_back(static_cast<SearchUserLayer::FriendBlockSprite*>(n)->user_master_id);
    EXPECT_EQ(found, std::vector<int>{askerId});
    ASSERT_TRUE(runUntil(idle));
    screenshot("user_search.png");
    search->close();
    runFor(0.2);

    // The received requests' block opens the approve screen with the asker.
    auto* wait = FriendScrollLayer::WaitBlockSprite::create();
    wait->setBlock(page);
    wait->addWait(FriendScrollLayer::usersNotIn(page->getFollowedList(), page->getFollowList()));
    wait->setVisible(false);  // not on the page: nothing there makes one
    page->addChild(wait);
    wait->openList();
    auto* approve = dynamic_cast<AddFriendLayer*>(talk->scrollLayers.back());
    ASSERT_NE(approve, nullptr) << "the approve screen did not open";
    ASSERT_EQ(approve->getBlockList().size(), 1u);
    FriendCheckListLayer::CheckRow* row = approve->getBlockList()[0];
    EXPECT_EQ(row->user_master_id, askerId);
    tap(row->getTickArea());
    ASSERT_TRUE(row->isChecked);
    ASSERT_TRUE(runUntil(idle));
    screenshot("friend_approve.png");

    // Approve: the location first (the platform answers on a thread of its own), then Yes.
    tap(approve->getBarButtons().at(1));
    ASSERT_EQ(GpsManager::getDelegate(), approve);
    std::thread([] { GpsManager::onSuccess("35.6581,139.7414"); }).join();
    PopupNoYes* confirm = nullptr;
    ASSERT_TRUE(runUntil([&] {
        std::vector<PopupNoYes*> asks = childrenOf<PopupNoYes>(town);
        confirm = asks.empty() ? nullptr : asks[0];
        return confirm != nullptr;
    })) << "no confirmation";
    ASSERT_NO_FATAL_FAILURE(chooseYes(confirm));
    approve = nullptr;  // closed on Yes, and let go
    EXPECT_EQ(talk->pageContainer->getChildByName("AddFriendLayer"), nullptr);
    EXPECT_EQ(talk->pageContainer->getChildByName("AddFriendLayer_node"), nullptr);

    // The server's follow_action makes the two friends on the page.
    ASSERT_TRUE(runUntil([&] {
        const auto& rows = page->getFriendRows();
        return std::any_of(rows.begin(), rows.end(), [&](auto* r) { return r->getUserMasterId() == askerId; });
    })) << "the approval never came back";
    EXPECT_TRUE(lists(page->getFollowList(), askerId));
    EXPECT_EQ(page->getHeading()->getLabel()->getString(), "フレンド(1)");
    bool done = false;
    for (PopupOk* p : childrenOf<PopupOk>(town))
        for (vantor::Node* n : p->getFrame()->getChildren())
            if (auto* l = dynamic_cast<vantor::Label*>(n)) done |= l->getString() == AddFriendLayer::kApproveDoneText;
    EXPECT_TRUE(done) << "no done popup";
    ASSERT_TRUE(runUntil(idle));
    screenshot("friend_approved.png");
}

} // namespace
