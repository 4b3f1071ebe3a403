// The town scene: its children, panning within the bounds, pinch zoom, the animated
// zoom onto a board and back, tap routing, the event banner and the map button.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/Transition.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/Screenshot/CaptchaScreenshotButton.h"
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/TalkScene.h"
#include "TownTestSupport.h"
#include "Tools/Helpers.h"
#include "Tools/TGesture.h"
#include "Tools/Utility.h"
#include "input/TouchInjector.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "ss/SS5Player.h"
#include "ui/Button.h"

using towntest::kOwn;
using towntest::TownTest;

namespace {

// Runs the whole town scene against canned replies and checks it by position, scale, tags, queued
// commands and sounds. enterTown shows the scene, answers its town request and keeps the scene and
// its town layer for the test body; input then arrives as injected touches or as direct calls on
// the scene. Tests that need the talk drawer or a finished town also authenticate the area socket,
// and those that need avatars add them on the layer afterwards. Most timing rests on run and
// advance, which let town time pass before a result is read.
class TownSceneTest : public TownTest {
public:
    // Returns null when the scene could not be shown, so callers assert on the result before
    // touching layer. Both pointers are set anew on each successful call; anything a test took
    // from an earlier town must not be used after it.
    TownScene* enterTown(const json11::Json& town = towntest::cannedTown()) {
        townScene = showTownScene();
        if (townScene == nullptr) return nullptr;
        answerTown(town);
        frame();
        layer = townScene->getTownLayer();
        return townScene;
    }
    // Hands the scene a gesture that carries just a scale factor, with no touches behind it. This
    // lets a test put a pinch between a touch-down and a touch-up.
    void pinch(float factor) {
        TGesturePinch gesture;
        gesture.setScale(factor);
        townScene->onGesturePinch(&gesture);
    }
    TownScene* townScene = nullptr;
    TownLayer* layer = nullptr;
};

TEST_F(TownSceneTest, ChildrenWithTheirZOrdersAndTags) {
    ASSERT_NE(enterTown(), nullptr);
    struct Child {
        const char* what;
        int tag;
        int z;
    };
    // The tags are written as plain numbers, so a change to one of the scene's constants shows up
    // here.
    for (const Child& c : {Child{"menu", 18, 3}, Child{"review", 14, 14}, Child{"footer", 16, 15}, Child{"tap effect", 19, 22}}) {
        SCOPED_TRACE(c.what);
        vantor::Node* child = townScene->getChildByTag(c.tag);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->getLocalZOrder(), c.z);
    }
    EXPECT_EQ(layer->getParent(), townScene);
    EXPECT_EQ(layer->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(layer->getScale(), 0.6f);
    // The width is the unscaled one: at the starting scale of 0.6 the map covers 1200 points.
    EXPECT_EQ(townScene->getMapWidth(), 2000);
    EXPECT_NE(dynamic_cast<CoinLayer*>(townScene->getTopLayer()->getChildByTag(TownScene::kTopCoinTag)), nullptr);
    auto* mapButton = dynamic_cast<vantor::Button*>(townScene->getTopLayer()->getChildByName("MapButton"));
    ASSERT_NE(mapButton, nullptr);
    EXPECT_EQ(mapButton->getPosition(), vantor::Vec2(66, 1185));
    // The footer must be reachable both by name and by tag, and both ways must lead to the same
    // node.
    EXPECT_EQ(Utility::searchNodeByName(townScene, "FooterLayer"), townScene->getChildByTag(TownScene::kFooterTag));
}

// The lower bounds follow from the 2000-point map and a 720 by 1280 screen: 720 - 2000 * scale
// across and 1280 - 2000 * scale up and down. At 1.0 that gives -1280 and -720, at 1.37 it gives
// -2020 and -1460. The upper bound across is 0.
TEST_F(TownSceneTest, PanningStaysInsideTheBounds) {
    ASSERT_NE(enterTown(), nullptr);
    struct Case {
        float scale;
        vantor::Vec2 candidate, clamped;
    };
    const Case cases[] = {
        // At 0.6 the map is 1200 high, lower than the screen: the bounds cross and the
        // lower one (80) wins, whatever the candidate.
        {0.6f, vantor::Vec2(-100, 500), vantor::Vec2(-100, 80)},
        {0.6f, vantor::Vec2(-100, -900), vantor::Vec2(-100, 80)},
        {0.6f, vantor::Vec2(50, 0), vantor::Vec2(0, 80)},
        {0.6f, vantor::Vec2(-2000, 0), vantor::Vec2(-480, 80)},
        {1.0f, vantor::Vec2(-100, 500), vantor::Vec2(-100, 75)},
        {1.0f, vantor::Vec2(-1500, -900), vantor::Vec2(-1280, -720)},
        {1.37f, vantor::Vec2(-5000, -5000), vantor::Vec2(-2020, -1460)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The bounds depend on the layer's current scale, so it is set before the candidate is
        // checked.
        layer->setScale(c.scale);
        EXPECT_EQ(townScene->getCheckBoundaryPoint(c.candidate), c.clamped);
    }
    // A drag at 0.6 moves the map across and keeps it at 80 up and down.
    layer->setScale(0.6f);
    layer->setPosition(-200, 80);
    // Six steps of 10 points across and about 17 down each stay well below the 100-point jump
    // limit. The x moves from -200 to -260, while the 100 points downwards are clamped away.
    vantor::TouchInjector().drag(vantor::Vec2(400, 600), vantor::Vec2(340, 500), 6);
    EXPECT_EQ(layer->getPosition(), vantor::Vec2(-260, 80));
    // A single jump longer than 100 points does not pan.
    vantor::TouchInjector touches;
    touches.began(vantor::Vec2(400, 600));
    // 140 points in one move is over the limit, so the position from the drag before must remain.
    touches.moved(vantor::Vec2(400, 740));
    touches.ended(vantor::Vec2(400, 740));
    EXPECT_EQ(layer->getPosition(), vantor::Vec2(-260, 80));
}

// A pinch factor gives the direction, not the amount: 1.3 grows the map by just 1%.
TEST_F(TownSceneTest, PinchStepsAreSmallAndStayInTheZoomRange) {
    ASSERT_NE(enterTown(), nullptr);
    pinch(1.3f);
    EXPECT_NEAR(layer->getScale(), 0.6f * 1.01f, 1e-5);
    // At 1% a step, going from 0.606 to 2.0 takes about 120 pinches, so 400 keep pushing against
    // the limit and show that it holds.
    for (int i = 0; i < 400; ++i) pinch(2.0f);
    EXPECT_FLOAT_EQ(layer->getScale(), 2.0f);
    for (int i = 0; i < 400; ++i) pinch(0.1f);
    EXPECT_FLOAT_EQ(layer->getScale(), 0.6f);
    // The map's centre keeps its place on screen: the position moves by half the growth.
    layer->setPosition(-300, 0);
    layer->setScale(1.0f);
    // The map grows by 2000 * 0.1 = 200 points, so each coordinate drops by 100: -300 becomes -400
    // and 0 becomes -100.
    townScene->scale(1.1f);
    EXPECT_EQ(layer->getPosition(), vantor::Vec2(-400, -100));
}

// Each zoom step multiplies the scale by 1.02 up to 2.0. From 0.6, 60 steps reach about 1.97 and
// the 61st hits the limit, hence 61 recorded factors. Starting at 2.0 already, a single step is
// recorded.
TEST_F(TownSceneTest, ZoomOntoABoardAndBack) {
    struct Case {
        float from;
        int steps;
    };
    for (const Case& c : {Case{0.6f, 61}, Case{2.0f, 1}}) {
        SCOPED_TRACE(c.from);
        ASSERT_NE(enterTown(), nullptr);
        layer->setScale(c.from);
        vantor::TouchInjector().tap(vantor::Vec2(700, 300));  // the scale at touch-down
        const vantor::Vec2 board(1000, 1000);
        townScene->zoomIn(board);
        EXPECT_TRUE(townScene->isZooming());
        // Small frames of 0.01 s leave room for all 61 steps within the second.
        run(1.0f, 0.01f);
        EXPECT_FALSE(townScene->isZooming());
        EXPECT_TRUE(townScene->isZoomedIn());
        EXPECT_EQ(townScene->getZoomFactors().size(), c.steps);
        // The board point ends at (360, 200) on screen.
        const float s = layer->getScale();
        // A map point appears at point * scale + layer position. At scale 2.0 the layer therefore
        // ends near (-1640, -1800), with a point of tolerance for rounding.
        EXPECT_NEAR(board.x * s + layer->getPositionX(), 360, 1.0);
        EXPECT_NEAR(board.y * s + layer->getPositionY(), 200, 1.0);
        // Panning and taps do nothing while zoomed in.
        const vantor::Vec2 before = layer->getPosition();
        vantor::TouchInjector().drag(vantor::Vec2(400, 600), vantor::Vec2(340, 500), 6);
        EXPECT_EQ(layer->getPosition(), before);
        townScene->resetZoom();
        run(1.0f, 0.01f);
        EXPECT_FALSE(townScene->isZooming());
        EXPECT_FALSE(townScene->isZoomedIn());
        if (c.steps == 1) {
            EXPECT_EQ(layer->getPosition(), before) << "a one-step zoom-out only clears the flags";
        } else {
            // The zoom-in stopped at 2.0; the replay undoes the steps from the last back to
            // the second, 60 of the 61.
            EXPECT_NEAR(layer->getScale(), 2.0 / std::pow(1.02, 60), 1e-3) << "index 0 is not replayed";
        }
    }
}

// One tap is offered to the board, then to a player, then to the walk. Walks are told apart by the
// queued "move" command, whose third number is the target point. setLastMoveTap(0) before a tap
// lifts the 0.5 s guard; without it a tap could be ignored for coming too soon, and a check for
// "no command" would pass for the wrong reason.
TEST_F(TownSceneTest, TapsTryABoardThenAPlayerThenAWalk) {
    ASSERT_NE(enterTown(), nullptr);
    authenticate(areaClient());
    run(0.2f);
    auto* talk = dynamic_cast<TalkScene*>(townScene->getChildByTag(TownLayer::kTalkSceneTag));
    ASSERT_NE(talk, nullptr);
    std::vector<int> tapped;
    // Records the user of each opened player, so the test can check who was tapped and how often.
    talk->userTapCallback = [&tapped](int user) { tapped.push_back(user); };
    layer->addModelCallback(kOwn, "me", 1);
    run(0.2f);
    // The queue may already hold commands from entering the town, so later checks count from here.
    const size_t queued = layer->getOutgoingCommands().size();

    // A tap on point 3 walks; a second one within 0.5 s starts nothing.
    townScene->setLastMoveTap(0);
    // The tap needs a place on screen, so the map point is converted at the layer's current scale
    // and position.
    const vantor::Vec2 point3 = layer->getImagePosition(layer->getIndexPoint(3));
    vantor::TouchInjector().tap(point3);
    ASSERT_EQ(layer->getOutgoingCommands().size(), queued + 1);
    EXPECT_EQ(layer->getOutgoingCommands().back(), "move:12345,2,3,1");
    vantor::TouchInjector().tap(layer->getImagePosition(layer->getIndexPoint(2)));
    EXPECT_EQ(layer->getOutgoingCommands().size(), queued + 1);
    // A drag of more than 20 points is no tap.
    townScene->setLastMoveTap(0);
    // The 30-point drag starts on a walkable point, so its length is what rules out the walk.
    vantor::TouchInjector().drag(point3, point3 + vantor::Vec2(0, -30), 3);
    EXPECT_EQ(layer->getOutgoingCommands().size(), queued + 1);
    // A pinch between touch-down and touch-up makes no tap.
    townScene->setLastMoveTap(0);
    vantor::TouchInjector touches;
    const vantor::Vec2 p2 = layer->getImagePosition(layer->getIndexPoint(2));
    // Down and up happen at the same spot; without the pinch between them this would be a tap that
    // walks to point 2.
    touches.began(p2);
    pinch(1.3f);
    touches.ended(p2);
    EXPECT_EQ(layer->getOutgoingCommands().size(), queued + 1);
    EXPECT_TRUE(tapped.empty());

    // The board comes first: a tap on it walks to one of its points ("2,3", flag 1) and ends
    // there. The board's picture gives it its size; the canned one has none.
    vantor::Sprite* board = layer->getThreadPointSprites().at(0);
    board->setContentSize(vantor::Size(120, 120));
    townScene->setLastMoveTap(0);
    vantor::TouchInjector().tap(layer->getImagePosition(board->getPosition()));
    ASSERT_EQ(layer->getOutgoingCommands().size(), queued + 2) << "the board walks, nothing else does";
    const std::string toBoard = layer->getOutgoingCommands().back();
    // Either of the board's points is a valid target, and the test does not fix which one is
    // picked.
    EXPECT_TRUE(toBoard == "move:12345,2,2,1" || toBoard == "move:12345,2,3,1") << toBoard;
    EXPECT_TRUE(tapped.empty()) << "a board tap asks for no player";

    // Then a player: another player's figure (its box stands above its point) goes to the
    // talk drawer's user callback; above the point's own tap box it walks nowhere.
    constexpr int kOther = 777;
    layer->addModelCallback(kOther, "other", 0);
    run(0.2f);
    ASSERT_NE(layer->getModel(kOther), nullptr);
    const size_t sent = layer->getOutgoingCommands().size();  // the frames sent the queue
    const vantor::Vec2 point0 = layer->getImagePosition(layer->getIndexPoint(0));
    townScene->setLastMoveTap(0);
    // 45 points up lies inside the figure's box but outside the tap box of point 0, so only the
    // player step can react.
    vantor::TouchInjector().tap(point0 + vantor::Vec2(0, 45));
    EXPECT_EQ(tapped, std::vector<int>{kOther});
    EXPECT_EQ(layer->getOutgoingCommands().size(), sent);
    // And the walk still follows the player: a tap on the point under the figure opens the
    // player and walks there.
    townScene->setLastMoveTap(0);
    vantor::TouchInjector().tap(point0);
    // The list still holds the first tap on this player, so the second makes two entries.
    EXPECT_EQ(tapped, (std::vector<int>{kOther, kOther}));
    ASSERT_EQ(layer->getOutgoingCommands().size(), sent + 1);
    EXPECT_EQ(layer->getOutgoingCommands().back(), "move:12345,2,0,1");
    // The own figure is no player to open.
    townScene->setLastMoveTap(0);
    // The own avatar may have left its start point by now, so the place comes from its model,
    // raised by the same 45 points that hit the other player.
    vantor::TouchInjector().tap(layer->convertFromMesh2DToLayer(layer->getModel(kOwn)->getNowPoint()) + vantor::Vec2(0, 45));
    EXPECT_EQ(tapped.size(), 2u);
}

// When the avatar's point is anywhere in the board's index list, the tap opens the thread list
// without a walk. "3,1" shows that the position in the list does not matter; with "3" alone the
// avatar has to walk to point 3 first.
TEST_F(TownSceneTest, ABoardUnderTheOwnAvatarOpensAtOnce) {
    // The own avatar stands on point 1, the town's start point.
    struct Case {
        const char* indexList;
        bool opensAtOnce;
        const char* sent;  // the move the tap asks for, when it does not open
    };
    for (const Case& c : {Case{"1", true, ""}, Case{"3,1", true, ""}, Case{"3", false, "move:12345,2,3,1"}}) {
        SCOPED_TRACE(c.indexList);
        // Copies the canned board and changes only its points, so the cases differ in nothing
        // else.
        json11::Json::object board = towntest::cannedTown()["town_thread_list"]["0"].object_items();
        board["index_list"] = c.indexList;
        ASSERT_NE(enterTown(towntest::townWith({{"town_thread_list", json11::Json::object{{"0", board}}}})), nullptr);
        run(0.2f);
        layer->addModelCallback(kOwn, "me", 1);
        run(0.2f);
        vantor::Sprite* sprite = layer->getThreadPointSprites().at(0);
        sprite->setContentSize(vantor::Size(120, 120));  // the board picture is not among the test's files
        const size_t queued = layer->getOutgoingCommands().size();
        townScene->setLastMoveTap(0);
        vantor::TouchInjector().tap(layer->getImagePosition(sprite->getPosition()));
        auto* list = dynamic_cast<ThreadListLayer*>(townScene->getChildByTag(TownScene::kThreadListTag));
        if (c.opensAtOnce) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->getCategorySubId(), 11);
            // Opening must leave no trace of a walk: neither a command in the queue nor a marker
            // on the map.
            EXPECT_EQ(layer->getOutgoingCommands().size(), queued) << "no walk of one point";
            EXPECT_EQ(layer->getDestinationMarker(), nullptr);
        } else {
            EXPECT_EQ(list, nullptr);
            ASSERT_EQ(layer->getOutgoingCommands().size(), queued + 1);
            EXPECT_EQ(layer->getOutgoingCommands().back(), c.sent);
        }
    }
}

