// Sprites, nine-slice sprites and frame animations: creation (and null for what is
// missing), geometry of the drawn quad, colour, blend, the queued command, timing of
// the frame animation.
#include <functional>

#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "2d/Animation.h"
#include "2d/NineSliceSprite.h"
#include "2d/Sprite.h"
#include "renderer/Renderer.h"
#include "actions/Animate.h"
#include "image/Image.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "platform/FileUtils.h"

using namespace vantor;
using namespace enginetest;

namespace {

// Each test starts with empty caches, one good picture and one undecodable file, both reachable by
// bare name through the search path. The caches and FileUtils are shared by the whole process, so
// they are reset on both sides of a test.
class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileUtils::instance().reset();
        TextureCache::instance().reset();
        SpriteFrameCache::instance().reset();
        media_test::writeFile(dir.file("pic.png"), media_test::solidPng(40, 20, 255, 0, 0));
        // The file exists but its content is no image, which separates a decoding failure from a
        // missing file.
        media_test::writeText(dir.file("broken.png"), "not a picture");
        // Lets the tests write "pic.png" instead of a full path; without it only absolute paths
        // would be found.
        FileUtils::instance().setSearchPaths({dir.path().string()});
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The pictures and the search path belong to this test's temporary directory, so nothing
        // of them may be left for the next test.
        SpriteFrameCache::instance().reset();
        TextureCache::instance().reset();
        FileUtils::instance().reset();
    }

    /// Visits scene into the renderer and returns how many commands it queued.
    size_t queuedBy(Node* root) {
        Renderer& r = Renderer::instance();
        r.beginFrame();
        root->visit(&r, Mat4(), 0);
        // The count is read before endFrame closes the frame.
        size_t n = r.queuedCount();
        r.endFrame();
        return n;
    }

    /// A 64x32 texture with two frames: "f1" (0,0,32,32) and "f2" (32,0,32,32).
    void addTwoFrames() {
        // The first call in a test finds no sheet.png, writes it and loads it again. Once the
        // picture is there, the file is left alone and only the two frames are added.
        Texture2D* t = TextureCache::instance().addImage(dir.file("sheet.png"));
        if (!t) {
            media_test::writeFile(dir.file("sheet.png"), media_test::solidPng(64, 32, 0, 0, 255));
            t = TextureCache::instance().addImage(dir.file("sheet.png"));
        }
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 32, 32)), "f1");
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(32, 0, 32, 32)), "f2");
    }

    // gtest builds a new fixture object for each test, so the directory is there before SetUp,
    // outlasts TearDown and is not shared between tests.
    media_test::TempDir dir;
};

// Uses two opposite corners only, which is enough because the quads here are upright boxes.
// Flipping changes texture coordinates and not positions, so the width and height stay positive.
Rect bounds(const Quad& q) {
    return Rect(q.bottomLeft.x, q.bottomLeft.y, q.topRight.x - q.bottomLeft.x, q.topRight.y - q.bottomLeft.y);
}

Vec2 uv(const Vertex& v) { return Vec2(v.u, v.v); }

// Texture coordinates come from divisions such as 22/422, so they are compared with a small
// tolerance instead of exactly.
void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
}

} // namespace

