// The coin store's stage popups on the manual clock: the paged reward popups' dots,
// arrows, slides and message forms, the progress popup's steps and medal swap, the
// stage-up popup's strip, and the OK rule they share (a release under 50 points, onClose
// once, nothing after the close began).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/Shop/PagedRewardPopupLayer.h"
#include "Scene/Common/Layer/Shop/StageProgressPopupLayer.h"
#include "Scene/Common/Layer/Shop/StageUpPopupLayer.h"
#include "input/TouchInjector.h"
#include "json11.hpp"

using footertest::FooterTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// The tests feed small JSON replies to the popups, put them on the scene with show(), and look
// their parts up by tag while the clock is stepped by hand. press() sends a touch that may be
// released elsewhere, and the callback made by counting() records closings in closed. Parts that a
// page turn or a new step may replace are looked up again afterwards. A JSON text that does not
// parse is reported but does not stop the test.
json11::Json json(const std::string& text) {
    std::string error;
    json11::Json value = json11::Json::parse(text, error);
    EXPECT_TRUE(error.empty()) << error << " in " << text;
    return value;
}

std::string pages(int n) {
    std::string list = "{";
    for (int i = 0; i < n; ++i) {
        if (i) list += ",";
        list += "\"" + std::to_string(i) + "\": {\"image_path\": \"init/Purchase/Stage/reward_bonus" +
                std::to_string(i + 1) + ".png\", \"message1\": \"page" + std::to_string(i) + "\"}";
    }
    return list + "}";
}

// A null node also gives "(none)", because the cast of null is null. A missing label therefore
// shows up as a wrong text in the comparison instead of a crash.
std::string textOf(Node* node) {
    auto* label = dynamic_cast<vantor::Label*>(node);
    return label ? label->getString() : "(none)";
}

class StagePopupsTest : public FooterTest {
public:
    template <class T>
    T* show(T* popup) {
        // Held as a plain Layer so that one member serves all the popup classes, and so that a
        // popup can be examined after it closed itself.
        keep = vantor::RefPtr<vantor::Layer>(popup);
        scene->addChild(popup, 4, 4);
        // One frame has already run when a test gets the popup, so opening animations are slightly
        // under way.
        frame();
        return popup;
    }
    // The callback captures the fixture and adds to closed, so several popups in one test share
    // the count unless the test resets it.
    std::function<void()> counting() {
        return [this] { ++closed; };
    }
    /// A press on node that is released offset away from where it went down.
    void press(Node* node, const Vec2& offset = Vec2(0, 0)) {
        // Measured once, so the release lies exactly offset from the touch down even if the node
        // moves in between.
        const Vec2 at = centreOf(node);
        vantor::TouchInjector().began(at);
        vantor::TouchInjector().moved(at + offset);
        vantor::TouchInjector().ended(at + offset);
    }

    vantor::RefPtr<vantor::Layer> keep;
    int closed = 0;
};

TEST_F(StagePopupsTest, PageDotsAndArrowsFollowThePageCount) {
    struct Case {
        int pages;
        std::vector<float> dots;  // offsets from the frame's centre
    };
    // Dots stand 54 points apart, centred on the frame: three pages give -54, 0 and 54, two give
    // -27 and 27. A single page has none.
    for (const Case& c : {Case{1, {}}, Case{2, {-27, 27}}, Case{3, {-54, 0, 54}}}) {
        SCOPED_TRACE(c.pages);
        auto* popup = show(LastMonthBonusPopupLayer::create(
            json(R"({"apper_flg": true, "message_reward_reason": "先月の特典", "list": )" + pages(c.pages) + "}"),
            counting()));
        Node* frame = popup->getFrame();
        ASSERT_NE(frame, nullptr);
        const float mid = frame->getContentSize().width / 2;
        std::vector<float> dots;
        // The marker of the current page has a tag of its own, so it is not collected with the
        // dots. The comparison is also one of order: the dots must be children in page order.
        for (Node* child : frame->getChildren())
            if (child->getTag() == PagedRewardPopupLayer::kDotTag) dots.push_back(child->getPositionX() - mid);
        EXPECT_EQ(dots, c.dots);
        EXPECT_EQ(textOf(frame->getChildByTag(PagedRewardPopupLayer::kReasonTag)), "先月の特典");
        // Walk forward to the last page, checking the arrows on the way.
        for (int page = 0; page < c.pages; ++page) {
            SCOPED_TRACE(page);
            // The next arrow is missing on the last page and the previous one on the first, so a
            // single page has neither.
            EXPECT_EQ(frame->getChildByTag(PagedRewardPopupLayer::kNextTag) != nullptr, page + 1 < c.pages);
            EXPECT_EQ(frame->getChildByTag(PagedRewardPopupLayer::kPrevTag) != nullptr, page > 0);
            EXPECT_EQ(textOf(frame->getChildByTag(PagedRewardPopupLayer::kMessage1Tag)), "page" + std::to_string(page));
            // With one page c.dots is empty and must not be indexed.
            if (c.pages > 1) {
                // Leaves time for the marker to arrive at the new page's dot before its position
                // is compared exactly.
                advance(0.2f);
                EXPECT_EQ(frame->getChildByTag(PagedRewardPopupLayer::kCurrentDotTag)->getPositionX() - mid,
                          c.dots[page]);
            }
            // Looked up anew on each page; on the last one there is no arrow and nothing is
            // pressed.
            if (Node* next = frame->getChildByTag(PagedRewardPopupLayer::kNextTag)) press(next);
        }
        popup->removeFromParent();
    }
}

