// The composition drawn for real on Mesa's GLES2: tiny synthetic part pictures, the
// saved textures read back pixel by pixel. The mask clears everything drawn before it
// (body, clothes, face, hair) and the head is drawn over it; the back has no face.
#include <gtest/gtest.h>

#include <string>

#include "AvatarFixture.h"
#include "GLTestSupport.h"
#include "base/Director.h"
#include "mesh2d_app/AvatarComposition.h"
#include "mesh2d_app/Mesh2DAppModel.h"

namespace {

using P = vantor::PixelImage::Pixel;

// Regions of the 512 x 512 pictures (x, y from the top-left).
bool in(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// Serves twice: it fills the part pictures outside their region, and it is the pixel expected
// where the mask has cleared the layers.
constexpr P kNone{0, 0, 0, 0};
constexpr P kSkin{100, 100, 100, 255}, kLower{0, 0, 200, 255}, kUpper{0, 200, 0, 255}, kEye{10, 10, 10, 255},
    kMouth{200, 0, 0, 255}, kHair{120, 60, 0, 255}, kHead{255, 255, 0, 255}, kWhite{255, 255, 255, 255};

class CompositionGLTest : public vantor::test::OffscreenTest {
protected:
    CompositionGLTest() : OffscreenTest(64) {}
    void SetUp() override {
        OffscreenTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be checked here before more is built on it.
        if (HasFatalFailure()) return;
        env = std::make_unique<avatar_fixture::AvatarEnvironment>();
        for (const std::string view : {"forward", "back"}) {
            const std::string dir = env->pictureFolder(view);
            const int s = AvatarComposition::kTextureSize;
            // The rectangle is half-open, so regions that share an edge neither overlap nor leave
            // a gap. A failed write returns from the lambda alone, yet it counts as fatal and
            // gtest then skips the test body.
            auto region = [&](const std::string& file, int x0, int y0, int x1, int y1, P colour) {
                ASSERT_TRUE(avatar_fixture::writePng(dir + file, s, s, [=](int x, int y) {
                    return in(x, y, x0, y0, x1, y1) ? colour : kNone;
                }));
            };
            region("body.png", 0, 0, s, s, kSkin);
            region("clothes/man/11/lower_body.png", 0, 400, s, s, kLower);
            region("clothes/man/10/upper_body.png", 0, 250, s, 400, kUpper);
            // The face pictures are written for the back view too, so a back without eyes shows
            // that the composition leaves them out, not that a file was absent. The eye spans x
            // 100 to 179, across the mask's right edge at 144, which gives one cleared and one
            // visible point to test.
            region("eye/man/1.png", 100, 100, 180, 140, kEye);
            region("mouth/man/2.png", 200, 100, 240, 140, kMouth);
            region("hair/man/3.png", 0, 0, s, 80, kHair);
            // A column of the head item's mask, and the head item drawn over its bottom.
            region("clothes/man/4/mask.png", 96, 0, 144, s, kWhite);
            // Starting at row 450 leaves the masked rows above it empty: at x 120, row 420 stays
            // cleared and row 480 shows the head.
            region("clothes/man/4/head.png", 96, 450, 144, s, kHead);
        }
    }
    void TearDown() override {
        // Released before the base class tears down, the reverse of the order in SetUp.
        env.reset();
        OffscreenTest::TearDown();
    }

    std::unique_ptr<avatar_fixture::AvatarEnvironment> env;
};

::testing::AssertionResult is(const vantor::PixelImage& image, int x, int y, P p) {
    return vantor::test::pixelNear(image, x, y, p.r, p.g, p.b, p.a, 2);
}

TEST_F(CompositionGLTest, MaskClearsWhatLiesUnderItAndTheBackHasNoFace) {
    AvatarPartList parts;
    // Position decides the part: hair 3, eye 1, mouth 2, head 4, upper body 10, lower body 11,
    // matching the picture paths written in SetUp.
    for (int n : {3, 1, 2, 4, 10, 11}) parts.insert(n);
    bool ready = false;
    ASSERT_FALSE(Mesh2DAppModel::prepare(12, 1, parts, [&](vantor::RenderTexture*, const std::string&) { ready = true; }));
    // Stops as soon as the callback has run; the limit of three frames turns a missing answer into
    // a failure instead of a hang.
    for (int i = 0; i < 3 && !ready; ++i) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
    ASSERT_TRUE(ready);
    const std::string dir = env->writable() + AvatarComposition::folderPath(AvatarComposition::kUserBase, 12);
    const vantor::PixelImage front = vantor::test::loadPNG(dir + AvatarComposition::kForwardTexture);
    const vantor::PixelImage back = vantor::test::loadPNG(dir + AvatarComposition::kBackTexture);
    ASSERT_EQ(front.width, 512);
    ASSERT_EQ(front.height, 512);
    ASSERT_EQ(back.width, 512);

    struct Case {
        const char* what;
        int x, y;
        P forward, backView;
    };
    // Points at x 120 lie inside the mask's column (96 to 143), and those at x 160, 220 and 300
    // lie outside it.
    const std::vector<Case> cases = {
        {"hair", 300, 40, kHair, kHair},
        {"skin", 300, 200, kSkin, kSkin},
        {"upper body", 300, 300, kUpper, kUpper},
        {"lower body", 300, 450, kLower, kLower},
        {"eye beside the mask", 160, 120, kEye, kSkin},
        {"mouth", 220, 120, kMouth, kSkin},
        {"hair under the mask", 120, 40, kNone, kNone},
        {"eye under the mask", 120, 120, kNone, kNone},
        {"skin under the mask", 120, 200, kNone, kNone},
        {"upper body under the mask", 120, 300, kNone, kNone},
        {"lower body under the mask", 120, 420, kNone, kNone},
        {"head drawn over the mask", 120, 480, kHead, kHead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(is(front, c.x, c.y, c.forward));
        EXPECT_TRUE(is(back, c.x, c.y, c.backView));
    }
}

TEST_F(CompositionGLTest, WithoutAMaskTheHairIsDrawnWhole) {
    AvatarPartList parts;
    for (int n : {3, 1, 2, 7, 10, 11}) parts.insert(n);  // head 7: no pictures at all
    Mesh2DAppModel::prepare(13, 1, parts, nullptr);
    vantor::Director::getInstance()->advance(3.f / 60.f);
    const std::string dir = env->writable() + AvatarComposition::folderPath(AvatarComposition::kUserBase, 13);
    const vantor::PixelImage front = vantor::test::loadPNG(dir + AvatarComposition::kForwardTexture);
    ASSERT_EQ(front.width, 512);
    // The same x 120 that the mask clears in the test above keeps its hair and eye here, because
    // head 7 has no mask picture.
    EXPECT_TRUE(is(front, 120, 40, kHair));
    EXPECT_TRUE(is(front, 120, 120, kEye));
    EXPECT_TRUE(is(front, 120, 480, kLower)) << "a missing head picture leaves its layer out";
}

}  // namespace