TEST_F(SpriteTest, CreationGivesNullForWhatIsMissingAndSizesFromThePicture) {
    addTwoFrames();
    Texture2D* pic = TextureCache::instance().addImage("pic.png");
    ASSERT_NE(pic, nullptr);
    // The factory is stored as a function so that each sprite is made inside the loop, under the
    // trace that names its row.
    struct Case {
        const char* title;
        std::function<Sprite*()> make;
        bool exists;
        Size size;
    };
    const std::vector<Case> cases = {
        {"file through the search paths", [] { return Sprite::create("pic.png"); }, true, Size(40, 20)},
        {"absolute file path", [&] { return Sprite::create(dir.file("pic.png")); }, true, Size(40, 20)},
        {"missing file", [] { return Sprite::create("missing.png"); }, false, Size()},
        {"file that does not decode", [] { return Sprite::create("broken.png"); }, false, Size()},
        {"file with a rect", [] { return Sprite::create("pic.png", Rect(2, 3, 10, 5)); }, true, Size(10, 5)},
        {"missing file with a rect", [] { return Sprite::create("nope.png", Rect(0, 0, 1, 1)); }, false, Size()},
        {"texture", [&] { return Sprite::createWithTexture(pic); }, true, Size(40, 20)},
        {"texture with a rect", [&] { return Sprite::createWithTexture(pic, Rect(0, 0, 8, 4)); }, true, Size(8, 4)},
        {"null texture", [] { return Sprite::createWithTexture(nullptr); }, false, Size()},
        {"frame by name", [] { return Sprite::createWithSpriteFrameName("f2"); }, true, Size(32, 32)},
        {"missing frame name", [] { return Sprite::createWithSpriteFrameName("f3"); }, false, Size()},
        {"null frame", [] { return Sprite::createWithSpriteFrame(nullptr); }, false, Size()},
        {"empty sprite", [] { return Sprite::create(); }, true, Size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sprite* s = c.make();
        // Compares existence both ways: an unexpected sprite fails as surely as an unexpected
        // null. Rows that expect null then have nothing more to check.
        ASSERT_EQ(s != nullptr, c.exists);
        if (!s) continue;
        EXPECT_EQ(s->getContentSize(), c.size);
        EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_FALSE(s->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(s->getTag(), Node::INVALID_TAG);
    }
    // One texture object per path, also for the sprite's file name.
    EXPECT_EQ(Sprite::create("pic.png")->getTexture(), pic);
}

TEST_F(SpriteTest, TextureRectAndContentSizeChanges) {
    media_test::writeFile(dir.file("big.png"), media_test::solidPng(100, 50, 0, 255, 0));
    // Starts from a 10x10 part of the picture, so that a rect left over from the old texture would
    // show after the change.
    Sprite* s = Sprite::create("pic.png", Rect(0, 0, 10, 10));
    ASSERT_NE(s, nullptr);

    s->setTexture("big.png");  // the whole new picture
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 100, 50));
    EXPECT_EQ(s->getContentSize(), Size(100, 50));

    s->setTextureRect(Rect(50, 0, 50, 25));
    EXPECT_EQ(s->getContentSize(), Size(50, 25));
    // On the 100x50 picture the rect (50,0,50,25) runs from u 50/100 = 0.5 to 100/100 = 1 and from
    // v 0 to 25/50 = 0.5. The top edge has the smaller v, because v grows downwards while the
    // quad's y grows upwards.
    Quad q = s->getQuad();
    EXPECT_EQ(bounds(q), Rect(0, 0, 50, 25));
    expectNear(uv(q.topLeft), Vec2(0.5f, 0.f));
    expectNear(uv(q.bottomRight), Vec2(1.f, 0.5f));

    s->setContentSize(Size(200, 100));  // the picture stretches over the new box
    EXPECT_EQ(bounds(s->getQuad()), Rect(0, 0, 200, 100));

    Texture2D* before = s->getTexture();
    {
        // The failed assertion is only logged and the call returns, so the sprite must be left
        // with its former texture. The braces end the capture before the following calls.
        LogCapture capture;
        s->setTexture("missing.png");
        EXPECT_TRUE(capture.contains("Assert failed"));
    }
    EXPECT_EQ(s->getTexture(), before);

    // The overload that takes a texture also goes back to the whole picture, dropping the
    // stretched 200x100 size set above.
    s->setTexture(TextureCache::instance().addImage("pic.png"));
    EXPECT_EQ(s->getContentSize(), Size(40, 20));

    // An untextured sprite with a rect is a solid rect in its colour.
    Sprite* veil = Sprite::create();
    veil->setTextureRect(Rect(0, 0, 720, 1100));
    veil->setColor(Color3B(10, 20, 30));
    veil->setOpacity(255);
    EXPECT_EQ(veil->getContentSize(), Size(720, 1100));
    EXPECT_EQ(bounds(veil->getQuad()), Rect(0, 0, 720, 1100));
    EXPECT_EQ(veil->getQuad().topRight.color, Color4B(10, 20, 30, 255));
    EXPECT_EQ(veil->getTexture(), nullptr);

    // Without a rect it is a container: sized for its children, it draws nothing itself.
    Sprite* row = Sprite::create();
    row->setContentSize(Size(90, 40));
    struct Case {
        const char* what;
        Sprite* sprite;
        size_t queued;
    };
    // Neither sprite has a texture, so the rect given to setTextureRect is what makes the
    // difference: the container got only a content size. Both are visited directly, without a
    // scene.
    for (const Case& c : {Case{"a container", row, 0u}, Case{"a veil", veil, 1u}}) {
        SCOPED_TRACE(c.what);
        Renderer& renderer = Renderer::instance();
        renderer.beginFrame();
        c.sprite->visit(&renderer, Mat4(), 0);
        EXPECT_EQ(renderer.queuedCount(), c.queued);
        renderer.endFrame();
    }
}

