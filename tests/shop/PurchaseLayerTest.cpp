// The coin store against the engine's fake HTTP service: the bracket's body, the pay
// check's answers, leaving while a request is out, the product list and the stage panel,
// the price buttons' release rule, purchases whose results come from another thread the
// way the store's Java thread delivers them, and the stage popups' gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "Common/DebugPopupOk.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/Shop/PagedRewardPopupLayer.h"
#include "Scene/Common/Layer/Shop/PopupAgeConfirmLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Scene/Common/Layer/Shop/StageProgressPopupLayer.h"
#include "Scene/Common/Layer/Shop/StageUpPopupLayer.h"
#include "input/TouchInjector.h"
#include "platform/InAppBillingManager.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using footertest::FooterTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// Three products; "0" is the cheap one.
const char* kList = R"({"stage_data": {"stage_progress_data": {"message_type": "simple_label", "message": "あと1,000円",
    "progress_percentage": 40}, "stage_medal_thumb_now": "init/Purchase/Stage/medal0.png",
    "stage_medal_thumb_next": "init/Purchase/Stage/medal1.png"},
  "shop_item_list": {
    "0": {"name": "コイン50枚", "price": "120", "product_id": "coin_120", "sum_coin_and_bonus": 50,
          "coin_illust_image_path": "init/Purchase/Item/coin_illust1.png"},
    "1": {"name": "コイン300枚", "price": "600", "product_id": "coin_600", "sum_coin_and_bonus": 330,
          "bonus_coin_percentage": 10, "bonus_up_flg": true},
    "2": {"name": "コイン2500枚", "price": "4800", "product_id": "coin_4800", "sum_coin_and_bonus": 2500,
          "is_over_limit": true, "message_over_limit": "今月はこれ以上購入できません"}}})";

using classestest::textsUnder;

// Compares whole label texts, so a label that only contains the text does not count.
bool showsText(Node* node, const std::string& text) {
    for (const std::string& t : textsUnder(node))
        if (t == text) return true;
    return false;
}

