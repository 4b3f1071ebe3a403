// The render texture, the clipping nodes, the draw node and the scroll view's clip
// drawing for real on an offscreen context, driven through the director's frames.
#include <filesystem>
#include <string>

#include "2d/ClippingRectangleNode.h"
#include "2d/DrawNode.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "GLTestSupport.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "ui/ScrollView.h"

namespace vantor::test {
namespace {

// A 64 x 64 screen, one design unit a pixel, with a running scene.
class WidgetsGLTest : public OffscreenTest {
protected:
    // The singletons outlive a test, so each is reset here before use. The director goes first,
    // ahead of the base set-up, and the writable path is set after the FileUtils reset so that
    // relative save names land in this test's own temporary directory. The scene comes last, as it
    // needs the new director to run it.
    void SetUp() override {
        Director::resetInstance();
        OffscreenTest::SetUp();
        FileUtils::instance().reset();
        FileUtils::instance().setWritablePath(dir.path);
        CaptureRecorder::clear();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // The director is dropped while the base fixture is still up, because its scene may hold
    // textures and targets made on that context. The scene pointer must not be used after this.
    void TearDown() override {
        Director::resetInstance();
        CaptureRecorder::clear();
        FileUtils::instance().reset();
        OffscreenTest::TearDown();
    }
    /// A solid rectangle sprite with its lower-left corner at (x, y).
    static Sprite* block(float x, float y, float w, float h, const Color3B& colour, uint8_t opacity = 255) {
        Sprite* s = Sprite::create();
        s->setTextureRect(Rect(0.f, 0.f, w, h));
        // Anchor zero makes the position the lower-left corner rather than the centre.
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(x, y);
        s->setColor(colour);
        s->setOpacity(opacity);
        return s;
    }
    // Runs exactly one director frame, then reads the screen with row 0 at the top. A failed read
    // is reported but does not stop the test, and the image is returned as it is.
    PixelImage frame() {
        Director::getInstance()->mainLoop(1.f / 60.f);
        PixelImage image;
        EXPECT_TRUE(renderer().readScreenPixels(image));
        return image;
    }
    TempDir dir;
    // Not an owning pointer: it is good only while the director keeps the scene running.
    Scene* scene = nullptr;
};

TEST_F(WidgetsGLTest, RenderTextureSavesUprightAndItsTextureIsUpsideDown) {
    RenderTexture* rt = RenderTexture::create(32, 16);
    // Holds the node across frames while it has no parent.
    RefPtr<RenderTexture> keep(rt);
    // Red over the lower half, half-transparent white over the upper right quarter.
    Sprite* red = block(0.f, 0.f, 32.f, 8.f, Color3B::RED);
    Sprite* veil = block(16.f, 8.f, 16.f, 8.f, Color3B::WHITE, 128);
    // The visits go between begin and end so that the sprites land in the texture, not on the
    // screen.
    rt->begin();
    red->visit(&renderer(), Mat4(), 0);
    veil->visit(&renderer(), Mat4(), 0);
    rt->end();
    std::string saved;
    rt->saveToFile("out/rt.png", true, [&](RenderTexture*, const std::string& path) { saved = path; });
    frame();
    frame();  // reported at the start of the next frame
    ASSERT_EQ(saved, FileUtils::instance().getWritablePath() + "out/rt.png");

    const PixelImage file = loadPNG(saved);
    ASSERT_EQ(file.width, 32);
    ASSERT_EQ(file.height, 16);
    // File row r is y = 15 - r: row 12 is y = 3, within the red's 0..7, and row 2 is y = 13, where
    // only x from 16 up is veiled.
    EXPECT_TRUE(pixelNear(file, 4, 12, 255, 0, 0, 255)) << "the file is upright: red at the bottom";
    EXPECT_TRUE(pixelNear(file, 4, 2, 0, 0, 0, 0));
    // Colour multiplied by alpha would read 128 here instead of 255.
    EXPECT_TRUE(pixelNear(file, 24, 2, 255, 255, 255, 128, 2)) << "straight alpha in the file";

    // The texture holds the rows bottom first: a plain sprite shows red at the top.
    const auto& px = rt->getTexture()->getPixels();
    ASSERT_EQ(px.size(), 32u * 16u * 4u);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 255);
    // Alpha of x = 0 in the last stored row, y = 15: above the red and left of the veil, so still
    // empty.
    EXPECT_EQ(px[(15 * 32) * 4 + 3], 0);

