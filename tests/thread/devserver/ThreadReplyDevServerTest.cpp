// The thread detail against the development server, as its own seeded player (60) on the
// Games board of town 1, which no other suite counts: a post of the board opens its detail
// over the board with the seeded replies; a like comes back counted; the reply button's
// writer sends a reply that the next poll shows; the return brings the board back. The town
// opens the same detail from a notice (lower edge 112), and the category map's board opens
// it without a town, where the reply button does nothing. With the art set's downloads in
// place each step is drawn on Mesa's GLES2 and saved under the build tree as
// tests/thread/screens/detail_*_devserver.png.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../../town/devserver/TownDevServerFixture.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "input/TouchInjector.h"
#include "ui/EditBox.h"
#include "ui/ScrollView.h"

namespace {

constexpr int kPlayer = 60;
constexpr int kGamesBoard = 3;
constexpr int kGamesPoint = 8;  // a point of the board's "8,14"

class ThreadReplyDevServerTest : public town_devserver::TownDevServerFixture {
public:
    ThreadReplyDevServerTest() : TownDevServerFixture("detail", qm::test::seedIndexOf(kPlayer)) {}

    static ThreadWriteLayer* writerOn(vantor::Node* town) {
        for (vantor::Node* child : town->getChildren())
            if (auto* w = dynamic_cast<ThreadWriteLayer*>(child)) return w;
        return nullptr;
    }
    /// Waits for the panel's first page; its newest post.
    ThreadScrollLayer::CommentBlockSprite* newestPost(ThreadListLayer* panel) {
        EXPECT_TRUE(runUntil([&] { return !panel->getThreadScrollLayer()->getBlocks().empty(); }, 20)) << "no first page";
        const auto& blocks = panel->getThreadScrollLayer()->getBlocks();
        return blocks.empty() ? nullptr : blocks.back();
    }
    /// Taps the post's comment: the detail over the board; waits for its first record.
    ThreadReplyLayer* openFromBoard(ThreadListLayer* panel, ThreadScrollLayer::CommentBlockSprite* post) {
        vantor::TouchInjector().tap(centreOf(post->getCommentTapItem()));
        runFor(0.1);
        auto* detail = dynamic_cast<ThreadReplyLayer*>(panel->getChildByTag(ThreadListLayer::TAG_REPLY));
        EXPECT_NE(detail, nullptr) << "the tap opened no detail";
        if (detail == nullptr) return nullptr;
        EXPECT_TRUE(runUntil([&] { return !detail->getNeedsRebuild(); }, 20)) << "no record";
        return detail;
    }
    void settle() {
        EXPECT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); }, 20));
        runFor(0.6);
    }
    void shot(const std::string& name) { saveScreen("tests/thread/screens/" + name); }
};

TEST_F(ThreadReplyDevServerTest, APostOpensItsDetailOverTheBoardIsLikedRepliedToAndClosedAgain) {
    ASSERT_EQ(own, kPlayer);
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    town->getTownLayer()->noticeGoalModel(own, kGamesPoint);
    ASSERT_TRUE(runUntil([&] { return town->getChildByTag(TownScene::kThreadListTag) != nullptr; }, 5));
    auto* panel = dynamic_cast<ThreadListLayer*>(town->getChildByTag(TownScene::kThreadListTag));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getCategorySubId(), kGamesBoard);
    ASSERT_TRUE(runUntil([&] { return !town->isZooming(); }, 10));
    ThreadScrollLayer::CommentBlockSprite* post = newestPost(panel);
    ASSERT_NE(post, nullptr);
    const std::string postId = post->_write_thread_id;

    // The newest post of every board carries the seeded replies of players 3 and 4.
    ThreadReplyLayer* detail = openFromBoard(panel, post);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getThreadId(), postId);
    ASSERT_GE(detail->getReplyBlocks().size(), 2u);
    EXPECT_EQ(detail->getReplyBlocks()[0]->getComment(), "ようこそ！");
    EXPECT_EQ(detail->getReplyBlocks()[1]->getComment(), "よろしくね。");
    EXPECT_EQ(detail->getCommentLabel()->getString(), post->getComment());
    vantor::ScrollView* view = detail->getScrollView();
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->getViewSize().height - detail->getContentHeight()) << "the top shown";
    settle();
    shot("detail_board_devserver.png");

    // A like: the server's reply counts it and turns the heart red; a second tap takes it back.
    const int likes = detail->getLikeCount();
    const bool liked = detail->getLikeSended();
    vantor::TouchInjector().tap(centreOf(detail->getLikeButton()));
    ASSERT_TRUE(runUntil([&] { return detail->getLikeCount() != likes; }, 10)) << "no like reply";
    EXPECT_EQ(detail->getLikeCount(), liked ? likes - 1 : likes + 1);
    EXPECT_EQ(detail->getLikeSended(), !liked);

    // The reply button's writer slides up over the town; its reply shows with the next poll.
    vantor::TouchInjector().tap(centreOf(detail->getReplyButton()));
    ASSERT_TRUE(runUntil([&] { return writerOn(town) != nullptr && writerOn(town)->getPosition() == vantor::Vec2(0, 0); }, 5));
    ThreadWriteLayer* writer = writerOn(town);
    EXPECT_EQ(writer->getPostType(), ThreadWriteLayer::CreateReply);
    EXPECT_EQ(writer->getId(), postId);
    ASSERT_TRUE(runUntil([&] { return writer->getEditBox() != nullptr; }, 5));
    const std::string comment = "返信です " + std::to_string(::getpid());
    ASSERT_TRUE(writer->getEditBox()->typeText(comment));
    auto* send = dynamic_cast<vantor::Menu*>(writer->getChildByName(ThreadWriteLayer::kPostMenuName));
    ASSERT_NE(send, nullptr);
    vantor::TouchInjector().tap(centreOf(send->getChildren().front()));
    runFor(0.1);
    ASSERT_EQ(writerOn(town), nullptr) << "the writer closes at once";
    ASSERT_TRUE(runUntil([&] { return detail->getReplyBlocks().back()->getComment() == comment; }, 20)) << "the reply never came";
    EXPECT_EQ(detail->getReplyBlocks().back()->getUserMasterId(), own);
    EXPECT_NE(detail->getReplyBlocks().back()->getEditButton(), nullptr) << "the own reply's edit arrow";
    view->setContentOffset(vantor::Vec2(0, 0));  // the newest reply and the bottom board
    settle();
    shot("detail_reply_devserver.png");

    // The header's return slides the detail away and the board back.
    auto* header = dynamic_cast<HeaderLayer*>(detail->getChildByTag(123));
    ASSERT_NE(header, nullptr);
    header->getHeaderData()->getOnTouchReturnButton()();
    ASSERT_TRUE(runUntil([&] { return !panel->existThreadReplyLayer(); }, 5));
    runFor(0.5);
    EXPECT_EQ(panel->getThreadScrollLayer()->getPosition(), vantor::Vec2(0, 0));
}

