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

json11::Json seedUser(int index) {
    std::ifstream in(qm::test::devServerDataDir() + "/users.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string err;
    return json11::Json::parse(text.str(), err)["users"][index];
}

class TownDevServerTest : public ::testing::Test {
public:
    void SetUp() override {
        base = qm::test::devServerUrl();
        ASSERT_FALSE(base.empty()) << "the devserver fixture is not up";
        vantor::Renderer::instance().reset();
        view = vantor::RefPtr<vantor::GLView>(vantor::GLView::createOffscreen("town", vantor::Size(360, 640)));
        vantor::AutoreleasePool::instance().drain();
        if (view) {
            mesh2d::DrawParam_OpenGLES2::contextLost_notForClientCall();
            mesh2d::DrawProfileVantor::reset_notForClientCall();
        }
        env = std::make_unique<avatar_fixture::AvatarEnvironment>();
        vantor::Director::getInstance()->setFrameSize(360, 640);
        vantor::Renderer::instance().setDesignSize(vantor::Size(720, 1280));
        vantor::KeyValueStore::instance().reopen();
        vantor::MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
        vantor::AudioEngine::instance().reset();
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
        if (const char* art = std::getenv("QM_ARTSET_DIR"); art != nullptr && fs::is_directory(art)) {
            const fs::path resources = env->writable() + "Resources/";
            fs::create_directories(resources);
            fs::copy(art, resources, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            haveArt = true;
        }
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        HttpConnect::reset();
        vantor::SocketIO::destroyInstance();
        HostManager::resetInstance();
        HostManager::getInstance()->setHostName(base);
        const json11::Json user = seedUser(0);
        own = user["user_master_id"].int_value();
        SaveData::saveString("user_master_id", std::to_string(own));
        SaveData::saveString("password", user["password"].string_value());
        SaveData::saveInt("town_id", 1);
        SaveData::saveInt("channel_no", 0);
        for (int i = 1; i <= 4; ++i) SaveData::saveInt(("tutirial_explnation" + std::to_string(i)).c_str(), 1);
        SaveData::saveInt("tutorial_explanation_all_finish", 1);
    }
    void TearDown() override {
        vantor::Director::resetInstance();
        TalkSocket::resetInstance();
        TalkSocketArea::resetInstance();
        vantor::SocketIO::destroyInstance();
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        HttpConnect::reset();
        HostManager::resetInstance();
        vantor::AutoreleasePool::instance().drain();
        env.reset();
        if (view) {
            mesh2d::DrawParam_OpenGLES2::disposeShader();
            mesh2d::DrawParam_OpenGLES2::contextLost_notForClientCall();
        }
        view.reset();
        vantor::AutoreleasePool::instance().drain();
        vantor::Renderer::instance().reset();
    }

    /// Frames of 20 ms (and as much real time) until pred holds, at most `seconds` (the
    /// machine the suite runs on may be busy with much else).
    bool runUntil(const std::function<bool()>& pred, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            vantor::Director::getInstance()->mainLoop(0.02f);
        }
        return true;
    }
    void runFor(double seconds) {
        runUntil([] { return false; }, seconds);
    }

    std::string base;
    int own = 0;
    bool haveArt = false;
    vantor::RefPtr<vantor::GLView> view;
    std::unique_ptr<avatar_fixture::AvatarEnvironment> env;
};

TEST_F(TownDevServerTest, EnterWalkAndSeeTheRelayAtWork) {
    vantor::Scene* s = TownScene::createScene();
    vantor::Director::getInstance()->runWithScene(s);
    vantor::Director::getInstance()->mainLoop(0.02f);
    auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(s, "TownScene"));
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
    runFor(1.0);
    if (haveArt && view) {
        bool saved = false;
        std::string path;
        const std::string out = std::string(std::getenv("QM_BINARY_DIR")) + "/tests/town/screens/town_devserver.png";
        vantor::utils::captureScreen(
            [&](bool ok, const std::string& full) {
                saved = ok;
                path = full;
            },
            out);
        ASSERT_TRUE(runUntil([&] { return !path.empty(); }, 20));
        EXPECT_TRUE(saved) << path;
    }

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
