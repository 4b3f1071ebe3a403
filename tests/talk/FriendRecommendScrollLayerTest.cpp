// The recommended users list: one row per id (the first record wins) in name byte order,
// taps, drags and holds on a row, the panel's hold on touches, return, and the members
// nothing calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "FriendTestSupport.h"
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "platform/GpsManager.h"

using friendtest::FriendPageTest;
using friendtest::recommendReply;
using friendtest::user;
using json11::Json;

namespace {

// Opens the list the way the page does, from a recommendation reply, and finds its rows by id. The
// tests then work on the list, the page below it and the stack of scroll layers in talk.
class FriendRecommendScrollLayerTest : public FriendPageTest {
public:
    /// Opens the list from the page's block with these recommendations.
    FriendRecommendScrollLayer* open(const std::vector<Json>& users) {
        // The reply has to come first, because the list is opened with the recommendations the
        // page holds at that moment. The new list is then the last entry of the layer stack.
        answerRecommend(recommendReply(users));
        page->getRecommendBlock()->openList();
        // Gives null when the top layer is of another type, so a test can assert on the result
        // before using it.
        return dynamic_cast<FriendRecommendScrollLayer*>(talk->scrollLayers.back());
    }
    // Reads the ids in display order. The cast is unchecked, so it relies on the rows holding
    // nothing but CheckBlockSprite.
    static std::vector<int> idsOf(FriendRecommendScrollLayer* list) {
        std::vector<int> ids;
        for (vantor::Node* n : list->getRows()) ids.push_back(static_cast<FriendRecommendScrollLayer::CheckBlockSprite*>(n)->user_master_id);
        return ids;
    }
    // Returns null for an id without a row. The tests use the result at once, so they ask only for
    // ids they expect to be listed.
    static FriendRecommendScrollLayer::CheckBlockSprite* row(FriendRecommendScrollLayer* list, int id) {
        for (auto* r : list->getBlockList())
            if (r->user_master_id == id) return r;
        return nullptr;
    }
};

TEST_F(FriendRecommendScrollLayerTest, RowsAreUniqueByIdFirstWinsAndSortedByNameBytes) {
    // Twenty characters is the longest comment shown whole. With the extra "x" it has 21 and is
    // cut to its first 18 and an ellipsis.
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    FriendRecommendScrollLayer* list = open({user(3, "b", twenty), user(1, "ab", twenty + "x"), user(2, "a"), user(4, "あ")});
    ASSERT_NE(list, nullptr);
    // A second record for id 3 (the page's list never holds one, so hand it over directly).
    list->addFriend({user(3, "b", twenty), user(3, "zz"), user(1, "ab", twenty + "x"), user(2, "a"), user(4, "あ")});
    // "a" sorts before "ab" because it is a prefix of it, and "あ" comes last because its first
    // UTF-8 byte is above the ASCII letters.
    EXPECT_EQ(idsOf(list), (std::vector<int>{2, 1, 3, 4}));
    EXPECT_EQ(list->getBlockList().size(), 4u);
    // The order cannot tell which record won: "zz" would also stand between "ab" and "あ". Only the
    // name and comment show it.
    EXPECT_EQ(row(list, 3)->user_name, "b") << "the first record fills the row";
    EXPECT_EQ(row(list, 3)->comment, twenty);
    EXPECT_EQ(row(list, 1)->comment, "一二三四五六七八九十一二三四五六七八…");
    EXPECT_EQ(row(list, 1)->getNameLabel()->getString(), "ab");

    // Stacked from the top of a content at least as high as the view.
    const float view = list->getScrollView()->getViewSize().height;
    // Four rows need 4 x 94 = 376 points; a taller view raises the content to its own height, so
    // that the rows can still start at the top.
    EXPECT_EQ(list->getContentHeight(), std::max(4 * 94, static_cast<int>(view)));
    float top = list->getContentHeight();
    // The first row's y is the content height itself and each later one is 94 lower: with a height
    // of 1000 they stand at 1000, 906, 812 and 718.
    for (vantor::Node* n : list->getRows()) {
        EXPECT_FLOAT_EQ(n->getPositionY(), top);
        top -= 94;
    }
}

TEST_F(FriendRecommendScrollLayerTest, ATapCallsTheDrawerOnceAndDragsOrHoldsCallNothing) {
    FriendRecommendScrollLayer* list = open({user(5, "a"), user(6, "b")});
    vantor::Node* area = row(list, 5)->getNameArea();
    tap(area);
    EXPECT_EQ(tapped, std::vector<int>{5});

    touches.drag(centreOf(area), centreOf(area) + vantor::Vec2(0, -30), 6);
    advance(0.1f);
    touches.began(centreOf(area));
    // The finger stays in place, so only the length of the hold can rule out a tap here.
    advance(1.4f);
    touches.ended(centreOf(area));
    advance(0.1f);
    EXPECT_EQ(tapped, std::vector<int>{5}) << "a drag of 30 and a hold of 1.4 s are no taps";
}

TEST_F(FriendRecommendScrollLayerTest, ThePanelTakesTouchesOnItAndNoneOutside) {
    FriendRecommendScrollLayer* list = open({user(5, "a")});
    // The panel's rectangle in world coordinates, taken from its lower left corner, because
    // touches are compared in that space.
    const vantor::Rect panel(list->convertToWorldSpace(vantor::Vec2::ZERO), list->getContentSize());
    EXPECT_EQ(list->getContentSize(), vantor::Size(720, 1100));
    vantor::EventListenerTouchOneByOne* listener = list->getTouchListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches());
    struct Case {
        vantor::Vec2 p;
        bool claimed;
    };
    // The first two points lie one point inside opposite corners of the 720 x 1100 panel, the
    // other two lie 2 points below and above it.
    const Case cases[] = {
        {panel.origin + vantor::Vec2(1, 1), true},
        {panel.origin + vantor::Vec2(719, 1099), true},
        {panel.origin + vantor::Vec2(360, -2), false},
        {panel.origin + vantor::Vec2(360, 1102), false},
    };
    for (const Case& c : cases) {
        vantor::Touch touch(0, c.p);
        // Asks the listener directly, without the dispatcher. Its answer decides whether the touch
        // is claimed, and with swallowing on a claimed touch goes no further down.
        EXPECT_EQ(listener->onTouchBegan(&touch, nullptr), c.claimed) << c.p.x << "," << c.p.y;
    }
    // The friend page under the panel never sees a touch on it.
    page->addFriend(Json::array{user(9, "f")}, Json::array{user(9, "f")});
    tap(rowOf(9));
    EXPECT_EQ(std::count(tapped.begin(), tapped.end(), 9), 0) << "the friend row under the panel";
}

