// A board of town 1 against the development server, end to end: the own avatar's arrival
// at the board opens its panel, whose poll lists the newest page; scrolling to the oldest
// post pages back; a search lists the matching posts in a new list and ending it lists
// the board again; the return closes the panel and zooms the town out. With the art set's
// downloads in place the board is drawn on Mesa's GLES2 and saved under the build tree as
// tests/thread/screens/board_devserver.png and board_search_devserver.png.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../../town/devserver/TownDevServerFixture.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "input/TouchInjector.h"
#include "platform/ImageUploaderNativeBridge.h"
#include "ui/EditBox.h"
#include "ui/ScrollView.h"

namespace {

class ThreadDevServerTest : public town_devserver::TownDevServerFixture {
public:
    // The fourth seeded player: its day's login bonus (coins) is its own, so the suites that
    // count the first player's coins never see this run.
    ThreadDevServerTest() : TownDevServerFixture("board", 3) {}

    static vantor::Label* findLabel(vantor::Node* node, const std::string& text) {
        auto* label = dynamic_cast<vantor::Label*>(node);
        if (label != nullptr && label->getString() == text) return label;
        for (vantor::Node* child : node->getChildren())
            if (vantor::Label* found = findLabel(child, text)) return found;
        return nullptr;
    }
    static ThreadWriteLayer* writerOn(vantor::Node* town) {
        for (vantor::Node* child : town->getChildren())
            if (auto* w = dynamic_cast<ThreadWriteLayer*>(child)) return w;
        return nullptr;
    }
    static ThreadScrollLayer::CommentBlockSprite* blockWith(ThreadListLayer* panel, const std::string& comment) {
        for (auto* block : panel->getThreadScrollLayer()->getBlocks())
            if (block->getComment() == comment) return block;
        return nullptr;
    }
    /// The own post's edit arrow, then the balloon's button at x, then the confirmation's face.
    void throughTheMenu(TownScene* town, ThreadScrollLayer::CommentBlockSprite* block, float x, const std::string& face) {
        ASSERT_NE(block->getEditButton(), nullptr);
        vantor::TouchInjector().tap(centreOf(block->getEditButton()));
        runFor(0.3);
        vantor::Sprite* balloon = nullptr;
        for (vantor::Node* child : block->getChildren())
            if (child->getLocalZOrder() == 300 && child->getChildrenCount() == 2) balloon = dynamic_cast<vantor::Sprite*>(child);
        ASSERT_NE(balloon, nullptr) << "no balloon";
        vantor::TouchInjector().tap(balloon->convertToWorldSpace(vantor::Vec2(x, ThreadUIUtil::kBalloonButtonY)));
        ChatAndThreadPopupNoYesLayer* popup = nullptr;
        ASSERT_TRUE(runUntil([&] {
            for (vantor::Node* child : town->getChildren())
                if ((popup = dynamic_cast<ChatAndThreadPopupNoYesLayer*>(child)) != nullptr) return true;
            return false;
        }, 5));
        runFor(0.3);
        vantor::Label* label = findLabel(popup, face);
        ASSERT_NE(label, nullptr) << face;
        vantor::TouchInjector().tap(centreOf(label));
        runFor(0.1);
    }

    /// Saves the screen under tests/thread/screens/ when it can be drawn.
    void saveScreen(const std::string& name) {
        if (haveArt) TownDevServerFixture::saveScreen("tests/thread/screens/" + name);
    }
};

TEST_F(ThreadDevServerTest, ABoardListsPagesBackSearchesAndClosesIntoTheTown) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    ASSERT_FALSE(HasFailure()) << "the town never settled";
    TownLayer* layer = town->getTownLayer();

