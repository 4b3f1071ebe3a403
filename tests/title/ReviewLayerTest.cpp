// The review prompt against the fake request queue: shown or not, the star touches, the
// request each button sends in each dialog, the texts switching, the store URL opened
// only after its reply and only when it is https or the store's own scheme.
#include "TitleTestSupport.h"

#include "2d/Sprite.h"
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"
#include "Scene/Common/Layer/Review/ReviewLayer.h"
#include "base/Log.h"

using namespace titletest;

namespace {

// Prompts are counted on this full address, while button requests are looked up as kBase plus a
// path name.
const std::string kAskUrl = "http://game.test/review/get_review_data_and_insert_review_log.php";
const std::string kBase = "http://game.test/review/";

// Builds the whole first reply even when shown is false, so the flag alone decides. Each dialog
// text is the dialog's prefix plus one letter: "ask" gives askT, askC, askL and askR, which lets a
// test tell from any single text which dialog is up. The log id 77 and the day counts 3 and 30
// come back in the button requests. storeUrl is pasted in unescaped, so it must hold no quote or
// backslash.
std::string firstReply(bool shown, const std::string& storeUrl = "market://details?id=org.vantor.cpp") {
    auto dialog = [](const char* p) {
        return std::string(R"({"title": ")") + p + R"(T", "comment": ")" + p + R"(C", "left_button": ")" + p +
               R"(L", "right_button": ")" + p + R"(R"})";
    };
    return std::string(R"({"review_layer_data": {"apper_flg": )") + (shown ? "true" : "false") +
           R"(, "ask_popup_data": )" + dialog("ask") + R"(, "review_popup_data": )" + dialog("review") +
           R"(, "not_send_popup_data": )" + dialog("notsend") + R"(}, "review_log_id": "77", "store_url": ")" + storeUrl +
           R"(", "add_next_day_postpone_review": 3, "add_next_day_send_low_review": 30})";
}

// The scene owns the prompt and review only points at it. After a step that may close the prompt,
// ask a WeakRef taken beforehand instead of using review.
class ReviewLayerTest : public TitleTest {
public:
    // The id is stored before a prompt exists because the first request carries it; open() expects
    // it there as 12345.
    void SetUp() override {
        TitleTest::SetUp();
        SaveData::saveString("user_master_id", kUserId);
    }
    /// A prompt on the scene given the first reply; null when it has left the scene.
    ReviewLayer* open(const std::string& reply = firstReply(true)) {
        // Earlier prompts in the same test may have left calls to this address. Their count is
        // taken first and that many are dropped below, so exactly one call must remain and it
        // belongs to this prompt.
        const size_t before = callsTo(kAskUrl).size();
        review = ReviewLayer::create();
        scene->addChild(review, 10);
        frame();
        auto asks = callsTo(kAskUrl);
        asks.erase(asks.begin(), asks.begin() + static_cast<long>(before));
        EXPECT_EQ(asks.size(), 1u);
        // EXPECT_EQ above reports a missing request but does not stop, so this return keeps
        // asks[0] from reading an empty list.
        if (asks.empty()) return review;
        EXPECT_EQ(http->call(asks[0]).body, suffixed("user_master_id=12345"));
        // Cleared before the reply, so whatever a test hears after open() was caused by the reply.
        clearSounds();
        // The reply may take the prompt off the scene and destroy it. The weak reference turns
        // that into null, where the raw pointer would be left dangling.
        vantor::WeakRef<ReviewLayer> alive(review);
        // The parameter named reply hides the inherited method, hence this->.
        this->reply(asks[0], reply);
        advance(0.2f);
        review = alive.get();
        return review;
    }
    // i counts from 0, while the request counts from 1: starPoint(3) is the star that sends
    // star_count=4.
    vantor::Vec2 starPoint(int i) { return centreOf(review->getStars().at(i)); }
    /// The newest request to the review path name, "" when none.
    std::string lastBodyTo(const std::string& name) {
        const auto calls = callsTo(kBase + name);
        return calls.empty() ? "" : http->call(calls.back()).body;
    }
    // Adds 1 for each direct child of the panel with that name; a star nested deeper would not be
    // counted.
    int filledStars() {
        int n = 0;
        for (vantor::Node* c : review->getPanel()->getChildren()) n += c->getName() == "filled_star";
        return n;
    }

    ReviewLayer* review = nullptr;
};

// An explicit false, a body that is no JSON and an object without the key all end alike. The null
// from open() means the layer was destroyed, not just hidden.
TEST_F(ReviewLayerTest, NotShownLeavesAtOnceUnseenAndUnheard) {
    for (const std::string& body : {firstReply(false), std::string("not json"), std::string("{}")}) {
        HttpConnectNew::resetQueue();
        EXPECT_EQ(open(body), nullptr) << body;
        EXPECT_TRUE(sounds().empty());
    }
}