class PurchaseLayerTest : public FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        // The delegate is static and outlives a test, so it is cleared on both sides: no result
        // can reach a store from an earlier test.
        InAppBillingManager::setDelegate(nullptr);
    }
    void TearDown() override {
        // A test may have let the store go itself, so it can be null here. The store is released
        // before the base fixture is torn down.
        if (store) store->removeFromParent();
        store.reset();
        InAppBillingManager::setDelegate(nullptr);
        FooterTest::TearDown();
    }

    PurchaseLayer* open() {
        // The callback writes into the fixture, so finished keeps every report in order, even
        // across several stores in one test. Assigning store drops the reference to the one
        // before.
        store = vantor::RefPtr<PurchaseLayer>(PurchaseLayer::create([this](bool done) { finished.push_back(done); }));
        scene->addChild(store.get(), 17, 121);
        frame();
        return store.get();
    }
    /// Taps a bracket on the age question (0, 1, 2) and lets it fade.
    void choose(int bracket) {
        auto* age = dynamic_cast<PopupAgeConfirmLayer*>(store->getChildByTag(PurchaseLayer::kAgeConfirmTag));
        ASSERT_NE(age, nullptr);
        advance(0.2f);
        // The three answers have consecutive tags from kOver20Tag on, so bracket 0 is 20 and over,
        // and 1 and 2 are the two younger groups.
        tap(age->getFrame()->getChildByTag(PopupAgeConfirmLayer::kOver20Tag + bracket));
        advance(0.2f);
    }
    /// The newest unanswered call to path; answers it with body.
    void answer(const std::string& path, const std::string& body) {
        const std::vector<size_t> calls = callsTo(std::string(kHost) + path);
        ASSERT_FALSE(calls.empty()) << path;
        // Only the newest call is looked at. If it has its answer already, the step before did not
        // send what it should have, and the check fails instead of answering a call from an
        // earlier round.
        ASSERT_FALSE(http->call(calls.back()).answered) << path;
        reply(calls.back(), body);
    }
    /// The store leaves; what it still had out is answered, so the queue moves on.
    void leave() {
        store->removeFromParent();
        // Answering one request can let the next one out of the queue in the following frame, so a
        // single pass is not enough. The fixture still holds the store afterwards; the pointer
        // must not be null when this is called.
        for (int round = 0; round < 5; ++round) {
            for (size_t i : http->unanswered()) http->succeed(i, "{}");
            frame();
        }
    }
    // Counts from the start of the test, over all its stores, so tests that loop compare it with a
    // count taken earlier.
    size_t sent(const std::string& path) const { return callsTo(std::string(kHost) + path).size(); }
    /// Opens the store, chooses 20 and over and answers the list flow.
    void openWithList(const std::string& list = kList, const std::string& bonus = "{}") {
        // The order is fixed: each request goes out only after the one before it has been
        // answered, and answer() fails when there is no open call to its path.
        open();
        choose(0);
        answer("user/pay_check.php", R"({"check_flg": true})");
        answer("user/get_shop_item_list.php", list);
        answer("stage/get_last_month_bonus_data.php", bonus);
    }
    vantor::ScrollView* list() const {
        return dynamic_cast<vantor::ScrollView*>(store->getChildByTag(PurchaseLayer::kShopItemListTag));
    }
    /// The rows, top first.
    std::vector<Node*> rows() const {
        // The children are copied and sorted by height, so that index 0 is the top row whatever
        // order the container keeps them in.
        const vantor::NodeList children = list()->getContainer()->getChildren();
        std::vector<Node*> out(children.begin(), children.end());
        std::sort(out.begin(), out.end(), [](Node* a, Node* b) { return a->getPositionY() > b->getPositionY(); });
        return out;
    }
    // Gives the first Button among the row's children, or null.
    static vantor::Button* priceButton(Node* row) {
        for (Node* child : row->getChildren())
            if (auto* b = dynamic_cast<vantor::Button*>(child)) return b;
        return nullptr;
    }
    /// A success or cancel from a thread of its own, as the store's Java thread sends it.
    static void fromStoreThread(const std::string& success) {
        // An empty text stands for a cancel. The join means the call has been made when this
        // returns, but tests still advance the clock before they look at the store, since the
        // result is handled on the main thread's frames.
        std::thread([success] {
            if (success.empty()) {
                InAppBillingManager::onCancel();
            } else {
                InAppBillingManager::onSuccess(success);
            }
        }).join();
    }
    void closeOkPopup(int tag) {
        auto* popup = dynamic_cast<PopupOk*>(store->getChildByTag(tag));
        ASSERT_NE(popup, nullptr) << tag;
        // The popup gets 0.2 seconds before the tap and 0.3 after it, so that it takes the touch
        // and is gone when the caller goes on.
        advance(0.2f);
        tap(Vec2(20, 20));  // outside the frame
        advance(0.3f);
    }
    /// Buys row 0 and lets its success arrive.
    void buyFirstRow() {
        // Needs an open list. The id reported is that of row 0 in kList; the success of another
        // product would leave the purchase pending.
        tap(priceButton(rows()[0]));
        fromStoreThread("coin_120");
        advance(0.1f);
    }

    // Keeps the store readable after it has left the scene.
    vantor::RefPtr<PurchaseLayer> store;
    // What the store's callback reported, oldest first. Opening a new store does not empty it, so
    // looping tests clear it themselves.
    std::vector<bool> finished;
};

