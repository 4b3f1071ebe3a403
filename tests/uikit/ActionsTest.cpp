/*
 * Runs the game's own actions and sheet animations on a live scene and checks what the target
 * shows after known amounts of time. A test puts a node, sprite or layer under the fixture's
 * scene, starts the action and moves time on by hand with frame() or advance(), so the expected
 * values follow from the durations. The animation tests write their own sheets into the writable
 * folder, with gaps in the numbering at which playback has to stop. Sprites that leave their
 * parent when they finish are held in a RefPtr, because their parent link is read after they have
 * gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tools/Effect.h"
#include "Tools/PlistAnimationSprite.h"
#include "Tools/QelActionInterval.h"
#include "UikitTestSupport.h"
#include "image/Image.h"
#include "image/SpriteFrame.h"

using vantor::LogCapture;
using vantor::LogSink;
using vantor::Vec2;

namespace {

class ActionsTest : public uikittest::UikitTest {
public:
    vantor::Node* node(const Vec2& anchor) {
        auto* n = vantor::Node::create();
        n->setContentSize(vantor::Size(100, 100));
        n->setAnchorPoint(anchor);
        scene->addChild(n);
        return n;
    }
    // A sheet base + ".plist" / ".png" in the writable folder with frames of 10 x 10
    // named by the numbers given.
    std::string writeSheet(const std::string& name, const std::vector<int>& numbers) {
        // The base path is returned without an extension, because the plist and the picture share
        // it and the callers pass it on in that form.
        const std::string base = root + "/" + name;
        std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)";
        // A frame's place in the picture follows its position in the list, not its number: with
        // {1, 2, 3, 5}, "05.png" lies at x = 30.
        for (size_t i = 0; i < numbers.size(); ++i) {
            // Sixteen bytes hold any int: at most 11 characters, then ".png" and the terminating
            // NUL.
            char key[16];
            std::snprintf(key, sizeof key, "%02d.png", numbers[i]);
            xml += std::string("<key>") + key + "</key><dict><key>frame</key><string>{{" + std::to_string(i * 10) +
                   ",0},{10,10}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                   "<key>sourceSize</key><string>{10,10}</string></dict>";
        }
        xml += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
        // The temporary stream is closed at the end of the statement, so the plist is complete on
        // disk before anyone loads it.
        std::ofstream(base + ".plist") << xml;
        std::vector<unsigned char> rgba(static_cast<size_t>(numbers.size()) * 10 * 10 * 4, 200);
        vantor::Image image;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), static_cast<int>(numbers.size()) * 10, 10, false));
        EXPECT_TRUE(image.saveToFile(base + ".png", false));
        return base;
    }
    // Looks the frame up by name in the shared cache, so the answer depends on the sheet that was
    // loaded there last.
    static bool shows(vantor::Sprite* sprite, const char* frameName) {
        return sprite->isFrameDisplayed(vantor::SpriteFrameCache::instance().getSpriteFrameByName(frameName));
    }
};

// Interpolated floats carry rounding errors, so both coordinates are compared within 1e-5.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
}

TEST_F(ActionsTest, AnchorPointMovesAtMidTimeAndEnd) {
    struct Case {
        const char* what;
        std::function<vantor::FiniteTimeAction*()> make;
        Vec2 from, mid, end;
    };
    // The middle column is the start plus half the delta. Reversing (0.3, -0.2) gives (-0.3, 0.2),
    // so that row goes from (0.5, 0.5) through (0.35, 0.6) to (0.2, 0.7). The cloned rows show
    // that a copy keeps both duration and vector.
    const std::vector<Case> cases = {
        {"move to", [] { return AnchorPointMoveTo::create(0.2f, Vec2(0.5f, 0.5f)); }, Vec2(0.2f, 0.8f),
         Vec2(0.35f, 0.65f), Vec2(0.5f, 0.5f)},
        {"move by", [] { return AnchorPointMoveBy::create(0.2f, Vec2(0.3f, -0.2f)); }, Vec2(0.2f, 0.8f),
         Vec2(0.35f, 0.7f), Vec2(0.5f, 0.6f)},
        {"move by, reversed", [] { return AnchorPointMoveBy::create(0.2f, Vec2(0.3f, -0.2f))->reverse(); },
         Vec2(0.5f, 0.5f), Vec2(0.35f, 0.6f), Vec2(0.2f, 0.7f)},
        {"move to, cloned", [] { return AnchorPointMoveTo::create(0.2f, Vec2(1.f, 0.f))->clone(); },
         Vec2(0.f, 1.f), Vec2(0.5f, 0.5f), Vec2(1.f, 0.f)},
        {"move by, cloned", [] { return AnchorPointMoveBy::create(0.2f, Vec2(-0.2f, 0.f))->clone(); },
         Vec2(0.5f, 0.5f), Vec2(0.4f, 0.5f), Vec2(0.3f, 0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* n = node(c.from);
        auto* action = c.make();
        ASSERT_NE(action, nullptr);
        EXPECT_FLOAT_EQ(action->getDuration(), 0.2f);
        n->runAction(action);
        // Two frames of 0.05 s make up half of the 0.2 s, so the first frame after runAction has
        // to count in full.
        frame(0.05f);
        frame(0.05f);
        expectNear(n->getAnchorPoint(), c.mid);
        // These frames bring the total to 0.21 s; the overshoot must not carry the anchor past its
        // end.
        frame(0.05f);
        frame(0.06f);
        expectNear(n->getAnchorPoint(), c.end);
        // This row alone has to hit its end without any rounding error; the others are held to
        // 1e-5.
        if (std::string(c.what) == "move to") {
            EXPECT_EQ(n->getAnchorPoint(), c.end);  // exactly
        }
        // A finished action must have been taken off its node.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, AnchorPointMoveToUnderExponentialEaseOutLandsExactly) {
    auto* n = node(Vec2(0.2f, 0.8f));
    n->runAction(vantor::EaseExponentialOut::create(AnchorPointMoveTo::create(0.2f, Vec2(0.5f, 0.5f))));
    frame(0.1f);
    // 1 - 2^(-10 t) at t = 0.5: 0.96875 of the way.
    expectNear(n->getAnchorPoint(), Vec2(0.2f + 0.3f * 0.96875f, 0.8f - 0.3f * 0.96875f));
    // At t = 1 the bare formula gives 1 - 2^-10, about 0.999, which would stop near 0.4997. Exact
    // equality therefore requires the ease to deliver a full 1 at the end.
    frame(0.1f);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// Both moves run at once, so each has to add its own share to the current anchor. If each wrote
// start plus progress instead, the longer one would overwrite x and end at (0, 0.1).
TEST_F(ActionsTest, AnchorPointMoveByAddsUpWithAnotherMoveOfTheSameAnchor) {
    auto* n = node(Vec2(0.f, 0.f));
    n->runAction(AnchorPointMoveBy::create(0.2f, Vec2(0.1f, 0.f)));
    n->runAction(AnchorPointMoveBy::create(0.3f, Vec2(0.f, 0.1f)));
    advance(0.4f);
    expectNear(n->getAnchorPoint(), Vec2(0.1f, 0.1f));
}

TEST_F(ActionsTest, AnchorPointMoveToDeltaIsTakenAtStart) {
    // The anchor changes between creation and start: the move still lands on its end.
    auto* n = node(Vec2(0.f, 0.f));
    auto* action = AnchorPointMoveTo::create(0.1f, Vec2(0.5f, 0.5f));
    n->setAnchorPoint(Vec2(1.f, 1.f));
    n->runAction(action);
    // Taken at the start, the delta is (0.5, 0.5) - (1, 1) = (-0.5, -0.5). One reckoned from the
    // earlier anchor (0, 0) would end at (1.5, 1.5).
    advance(0.2f);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(ActionsTest, AnchorPointMoveToCannotBeReversed) {
    // The capture has to exist before reverse() is called, or the assert text would be missed. The
    // failed assert does not stop the program: the caller gets a null pointer.
    LogCapture log;
    auto* action = AnchorPointMoveTo::create(0.2f, Vec2(0.5f, 0.5f));
    EXPECT_EQ(action->reverse(), nullptr);
    EXPECT_EQ(log.texts(LogSink::Assert),
              std::vector<std::string>{"Assert failed: reverse() not supported in AnchorPointMoveTo"});
    EXPECT_TRUE(log.contains("function:reverse"));
    // A node without a target does nothing on update.
    auto* loose = AnchorPointMoveBy::create(0.1f, Vec2(1, 1));
    // No check follows; the test passes if the call returns.
    loose->update(0.5f);
}

TEST_F(ActionsTest, ChangeTextureShowsThePictureOnItsSprite) {
    auto* sprite = vantor::Sprite::create("init/Common/circle_red.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    auto* action = ChangeTexture::create("init/Common/Header/bt_return.png");
    // Running the clone rather than the action itself also shows that the picture's path is
    // copied.
    sprite->runAction(action->clone());
    frame();
    EXPECT_EQ(sprite->getContentSize(), vantor::Size(80, 64));  // the return button's own size
    // A target that is no sprite is left alone.
    auto* plain = vantor::Node::create();
    scene->addChild(plain);
    plain->runAction(ChangeTexture::create("init/Common/Header/bt_return.png"));
    frame();
    EXPECT_EQ(plain->getContentSize(), vantor::Size(0, 0));
}

TEST_F(ActionsTest, PlistAnimationSpritePlaysFramesUpToTheFirstMissingOne) {
    std::vector<int> numbers;
    for (int i = 1; i <= 12; ++i) numbers.push_back(i);
    // Number 13 is left out, so frame 14 is in the sheet but must not be played.
    numbers.push_back(14);
    const std::string base = writeSheet("sheet", numbers);
    auto* parent = vantor::Layer::create();
    scene->addChild(parent);
    // Puts a foreign frame into the cache first, to show that setData empties the cache before it
    // loads its sheet.
    vantor::SpriteFrameCache::instance().addSpriteFrame(
        vantor::SpriteFrame::create(vantor::TextureCache::instance().addImage(base + ".png"), vantor::Rect(0, 0, 1, 1)), "left over");

    vantor::RefPtr<vantor::Sprite> sprite(PlistAnimationSprite::setData(parent, base, 1, 0.1f, 3));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getParent(), parent);
    EXPECT_EQ(sprite->getLocalZOrder(), 3);
    EXPECT_EQ(vantor::SpriteFrameCache::instance().getSpriteFrameByName("left over"), nullptr);  // cache emptied
    // The twelfth frame is on show from 1.1 s to 1.2 s. The next step reaches 1.25 s, past the end
    // of the single run.
    advance(1.15f);
    EXPECT_TRUE(shows(sprite.get(), "12.png"));  // twelve frames of 0.1 s
    advance(0.1f);
    EXPECT_EQ(sprite->getParent(), nullptr);  // removed after one run

    // Endless.
    vantor::RefPtr<vantor::Sprite> endless(PlistAnimationSprite::setData(parent, base, 0, 0.1f, 0));
    ASSERT_TRUE(endless);
    // Five seconds are four runs of 1.2 s and 0.2 s of a fifth, so a count of 0 has to mean
    // repeating without end.
    advance(5.f);
    EXPECT_EQ(endless->getParent(), parent);
    EXPECT_TRUE(shows(endless.get(), "01.png") || endless->getNumberOfRunningActions() == 1u);

    // No sheet, or a sheet without "01.png": nothing is added.
    const size_t children = parent->getChildrenCount();
    EXPECT_EQ(PlistAnimationSprite::setData(parent, root + "/missing", 1, 0.1f, 0), nullptr);
    // The search begins at "01.png", so a sheet that starts at 2 yields no frames at all.
    EXPECT_EQ(PlistAnimationSprite::setData(parent, writeSheet("no_first", {2, 3}), 1, 0.1f, 0), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), children);
}

TEST_F(ActionsTest, EffectPlaysASheetInANodeAndLeavesItsParent) {
    const std::string base = writeSheet("fx", {1, 2, 3, 5});
    auto* layer = vantor::Layer::create();
    scene->addChild(layer);
    // Held here as well as by the scene, because the effect leaves the scene when it ends and its
    // parent is read afterwards.
    vantor::RefPtr<Effect> effect(Effect::create());
    scene->addChild(effect.get());
    vantor::RefPtr<vantor::Sprite> sprite(effect->setData(layer, base, 4, Vec2(100, 200), 2.f, 7, 2));
    ASSERT_TRUE(sprite);
    // Position, scale and z-order are set on this holder node between layer and sprite, not on the
    // sprite itself.
    vantor::Node* holder = sprite->getParent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getParent(), layer);
    EXPECT_EQ(holder->getLocalZOrder(), 7);
    EXPECT_EQ(holder->getPosition(), Vec2(100, 200));
    EXPECT_FLOAT_EQ(holder->getScale(), 2.f);
    // Frames 1, 2, 3 (4 is missing) twice at 0.05 s: 0.3 s.
    advance(0.28f);
    EXPECT_TRUE(shows(sprite.get(), "03.png"));
    EXPECT_EQ(effect->getParent(), static_cast<vantor::Node*>(scene));
    advance(0.04f);
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(effect->getParent(), nullptr);

    // An effect that nobody holds is gone before its animation ends: nothing breaks.
    {
        auto* loose = Effect::create();
        vantor::RefPtr<vantor::Sprite> s(loose->setData(layer, base, 3, Vec2(0, 0), 1.f, 0));
        ASSERT_TRUE(s);
        // Without a repeat argument the three frames run once, 0.15 s, so the sprite must remove
        // itself although its effect is gone.
        advance(0.5f);
        EXPECT_EQ(s->getParent(), nullptr);
    }
}

TEST_F(ActionsTest, EffectFromAPlistAtTopZ) {
    const std::string base = writeSheet("fx2", {1, 2, 3});
    auto* layer = vantor::Layer::create();
    scene->addChild(layer);
    vantor::RefPtr<Effect> effect(Effect::create());
    // This overload takes the path with its extension and puts the sprite straight into the layer,
    // so place, scale and z-order are the sprite's own.
    vantor::RefPtr<vantor::Sprite> sprite(effect->setData(layer, base + ".plist", Vec2(10, 20), 0.5f));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getParent(), layer);
    EXPECT_EQ(sprite->getLocalZOrder(), 10000);
    EXPECT_EQ(sprite->getPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.5f);
    // At 0.17 s the sprite is still running; the 0.02 s after that pass the end at 0.18 s.
    advance(0.17f);
    EXPECT_EQ(sprite->getParent(), layer);
    advance(0.02f);  // three frames of 0.06 s
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(effect->setData(layer, root + "/missing.plist", Vec2(0, 0), 1.f), nullptr);
}

} // namespace
