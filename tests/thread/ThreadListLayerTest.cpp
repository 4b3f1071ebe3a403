// The thread list panel: its children, the poll on the manual clock, the search sends,
// replies that replace or fill the post list, the drawer drag and the touch routing, the
// notification bar, the edit and removal results, the close step in and out of a town,
// and leaving the sockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/TownScene.h"
#include "ThreadTestSupport.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"

using threadtest::ThreadTest;

namespace {

// Tests the panel directly under the scene, with no town around it. The header's callbacks are
// called as functions and replies are fired through the fake sockets, so most tests need neither
// typing nor a server; time passes only when a test advances the clock.
class ThreadListLayerTest : public ThreadTest {
public:
    // No frame runs here, so a test can look at the panel before its first poll, which comes a
    // hundredth of a second later.
    ThreadListLayer* open() {
        panel = ThreadListLayer::create(11, "広場");
        scene->addChild(panel);
        return panel;
    }
    // Gives null when the title bar is missing or of another type. The data object holds the bar's
    // texts and the callbacks that the search box would trigger.
    HeaderData* header() const {
        auto* bar = dynamic_cast<HeaderLayer*>(panel->getChildByTag(ThreadListLayer::TAG_HEADER));
        return bar != nullptr ? bar->getHeaderData() : nullptr;
    }
    // This is the exact text of a request for the newest page, which has last_id 0. The search
    // text is pasted in without escaping, so it must not contain quotes or backslashes.
    static std::string request(const std::string& search) {
        return R"({"category_sub_id": 11, "last_id": 0, "search_text": ")" + search + R"("})";
    }
    // The ids come in the order of the list's blocks, which lets a test check sorting and
    // duplicates with one comparison.
    std::vector<std::string> blockIds() const {
        std::vector<std::string> out;
        for (auto* block : panel->getThreadScrollLayer()->getBlocks()) out.push_back(block->_write_thread_id);
        return out;
    }
    /// A node under the panel that claims every touch that reaches it.
    int* addTownProbe() {
        vantor::Node* probe = vantor::Node::create();
        probe->setContentSize(vantor::Size(720, 1280));
        // At z -1 the probe lies below the panel, so it hears only touches that the panel lets
        // through. Its 720 x 1280 covers the whole test area.
        scene->addChild(probe, -1);
        countTouches(probe, probeTouches);
        return &probeTouches;
    }

    ThreadListLayer* panel = nullptr;
    int probeTouches = 0;
};

TEST_F(ThreadListLayerTest, EnteringBuildsTheChildrenWithTheirTagsAndZOrders) {
    open();
    EXPECT_EQ(panel->getName(), "ThreadListLayer");
    struct Child {
        const char* what;
        int tag;
        int z;
    };
    // Tag and z order are separate: the title bar has tag 5 but the highest z, 7, and the drawer's
    // touch layer at 6 lies above the bar it moves.
    for (const Child& c : {Child{"background", 0, 0}, Child{"post list", 1, 1}, Child{"write bar clip", 4, 4},
                           Child{"title bar", 5, 7}, Child{"drawer bar", 6, 5}, Child{"drawer touch layer", 7, 6}}) {
        SCOPED_TRACE(c.what);
        vantor::Node* child = panel->getChildByTag(c.tag);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->getLocalZOrder(), c.z);
    }
    // The first layout lifts the lower edge from 100 to 200.
    EXPECT_EQ(panel->getBottomPositionY(), 200);
    EXPECT_EQ(panel->getChildByTag(ThreadListLayer::TAG_DRAWER_BAR)->getPosition(), vantor::Vec2(360, 200));
    EXPECT_EQ(panel->getChildByTag(ThreadListLayer::TAG_BACK)->getPosition(), vantor::Vec2(0, 200));
    EXPECT_EQ(panel->getEditBlockNode()->getPosition(), vantor::Vec2(360, 1172));
    EXPECT_EQ(panel->getThreadScrollLayer()->getName(), "ThreadScrollLayer");
    ASSERT_NE(header(), nullptr);
    EXPECT_EQ(header()->getTitle(), "広場");
    EXPECT_EQ(header()->getSearchPlaceholderText(), "コメント検索");
    // The search includes the node it starts from, so the panel finds itself.
    EXPECT_EQ(Utility::searchNodeByName(panel, "ThreadListLayer"), panel);
}