TEST_F(PurchaseLayerTest, TheBracketChosenGivesTheShopListItsFlag) {
    const char* flags[] = {"&flg_age_over_20=true", "&flg_age_between_16_19=true", "&flg_age_under_15=true"};
    for (int bracket = 0; bracket < 3; ++bracket) {
        SCOPED_TRACE(bracket);
        open();
        // The count runs on over the rounds: 0, 1 and 2 checks have been sent by the time each new
        // store opens.
        EXPECT_EQ(sent("user/pay_check.php"), size_t(bracket)) << "nothing is asked before the choice";
        choose(bracket);
        EXPECT_EQ(http->call(callsTo(std::string(kHost) + "user/pay_check.php").back()).body,
                  suffixed("user_master_id=12345"));
        answer("user/pay_check.php", R"({"check_flg": true})");
        EXPECT_EQ(store->getAgeBracket(), bracket);
        EXPECT_EQ(http->call(callsTo(std::string(kHost) + "user/get_shop_item_list.php").back()).body,
                  suffixed(std::string("user_master_id=12345") + flags[bracket]));
        leave();
    }
}

TEST_F(PurchaseLayerTest, ThePayCheckListsOnlyOnAPlainTrue) {
    struct Case {
        const char* reply;
        bool lists;
        bool refused;  // the "cannot buy" popup
    };
    // Only the JSON boolean true lists the products. False, a missing flag, the string "true" and
    // a body that is no JSON all bring the refusal popup, while the texts "not connect" and
    // "response NG" bring neither list nor popup.
    const Case cases[] = {
        {R"({"check_flg": true})", true, false},  {R"({"check_flg": false})", false, true},
        {R"({})", false, true},                   {"<html>", false, true},
        {R"({"check_flg": "true"})", false, true}, {"not connect", false, false},
        {"response NG", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The first case sends a list request, so later cases would see it too without this
        // starting count.
        const size_t before = sent("user/get_shop_item_list.php");
        open();
        choose(0);
        answer("user/pay_check.php", c.reply);
        EXPECT_EQ(sent("user/get_shop_item_list.php") - before, c.lists ? 1u : 0u);
        Node* popup = store->getChildByTag(PurchaseLayer::kPopupOkTag);
        EXPECT_EQ(popup != nullptr, c.refused);
        if (popup) {
            EXPECT_TRUE(showsText(popup, "現在コインを購入することはできません"));
        }
        leave();
    }
}

TEST_F(PurchaseLayerTest, LeavingWhileThePayCheckIsOutShowsNothingLater) {
    open();
    choose(0);
    store->removeFromParent();
    const std::vector<size_t> calls = callsTo(std::string(kHost) + "user/pay_check.php");
    ASSERT_EQ(calls.size(), 1u);
    // A false flag would normally bring the refusal popup, so a reply that was still handled would
    // show up as a child of the store that left.
    http->succeed(calls[0], R"({"check_flg": false})");
    advance(0.1f);
    EXPECT_EQ(store->getChildByTag(PurchaseLayer::kPopupOkTag), nullptr);
    EXPECT_EQ(sent("user/get_shop_item_list.php"), 0u);
    EXPECT_TRUE(finished.empty());
}

TEST_F(PurchaseLayerTest, RowsGoTopDownFromKeyZeroAndStopAtTheFirstGap) {
    struct Case {
        const char* title;
        std::string list;
        std::vector<std::string> names;  // of the rows, top first, by what each buys
    };
    const std::string three = kList;
    // Key 1 is missing, so reading stops after key 0 and the product under key 2 gets no row.
    const std::string gap = R"({"shop_item_list": {"0": {"name": "a", "product_id": "pa", "price": "1"},
                                                  "2": {"name": "c", "product_id": "pc", "price": "3"}}})";
    // The first case names two of its three products, as the third is over the limit. An empty and
    // a missing shop_item_list must both still give a list view, only without rows.
    const Case cases[] = {
        {"three", three, {"コイン50枚", "コイン300枚"}},
        {"keys 0 and 2", gap, {"a"}},
        {"none", R"({"shop_item_list": {}})", {}},
        {"missing", R"({})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        openWithList(c.list);
        ASSERT_NE(list(), nullptr);
        EXPECT_EQ(list()->getPosition(), Vec2(0, PurchaseLayer::kListY));
        const std::vector<Node*> shown = rows();
        const float rowHeight = shown.empty() ? 0.f : shown[0]->getContentSize().height;
        // Unlike a gap between rows, the 10 points are counted once for every row: three rows of
        // height h make 3h + 30, with the top one at 2 * (h + 10).
        EXPECT_EQ(list()->getContentSize().height, (rowHeight + 10) * shown.size());
        EXPECT_EQ(list()->getContentOffset().y, PurchaseLayer::kListViewHeight - list()->getContentSize().height)
            << "the list opens at its top";
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i]->getPositionY(), (rowHeight + 10) * (shown.size() - 1 - i)) << i;
        // Buying the rows one after another names them (the over-limit third one buys nothing).
        std::vector<std::string> bought;
        // Stops at the shorter of the two, so that neither the over-limit row is tapped nor a row
        // that is not there.
        for (size_t i = 0; i < shown.size() && i < c.names.size(); ++i) {
            tap(priceButton(shown[i]));
            bought.push_back(store->getItemName());
            // Each purchase is cancelled and its popup closed, which takes the blocker away and
            // lets the next row be tapped.
            fromStoreThread("");
            advance(0.1f);
            closeOkPopup(PurchaseLayer::kPopupOkTag);
        }
        EXPECT_EQ(bought, c.names);
        leave();
    }
}