// Notices are put in a queue of the layer and delivered together later, so a notice raised during
// a draw does not open screens in the middle of it.
TEST_F(TownSceneTest, ArrivalNoticesRunAHundredthOfASecondLaterWithoutAnAction) {
    ASSERT_NE(enterTown(), nullptr);
    run(0.5f);
    layer->addModelCallback(kOwn, "me", 1);
    run(0.2f);
    // The layer may have actions running already, so the check compares against this number and
    // not zero.
    const size_t actions = layer->getNumberOfRunningActions();
    // A crowd passing points (the non-player characters' notices carry user 0), then the own
    // avatar reaching point 2 of the board: all queued from within a draw.
    for (int i = 0; i < 200; ++i) layer->noticeMoveModel(0, i % 4);
    // Passing the point and reaching it are separate notices. With the 200 of the crowd they make
    // the 202 that must be pending.
    layer->noticeMoveModel(kOwn, 2);
    layer->noticeGoalModel(kOwn, 2);
    EXPECT_EQ(layer->getNumberOfRunningActions(), actions) << "no action per notice";
    EXPECT_EQ(layer->getPendingNoticeCount(), 202u);
    EXPECT_EQ(townScene->getChildByTag(TownScene::kThreadListTag), nullptr) << "not at once";
    // 0.005 s is half the delay, so nothing may be delivered yet; the next advance brings the
    // total to 0.015 s and past it.
    advance(0.005f, 0.005f);
    EXPECT_EQ(townScene->getChildByTag(TownScene::kThreadListTag), nullptr) << "not before 0.01 s";
    advance(0.01f, 0.005f);
    // One pass empties the whole queue, however many notices are in it.
    EXPECT_EQ(layer->getPendingNoticeCount(), 0u);
    auto* list = dynamic_cast<ThreadListLayer*>(townScene->getChildByTag(TownScene::kThreadListTag));
    ASSERT_NE(list, nullptr) << "the goal on the board opened it";
    EXPECT_EQ(list->getCategorySubId(), 11);
}