TEST_F(ThreadListLayerTest, ThePollAsksForTheNewestPageAfterAHundredthOfASecondThenEveryFiveSeconds) {
    open();
    struct Step {
        float until;  // seconds since opening
        size_t requests;
    };
    float now = 0;
    // The polls fall at 0.01, 5.01 and 10.01 seconds, and each is checked shortly before and
    // shortly after. An interval counted wrongly by a few hundredths would show up as one request
    // too many or too few.
    for (const Step& s : {Step{0.005f, 0}, Step{0.02f, 1}, Step{4.99f, 1}, Step{5.03f, 2}, Step{9.99f, 2}, Step{10.03f, 3}}) {
        // The clock moves by the difference to the previous check, in steps of 0.005 s. Coarser
        // steps could jump past the narrow gap before the first poll.
        advance(s.until - now, 0.005f);
        now = s.until;
        SCOPED_TRACE(s.until);
        EXPECT_EQ(listRequests().size(), s.requests);
    }
    for (const std::string& p : listRequests()) EXPECT_EQ(p, request(""));
}

TEST_F(ThreadListLayerTest, TheSameSearchTextTwiceSendsOnceAndEndingTheSearchAlwaysSendsEmpty) {
    open();
    // The first poll is let out here, so the requests that follow come from the search calls
    // alone; the clock then stands still until the last step.
    advance(0.05f);
    ASSERT_EQ(listRequests().size(), 1u);
    header()->getOnInputSearchBox()("猫");
    header()->getOnInputSearchBox()("猫");
    header()->getOnInputSearchBox()("猫の");
    header()->getOnEndSearch()();
    header()->getOnEndSearch()();
    // One poll, two different search texts and two ends of search make five. The repeated text is
    // dropped, whereas ending the search sends even when the text is already empty.
    EXPECT_EQ(listRequests(), (std::vector<std::string>{request(""), request("猫"), request("猫の"), request(""), request("")}));
    EXPECT_EQ(panel->getSearchText(), "");
    // The poll keeps the current search text.
    header()->getOnInputSearchBox()("犬");
    // The clock goes from 0.05 to 5.05 and so passes the poll at 5.01. A poll that had forgotten
    // the text would leave an empty request at the end.
    advance(5.0f);
    EXPECT_EQ(listRequests().back(), request("犬"));
}

TEST_F(ThreadListLayerTest, ARepliedListReachesThePostList100msLaterAndAnotherSearchTextReplacesIt) {
    open();
    // Held so that a replaced list cannot be freed and its address handed to the next one.
    const vantor::RefPtr<ThreadScrollLayer> first(panel->getThreadScrollLayer());
    arriveList(threadtest::posts({"5", "3"}));
    // The reply has been received but not yet laid out; the list fills after 100 ms, and 120 ms
    // gives that a margin.
    EXPECT_TRUE(first->getBlocks().empty());
    advance(0.12f);
    EXPECT_EQ(panel->getThreadScrollLayer(), first.get());
    // The reply named 5 before 3, yet the blocks run in ascending order of id.
    EXPECT_EQ(blockIds(), (std::vector<std::string>{"3", "5"}));

    // The same text fills the same list; a paging reply arrives the same way.
    arriveList(threadtest::posts({"4", "5"}));
    advance(0.12f);
    EXPECT_EQ(panel->getThreadScrollLayer(), first.get());
    // Post 5 is in both replies and appears once, and 4 is sorted in between the two already
    // there.
    EXPECT_EQ(blockIds(), (std::vector<std::string>{"3", "4", "5"}));

    // A reply for another text (a late one for an old search too) starts a new list.
    arriveList(threadtest::posts({"9"}), "猫");
    advance(0.12f);
    const vantor::RefPtr<ThreadScrollLayer> second(panel->getThreadScrollLayer());
    EXPECT_NE(second.get(), first.get());
    // The new list takes over the tag and z order of the old one, so lookups by tag keep finding
    // the current list.
    EXPECT_EQ(panel->getChildByTag(ThreadListLayer::TAG_SCROLL), second.get());
    EXPECT_EQ(second->getLocalZOrder(), 1);
    EXPECT_EQ(second->getSearchText(), "猫");
    EXPECT_EQ(blockIds(), (std::vector<std::string>{"9"}));

    // A reply without its keys reads as an empty list for "".
    sio->fireEvent(areaClient(), "get_write_thread", "{}");
    advance(0.12f);
    // The missing search text counts as "", which differs from "猫", so the list is replaced again,
    // this time by one without blocks.
    EXPECT_NE(panel->getThreadScrollLayer(), second.get());
    EXPECT_TRUE(panel->getThreadScrollLayer()->getSearchText().empty());
    EXPECT_TRUE(blockIds().empty());
}

