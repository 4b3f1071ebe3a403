// The thread detail on the manual clock: its poll, the first record's build at the top,
// later records that add only new replies (following the bottom or keeping place), the
// block order, hidden replies of blocked players, one versus several replies in a
// record, the finish events, the lower edge and the header slide, the like replies and
// the reply writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ClippingRectangleNode.h"
#include "2d/Label.h"
#include "Common/HeaderLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "ThreadReplyTestSupport.h"
#include "input/TouchInjector.h"

using json11::Json;
using threadreplytest::Reply;
using threadreplytest::replyRecord;
using threadreplytest::replies;
using threadreplytest::withChanges;
using Behaviour = ThreadReplyLayer::ScrollBehaviorType;

namespace {

// Two connections matter in these tests. Polls go out through the area client and their records
// come in through arrive, while likes and finish events come in through arriveRoom.
class ThreadReplyLayerTest : public threadreplytest::ThreadReplyTest {
public:
    /// The post "40" with n replies counted.
    static Json post(int replyCount = 0, const std::string& comment = "こんにちは") {
        // The count is set apart from the replies in a record, so it has to be passed wherever the
        // shown number matters. Tests that look only at blocks or offsets leave it at 0.
        return withChanges(threadtest::post("40", 7, comment), {{"reply_count", replyCount}});
    }
    // Holds every poll sent so far, oldest first, so tests compare the size before and after a
    // wait and read the newest with back().
    std::vector<std::string> polls() const { return payloads(areaClient(), "get_thread_reply"); }
    /// Replies "1" .. "n".
    static Json::array numbered(int n) {
        // Ids are written without leading zeros, so from ten replies on their text order differs
        // from their number order, as "10" sorts before "9" as text.
        std::vector<std::string> ids;
        for (int i = 1; i <= n; ++i) ids.push_back(std::to_string(i));
        return replies(ids);
    }
    // Finds the notice bar by its tags, a clip with tag 12487 holding a node with tag 2, and reads
    // the first child's text. No bar gives "", so a test comparing with a message fails plainly
    // instead of crashing.
    std::string barText() const {
        vantor::Node* clip = detail->getChildByTag(12487);
        if (clip == nullptr || clip->getChildByTag(2) == nullptr) return "";
        return dynamic_cast<vantor::Label*>(clip->getChildByTag(2)->getChildren().front())->getString();
    }
};

// The first frame lasts about 0.017 s, which is past 0.01, so one poll is already out. After 4.9 s
// more there is still one, another 0.1 s brings the second, and 10 s bring two more, which makes
// four.
TEST_F(ThreadReplyLayerTest, ThePollAsksAfterAHundredthOfASecondThenEveryFiveSeconds) {
    open();  // one frame of 1/60 s: past the first 0.01 s
    EXPECT_EQ(polls(), std::vector<std::string>{R"({"write_thread_id": "40"})"});
    advance(4.9f);
    EXPECT_EQ(polls().size(), 1u);
    advance(0.1f);
    EXPECT_EQ(polls().size(), 2u);
    advance(10.0f);
    EXPECT_EQ(polls().size(), 4u);
    // A record names the post the next poll asks for.
    arrive(withChanges(post(), {{"write_thread_id", "41"}}), {});
    advance(5.0f);
    EXPECT_EQ(polls().back(), R"({"write_thread_id": "41"})");
    // Off the scene it asks no more.
    const size_t asked = polls().size();
    detail->removeFromParent();
    // Eleven seconds would be enough for two more polls, so an unchanged count shows that the
    // schedule ended with the removal.
    advance(11.0f);
    EXPECT_EQ(polls().size(), asked);
}

// The ids are given out of order and chosen so that the two sortings differ: as text they would
// come out as 10, 12, 9.
TEST_F(ThreadReplyLayerTest, TheFirstRecordBuildsThePostTheRepliesInIdOrderAndTheBottomAtTheTop) {
    open();
    EXPECT_TRUE(detail->getNeedsRebuild());
    arrive(post(3), replies({"12", "9", "10"}));
    EXPECT_FALSE(detail->getNeedsRebuild());
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"9", "10", "12"})) << "by decimal id, not by text";

    // Bottom block lowest, then the newest reply up to the post on top; no gaps.
    const std::vector<vantor::Node*>& blocks = detail->getBlocks();
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks.front()->getName(), "bottom_block");
    EXPECT_EQ(blocks.back()->getName(), "thread_block");
    // A block's position is its upper edge, so y is raised by the block's height before the
    // comparison. Heights are cut to whole numbers as the layout does, and the running sum must
    // end at exactly the content height.
    float y = 0;
    for (vantor::Node* b : blocks) {
        y += static_cast<int>(b->getContentSize().height);
        EXPECT_FLOAT_EQ(b->getPositionY(), y);
    }
    EXPECT_EQ(detail->getContentHeight(), static_cast<int>(y));
    // The top of the content at the top of the view.
    vantor::ScrollView* view = detail->getScrollView();
    // Offset 0 shows the bottom of the content, so showing its top takes view height minus content
    // height. A view of 1060 over content of 1500 gives -440.
    EXPECT_FLOAT_EQ(offsetY(), view->getViewSize().height - detail->getContentHeight());
}

