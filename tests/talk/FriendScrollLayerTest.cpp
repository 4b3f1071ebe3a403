// The friend page: which users become rows and recommendations (JSON-value ids, the
// intersection in follow order), the heading and block order, the recommendation block's
// texts, the sideways swipe and its thresholds, the release of a friend with its
// confirmation, the recommendation and reward replies.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "FriendTestSupport.h"
#include "Scene/Talk/Layer/Friend/FriendPopupOk.h"
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"
#include "Tools/Utility.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using friendtest::FriendPageTest;
using friendtest::recommendReply;
using friendtest::user;
using json11::Json;

namespace {

// Searches depth first, the root before its children, for a label with exactly this text, and
// returns null if there is none. Tests tap the label it finds in order to press the button it
// belongs to.
vantor::Node* findLabel(vantor::Node* root, const std::string& text) {
    if (auto* l = dynamic_cast<vantor::Label*>(root); l != nullptr && l->getString() == text) return l;
    for (vantor::Node* c : root->getChildren())
        if (vantor::Node* found = findLabel(c, text)) return found;
    return nullptr;
}

// Adds nothing to the shared page fixture; it only names the suite.
class FriendScrollLayerTest : public FriendPageTest {};

TEST_F(FriendScrollLayerTest, OnlyUsersInBothListsBecomeRowsAndNobodyInEitherIsRecommended) {
    answerRecommend(recommendReply({user(2, "two"), user(4, "four"), user(9, "nine")}));
    // The first list holds the users the player follows, the second those who follow the player. 1
    // and 3 are in both: follow order gives 1, 3, while the names "c" and "a" put the rows in the
    // order 3, 1.
    page->addFriend(Json::array{user(1, "c"), user(2, "b"), user(3, "a")}, Json::array{user(3, "a"), user(1, "c"), user(4, "d")});

    EXPECT_EQ(shownIds(), (std::vector<int>{3, 1})) << "rows by name";
    std::vector<int> friendIds;
    for (const FriendUserRecord& f : page->getFriendList()) friendIds.push_back(f.user_master_id);
    EXPECT_EQ(friendIds, (std::vector<int>{1, 3})) << "the exported friends keep follow order";
    EXPECT_EQ(page->getHeading()->getLabel()->getString(), "フレンド(2)");
    ASSERT_EQ(page->getRecommendList().size(), 1u) << "2 is followed, 4 follows: neither is recommended";
    EXPECT_EQ(page->getRecommendList()[0]["user_master_id"].int_value(), 9);

    // The same records again: nothing new, the page back at its top.
    page->getScrollView()->setContentOffset(vantor::Vec2(0, 0));
    page->addFriend(Json::array{user(1, "c"), user(2, "b")}, Json::array{user(1, "c")});
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 1}));
    EXPECT_EQ(page->getFriendRows().size(), 2u);
    const vantor::ScrollView* view = page->getScrollView();
    // Offset 0 lines up the bottoms of content and view, so the top is reached at view height
    // minus content height. The content here is 44 + 2 x 94 + 138 = 370 points.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->getViewSize().height - page->getContentHeight());

    // "add" for someone who already follows the player makes a friend.
    page->addFriend(Json::array{user(4, "d")}, Json());
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(page->getHeading()->getLabel()->getString(), "フレンド(3)");
}

TEST_F(FriendScrollLayerTest, IdsAreJsonValuesSoANumberAndItsTextAreTwoUsers) {
    // Only the text "5" is in both lists. The number 5 stays followed but is no friend, because
    // ids match only when type and value are both equal.
    page->addFriend(Json::array{user(5, "n"), user("5", "s")}, Json::array{user("5", "s")});
    EXPECT_EQ(page->getFollowList().size(), 2u) << "5 and \"5\" are both kept";
    ASSERT_EQ(page->getFriendJsonList().size(), 1u);
    EXPECT_TRUE(page->getFriendJsonList()[0]["user_master_id"].is_string());
    // removeFriend takes only numbers: the text entry stays in the lists.
    page->removeFriend(std::vector<int>{5});
    EXPECT_EQ(page->getFollowList().size(), 1u);
    EXPECT_TRUE(page->getFollowList()[0]["user_master_id"].is_string());
}