TEST_F(ThreadListLayerTest, TheDrawerBarDragsTheLowerEdgeWithin200And1176) {
    open();
    ThreadScrollLayer* list = panel->getThreadScrollLayer();
    vantor::TouchInjector touch;
    struct Drag {
        const char* what;
        float dy;
        float edge;
    };
    // The drags build on each other: 200 + 500 = 700, then 700 - 3000 is held at 200, 200 + 5000
    // is held at 1176, and 1176 - 276 = 900. Reordering the rows changes the expected edges.
    for (const Drag& d : {Drag{"up by 500", 500, 700}, Drag{"down far", -3000, 200}, Drag{"up far", 5000, 1176},
                          Drag{"down by 276", -276, 900}}) {
        SCOPED_TRACE(d.what);
        // The bar hangs below the edge, so a start 50 under the current edge lands on it wherever
        // the last drag left it.
        const vantor::Vec2 from(360, panel->getBottomPositionY() - 50);
        touch.drag(from, from + vantor::Vec2(0, d.dy), 4);
        EXPECT_FLOAT_EQ(panel->getBottomPositionY(), d.edge);
        EXPECT_FLOAT_EQ(list->getBottomPositionY(), d.edge);
        EXPECT_EQ(panel->getChildByTag(ThreadListLayer::TAG_DRAWER_BAR)->getPositionY(), d.edge);
        // The scroll view begins 16 above the edge.
        EXPECT_EQ(list->getScrollView()->getPositionY(), d.edge + 16);
        EXPECT_FALSE(list->getIsDrawerMoving());
        // The list's scrolling is switched off during a drag, so the end of the drag must switch
        // it on again or the list would stay frozen.
        EXPECT_TRUE(list->getScrollView()->isTouchEnabled());
    }
    // A drag that does not begin on the bar moves nothing.
    touch.drag(vantor::Vec2(360, 400), vantor::Vec2(360, 100), 4);
    EXPECT_FLOAT_EQ(panel->getBottomPositionY(), 900);
}

TEST_F(ThreadListLayerTest, TouchesAboveTheEdgeReachTheListThoseBelowAreSwallowedAndTheTownSeesNone) {
    int* town = addTownProbe();
    open();
    ThreadScrollLayer* list = panel->getThreadScrollLayer();
    vantor::TouchInjector touch;

    // The edge is at 200, so this touch lies in the list's part of the panel.
    touch.began(vantor::Vec2(360, 600));
    EXPECT_TRUE(list->getScrollView()->isTracking());
    touch.ended(vantor::Vec2(360, 600));

    touch.began(vantor::Vec2(360, 100));  // below the edge, under the bar
    // A touch below the edge is neither a scroll nor a drag, and the probe's count at the end
    // shows that it is not passed on either.
    EXPECT_FALSE(list->getScrollView()->isTracking());
    EXPECT_FALSE(panel->isDraggingDrawer());
    touch.ended(vantor::Vec2(360, 100));

    touch.began(vantor::Vec2(360, 180));  // on the bar: the list's scroll is off meanwhile
    EXPECT_TRUE(panel->isDraggingDrawer());
    EXPECT_FALSE(list->getScrollView()->isTouchEnabled());
    EXPECT_TRUE(list->getIsDrawerMoving());
    touch.ended(vantor::Vec2(360, 180));
    EXPECT_TRUE(list->getScrollView()->isTouchEnabled());

    // Checked last, so it covers all three touches.
    EXPECT_EQ(*town, 0);
}

TEST_F(ThreadListLayerTest, ANewNotificationBarReplacesOneStillShowing) {
    open();
    panel->showNotificationBar("一つ目");
    vantor::Node* clip = panel->getChildByTag(ThreadListLayer::kNotificationBarTag);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getLocalZOrder(), 1000);
    advance(0.3f);
    // The bar starts at 1238 and slides down by 30 to 1208 inside the clip.
    EXPECT_EQ(clip->getChildByTag(2)->getPosition(), vantor::Vec2(0, 1208));
    panel->showNotificationBar("二つ目");
    // A count of one shows that the first bar is removed at once rather than left to finish under
    // the second.
    ASSERT_EQ(clip->getChildrenCount(), 1u);
    vantor::Node* bar = clip->getChildByTag(2);
    // The new bar starts from its hidden position again and does not take over the place of the
    // old one.
    EXPECT_EQ(bar->getPosition(), vantor::Vec2(0, 1238));
    auto* label = dynamic_cast<vantor::Label*>(bar->getChildren().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "二つ目");
    advance(0.3f);
    EXPECT_EQ(bar->getPosition(), vantor::Vec2(0, 1208));
    advance(3.3f);
    // 3.6 seconds after it was shown the bar has gone, while the clip stays on the panel for the
    // next message.
    EXPECT_EQ(clip->getChildrenCount(), 0u);
    EXPECT_EQ(panel->getChildByTag(ThreadListLayer::kNotificationBarTag), clip);
}