TEST_F(SpriteTest, FlipsMirrorTheTextureCoordinates) {
    addTwoFrames();
    // Frame "f2" covers u 0.5..1 of the 64x32 sheet; "rot" is the same region rotated.
    Texture2D* sheet = TextureCache::instance().addImage("sheet.png");
    SpriteFrame* rot = SpriteFrame::create(sheet, Rect(32, 0, 32, 32), true, Vec2::ZERO, Size(32, 32));
    struct Case {
        bool rotated, flipX, flipY;
        Vec2 bottomLeft, topRight;
    };
    // Unrotated, the bottom-left corner reads (0.5,1) and flipX swaps u. The rotated region lies
    // turned a quarter clockwise, so its bottom-left corner reads the region's top-left, (0.5,0).
    // Flips follow the picture's own axes, so there flipX swaps v instead, giving (0.5,1), and
    // flipY swaps u.
    const std::vector<Case> cases = {
        {false, false, false, Vec2(0.5f, 1.f), Vec2(1.f, 0.f)},
        {false, true, false, Vec2(1.f, 1.f), Vec2(0.5f, 0.f)},
        {false, false, true, Vec2(0.5f, 0.f), Vec2(1.f, 1.f)},
        {false, true, true, Vec2(1.f, 0.f), Vec2(0.5f, 1.f)},
        {true, false, false, Vec2(0.5f, 0.f), Vec2(1.f, 1.f)},
        {true, true, false, Vec2(0.5f, 1.f), Vec2(1.f, 0.f)},
        {true, false, true, Vec2(1.f, 0.f), Vec2(0.5f, 1.f)},
    };
    for (const auto& c : cases) {
        // The rows have no title, so the three flags identify a failing one.
        SCOPED_TRACE(testing::Message() << "rotated=" << c.rotated << " flipX=" << c.flipX << " flipY=" << c.flipY);
        Sprite* s = c.rotated ? Sprite::createWithSpriteFrame(rot) : Sprite::createWithSpriteFrameName("f2");
        ASSERT_NE(s, nullptr);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        Quad q = s->getQuad();
        expectNear(uv(q.bottomLeft), c.bottomLeft);
        expectNear(uv(q.topRight), c.topRight);
        // The box stays put in every row; only what is read from the texture changes.
        EXPECT_EQ(bounds(q), Rect(0, 0, 32, 32));
    }
}

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetInTheUntrimmedBox) {
    media_test::writeFile(dir.file("sheet.png"), media_test::solidPng(64, 32, 0, 0, 255));
    Texture2D* sheet = TextureCache::instance().addImage("sheet.png");
    // A 20x10 piece of a 32x16 picture whose centre is 2 right of and 1 below the picture's.
    SpriteFrame* f = SpriteFrame::create(sheet, Rect(0, 0, 20, 10), false, Vec2(2, -1), Size(32, 16));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(s->getContentSize(), Size(32, 16));
    // The piece is centred in the box and then moved by the offset: x = (32-20)/2 + 2 = 8 and y =
    // (16-10)/2 - 1 = 2. The content size remains that of the untrimmed picture.
    EXPECT_EQ(bounds(s->getQuad()), Rect(8, 2, 20, 10));
    EXPECT_EQ(s->getSpriteFrame(), f);
    EXPECT_TRUE(s->isFrameDisplayed(f));
}

