// The post list: posts in any order stacked by id once each, where the view goes after a
// reply, a blocked author's post, paging back, the read band and the like results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/TownScene.h"
#include "ThreadTestSupport.h"
#include "Tools/Utility.h"

using json11::Json;
using threadtest::ThreadTest;

namespace {

// Drives a ThreadScrollLayer through setScroll, scroll offsets, elapsed time and socket events,
// then checks its blocks, content height, offset and emitted requests. Each test fills the list
// before it scrolls, since the offsets used are worked out from the content height. The helpers
// read through the shared list pointer, so it has to be set first, by makeList or by the test. The
// base fixture resets the read marks around each test, so marks carry over only between lists
// built within one test.
class ThreadScrollLayerTest : public ThreadTest {
public:
    /// A list alone at lower edge 200: a view of 720 x 882 (1280 - 200 - 198).
    ThreadScrollLayer* makeList() {
        // The 11 is the sub-category the list sends as category_sub_id when it asks for an older
        // page.
        list = ThreadScrollLayer::create(200, 11);
        scene->addChild(list);
        return list;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (auto* block : list->getBlocks()) out.push_back(block->_write_thread_id);
        return out;
    }
    static std::vector<std::string> range(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
        return out;
    }
    // Content is stacked from y 0 up with the oldest post lowest, so offset 0 shows the oldest end
    // and view() minus the content height, a negative number for a long list, shows the newest.
    float offset() const { return list->getScrollView()->getContentOffset().y; }
    float view() const { return list->getScrollView()->getViewSize().height; }
    void scrollTo(float y) { list->getScrollView()->setContentOffset(vantor::Vec2(0, y)); }
    // Needs a filled list. One height can stand for all blocks only where the posts have the same
    // content, as those made by posts() do.
    float blockHeight() const { return list->getBlocks().front()->getContentSize().height; }

    ThreadScrollLayer* list = nullptr;
};

TEST_F(ThreadScrollLayerTest, PostsInAnyOrderEndInAscendingIdsBottomToTopEachOnce) {
    makeList();
    list->setScroll(threadtest::posts({"5", "30", "100", "30", "7"}), "");
    EXPECT_EQ(ids(), (std::vector<std::string>{"5", "7", "30", "100"}));
    // Ids 7 and 100 are already held, so only 1 and 101 are added: four blocks become six, and the
    // new ones go in at both ends.
    list->setScroll(threadtest::posts({"7", "101", "1", "100"}), "");
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "5", "7", "30", "100", "101"}));
    // Stacked from y 0 up: each block's top-left corner at the sum of the heights so far.
    float y = 0;
    for (auto* block : list->getBlocks()) {
        // Each height is cut to a whole number before it is added, not the sum at the end; with
        // fractional heights the two would drift apart.
        y += static_cast<int>(block->getContentSize().height);
        EXPECT_EQ(block->getPositionY(), y) << block->_write_thread_id;
    }
    EXPECT_EQ(list->getContentHeight(), static_cast<int>(y));
    EXPECT_EQ(list->getScrollView()->getContentSize().height, y);
    EXPECT_EQ(list->getScrollView()->getContainer()->getChildrenCount(), 6u);
}

TEST_F(ThreadScrollLayerTest, IdsSortByTheirDecimalValueAndOtherTextsSortAsZero) {
    makeList();
    // Both "abc" and "012x" count as 0, so they come before 3 and keep the order they arrived in.
    // The trailing x makes the whole text zero rather than 12.
    list->setScroll(threadtest::posts({"12", "9", "abc", "012x", "3"}), "");
    EXPECT_EQ(ids(), (std::vector<std::string>{"abc", "012x", "3", "9", "12"}));
    EXPECT_EQ(ThreadScrollLayer::numericId("120"), 120);
    EXPECT_EQ(ThreadScrollLayer::numericId(""), 0);
    // Twenty digits do not fit a 64-bit integer, and the result is 0 rather than a clamped or
    // wrapped value.
    EXPECT_EQ(ThreadScrollLayer::numericId("99999999999999999999"), 0);
}