// World positions are noted before the second record and compared afterwards, because the content
// grows from below: an unchanged offset would push the post up by the height of the new blocks.
TEST_F(ThreadReplyLayerTest, LaterRecordsAddOnlyNewRepliesFollowingTheBottomOrKeepingPlace) {
    struct Case {
        const char* what;
        bool atBottom;
    };
    for (const Case& c : {Case{"reading the top", false}, Case{"at the bottom", true}}) {
        SCOPED_TRACE(c.what);
        open();
        arrive(post(12), numbered(12));  // taller than the view
        // Without more content than fits in the view the top and the bottom would be the same
        // place and both cases would test nothing.
        ASSERT_GT(detail->getContentHeight(), detail->getScrollView()->getViewSize().height);
        if (c.atBottom) detail->getScrollView()->setContentOffset(vantor::Vec2(0, 0));
        vantor::Node* top = detail->getThreadBlock();
        const float postTop = worldTop(top);
        const float bottomTop = worldTop(detail->getBottomBlock());

        // The second record repeats all twelve known replies and adds "13" and "14", as a poll
        // returns the whole thread and not just the news.
        Json::array next = numbered(14);
        arrive(post(14), next);
        EXPECT_EQ(shownIds().size(), 14u) << "the twelve known replies are not added again";
        EXPECT_EQ(detail->getReplyBlocks().back()->getWriteReplyId(), "14");
        advance(0.3f);  // the animated follow
        if (c.atBottom) {
            EXPECT_FLOAT_EQ(offsetY(), 0) << "the newest reply and the bottom board in view";
            EXPECT_FLOAT_EQ(worldTop(detail->getBottomBlock()), bottomTop);
        } else {
            EXPECT_FLOAT_EQ(worldTop(top), postTop) << "the post stays where it was";
        }
        detail->removeFromParent();
        frame();
    }
}

// Both second records add exactly one block, so the number of new replies is not what differs.
// What decides is how many replies the record holds: with one, the offset stays at -300, and with
// two, a new block 165 high moves it to -465.
TEST_F(ThreadReplyLayerTest, ARecordOfOneReplyKeepsTheOffsetAndOfTwoLowersItByTheNewBlock) {
    struct Case {
        const char* what;
        Json::array first, second;
    };
    for (const Case& c : {Case{"one reply in the record", {}, replies({"1"})},
                          Case{"two replies in the record", replies({"1"}), replies({"1", "2"})}}) {
        SCOPED_TRACE(c.what);
        open();
        arrive(post(), c.first);
        detail->getScrollView()->setContentOffset(vantor::Vec2(0, -300));
        const int before = detail->getContentHeight();
        arrive(post(), c.second);
        const float added = static_cast<float>(detail->getContentHeight() - before);
        ASSERT_GT(added, 0);
        if (c.second.size() == 1) {
            EXPECT_FLOAT_EQ(offsetY(), -300);
        } else {
            EXPECT_FLOAT_EQ(offsetY(), -300 - added);
        }
        detail->removeFromParent();
        frame();
    }
}

