// The media viewer against the development server, drawn on an offscreen 720x1280 view with
// the stand-in Java side in a real VM: a member of the seeded photo room opens the room's
// media from its first picture, saves it into the gallery folder, slides to the movie, plays
// and closes it; a player outside the room asking for the same list sees nothing.
// Screenshots go to tests/media/screens/ under the build tree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "DevServerGameTest.h"
#include "image/Image.h"
#include "SeedData.h"
#include "GameWaits.h"
#include "JvmTestSupport.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/MediaList/PhotoSlideLayer.h"
#include "Scene/Common/Layer/MediaList/VideoPlayLayer.h"
#include "Tools/SaveData.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/Button.h"
#include "ui/VideoPlayer.h"

extern "C" {
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed(JNIEnv*, jclass);
}

namespace {

namespace fs = std::filesystem;

// The seeded photo room 5 (members 3, 2, 4): picture 4 is message 43, picture 5 message 45,
// movie 6 message 46.
constexpr const char* kFirstPictureTalkId = "43";

using qm::test::seedUser;

class MediaDevServerTest : public classestest::DevServerGameTest {
public:
    void SetUp() override {
        DevServerGameTest::SetUp();
        env = qmtest::loadedEnv();
        ASSERT_NE(env, nullptr);
        // The library's gallery answers, bound as System.load binds them on the phone.
        qmtest::registerNatives(
            env, "jp/zolt/quillmoor/util/saveimage/SaveImageIntoGallery",
            {JNINativeMethod{const_cast<char*>("onSuccess"), const_cast<char*>("()V"),
                             reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess)},
             JNINativeMethod{const_cast<char*>("onFailed"), const_cast<char*>("()V"),
                             reinterpret_cast<void*>(&Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed)}});
        gallery = writable() + "gallery";
        qmtest::setProperty(env, "quillmoor.gallery.dir", gallery);
        MediaListLayer::resetTmpDownloadFileNo();
        screens = std::string(std::getenv("QM_BINARY_DIR")) + "/tests/media/screens/";
        fs::create_directories(screens);
    }
    const char* viewName() const override { return "media"; }

    /// Plays as seed user index (0-based in users.json).
    void signInAs(int index) {
        const json11::Json u = seedUser(index);
        SaveData::saveString("user_master_id", std::to_string(u["user_master_id"].int_value()));
        SaveData::saveString("password", u["password"].string_value());
    }
    /// Frames of 1/60 s of game time until pred holds, at most `seconds` of game time while
    /// nothing is under way at the server (see qm::test::runGameUntil).
    bool runUntil(const std::function<bool()>& pred, double seconds = 20) {
        return qm::test::runGameUntil(pred, seconds, kFrame);
    }
    /// Exactly `seconds` of game time.
    void runFor(double seconds) { qm::test::runGameFor(seconds, kFrame); }
    /// The screen as it is now, under tests/media/screens/ (only with a GL view).
    void screenshot(const std::string& name) {
        if (!view) return;
        const qm::test::Capture shot = qm::test::captureScreen(screens + name, kFrame);
        ASSERT_TRUE(shot.answered) << name << " was never captured";
        EXPECT_TRUE(shot.saved) << shot.path;
    }
    static constexpr float kFrame = 1.f / 60;
    /// A quick leftward swipe across the slide (frames between the moves).
    void swipeLeft() {
        vantor::TouchInjector touches;
        vantor::Vec2 at(560, 620);
        touches.began(at);
        for (int i = 0; i < 6; ++i) {
            director()->mainLoop(1.f / 60);
            at = at + vantor::Vec2(-60, 0);
            touches.moved(at);
        }
        touches.ended(at);
        runFor(0.4);
    }
    static bool pictureShown(PhotoSlideLayer* slide) {
        vantor::Node* frame = slide ? slide->getPictureFrame(PhotoSlideLayer::kCurrentFrameTag) : nullptr;
        if (frame == nullptr || frame->getChildren().empty()) return false;
        auto* sprite = dynamic_cast<vantor::Sprite*>(frame->getChildren().front());
        return sprite != nullptr && sprite->getTexture() != nullptr;
    }
    static std::string counter(MediaListLayer* viewer) {
        auto* label = dynamic_cast<vantor::Label*>(viewer->getUpsideBar()->getChildByTag(MediaListLayer::kNumberTag));
        return label ? label->getString() : "";
    }