TEST_F(FriendRecommendScrollLayerTest, EmptyListShowsThePanelAndReturnTakesItOffTheStack) {
    answerRecommend(recommendReply({}));
    // Builds the list by hand instead of through the block: it needs a parent and an entry on the
    // layer stack, since return has to undo both.
    FriendRecommendScrollLayer* list = FriendRecommendScrollLayer::create();
    talk->pageContainer->addChild(list, 2000);
    talk->scrollLayers.push_back(list);
    vantor::Node* bar = vantor::Node::create();
    // Return also removes this node, which it can find only by its name, so the name must match
    // exactly.
    talk->pageContainer->addChild(bar, 1, "FriendRecommendScrollLayer_node");
    list->addFriend({});
    EXPECT_EQ(list->getRows().size(), 0u);
    EXPECT_NE(list->getHeaderButton(), nullptr);
    // Both counts are taken before the tap, so the checks compare against the state with the list
    // still open.
    const size_t layers = talk->scrollLayers.size();
    const size_t friendRows = page->getFriendRows().size();

    tap(list->getHeaderButton());
    EXPECT_EQ(list->getParent(), nullptr);
    EXPECT_EQ(talk->scrollLayers.size(), layers - 1);
    EXPECT_EQ(talk->pageContainer->getChildByName("FriendRecommendScrollLayer_node"), nullptr);
    EXPECT_EQ(page->getFriendRows().size(), friendRows);
    EXPECT_EQ(talk->scrollLayers[0], page);
}

TEST_F(FriendRecommendScrollLayerTest, MembersNothingCallsStillWork) {
    FriendRecommendScrollLayer* list = open({user(1, "a"), user(2, "b"), user(3, "c")});
    // 99 has no row and must simply be passed over, while 2 goes.
    list->removeBlock({2, 99});
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 3}));
    list->calcScroll();
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 3})) << "a removed row is not made again";

    auto* r = row(list, 1);
    EXPECT_FALSE(r->isChecked);
    r->checkToggle();
    EXPECT_TRUE(r->isChecked);
    r->checkToggle();
    EXPECT_FALSE(r->isChecked);

    // The delegate is static and outlasts the test, so it is set back to null below, before the
    // list goes.
    GpsManager::setDelegate(list);
    GpsManager::onSuccess("35,139");
    frame();
    EXPECT_TRUE(roomPayloads("follow_request").empty()) << "the list asks for no location and sends nothing";
    GpsManager::setDelegate(nullptr);

    // The page's block and summary members that nothing calls.
    page->getRecommendBlock()->setBlock();
    page->getRecommendBlock()->removeWait(1);
    // Neither removing row 2 from the list nor removeWait(1) changes the block's text: all three
    // names are still there.
    EXPECT_EQ(page->getRecommendBlock()->getNameLabel()->getString(), "a, b, c");
}

} // namespace