// Before the area socket is authenticated and the town finished, the button clicks but the scene
// stays. Afterwards a tap closes the socket, clears the players and fades to the map of all towns.
TEST_F(TownSceneTest, TheMapButtonLeavesOnlyOnceTheTownIsBuilt) {
    ASSERT_NE(enterTown(), nullptr);
    auto* mapButton = dynamic_cast<vantor::Button*>(townScene->getTopLayer()->getChildByName("MapButton"));
    ASSERT_NE(mapButton, nullptr);
    clearSounds();
    tap(mapButton);
    frame();
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(Utility::searchNodeByName(director()->getRunningScene(), "TownScene"), townScene);
    vantor::SocketIOClient* area = areaClient();
    authenticate(area);
    run(0.2f);
    ASSERT_TRUE(townScene->getIsCreateFinish());
    // Puts a player on the layer, so that the empty list after the tap shows a real clean-up.
    layer->addModelCallback(7, "seven", 0);
    tap(mapButton);
    // The clean-up happens within the tap itself. These checks read the scene and its layer, so
    // they stand before the frames that run the transition and replace the scene.
    EXPECT_TRUE(sio->closed(area));
    EXPECT_EQ(layer->getPlayerModels().size(), 0);
    EXPECT_EQ(townScene->getChildByTag(TownScene::kTapEffectTag), nullptr);
    frame();
    EXPECT_NE(dynamic_cast<vantor::TransitionFade*>(director()->getRunningScene()), nullptr);
    run(1.2f);
    EXPECT_NE(Utility::searchNodeByName(director()->getRunningScene(), "AllTownScene"), nullptr);
}

