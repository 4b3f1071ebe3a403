// The gacha flow controller against the engine's fake HTTP service: its entry, the list
// and draw replies, the page cycle on the manual clock and the end of a coin purchase.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "GachaTestSupport.h"
#include "Scene/Common/Layer/Gacha/GachaAnimationLayer.h"
#include "Scene/Common/Layer/Gacha/GachaResultLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Tools/Helpers.h"

using gachatest::GachaTest;
using gachatest::listReply;
using gachatest::successReply;
using vantor::Node;

namespace {

// Drives the gacha's page cycle by hand: a test opens a gacha through the base fixture, feeds
// canned replies to its requests and advances the clock past each page switch. The outcome is then
// read from the gacha's getters, from the recorded hook names and from child tags: 101 for the
// current page, 102 for the outgoing one, 103 for a popup and 104 for the coin store. Order
// matters, because a draw needs the list reply first and a page switch has to finish before the
// next one starts. Loops that send draws remove their gacha and reset the request queue, so that
// nothing carries over into the next case.
class GachaBackLayerTest : public GachaTest {
public:
    /// Token headers of call i.
    std::vector<std::string> tokensOf(size_t i) const {
        std::vector<std::string> out;
        // The prefix with its colon and space is 17 characters, so substr(17) leaves the bare
        // token. Collecting every match lets a test tell no header, one header and a repeated
        // header apart.
        for (const std::string& h : http->call(i).headers)
            if (h.rfind("X-Request-Token: ", 0) == 0) out.push_back(h.substr(17));
        return out;
    }
    /// Runs the cycle from the choice page to the results.
    void toResults() {
        // Needs the choice page with its list loaded. The successful reply itself starts the move
        // to the animation page, so one moveNext is enough to reach the results. Each 0.2 s wait
        // lets a switch end; without the first one, moveNext would be kept as a pending move.
        gacha->gachaRequest(2);
        answer("gacha/gacha.php", successReply());
        advance(0.2f);
        gacha->moveNext();
        advance(0.2f);
        // A failed ASSERT here returns from this helper but not from the test that called it.
        ASSERT_EQ(gacha->getLayerName(), "result_layer");
    }
};

TEST_F(GachaBackLayerTest, EntryNamesTheLayerPostsItsNodeAndAsksForTheListOnce) {
    open();
    EXPECT_EQ(gacha->getName(), "GachaBackLayer");
    EXPECT_EQ(gacha->getGachaType(), "normal");
    EXPECT_EQ(gacha->getLayerName(), "");
    EXPECT_EQ(SankeyDiagramDataPoster::getInstance()->getQueuedCount(), 1u);
    const std::vector<size_t> calls = callsTo(std::string(kHost) + "gacha/get_gacha_list.php");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(http->call(calls[0]).body, suffixed("user_master_id=12345"));
    // The token header belongs to draws; the list request goes out without one.
    EXPECT_TRUE(tokensOf(calls[0]).empty());
    EXPECT_EQ(gacha->getChildByTag(101), nullptr) << "nothing is shown before the reply";

    // Every touch stops at the gacha.
    int below = 0;
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then claims it by returning true, so a touch that
    // got past the gacha to the host would show up in the count.
    listener->onTouchBegan = [&](vantor::Touch*, vantor::Event*) { return ++below, true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, host);
    tap(vantor::Vec2(360, 640));
    EXPECT_EQ(below, 0);
}

TEST_F(GachaBackLayerTest, SideBarsCoverTheMarginsOfWideScreensOnly) {
    // 720 equals the design width and leaves no margin. With the height fixed at 1280 the scale
    // stays 1, so a 960 frame shows 240 units more than the design, and the right bar starts where
    // the design ends, at x = 720.
    for (float width : {720.f, 960.f}) {
        SCOPED_TRACE(width);
        director()->setFrameSize(width, 1280);
        director()->setDesignResolutionSize(720, 1280, vantor::ResolutionPolicy::FIXED_HEIGHT);
        open();
        Node* left = gacha->getChildByName("left_sprite");
        Node* right = gacha->getChildByName("right_sprite");
        EXPECT_EQ(left != nullptr, width > 720.f);
        EXPECT_EQ(right != nullptr, width > 720.f);
        if (right) {
            EXPECT_EQ(right->getPosition(), vantor::Vec2(720, 0));
        }
        gacha->removeFromParent();
    }
}

TEST_F(GachaBackLayerTest, ListRepliesFillTheDataAndShowTheChoicePageOnlyWhenOneIsDue) {
    struct Case {
        const char* title;
        std::string reply;
        int sex;
        std::string coin;
        bool vip;
        int entries;
    };
    // The last two cases differ in how they fail: one reply is no JSON at all, the other is valid
    // JSON whose fields have the wrong types. Both must leave sex at 0, coin empty and the vip
    // flag off, and still bring up the choice page.
    const Case cases[] = {
        {"a full reply", listReply("750", "true", "2"), 2, "750", true, 5},
        {"a reply that does not parse", "<html>busy</html>", 0, "", false, 0},
        {"lists of the wrong kind", R"({"sex": "", "gacha_list": [1, 2], "pickup_clothes_list": "x"})", 0, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        hooks.clear();
        open();
        answer("gacha/gacha_list", c.reply);
        EXPECT_EQ(gacha->getSex(), c.sex);
        EXPECT_EQ(gacha->getCoin(), c.coin);
        EXPECT_EQ(gacha->getVipGachaFlg(), c.vip);
        // Both lists stay JSON objects even when the reply held an array or a string, so code that
        // looks entries up by key finds an empty object instead of another type.
        EXPECT_TRUE(gacha->getGachaList().is_object());
        EXPECT_TRUE(gacha->getPickupClothesList().is_object());
        EXPECT_EQ(countJsonData(gacha->getGachaList()), c.entries);
        EXPECT_EQ(gacha->getLayerName(), "choice_layer");
        ASSERT_NE(choice(), nullptr);
        EXPECT_EQ(choice()->getCurrentTab(), "normal");
        EXPECT_TRUE(hooks.empty()) << "the first page runs no hook";
        gacha->removeFromParent();
    }

    // A second list reply while the choice page is shown only refreshes the data.
    openWithList();
    ChoiceGachaLayer* page = choice();
    gacha->getGachaListRequest();
    answer("gacha/gacha_list", listReply("40"));
    advance(0.2f);
    EXPECT_EQ(gacha->getCoin(), "40");
    // The same pointer shows that the page was kept and not rebuilt.
    EXPECT_EQ(choice(), page);
    EXPECT_EQ(gacha->getLayerName(), "choice_layer");
}

TEST_F(GachaBackLayerTest, TwoListRepliesAfterTheResultsReturnOnceAndReplayNothing) {
    openWithList();
    toResults();
    hooks.clear();
    gacha->getGachaListRequest();
    // Both requests are made while the results are up, so each reply could ask for the return to
    // the choice page. If the second did so during the first one's switch, the kept move would go
    // on from the choice page to the animation and add a drawStart hook.
    gacha->getGachaListRequest();
    answer("gacha/gacha_list", listReply("400"));
    answer("gacha/gacha_list", listReply("400"));
    advance(0.5f);
    EXPECT_EQ(gacha->getLayerName(), "choice_layer");
    EXPECT_NE(choice(), nullptr);
    EXPECT_EQ(hooks, std::vector<std::string>{"backToChoice"});
}

TEST_F(GachaBackLayerTest, DrawRepliesMoveOnOnlyOnSuccessAndOfferTheStoreForShortCoins) {
    struct Case {
        const char* title;
        std::string reply;
        int button;  // popup button to tap: -1 none, 0 No, 1 Yes
        std::string layer;
        std::vector<std::string> hooks;
        const char* popup;  // "ok", "noyes" or ""
        bool store;
    };
    const std::string shortCoins = R"({"error_message": "コインが足りません", "error_type": "not_enough_coin"})";
    // The message decides, not the type: an empty error_message is a success even with
    // not_enough_coin beside it. With a message present, that type brings the No/Yes popup, while
    // a different or absent type brings the plain OK popup.
    const Case cases[] = {
        {"success", successReply(), -1, "animation_layer", {"coin", "drawStart"}, "", false},
        {"an empty message with a type counts as success",
         R"({"error_message": "", "error_type": "not_enough_coin", "result_list": {"0": {"no": "7", "parts": "head"}}})",
         -1, "animation_layer", {"coin", "drawStart"}, "", false},
        {"short coins, Yes", shortCoins, 1, "choice_layer", {}, "noyes", true},
        {"short coins, No", shortCoins, 0, "choice_layer", {}, "noyes", false},
        {"another error", R"({"error_message": "終了しました", "error_type": "closed"})", -1, "choice_layer", {}, "ok",
         false},
        {"a message without a type", R"({"error_message": "混雑しています"})", -1, "choice_layer", {}, "ok", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        hooks.clear();
        openWithList();
        // A marker in place of an earlier result. A refused draw must leave it there, while a
        // successful one replaces the string with an object whose "no" is "7".
        gacha->setResultList(json11::Json::object{{"0", "kept"}});
        const size_t queued = SankeyDiagramDataPoster::getInstance()->getQueuedCount();
        // The fake service keeps the calls of earlier cases, so the draw is checked as one more
        // than this count.
        const size_t sent = callCount("gacha/gacha.php");
        gacha->gachaRequest(3);
        const std::vector<size_t> calls = callsTo(std::string(kHost) + "gacha/gacha.php");
        ASSERT_EQ(calls.size(), sent + 1);
        EXPECT_EQ(http->call(calls.back()).body, suffixed("user_master_id=12345&gacha_id=3"));
        answer("gacha/gacha.php", c.reply);
        Node* popup = gacha->getChildByTag(103);
        if (*c.popup) {
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->getLocalZOrder(), 203);
            EXPECT_EQ(dynamic_cast<PopupNoYes*>(popup) != nullptr, std::string(c.popup) == "noyes");
            EXPECT_EQ(dynamic_cast<PopupOk*>(popup) != nullptr, std::string(c.popup) == "ok");
            EXPECT_EQ(gacha->getResultList()["0"].string_value(), "kept");
            // A refused draw posts no further node, while a successful one posts exactly one.
            EXPECT_EQ(SankeyDiagramDataPoster::getInstance()->getQueuedCount(), queued);
        } else {
            EXPECT_EQ(popup, nullptr);
            EXPECT_EQ(gacha->getResultList()["0"]["no"].string_value(), "7");
            EXPECT_EQ(SankeyDiagramDataPoster::getInstance()->getQueuedCount(), queued + 1);
        }
        // The store depends on this tap: Yes opens it under tag 104, and No just leaves the choice
        // page.
        if (c.button >= 0) tapPopupButton(popup, static_cast<size_t>(c.button));
        advance(0.2f);
        Node* store = gacha->getChildByTag(104);
        EXPECT_EQ(dynamic_cast<PurchaseLayer*>(store) != nullptr, c.store);
        if (store) {
            EXPECT_EQ(store->getLocalZOrder(), 204);
        }
        EXPECT_EQ(gacha->getLayerName(), c.layer);
        EXPECT_EQ(hooks, c.hooks);
        if (c.layer == "animation_layer") {
            EXPECT_NE(dynamic_cast<GachaAnimationLayer*>(gacha->getChildByTag(101)), nullptr);
        }
        gacha->removeFromParent();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(GachaBackLayerTest, ADrawCarriesOneTokenThroughItsResendsAndEachDrawANewOne) {
    openWithList();
    gacha->gachaRequest(2);
    // Copied before the second draw, which gives the gacha a different token.
    const std::string token = gacha->getLastRequestToken();
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Two lost sends and the one still waiting make three calls. The frame after each failure lets
    // the resend go out before the next round looks for the newest call.
    for (int lost = 0; lost < 2; ++lost) {
        const std::vector<size_t> calls = callsTo(std::string(kHost) + "gacha/gacha.php");
        ASSERT_TRUE(http->fail(calls.back()));
        frame();
    }
    const std::vector<size_t> calls = callsTo(std::string(kHost) + "gacha/gacha.php");
    ASSERT_EQ(calls.size(), 3u) << "a lost reply is sent again";
    for (size_t i : calls) {
        // Equal tokens and bodies mark the three sends as one draw.
        EXPECT_EQ(tokensOf(i), std::vector<std::string>{token});
        EXPECT_EQ(http->call(i).body, suffixed("user_master_id=12345&gacha_id=2"));
    }
    answer("gacha/gacha.php", R"({"error_message": "混雑しています"})");
    advance(0.5f);
    gacha->getChildByTag(103)->removeFromParent();
    // Same gacha id, so the body cannot tell this draw from the last one; the token does.
    gacha->gachaRequest(2);
    EXPECT_NE(gacha->getLastRequestToken(), token);
    EXPECT_EQ(tokensOf(callsTo(std::string(kHost) + "gacha/gacha.php").back()),
              std::vector<std::string>{gacha->getLastRequestToken()});
}

TEST_F(GachaBackLayerTest, PageSwitchesLastAFifteenthOfASecondAndRunTheHooksInTheirPlaces) {
    openWithList();
    struct Step {
        const char* to;
        std::vector<std::string> hooks;
        std::function<bool(Node*)> isPage;
    };
    // The steps build on each other, each starting from the page the previous one left. No "coin"
    // hook appears because it comes with a draw's reply, and here moveNext is called directly.
    const Step steps[] = {
        {"animation_layer", {"drawStart"}, [](Node* n) { return dynamic_cast<GachaAnimationLayer*>(n) != nullptr; }},
        {"result_layer", {}, [](Node* n) { return dynamic_cast<GachaResultLayer*>(n) != nullptr; }},
        {"choice_layer", {"backToChoice"}, [](Node* n) { return dynamic_cast<ChoiceGachaLayer*>(n) != nullptr; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        hooks.clear();
        Node* before = gacha->getChildByTag(101);
        ASSERT_NE(before, nullptr);
        // Holds the outgoing page after the gacha drops it, so that its parent can still be read
        // below.
        vantor::RefPtr<Node> keep(before);
        gacha->moveNext();
        // The name, the hooks and the tags change at once, inside moveNext, while both pages are
        // still children of the gacha. Only the removal of the old page waits for the end of the
        // switch.
        EXPECT_EQ(gacha->getLayerName(), s.to);
        EXPECT_EQ(hooks, s.hooks);
        EXPECT_TRUE(gacha->getIsMoving());
        EXPECT_EQ(before->getTag(), 102);
        EXPECT_EQ(before->getParent(), gacha);
        Node* after = gacha->getChildByTag(101);
        ASSERT_TRUE(s.isPage(after));
        EXPECT_EQ(after->getLocalZOrder(), 101);
        EXPECT_EQ(after->getPosition(), vantor::Vec2(0, 0));
        // The switch is still running after 0.1 s and over by 0.2 s.
        advance(0.1f);
        EXPECT_TRUE(gacha->getIsMoving());
        advance(0.1f);
        EXPECT_FALSE(gacha->getIsMoving());
        EXPECT_EQ(before->getParent(), nullptr) << "the outgoing page goes at the end of the switch";
        EXPECT_EQ(gacha->getChildByTag(102), nullptr);
    }
    EXPECT_EQ(choice()->getCurrentTab(), "normal");
}

TEST_F(GachaBackLayerTest, AMoveAskedForDuringASwitchRunsWhenItEnds) {
    openWithList();
    hooks.clear();
    gacha->gachaRequest(2);
    // This reply starts the switch to the animation page, so the two moveNext calls that follow
    // both fall within it.
    answer("gacha/gacha.php", successReply());
    // Start and skip on a fresh animation page: the second move comes within the switch.
    gacha->moveNext();
    gacha->moveNext();  // a third ask while one is kept is the same pending move
    EXPECT_EQ(gacha->getLayerName(), "animation_layer");
    EXPECT_TRUE(gacha->hasPendingMove());
    // Long enough for the first switch to end and the kept move to start, which already changes
    // the layer name to the results.
    advance(0.17f);
    EXPECT_EQ(gacha->getLayerName(), "result_layer");
    EXPECT_FALSE(gacha->hasPendingMove());
    // Had both asks been kept, the second would by now have gone on to the choice page and added
    // backToChoice to the hooks.
    advance(0.5f);
    EXPECT_EQ(gacha->getLayerName(), "result_layer");
    EXPECT_FALSE(gacha->getIsMoving());
    EXPECT_EQ(tagged(gacha, 101).size(), 1u);
    EXPECT_EQ(tagged(gacha, 102).size(), 0u);
    EXPECT_EQ(hooks, (std::vector<std::string>{"coin", "drawStart"}));
}

TEST_F(GachaBackLayerTest, AFinishedPurchaseRefreshesTheOwnerAndTheChoicePageOnly) {
    struct Case {
        const char* page;
        bool completed;
        std::vector<std::string> hooks;
        size_t balanceRequests;
    };
    // A completed purchase runs the coin hook whichever page is up, but the balance is requested
    // again just for the choice page. A cancelled one does neither.
    const Case cases[] = {
        {"choice_layer", true, {"coin"}, 1},      {"choice_layer", false, {}, 0},
        {"animation_layer", true, {"coin"}, 0},   {"result_layer", true, {"coin"}, 0},
        {"result_layer", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.completed ? " completed" : " cancelled"));
        openWithList();
        if (std::string(c.page) != "choice_layer") {
            gacha->gachaRequest(2);
            answer("gacha/gacha.php", successReply());
            advance(0.2f);
            if (std::string(c.page) == "result_layer") {
                gacha->moveNext();
                advance(0.2f);
            }
        }
        ASSERT_EQ(gacha->getLayerName(), c.page);
        // Drops the coin and drawStart hooks that the draw left behind on the way to the later
        // pages.
        hooks.clear();
        const size_t before = callCount("user/get_coin_data.php?");
        gacha->createPurchaseLayer();
        auto* store = dynamic_cast<PurchaseLayer*>(gacha->getChildByTag(104));
        ASSERT_NE(store, nullptr);
        // Calls the store's finish callback directly, so no purchase has to be played through.
        store->getOnFinish()(c.completed);
        EXPECT_EQ(hooks, c.hooks);
        const std::vector<size_t> calls = callsTo(std::string(kHost) + "user/get_coin_data.php?");
        EXPECT_EQ(calls.size() - before, c.balanceRequests);
        if (c.balanceRequests) {
            EXPECT_EQ(http->call(calls.back()).body, suffixed("&user_master_id=12345"));
        }
        gacha->removeFromParent();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(GachaBackLayerTest, LeavingTheSceneWithdrawsThePendingDraw) {
    openWithList();
    gacha->gachaRequest(2);
    // Makes sure a draw is really waiting; without one, the checks below would pass for the wrong
    // reason.
    ASSERT_FALSE(HttpConnectNew::getRequestList().empty());
    // Keeps the layer alive after it leaves its parent, so its state can still be read.
    vantor::RefPtr<GachaBackLayer> keep(gacha);
    hooks.clear();
    gacha->removeFromParent();
    // Had this reply reached the gacha, the layer name would be animation_layer and the hooks
    // would hold coin and drawStart.
    answer("gacha/gacha.php", successReply());
    advance(0.2f);
    EXPECT_EQ(gacha->getLayerName(), "choice_layer");
    EXPECT_TRUE(hooks.empty()) << "the reply of a gacha that has gone is dropped";
}

}  // namespace
