// Sprites, nine-slice sprites and labels drawn for real on an offscreen context: the
// picture's orientation, flips, solid colours with opacity, the slices' corners, and
// glyphs of the Japanese face with their outline.
#include <functional>

#include "GLTestSupport.h"
#include "2d/Label.h"
#include "2d/NineSliceSprite.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "image/Texture2D.h"
#include "text/Fonts.h"

namespace vantor::test {
namespace {

using P = PixelImage::Pixel;

class NodeDrawTest : public OffscreenTest {
protected:
    NodeDrawTest() : OffscreenTest(64) {}
    void SetUp() override {
        OffscreenTest::SetUp();
        Director::resetInstance();
        Director::getInstance()->setDesignResolutionSize(64, 64, ResolutionPolicy::FIXED_HEIGHT);
    }
    void TearDown() override {
        Director::resetInstance();
        OffscreenTest::TearDown();
    }

    /// Draws root's subtree in one frame.
    PixelImage draw(Node* root) {
        return drawFrame([&](Renderer& r) { root->visit(&r, Mat4(), 0); });
    }

    /// The pixel at world (x, y): y up from the bottom row.
    static P world(const PixelImage& image, int x, int y) { return image.at(x, image.height - 1 - y); }

    /// A 4x4 texture: red top-left, green top-right, blue bottom-left, white bottom-right.
    static RefPtr<Texture2D> quadrants() {
        std::vector<unsigned char> px;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                P p = y < 2 ? (x < 2 ? P{255, 0, 0, 255} : P{0, 255, 0, 255})
                            : (x < 2 ? P{0, 0, 255, 255} : P{255, 255, 255, 255});
                px.insert(px.end(), {p.r, p.g, p.b, p.a});
            }
        RefPtr<Texture2D> t(new Texture2D());
        t->release();
        t->initWithData(px.data(), 4, 4);
        t->setAliasTexParameters();
        return t;
    }
};

bool same(const P& p, int r, int g, int b, int tolerance = 2) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

} // namespace

TEST_F(NodeDrawTest, SpriteShowsThePictureUprightAndFlipped) {
    auto texture = quadrants();
    struct Case {
        const char* title;
        bool flipX, flipY;
        P topLeft;
    };
    const std::vector<Case> cases = {
        {"upright", false, false, {255, 0, 0, 255}},
        {"flipped in x", true, false, {0, 255, 0, 255}},
        {"flipped in y", false, true, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sprite* s = Sprite::createWithTexture(texture.get());
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(16, 16);
        s->setScale(8.f);  // 32x32 pixels from (16, 16)
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        PixelImage frame = draw(s);
        P tl = world(frame, 20, 44);
        EXPECT_TRUE(same(tl, c.topLeft.r, c.topLeft.g, c.topLeft.b))
            << int(tl.r) << "," << int(tl.g) << "," << int(tl.b);
        EXPECT_TRUE(same(world(frame, 5, 5), 0, 0, 0));  // outside the sprite: the clear colour
    }
    // A texture rect picks the bottom-right quadrant.
    Sprite* part = Sprite::createWithTexture(texture.get(), Rect(2, 2, 2, 2));
    part->setAnchorPoint(Vec2(0, 0));
    part->setScale(8.f);
    EXPECT_TRUE(same(world(draw(part), 8, 8), 255, 255, 255));
}

TEST_F(NodeDrawTest, UntexturedSpriteIsASolidRectInItsColourAndOpacity) {
    Sprite* veil = Sprite::create();
    veil->setTextureRect(Rect(0, 0, 32, 32));
    veil->setAnchorPoint(Vec2(0, 0));
    veil->setColor(Color3B(255, 0, 0));
    veil->setOpacity(128);
    PixelImage frame = draw(veil);
    EXPECT_TRUE(same(world(frame, 10, 10), 128, 0, 0));
    EXPECT_TRUE(same(world(frame, 40, 40), 0, 0, 0));
}

TEST_F(NodeDrawTest, NineSliceCornersKeepTheirPixels) {
    // 6x6: a red 1-pixel frame around white; insets (1, 1, 4, 4).
    std::vector<unsigned char> px;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool border = x == 0 || y == 0 || x == 5 || y == 5;
            px.insert(px.end(), {255, static_cast<unsigned char>(border ? 0 : 255),
                                 static_cast<unsigned char>(border ? 0 : 255), 255});
        }
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();
    texture->initWithData(px.data(), 6, 6);
    texture->setAliasTexParameters();
    NineSliceSprite* s = NineSliceSprite::create();
    s->setTexture(texture.get());
    s->setCapInsets(Rect(1, 1, 4, 4));
    s->setPreferredSize(Size(40, 20));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(10, 10);
    PixelImage frame = draw(s);
    EXPECT_TRUE(same(world(frame, 10, 10), 255, 0, 0));   // the 1-pixel border stays 1 pixel
    EXPECT_TRUE(same(world(frame, 11, 11), 255, 255, 255));
    EXPECT_TRUE(same(world(frame, 48, 28), 255, 255, 255));
    EXPECT_TRUE(same(world(frame, 49, 29), 255, 0, 0));
    EXPECT_TRUE(same(world(frame, 51, 15), 0, 0, 0));
}

TEST_F(NodeDrawTest, LabelDrawsGlyphsWithTheirOutline) {
    Fonts::instance().reset();
    if (!Fonts::instance().face("Helvetica")) GTEST_SKIP() << "no Japanese face installed";
    Label* label = Label::createWithSystemFont("田", "Helvetica", 40.f);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setPosition(32, 32);
    auto count = [](const PixelImage& frame, const std::function<bool(const P&)>& test) {
        int n = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (test(frame.at(x, y))) ++n;
        return n;
    };
    PixelImage plain = draw(label);
    const int white = count(plain, [](const P& p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    EXPECT_GT(white, 80);  // the strokes of the letter
    EXPECT_EQ(count(plain, [](const P& p) { return p.r > 100 && p.g < 60; }), 0);

    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    PixelImage outlined = draw(label);
    EXPECT_GT(count(outlined, [](const P& p) { return p.r > 200 && p.g < 60 && p.b < 60; }), 40);
    EXPECT_GT(count(outlined, [](const P& p) { return p.r > 200 && p.g > 200 && p.b > 200; }), 40);
    Fonts::instance().reset();
}

// The committed picture was drawn with Noto Sans CJK JP, the face scripts/setup installs;
// another face draws other shapes, so the comparison needs that one.
TEST_F(NodeDrawTest, JapaneseLabelMatchesItsReference) {
    Fonts::instance().reset();
    auto face = Fonts::instance().face("Helvetica");
    if (!face || face->familyName().find("Noto Sans CJK JP") == std::string::npos)
        GTEST_SKIP() << "Noto Sans CJK JP is not the system face";
    Label* label = Label::createWithSystemFont("日本語", "Helvetica", 18.f);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->enableOutline(Color4B(0, 0, 255, 255), 1);
    label->setPosition(32, 32);
    // Anti-aliased edges may move by a shade between rasteriser builds; the shapes may not.
    EXPECT_TRUE(matchesReference(draw(label), "japanese_label", 24));
    Fonts::instance().reset();
}

} // namespace vantor::test