// If the reward is there first, the prompt stays in the scene unopened and silent until the reward
// goes. If the prompt is there first, it opens with its sound, hides under the reward and comes
// back without a second sound.
TEST_F(ReviewLayerTest, ARewardPopupGoesFirstWhicheverCameFirst) {
    struct Case {
        const char* name;
        bool rewardBeforeReply;
    };
    for (const Case& c : {Case{"reward first", true}, Case{"prompt first", false}}) {
        SCOPED_TRACE(c.name);
        HttpConnectNew::resetQueue();
        // The reference keeps the popup alive while it has no parent, which in the second case
        // lasts until after the prompt has opened.
        vantor::RefPtr<PopupRewardLayer> reward(PopupRewardLayer::create());
        ASSERT_NE(reward.get(), nullptr);
        if (c.rewardBeforeReply) scene->addChild(reward.get(), 1000000);
        ASSERT_NE(open(), nullptr);
        if (!c.rewardBeforeReply) {
            EXPECT_EQ(sounds(), std::vector<std::string>{"popup.mp3"});
            scene->addChild(reward.get(), 1000000);
            clearSounds();
        }
        advance(0.3f);
        if (c.rewardBeforeReply) {
            EXPECT_FALSE(review->isOpened());
        }
        // Covers both orders: a prompt that has not opened may have no panel yet, and one that has
        // opened must be hidden.
        EXPECT_TRUE(review->getPanel() == nullptr || !review->isVisible()) << "nothing of the prompt over the reward";
        EXPECT_TRUE(sounds().empty());
        // A tap meant for the reward reaches no star.
        if (review->isOpened()) {
            tap(starPoint(3));
            frame();
            EXPECT_FALSE(review->isStarChosen());
        }

        reward->removeFromParent();
        advance(0.3f);
        EXPECT_TRUE(review->isOpened());
        EXPECT_TRUE(review->isVisible());
        // In the prompt-first case popup.mp3 was already heard and cleared above, so the return
        // must be silent. In the other case this is the first opening.
        EXPECT_EQ(sounds(), c.rewardBeforeReply ? std::vector<std::string>{"popup.mp3"} : std::vector<std::string>{});
        tap(starPoint(3));
        frame();
        EXPECT_TRUE(review->isStarChosen());
        review->removeFromParent();
    }
}

// The stars stand 95 apart on one row, so index 3 is at 89 + 3 * 95 = 374.
TEST_F(ReviewLayerTest, OpensWithTheAskDialogAndTheStarsInTheirPlaces) {
    open();
    EXPECT_EQ(sounds(), std::vector<std::string>{"popup.mp3"});
    EXPECT_EQ(review->getKind(), ReviewLayer::kAsk);
    EXPECT_EQ(review->getTitleText(), "askT");
    EXPECT_EQ(review->getCommentText(), "askC");
    EXPECT_EQ(review->getLeftText(), "askL");
    EXPECT_EQ(review->getRightText(), "askR");
    const float xs[] = {89, 184, 279, 374, 469};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(review->getStars()[i]->getPosition(), vantor::Vec2(xs[i], 340)) << i;
    EXPECT_FLOAT_EQ(ReviewLayer::getStarAnimationDelayByIndex(3), 0.15f);
}

TEST_F(ReviewLayerTest, AStarCountsOnlyWhenTheTouchBeginsAndEndsOnIt) {
    open();
    // Two gestures that must not count: one slides from star 0 to star 1, the other begins off the
    // stars and ends on star 2. One frame later there is neither a choice nor a request.
    vantor::TouchInjector touch;
    touch.began(starPoint(0));
    touch.ended(starPoint(1));
    touch.began(vantor::Vec2(360, 200));
    touch.ended(starPoint(2));
    frame();
    EXPECT_FALSE(review->isStarChosen());
    EXPECT_TRUE(callsTo(kBase + "update_review_count.php").empty());

    tap(starPoint(3));
    frame();
    EXPECT_TRUE(review->isStarChosen());
    EXPECT_EQ(review->getKind(), ReviewLayer::kReview);
    // Index 3 is sent as 4, together with the review_log_id of the first reply. The kind has
    // already changed here, although the dialog still shows the ask texts until the reply.
    EXPECT_EQ(lastBodyTo("update_review_count.php"), suffixed("user_master_id=12345&review_log_id=77&star_count=4"));
    EXPECT_EQ(filledStars(), 4);
    // The texts switch on the reply, not before.
    EXPECT_EQ(review->getTitleText(), "askT");
    reply(callsTo(kBase + "update_review_count.php").back(), "{}");
    EXPECT_EQ(review->getTitleText(), "reviewT");
    EXPECT_EQ(review->getRightText(), "reviewR");
    // A second choice does nothing.
    tap(starPoint(0));
    frame();
    EXPECT_EQ(callsTo(kBase + "update_review_count.php").size(), 1u);
    EXPECT_EQ(filledStars(), 4);
}

