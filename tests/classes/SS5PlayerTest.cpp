/*
 * Drives ss::Player through the director in fixed steps of 1/60 s and checks frame numbers, ends,
 * loops, pauses and the placeholder drawn. A test writes a small .ssbp file in JSON,
 * ResourceManager::addData reads it and returns the data name, and a player given that name plays
 * "<name>/anime_1". Missing or unusable data yields default lengths and sizes instead of stopping
 * playback. The ResourceManager is shared, so the fixture resets it before and after each test.
 * Players made by startPlayer put the director's frame count into endFrames when they end, which
 * is what the timing checks compare.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "image/Image.h"
#include "ss/SS5Player.h"

using classestest::GameTest;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

// One director step. A frame of data at 30 fps lasts two such steps, at 60 fps one.
constexpr float kFrame = 1.f / 60.f;

class SS5PlayerTest : public GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        // The store is a singleton: names and paths added by an earlier test would otherwise show
        // up here, for instance in addedPaths().
        ss::ResourceManager::getInstance()->reset();
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override {
        ss::ResourceManager::getInstance()->reset();
        GameTest::TearDown();
    }
    // A data file "<name>.ssbp" with one animation of frames at fps, in the writable path.
    std::string writeData(const std::string& name, int frames, int fps) {
        const std::string path = name + ".ssbp";
        // The three closing braces end the animation, the list of animations and the file. No
        // width, height or picture is written, so players of this data get the default canvas.
        writeFile(writable() + path, R"({"format": "quillmoor-ssbp", "version": 1, "fps": )" + std::to_string(fps) +
                                         R"(, "animations": {")" + name + R"(/anime_1": {"frames": )" +
                                         std::to_string(frames) + "}}}\n");
        return path;
    }
    // A player on the scene playing "<data>/anime_1"; ends are counted in `ends`.
    ss::Player* startPlayer(const std::string& data, int loop, int startFrame = 0) {
        auto* player = ss::Player::create();
        scene->addChild(player);
        player->setData(data);
        // Set before play(), so that the callback is in place from the first step on. Storing the
        // frame count, and not just a number of calls, lets a test check on which step the end
        // came.
        player->setPlayEndCallback([this](ss::Player*) { endFrames.push_back(director()->getTotalFrames()); });
        player->play(data + "/anime_1", loop, startFrame);
        return player;
    }
    vantor::Scene* scene = nullptr;
    std::vector<uint64_t> endFrames;
};

TEST_F(SS5PlayerTest, PlayLengthComesFromTheFileOrTheDefault) {
    struct Case {
        const char* what;
        std::function<std::string(SS5PlayerTest&)> add;  // adds the data, returns its name
        int frames, fps;
        bool logged;
    };
    // Adding the data is wrapped in a function so that it runs inside the loop, while the log
    // capture is active: the first two cases must log nothing, the last two must log.
    const std::vector<Case> cases = {
        {"from the file",
         [](SS5PlayerTest& t) { return ss::ResourceManager::getInstance()->addData(t.writeData("short", 12, 30)); }, 12,
         30, false},
        {"other fps",
         [](SS5PlayerTest& t) { return ss::ResourceManager::getInstance()->addData(t.writeData("fast", 30, 60)); }, 30, 60,
         false},
        {"missing file", [](SS5PlayerTest&) { return ss::ResourceManager::getInstance()->addData("init/none/gone.ssbp"); },
         ss::ResourceManager::kDefaultFrames, ss::ResourceManager::kDefaultFps, true},
        {"not our format",
         [](SS5PlayerTest& t) {
             // Bytes that are not JSON: the file exists but gives no animation, which leads to the
             // same defaults as a missing file.
             t.writeFile(t.writable() + "odd.ssbp", "\x01\x02 binary");
             return ss::ResourceManager::getInstance()->addData("odd.ssbp");
         },
         ss::ResourceManager::kDefaultFrames, ss::ResourceManager::kDefaultFps, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        const std::string name = c.add(*this);
        // The name is registered even when the file gave nothing, so it can still be played, with
        // the default length.
        EXPECT_TRUE(ss::ResourceManager::getInstance()->isDataKeyExists(name));
        EXPECT_EQ(capture.lines().empty(), !c.logged);
        endFrames.clear();
        const uint64_t start = director()->getTotalFrames();
        ss::Player* player = startPlayer(name, 1);
        EXPECT_EQ(player->getMaxFrame(), c.frames);
        EXPECT_EQ(player->getFps(), c.fps);
        // One loop lasts frames / fps seconds: 60 frames a second of 1/60 s.
        const int length = c.frames * 60 / c.fps;
        // Stops one step short of the end. For 12 frames at 30 fps, length is 12 * 60 / 30 = 24;
        // after 23 steps 23 / 60 * 30 = 11.5 frames have passed, so the last frame, 11, is shown
        // and the callback has not come yet. The 24th step brings it.
        director()->advance(kFrame * (length - 1), kFrame);
        EXPECT_TRUE(endFrames.empty());
        EXPECT_EQ(player->getFrameNo(), c.frames - 1);
        director()->mainLoop(kFrame);
        EXPECT_EQ(endFrames, std::vector<uint64_t>{start + length});
        player->removeFromParent();
    }
}

TEST_F(SS5PlayerTest, TheGeneratedPlaceholderFilesGiveTheirLength) {
    // The files lie below the directory named by this environment variable; without it the test
    // fails here.
    const char* binary = std::getenv("QM_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    vantor::FileUtils::instance().addSearchPath(std::string(binary) + "/assets");
    // "init/Common/TapEffect/tap.ssbp" is written with frames=12 at the default 30 fps on
    // a 100x100 canvas; the title's two openings with 90 frames, the background one over the
    // whole screen and the one in front of it on a logo-sized canvas.
    struct Case {
        const char* path;
        const char* data;
        int frames, width, height;
    };
    const std::vector<Case> cases = {
        {"init/Common/TapEffect/tap.ssbp", "tap", 12, 100, 100},
        {"init/Title/animation/opening1.ssbp", "opening1", 90, 600, 400},
        {"init/Title/animation/opening2.ssbp", "opening2", 90, 720, 1280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string name = ss::ResourceManager::getInstance()->addData(c.path);
        EXPECT_EQ(name, c.data);
        ss::ResourceManager::Animation animation;
        ASSERT_TRUE(ss::ResourceManager::getInstance()->findAnimation(name, name + "/anime_1", animation));
        EXPECT_EQ(animation.frames, c.frames);
        EXPECT_EQ(animation.fps, 30);
        EXPECT_EQ(animation.width, c.width);
        EXPECT_EQ(animation.height, c.height);
    }
}

TEST_F(SS5PlayerTest, TheCanvasComesFromTheFileOrTheDefault) {
    struct Case {
        const char* what;
        std::string body;  // the animation's entry
        int width, height;
    };
    const int w = ss::ResourceManager::kDefaultWidth, h = ss::ResourceManager::kDefaultHeight;
    // Each entry has a valid frame count, so a size that is absent, negative or not a number falls
    // back alone: getMaxFrame() stays 10 in all three cases.
    const std::vector<Case> cases = {
        {"given", R"({"frames": 10, "width": 320, "height": 48})", 320, 48},
        {"a file written before canvases", R"({"frames": 10})", w, h},
        {"nonsense sizes", R"({"frames": 10, "width": -4, "height": "tall"})", w, h},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases write the same file name and so get the same data name; the reset drops the
        // entry of the case before, so that the rewritten file counts.
        ss::ResourceManager::getInstance()->reset();
        writeFile(writable() + "canvas.ssbp",
                  R"({"format": "quillmoor-ssbp", "version": 1, "fps": 30, "animations": {"canvas/anime_1": )" +
                      c.body + "}}\n");
        const std::string name = ss::ResourceManager::getInstance()->addData("canvas.ssbp");
        EXPECT_EQ(ss::ResourceManager::getInstance()->dataPath(name), "canvas.ssbp");
        ss::Player* player = startPlayer(name, 0);
        EXPECT_EQ(player->getMaxFrame(), 10);
        ASSERT_NE(player->getPlaceholder(), nullptr);
        EXPECT_EQ(player->getPlaceholder()->getContentSize(), vantor::Size(c.width, c.height));
        player->removeFromParent();
    }
}

// An animation that names a still picture beside its file draws that picture over its
// canvas; a picture name that would reach elsewhere, or a missing one, keeps the framed
// rectangle.
TEST_F(SS5PlayerTest, APictureBesideTheDataIsDrawnInPlaceOfTheRectangle) {
    vantor::Image still;
    const std::vector<unsigned char> pixels(20 * 10 * 4, 200);
    ASSERT_TRUE(still.initWithRawData(pixels.data(), pixels.size(), 20, 10, false));
    std::filesystem::create_directories(writable() + "anim");
    ASSERT_TRUE(still.saveToFile(writable() + "anim/still.png", false));
    // This picture really exists, so the case that names it as "../outside.png" is turned down for
    // its path and not because the file is missing.
    ASSERT_TRUE(still.saveToFile(writable() + "outside.png", false));
    struct Case {
        const char* what;
        const char* picture;
        bool drawn;
    };
    for (const Case& c : {Case{"beside the data", "still.png", true}, Case{"a path out of its folder", "../outside.png", false},
                          Case{"missing", "gone.png", false}}) {
        SCOPED_TRACE(c.what);
        ss::ResourceManager::getInstance()->reset();
        writeFile(writable() + "anim/map.ssbp",
                  std::string(R"({"format": "quillmoor-ssbp", "version": 1, "fps": 30, "animations": {"map/anime_1": )") +
                      R"({"frames": 10, "width": 200, "height": 100, "picture": ")" + c.picture + "\"}}}\n");
        const std::string name = ss::ResourceManager::getInstance()->addData("anim/map.ssbp");
        ss::Player* player = startPlayer(name, 0);
        vantor::Node* shown = player->getPlaceholder();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getContentSize(), vantor::Size(200, 100));
        // Half of 200 by 100, negative: the canvas is centred on the player's origin.
        EXPECT_EQ(shown->getPosition(), vantor::Vec2(-100, -50));
        if (c.drawn) {
            // One sprite, stretched over the canvas.
            ASSERT_EQ(shown->getChildrenCount(), 1u);
            auto* picture = dynamic_cast<vantor::Sprite*>(shown->getChildren().at(0));
            ASSERT_NE(picture, nullptr);
            // 200 / 20 and 100 / 10: the 20 by 10 picture needs a factor of 10 both ways.
            EXPECT_FLOAT_EQ(picture->getScaleX(), 10.f);
            EXPECT_FLOAT_EQ(picture->getScaleY(), 10.f);
            director()->advance(kFrame * 12, kFrame);  // frames go on without the bar
            EXPECT_GT(player->getFrameNo(), 0);
        } else {
            EXPECT_GT(shown->getChildrenCount(), 1u);  // fill, frame, bar, names
        }
        player->removeFromParent();
    }
}

// Without a GL context the renderer still collects what the scene queues: the player's
// placeholder is in the frame from the first play on, and an ended one stays on its last frame.
TEST_F(SS5PlayerTest, ThePlaceholderIsQueuedFromTheFirstPlayAndHoldsTheLastFrame) {
    const std::string name = ss::ResourceManager::getInstance()->addData(writeData("blink", 6, 30));  // 12 frames
    // Runs one render pass over the scene by hand and returns how many commands it queued. The
    // count is read inside the frame, between visit() and endFrame().
    auto queued = [this] {
        vantor::Renderer& renderer = vantor::Renderer::instance();
        renderer.beginFrame();
        scene->visit(&renderer, vantor::Mat4(), 0);
        const size_t n = renderer.queuedCount();
        renderer.endFrame();
        return n;
    };
    // The baseline without a player. Later checks only ask for more than this, so they do not
    // depend on how many commands a placeholder takes.
    const size_t empty = queued();
    auto* player = ss::Player::create();
    scene->addChild(player);
    player->setData(name);
    EXPECT_EQ(queued(), empty) << "no animation set";
    player->play("blink/anime_1", 1, 0);
    EXPECT_GT(queued(), empty) << "playing";
    director()->advance(kFrame * 6, kFrame);
    EXPECT_GT(queued(), empty) << "halfway";
    director()->advance(kFrame * 6, kFrame);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_GT(queued(), empty) << "after its one loop, on its last frame";
    EXPECT_EQ(player->getFrameNo(), 5) << "the last of its 6 frames";
    player->play("blink/anime_1", 0, 0);
    director()->advance(kFrame * 100, kFrame);
    EXPECT_GT(queued(), empty) << "endless";
}

TEST_F(SS5PlayerTest, LoopCountsAndStartFrames) {
    const std::string name = ss::ResourceManager::getInstance()->addData(writeData("anim", 12, 30));  // 24 frames a loop
    struct Case {
        int loop, startFrame;
        int endsAfter;  // director frames, or -1 for never
    };
    // A full loop is 24 steps, and a start frame shortens only the first one: {2, 6} gives (12 -
    // 6) * 2 + 24 = 36. A start past the end is held to the last frame, so 99 becomes 11 and
    // leaves one frame, 2 steps.
    const std::vector<Case> cases = {
        {1, 0, 24}, {3, 0, 72}, {100, 0, 2400}, {1, 6, 12}, {2, 6, 36}, {0, 0, -1}, {1, 99, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " from " << c.startFrame);
        endFrames.clear();
        const uint64_t start = director()->getTotalFrames();
        ss::Player* player = startPlayer(name, c.loop, c.startFrame);
        director()->advance(kFrame * 3000, kFrame);
        if (c.endsAfter < 0) {
            EXPECT_TRUE(endFrames.empty());
            EXPECT_TRUE(player->isPlaying());
            EXPECT_EQ(player->getLoopCount(), 0);
        } else {
            // A single entry even for 100 loops: the callback comes once, after the last loop, and
            // not at the end of each.
            EXPECT_EQ(endFrames, std::vector<uint64_t>{start + c.endsAfter});
            EXPECT_FALSE(player->isPlaying());
            EXPECT_EQ(player->getFrameNo(), 11);  // stays on the last frame
            EXPECT_EQ(player->getLoopCount(), c.loop);
        }
        player->removeFromParent();
    }
}

TEST_F(SS5PlayerTest, TheEndCallbackMayRemoveThePlayer) {
    const std::string name = ss::ResourceManager::getInstance()->addData(writeData("pop", 6, 30));
    const size_t before = ss::Player::livePlayers().size();
    auto* player = ss::Player::create();
    scene->addChild(player);
    player->setData(name);
    int calls = 0;
    player->setPlayEndCallback([&calls](ss::Player* p) {
        ++calls;
        // Removing takes away the scene's reference in the middle of the callback. Without the
        // reference held by the frame step, the player would be destroyed while its own step is
        // still running.
        p->removeFromParent();
        EXPECT_EQ(p->getReferenceCount(), 1u);  // only the hold of the frame step is left
    });
    player->play("pop/anime_1", 1, 0);
    director()->advance(1.f, kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ss::Player::livePlayers().size(), before);
}

TEST_F(SS5PlayerTest, PauseHoldsTheFrameAndResumeGoesOn) {
    const std::string name = ss::ResourceManager::getInstance()->addData(writeData("walk", 30, 30));
    ss::Player* player = startPlayer(name, 1);
    // Paused before its first step, the player stays on frame 0 although two seconds, twice its
    // length, go by. isPlaying() remains true, since a paused player has not ended.
    player->pause();
    director()->advance(2.f, kFrame);
    EXPECT_EQ(player->getFrameNo(), 0);
    EXPECT_TRUE(player->isPaused());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(endFrames.empty());

    player->resume();
    director()->advance(0.5f, kFrame);
    EXPECT_EQ(player->getFrameNo(), 15);
    player->pause();
    director()->advance(1.f, kFrame);
    EXPECT_EQ(player->getFrameNo(), 15);
    player->resume();
    const uint64_t resumedAt = director()->getTotalFrames();
    director()->advance(1.f, kFrame);
    // 15 of the 30 frames were left, two steps each, so the end comes 30 steps after the resume;
    // the paused second does not count.
    EXPECT_EQ(endFrames, std::vector<uint64_t>{resumedAt + 30});

    // Runs as an action target too: a delay, then resume.
    ss::Player* held = startPlayer(name, 1);
    held->pause();
    // Actions go on while the animation is paused, or the resume would never come. Of the 0.75 s,
    // 0.25 s remain after the delay: 7.5 frames, hence 7 with a tolerance of one for the step on
    // which the action fires.
    held->runAction(vantor::Sequence::create(vantor::DelayTime::create(0.5f),
                                             vantor::CallFunc::create([held] { held->resume(); }), nullptr));
    director()->advance(0.75f, kFrame);
    EXPECT_NEAR(held->getFrameNo(), 7, 1);
}

TEST_F(SS5PlayerTest, PlayersOutsideARunningSceneHoldTheirTime) {
    const std::string name = ss::ResourceManager::getInstance()->addData(writeData("idle", 30, 30));
    auto* loose = ss::Player::create();
    // Keeps the player alive while no parent holds it, before addChild() and after
    // removeFromParent().
    loose->retain();
    loose->setData(name);
    loose->play("idle/anime_1", 1, 0);
    // play() alone does not move the frame: of the three half seconds in this test only the one
    // inside the scene counts, 0.5 * 30 = 15 frames.
    director()->advance(0.5f, kFrame);
    EXPECT_EQ(loose->getFrameNo(), 0);
    scene->addChild(loose);
    director()->advance(0.5f, kFrame);
    EXPECT_EQ(loose->getFrameNo(), 15);
    loose->removeFromParent();
    director()->advance(0.5f, kFrame);
    EXPECT_EQ(loose->getFrameNo(), 15);
    loose->release();
}

TEST_F(SS5PlayerTest, TestHooksFinishNowAndReportState) {
    auto* store = ss::ResourceManager::getInstance();
    const std::string path = writeData("hook", 30, 30);
    store->addData(path);
    store->addData(path);  // twice is fine
    // addedPaths() keeps each call, repeats included, while dataNames() has one entry for the
    // name.
    EXPECT_EQ(store->addedPaths(), (std::vector<std::string>{path, path}));
    EXPECT_EQ(store->dataNames(), std::vector<std::string>{"hook"});

    ss::Player* once = startPlayer("hook", 1);
    ss::Player* endless = startPlayer("hook", 0);
    const auto live = ss::Player::livePlayers();
    ASSERT_GE(live.size(), 2u);
    // New players stand at the end of the list. Counting from the back keeps the check right when
    // other players are alive.
    EXPECT_EQ(live[live.size() - 2], once);
    EXPECT_EQ(live.back()->getPlayAnimeName(), "hook/anime_1");
    EXPECT_EQ(live.back()->getPlayDataName(), "hook");
    EXPECT_EQ(live.back()->getLoop(), 0);

    // finishNow() ends a player with a loop count at once, callback included. For one that has
    // already ended or loops endlessly it returns false and calls nothing.
    EXPECT_TRUE(once->finishNow());
    EXPECT_EQ(endFrames.size(), 1u);
    EXPECT_FALSE(once->finishNow());
    EXPECT_FALSE(endless->finishNow());
    EXPECT_EQ(endFrames.size(), 1u);

    // stop() ends without the callback; an unknown animation plays with the default length.
    endless->stop();
    EXPECT_FALSE(endless->isPlaying());
    LogCapture capture;
    endless->play("hook/missing", 1, 0);
    EXPECT_EQ(endless->getMaxFrame(), ss::ResourceManager::kDefaultFrames);
    EXPECT_TRUE(capture.contains("hook/missing"));

    store->removeAllData();
    EXPECT_FALSE(store->isDataKeyExists("hook"));
    EXPECT_EQ(store->addedPaths().size(), 2u);

    ss::SS5Manager::getInstance()->createEffectBuffer(1024);
    EXPECT_EQ(ss::SS5Manager::getInstance()->getEffectBufferSize(), 1024);
    ss::SS5Manager::getInstance()->releaseEffectBuffer();
}

} // namespace
