// Render textures and screen captures without GL: sizes, transparency, the drawing of
// subtrees, saves written after the frame's render pass with their callbacks in call
// order, retention until then, subfolders, and the forced capture failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "2d/RenderTexture.h"
#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "image/Image.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"

using namespace vantor;

namespace {

class RenderTextureTest : public enginetest::EngineTest {
protected:
    // The renderer, recorder and file utilities are process-wide, so each test starts by resetting
    // them after the base fixture is up. The writable path is read back rather than taken from
    // dir, because the tests build expected names as writable + "back.png" and so need the exact
    // prefix, separator included.
    void SetUp() override {
        EngineTest::SetUp();
        Renderer::instance().reset();
        CaptureRecorder::clear();
        FileUtils::instance().reset();
        FileUtils::instance().setWritablePath(dir.path().string());
        writable = FileUtils::instance().getWritablePath();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Renderer::instance().reset();
        CaptureRecorder::clear();
        FileUtils::instance().reset();
    }
    /// Width, height and channel count from a PNG file's header; zeros when it is none.
    struct PngInfo {
        int width = 0, height = 0, channels = 0;
    };
    // Reads the fixed start of a PNG: 8 signature bytes, the length and name of the first chunk,
    // then width at byte 16, height at 20 and colour type at 25. A missing file or one shorter
    // than 26 bytes fails the read and gives zeros.
    static PngInfo info(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        unsigned char h[26] = {};
        if (!f.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[12] != 'I') return PngInfo();
        // PNG integers are big-endian whatever the host is: bytes 00 00 02 00 give 2 << 8 = 512.
        auto be32 = [&](int at) { return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]); };
        // Indexed by PNG colour type: 2 is RGB with 3 channels, 6 is RGBA with 4, and a palette
        // image (3) counts as 1. Types 1 and 5 don't exist in the format and give 0, as do values
        // above 6.
        const int channelsByColourType[7] = {1, 0, 3, 1, 2, 0, 4};
        return PngInfo{be32(16), be32(20), h[25] <= 6 ? channelsByColourType[h[25]] : 0};
    }
    // Tests the low byte of each pixel as its alpha and ignores the colour bytes. An image without
    // pixels passes, so callers check the size separately.
    static bool allTransparent(const Image& image) {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if ((image.pixelAt(x, y) & 0xFF) != 0) return false;
        return true;
    }
    media_test::TempDir dir;
    std::string writable;
    std::vector<std::string> calls;
};

TEST_F(RenderTextureTest, SizesAreTruncatedAndANewOneIsTransparent) {
    struct Case {
        float w, h;
        int pw, ph;
    };
    // The fractions are cut by the int casts at the create call, not rounded: 853.9 becomes 853
    // and 2.99 becomes 2. The same whole numbers must then show up in the target, its texture and
    // its sprite.
    const std::vector<Case> cases = {{512.f, 512.f, 512, 512}, {853.9f, 1280.f, 853, 1280}, {1.5f, 2.99f, 1, 2}};
    for (const Case& c : cases) {
        RenderTexture* rt = RenderTexture::create(int(c.w), int(c.h));
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->getPixelsWide(), c.pw);
        EXPECT_EQ(rt->getPixelsHigh(), c.ph);
        ASSERT_NE(rt->getSprite(), nullptr);
        EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
        EXPECT_TRUE(rt->getSprite()->isFlippedY()) << "shown the right way up";
        EXPECT_EQ(rt->getSprite()->getContentSize(), Size(float(c.pw), float(c.ph)));
        ASSERT_NE(rt->getTexture(), nullptr);
        EXPECT_EQ(rt->getTexture()->getPixelsWide(), c.pw);
        EXPECT_EQ(rt->getTexture()->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
        const auto& px = rt->getTexture()->getPixels();
        // In RGBA8888 four zero bytes are one fully transparent pixel, so a buffer of zeros is an
        // empty picture.
        EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](unsigned char b) { return b == 0; }));
    }
    // A zero or negative side is refused with null instead of an empty target, so callers with
    // computed sizes have to check the result.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    {
        // A8 is refused as a target format. The capture lives just for this call, so that what the
        // call logs is collected here.
        LogCapture quiet;
        EXPECT_EQ(RenderTexture::create(4, 4, Texture2D::PixelFormat::A8), nullptr);
    }

    // Global z of minus and plus infinity are accepted.
    RenderTexture* rt = RenderTexture::create(8, 8);
    // The two infinities are set on either side of the drawing because begin and end may each read
    // the value. Adding infinities of opposite sign gives NaN, which would break any ordering by
    // z, hence the isnan check, and the frame then has to get through the queued work.
    rt->setGlobalZOrder(-std::numeric_limits<float>::infinity());
    rt->begin();
    rt->setGlobalZOrder(std::numeric_limits<float>::infinity());
    rt->end();
    EXPECT_FALSE(std::isnan(rt->getGlobalZOrder()));
    frames(1);
}

