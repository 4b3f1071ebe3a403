// The fixture of the end-to-end tests that enter town 1 of the development server as its first
// seeded player (or another one) with an offscreen GL view: the engine, sockets and request
// layers set up and torn down around each case, the art set copied into the writable folder
// when it is built. The first town entry of the player's day brings the login bonus over the
// town; closeLoginBonus puts it away.
#pragma once

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "2d/Label.h"
#include "2d/Menu.h"
#include "ui/Button.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "AvatarFixture.h"
#include "DevServer.h"
#include "GameWaits.h"
#include "SeedData.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListScrollLayer.h"
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/MainThreadQueue.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "graphics/DrawProfileVantor.h"
#include "image/TextureCache.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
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

namespace town_devserver {

namespace fs = std::filesystem;

using qm::test::seedUser;

/// The seeded name of a town of the server ("towns.json"), "" when it has none.
inline std::string seedTownName(int town) {
    return qm::test::seedFile("towns.json")["towns"][std::to_string(town)]["name"].string_value();
}

class TownDevServerFixture : public ::testing::Test {
public:
    explicit TownDevServerFixture(const char* viewName, int userIndex = 0) : viewName(viewName), userIndex(userIndex) {}
    void SetUp() override {
        base = qm::test::devServerUrl();
        ASSERT_FALSE(base.empty()) << "the devserver fixture is not up";
        vantor::Renderer::instance().reset();
        view = vantor::RefPtr<vantor::GLView>(vantor::GLView::createOffscreen(viewName, vantor::Size(360, 640)));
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
        const json11::Json user = seedUser(userIndex);
        own = user["user_master_id"].int_value();
        SaveData::saveString("user_master_id", std::to_string(own));
        SaveData::saveString("password", user["password"].string_value());
        storeTown(1);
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

    /// Stores the town to enter as the town map does: its id and its name, which titles the
    /// area chat.
    static void storeTown(int town) {
        SaveData::saveInt("town_id", town);
        SaveData::saveString("town_name", seedTownName(town));
    }

    /// Frames of 20 ms of game time until pred holds: at most `seconds` of game time while
    /// nothing is under way at the server, and while something is (a request, a socket open),
    /// until the server stalls for minutes.
    bool runUntil(const std::function<bool()>& pred, double seconds = 60) {
        return qm::test::runGameUntil(pred, seconds, kFrame);
    }
    /// Exactly `seconds` of game time.
    void runFor(double seconds) { qm::test::runGameFor(seconds, kFrame); }

    /// Saves what the view shows as QM_BINARY_DIR/<relative> (nothing without a GL view),
    /// after `settle` seconds of frames for pictures still on their way.
    void saveScreen(const std::string& relative, double settle = 0) {
        if (!view) return;
        if (settle > 0) runFor(settle);
        const std::string out = std::string(std::getenv("QM_BINARY_DIR")) + "/" + relative;
        const qm::test::Capture shot = qm::test::captureScreen(out, kFrame);
        ASSERT_TRUE(shot.answered) << out << " was never captured";
        EXPECT_TRUE(shot.saved) << shot.path;
    }

    /// The town scene run by the director after its first frame; null when it holds none.
    static TownScene* startTown() {
        vantor::Scene* s = TownScene::createScene();
        vantor::Director::getInstance()->runWithScene(s);
        vantor::Director::getInstance()->mainLoop(kFrame);
        return dynamic_cast<TownScene*>(Utility::searchNodeByName(s, "TownScene"));
    }
    /// The town as a player finds it once it settled: the area socket in and the drawer
    /// made, the own avatar standing, no request queued, the review prompt put away and the
    /// day's login bonus (when the town data brings one) closed. Null when there is no town.
    TownScene* enterTown() {
        TownScene* town = startTown();
        if (town == nullptr) return nullptr;
        TownLayer* layer = town->getTownLayer();
        EXPECT_TRUE(runUntil([&] { return town->getIsCreateFinish(); })) << "the area socket never came in";
        EXPECT_TRUE(runUntil([&] { return layer->getOwnModel() != nullptr; })) << "the own avatar never came";
        EXPECT_TRUE(runUntil(idle)) << "requests still queued";
        town->removeChildByTag(TownScene::kReviewTag);
        if (layer->getTownData()["login_bonus"]["is_login_bonus"].bool_value()) {
            EXPECT_TRUE(runUntil([&] { return Utility::searchNodeByName(town, "LoginBonusLayer") != nullptr; }, 20))
                << "the day's login bonus never opened";
            EXPECT_TRUE(closeLoginBonus(town)) << "the login bonus stayed";
        }
        return town;
    }

    /// Once the town data is in: when the login bonus came, waits for today's reward popup,
    /// confirms it and closes the bonus. True when there was a bonus to close.
    bool closeLoginBonus(TownScene* town) {
        auto* bonus = dynamic_cast<LoginBonusLayer*>(Utility::searchNodeByName(town, "LoginBonusLayer"));
        if (bonus == nullptr) return false;
        auto* page = dynamic_cast<LoginBonusRewardListLayer*>(bonus->getPage(0));
        LoginBonusRewardListScrollLayer* grid = page != nullptr ? page->getScrollLayer() : nullptr;
        auto rewardPopup = [grid] {
            return grid == nullptr ? nullptr
                                   : dynamic_cast<PopupRewardLayer*>(grid->getChildByTag(LoginBonusRewardListScrollLayer::kRewardPopupTag));
        };
        if (rewardPopup() != nullptr) {
            EXPECT_TRUE(runUntil([&] { return rewardPopup()->getContentLayer()->getScale() == 1.f; }, 60)) << "the reward never opened";
            vantor::TouchInjector().tap(centreOf(rewardPopup()->getOkMenu()->getChildren().front()));
            EXPECT_TRUE(runUntil([&] { return rewardPopup() == nullptr; }, 5)) << "the reward popup stayed";
        }
        vantor::TouchInjector().tap(centreOf(bonus->getCloseButton()));
        return runUntil([&] { return Utility::searchNodeByName(town, "LoginBonusLayer") == nullptr; }, 5);
    }
    /// The world centre of a node's content box.
    static vantor::Vec2 centreOf(vantor::Node* node) {
        const vantor::Size s = node->getContentSize();
        return node->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2));
    }

    /// Drags the talk drawer up by its handle.
    static void dragDrawerUp(TalkScene* talk) {
        vantor::Node* grip = talk->getHandle();
        const vantor::Vec2 handle = grip->convertToWorldSpace(vantor::Vec2(grip->getContentSize().width / 2, 65));
        vantor::TouchInjector().drag(handle, handle + vantor::Vec2(0, 1000), 10);
    }
    static void tap(vantor::Node* node) { vantor::TouchInjector().tap(centreOf(node)); }
    /// True while no request waits in the queue.
    static bool idle() { return HttpConnectNew::getRequestList().empty(); }
    /// The children of parent that are T, in their order.
    template <class T>
    static std::vector<T*> childrenOf(vantor::Node* parent) {
        std::vector<T*> out;
        for (vantor::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    /// Game seconds per frame.
    static constexpr float kFrame = 0.02f;

    const char* viewName;
    int userIndex = 0;
    std::string base;
    int own = 0;
    bool haveArt = false;
    vantor::RefPtr<vantor::GLView> view;
    std::unique_ptr<avatar_fixture::AvatarEnvironment> env;
};

}  // namespace town_devserver