TEST_F(TownSceneTest, TheEventBannerSlidesInOnceAndRetitles) {
    ASSERT_NE(enterTown(), nullptr);
    // Hiding with no banner up must do nothing and must not create one.
    townScene->hideEventInfo(0);
    EXPECT_EQ(townScene->getBanner(), nullptr);
    townScene->showEventInfo("宝探し", "12/31 23:59");
    vantor::Sprite* banner = townScene->getBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(townScene->isBoardMove());
    run(1.2f);
    EXPECT_EQ(banner->getPosition(), vantor::Vec2(360, 1238));
    // The layer with the coins and the map button moves down by 80 points to make room for the
    // banner, and returns to 0 once it is gone.
    EXPECT_EQ(townScene->getTopLayer()->getPosition(), vantor::Vec2(0, -80));
    // With a banner already up, the call keeps the same sprite in place and changes only its
    // title, tag 1; the date label, tag 2, still shows the first text.
    townScene->showEventInfo("写真", "1/1");
    run(1.2f);
    EXPECT_EQ(banner->getPosition(), vantor::Vec2(360, 1238));
    EXPECT_EQ(dynamic_cast<vantor::Label*>(banner->getChildByTag(1))->getString(), "写真");
    EXPECT_EQ(dynamic_cast<vantor::Label*>(banner->getChildByTag(2))->getString(), "12/31 23:59");
    townScene->hideEventInfo(0.2f);
    run(1.0f);
    EXPECT_EQ(townScene->getBanner(), nullptr);
    EXPECT_FALSE(townScene->isBoardMove());
    EXPECT_EQ(townScene->getTopLayer()->getPosition(), vantor::Vec2(0, 0));
}