TEST_F(SpriteTest, ColourOpacityCascadeAndBlend) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    scene->addChild(parent);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 255));
    Sprite* s = Sprite::create("pic.png");
    s->setColor(Color3B(200, 100, 50));
    parent->addChild(s);  // takes the parent's displayed values at once
    EXPECT_EQ(s->getDisplayedOpacity(), 128);
    // Channels multiply: red 200*255/255 = 200, green 100*0/255 = 0, blue 50*255/255 = 50.
    EXPECT_EQ(s->getDisplayedColor(), Color3B(200, 0, 50));
    // Decoded pictures are premultiplied: the quad's colour is too.
    ASSERT_TRUE(s->getTexture()->hasPremultipliedAlpha());
    // Each channel is scaled by the displayed opacity with integer division: 200*128/255 gives 100
    // and 50*128/255 gives 25. Alpha itself stays 128.
    EXPECT_EQ(s->getQuad().bottomLeft.color, Color4B(200 * 128 / 255, 0, 50 * 128 / 255, 128));
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);

    // Without cascade the parent's values do not reach the sprite.
    parent->setCascadeOpacityEnabled(false);
    // The sprite's own opacity was never changed, so switching the cascade off brings back 255
    // without touching the sprite.
    EXPECT_EQ(s->getQuad().bottomLeft.color.a, 255);

    // Straight-alpha textures draw straight colours with the straight blend.
    const unsigned char px[4] = {255, 255, 255, 255};
    // Made with new, so this test owns one count. The last argument of initWithData marks the
    // pixels as not premultiplied.
    auto* straight = new Texture2D();
    ASSERT_TRUE(straight->initWithData(px, 1, 1, Texture2D::PixelFormat::RGBA8888, false));
    Sprite* t = Sprite::createWithTexture(straight);
    // Gives up the test's count; from here the sprite keeps the texture alive.
    straight->release();
    t->setOpacity(100);
    // The colour stays 255 at opacity 100; a premultiplied colour would have dropped to 100 as
    // well.
    EXPECT_EQ(t->getQuad().bottomLeft.color, Color4B(255, 255, 255, 100));
    EXPECT_EQ(t->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // A blend set by hand (the hair mask) survives a texture change.
    const BlendFunc mask{0, 0x0301};  // ZERO, ONE_MINUS_SRC_COLOR
    t->setBlendFunc(mask);
    // The new texture is premultiplied and the old one was not, so a blend picked from the texture
    // would change here. The one set by hand must not.
    t->setTexture(TextureCache::instance().addImage("pic.png"));
    EXPECT_EQ(t->getBlendFunc(), mask);
}