    // The own avatar arrives at a point of the first board ("0,1"): the town zooms onto it
    // and opens the board of category 1.
    layer->noticeGoalModel(own, 0);
    ASSERT_TRUE(runUntil([&] { return town->getChildByTag(TownScene::kThreadListTag) != nullptr; }, 5));
    auto* panel = dynamic_cast<ThreadListLayer*>(town->getChildByTag(TownScene::kThreadListTag));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getCategorySubId(), 1);
    EXPECT_EQ(panel->getBoardName(), "Square board");

    // The first poll lists the newest page, newest at the top of the view.
    ASSERT_TRUE(runUntil([&] { return panel->getThreadScrollLayer()->getBlocks().size() == 20; }, 20))
        << "no first page";
    // The lists are held so that a replaced one cannot be freed and its address reused by
    // the list that replaces it.
    const vantor::RefPtr<ThreadScrollLayer> list(panel->getThreadScrollLayer());
    const auto& blocks = list->getBlocks();
    for (size_t i = 1; i < blocks.size(); ++i) EXPECT_LT(blocks[i - 1]->getNumericId(), blocks[i]->getNumericId());
    const long long newest = blocks.back()->getNumericId();
    vantor::ScrollView* view = list->getScrollView();
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->getViewSize().height - list->getContentHeight());
    ASSERT_TRUE(runUntil([&] { return !town->isZooming(); }, 10));
    runFor(0.5);
    saveScreen("board_devserver.png");

    // Scrolled to the oldest post, the list asks for the older page: the 5 posts left.
    view->setContentOffset(vantor::Vec2(0, 0));
    ASSERT_TRUE(runUntil([&] { return list->getBlocks().size() == 25; }, 20)) << "no older page";
    EXPECT_EQ(list->getBlocks().front()->_write_thread_id, std::to_string(newest - 24));
    EXPECT_EQ(panel->getThreadScrollLayer(), list.get());

    // A search lists only the matching posts, in a list of its own.
    auto* header = dynamic_cast<HeaderLayer*>(panel->getChildByTag(ThreadListLayer::TAG_HEADER));
    ASSERT_NE(header, nullptr);
    header->getHeaderData()->getOnInputSearchBox()("カフェ");
    ASSERT_TRUE(runUntil([&] { return panel->getThreadScrollLayer()->getSearchText() == "カフェ"; }, 20));
    const vantor::RefPtr<ThreadScrollLayer> found(panel->getThreadScrollLayer());
    EXPECT_NE(found.get(), list.get());
    ASSERT_FALSE(found->getBlocks().empty());
    for (auto* block : found->getBlocks()) EXPECT_NE(block->getComment().find("カフェ"), std::string::npos);
    runFor(0.5);
    saveScreen("board_search_devserver.png");

    // Ending the search lists the whole board again.
    header->getHeaderData()->getOnEndSearch()();
    ASSERT_TRUE(runUntil(
        [&] {
            ThreadScrollLayer* l = panel->getThreadScrollLayer();
            return l != found.get() && l->getSearchText().empty() && l->getBlocks().size() == 20;
        },
        20));

    // The return closes the board and zooms the town back out.
    ASSERT_TRUE(town->isZoomedIn());
    header->getHeaderData()->getOnTouchReturnButton()();
    EXPECT_EQ(town->getChildByTag(TownScene::kThreadListTag), nullptr);
    ASSERT_TRUE(runUntil([&] { return !town->isZooming() && !town->isZoomedIn(); }, 10));
}