TEST_F(TownSceneTest, ChildScreensOpenOnce) {
    ASSERT_NE(enterTown(), nullptr);
    townScene->addChildThreadListLayer(11, "広場");
    // A thread list is already open, so this call is ignored and category 11 stays.
    townScene->addChildThreadListLayer(12, "other");
    auto* list = dynamic_cast<ThreadListLayer*>(townScene->getChildByTag(TownScene::kThreadListTag));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCategorySubId(), 11);
    // The canned town brings two blocked entries; this third one shows that the reply screen gets
    // the layer's current list.
    layer->addNgUser(9);
    townScene->addChildThreadReplyLayer("345");
    auto* detail = dynamic_cast<ThreadReplyLayer*>(townScene->getChildByTag(TownScene::kThreadReplyTag));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getThreadId(), "345");
    EXPECT_EQ(detail->getNgUserIds().size(), 3);
    EXPECT_NE(townScene->getChildByTag(TownScene::kThreadBackTag), nullptr);
    // Finish takes the back node away at once, while the reply screen itself is gone only after
    // some time, here within 0.5 s.
    detail->Finish();
    EXPECT_EQ(townScene->getChildByTag(TownScene::kThreadBackTag), nullptr);
    run(0.5f);
    EXPECT_EQ(townScene->getChildByTag(TownScene::kThreadReplyTag), nullptr);
}