// The star picks the dialog: indexes 3 and 4 (four and five stars) give kReview, 0 and 2 (one and
// three stars) give kNotSend. The left button sends the postpone value 3 in every dialog. The
// right one refuses, goes to the store, or sends the low-review value 30.
TEST_F(ReviewLayerTest, TheKindByButtonTable) {
    const struct {
        const char* name;
        int star;  // -1: no star chosen
        bool left;
        std::string path, extra;
        int kind;
    } cases[] = {
        {"ask, left", -1, true, "update_next_review_date.php", "&add_next_day=3", ReviewLayer::kAsk},
        {"ask, right", -1, false, "update_refuse_review.php", "", ReviewLayer::kAsk},
        {"review, left", 4, true, "update_next_review_date.php", "&add_next_day=3", ReviewLayer::kReview},
        {"review, right", 3, false, "update_go_store.php", "", ReviewLayer::kReview},
        {"not-send, left", 2, true, "update_next_review_date.php", "&add_next_day=3", ReviewLayer::kNotSend},
        {"not-send, right", 0, false, "update_next_review_date.php", "&add_next_day=30", ReviewLayer::kNotSend},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpConnectNew::resetQueue();
        open();
        // The star's own request is answered before the button is pressed, so the press happens in
        // the dialog the row names.
        if (c.star >= 0) {
            tap(starPoint(c.star));
            frame();
            reply(callsTo(kBase + "update_review_count.php").back(), "{}");
        }
        EXPECT_EQ(review->getKind(), c.kind);
        // Four rows share update_next_review_date.php, so the press is judged by one call more
        // than before, not by a total.
        const size_t before = callsTo(kBase + c.path).size();
        tap(c.left ? review->getLeftButton() : review->getRightButton());
        frame();
        const auto calls = callsTo(kBase + c.path);
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(http->call(calls.back()).body, suffixed("user_master_id=12345&review_log_id=77" + c.extra));
        // The reply closes the prompt with the button sound.
        vantor::WeakRef<ReviewLayer> layer(review);
        // Cleared after the press, so button.mp3 must come with the reply and not with the touch.
        clearSounds();
        reply(calls.back(), "{}");
        advance(0.3f);
        EXPECT_FALSE(layer.alive());
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    }
}

// The wait after the failure is longer than the 0.3 s in which an answered prompt closes in the
// table above. The second press must send a second request, so the first one may not leave the
// buttons locked.
TEST_F(ReviewLayerTest, AFailedButtonRequestLeavesThePromptOpenForAnotherPress) {
    open();
    tap(review->getRightButton());
    frame();
    ASSERT_TRUE(http->fail(callsTo(kBase + "update_refuse_review.php").back()));
    advance(0.5f);
    ASSERT_NE(review->getParent(), nullptr);
    tap(review->getRightButton());
    frame();
    EXPECT_EQ(callsTo(kBase + "update_refuse_review.php").size(), 2u);
}

// Star index 4 leads to the review dialog, whose right button asks for the store. The URL comes
// from the first reply, but it may open only once update_go_store.php has answered.
TEST_F(ReviewLayerTest, TheStoreOpensAfterItsReplyOnlyForHttpsOrTheStoresScheme) {
    const struct {
        std::string url;
        bool opened;
    } cases[] = {
        {"market://details?id=org.vantor.cpp", true},
        {"https://store.example/app", true},
        {"http://store.example/app", false},
        {"javascript:alert(1)", false},
        {"intent://x#Intent;end", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HttpConnectNew::resetQueue();
        vantor::LogCapture log;
        // The opening is seen through its log line, so logging has to be on before the prompt is
        // created.
        QelConsoleUtil::setVisibleLog(true);
        open(firstReply(true, c.url));
        tap(starPoint(4));
        frame();
        reply(callsTo(kBase + "update_review_count.php").back(), "{}");
        tap(review->getRightButton());
        frame();
        EXPECT_FALSE(log.contains("openURL"));
        reply(callsTo(kBase + "update_go_store.php").back(), "{}");
        EXPECT_EQ(log.contains("openURL():[" + c.url + "]"), c.opened);
        // The line above looks for the exact URL. This one also fails a refused row if some other
        // address was opened instead.
        EXPECT_EQ(log.contains("openURL"), c.opened);
        advance(0.3f);
        QelConsoleUtil::setVisibleLog(false);
    }
}

TEST_F(ReviewLayerTest, LeavingTheSceneWithdrawsTheRequest) {
    // Built by hand because open() answers the request, and here the prompt must leave while it is
    // still waiting.
    review = ReviewLayer::create();
    scene->addChild(review);
    frame();
    ASSERT_EQ(callsTo(kAskUrl).size(), 1u);
    clearSounds();
    review->removeFromParent();
    frame();
    // The reply of a withdrawn request reaches nobody: nothing opens, nothing is heard.
    (void)http->succeed(callsTo(kAskUrl)[0], firstReply(true));
    advance(0.3f);
    EXPECT_TRUE(sounds().empty());
}

}  // namespace