TEST_F(SpriteTest, DrawQueuesOneCommandPerFrameWithItsGlobalZ) {
    Scene* scene = runScene();
    Sprite* s = Sprite::create("pic.png");
    s->setPosition(100, 200);
    s->setGlobalZOrder(2.f);
    scene->addChild(s);
    EXPECT_EQ(queuedBy(scene), 1u);
    // The command is read after the frame has ended: it belongs to the sprite and still holds what
    // the last visit stored.
    const QuadCommand& cmd = s->getRenderCommand();
    EXPECT_EQ(cmd.getGlobalZ(), 2.f);
    EXPECT_EQ(cmd.getTextureName(), 0u);  // headless: no GL texture
    EXPECT_EQ(cmd.getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    ASSERT_EQ(cmd.getQuadCount(), 1u);
    // The command carries the node-to-world transform: the quad's corner lands centred
    // on the position.
    const Vertex& corner = cmd.getVertices()[0];
    // The picture is 40x20 with its anchor in the middle, so the first vertex, the local corner
    // (0,0), lands at (100-20, 200-10) = (80,190).
    expectNear(cmd.getTransform().transformPoint(Vec2(corner.x, corner.y)), Vec2(80, 190));

    Sprite* empty = Sprite::create();
    scene->addChild(empty);
    EXPECT_EQ(queuedBy(scene), 1u);  // nothing to draw for an empty sprite

    s->setVisible(false);
    EXPECT_EQ(queuedBy(scene), 0u);
    s->setVisible(true);
    frames(2);  // the frame loop draws headless too
    // Frames drawn by the loop in between leave nothing behind: the count starts afresh each time.
    EXPECT_EQ(queuedBy(scene), 1u);
}

TEST_F(SpriteTest, NineSliceSpriteKeepsCornersAndStretchesTheRest) {
    media_test::writeFile(dir.file("balloon.png"), media_test::solidPng(422, 64, 255, 255, 255));
    EXPECT_EQ(NineSliceSprite::create("missing.png"), nullptr);
    EXPECT_EQ(NineSliceSprite::create("missing.png", Rect(0, 0, 1, 1), Rect::ZERO), nullptr);

    NineSliceSprite* whole = NineSliceSprite::create("balloon.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(422, 64));
    EXPECT_EQ(whole->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The second rect is the stretchable centre. It leaves borders of 22 on the left and
    // 422-22-378 = 22 on the right, and of 15 at the top and 64-15-34 = 15 at the bottom.
    NineSliceSprite* s = NineSliceSprite::create("balloon.png", Rect(0, 0, 422, 64), Rect(22, 15, 378, 34));
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(519, 80));
    EXPECT_EQ(s->getContentSize(), Size(519, 80));
    EXPECT_EQ(s->getOriginalSize(), Size(422, 64));
    // Slices run row by row from the bottom left: 0 is the bottom-left corner, 4 the centre, 6 the
    // top-left corner and 8 the top-right. At 519x80 the centre gets 519-44 = 475 by 80-30 = 50,
    // and the last corner starts at (497,65).
    auto q = s->getSliceQuads();
    EXPECT_EQ(bounds(q[0]), Rect(0, 0, 22, 15));        // bottom-left corner keeps its size
    EXPECT_EQ(bounds(q[4]), Rect(22, 15, 475, 50));     // the centre takes the rest
    EXPECT_EQ(bounds(q[8]), Rect(497, 65, 22, 15));     // top-right corner
    expectNear(uv(q[6].topLeft), Vec2(0.f, 0.f));  // top-left slice reads the picture's top-left
    expectNear(uv(q[6].bottomRight), Vec2(22.f / 422.f, 15.f / 64.f));

    s->setPreferredSize(Size(22, 15));  // smaller than the borders: they shrink in proportion
    q = s->getSliceQuads();
    // The borders need 44x30 but only 22x15 is there, so both directions halve: 22 becomes 11 and
    // 15 becomes 7.5. Nothing is left for the centre.
    EXPECT_EQ(bounds(q[0]), Rect(0, 0, 11, 7.5f));
    EXPECT_EQ(bounds(q[4]).size, Size(0, 0));

    Scene* scene = runScene();
    scene->addChild(s);
    scene->addChild(NineSliceSprite::create());  // an empty background draws nothing
    // All nine slices travel in a single command, and the empty sprite adds none.
    EXPECT_EQ(queuedBy(scene), 1u);
    EXPECT_EQ(s->getRenderCommand().getQuadCount(), 9u);
}

TEST_F(SpriteTest, FrameAnimationFollowsDelaysLoopsAndRestore) {
    addTwoFrames();
    auto& cache = SpriteFrameCache::instance();
    SpriteFrame* f1 = cache.getSpriteFrameByName("f1");
    SpriteFrame* f2 = cache.getSpriteFrameByName("f2");
    media_test::writeFile(dir.file("start.png"), media_test::solidPng(8, 8, 1, 2, 3));

    struct Case {
        const char* title;
        bool restore;
        unsigned loops;
        // Frame shown at the start and after each 0.02 s step ("s" = the start picture).
        std::vector<std::string> shown;
    };
    // Each frame lasts 0.03 s and time advances by 0.02 s, so samples fall at 0, 0.02, 0.04, 0.06
    // and so on. In the two-loop row f2 shows at 0.04, f1 returns at 0.06 as the second loop
    // begins, and f2 stays after the end at 0.12. With restore, the start picture is back at 0.06.
    const std::vector<Case> cases = {
        {"one loop, no restore", false, 1, {"f1", "f1", "f2", "f2", "f2"}},
        {"two loops", false, 2, {"f1", "f1", "f2", "f1", "f1", "f2", "f2", "f2"}},
        {"restore at the end", true, 1, {"f1", "f1", "f2", "s", "s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh director for each row keeps the scene and actions of the row before from running
        // on. The frame cache is not reset, so f1 and f2 remain valid.
        Director::resetInstance();
        Scene* scene = runScene();
        Sprite* s = Sprite::create("start.png");
        scene->addChild(s);
        Animation* animation = Animation::createWithSpriteFrames({f1, f2}, 0.03f, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        EXPECT_FLOAT_EQ(animation->getDuration(), 0.06f);
        Animate* animate = Animate::create(animation);
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.06f * static_cast<float>(c.loops));
        s->runAction(animate);
        // Anything other than the two frames is reported as "s", the picture the sprite was
        // created with.
        auto current = [&] { return s->isFrameDisplayed(f1) ? "f1" : s->isFrameDisplayed(f2) ? "f2" : "s"; };
        // Sampled before time advances: running the action shows the first frame at once.
        std::vector<std::string> shown{current()};
        while (shown.size() < c.shown.size()) {
            frames(1, 0.02f);
            shown.push_back(current());
        }
        EXPECT_EQ(shown, c.shown);
    }

    // Inside a repeat followed by remove-self: each cycle starts over, then the sprite goes.
    Scene* scene = director()->getRunningScene();
    Sprite* s = Sprite::create("start.png");
    scene->addChild(s);
    Animation* animation = Animation::createWithSpriteFrames({f1, f2}, 0.05f);
    // Removal takes away the scene's hold on the sprite; this reference keeps it alive so that its
    // parent can still be read afterwards.
    RefPtr<Sprite> hold(s);
    // One cycle lasts 2*0.05 = 0.1 s, so the repeat ends at 0.2 s, the fourth step, and the
    // removal happens within that same step. The closing nullptr ends the argument list of
    // Sequence::create.
    s->runAction(Sequence::create(Repeat::create(Animate::create(animation), 2), RemoveSelf::create(), nullptr));
    frames(1, 0.05f);
    EXPECT_TRUE(s->isFrameDisplayed(f2));
    frames(1, 0.05f);
    EXPECT_TRUE(s->isFrameDisplayed(f1));  // the second cycle starts over
    frames(1, 0.05f);
    EXPECT_TRUE(s->isFrameDisplayed(f2));
    EXPECT_EQ(hold->getParent(), scene);
    frames(1, 0.05f);
    EXPECT_EQ(hold->getParent(), nullptr);

    // Reverse plays the frames backwards; an animation on a plain node does nothing.
    Animate* back = Animate::create(Animation::createWithSpriteFrames({f1, f2}, 0.1f))->reverse();
    Sprite* r = Sprite::create("start.png");
    scene->addChild(r);
    r->runAction(back);
    // The reversed order applies from the start: the last frame shows before time has advanced.
    EXPECT_TRUE(r->isFrameDisplayed(f2));
    frames(1, 0.1f);
    EXPECT_TRUE(r->isFrameDisplayed(f1));
    Node* plain = Node::create();
    scene->addChild(plain);
    // Captures to the end of the test, because the message about the wrong target is the visible
    // sign that the action was refused.
    LogCapture capture;
    plain->runAction(Animate::create(Animation::createWithSpriteFrames({f1, f2}, 0.05f)));
    frames(1, 0.05f);
    EXPECT_TRUE(capture.contains("Animate: the target is not a sprite"));
    // Without an animation there is no action to create.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}