    std::string gallery, screens;
    JNIEnv* env = nullptr;
};

TEST_F(MediaDevServerTest, AMemberBrowsesSavesAndPlaysTheRoomsMedia) {
    signInAs(1);  // たける, a member of the photo room
    vantor::WeakRef<MediaListLayer> viewer(MediaListLayer::createForTalkScrollLayer(kFirstPictureTalkId));
    scene->addChild(viewer.get(), 10);
    ASSERT_TRUE(runUntil([&] { return pictureShown(viewer->getPhotoSlideLayer()); }));
    PhotoSlideLayer* slide = viewer->getPhotoSlideLayer();
    EXPECT_EQ(counter(viewer.get()), "1/3");
    ASSERT_EQ(viewer->getItems().size(), 3u);
    EXPECT_EQ(viewer->getItems()[2].type, "movie");
    runFor(0.3);
    screenshot("media_viewer_picture.png");

    // Saving the first picture: the gallery folder receives it, the temporary file goes.
    ASSERT_TRUE(viewer->getDownloadButton()->isEnabled());
    vantor::TouchInjector().tap(viewer->getDownloadButton()->convertToWorldSpace(vantor::Vec2(40, 40)));
    const std::string saved = gallery + "/tmp_download_file_1.png";
    // The gallery's stand-in writes the file on a thread of its own.
    ASSERT_TRUE(qm::test::runGameUntilPeer([&] { return fs::exists(saved) && viewer->getDownloadButton()->isEnabled(); }, kFrame));
    EXPECT_FALSE(fs::exists(writable() + "tmp_download_file_1.png"));
    vantor::RefPtr<vantor::Image> image(new vantor::Image());
    image->release();
    ASSERT_TRUE(image->initWithImageFile(saved));
    EXPECT_EQ(image->getWidth(), 400);
    EXPECT_EQ(image->getHeight(), 300);

    // To the movie: its still with the playback icon, the download button off.
    swipeLeft();
    ASSERT_TRUE(runUntil([&] { return slide->getCurrentItem().id == "5" && pictureShown(slide); }));
    swipeLeft();
    ASSERT_TRUE(runUntil([&] { return slide->getCurrentItem().id == "6" && pictureShown(slide); }));
    EXPECT_EQ(counter(viewer.get()), "3/3");
    EXPECT_FALSE(viewer->getDownloadButton()->isEnabled());
    runFor(0.3);
    screenshot("media_viewer_movie.png");

    vantor::TouchInjector().tap(vantor::Vec2(360, 620));
    VideoPlayLayer* overlay = nullptr;
    ASSERT_TRUE(runUntil([&] {
        overlay = dynamic_cast<VideoPlayLayer*>(slide->getChildByName(VideoPlayLayer::kNodeName));
        return overlay != nullptr;
    }));
    ASSERT_NE(overlay->getVideoPlayer(), nullptr);
    EXPECT_EQ(overlay->getUrl(), base + "files/movies/6.mp4");
    EXPECT_TRUE(overlay->getVideoPlayer()->isPlaying());
    runFor(0.3);
    EXPECT_EQ(viewer->getUpsideBar()->getPositionY(), 1338.f) << "the bars make way for the movie";
    screenshot("media_viewer_video.png");

    overlay->close();
    runFor(0.3);
    EXPECT_EQ(slide->getChildByName(VideoPlayLayer::kNodeName), nullptr);
    EXPECT_EQ(viewer->getUpsideBar()->getPositionY(), 1238.f);

    // Return closes the viewer.
    vantor::TouchInjector().tap(viewer->getReturnButton()->convertToWorldSpace(vantor::Vec2(40, 40)));
    ASSERT_TRUE(runUntil([&] { return !viewer.alive(); }));
}

TEST_F(MediaDevServerTest, APlayerOutsideTheRoomSeesNothing) {
    signInAs(0);  // さくら, not in the photo room
    MediaListLayer* viewer = MediaListLayer::createForTalkScrollLayer(kFirstPictureTalkId);
    scene->addChild(viewer, 10);
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); }));
    runFor(0.3);
    EXPECT_EQ(viewer->getPhotoSlideLayer(), nullptr);
    EXPECT_TRUE(viewer->getItems().empty());
    EXPECT_EQ(counter(viewer), "");
    EXPECT_FALSE(viewer->getDownloadButton()->isEnabled());
    screenshot("media_viewer_refused.png");
}

} // namespace