    // On screen: the render texture's own sprite is upright, a plain sprite is not.
    rt->setPosition(16.f, 48.f);
    scene->addChild(rt);
    Sprite* plain = Sprite::createWithTexture(rt->getTexture());
    plain->setPosition(48.f, 16.f);
    scene->addChild(plain);
    const PixelImage screen = frame();
    // Rows counted from the top: the rt spans rows 8..23, the plain sprite rows 40..55.
    EXPECT_TRUE(pixelNear(screen, 4, 21, 255, 0, 0, 255)) << "own sprite: red in its lower half";
    EXPECT_TRUE(pixelNear(screen, 4, 10, 0, 0, 0, 255));
    EXPECT_TRUE(pixelNear(screen, 36, 42, 255, 0, 0, 255)) << "plain sprite: red in its upper half";
    EXPECT_TRUE(pixelNear(screen, 36, 53, 0, 0, 0, 255));
}

TEST_F(WidgetsGLTest, BeginWithoutClearKeepsAndWithClearReplaces) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    RefPtr<RenderTexture> keep(rt);
    // Held by RefPtr because the right block is visited only after a frame has passed.
    RefPtr<Sprite> left(block(0.f, 0.f, 4.f, 8.f, Color3B::GREEN));
    RefPtr<Sprite> right(block(4.f, 0.f, 4.f, 8.f, Color3B::BLUE));
    rt->begin();
    left->visit(&renderer(), Mat4(), 0);
    rt->end();
    frame();
    rt->begin();
    right->visit(&renderer(), Mat4(), 0);
    rt->end();
    std::string kept, cleared;
    rt->saveToFile("kept.png", true, [&](RenderTexture*, const std::string& p) { kept = p; });
    // Queued after the first save but in the same frame, so kept.png must not show this clear.
    rt->beginWithClear(0.f, 0.f, 1.f, 1.f);
    rt->end();
    rt->saveToFile("cleared.png", true, [&](RenderTexture*, const std::string& p) { cleared = p; });
    frame();
    frame();
    const PixelImage a = loadPNG(kept), b = loadPNG(cleared);
    EXPECT_TRUE(pixelNear(a, 1, 4, 0, 255, 0, 255)) << "the first drawing stays";
    EXPECT_TRUE(pixelNear(a, 6, 4, 0, 0, 255, 255));
    // This spot was green before, so blue can only come from the clear.
    EXPECT_TRUE(pixelNear(b, 1, 4, 0, 0, 255, 255)) << "saves of one frame see the drawing before each";
}

TEST_F(WidgetsGLTest, ClipsLimitTheirChildrenOnScreen) {
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0.f, 0.f, 16.f, 16.f));
    clip->setPosition(8.f, 8.f);
    // The child covers the whole screen, so black outside 8..23 can only be the clip's work.
    clip->addChild(block(-8.f, -8.f, 64.f, 64.f, Color3B::RED));
    scene->addChild(clip);

    ScrollView* view = ScrollView::create(Size(16.f, 16.f));
    view->setPosition(40.f, 40.f);
    view->addChild(block(0.f, 0.f, 64.f, 64.f, Color3B::GREEN));
    // The content now starts at 30 and runs past the view's 40..55 on every side, so the black
    // checks at x = 60 and y = 58 would be green without the clip.
    view->setContentOffset(Vec2(-10.f, -10.f));
    scene->addChild(view);

    DrawNode* line = DrawNode::create();
    line->drawSegment(Vec2(0.f, 2.f), Vec2(64.f, 2.f), 1.f, Color4F(0.f, 0.f, 1.f, 1.f));
    scene->addChild(line);

    const PixelImage screen = frame();
    // Rows from the top (y = 63 - row).
    EXPECT_TRUE(pixelNear(screen, 10, 53, 255, 0, 0, 255)) << "inside the rectangle clip";
    EXPECT_TRUE(pixelNear(screen, 30, 53, 0, 0, 0, 255)) << "right of it";
    EXPECT_TRUE(pixelNear(screen, 10, 30, 0, 0, 0, 255)) << "above it";
    EXPECT_TRUE(pixelNear(screen, 45, 18, 0, 255, 0, 255)) << "inside the scroll view";
    EXPECT_TRUE(pixelNear(screen, 45, 5, 0, 0, 0, 255)) << "above the scroll view";
    EXPECT_TRUE(pixelNear(screen, 60, 18, 0, 0, 0, 255)) << "right of the scroll view";
    // Row 61 is y = 2, on the line. At x = 32 it lies outside both clips, so it also shows that
    // neither is still in force.
    EXPECT_TRUE(pixelNear(screen, 32, 61, 0, 0, 255, 255)) << "the segment";
    EXPECT_TRUE(pixelNear(screen, 32, 57, 0, 0, 0, 255)) << "beyond the segment's radius";
}

TEST_F(WidgetsGLTest, TheScreenCaptureIsTheDrawnFrame) {
    scene->addChild(block(0.f, 0.f, 64.f, 32.f, Color3B::RED));
    bool ok = false;
    std::string path;
    utils::captureScreen([&](bool s, const std::string& p) {
        ok = s;
        path = p;
    }, "sns.png");
    frame();
    frame();
    // Stops here if the callback never ran, before an empty path is loaded.
    ASSERT_TRUE(ok);
    const PixelImage file = loadPNG(path);
    ASSERT_EQ(file.width, 64);
    EXPECT_TRUE(pixelNear(file, 10, 50, 255, 0, 0, 255));
    EXPECT_TRUE(pixelNear(file, 10, 10, 0, 0, 0, 255));
}

} // namespace
} // namespace vantor::test
