// The town against the development server, end to end: the town data of town 1, both
// sockets opened at its addresses, the talk drawer once the area socket is in, the own
// avatar made only from the server's answers, and a tap on a point walking it through the
// relay. With the art set's downloads in place the scene is drawn on Mesa's GLES2 and
// saved under the build tree as tests/town/screens/town_devserver.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "AvatarFixture.h"
#include "DevServer.h"
#include "TownDevServerFixture.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/MainThreadQueue.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "graphics/DrawProfileVantor.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "network/HttpClient.h"
#include "network/SocketIO.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/KeyValueStore.h"
#include "renderer/Renderer.h"
#include "text/Fonts.h"

namespace fs = std::filesystem;

namespace {

using town_devserver::seedUser;

class TownDevServerTest : public town_devserver::TownDevServerFixture {
public:
    TownDevServerTest() : TownDevServerFixture("town") {}
};

TEST_F(TownDevServerTest, EnterWalkAndSeeTheRelayAtWork) {
    TownScene* town = startTown();
    ASSERT_NE(town, nullptr);
    TownLayer* layer = town->getTownLayer();
    ASSERT_NE(layer, nullptr);

    // The town data: the map, the channel the server chose, both sockets at its addresses.
    ASSERT_TRUE(runUntil([&] { return layer->getPoints().size() > 0; })) << "no town data";
    EXPECT_GE(SaveData::loadInt("channel_no"), 1);
    const std::string areaUrl = layer->getTownData()["socket_area_uri"].string_value();
    EXPECT_EQ(areaUrl, base + "area/1/" + std::to_string(SaveData::loadInt("channel_no")));
    // The area socket authenticates, the drawer comes, the map button may leave.
    ASSERT_TRUE(runUntil([&] { return town->getIsCreateFinish(); })) << "no talk drawer";
    // The first entry of the day brings the login bonus, which holds every touch.
    closeLoginBonus(town);
    // The own avatar exists only once the server has echoed "enter:" and answered the look.
    ASSERT_TRUE(runUntil([&] { return layer->getOwnModel() != nullptr; })) << "the own avatar never came";
    Mesh2DAppModel* me = layer->getOwnModel();
    EXPECT_EQ(me->getNowIndex(), layer->getStartIndex());
    EXPECT_EQ(me->getUserName(), seedUser(0)["user_name"].string_value());

    // The store-review prompt, which the server may open over the town (it swallows every
    // touch while it is open), is put away.
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); })) << "requests still queued";
    town->removeChildByTag(TownScene::kReviewTag);
    // The art set's map covers all the ground the scene pans over: a smaller picture leaves
    // a black band along the top of the view.
    if (haveArt) {
        ASSERT_NE(layer->getBackgroundSprite(), nullptr);
        const vantor::Size picture = layer->getBackgroundSprite()->getContentSize();
        EXPECT_EQ(picture.width, town->getMapWidth());
        EXPECT_EQ(picture.height, town->getMapHeight());
    }
    // The map as the player sees it, saved under the build tree.
    if (haveArt) saveScreen("tests/town/screens/town_devserver.png", 1.0);

    // A tap on a neighbouring point walks the own avatar once the move comes back.
    int goal = -1;
    for (const auto& c : layer->getConnectionIndexList()) {
        if (c.first == layer->getStartIndex()) goal = c.second;
        if (c.second == layer->getStartIndex()) goal = c.first;
        if (goal >= 0) break;
    }
    ASSERT_GE(goal, 0);
    town->setLastMoveTap(0);
    vantor::TouchInjector().tap(layer->getImagePosition(layer->getIndexPoint(goal)));
    ASSERT_TRUE(runUntil([&] { return me->isMoving() || me->getNowIndex() == goal; })) << "the move never came back";
    ASSERT_TRUE(runUntil([&] { return !me->isMoving() && me->getNowIndex() == goal; })) << "the walk did not end at the goal";
    // Arriving at a point of a board opens that board's thread list.
    bool onBoard = false;
    const json11::Json& boards = layer->getTownData()["town_thread_list"];
    for (const auto& [key, board] : boards.object_items()) {
        for (const std::string& p : split(board["index_list"].string_value(), ","))
            if (p == std::to_string(goal)) onBoard = true;
    }
    runFor(0.5);
    EXPECT_EQ(town->getChildByTag(TownScene::kThreadListTag) != nullptr, onBoard) << "goal " << goal;
}

} // namespace