TEST_F(ThreadDevServerTest, APostWithAPictureAndAMovieShowsInTheNextPollIsEditedAndRemoved) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    // The second board of town 1 ("6,13"), which no other suite counts.
    town->getTownLayer()->noticeGoalModel(own, 6);
    ASSERT_TRUE(runUntil([&] { return town->getChildByTag(TownScene::kThreadListTag) != nullptr; }, 5));
    auto* panel = dynamic_cast<ThreadListLayer*>(town->getChildByTag(TownScene::kThreadListTag));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getCategorySubId(), 2);
    ASSERT_TRUE(runUntil([&] { return !panel->getThreadScrollLayer()->getBlocks().empty(); }, 20)) << "no first page";
    ASSERT_TRUE(runUntil([&] { return !town->isZooming(); }, 10));

    // The write bar opens the writer with the keyboard up.
    panel->getEditBlockNode()->onTouchWrite();
    ThreadWriteLayer* writer = writerOn(town);
    ASSERT_NE(writer, nullptr);
    runFor(0.1);
    ASSERT_TRUE(writer->isEditing());
    // The platform's picker hands back what the server answered for the player's picture
    // (71) and movie (72) uploads, seeded as this player's.
    for (const auto& [movie, id] : {std::pair<bool, const char*>{false, "71"}, {true, "72"}}) {
        writer->startUpload(movie);
        ImageUploaderNativeBridge::onSuccessImageUpload(std::string(R"({"upload_success": true, "upload_image_reference_id": ")") + id + "\"}");
        runFor(0.1);
    }
    ASSERT_EQ(writer->getMediaIds().size(), 2);
    const std::string comment = "写真と動画 " + std::to_string(::getpid());
    ASSERT_TRUE(writer->getEditBox()->typeText(comment));
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); }, 20));
    runFor(0.5);
    saveScreen("writer_devserver.png");
    auto* post = dynamic_cast<vantor::Menu*>(writer->getChildByName(ThreadWriteLayer::kPostMenuName));
    ASSERT_NE(post, nullptr);
    vantor::TouchInjector().tap(centreOf(post->getChildren().front()));
    runFor(0.1);
    ASSERT_EQ(writerOn(town), nullptr) << "the writer closes at once";

    // The next poll brings the post with its two tiles, the movie's with its play mark.
    ThreadScrollLayer::CommentBlockSprite* block = nullptr;
    ASSERT_TRUE(runUntil([&] { return (block = blockWith(panel, comment)) != nullptr; }, 20)) << "the post never came";
    ASSERT_EQ(block->getTiles().size(), 2u);
    EXPECT_EQ(block->getUserMasterId(), own);
    ASSERT_TRUE(runUntil([&] { return block->getTiles()[1]->getChildrenCount() == 1; }, 20)) << "no movie still";
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); }, 20));
    runFor(0.5);
    saveScreen("board_post_devserver.png");

    // Edited through the own-post menu: the writer opens with the text and both tiles.
    throughTheMenu(town, block, ThreadUIUtil::kEditButtonX, "編集する");
    ASSERT_TRUE(runUntil([&] { return writerOn(town) != nullptr && writerOn(town)->getEditBox() != nullptr; }, 20));
    writer = writerOn(town);
    EXPECT_EQ(writer->getEditBox()->getText(), comment);
    ASSERT_EQ(writer->getMediaIds().size(), 2);
    EXPECT_EQ(writer->getMediaTypes()[1], "movie");
    writer->onDeleteMedia(1);
    const std::string edited = comment + " 編集済み";
    ASSERT_TRUE(writer->getEditBox()->typeText(" 編集済み"));
    post = dynamic_cast<vantor::Menu*>(writer->getChildByName(ThreadWriteLayer::kPostMenuName));
    ASSERT_NE(post, nullptr);
    vantor::TouchInjector().tap(centreOf(post->getChildren().front()));
    ASSERT_TRUE(runUntil([&] { return blockWith(panel, edited) != nullptr; }, 20)) << "the edit never showed";
    block = blockWith(panel, edited);
    EXPECT_EQ(blockWith(panel, comment), nullptr);
    EXPECT_EQ(block->getTiles().size(), 1u);

    // Removed: the post leaves the list and the next polls leave it out.
    throughTheMenu(town, block, ThreadUIUtil::kRemoveButtonX, "削除する");
    ASSERT_TRUE(runUntil([&] { return blockWith(panel, edited) == nullptr; }, 20)) << "the post stayed";
    runFor(6);
    EXPECT_EQ(blockWith(panel, edited), nullptr);
}

} // namespace
