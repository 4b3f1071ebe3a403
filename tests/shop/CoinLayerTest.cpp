// The coin widget against the engine's fake HTTP service: its request at every entry, the
// replies it shows and those it ignores, where its number and plus button go, the order of
// callback and sound per look, the touches it lets through and a reply after it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "input/TouchInjector.h"

using footertest::FooterTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// Opens the widget in a scene, answers its balance requests by hand and reads the number back from
// its label. The plus callback notes how many sounds had been played by then, which turns the
// order of callback and sound into a number.
class CoinLayerTest : public FooterTest {
public:
    CoinLayer* open(CoinLayer::CoinUIType type, const Vec2& at = Vec2(360, 1185)) {
        CoinLayer* coin = CoinLayer::create(type, [this] { plusSounds.push_back(sounds().size()); }, at);
        scene->addChild(coin, 1);
        // Runs one frame after entry, so that the request sent on entering can be found and
        // answered by the test.
        frame();
        return coin;
    }
    /// Answers the newest unanswered balance request.
    void answerCoin(const std::string& body) {
        // The last index is the newest request. With two widgets open, this answers the one that
        // asked last, and it fails if that request already has its reply.
        const std::vector<size_t> calls = callsTo(std::string(kHost) + "user/get_coin_data.php?");
        ASSERT_FALSE(calls.empty());
        ASSERT_FALSE(http->call(calls.back()).answered);
        reply(calls.back(), body);
    }
    // The number's tag depends on the widget's type. The result is null until a reply has created
    // the label, or when the frame is missing.
    static vantor::Label* label(CoinLayer* coin) {
        Node* frame = coin->getChildByTag(CoinLayer::kFrameTag);
        const int tag = coin->getCoinUIType() == CoinLayer::TYPE_PLUS_BUTTON ? CoinLayer::kType0LabelTag
                                                                             : CoinLayer::kType1LabelTag;
        return frame ? dynamic_cast<vantor::Label*>(frame->getChildByTag(tag)) : nullptr;
    }
    static std::string shown(CoinLayer* coin) {
        vantor::Label* l = label(coin);
        return l ? l->getString() : "(none)";
    }
    std::vector<size_t> plusSounds;  // sounds played when onPlus ran
};

// Each case first brings the widget to 120 and then sends the reply under test. A refused reply is
// thus recognised by 120 still showing.
TEST_F(CoinLayerTest, RepliesShowPlainDigitsAndBadOnesChangeNothing) {
    struct Case {
        const char* title;
        std::string reply;
        std::string shows;
    };
    // A coin given as a JSON number is not ignored: it shows "0", not the earlier 120. A refusal
    // needs a real boolean true, so the text "true" lets the 7 through.
    const Case cases[] = {
        {"text with error false", R"({"error": false, "coin": "850"})", "850"},
        {"text without error", R"({"coin": "850"})", "850"},
        {"a million", R"({"coin": "1000000"})", "1000000"},
        {"a number is not text", R"({"coin": 850})", "0"},
        {"error true", R"({"error": true, "coin": "5"})", "120"},
        {"not JSON", "<html>", "120"},
        {"error as text is not a refusal", R"({"error": "true", "coin": "7"})", "7"},
    };
    for (CoinLayer::CoinUIType type : {CoinLayer::TYPE_PLUS_BUTTON, CoinLayer::TYPE_FRAME_BUTTON}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (type ? " (type 1)" : " (type 0)"));
            CoinLayer* coin = open(type);
            EXPECT_EQ(label(coin), nullptr) << "no number before the first reply";
            answerCoin(R"({"coin": "120"})");
            // Asks a second time, because the reply to the entry request was used up for the
            // starting value.
            coin->updateCoinDisplayRequest();
            const std::vector<size_t> calls = callsTo(std::string(kHost) + "user/get_coin_data.php?");
            EXPECT_EQ(http->call(calls.back()).body, suffixed("&user_master_id=12345"));
            answerCoin(c.reply);
            EXPECT_EQ(shown(coin), c.shows);
            // Removed so that the next case starts with a new widget that shows no number yet.
            coin->removeFromParent();
        }
    }
}