TEST_F(PurchaseLayerTest, ThePanelShowsTheGaugeAndTheRowsTheirBadges) {
    struct Case {
        int percent;
        size_t gaugeParts;  // background + fill (3) + frame
    };
    // At 0 percent the gauge has a single child; at 40 and at 100 it has four.
    for (const Case& c : {Case{0, 1}, Case{100, 4}, Case{40, 4}}) {
        SCOPED_TRACE(c.percent);
        open();
        Node* gauge = store->createGauge(static_cast<float>(c.percent));
        EXPECT_EQ(gauge->getChildrenCount(), c.gaugeParts);
        if (c.percent == 100) {
            // The body fills the whole width and the right cap follows its end.
            Node* body = gauge->getChildren()[1];
            Node* right = gauge->getChildren()[2];
            EXPECT_FLOAT_EQ(body->getScaleX(), 1.f);
            EXPECT_FLOAT_EQ(right->getPositionX(), 21.f + body->getContentSize().width);
        }
        leave();
    }
    openWithList();
    Node* panel = store->getChildByTag(PurchaseLayer::kStageTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_TRUE(showsText(panel, "あと1,000円"));
    // Row 1 has a 10 % bonus: the badge with the word, the digits and the percent sign,
    // and the coin count moved up; row 0 has neither.
    const std::vector<Node*> shown = rows();
    // Finds a child by its exact position, the only mark these unnamed sprites have, and gives
    // null if nothing is there. If the row layout moves, the numbers below have to move with it.
    auto childAt = [](Node* row, const Vec2& at) -> Node* {
        for (Node* child : row->getChildren())
            if (child->getPosition() == at) return child;
        return nullptr;
    };
    const float h = shown[0]->getContentSize().height;
    EXPECT_EQ(childAt(shown[0], Vec2(157, 112)), nullptr);
    EXPECT_NE(childAt(shown[0], Vec2(180, h / 2)), nullptr);
    Node* badge = childAt(shown[1], Vec2(157, 112));
    ASSERT_NE(badge, nullptr);
    // The badge holds one group node, and the three parts sit inside that group.
    ASSERT_EQ(badge->getChildrenCount(), 1u);
    EXPECT_EQ(badge->getChildren()[0]->getChildrenCount(), 3u);
    EXPECT_NE(childAt(shown[1], Vec2(180, 67)), nullptr);
    vantor::Sprite* labels = store->createThreeLabelsCointainSprite("あと", "1,000円", "で次のステージ");
    ASSERT_EQ(labels->getChildrenCount(), 3u);
    // The sprite is exactly as wide as its three labels together, so they stand side by side with
    // no gap counted.
    float width = 0;
    for (Node* l : labels->getChildren()) width += l->getContentSize().width;
    EXPECT_EQ(labels->getContentSize().width, width);
}

TEST_F(PurchaseLayerTest, OnlyAShortReleaseOffThePanelBuys) {
    struct Case {
        const char* title;
        Vec2 offset;        // from the button's centre to the release
        bool overPanel;     // the list scrolled so the button lies under the panel
        bool buys;
    };
    const Case cases[] = {
        {"a tap", Vec2(0, 0), false, true},
        {"a short slide", Vec2(30, 0), false, true},
        {"a drag of 50", Vec2(0, 50), false, false},
        {"under the panel", Vec2(0, 0), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        openWithList();
        Node* row0 = rows()[0];
        // Scrolls so that the row ends up 300 points below the view's lower edge. For a row at y =
        // 400 the offset is -700, and 400 - 700 = -300.
        if (c.overPanel) list()->setContentOffset(Vec2(0, -row0->getPositionY() - 300));
        vantor::Button* button = priceButton(row0);
        // Has to come after the scrolling, since that moves the button.
        const Vec2 from = centreOf(button);
        clearSounds();
        vantor::TouchInjector().began(from);
        vantor::TouchInjector().moved(from + c.offset);
        vantor::TouchInjector().ended(from + c.offset);
        // Pending purchase, blocker and one sound go together: a release that does not buy must
        // leave none of the three.
        EXPECT_EQ(store->isPurchasePending(), c.buys);
        EXPECT_EQ(store->getChildByTag(PurchaseLayer::kModalTag) != nullptr, c.buys);
        EXPECT_EQ(sounds().size(), c.buys ? 1u : 0u);
        leave();
    }
    // Over the limit: the server's message, no purchase.
    openWithList();
    // Offset 0 shows the lower end of the content, which brings the last row, the one over the
    // limit, into view.
    list()->setContentOffset(Vec2(0, 0));
    tap(priceButton(rows()[2]));
    EXPECT_FALSE(store->isPurchasePending());
    EXPECT_TRUE(showsText(store->getChildByTag(PurchaseLayer::kPopupOkTag), "今月はこれ以上購入できません"));
}

TEST_F(PurchaseLayerTest, EachPurchaseReportsOnceWithTheBlockerUntilTheStageReply) {
    openWithList();
    // First: cancelled.
    tap(priceButton(rows()[0]));
    ASSERT_NE(store->getChildByTag(PurchaseLayer::kModalTag), nullptr);
    fromStoreThread("");
    advance(0.1f);
    EXPECT_EQ(store->getChildByTag(PurchaseLayer::kModalTag), nullptr);
    EXPECT_TRUE(showsText(store->getChildByTag(PurchaseLayer::kPopupOkTag), "購入を中止しました。"));
    // The cancel is reported only once its popup has been closed, as the check after
    // closeOkPopup() shows.
    EXPECT_TRUE(finished.empty());
    closeOkPopup(PurchaseLayer::kPopupOkTag);
    EXPECT_EQ(finished, std::vector<bool>{false});

    // Then two successes; the text comes from the row, not from what the store reports.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Taken anew in each round, because the first success has already sent one stage update.
        const size_t stageCalls = sent("stage/update_user_stage_data.php");
        buyFirstRow();
        Node* done = store->getChildByTag(PurchaseLayer::kPurchasedPopupTag);
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(showsText(done, "コイン50枚を購入しました。"));
        EXPECT_NE(store->getChildByTag(PurchaseLayer::kModalTag), nullptr) << "still blocked under the popup";
        // Closing the popup is what sends the stage update, and the blocker outlasts it until that
        // reply is in.
        closeOkPopup(PurchaseLayer::kPurchasedPopupTag);
        ASSERT_EQ(sent("stage/update_user_stage_data.php"), stageCalls + 1);
        EXPECT_NE(store->getChildByTag(PurchaseLayer::kModalTag), nullptr) << "until the stage reply";
        const size_t payChecks = sent("user/pay_check.php");
        // With the flag off no stage popup comes in between, so the reload starts at once. It
        // begins with the pay check and does not ask for the age again.
        answer("stage/update_user_stage_data.php", R"({"appear_stage_popup_flg": false})");
        EXPECT_EQ(store->getChildByTag(PurchaseLayer::kModalTag), nullptr);
        EXPECT_EQ(sent("user/pay_check.php"), payChecks + 1) << "the list reloads";
        answer("user/pay_check.php", R"({"check_flg": true})");
        answer("user/get_shop_item_list.php", kList);
        // The reload has to be answered to its end, or the next round would have no row to buy.
        answer("stage/get_last_month_bonus_data.php", "{}");
    }
    EXPECT_EQ(finished, (std::vector<bool>{false, true, true}));
}

TEST_F(PurchaseLayerTest, ResultsThatNoPurchaseAskedForDoNothing) {
    struct Case {
        const char* title;
        bool buy;                 // a purchase is started first
        std::string result;       // "" = cancel
        bool leave;               // the store leaves (and goes) before the result
    };
    const Case cases[] = {
        {"another product's success", true, "coin_600", false},
        {"a success nobody started", false, "coin_120", false},
        {"a cancel nobody started", false, "", false},
        {"a success after the store left", true, "coin_120", true},
        {"a cancel after the store left", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        finished.clear();
        openWithList();
        if (c.buy) tap(priceButton(rows()[0]));
        if (c.leave) {
            store->removeFromParent();
            // Drops the fixture's reference as well. The store is null from here on, which is why
            // the checks and leave() below are skipped for these cases.
            store.reset();  // the store is freed: a result must not reach it
        } else {
            // Set by hand so that the result does get to the store even where no purchase was
            // started; the store itself then has to turn it down.
            InAppBillingManager::setDelegate(store.get());
        }
        fromStoreThread(c.result);
        advance(0.2f);
        if (!c.leave) {
            EXPECT_EQ(store->getChildByTag(PurchaseLayer::kPurchasedPopupTag), nullptr);
            EXPECT_EQ(store->getChildByTag(PurchaseLayer::kPopupOkTag), nullptr);
            // A success for coin_600 neither finishes nor cancels the purchase of coin_120, so
            // that case stays pending.
            EXPECT_EQ(store->isPurchasePending(), c.buy) << "a pending purchase still waits for its own answer";
            leave();
        }
        EXPECT_TRUE(finished.empty());
    }
}

TEST_F(PurchaseLayerTest, TheStageChainPlaysOnlyWhileEachGateIsOpen) {
    // Only a member of an object, without outer braces, to be spliced into the replies below.
    const std::string progress = R"("stage_progress_popup_layer_data": {"message_description": "d", "message_progress": "p",
        "list": {"0": {"percent_before": 20, "percent_after": 65}}})";
    struct Case {
        const char* title;
        std::string reply;
        std::vector<int> chain;  // the popups shown one after another as each closes
        bool debug;
    };
    // Each gate can end the chain. The outer flag stops everything even if stage-up is set, and
    // without stage-up the reward does not play although its own flag is true. A debug object adds
    // its popup but does not change the chain.
    const Case cases[] = {
        {"the flag off", R"({"appear_stage_popup_flg": false, "stage_up_popup_layer_data": {"apper_flg": true}})", {}, false},
        {"no stage-up", R"({"appear_stage_popup_flg": true, )" + progress +
                             R"(, "stage_up_popup_layer_data": {"apper_flg": false},
                                "stage_reward_popup_layer_data": {"apper_flg": true}})",
         {PurchaseLayer::kStageProgressTag}, false},
        {"all three", R"({"appear_stage_popup_flg": true, )" + progress +
                           R"(, "stage_up_popup_layer_data": {"apper_flg": true, "message1": "m"},
                              "stage_reward_popup_layer_data": {"apper_flg": true, "list": {"0": {"message_type": "two_labels"}}}})",
         {PurchaseLayer::kStageProgressTag, PurchaseLayer::kStageUpTag, PurchaseLayer::kStageRewardTag}, false},
        {"debug", R"({"debug": {"stage": 1}, "appear_stage_popup_flg": true, )" + progress + "}",
         {PurchaseLayer::kStageProgressTag}, true},
        {"not connect", "not connect", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        finished.clear();
        openWithList();
        buyFirstRow();
        closeOkPopup(PurchaseLayer::kPurchasedPopupTag);
        answer("stage/update_user_stage_data.php", c.reply);
        // The purchase itself succeeded, so the store reports true even when the stage reply is
        // the text "not connect".
        EXPECT_EQ(finished, std::vector<bool>{true}) << "whatever the reply holds";
        DebugPopupOk* debug = nullptr;
        for (Node* child : store->getChildren())
            if (auto* d = dynamic_cast<DebugPopupOk*>(child)) debug = d;
        EXPECT_EQ(debug != nullptr, c.debug);
        if (debug) {
            EXPECT_EQ(debug->getLocalZOrder(), PurchaseLayer::kDebugPopupZ);
            // The debug popup is taken away so that it cannot catch the taps meant for the chain.
            debug->removeFromParent();
        }
        std::vector<int> played;
        // One step more than the longest chain of three, so a popup too many would be recorded and
        // make the comparison fail.
        for (int step = 0; step < 4; ++step) {
            advance(0.2f);
            // Stays -1 when none of the three popups is up, which ends the chain.
            int shown = -1;
            for (int tag : {PurchaseLayer::kStageProgressTag, PurchaseLayer::kStageUpTag, PurchaseLayer::kStageRewardTag})
                if (store->getChildByTag(tag)) shown = tag;
            if (shown < 0) break;
            played.push_back(shown);
            Node* popup = store->getChildByTag(shown);
            // Each of these popups uses its tag as its z-order too.
            EXPECT_EQ(popup->getLocalZOrder(), shown);
            // This local hides the fixture's frame() for the rest of the block, so time is moved
            // on with advance() here.
            Node* frame = popup->getChildByTag(1);
            // The progress popup has a tag of its own for the OK button; in the other two the
            // button has tag 0.
            const int okTag = shown == PurchaseLayer::kStageProgressTag ? StageProgressPopupLayer::kOkTag : 0;
            tap(frame->getChildByTag(okTag));
            advance(0.3f);
        }
        EXPECT_EQ(played, c.chain);
        leave();
    }
}