TEST_F(RenderTextureTest, VisitingDrawsVisibleNodesInAndOutOfScenes) {
    auto* scene = runScene();
    auto* inScene = enginetest::ProbeNode::create("town", &log);
    scene->addChild(inScene);
    auto* hidden = enginetest::ProbeNode::create("hidden", &log);
    hidden->setVisible(false);
    inScene->addChild(hidden);
    auto* loose = enginetest::ProbeNode::create("logo", &log);  // in no scene
    loose->addChild(enginetest::ProbeNode::create("logo-child", &log));

    RenderTexture* rt = RenderTexture::create(720, 1280);
    rt->begin();
    EXPECT_TRUE(rt->isDrawing());
    // Each visit runs the draw hooks straight away, before any frame, as the log below shows. An
    // identity matrix is passed as the parent transform, so the subtree is placed relative to the
    // target and not to its place in the scene.
    inScene->visit(&Renderer::instance(), Mat4(), 0);
    loose->visit(&Renderer::instance(), Mat4(), 0);
    rt->end();
    EXPECT_FALSE(rt->isDrawing());
    EXPECT_EQ(rt->getDrawCount(), 1u);
    // Entering follows the scene and drawing follows visibility. The hidden node enters because
    // its parent is running but isn't drawn, while the loose pair is drawn without having entered.
    EXPECT_EQ(log, (std::vector<std::string>{"enter:town", "finish:town", "enter:hidden", "finish:hidden", "draw:town",
                                             "draw:logo", "draw:logo-child"}));

    // The frame draws the scene again: the draw hook runs once more.
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"draw:town"}));
}