// Runs with a record of two replies and with a record of one, because those two sizes treat the
// offset differently. In both the blocked reply is the only news, so no height may be added and no
// offset corrected.
TEST_F(ThreadReplyLayerTest, ABlockedPlayersReplyTakesNoRoomMovesNothingAndIsNotCounted) {
    for (const Json::array& record : {Json::array{replyRecord("1"), replyRecord("2", 66)}, Json::array{replyRecord("2", 66)}}) {
        SCOPED_TRACE(record.size());
        QelVector<int> ng;
        ng.insert(66);
        open(ng);
        // The first record lacks the blocked reply and its count is one lower, so the second
        // record brings it as a new one.
        arrive(post(static_cast<int>(record.size()) - 1), record.size() == 2 ? Json::array{replyRecord("1")} : Json::array{});
        detail->getScrollView()->setContentOffset(vantor::Vec2(0, -120));
        const int height = detail->getContentHeight();
        const float postTop = worldTop(detail->getThreadBlock());

        arrive(post(static_cast<int>(record.size())), record);
        EXPECT_EQ(detail->getHiddenReplyCount(), 1);
        EXPECT_EQ(detail->getContentHeight(), height);
        EXPECT_FLOAT_EQ(offsetY(), -120);
        EXPECT_FLOAT_EQ(worldTop(detail->getThreadBlock()), postTop);
        // A blocked reply still gets a block in the list, which lets later records recognise its
        // id as known. It is shrunk to scale 0 and left out of the height sum.
        Reply* hidden = detail->getReplyBlocks().back();
        EXPECT_TRUE(hidden->getIsNg());
        EXPECT_FLOAT_EQ(hidden->getScale(), 0);
        // The shown count leaves it out: "(1)" of two, none of one.
        EXPECT_EQ(detail->getReplyCountLabel()->isVisible(), record.size() == 2);
        if (record.size() == 2) {
            EXPECT_EQ(detail->getReplyCountLabel()->getString(), "(1)");
        }
        detail->removeFromParent();
        frame();
    }
}

// The comparison puts the lowest block on the screen first, so a newer reply comes before an older
// one, the reverse of getReplyBlocks. As text these ids would sort as 10, 100, 9.
TEST_F(ThreadReplyLayerTest, TheBlockOrderIsBottomThenRepliesByDecimalIdDownThenThePost) {
    open();
    arrive(post(3), replies({"9", "10", "100"}));
    const std::vector<Reply*> r = detail->getReplyBlocks();  // oldest first
    vantor::Node* postBlock = detail->getThreadBlock();
    vantor::Node* bottom = detail->getBottomBlock();
    struct Case {
        vantor::Node* a;
        vantor::Node* b;
        bool before;
    };
    // Pairs are tried in both directions, and the last one compares a block with itself and must
    // give false. A sort needs such a strict order, and an answer of true for equal blocks would
    // make its behaviour undefined.
    const Case cases[] = {
        {bottom, r[0], true},  {r[0], bottom, false}, {r[1], r[0], true},   {r[0], r[1], false},
        {r[2], r[1], true},    {r[0], postBlock, true}, {postBlock, r[0], false}, {bottom, postBlock, true},
        {postBlock, bottom, false}, {r[1], r[1], false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreadReplyLayer::compareThreadBlocks(c.a, c.b), c.before) << c.a->getName() << " vs " << c.b->getName();
    }
}