TEST_F(FriendScrollLayerTest, BlocksStackHeadingRowsByNameBytesThenRecommendations) {
    answerRecommend(recommendReply({user(20, "r")}));
    page->addFriend(Json::array{user(1, "b"), user(2, "ab"), user(3, "a"), user(4, "あ")},
                    Json::array{user(1, "b"), user(2, "ab"), user(3, "a"), user(4, "あ")});
    std::vector<std::string> names;
    // Friend rows are told apart by type and give the user's name; the heading and the
    // recommendation block give their node name instead.
    for (vantor::Node* n : page->getRows()) {
        if (auto* row = dynamic_cast<FriendScrollLayer::FriendBlockSprite*>(n)) names.push_back(row->getUserName());
        else names.push_back(n->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"friend_sprite", "a", "ab", "b", "あ", "friend_recomment_sprite"}));

    // Stacked from the top without gaps: 44 + 4 x 94 + 138.
    EXPECT_EQ(page->getContentHeight(), 44 + 4 * 94 + 138);
    // Walks down the stack with each block's own height: the tops are 558, 514, 420, 326, 232 and
    // 138, and the last block ends at 0.
    float top = page->getContentHeight();
    for (vantor::Node* n : page->getRows()) {
        // With the anchor at the top left, a row's y is its upper edge and can be compared with
        // the running top directly.
        EXPECT_EQ(n->getAnchorPoint(), vantor::Vec2(0, 1));
        EXPECT_FLOAT_EQ(n->getPositionY(), top);
        top -= n->getContentSize().height;
    }
}

TEST_F(FriendScrollLayerTest, RecommendationRepliesReplaceKeepOrEmptyTheList) {
    const std::string three = recommendReply({user(1, "a"), user(2, "b"), user(3, "c")});
    struct Case {
        const char* what;
        std::string reply;
        size_t left;
    };
    const Case cases[] = {
        {"a list", three, 3},
        {"an error keeps it", recommendReply({user(9, "z")}, "エラー"), 3},
        {"garbage keeps it", "<html>502</html>", 3},
        {"no list empties it", "{\"error_message\": \"\"}", 0},
    };
    for (const Case& c : cases) {
        // Each case starts again from three entries, so a list that was kept, replaced or emptied
        // can be told from what the case before left.
        page->getFriendRecommendCallback(three);
        page->getFriendRecommendCallback(c.reply);
        EXPECT_EQ(page->getRecommendList().size(), c.left) << c.what;
        EXPECT_EQ(page->getRecommendBlock()->isVisible(), c.left > 0) << c.what;
        // Being hidden is not enough: the block must also leave the rows, or the layout would keep
        // a gap of 138 points for it.
        const bool listed = std::find(page->getRows().begin(), page->getRows().end(), page->getRecommendBlock()) !=
                            page->getRows().end();
        EXPECT_EQ(listed, c.left > 0) << c.what;
        EXPECT_EQ(page->getContentHeight(), 44 + (c.left > 0 ? 138 : 0)) << c.what;
    }

    // Ten recommended of whom three are followed leave seven; removeRecommend takes one more.
    std::vector<Json> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(user(100 + i, "u" + std::to_string(i)));
    page->getFriendRecommendCallback(recommendReply(ten));
    // Following is enough to drop a recommendation, even though none of the three follows back.
    // 102, 103 and 105 to 109 are left.
    page->addFriend(Json::array{user(101, "u1"), user(104, "u4"), user(110, "u10")}, Json());
    EXPECT_EQ(page->getRecommendList().size(), 7u);
    // 102 is the first entry left, so 103 moves up; 999 is not in the list and changes nothing.
    page->removeRecommend({102, 999});
    EXPECT_EQ(page->getRecommendList().size(), 6u);
    EXPECT_EQ(page->getRecommendList()[0]["user_master_id"].int_value(), 103);
}