TEST_F(RenderTextureTest, SavesWriteTransparentPngsAndCallBackInCallOrder) {
    RenderTexture* forward = RenderTexture::create(512, 512);
    // The create's own count goes when the pool is drained and each save gives up its hold after
    // reporting, so without this count the later getPendingSaveCount calls would read a freed
    // object. The second target needs no such holder: it isn't touched directly once the frames
    // run.
    RefPtr<RenderTexture> keep(forward);  // read after its saves let it go
    RenderTexture* back = RenderTexture::create(300, 200);
    // Builds a callback that records tag, width and path, as in "back:300:" followed by the full
    // name. Reading the width through the pointer shows that the callback got its own target,
    // still alive.
    auto saved = [this](const std::string& tag) {
        return [this, tag](RenderTexture* rt, const std::string& path) {
            calls.push_back(tag + ":" + std::to_string(rt->getPixelsWide()) + ":" + path);
        };
    };
    // None of these folders exists yet, so the save has to create them under the writable path.
    // The absolute name below must be used as it stands, without that prefix.
    const std::string nested = "Resources/Mesh2D/0/7/forward1.512/texture_00.png";
    const std::string absolute = dir.file("abs.png");
    forward->begin();
    forward->end();
    // The four calls cover the overloads: explicit format, format left out, alpha switched off,
    // and name alone. The last has no callback but is still written, with alpha.
    EXPECT_TRUE(forward->saveToFile(nested, RenderTexture::ImageFormat::PNG, true, saved("forward")));
    EXPECT_TRUE(back->saveToFile("back.png", true, saved("back")));
    EXPECT_TRUE(forward->saveToFile(absolute, false, saved("rgb")));
    EXPECT_TRUE(forward->saveToFile("quiet.png"));
    // A save without a callback counts as pending too, and the count is kept per target: back.png
    // isn't among these three.
    EXPECT_EQ(forward->getPendingSaveCount(), 3);
    EXPECT_FALSE(std::filesystem::exists(writable + nested)) << "nothing is written before the frame";
    EXPECT_TRUE(calls.empty());

    frames(1);
    EXPECT_TRUE(std::filesystem::exists(writable + nested)) << "written in the frame's render pass";
    EXPECT_TRUE(calls.empty()) << "reported at the start of the next frame";
    // Pending means not yet reported, so the count stays at 3 although the files are on disk.
    EXPECT_EQ(forward->getPendingSaveCount(), 3);
    frames(1);
    // The order is that of the calls across both targets, not grouped by target. The save without
    // a callback leaves no line here.
    EXPECT_EQ(calls, (std::vector<std::string>{"forward:512:" + writable + nested, "back:300:" + writable + "back.png",
                                               "rgb:512:" + absolute}));
    EXPECT_EQ(forward->getPendingSaveCount(), 0);

    struct Expect {
        std::string path;
        int w, h, channels;
    };
    for (const Expect& e : std::vector<Expect>{{writable + nested, 512, 512, 4},
                                               {writable + "back.png", 300, 200, 4},
                                               {absolute, 512, 512, 3},
                                               {writable + "quiet.png", 512, 512, 4}}) {
        SCOPED_TRACE(e.path);
        PngInfo i = info(e.path);
        EXPECT_EQ(i.width, e.w);
        EXPECT_EQ(i.height, e.h);
        EXPECT_EQ(i.channels, e.channels);
        // The file saved without alpha has no transparency to check, so its channel count is the
        // whole test for it.
        if (e.channels == 4) {
            RefPtr<Image> image = CaptureRecorder::readPNG(e.path);
            ASSERT_TRUE(image);
            EXPECT_TRUE(allTransparent(*image));
        }
    }
    const auto& entries = CaptureRecorder::entries();
    // The recorder lists saves with and without callbacks in call order, which is why quiet.png is
    // the fourth entry.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].fullPath, writable + nested);
    EXPECT_EQ(entries[3].fullPath, writable + "quiet.png");
    for (const auto& e : entries) {
        EXPECT_EQ(e.kind, CaptureRecorder::Kind::RenderTextureSave);
        EXPECT_TRUE(e.written);
    }
    // A file that can't be read gives a null pointer and not an empty image.
    EXPECT_FALSE(CaptureRecorder::readPNG(writable + "missing.png"));
}

TEST_F(RenderTextureTest, ARenderTextureLivesUntilItsSavesHaveCalledBack) {
    WeakRef<RenderTexture> weak;
    {
        RenderTexture* rt = RenderTexture::create(16, 16);
        // The weak reference watches the target without adding a count. The callbacks use it to
        // check that the target is alive while they run, and it can still be asked after the
        // target is gone.
        weak.reset(rt);
        rt->saveToFile("a.png", true, [&](RenderTexture* r, const std::string&) {
            EXPECT_TRUE(weak.alive());
            EXPECT_EQ(r, weak.get());
            calls.push_back("a");
        });
        rt->saveToFile("b.png", true, [&](RenderTexture*, const std::string&) {
            EXPECT_TRUE(weak.alive());
            calls.push_back("b");
        });
    }
    // Only the saves hold it once the create's autorelease is drained: through the write
    // and up to their callbacks.
    AutoreleasePool::instance().drain();
    EXPECT_TRUE(weak.alive()) << "held by its pending saves";
    frames(1);
    EXPECT_TRUE(weak.alive()) << "written, not reported yet";
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // The hold ends with the last callback: after the second frame nothing keeps the target.
    EXPECT_FALSE(weak.alive());
}