TEST_F(StagePopupsTest, PicturesSlideOutAndInByTheDirection) {
    auto* popup = show(StageRewardPopupLayer::create(json(R"({"apper_flg": true, "list": )" + pages(2) + "}"), counting()));
    Node* frame = popup->getFrame();
    const float mid = frame->getContentSize().width / 2;
    const float y = popup->getPictureY();
    Node* picture = frame->getChildByTag(PagedRewardPopupLayer::kPictureTag);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPosition(), Vec2(mid, y));
    // Lets the opening finish, so that only the slide moves things while the samples are taken.
    advance(0.2f);
    struct Step {
        int arrow;
        float outX, inX;
    };
    // Going forward, the picture leaves to the left and comes back from the right; going back is
    // the mirror image.
    for (const Step& s : {Step{PagedRewardPopupLayer::kNextTag, mid - 100, mid + 100},
                          Step{PagedRewardPopupLayer::kPrevTag, mid + 100, mid - 100}}) {
        SCOPED_TRACE(s.arrow);
        press(frame->getChildByTag(s.arrow));
        // Sampled finely: out to one side, then in from the other, then centred.
        std::vector<float> xs;
        // 30 frames of 1/240 s make 0.125 s, which has to hold the whole slide. Steps this short
        // are needed to catch the picture near both turning points.
        for (int i = 0; i < 30; ++i) {
            this->frame(1.0f / 240);
            xs.push_back(picture->getPositionX());
        }
        // A sample may miss the exact turning point, so the first one within 10 points of it
        // counts.
        size_t out = 0;
        while (out < xs.size() && std::abs(xs[out] - s.outX) > 10.f) ++out;
        ASSERT_LT(out, xs.size()) << "reaches the way out";
        // The second search starts where the first ended, which proves the order: out on one side
        // before in from the other.
        size_t in = out;
        while (in < xs.size() && std::abs(xs[in] - s.inX) > 10.f) ++in;
        ASSERT_LT(in, xs.size()) << "comes back from the other side";
        EXPECT_NEAR(xs.back(), mid, 0.01f);
        EXPECT_EQ(picture->getScale(), 0.8f);
    }
}

TEST_F(StagePopupsTest, ChangingTheMessageFormLeavesNoLabelOfTheOther) {
    auto* popup = show(StageRewardPopupLayer::create(json(R"({"apper_flg": true, "list": {
        "0": {"message_type": "two_labels", "message4": "red", "message5": "black", "message_reward_reason": "r0"},
        "1": {"message_type": "three_labels", "message1": "one", "message2": "two", "message3": "three",
              "message_reward_reason": "r1"},
        "2": {"message_type": "other"}}})"),
                                                     counting()));
    Node* frame = popup->getFrame();
    using P = PagedRewardPopupLayer;
    struct Page {
        std::vector<int> present;
        std::string reason;
    };
    // The unknown form on the last page shows no message at all. Its reason is an empty text and
    // not "(none)", so the reason label must exist even there.
    const Page expected[] = {{{P::kMessage4Tag, P::kMessage5Tag}, "r0"},
                             {{P::kMessage1Tag, P::kStripTag}, "r1"},
                             {{}, ""}};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        std::vector<int> present;
        // The strip stands for message2 and message3 together, which is why the three-label form
        // has only two tags here. Tags are tried in this fixed order so that the lists can be
        // compared directly.
        for (int tag : {P::kMessage1Tag, P::kStripTag, P::kMessage4Tag, P::kMessage5Tag})
            if (frame->getChildByTag(tag)) present.push_back(tag);
        EXPECT_EQ(present, expected[page].present);
        EXPECT_EQ(textOf(frame->getChildByTag(P::kReasonTag)), expected[page].reason);
        if (page == 0) {
            EXPECT_EQ(static_cast<vantor::Label*>(frame->getChildByTag(P::kMessage4Tag))->getTextColor(),
                      vantor::Color4B::RED);
        }
        if (page == 1) {
            // The strip: red then black, as wide as both.
            Node* strip = frame->getChildByTag(P::kStripTag);
            // Both children are read by index below, so the test must stop here if one is missing.
            ASSERT_EQ(strip->getChildrenCount(), 2u);
            auto* first = static_cast<vantor::Label*>(strip->getChildren()[0]);
            auto* second = static_cast<vantor::Label*>(strip->getChildren()[1]);
            EXPECT_EQ(first->getTextColor(), vantor::Color4B::RED);
            EXPECT_EQ(second->getTextColor(), vantor::Color4B::BLACK);
            // The second label begins where the first ends, with no gap.
            EXPECT_EQ(second->getPositionX(), first->getContentSize().width);
            EXPECT_EQ(strip->getContentSize().width, first->getContentSize().width + second->getContentSize().width);
        }
        if (Node* next = frame->getChildByTag(P::kNextTag)) press(next);
        advance(0.2f);
    }
}