TEST_F(FriendScrollLayerTest, RecommendationBlockNamesAndCommentsAreCut) {
    using Block = FriendScrollLayer::FriendRecommendBlockSprite;
    struct Case {
        std::vector<Json> users;
        const char* shown;
    };
    // The joined text is cut after 15 characters, counted as characters and with the ", " between
    // names included: "abcdefgh, ijklm" is 8 + 2 + 5. The number in brackets is how many users
    // there are in all, not how many were cut off.
    const Case cases[] = {
        {{user(1, "A"), user(2, "B"), user(3, "C")}, "A, B, C"},
        {{user(1, "あいうえおかきくけこさしすせそ")}, "あいうえおかきくけこさしすせそ"},
        {{user(1, "あいうえおかきくけこさしすせそた")}, "あいうえおかきくけこさしすせそ ...(1)"},
        {{user(1, "abcdefgh"), user(2, "ijklmn")}, "abcdefgh, ijklm ...(2)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Block::namesText(c.users), c.shown);

    page->getFriendRecommendCallback(recommendReply({user(1, "A"), user(2, "B")}));
    EXPECT_EQ(page->getRecommendBlock()->getNameLabel()->getString(), "A, B");
    EXPECT_EQ(page->getRecommendBlock()->getArrowLabel()->getString(), ">");

    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    // Only the follow records are given a comment, so the rows must take theirs from that list. 20
    // characters stay whole; 21 become the first 18 and an ellipsis.
    page->addFriend(Json::array{user(1, "x", twenty), user(2, "y", twenty + "!")},
                    Json::array{user(1, "x"), user(2, "y")});
    EXPECT_EQ(rowOf(1)->getComment(), twenty);
    EXPECT_EQ(rowOf(2)->getComment(), "一二三四五六七八九十一二三四五六七八…");
}

TEST_F(FriendScrollLayerTest, ARowSwipesOnlySidewaysAndOpensPastFiftyPoints) {
    page->addFriend(Json::array{user(1, "a")}, Json::array{user(1, "a")});
    FriendScrollLayer::FriendBlockSprite* row = rowOf(1);
    ASSERT_NE(row, nullptr);
    // The row itself stays where it is; a swipe moves this child, and its x tells how far the row
    // is open.
    vantor::Node* content = row->getChildByTag(FriendBlockBase::kContentTag);
    // Open means shifted left by exactly the button's width, which uncovers the button.
    const float openX = -row->getReleaseButton()->getContentSize().width;
    const vantor::Vec2 start = centreOf(row);

    struct Case {
        const char* what;
        std::vector<vantor::Vec2> moves;  // relative to start; the touch ends where the last one is
        bool slid;                        // the content followed the first move
        bool opens;
    };
    // The first move decides between swiping and scrolling, and later moves cannot change it:
    // after {-100, -91} even -300 does not slide. The distance at the end runs from the oldest of
    // the last five moves, not from touch-down: -100 to -150 is -50 and closes, -10 to -61 is -51
    // and opens.
    const Case cases[] = {
        {"slope 0.9 is sideways, -50 closes", {{-100, -90}, {-150, -90}}, true, false},
        {"slope 0.91 scrolls", {{-100, -91}, {-300, -91}}, false, false},
        {"vertical scrolls", {{0, -40}, {-200, -40}}, false, false},
        {"-51 opens", {{-10, 0}, {-61, 0}}, true, true},
        // The first point (-10) has dropped out of the last five by the end.
        {"-50 from the oldest of five closes", {{-10, 0}, {-20, 0}, {-30, 0}, {-40, 0}, {-50, 0}, {-70, 0}}, true, false},
        {"-51 from the oldest of five opens", {{-10, 0}, {-20, 0}, {-30, 0}, {-40, 0}, {-50, 0}, {-71, 0}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the content back to closed directly, so each case's first move starts from x = 0.
        content->setPosition(vantor::Vec2::ZERO);
        touches.began(start);
        touches.moved(start + c.moves[0]);
        EXPECT_EQ(page->isSwiping(), c.slid);
        // The scroll view gives up touches while a row slides, so the page does not scroll along
        // with the finger. It must get them back on release, or the page could no longer be
        // scrolled.
        EXPECT_EQ(page->getScrollView()->isTouchEnabled(), !c.slid);
        // The content takes over the whole first move, without subtracting a threshold.
        EXPECT_FLOAT_EQ(content->getPositionX(), c.slid ? c.moves[0].x : 0.f);
        for (size_t i = 1; i < c.moves.size(); ++i) touches.moved(start + c.moves[i]);
        touches.ended(start + c.moves.back());
        EXPECT_TRUE(page->getScrollView()->isTouchEnabled());
        EXPECT_FALSE(page->isSwiping());
        // Lets the slide to the open or closed position finish; before that the content is
        // somewhere between.
        advance(0.2f);
        EXPECT_FLOAT_EQ(content->getPositionX(), c.opens ? openX : 0.f);
        EXPECT_EQ(row->getReleaseButton()->isTouchEnabled(), c.opens);
        if (c.opens) {
            // Closes the row by its own action, not just by position, so the next case starts from
            // a properly closed row.
            row->closeAction();
            advance(0.2f);
        }
    }
    EXPECT_TRUE(tapped.empty()) << "no swipe is a tap";
}

TEST_F(FriendScrollLayerTest, SwipedContentStaysBetweenMinus1440AndZero) {
    page->addFriend(Json::array{user(1, "a")}, Json::array{user(1, "a")});
    vantor::Node* content = rowOf(1)->getChildByTag(FriendBlockBase::kContentTag);
    const vantor::Vec2 start = centreOf(rowOf(1));
    touches.began(start);
    // A small sideways move first makes this a swipe, so that the large moves after it act on the
    // content.
    touches.moved(start + vantor::Vec2(-20, 0));
    touches.moved(start + vantor::Vec2(300, 0));
    EXPECT_FLOAT_EQ(content->getPositionX(), 0.f) << "never right of its place";
    // Goes left in steps of 100 from +300 to -1700. That is 2000 points of travel, well past the
    // limit, so the content has to stop at -1440.
    for (int i = 1; i <= 20; ++i) touches.moved(start + vantor::Vec2(300 - 100.f * i, 0));
    EXPECT_FLOAT_EQ(content->getPositionX(), -1440.f);
    // A move to the same point must leave the content at the limit.
    touches.moved(start + vantor::Vec2(-1700, 0));
    EXPECT_FLOAT_EQ(content->getPositionX(), -1440.f);
    touches.ended(start + vantor::Vec2(-1700, 0));
}

TEST_F(FriendScrollLayerTest, ATapOnARowCallsTheDrawerAndADragDoesNot) {
    page->addFriend(Json::array{user(7, "a")}, Json::array{user(7, "a")});
    tap(rowOf(7));
    EXPECT_EQ(tapped, std::vector<int>{7});
    touches.drag(centreOf(rowOf(7)), centreOf(rowOf(7)) + vantor::Vec2(-200, 0), 8);
    // Gives the row time to settle after the drag, so a late call of the drawer would be noticed
    // as well.
    advance(0.2f);
    EXPECT_EQ(tapped, std::vector<int>{7});
}

TEST_F(FriendScrollLayerTest, ReleaseAsksOnTouchDownAndRemovesOnlyOnYes) {
    page->addFriend(Json::array{user(12, "a"), user(13, "b")}, Json::array{user(12, "a"), user(13, "b")});
    FriendScrollLayer::FriendBlockSprite* row = rowOf(12);
    // Looks the popups up anew on each call, since they come and go during the test.
    auto confirmations = [&] { return childrenOf<ChatAndThreadPopupNoYesLayer>(town); };

    tap(row->getReleaseButton());
    EXPECT_TRUE(confirmations().empty()) << "a closed row's button takes no touch";
    row->openAction();
    advance(0.2f);

    // Touch-down and release are sent apart so the popup can be checked while the finger is still
    // down.
    touches.began(centreOf(row->getReleaseButton()));
    // Asserted, not just expected, because the next line takes the first element.
    ASSERT_EQ(confirmations().size(), 1u) << "asked on touch-down";
    ChatAndThreadPopupNoYesLayer* ask = confirmations()[0];
    EXPECT_EQ(ask->getLocalZOrder(), 21);
    EXPECT_NE(findLabel(ask, "選択したフレンドを解除します\nよろしいですか？"), nullptr);
    touches.ended(centreOf(row->getReleaseButton()));
    advance(0.2f);

    tap(findLabel(ask, "キャンセル"));
    advance(0.2f);
    EXPECT_TRUE(confirmations().empty());
    EXPECT_EQ(shownIds(), (std::vector<int>{12, 13}));
    // The row being still open is also what lets the second try press the button without another
    // openAction.
    EXPECT_FLOAT_EQ(row->getChildByTag(FriendBlockBase::kContentTag)->getPositionX(), row->getOpenPosition().x)
        << "cancel leaves the row open";
    EXPECT_TRUE(roomPayloads("follow_remove").empty());

    touches.began(centreOf(row->getReleaseButton()));
    touches.ended(centreOf(row->getReleaseButton()));
    advance(0.2f);
    ASSERT_EQ(confirmations().size(), 1u);
    tap(findLabel(confirmations()[0], "解除"));
    // The id is sent as text in a JSON array, although the record holds the number 12.
    EXPECT_EQ(roomPayloads("follow_remove"), std::vector<std::string>{"[\"12\"]"});
    // The test feeds in no answer from the server: the row goes as soon as the request has been
    // sent.
    EXPECT_EQ(shownIds(), std::vector<int>{13});
    EXPECT_EQ(page->getHeading()->getLabel()->getString(), "フレンド(1)");
    std::vector<PopupOk*> done = childrenOf<PopupOk>(town);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]->getLocalZOrder(), 21);
    EXPECT_NE(findLabel(done[0], "フレンドを解除しました"), nullptr);
}

TEST_F(FriendScrollLayerTest, ReleaseWithoutTheRoomSocketKeepsTheFriendAndSaysSo) {
    page->addFriend(Json::array{user(12, "a")}, Json::array{user(12, "a")});
    FriendScrollLayer::FriendBlockSprite* row = rowOf(12);
    row->openAction();
    advance(0.2f);
    // Closes the room connection while the row is already open; the frame lets the close be
    // handled. The assert then makes sure the test really runs without an authenticated socket.
    sio->fireClose(roomClient());
    frame();
    ASSERT_FALSE(TalkSocket::getInstance()->isAuthenticated());

    touches.began(centreOf(row->getReleaseButton()));
    touches.ended(centreOf(row->getReleaseButton()));
    advance(0.2f);
    std::vector<ChatAndThreadPopupNoYesLayer*> asks = childrenOf<ChatAndThreadPopupNoYesLayer>(town);
    ASSERT_EQ(asks.size(), 1u);
    tap(findLabel(asks[0], "解除"));
    EXPECT_EQ(shownIds(), std::vector<int>{12}) << "the row stays";
    bool told = false;
    // Collects over all popups, because the error may not be the only one under town.
    for (PopupOk* p : childrenOf<PopupOk>(town)) told |= findLabel(p, TalkSocket::kErrorMessage) != nullptr;
    EXPECT_TRUE(told);
    for (PopupOk* p : childrenOf<PopupOk>(town)) EXPECT_EQ(findLabel(p, "フレンドを解除しました"), nullptr);
}

TEST_F(FriendScrollLayerTest, RewardCheckSendsTheIdsAndShowsThePopupOnTheLastParentOnly) {
    vantor::Node* first = vantor::Node::create();
    vantor::Node* second = vantor::Node::create();
    scene->addChild(first);
    scene->addChild(second);
    const std::string url = std::string(kHost) + FriendScrollLayer::kAreaPresentPath;
    // The reward and the friend both sit under the key "0" of their objects; the count "3" ends up
    // in the popup's "3人目".
    const std::string reward = Json(Json::object{
        {"result_message", "reward_get"},
        {"reward_item", Json::object{{"0", Json::object{{"reward_name", "帽子"},
                                                        {"reward_image_path", "init/Home/Friend/friend_reward.png"},
                                                        {"friend_count", "3"}}}}},
        {"friend_data", Json::object{{"0", Json::object{{"friend_name", "さくら"}}}}},
    }).dump();

    // Answers the page's recommendation request first. With one request in flight at a time, an
    // open one would keep the reward check waiting.
    answerRecommend(recommendReply({}));
    page->friendAreaPresentCheck(Json::array{user(12, "a"), user(345, "b")}, first);
    // The second check waits in the queue but already replaces the parent, so the reply to the
    // first one shows its popup on second.
    page->friendAreaPresentCheck(Json::array{user(7, "c")}, second);
    std::vector<size_t> calls = callsTo(url);
    ASSERT_EQ(calls.size(), 1u) << "one request in flight at a time";
    // rfind with position 0 tests for a prefix: the body must start with these fields, the friend
    // ids joined by "_".
    EXPECT_EQ(http->call(calls[0]).body.rfind("user_master_id=12345&friend_user_master_ids=12_345&", 0), 0u)
        << http->call(calls[0]).body;
    reply(calls[0], reward);
    EXPECT_TRUE(childrenOf<FriendPopupOk>(first).empty());
    std::vector<FriendPopupOk*> shown = childrenOf<FriendPopupOk>(second);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getLocalZOrder(), 11);
    EXPECT_EQ(shown[0]->getFriendLabel()->getString(), "「さくら」さんと\nフレンドになりました");
    EXPECT_EQ(shown[0]->getRewardLabel()->getString(), "友達紹介3人目報酬GET！\n「帽子」を手に入れました");

    // The reply to the first request lets the queued one go out, carrying only its own id, 7.
    calls = callsTo(url);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(http->call(calls[1]).body.find("friend_user_master_ids=7&"), std::string::npos);
    // Another result and text that is not JSON must both leave the one popup as it was.
    for (const char* other : {"{\"result_message\": \"already\"}", "not json"}) {
        page->friendAreaPresentCallBack(other);
        EXPECT_EQ(childrenOf<FriendPopupOk>(second).size(), 1u) << other;
    }
}

TEST_F(FriendScrollLayerTest, ARewardForAParentThatIsGoneShowsNothing) {
    answerRecommend(recommendReply({}));
    vantor::Node* parent = vantor::Node::create();
    scene->addChild(parent);
    page->friendAreaPresentCheck(Json::array{user(12, "a")}, parent);
    // The scene held the only lasting reference, so once the frame has emptied the pool the node
    // is destroyed while its request is still open.
    parent->removeFromParent();
    frame();  // the node is gone with the pool
    const std::vector<size_t> calls = callsTo(std::string(kHost) + FriendScrollLayer::kAreaPresentPath);
    ASSERT_EQ(calls.size(), 1u);
    reply(calls[0], Json(Json::object{{"result_message", "reward_get"}}).dump());
    // Reads as null once the node is gone, so the late reply has no parent to put a popup on.
    EXPECT_EQ(page->getPopupParent(), nullptr);
    for (vantor::Node* n : scene->getChildren()) EXPECT_EQ(dynamic_cast<FriendPopupOk*>(n), nullptr);
}

TEST_F(FriendScrollLayerTest, TheRecommendationBlockOpensTheListOverThePage) {
    answerRecommend(recommendReply({user(3, "c"), user(1, "a")}));
    const size_t layers = talk->scrollLayers.size();
    // Taps the block itself, unlike the list's own tests, which call openList directly.
    tap(page->getRecommendBlock());
    ASSERT_EQ(talk->scrollLayers.size(), layers + 1);
    auto* list = dynamic_cast<FriendRecommendScrollLayer*>(talk->scrollLayers.back());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParent(), talk->pageContainer);
    EXPECT_EQ(list->getLocalZOrder(), 2000);
    EXPECT_EQ(list->getPosition(), vantor::Vec2(0, 75));
    EXPECT_EQ(list->getAnchorPoint(), vantor::Vec2(0, 1));
    ASSERT_EQ(list->getFriendList().size(), 2u);
    EXPECT_GT(list->getScrollView()->getViewSize().height, 200) << "the drawer sized it";
    // Laid out for the view the drawer gave it: the first row's top is the view's top.
    vantor::ScrollView* view = list->getScrollView();
    vantor::Node* first = list->getRows()[0];
    // The reply named "c" first, so "a" at the top shows that the rows are sorted.
    EXPECT_EQ(static_cast<FriendRecommendScrollLayer::CheckBlockSprite*>(first)->user_name, "a");
    // Both upper edges are turned into world coordinates, because the row lies in the scrolled
    // content and the view does not. Half a point is allowed for rounding.
    const float rowTop = first->convertToWorldSpace(vantor::Vec2(0, first->getContentSize().height)).y;
    const float viewTop = view->convertToWorldSpace(vantor::Vec2(0, view->getViewSize().height)).y;
    EXPECT_NEAR(rowTop, viewTop, 0.5f);
}

TEST_F(FriendScrollLayerTest, LeavingWithdrawsThePagesRequests) {
    // The list may already hold requests of the page. The count shows that the check adds one, and
    // leaving must clear them all.
    const size_t before = HttpConnectNew::getRequestList().size();
    page->friendAreaPresentCheck(Json::array{user(1, "a")}, town);
    ASSERT_EQ(HttpConnectNew::getRequestList().size(), before + 1);
    // Keeps the page alive after it leaves the scene, so the requests must be withdrawn by the
    // leaving itself and not by the destructor.
    vantor::RefPtr<FriendScrollLayer> keep(page);
    page->removeFromParent();
    EXPECT_TRUE(HttpConnectNew::getRequestList().empty());
}

} // namespace