TEST_F(ThreadListLayerTest, EditAndRemovalResultsShowTheBarAndTakeThePostOut) {
    open();
    arriveList(threadtest::posts({"3", "4", "5"}));
    advance(0.12f);
    struct Case {
        const char* event;
        const char* id;
        const char* text;
        std::vector<std::string> left;
    };
    // Each case starts from the list the previous one left. An edit takes the post out as a
    // removal does, and an id that is not in the list changes nothing but still shows the message.
    for (const Case& c : {Case{"finish_edit_write_thread", "4", "コメントを編集しました。", {"3", "5"}},
                          Case{"finish_remove_write_thread", "5", "コメントを削除しました。", {"3"}},
                          Case{"finish_remove_write_thread", "99", "コメントを削除しました。", {"3"}}}) {
        SCOPED_TRACE(c.event);
        sio->fireEvent(roomClient(), c.event, std::string(R"({"write_thread_id": ")") + c.id + R"("})");
        frame();
        EXPECT_EQ(blockIds(), c.left);
        vantor::Node* bar = panel->getChildByTag(ThreadListLayer::kNotificationBarTag)->getChildByTag(2);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(dynamic_cast<vantor::Label*>(bar->getChildren().front())->getString(), c.text);
    }
    // The edited post comes back with a later list reply.
    arriveList(threadtest::posts({"4", "3"}));
    advance(0.12f);
    // Post 4 returns in its sorted place, and 3, which was still there, is not doubled.
    EXPECT_EQ(blockIds(), (std::vector<std::string>{"3", "4"}));
}

TEST_F(ThreadListLayerTest, TheDetailSlidesInOverTheBoardOnceAndItsCloseSlidesTheBoardBack) {
    open();
    EXPECT_FALSE(panel->existThreadReplyLayer());
    panel->slideOutThreadListContents();
    panel->createAndSlideInThreadReplyLayer("120", true, QelVector<int>());
    auto* detail = dynamic_cast<ThreadReplyLayer*>(panel->getChildByTag(ThreadListLayer::TAG_REPLY));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getLocalZOrder(), 2);
    EXPECT_EQ(detail->getThreadId(), "120");
    EXPECT_TRUE(panel->existThreadReplyLayer());
    advance(0.4f);
    // The board's parts are moved out by one width, 720, and stay children of the panel, so they
    // can slide back later.
    for (int tag : {ThreadListLayer::TAG_SCROLL, ThreadListLayer::TAG_CLIP, ThreadListLayer::TAG_HEADER}) {
        EXPECT_EQ(panel->getChildByTag(tag)->getPosition(), vantor::Vec2(-720, 0)) << tag;
    }
    // The drawer moves the detail's edge with the board's.
    panel->updateBottomPositionY(300);
    EXPECT_FLOAT_EQ(detail->getBottomPositionY(), 500);

    detail->Finish();  // its return button
    advance(0.4f);
    EXPECT_FALSE(panel->existThreadReplyLayer());
    for (int tag : {ThreadListLayer::TAG_SCROLL, ThreadListLayer::TAG_CLIP, ThreadListLayer::TAG_HEADER}) {
        EXPECT_EQ(panel->getChildByTag(tag)->getPosition(), vantor::Vec2(0, 0)) << tag;
    }
}

TEST_F(ThreadListLayerTest, TheTopAreaCollapsesBy156AtMost) {
    open();
    // The three values fall below, inside and above the range: -20 leaves the node at 1172, 60
    // lifts it to 1232, and 400 is held at 156 and gives 1328.
    for (float h : {-20.f, 60.f, 400.f}) {
        SCOPED_TRACE(h);
        panel->updateUpperAreaContentsHeight(h);
        const float clamped = std::min(std::max(h, 0.f), 156.f);
        EXPECT_EQ(panel->getEditBlockNode()->getPositionY(), 1172 + clamped);
    }
}