// The reply offers a bonus in both cases, so the saved flags alone decide. They are stored before
// the town is entered, because the choice is made as the reply is handled.
TEST_F(TownSceneTest, ALoginBonusComesOnlyWhenNoExplanationIsDue) {
    struct Case {
        bool explanationSeen;
        bool bonus;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.explanationSeen);
        SaveData::saveInt("tutirial_explnation2", c.explanationSeen ? 1 : 0);
        SaveData::saveInt("tutorial_explanation_all_finish", c.explanationSeen ? 1 : 0);
        ASSERT_NE(enterTown(towntest::townWith({{"login_bonus", json11::Json::object{{"is_login_bonus", true}}}})), nullptr);
        EXPECT_EQ(Utility::searchNodeByName(townScene, "LoginBonusLayer") != nullptr, c.bonus);
    }
}

TEST_F(TownSceneTest, ASecondTownReplyReplacesWhatTheFirstBuilt) {
    const json11::Json town = towntest::townWith({{"login_bonus", json11::Json::object{{"is_login_bonus", true}}}});
    ASSERT_NE(enterTown(town), nullptr);
    // Asks for the town again on the same layer, so the second reply meets everything the first
    // one built.
    layer->getTownDataRequest();
    answerTown(town);
    run(0.5f);
    // Counts nodes on the layer, not entries in its lists: a node dropped from a list but never
    // removed from the layer would otherwise go unseen.
    auto children = [this](const std::function<bool(vantor::Node*)>& kind) {
        int n = 0;
        for (vantor::Node* child : layer->getChildren())
            if (kind(child)) ++n;
        return n;
    };
    EXPECT_EQ(layer->getAnimationPlayers().size(), 1);
    EXPECT_EQ(children([](vantor::Node* n) { return dynamic_cast<ss::Player*>(n) != nullptr; }), 1);
    ASSERT_EQ(layer->getThreadPointSprites().size(), 1);
    // Board sprites are recognised by their z-order, which works as long as no other child of the
    // layer shares it.
    EXPECT_EQ(children([this](vantor::Node* n) { return n->getLocalZOrder() == layer->getThreadPointSprites().at(0)->getLocalZOrder(); }), 1)
        << "one board sprite on the layer";
    EXPECT_EQ(children([](vantor::Node* n) { return n->getName() == "bg"; }), 1);
    const QelVector<int> ngUsers = layer->getNgUserList();
    // One reply carries user 77 twice and both entries are kept. Appending the second reply to the
    // first would give four.
    EXPECT_EQ(std::vector<int>(ngUsers.begin(), ngUsers.end()), (std::vector<int>{77, 77}));
    int bonuses = 0;
    for (vantor::Node* child : townScene->getChildren())
        if (child->getName() == "LoginBonusLayer") ++bonuses;
    EXPECT_EQ(bonuses, 1);
}

