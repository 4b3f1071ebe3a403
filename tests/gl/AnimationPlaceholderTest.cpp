// The animation player's placeholder drawn for real: its canvas box where the player's
// transform puts it, its progress bar, nothing when no animation plays, and the whole
// picture against a committed reference.
#include <fstream>
#include <functional>

#include "GLTestSupport.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "ss/SS5Player.h"
#include "text/Fonts.h"

namespace vantor::test {
namespace {

using P = PixelImage::Pixel;

bool lit(const P& p) { return p.r + p.g + p.b > 30; }

class AnimationPlaceholderTest : public OffscreenTest {
protected:
    AnimationPlaceholderTest() : OffscreenTest(128) {}
    void SetUp() override {
        OffscreenTest::SetUp();
        Director::resetInstance();
        Director::getInstance()->setDesignResolutionSize(128, 128, ResolutionPolicy::FIXED_HEIGHT);
        ss::ResourceManager::getInstance()->reset();
        Fonts::instance().reset();
    }
    void TearDown() override {
        ss::ResourceManager::getInstance()->reset();
        Director::resetInstance();
        OffscreenTest::TearDown();
    }

    /// Registers "<name>.ssbp" with one animation of frames (at 30 fps) on a w x h canvas.
    std::string addData(const std::string& name, int frames, int w, int h) {
        const std::string path = dir.path + "/" + name + ".ssbp";
        std::ofstream(path) << R"({"format": "quillmoor-ssbp", "version": 1, "fps": 30, "animations": {")" << name
                            << R"(/anime_1": {"frames": )" << frames << R"(, "width": )" << w << R"(, "height": )" << h
                            << "}}}\n";
        return ss::ResourceManager::getInstance()->addData(path);
    }

    /// A player of "<data>/anime_1" from startFrame, played once.
    ss::Player* player(const std::string& data, int startFrame = 0) {
        ss::Player* p = ss::Player::create();
        p->setData(data);
        p->play(data + "/anime_1", 1, startFrame);
        return p;
    }

    PixelImage draw(Node* root) {
        return drawFrame([&](Renderer& r) { root->visit(&r, Mat4(), 0); });
    }