TEST_F(RenderTextureTest, SavesAndCapturesOfAFrameKeepOneOrder) {
    RenderTexture* rt = RenderTexture::create(32, 16);
    // Frame 1 writes the three requests, and frame 2 starts by reporting them. This callback then
    // asks for later.png, which is still in time for frame 2's own render pass, so its report
    // comes in frame 3. The raw rt pointer stays valid in the callback because the save holds the
    // target until it has reported.
    rt->saveToFile("first.png", true, [&](RenderTexture*, const std::string&) {
        calls.push_back("first");
        // Asked for inside a callback: written and reported in the next frame.
        rt->saveToFile("later.png", true, [&](RenderTexture*, const std::string&) { calls.push_back("later"); });
    });
    // The capture is asked for between two saves on purpose: a separate queue for captures would
    // report it before or after both. to_string turns the bool into 1 or 0, so success reads
    // "capture:1:".
    utils::captureScreen([&](bool ok, const std::string& path) { calls.push_back("capture:" + std::to_string(ok) + ":" + path); },
                         "sns.png");
    rt->saveToFile("third.png", true, [&](RenderTexture*, const std::string&) { calls.push_back("third"); });
    frames(1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(std::filesystem::exists(writable + "later.png"));
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "capture:1:" + writable + "sns.png", "third"}));
    EXPECT_TRUE(std::filesystem::exists(writable + "later.png")) << "asked in a callback: written in that frame";
    frames(1);
    EXPECT_EQ(calls.back(), "later");

    // The capture is the whole framebuffer, transparent without GL.
    PngInfo i = info(writable + "sns.png");
    EXPECT_EQ(i.width, Renderer::instance().getFramebufferWidth());
    EXPECT_EQ(i.height, Renderer::instance().getFramebufferHeight());
    RefPtr<Image> image = CaptureRecorder::readPNG(writable + "sns.png");
    ASSERT_TRUE(image);
    EXPECT_TRUE(allTransparent(*image));

    const auto& entries = CaptureRecorder::entries();
    // The writes are recorded as first, sns, third, later. The nested request comes last because
    // it was made a frame after the others.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].kind, CaptureRecorder::Kind::ScreenCapture);
    EXPECT_EQ(entries[1].fullPath, writable + "sns.png");
    EXPECT_EQ(entries[3].fullPath, writable + "later.png");
}

TEST_F(RenderTextureTest, ForcedFailureWritesNothingAndReportsOnlyForCaptures) {
    // The failure is forced for both kinds of request. A save's callback has no success flag, so
    // it runs with the path as usual although no file exists; a capture's callback gets false.
    CaptureRecorder::setFailureForced(true);
    EXPECT_TRUE(CaptureRecorder::isFailureForced());
    RenderTexture* rt = RenderTexture::create(8, 8);
    rt->saveToFile("rt.png", true, [&](RenderTexture*, const std::string& path) { calls.push_back("rt:" + path); });
    utils::captureScreen([&](bool ok, const std::string& path) { calls.push_back("capture:" + std::to_string(ok) + ":" + path); },
                         "sns.png");
    // One frame for the write attempt and one for the report.
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"rt:" + writable + "rt.png", "capture:0:" + writable + "sns.png"}));
    EXPECT_FALSE(std::filesystem::exists(writable + "rt.png"));
    EXPECT_FALSE(std::filesystem::exists(writable + "sns.png"));
    // Failed attempts are recorded as well, with written set to false, so the number of entries
    // tells how many requests were made, not how many files exist.
    ASSERT_EQ(CaptureRecorder::entries().size(), 2u);
    EXPECT_FALSE(CaptureRecorder::entries()[0].written);
    EXPECT_FALSE(CaptureRecorder::entries()[1].written);

    // With the switch off the same file name works again, so a failed capture leaves nothing
    // behind that blocks a later one.
    CaptureRecorder::setFailureForced(false);
    calls.clear();
    utils::captureScreen([&](bool ok, const std::string&) { calls.push_back(ok ? "ok" : "failed"); }, "sns.png");
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"ok"}));
    EXPECT_TRUE(std::filesystem::exists(writable + "sns.png"));
}

