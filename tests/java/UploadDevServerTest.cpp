// A picture picked on the Java side goes through the image uploader bridge, in a real VM,
// to the development server of the CTest fixture, with the chat bar's URL, file name and
// 1000 x 1000 bound; its answer names the upload, which then comes back through the
// drawer's picture fetcher, scaled down on the Java side to fit the bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BridgeSupport.h"
#include "SeedData.h"
#include "JvmTestSupport.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "Scene/Talk/TalkScene.h"
#include "TestFixtures.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "platform/FileUtils.h"
#include "platform/ImageUploaderNativeBridge.h"
#include "platform/KeyValueStore.h"

namespace {

// The seeded player whose room socket carries the upload's right to be taken.
constexpr int kPlayer = 4;

// Sets up a client of the development server: storage in a temporary folder, a seeded player's
// credentials, the server's address, a running scene and a room socket. googletest calls TearDown
// even when SetUp skips or fails, so the resets there also run after a partial setup.
class UploadDevServer : public ::testing::Test {
protected:
    void SetUp() override {
        env = qmtest::bridgesEnv();
        ASSERT_NE(env, nullptr);
        base = qm::test::devServerUrl();
        if (base.empty()) GTEST_SKIP() << "no development server";
        std::filesystem::create_directories(dir.file("writable"));
        vantor::FileUtils::instance().setWritablePath(dir.file("writable") + "/");
        // Reopened after the writable path has changed and before SaveData writes the first value.
        vantor::KeyValueStore::instance().reopen();
        const json11::Json player = qm::test::seedUserWithId(kPlayer);
        ASSERT_TRUE(player.is_object());
        // The id and password are in place before the room socket is created further down.
        SaveData::saveString("user_master_id", std::to_string(kPlayer));
        SaveData::saveString("password", player["password"].string_value());
        HostManager::resetInstance();
        HostManager::getInstance()->setHostName(base);
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
        // The address is made by plain joining, as is the upload URL in the test, so base has to
        // end in a slash.
        TalkSocket::setTalkSocket(base + "room");
        scene->addChild(TalkSocket::getInstance());
    }
    void TearDown() override {
        // The test's callbacks capture a local by reference, so they are withdrawn here, before
        // the singletons are reset.
        ImageUploaderNativeBridge::removeCallbacks(nullptr);
        TalkSocket::resetInstance();
        HttpConnectNew::resetQueue();
        vantor::TextureCache::instance().reset();
        HostManager::resetInstance();
        vantor::Director::resetInstance();
    }

    JNIEnv* env = nullptr;
    // The server's root address; empty means that no server is running, and the test is skipped.
    std::string base;
    qmtest::TempDir dir;
    // A plain pointer that the fixture never releases itself; it is handed to the director in
    // SetUp.
    vantor::Scene* scene = nullptr;
};

TEST_F(UploadDevServer, APictureUploadedThroughTheBridgeComesBackThroughThePictureFetcher) {
    // The upload depends on an authenticated room socket, so nothing is sent until frames have
    // brought it that far.
    ASSERT_TRUE(qmtest::runFramesUntil([] { return TalkSocket::getInstance()->isAuthenticated(); }))
        << "the room socket never authenticated";
    // Twice as wide as high and larger than the bound, so the Java side has to scale it down.
    qmtest::writeFile(dir.file("picked.png"), qmtest::makePng(1600, 800));
    qmtest::setProperty(env, "quillmoor.upload.file", dir.file("picked.png"));

    qmtest::Deliveries answers;
    const std::string url = base + "upload/upload_chat_picture.php?user_master_id=" + std::to_string(kPlayer);
    const std::string fileName = TalkScene::EditBlockNodeBase::uploadFileName(std::to_string(kPlayer), 1700000000);
    // Both callbacks record into the same Deliveries under different labels. The wait below
    // therefore ends on either outcome, and a failure shows its text at once and does not end as a
    // bare timeout.
    ImageUploaderNativeBridge::startImageUploadByLibrary([&](std::string text) { answers.add("success", text); },
                                                         [&](std::string text) { answers.add("failure", text); }, url,
                                                         fileName, TalkScene::EditBlockNodeBase::kUploadMaxSide,
                                                         TalkScene::EditBlockNodeBase::kUploadMaxSide);
    const auto got = answers.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].what, "success") << got[0].text;
    std::string error;
    const json11::Json answer = json11::Json::parse(got[0].text, error);
    ASSERT_TRUE(error.empty()) << got[0].text;
    ASSERT_TRUE(answer["upload_success"].is_bool() && answer["upload_success"].bool_value()) << got[0].text;
    // json11 gives an empty string for a missing or non-string field, which the next check
    // catches.
    const std::string id = answer["upload_image_reference_id"].string_value();
    ASSERT_FALSE(id.empty()) << got[0].text;

    vantor::Sprite* sprite = vantor::Sprite::create();
    scene->addChild(sprite);
    bool loaded = false;
    TalkScene::getPictureRequest(sprite, id, [&] { loaded = true; }, vantor::Size(450, 550), false);
    ASSERT_TRUE(qmtest::runFramesUntil([&] { return loaded; })) << "the picture never came";
    // Looked up under the upload's cache key, so this also shows that the fetcher stored the
    // picture under the id the server returned.
    vantor::Texture2D* texture = vantor::TextureCache::instance().getTextureForKey(MediaTextureKey::uploadImage(id));
    ASSERT_NE(texture, nullptr);
    // The longer side sets the scale: 1000 / 1600 = 0.625, and 800 x 0.625 = 500. These are the
    // stored picture's pixels, not the 450 x 550 passed to the fetcher.
    EXPECT_EQ(texture->getPixelsWide(), 1000);
    EXPECT_EQ(texture->getPixelsHigh(), 500);
}

} // namespace