TEST_F(ThreadScrollLayerTest, WhereTheViewGoesAfterAReply) {
    struct Case {
        const char* what;
        float fromNewestEnd;  // how far below the newest end the view is (0 = showing it)
        std::vector<std::string> reply;
        int author;
        bool sticks;
    };
    const int own = towntest::kOwn;
    const Case cases[] = {
        {"the player's own single post, far down", 3000, {"100"}, own, true},
        {"someone else's single post, far down", 3000, {"100"}, 7, false},
        {"two posts while within 100 of the newest end", 60, {"100", "101"}, 7, true},
        {"two posts 150 below the newest end", 150, {"100", "101"}, 7, false},
        {"the player's own post among two, far down", 3000, {"100", "101"}, own, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeList();
        list->setScroll(threadtest::posts(range(1, 30)), "");
        // The first fill shows the newest posts at the top of the view.
        ASSERT_FLOAT_EQ(offset(), view() - list->getContentHeight());
        // Adding to the newest-end offset moves the view towards older posts: 150 gives 882 -
        // height + 150.
        scrollTo(view() - list->getContentHeight() + c.fromNewestEnd);
        const float before = offset();
        Json::array reply;
        for (const std::string& id : c.reply) reply.push_back(threadtest::post(id, c.author));
        list->setScroll(Json(reply), "");
        float added = 0;
        // The first fill ends at id 30, so ids from 100 up pick out just the blocks this reply
        // added.
        for (auto* block : list->getBlocks())
            if (block->getNumericId() >= 100) added += block->getContentSize().height;
        if (c.sticks) {
            EXPECT_FLOAT_EQ(offset(), view() - list->getContentHeight());
        } else if (c.reply.size() == 1) {
            EXPECT_FLOAT_EQ(offset(), before);  // the posts in view stay where they are
        } else {
            // Growth at the top leaves a bottom-based offset unchanged, so keeping the distance to
            // the newest end means lowering it by the added height. From 150 below, the view is
            // still 150 below the new top.
            EXPECT_FLOAT_EQ(offset(), before - added);  // the top of the content stays
        }
        list->removeFromParent();
    }
}

TEST_F(ThreadScrollLayerTest, ABlockedAuthorsPostStaysInTheListButTakesNoRoom) {
    auto* town = showTownScene();
    ASSERT_NE(town, nullptr);
    answerTown();  // blocks user 77
    frame();
    // This list goes under the town node, so makeList, which adds to the scene directly, is not
    // used.
    list = ThreadScrollLayer::create(200, 11);
    town->addChild(list);
    list->setScroll(Json(Json::array{threadtest::post("1"), threadtest::post("2", 77), threadtest::post("3")}), "");
    ASSERT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}));
    auto* blocked = list->getBlocks()[1];
    EXPECT_TRUE(blocked->getIsNg());
    EXPECT_EQ(blocked->getScale(), 0);
    const float h1 = list->getBlocks()[0]->getContentSize().height;
    const float h3 = list->getBlocks()[2]->getContentSize().height;
    EXPECT_EQ(list->getContentHeight(), static_cast<int>(h1 + h3));
    // The third block's top is at h1 + h3, as if the blocked one between them had no height,
    // though it keeps its index in getBlocks().
    EXPECT_EQ(list->getBlocks()[2]->getPositionY(), static_cast<int>(h1) + static_cast<int>(h3));
}

TEST_F(ThreadScrollLayerTest, NearingTheOldestPostAsksOncePerTwoSecondsForTheOlderPage) {
    makeList();
    list->setScroll(threadtest::posts(range(11, 40)), "猫");
    ASSERT_GT(list->getContentHeight(), view());
    scrollTo(-400);
    EXPECT_TRUE(listRequests().empty());
    // The request goes out somewhere between 400 and 290 points from the oldest end. Its last_id
    // is the lowest id held, and its search text is the one given to setScroll.
    scrollTo(-290);
    EXPECT_EQ(listRequests(), (std::vector<std::string>{R"({"category_sub_id": 11, "last_id": "11", "search_text": "猫"})"}));
    EXPECT_TRUE(list->isLoading());
    advance(1.9f);
    scrollTo(-100);
    scrollTo(0);
    EXPECT_EQ(listRequests().size(), 1u);
    // 2.1 seconds have now passed since the request. Loading ends by time alone, as no reply has
    // arrived, and the next scroll near the end may ask again.
    advance(0.2f);
    EXPECT_FALSE(list->isLoading());
    scrollTo(-50);
    EXPECT_EQ(listRequests().size(), 2u);
}

TEST_F(ThreadScrollLayerTest, AListShorterThanItsViewNeverPages) {
    makeList();
    list->setScroll(threadtest::posts({"1", "2"}), "");
    ASSERT_LT(list->getContentHeight(), view());
    // These offsets are all nearer to 0 than the -290 that makes a long list ask, so the short
    // content is what holds the request back.
    for (float y : {0.f, 50.f, -100.f}) scrollTo(y);
    EXPECT_TRUE(listRequests().empty());
}