TEST_F(StagePopupsTest, OkClosesOnceOnAShortReleaseOnly) {
    using Make = std::function<vantor::Layer*(std::function<void()>)>;
    struct Case {
        const char* title;
        Make make;
        int okTag;
    };
    // The lambdas below hold these two by reference, so they have to be declared first and live as
    // long as the cases.
    const json11::Json paged = json(R"({"apper_flg": true, "list": )" + pages(2) + "}");
    const json11::Json progress = json(R"({"list": {"0": {"percent_before": 0, "percent_after": 50}}})");
    const Case cases[] = {
        {"last month", [&](auto cb) { return LastMonthBonusPopupLayer::create(paged, cb); }, PagedRewardPopupLayer::kOkTag},
        {"reward", [&](auto cb) { return StageRewardPopupLayer::create(paged, cb); }, PagedRewardPopupLayer::kOkTag},
        {"progress", [&](auto cb) { return StageProgressPopupLayer::create(progress, cb); },
         StageProgressPopupLayer::kOkTag},
        {"stage-up", [&](auto cb) { return StageUpPopupLayer::create(json("{}"), cb); }, StageUpPopupLayer::kOkTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The four popups share one counter, so each case starts it again from zero.
        closed = 0;
        vantor::Layer* popup = show(c.make(counting()));
        advance(0.2f);
        // The cases only share the type Layer, which offers no getFrame(); in each of the four
        // popups the parent of OK is the child with tag 1.
        Node* ok = popup->getChildByTag(1)->getChildByTag(c.okTag);
        ASSERT_NE(ok, nullptr);
        clearSounds();
        // Exactly 50 points, which is already too far: the limit itself is excluded.
        press(ok, Vec2(0, 50));
        advance(0.3f);
        EXPECT_EQ(closed, 0) << "a drag of 50 is no tap";
        EXPECT_TRUE(sounds().empty());
        EXPECT_NE(popup->getParent(), nullptr);
        // About 28 points from the touch down (the root of 20² + 20²), so it still counts as a
        // tap.
        press(ok, Vec2(20, 20));
        advance(0.1f);
        // The popup is still on the scene, but this press must add neither a sound nor a second
        // onClose.
        press(ok);  // during the fade
        EXPECT_EQ(sounds().size(), 1u);
        EXPECT_EQ(closed, 0) << "onClose follows the fade";
        advance(0.1f);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(popup->getParent(), nullptr);
        advance(1.f);
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(StagePopupsTest, ProgressStepsFillTheGaugeAndSwapTheMedals) {
    auto* popup = show(StageProgressPopupLayer::create(json(R"({"message_description": "今月の購入額",
        "message_progress": "ステージ2まであと¥n500円", "list": {
        "0": {"stage_medal_thumb_before": "init/Purchase/Stage/medal0.png", "stage_medal_thumb_after": "init/Purchase/Stage/medal1.png",
              "percent_before": 20, "percent_after": 65},
        "1": {"stage_medal_thumb_before": "init/Purchase/Stage/medal1.png", "stage_medal_thumb_after": "init/Purchase/Stage/medal2.png",
              "percent_before": 90, "percent_after": 30}}})"),
                                                       counting()));
    using P = StageProgressPopupLayer;
    Node* frame = popup->getFrame();
    EXPECT_EQ(textOf(frame->getChildByTag(3)), "ステージ2まであと¥n500円") << "the text as received";
    Node* bar = frame->getChildByTag(P::kBarTag);
    Node* cap = frame->getChildByTag(P::kRightCapTag);
    ASSERT_NE(bar, nullptr);
    const float width = bar->getContentSize().width;
    // The bar's horizontal scale is the percentage over 100, so 20 gives 0.2; the tolerance covers
    // what the first frame added.
    EXPECT_NEAR(bar->getScaleX(), 0.2f, 0.005f) << "one frame in";
    EXPECT_NEAR(cap->getPositionX(), P::kBarX + width * bar->getScaleX(), 0.5f);
    EXPECT_EQ(frame->getChildByTag(P::kMedalBeforeTag)->getScale(), 0.6f) << "the first medals need no entrance";
    advance(1.5f);
    // Halfway through the 3 s step the bar is halfway between 20 and 65 percent, which is 42.5, so
    // the filling is linear.
    EXPECT_NEAR(bar->getScaleX(), 0.425f, 0.01f);
    EXPECT_NEAR(cap->getPositionX(), P::kBarX + width * bar->getScaleX(), 0.5f) << "the cap follows the bar's end";
    // The reference lets the test ask for the parent after the removal. It also keeps the address
    // in use, so the new medal cannot be mistaken for the old one below.
    vantor::RefPtr<Node> oldMedal(frame->getChildByTag(P::kMedalBeforeTag));
    advance(1.5f);
    // 3 s: the second step. Its gauge starts from 90 and drains; the old medals shrink
    // while the new ones wait and then grow.
    Node* bar2 = frame->getChildByTag(P::kBarTag);
    ASSERT_NE(bar2, nullptr);
    EXPECT_NEAR(bar2->getScaleX(), 0.9f, 0.02f);
    Node* newMedal = frame->getChildByTag(P::kMedalBeforeTag);
    ASSERT_NE(newMedal, oldMedal.get());
    EXPECT_LT(newMedal->getScale(), 0.01f);
    advance(0.5f);
    EXPECT_EQ(oldMedal->getParent(), nullptr) << "the old medal is gone after 0.5 s";
    // One second into the second step: the old medal took the first half and the new one grew in
    // the other.
    advance(0.5f);
    EXPECT_NEAR(newMedal->getScale(), 0.6f, 0.01f);
    // Reaches 3.1 s of the second step, just past its end.
    advance(2.1f);
    EXPECT_NEAR(bar2->getScaleX(), 0.3f, 0.01f) << "a lower end drains the bar";
    // Time for another whole step; the bar must still be the same node, since the list had only
    // two entries.
    advance(3.f);
    EXPECT_EQ(frame->getChildByTag(P::kBarTag), bar2) << "no third step";
    EXPECT_EQ(closed, 0);
}

TEST_F(StagePopupsTest, OkDuringTheFirstStepEndsTheChain) {
    auto* popup = show(StageProgressPopupLayer::create(
        json(R"({"list": {"0": {"percent_before": 0, "percent_after": 100}, "1": {"percent_before": 0, "percent_after": 50}}})"),
        counting()));
    Node* frame = popup->getFrame();
    Node* firstBar = frame->getChildByTag(StageProgressPopupLayer::kBarTag);
    // Stops inside the 3 s step, so the second one is still to come.
    advance(1.f);
    press(frame->getChildByTag(StageProgressPopupLayer::kOkTag));
    // 4 s after the start the second step would have replaced the bar. The popup is off the scene
    // by then, but keep still holds it, so its frame can be read.
    advance(3.f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(frame->getChildByTag(StageProgressPopupLayer::kBarTag), firstBar) << "no second step ran";
}

TEST_F(StagePopupsTest, StageUpShowsItsLinesAndAnEmptyStripTakesNoRoom) {
    auto* popup = show(StageUpPopupLayer::create(json(R"({"stage_medal_image_path": "init/Purchase/Stage/medal3.png",
        "message1": "ステージ3になりました"})"),
                                                 counting()));
    Node* frame = popup->getFrame();
    EXPECT_EQ(textOf(frame->getChildByTag(StageUpPopupLayer::kMessage1Tag)), "ステージ3になりました");
    ASSERT_NE(frame->getChildByTag(StageUpPopupLayer::kMedalTag), nullptr);
    // The reply has no message2 or message3, yet the strip node exists, with a width of 0.
    EXPECT_EQ(frame->getChildByTag(StageUpPopupLayer::kStripTag)->getContentSize().width, 0.f);
    EXPECT_LT(frame->getScale(), 1.f) << "it grows in";
    advance(0.2f);
    EXPECT_EQ(frame->getScale(), 1.f);
}

}  // namespace