TEST_F(ThreadListLayerTest, WithoutATownTheReturnRemovesThePanelAndThePollStops) {
    // Keeps a copy of the delegates, so the comparison after the close checks the entries
    // themselves and not just their number.
    const auto before = TalkSocket::getInstance()->getDelegates();
    open();
    advance(0.05f);
    EXPECT_EQ(TalkSocket::getInstance()->getDelegates().size(), before.size() + 2);  // the panel and its list
    // A tap on the title bar's return button (at (43, 1190)); the bar runs it 0.01 s later.
    tap(vantor::Vec2(43, 1190));
    advance(0.05f);
    // The lookup goes through the scene because the panel has been removed and its pointer may no
    // longer be valid.
    EXPECT_EQ(scene->getChildByName("ThreadListLayer"), nullptr);
    EXPECT_EQ(TalkSocket::getInstance()->getDelegates(), before);
    const size_t asked = listRequests().size();
    // Six seconds are longer than the five between polls, so a timer that was still running would
    // have sent a request.
    advance(6.0f);
    EXPECT_EQ(listRequests().size(), asked);
}

TEST_F(ThreadListLayerTest, APanelOrListMadeAndDroppedWithoutEnteringHearsNothing) {
    const auto before = TalkSocket::getInstance()->getDelegates();
    const auto beforeArea = TalkSocketArea::getInstance()->getDelegates();
    ThreadListLayer::create(11, "広場");
    ThreadScrollLayer::create(200, 11);  // registers with both sockets when made
    // Only the list registers when it is made; the panel does so on entering. That is why this
    // count is one, whereas an opened panel adds two.
    EXPECT_EQ(TalkSocket::getInstance()->getDelegates().size(), before.size() + 1);
    frame();  // both are released with the pool
    EXPECT_EQ(TalkSocket::getInstance()->getDelegates(), before);
    EXPECT_EQ(TalkSocketArea::getInstance()->getDelegates(), beforeArea);
    // Events after that reach nobody who is gone (the sanitizer build would see it).
    sio->fireEvent(roomClient(), "finish_remove_write_thread", R"({"write_thread_id": "1"})");
    sio->fireEvent(areaClient(), "get_write_thread", threadtest::listReply(threadtest::posts({"1"})));
    advance(0.2f);
}

// Uses a real town scene, because closing the panel depends on the town's zoom.
class ThreadListInTownTest : public ThreadTest {
public:
    TownScene* enterTown() {
        town = showTownScene();
        // Callers must check for null before they use the town, since panel() reads it without a
        // check.
        if (town == nullptr) return nullptr;
        answerTown();
        frame();
        return town;
    }
    // The panel is looked up afresh on each call, so after a close it yields null instead of a
    // stale pointer.
    ThreadListLayer* panel() const { return dynamic_cast<ThreadListLayer*>(town->getChildByTag(TownScene::kThreadListTag)); }
    TownScene* town = nullptr;
};

TEST_F(ThreadListInTownTest, TheReturnZoomsOutWhenZoomedInIsIgnoredWhileZoomingAndClosesOtherwise) {
    struct Case {
        const char* what;
        bool zoomFirst;
        float waitBeforeClose;
        bool closes;
        bool zoomingAfter;
    };
    // Three seconds let the zoom in finish, so the close removes the panel and starts the zoom
    // out. With no wait the zoom is still running, and the close is ignored and the panel stays.
    // Without a zoom the panel just closes.
    for (const Case& c : {Case{"zoomed in", true, 3.0f, true, true}, Case{"still zooming", true, 0.0f, false, true},
                          Case{"neither", false, 0.0f, true, false}}) {
        SCOPED_TRACE(c.what);
        // Each case enters a new town, so no zoom or panel carries over.
        ASSERT_NE(enterTown(), nullptr);
        if (c.zoomFirst) town->zoomIn(vantor::Vec2(900, 950));
        town->addChildThreadListLayer(11, "広場");
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->getLocalZOrder(), 7);
        advance(c.waitBeforeClose);
        // Read before the close, since the close may itself start the zoom out.
        const bool zoomedIn = town->isZoomedIn();
        panel()->close();
        EXPECT_EQ(panel() == nullptr, c.closes);
        EXPECT_EQ(town->isZooming(), c.zoomingAfter);
        if (c.closes && zoomedIn) {
            // This gives the zoom out time to end; until then isZooming() is still true.
            advance(3.0f);
            EXPECT_FALSE(town->isZoomedIn());
        }
    }
}

} // namespace