TEST_F(CoinLayerTest, TheNumberAndThePlusButtonSitByTheFramesRightEdge) {
    CoinLayer* zero = open(CoinLayer::TYPE_PLUS_BUTTON, Vec2(596, 1210));
    Node* frame = zero->getChildByTag(CoinLayer::kFrameTag);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPosition(), Vec2(596, 1210));
    Node* plus = frame->getChildByTag(CoinLayer::kPlusButtonTag);
    ASSERT_NE(plus, nullptr);
    // The plus button has this fixed place until a reply comes. After that its place is checked
    // against the frame's width.
    EXPECT_EQ(plus->getPosition(), Vec2(254, 25));
    answerCoin(R"({"coin": "42"})");
    const float w = frame->getContentSize().width;
    // The number ends at w - 40, 31 points left of the plus button's position at w - 9. Its anchor
    // is the right edge, so more digits grow to the left, away from the button.
    EXPECT_EQ(label(zero)->getPosition(), Vec2(w - 40, 25));
    EXPECT_EQ(label(zero)->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(plus->getPosition(), Vec2(w - 9, 25));

    CoinLayer* one = open(CoinLayer::TYPE_FRAME_BUTTON, Vec2(540, 1080));
    // The first widget is still open, but its request has been answered, so this reply goes to the
    // second one.
    answerCoin(R"({"coin": "42"})");
    EXPECT_EQ(label(one)->getPosition(), Vec2(290, 32));
    EXPECT_EQ(label(one)->getAnchorPoint(), Vec2(1, 0.5f));
}

// The two looks differ in order: the plus button runs the callback and then plays the sound, the
// frame button does it the other way round.
TEST_F(CoinLayerTest, TheButtonsActOnTouchDownInTheirOrderAndOtherTouchesPassThrough) {
    int below = 0;
    addTouchCounter(scene, below);

    struct Case {
        CoinLayer::CoinUIType type;
        size_t soundsBeforeCallback;
    };
    for (const Case& c : {Case{CoinLayer::TYPE_PLUS_BUTTON, 0}, Case{CoinLayer::TYPE_FRAME_BUTTON, 1}}) {
        SCOPED_TRACE(c.type);
        // The list belongs to the fixture and would otherwise keep the entry from the previous
        // look.
        plusSounds.clear();
        CoinLayer* coin = open(c.type);
        Node* frame = coin->getChildByTag(CoinLayer::kFrameTag);
        // With the frame look, the frame itself is the button.
        Node* button = c.type == CoinLayer::TYPE_PLUS_BUTTON ? frame->getChildByTag(CoinLayer::kPlusButtonTag) : frame;
        clearSounds();
        // Sends the touch down alone, so the checks that follow show that the action does not wait
        // for the release.
        vantor::TouchInjector().began(centreOf(button));
        // The callback notes the sounds played so far: {0} means it ran before the button sound,
        // {1} after it.
        EXPECT_EQ(plusSounds, std::vector<size_t>{c.soundsBeforeCallback});
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        vantor::TouchInjector().moved(Vec2(40, 40));
        vantor::TouchInjector().ended(Vec2(40, 40));
        EXPECT_EQ(plusSounds.size(), 1u) << "a drag away does not undo it";
        // Read after the button has been touched, so the difference counts the tap beside it and
        // nothing else.
        const int before = below;
        tap(Vec2(100, 300));
        EXPECT_EQ(below, before + 1) << "a touch beside the buttons reaches the screen below";
        coin->removeFromParent();
    }
}

TEST_F(CoinLayerTest, AReplyAfterTheWidgetLeftChangesNothing) {
    CoinLayer* coin = open(CoinLayer::TYPE_PLUS_BUTTON);
    answerCoin(R"({"coin": "10"})");
    coin->updateCoinDisplayRequest();
    // Keeps the widget alive after it leaves the scene, so its label can still be read and the
    // widget added again.
    vantor::RefPtr<CoinLayer> keep(coin);
    coin->removeFromParent();
    const std::vector<size_t> calls = callsTo(std::string(kHost) + "user/get_coin_data.php?");
    // Leaving may already have closed the request, so the late reply is sent only if the call is
    // still open. Either way the number must stay 10.
    if (!http->call(calls.back()).answered) reply(calls.back(), R"({"coin": "99"})");
    EXPECT_EQ(shown(coin), "10");

    // Entering again asks again.
    const size_t sent = calls.size();
    scene->addChild(coin, 1);
    frame();
    EXPECT_EQ(callsTo(std::string(kHost) + "user/get_coin_data.php?").size(), sent + 1);
    // The single child is the frame from the first entry; entering again adds no second one.
    EXPECT_EQ(coin->getChildren().size(), 1u) << "the nodes are made once";
}

}  // namespace
