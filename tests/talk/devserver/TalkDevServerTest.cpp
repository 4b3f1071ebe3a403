// The talk drawer against the development server, end to end: the drawer comes once the
// area socket of town 1 is in and opens by a drag on its handle; a thumbnail, a seeded
// picture and a link preview are fetched once each through the queue and then come from
// the caches. With the art set's downloads in place the opened drawer is drawn on Mesa's
// GLES2 and saved under the build tree as tests/talk/screens/talk_devserver.png.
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

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "AvatarFixture.h"
#include "DevServer.h"
#include "../../town/devserver/TownDevServerFixture.h"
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

namespace fs = std::filesystem;

namespace {

using town_devserver::seedUser;

class TalkDevServerTest : public town_devserver::TownDevServerFixture {
public:
    TalkDevServerTest() : TownDevServerFixture("talk") {}
};

TEST_F(TalkDevServerTest, TheDrawerOpensByADragAndMediaComeOnceThenFromTheCaches) {
    vantor::Scene* s = TownScene::createScene();
    vantor::Director::getInstance()->runWithScene(s);
    vantor::Director::getInstance()->mainLoop(0.02f);
    auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(s, "TownScene"));
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(runUntil([&] { return TalkSocketArea::getInstance() != nullptr && TalkSocketArea::getInstance()->isAuthenticated(); }))
        << "the area socket never authenticated";
    ASSERT_TRUE(runUntil([&] { return town->getIsCreateFinish(); })) << "no talk drawer";
    // The first entry of the day brings the login bonus, which holds every touch.
    closeLoginBonus(town);
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(s, "TalkScene"));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->getParent(), town);
    EXPECT_EQ(talk->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -1124);
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); })) << "requests still queued";
    town->removeChildByTag(TownScene::kReviewTag);

    // Dragged up by its handle.
    // (Its lower part lies under the footer's buttons.)
    const vantor::Vec2 handle = talk->getHandle()->convertToWorldSpace(vantor::Vec2(talk->getHandle()->getContentSize().width / 2, 65));
    vantor::TouchInjector().drag(handle, handle + vantor::Vec2(0, 1000), 10);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -124);

    // Each medium once through the queue, then from the caches.
    // The requests queued for a server path (other screens of the town ask for their own).
    auto asked = [](const std::string& path) {
        int n = 0;
        for (HttpConnectNew::Request* r : HttpConnectNew::getRequestList()) n += r->getUrl().find(path) != std::string::npos;
        return n;
    };
    struct Medium {
        const char* name;
        std::string path;
        std::string key;
        std::function<void(vantor::Sprite*)> fetch;
    };
    const int other = seedUser(1)["user_master_id"].int_value();
    const std::vector<Medium> media = {
        {"thumbnail", "town/compose_avatar.php", MediaTextureKey::avatar(other), [other](vantor::Sprite* sp) { TalkScene::getThumbnailRequest(sp, other); }},
        {"picture", "upload/get_image_by_upload_image_reference_id.php", MediaTextureKey::uploadImage("1"),
         [](vantor::Sprite* sp) { TalkScene::getPictureRequest(sp, "1", [] {}, vantor::Size(200, 200), false); }},
        {"link image", "town/get_url_image.php", MediaTextureKey::urlImage("https://example.test/news"),
         [](vantor::Sprite* sp) { TalkScene::getUrlImageRequest(sp, "https://example.test/news"); }},
    };
    float y = 300;
    for (const Medium& m : media) {
        SCOPED_TRACE(m.name);
        vantor::Sprite* first = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
        first->setPosition(vantor::Vec2(1440 + 200, y));
        talk->pageContainer->addChild(first, 3000);
        m.fetch(first);
        EXPECT_EQ(asked(m.path), 1);
        ASSERT_TRUE(runUntil([&] { return vantor::TextureCache::instance().getTextureForKey(m.key) != nullptr; }, 30));
        EXPECT_EQ(first->getTexture(), vantor::TextureCache::instance().getTextureForKey(m.key));
        vantor::Sprite* second = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
        second->setPosition(vantor::Vec2(1440 + 480, y));
        talk->pageContainer->addChild(second, 3000);
        m.fetch(second);
        EXPECT_EQ(asked(m.path), 0) << "from the cache";
        EXPECT_EQ(second->getTexture(), first->getTexture());
        y += 260;
    }
    vantor::Label* title = vantor::Label::createWithSystemFont("", "Helvetica", 24);
    vantor::Label* description = vantor::Label::createWithSystemFont("", "Helvetica", 20);
    title->setPosition(vantor::Vec2(1800, 1080));
    description->setPosition(vantor::Vec2(1800, 1040));
    talk->pageContainer->addChild(title, 3000);
    talk->pageContainer->addChild(description, 3000);
    TalkScene::getUrlInfoRequest(title, description, "https://example.test/news");
    EXPECT_EQ(asked("town/get_url_info.php"), 1);
    ASSERT_TRUE(runUntil([&] { return !title->getString().empty(); }, 30));
    EXPECT_EQ(title->getString(), "example.test/news");
    EXPECT_EQ(description->getString(), "https://example.test/news");
    vantor::Label* again = vantor::Label::createWithSystemFont("", "Helvetica", 24);
    TalkScene::getUrlInfoRequest(again, description, "https://example.test/news");
    EXPECT_EQ(again->getString(), "example.test/news");
    EXPECT_EQ(asked("town/get_url_info.php"), 0) << "the day's files";

    runFor(0.5);
    if (haveArt && view) {
        bool saved = false;
        std::string path;
        const std::string out = std::string(std::getenv("QM_BINARY_DIR")) + "/tests/talk/screens/talk_devserver.png";
        vantor::utils::captureScreen(
            [&](bool ok, const std::string& full) {
                saved = ok;
                path = full;
            },
            out);
        ASSERT_TRUE(runUntil([&] { return !path.empty(); }, 20));
        EXPECT_TRUE(saved) << path;
    }
}

} // namespace