TEST_F(ThreadScrollLayerTest, PostsComingIntoTheReadBandAreMarkedReadOnceAndTheirMarkFades) {
    makeList();
    list->setScroll(threadtest::posts(range(1, 30)), "");
    const float h = blockHeight();
    AlreadyReadThreadStorage* marks = AlreadyReadThreadStorage::getInstance();
    // At the newest end the band is the top 400 points: the blocks whose top lies there.
    scrollTo(offset());
    // The k-th newest block has its top k * h below the content's top. With h = 150, 400 / 150
    // rounds up to 3: tops at 0, 150 and 300 are in the band, 450 is not.
    const int inBand = static_cast<int>(std::ceil(400.f / h));
    for (int k = 0; k < 30; ++k) {
        auto* block = list->getBlocks()[29 - k];
        SCOPED_TRACE(block->_write_thread_id);
        EXPECT_EQ(block->_is_already_read, k < inBand);
        EXPECT_EQ(marks->isAlreadyRead(block->_write_thread_id), k < inBand);
    }
    auto* newest = list->getBlocks().back();
    ASSERT_NE(newest->_mark_unread, nullptr);
    // The fade is still running after 0.6 seconds and has ended by 1.3, while the read flag was
    // already set before any of that time passed.
    advance(0.6f);
    EXPECT_GT(newest->_mark_unread->getOpacity(), 0);
    advance(0.7f);
    EXPECT_EQ(newest->_mark_unread->getOpacity(), 0);

    // At the oldest end the band is 800 points deep.
    scrollTo(0);
    // Distance from the content's top down to the view's top at offset 0. It is taken after the
    // scroll because the view's height may have changed by then.
    const float top = list->getContentHeight() - view();
    for (int i = 0; i < 30; ++i) {
        auto* block = list->getBlocks()[i];
        const float d = (29 - i) * h;
        // The one point of slack below top lets in a block whose top edge meets the view's top
        // despite rounding.
        if (d > top - 1 && d < top + 800) {
            EXPECT_TRUE(block->_is_already_read) << block->_write_thread_id;
        }
    }
    // The view grew as the top area gave its room; the band's far end is what counts.
    EXPECT_TRUE(list->getBlocks()[30 - static_cast<int>(std::ceil((top + 800) / h))]->_is_already_read);
    // Equal counts show that storage holds no id without a read block and none twice, even after
    // two passes over the list.
    EXPECT_EQ(marks->getAlreadyReadWriteThreadIds().size(),
              static_cast<size_t>(std::count_if(list->getBlocks().begin(), list->getBlocks().end(),
                                                [](auto* b) { return b->_is_already_read; })));

    // A post read before shows no unread mark when it is built.
    makeList();
    // Id 30 was marked through the first list, so this new block can only have its read state from
    // the shared storage.
    list->setScroll(threadtest::posts({"30"}), "");
    EXPECT_TRUE(list->getBlocks().front()->_is_already_read);
    EXPECT_FALSE(list->getBlocks().front()->_mark_unread->isVisible());
}

TEST_F(ThreadScrollLayerTest, LikeResultsRemoveThenAdd) {
    struct Case {
        const char* what;
        bool sentBefore;
        bool add, remove;
        bool liked;
        int count;
    };
    // Every case starts from a count of 2. With both flags it goes 2 - 1 + 1 = 2 and ends liked;
    // adding first would give the same count but leave the post not liked.
    for (const Case& c : {Case{"added", false, true, false, true, 3}, Case{"removed", true, false, true, false, 1},
                          Case{"both flags", false, true, true, true, 2}, Case{"neither", true, false, false, true, 2}}) {
        SCOPED_TRACE(c.what);
        makeList();
        list->setScroll(threadtest::posts({"1", "2"}), "");  // like_count 2 each
        // Both blocks get the starting state, so the check on post 1 shows that a result changes
        // only the post it names.
        for (auto* block : list->getBlocks()) block->_like_sended = c.sentBefore;
        Json::object like{{"write_thread_id", "2"}};
        // A flag that does not apply is left out of the payload rather than sent as false, so the
        // "neither" case carries the id alone.
        if (c.add) like["add_my_like"] = true;
        if (c.remove) like["remove_my_like"] = true;
        sio->fireEvent(roomClient(), "like_response", Json(like).dump());
        frame();
        auto* other = list->getBlocks()[0];
        auto* liked = list->getBlocks()[1];
        EXPECT_EQ(liked->_like_sended, c.liked);
        EXPECT_EQ(liked->_like_count, c.count);
        EXPECT_EQ(other->_like_count, 2);
        EXPECT_EQ(other->_like_sended, c.sentBefore);
        list->removeFromParent();
    }
}

} // namespace