TEST_F(TownSceneTest, TheCameraKeepsOnlyTheTownAndShowsEverythingAgainOnceSaved) {
    ASSERT_NE(enterTown(), nullptr);
    auto* menu = dynamic_cast<TownMenuLayer*>(townScene->getChildByTag(TownScene::kMenuTag));
    ASSERT_NE(menu, nullptr);
    auto* camera = dynamic_cast<CaptchaScreenshotButton*>(menu->getStrip()->getChildByName("CaptchaScreenshotButton"));
    ASSERT_NE(camera, nullptr);
    QelVector<vantor::Node*> kept;
    kept.insert(layer);
    // Hides the scene's parts except those in the kept list and returns what it hid. That result
    // is what restoreInvisibleObjects needs to show them again.
    const QelVector<vantor::Node*> hidden = CaptchaScreenshotButton::invisibleDesuseObjects(townScene, kept);
    EXPECT_FALSE(hidden.find(layer));
    EXPECT_TRUE(hidden.find(menu));
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(menu->isVisible());
    CaptchaScreenshotButton::restoreInvisibleObjects(hidden);
    EXPECT_TRUE(menu->isVisible());

    // A tap saves "screenShot.png" and shows the hidden parts again afterwards.
    menu->changeMenuMove();
    // The strip has to finish its 0.15 s slide before the camera button on it is tapped.
    run(0.3f);
    clearSounds();
    tap(camera);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    EXPECT_FALSE(townScene->getChildByTag(TownScene::kFooterTag)->isVisible()) << "hidden while the capture is saved";
    // The parts return only after the capture is saved, so some time must pass before the footer
    // and the file are checked.
    run(0.1f);
    EXPECT_TRUE(townScene->getChildByTag(TownScene::kFooterTag)->isVisible());
    EXPECT_TRUE(vantor::FileUtils::instance().isFileExist(writable() + CaptchaScreenshotButton::kFileName));
}

} // namespace