TEST_F(PurchaseLayerTest, LastMonthsBonusShowsWhenTheServerSaysSo) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        // An empty reward list does not hold the popup back; the flag alone decides.
        openWithList(kList, flag ? R"({"last_month_bonus_popup_layer_data": {"apper_flg": true, "list": {}}})"
                                 : R"({"last_month_bonus_popup_layer_data": {"apper_flg": false}})");
        Node* popup = store->getChildByTag(PurchaseLayer::kLastMonthBonusTag);
        EXPECT_EQ(popup != nullptr, flag);
        if (popup) {
            EXPECT_EQ(popup->getLocalZOrder(), PurchaseLayer::kLastMonthBonusTag);
        }
        leave();
    }
}

}  // namespace

namespace {

TEST_F(PurchaseLayerTest, LeavingByTheHeaderOrOutsideTheAgeQuestionCallsNothing) {
    for (bool byHeader : {true, false}) {
        SCOPED_TRACE(byHeader ? "header" : "outside the age question");
        open();
        auto* header = dynamic_cast<HeaderLayer*>(store->getChildByTag(PurchaseLayer::kHeaderTag));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->getLocalZOrder(), PurchaseLayer::kHeaderTag);
        if (byHeader) {
            // The first pair of brackets fetches the header's callback and the second one runs it,
            // so no touch is needed.
            header->getHeaderData()->getOnTouchReturnButton()();
        } else {
            advance(0.2f);
            tap(Vec2(20, 20));
        }
        // Both ways leave before an age is chosen, so no request is out and the next open() can
        // follow without leave().
        EXPECT_EQ(store->getParent(), nullptr);
        EXPECT_EQ(sent("user/pay_check.php"), 0u);
        EXPECT_TRUE(finished.empty());
    }
}

}  // namespace