    /// The bounding box of the lit pixels, in world pixels (y up): x0, y0, x1, y1
    /// inclusive; all -1 when nothing is lit.
    static std::vector<int> litBox(const PixelImage& image) {
        std::vector<int> box = {-1, -1, -1, -1};
        for (int row = 0; row < image.height; ++row)
            for (int x = 0; x < image.width; ++x) {
                if (!lit(image.at(x, row))) continue;
                const int y = image.height - 1 - row;
                if (box[0] < 0) box = {x, y, x, y};
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        return box;
    }
    static P world(const PixelImage& image, int x, int y) { return image.at(x, image.height - 1 - y); }

    TempDir dir;
};

TEST_F(AnimationPlaceholderTest, TheCanvasFollowsThePlayersTransform) {
    const std::string data = addData("box", 30, 40, 20);
    struct Case {
        const char* what;
        std::function<void(Node*)> place;
        std::vector<int> box;  // x0, y0, x1, y1 of the canvas on screen
    };
    const std::vector<Case> cases = {
        {"centred on the position", [](Node* n) { n->setPosition(64, 64); }, {44, 54, 83, 73}},
        {"elsewhere", [](Node* n) { n->setPosition(30, 100); }, {10, 90, 49, 109}},
        {"scaled about the position",
         [](Node* n) {
             n->setPosition(64, 40);
             n->setScale(2.f, 0.5f);
         },
         {24, 35, 103, 44}},
        // The player's content size is 0: its anchor does not move the canvas.
        {"anchored in the middle",
         [](Node* n) {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(64, 64);
         },
         {44, 54, 83, 73}},
        {"inside a moved parent", [](Node* n) { n->setPosition(14, 4); }, {44, 44, 83, 63}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ss::Player* p = player(data);
        c.place(p);
        Node* root = Node::create();
        if (i == cases.size() - 1) root->setPosition(50, 50);
        root->addChild(p);
        EXPECT_EQ(litBox(draw(root)), c.box);
    }
}

TEST_F(AnimationPlaceholderTest, NothingIsDrawnBeforeAnAnimationPlays) {
    const std::string data = addData("blink", 6, 40, 20);
    struct Case {
        const char* what;
        std::function<void(ss::Player*)> act;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"no animation set", [](ss::Player*) {}, false},
        {"playing", [&](ss::Player* p) { p->play(data + "/anime_1", 1, 0); }, true},
        {"paused",
         [&](ss::Player* p) {
             p->play(data + "/anime_1", 1, 0);
             p->pause();
         },
         true},
        {"ended after its one loop: holds its last frame",
         [&](ss::Player* p) {
             p->play(data + "/anime_1", 1, 0);
             p->stepAnimation(1.f);
         },
         true},
        {"endless, long after its first loop",
         [&](ss::Player* p) {
             p->play(data + "/anime_1", 0, 0);
             p->stepAnimation(10.f);
         },
         true},
        {"stopped: holds the frame it stopped at",
         [&](ss::Player* p) {
             p->play(data + "/anime_1", 0, 0);
             p->stop();
         },
         true},
        {"invisible",
         [&](ss::Player* p) {
             p->play(data + "/anime_1", 0, 0);
             p->setVisible(false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ss::Player* p = ss::Player::create();
        p->setData(data);
        p->setPosition(64, 64);
        c.act(p);
        const PixelImage frame = draw(p);
        EXPECT_EQ(litBox(frame)[0] >= 0, c.drawn);
        if (p->isVisible()) {
            EXPECT_EQ(p->isPlaceholderShown(), c.drawn);
        }
    }
}

TEST_F(AnimationPlaceholderTest, TheBarFillsAsTheLoopGoesOnAndOpacityFades) {
    const std::string data = addData("fill", 20, 100, 40);  // x 14..113, y 44..83
    ss::Player* p = player(data);
    p->setPosition(64, 64);
    // The bar runs inside the 2-pixel frame, 4 pixels high, along the bottom.
    auto barAt = [&](const PixelImage& image, int x) {
        const P bar = world(image, x, 47), fill = world(image, x, 79);
        return bar.r + bar.g + bar.b + 60 < fill.r + fill.g + fill.b;
    };
    PixelImage start = draw(p);  // frame 0: 1/20 of the width
    EXPECT_TRUE(barAt(start, 17));
    EXPECT_FALSE(barAt(start, 40));
    p->stepAnimation(10.f / 30.f);  // frame 10: 11/20
    PixelImage middle = draw(p);
    EXPECT_TRUE(barAt(middle, 60));
    EXPECT_FALSE(barAt(middle, 80));

    const P opaque = world(middle, 100, 79);
    p->setOpacity(128);
    const P half = world(draw(p), 100, 79);
    EXPECT_NEAR(half.r, opaque.r / 2, 3);
    EXPECT_NEAR(half.g, opaque.g / 2, 3);
}

// The committed picture was drawn with Noto Sans CJK JP, the face scripts/setup installs.
TEST_F(AnimationPlaceholderTest, MatchesItsReference) {
    auto face = Fonts::instance().face("");
    if (!face || face->familyName().find("Noto Sans CJK JP") == std::string::npos)
        GTEST_SKIP() << "Noto Sans CJK JP is not the system face";
    const std::string data = addData("walk", 30, 120, 90);
    ss::Player* p = player(data, 14);
    p->setPosition(64, 64);
    // Anti-aliased glyph edges may move by a shade between rasteriser builds; the shapes may not.
    EXPECT_TRUE(matchesReference(draw(p), "animation_placeholder", 24));
}

} // namespace
} // namespace vantor::test
