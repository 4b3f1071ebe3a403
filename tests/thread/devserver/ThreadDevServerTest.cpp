// A board of town 1 against the development server, end to end: the own avatar's arrival
// at the board opens its panel, whose poll lists the newest page; scrolling to the oldest
// post pages back; a search lists the matching posts in a new list and ending it lists
// the board again; the return closes the panel and zooms the town out. With the art set's
// downloads in place the board is drawn on Mesa's GLES2 and saved under the build tree as
// tests/thread/screens/board_devserver.png and board_search_devserver.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../town/devserver/TownDevServerFixture.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "ui/ScrollView.h"

namespace {

class ThreadDevServerTest : public town_devserver::TownDevServerFixture {
public:
    // The fourth seeded player: its day's login bonus (coins) is its own, so the suites that
    // count the first player's coins never see this run.
    ThreadDevServerTest() : TownDevServerFixture("board", 3) {}

    /// Saves the screen under tests/thread/screens/ when it can be drawn.
    void saveScreen(const std::string& name) {
        if (!haveArt || !view) return;
        bool saved = false;
        std::string path;
        vantor::utils::captureScreen(
            [&](bool ok, const std::string& full) {
                saved = ok;
                path = full;
            },
            std::string(std::getenv("QM_BINARY_DIR")) + "/tests/thread/screens/" + name);
        ASSERT_TRUE(runUntil([&] { return !path.empty(); }, 20));
        EXPECT_TRUE(saved) << path;
    }
};

TEST_F(ThreadDevServerTest, ABoardListsPagesBackSearchesAndClosesIntoTheTown) {
    vantor::Scene* s = TownScene::createScene();
    vantor::Director::getInstance()->runWithScene(s);
    vantor::Director::getInstance()->mainLoop(0.02f);
    auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(s, "TownScene"));
    ASSERT_NE(town, nullptr);
    TownLayer* layer = town->getTownLayer();
    ASSERT_TRUE(runUntil([&] { return town->getIsCreateFinish(); })) << "the area socket never came in";
    ASSERT_TRUE(runUntil([&] { return layer->getOwnModel() != nullptr; })) << "the own avatar never came";
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); })) << "requests still queued";
    town->removeChildByTag(TownScene::kReviewTag);
    // So is the login bonus that the day's first entry opens.
    if (layer->getTownData()["login_bonus"]["is_login_bonus"].bool_value()) {
        ASSERT_TRUE(runUntil([&] { return Utility::searchNodeByName(town, "LoginBonusLayer") != nullptr; }, 20));
        Utility::searchNodeByName(town, "LoginBonusLayer")->removeFromParent();
    }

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
    ThreadScrollLayer* list = panel->getThreadScrollLayer();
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
    EXPECT_EQ(panel->getThreadScrollLayer(), list);

    // A search lists only the matching posts, in a list of its own.
    auto* header = dynamic_cast<HeaderLayer*>(panel->getChildByTag(ThreadListLayer::TAG_HEADER));
    ASSERT_NE(header, nullptr);
    header->getHeaderData()->getOnInputSearchBox()("カフェ");
    ASSERT_TRUE(runUntil([&] { return panel->getThreadScrollLayer()->getSearchText() == "カフェ"; }, 20));
    ThreadScrollLayer* found = panel->getThreadScrollLayer();
    EXPECT_NE(found, list);
    ASSERT_FALSE(found->getBlocks().empty());
    for (auto* block : found->getBlocks()) EXPECT_NE(block->getComment().find("カフェ"), std::string::npos);
    runFor(0.5);
    saveScreen("board_search_devserver.png");

    // Ending the search lists the whole board again.
    header->getHeaderData()->getOnEndSearch()();
    ASSERT_TRUE(runUntil(
        [&] {
            ThreadScrollLayer* l = panel->getThreadScrollLayer();
            return l != found && l->getSearchText().empty() && l->getBlocks().size() == 20;
        },
        20));

    // The return closes the board and zooms the town back out.
    ASSERT_TRUE(town->isZoomedIn());
    header->getHeaderData()->getOnTouchReturnButton()();
    EXPECT_EQ(town->getChildByTag(TownScene::kThreadListTag), nullptr);
    ASSERT_TRUE(runUntil([&] { return !town->isZooming() && !town->isZoomedIn(); }, 10));
}

} // namespace