// All steps act on one detail and build on each other, so their order matters: {1, 2, 3} loses 2,
// then 3, and the unknown id 99 leaves {1} as it was.
TEST_F(ThreadReplyLayerTest, TheFinishEventsRebuildDropOrClose) {
    open();
    arrive(post(3), replies({"1", "2", "3"}));

    // A reply's edit or removal drops its block and shows the bar; an id no block has
    // only shows the bar.
    struct Case {
        const char* event;
        const char* id;
        const char* text;
        std::vector<std::string> left;
    };
    for (const Case& c : {Case{"finish_edit_write_reply", "2", "リプライを編集しました。", {"1", "3"}},
                          Case{"finish_remove_write_reply", "3", "リプライを削除しました。", {"1"}},
                          Case{"finish_remove_write_reply", "99", "リプライを削除しました。", {"1"}}}) {
        SCOPED_TRACE(c.event);
        arriveRoom(c.event, std::string(R"({"write_reply_id": ")") + c.id + R"("})");
        EXPECT_EQ(shownIds(), c.left);
        EXPECT_EQ(barText(), c.text);
    }
    // The edited reply comes back with the next record; the removed one is not in it.
    arrive(post(2), Json::array{replyRecord("1"), replyRecord("2", 8, "なおしました")});
    // Reply 2 comes back because its block was dropped, which makes its id new to the detail
    // again. Had the block stayed, the record would have skipped it as known and the old text
    // would have remained.
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(detail->getReplyBlocks()[1]->getComment(), "なおしました");

    // The post's edit: the bar, then the next record rebuilds every block, in order.
    arriveRoom("finish_edit_write_thread", R"({"write_thread_id": "40"})");
    EXPECT_EQ(barText(), "コメントを編集しました。");
    // The blocks stay on screen with their old content until the next record. In between the flag
    // holds back like replies, as the record will bring its own count anyway.
    EXPECT_TRUE(detail->getNeedsRebuild());
    arriveRoom("like_response", R"({"write_thread_id": "40", "add_my_like": true, "remove_my_like": false})");
    EXPECT_EQ(detail->getLikeCount(), 2) << "like replies wait for the rebuild";
    // The replies arrive as 2, 1 to show that a rebuild sorts them too. A rebuild also goes back
    // to the top, unlike a record that merely adds replies.
    arrive(post(2, "あたらしい"), replies({"2", "1"}));
    EXPECT_EQ(detail->getCommentLabel()->getString(), "あたらしい");
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1", "2"}));
    EXPECT_FLOAT_EQ(offsetY(), detail->getScrollView()->getViewSize().height - detail->getContentHeight());

    // The post's removal (of whichever post) closes the detail.
    EXPECT_EQ(closed, 0);
    arriveRoom("finish_remove_write_thread", R"({"write_thread_id": "77"})");
    // closed counts the calls to the opener's close callback. The id 77 is not this post's, and
    // the detail closes all the same.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(detail->getNeedsRebuild());
}

// The cases run in order on one detail whose post starts with 2 likes: the first makes 3, the one
// for post 41 changes nothing, and the last goes back to 2 and clears the liked flag.
TEST_F(ThreadReplyLayerTest, LikeRepliesForThisPostMoveTheCountAndOthersOnlyLayOutAgain) {
    open();
    arriveRoom("like_response", R"({"write_thread_id": "40", "add_my_like": true, "remove_my_like": false})");
    EXPECT_EQ(detail->getLikeCount(), 0) << "ignored before the first record";
    arrive(post(), {});
    struct Case {
        const char* payload;
        int count;
        bool liked;
    };
    for (const Case& c : {Case{R"({"write_thread_id": "40", "add_my_like": true, "remove_my_like": false})", 3, true},
                          Case{R"({"write_thread_id": "41", "add_my_like": false, "remove_my_like": true})", 3, true},
                          Case{R"({"write_thread_id": "40", "add_my_like": false, "remove_my_like": true})", 2, false}}) {
        SCOPED_TRACE(c.payload);
        arriveRoom("like_response", c.payload);
        EXPECT_EQ(detail->getLikeCount(), c.count);
        EXPECT_EQ(detail->getLikeSended(), c.liked);
        EXPECT_EQ(detail->getLikeCountLabel()->getString(), "(" + std::to_string(c.count) + ")");
    }
}

// Two bounds meet here, a floor of 200 and an upper limit. Without a panel the limit is 112, below
// the floor, and it is applied last, so neither +300 nor -500 moves the edge. The view starts 16
// above it at 128 and is 1280 - 112 - 108 = 1060 high.
TEST_F(ThreadReplyLayerTest, TheLowerEdgeEndsAt112WithoutABoardPanelAndFollowsThePanelsInsideIt) {
    open();
    EXPECT_FLOAT_EQ(detail->getBottomPositionY(), 112) << "the limit wins over the floor of 200";
    vantor::ScrollView* view = detail->getScrollView();
    EXPECT_EQ(view->getPosition(), vantor::Vec2(360, 128));
    EXPECT_FLOAT_EQ(view->getViewSize().height, 1060) << "with the header fully shown";
    for (float dy : {300.f, -500.f}) {
        detail->updateBottomPositionY(dy);
        EXPECT_FLOAT_EQ(detail->getBottomPositionY(), 112);
        EXPECT_EQ(view->getPosition(), vantor::Vec2(360, 128));
    }

    // Inside a board panel: the floor 200 and the panel's height - 104.
    ThreadListLayer* panel = ThreadListLayer::create(11, "広場");
    town->addChild(panel, 7);
    frame();
    panel->createAndSlideInThreadReplyLayer("40", false, QelVector<int>());
    auto* inside = dynamic_cast<ThreadReplyLayer*>(panel->getChildByTag(ThreadListLayer::TAG_REPLY));
    ASSERT_NE(inside, nullptr);
    frame();
    struct Step {
        float dy, edge;
    };
    // Each step starts from the edge the one before left: 200 + 300 = 500, then + 2000 is cut to
    // 1176, which is 1280 - 104, and - 5000 stops at the floor of 200.
    for (const Step& s : {Step{0, 200}, Step{300, 500}, Step{2000, 1176}, Step{-5000, 200}}) {
        inside->updateBottomPositionY(s.dy);
        EXPECT_FLOAT_EQ(inside->getBottomPositionY(), s.edge) << s.dy;
    }
}

TEST_F(ThreadReplyLayerTest, TheHeaderSlidesWithTheScrollWithin0To66) {
    open();
    arrive(post(12), numbered(12));
    vantor::ScrollView* view = detail->getScrollView();
    // The record's own offset moves count as scrolls; the touch that starts a drag
    // clamps what they summed, and the first scroll after the layout only records.
    vantor::TouchInjector touch;
    touch.began(vantor::Vec2(360, 600));
    touch.ended(vantor::Vec2(360, 600));
    EXPECT_FLOAT_EQ(detail->getHeaderOffset(), 0);
    // This move of 10 leaves the offset at 0, because it only gives the later moves a position to
    // be measured from. Without it the first step below would be swallowed.
    view->setContentOffset(vantor::Vec2(0, offsetY() + 10));
    EXPECT_FLOAT_EQ(detail->getHeaderOffset(), 0);
    struct Step {
        float by;
        float header;  // the sum of the moves
        float viewHeight;
    };
    // The sum itself is not limited during a drag and runs to 150 and then to -20, but the visible
    // header is 108 minus the sum, kept within 0 and 108. A sum of 40 leaves 68, 100 leaves 8, 150
    // leaves 0 and -20 shows all 108.
    for (const Step& s : {Step{40, 40, 1280 - 112 - 68}, Step{60, 100, 1280 - 112 - 8}, Step{50, 150, 1280 - 112},
                          Step{-170, -20, 1280 - 112 - 108}}) {
        view->setContentOffset(vantor::Vec2(0, offsetY() + s.by));
        EXPECT_FLOAT_EQ(detail->getHeaderOffset(), s.header);
        EXPECT_FLOAT_EQ(view->getViewSize().height, s.viewHeight);
    }
    // A touch clamps the slide into [0, 66].
    touch.began(vantor::Vec2(360, 600));
    touch.ended(vantor::Vec2(360, 600));
    EXPECT_FLOAT_EQ(detail->getHeaderOffset(), 0);
    // Scrolls far enough to take the sum well beyond the upper bound, so the next touch has to
    // bring it down to 66, as the touch before brought -20 up to 0.
    view->setContentOffset(vantor::Vec2(0, offsetY() + 500));
    view->setContentOffset(vantor::Vec2(0, offsetY() + 1));
    touch.began(vantor::Vec2(360, 600));
    touch.ended(vantor::Vec2(360, 600));
    EXPECT_FLOAT_EQ(detail->getHeaderOffset(), 66);
}

// The second argument of open asks for the writer. After 0.25 s it is not there yet, and 0.1 s
// later it is, so the delay lies between the two checks.
TEST_F(ThreadReplyLayerTest, AskedForItTheReplyWriterSlidesUpOverTheTownAfterAThirdOfASecond) {
    open(QelVector<int>(), true);
    advance(0.25f);
    EXPECT_TRUE(on<ThreadWriteLayer>(town).empty());
    advance(0.1f);
    ASSERT_EQ(on<ThreadWriteLayer>(town).size(), 1u);
    ThreadWriteLayer* writer = on<ThreadWriteLayer>(town)[0];
    EXPECT_EQ(writer->getLocalZOrder(), 17);
    EXPECT_EQ(writer->getPostType(), ThreadWriteLayer::CreateReply);
    EXPECT_EQ(writer->getId(), "40");
    // Caught partway through the slide, still below its final place. The 0.4 s that follow are
    // enough for it to arrive at the origin.
    EXPECT_LT(writer->getPositionY(), 0);
    advance(0.4f);
    EXPECT_EQ(writer->getPosition(), vantor::Vec2(0, 0));

    // Not asked: no writer.
    writer->removeFromParent();
    detail->removeFromParent();
    open();
    // A full second is about three times the delay, so a writer that had been scheduled by mistake
    // would have shown up.
    advance(1.0f);
    EXPECT_TRUE(on<ThreadWriteLayer>(town).empty());
}

// Finish reports to the opener and leaves the detail under its parent, so whoever opened it must
// take it off the screen. Removing it here as well would pull the node away while the opener is
// still handling the call.
TEST_F(ThreadReplyLayerTest, TheReturnButtonAsksTheOpenerToClose) {
    open();
    arrive(post(), {});
    auto* header = dynamic_cast<HeaderLayer*>(detail->getChildByTag(123));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getLocalZOrder(), 200);
    detail->Finish();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(detail->getParent(), town) << "the detail never removes itself";
}

} // namespace