TEST_F(RenderTextureTest, ADirectorResetDropsPendingSavesWithoutCallingThem) {
    WeakRef<RenderTexture> weak;
    {
        RenderTexture* rt = RenderTexture::create(8, 8);
        weak.reset(rt);
        rt->saveToFile("never.png", true, [&](RenderTexture*, const std::string&) { calls.push_back("called"); });
        utils::captureScreen([&](bool, const std::string&) { calls.push_back("captured"); }, "never_sns.png");
    }
    // After the reset the target is gone at once: neither its pending save nor the create's
    // autorelease holds it any longer.
    Director::resetInstance();
    EXPECT_FALSE(weak.alive());
    frames(2);  // the renderer still had the writes queued: they find nobody to report to
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(std::filesystem::exists(writable + "never.png"));
}

// A composition of the avatar's kind, started from a save callback: sprites made only
// for the drawing and let go at once still live through the render pass that draws them.
TEST_F(RenderTextureTest, ACallbackMayComposeAgainWithNodesHeldOnlyForTheDrawing) {
    // Draws three sprites into a new target, saves it and calls then from the save's callback.
    // Nothing here retains the target or the sprites; they have to be kept alive by the queued
    // work. The function is captured by value since it runs frames later, and it may be empty,
    // which is how the chain ends.
    auto compose = [this](const std::string& file, std::function<void()> then) {
        RenderTexture* rt = RenderTexture::create(64, 64);
        rt->begin();
        for (int layer = 0; layer < 3; ++layer) {
            Sprite* part = Sprite::create();
            // The sprite has no texture, so the rectangle is what gives it a size to draw.
            part->setTextureRect(Rect(0.f, 0.f, 32.f, 32.f));
            part->setPosition(32.f, 32.f);
            part->visit(&Renderer::instance(), Mat4(), 0);
        }
        rt->end();
        rt->saveToFile(file, true, [this, file, then](RenderTexture*, const std::string&) {
            calls.push_back(file);
            if (then) then();
        });
    };
    compose("forward.png", [&] { compose("back.png", nullptr); });
    // Frame 1 writes forward.png. Frame 2 reports it, which composes and writes back.png, and
    // frame 3 reports that. The fourth frame would show a callback that ran twice.
    frames(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"forward.png", "back.png"}));
    EXPECT_TRUE(std::filesystem::exists(writable + "back.png"));
}

} // namespace

// A sprite drawn into a render texture and then freed before the frame's render pass,
// and one drawn there and on screen in the same frame: each drawing keeps its own data.
TEST_F(RenderTextureTest, SpritesDrawnIntoATargetKeepTheirDrawingUntilTheFrameIsDrawn) {
    auto* scene = runScene();
    auto* onScreen = Sprite::create();
    onScreen->setTextureRect(Rect(0, 0, 10, 10));
    onScreen->setPosition(Vec2(100, 100));
    scene->addChild(onScreen);

    auto* transient = Sprite::create();
    transient->setTextureRect(Rect(0, 0, 20, 20));
    // The count goes from 1 to 2 here and back to 1 at the drain, so the release after the drawing
    // destroys the sprite on the spot instead of at some later drain.
    transient->retain();
    AutoreleasePool::instance().drain();  // only this test's count holds it now

    // No save is asked for, so nothing else would keep the target past the frame's drain, and its
    // draw count is read after that.
    RefPtr<RenderTexture> rt(RenderTexture::create(64, 64));
    rt->begin();
    transient->visit(&Renderer::instance(), Mat4(), 0);
    onScreen->visit(&Renderer::instance(), Mat4(), 0);
    rt->end();
    transient->release();  // gone before the frame draws its render texture

    frames(1);  // under ASan, a dangling command would be read here
    // Counts begin and end pairs, not sprites: two sprites were visited in one pair.
    EXPECT_EQ(rt->getDrawCount(), 1u);
    // The on-screen drawing still uses the scene's transform, not the one of the target.
    EXPECT_EQ(onScreen->getRenderCommand().getGlobalZ(), onScreen->getGlobalZOrder());
}