TEST_F(ThreadReplyDevServerTest, TheTownOpensADetailFromANoticeWithItsLowerEdgeAt112) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    town->getTownLayer()->noticeGoalModel(own, kGamesPoint);
    ASSERT_TRUE(runUntil([&] { return town->getChildByTag(TownScene::kThreadListTag) != nullptr; }, 5));
    auto* panel = dynamic_cast<ThreadListLayer*>(town->getChildByTag(TownScene::kThreadListTag));
    ThreadScrollLayer::CommentBlockSprite* post = newestPost(panel);
    ASSERT_NE(post, nullptr);
    const std::string postId = post->_write_thread_id;
    ASSERT_TRUE(runUntil([&] { return !town->isZooming(); }, 10));
    dynamic_cast<HeaderLayer*>(panel->getChildByTag(ThreadListLayer::TAG_HEADER))->getHeaderData()->getOnTouchReturnButton()();
    ASSERT_TRUE(runUntil([&] { return !town->isZooming() && town->getChildByTag(TownScene::kThreadListTag) == nullptr; }, 10));

    town->addChildThreadReplyLayer(postId);
    auto* detail = dynamic_cast<ThreadReplyLayer*>(town->getChildByTag(TownScene::kThreadReplyTag));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(runUntil([&] { return !detail->getNeedsRebuild(); }, 20)) << "no record";
    EXPECT_FLOAT_EQ(detail->getBottomPositionY(), 112);
    EXPECT_GE(detail->getReplyBlocks().size(), 2u);
    settle();
    shot("detail_notice_devserver.png");
    detail->Finish();
    ASSERT_TRUE(runUntil([&] { return town->getChildByTag(TownScene::kThreadReplyTag) == nullptr; }, 5));
}

TEST_F(ThreadReplyDevServerTest, OverTheCategoryMapsBoardTheDetailReadsButHasNoTownToWriteIn) {
    vantor::Scene* s = AllTownScene::createScene();
    vantor::Director::getInstance()->runWithScene(s);
    vantor::Director::getInstance()->mainLoop(0.02f);
    auto* map = dynamic_cast<AllTownScene*>(Utility::searchNodeByName(s, "AllTownScene"));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(runUntil([&] { return !map->getRoomSocketAddress().empty(); }, 20)) << "no category list";
    // The day's first reply may bring the login bonus over the map.
    runFor(1.0);
    if (vantor::Node* bonus = Utility::searchNodeByName(map, "LoginBonusLayer")) bonus->removeFromParent();
    // As a notice opens it: the board opens the area socket, which the map leaves closed.
    map->addChildThreadListLayer(kGamesBoard, "Games");
    auto* panel = dynamic_cast<ThreadListLayer*>(Utility::searchNodeByName(map, "ThreadListLayer"));
    ASSERT_NE(panel, nullptr);
    ThreadScrollLayer::CommentBlockSprite* post = newestPost(panel);
    ASSERT_NE(post, nullptr);
    ThreadReplyLayer* detail = openFromBoard(panel, post);
    ASSERT_NE(detail, nullptr);
    EXPECT_GE(detail->getReplyBlocks().size(), 2u);
    settle();
    shot("detail_map_devserver.png");

    const size_t children = s->getChildrenCount() + map->getChildrenCount();
    vantor::TouchInjector().tap(centreOf(detail->getReplyButton()));
    vantor::TouchInjector().tap(centreOf(detail->getAvatarItem()));
    runFor(0.5);
    EXPECT_EQ(s->getChildrenCount() + map->getChildrenCount(), children) << "no writer, no chat";
    detail->Finish();
    ASSERT_TRUE(runUntil([&] { return !panel->existThreadReplyLayer(); }, 5));
}

} // namespace
