// The photo-or-movie overlay: which touch runs which callback, when the overlay leaves,
// and which touches still reach what lies below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FooterTestSupport.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "Scene/Home/Layer/ThreadWrite/UploadButtonLayer.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"

namespace {

// Sets an overlay above a sprite that plays the attach button, with a layer below both that counts
// what gets through. The callbacks append to one list, so a test sees which ran, how often and in
// what order.
class UploadButtonLayerTest : public footertest::FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        // Cleared here because one test runs SetUp several times on the same fixture object, where
        // the members keep their old values.
        calls.clear();
        belowTouches = 0;
        // What lies under the overlay: a layer that claims every touch that reaches it.
        below = addTouchCounter(scene, belowTouches);
        anchor = vantor::Sprite::create("init/Talk/bk_edit.png");
        ASSERT_NE(anchor, nullptr);
        anchor->setPosition(vantor::Vec2(360, 100));
        scene->addChild(anchor, 1);

        overlay = UploadButtonLayer::create(anchor);
        ASSERT_NE(overlay.get(), nullptr);
        overlay->setUploadPictureFunc([this] { calls.push_back("picture"); });
        overlay->setUploadMovieFunc([this] { calls.push_back("movie"); });
        overlay->setPosition(vantor::Vec2(360, 150));
        scene->addChild(overlay.get(), 10);
        frame();
    }

    bool overlayShown() const { return overlay->getParent() != nullptr; }

    vantor::Layer* below = nullptr;
    vantor::Sprite* anchor = nullptr;
    // The overlay removes itself when touched. This reference keeps it readable afterwards, which
    // overlayShown depends on.
    vantor::RefPtr<UploadButtonLayer> overlay;
    int belowTouches = 0;
    std::vector<std::string> calls;
};

TEST_F(UploadButtonLayerTest, BuildsTheShadeAndBothButtonsWhereTheCallerPlacesIt) {
    ASSERT_NE(overlay->getShade(), nullptr);
    EXPECT_EQ(overlay->getShade()->getAnchorPoint(), vantor::Vec2(0.5f, 0.f));
    EXPECT_EQ(overlay->getShade()->getLocalZOrder(), UploadButtonLayer::kShadeZ);
    ASSERT_NE(overlay->getPictureButton(), nullptr);
    ASSERT_NE(overlay->getMovieButton(), nullptr);
    EXPECT_EQ(overlay->getPictureButton()->getPosition(), vantor::Vec2(0, 165));
    EXPECT_EQ(overlay->getMovieButton()->getPosition(), vantor::Vec2(0, 55));
    for (vantor::Button* b : {overlay->getPictureButton(), overlay->getMovieButton()}) {
        EXPECT_EQ(b->getLocalZOrder(), UploadButtonLayer::kButtonZ);
        EXPECT_EQ(b->getZoomScale(), 0.f);
    }
    // Entering the scene again (a new parent) keeps one strip.
    overlay->removeFromParentAndCleanup(false);
    scene->addChild(overlay.get(), 10);
    int shades = 0;
    for (vantor::Node* child : overlay->getChildren())
        if (child->getLocalZOrder() == UploadButtonLayer::kShadeZ) ++shades;
    EXPECT_EQ(shades, 1);
}

TEST_F(UploadButtonLayerTest, EachTouchAgainstTheCallbacksAndTheRemoval) {
    struct Case {
        const char* name;
        int target;  // 0 photo button, 1 movie button, 2 the shade beside the buttons, 3 the attach button
        std::vector<std::string> calls;
        bool shownAfterBegan;
        bool shownAfterEnded;
        int belowTouches;
    };
    const std::vector<Case> cases = {
        {"photo button", 0, {"picture"}, false, false, 0},
        {"movie button", 1, {"movie"}, false, false, 0},
        {"shade", 2, {}, true, false, 0},
        {"attach button", 3, {}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and will run TearDown at the end, so tearing
        // down first keeps the calls in pairs and gives the case a new scene.
        TearDown();
        SetUp();
        vantor::Vec2 at;
        switch (c.target) {
            case 0: at = centreOf(overlay->getPictureButton()); break;
            case 1: at = centreOf(overlay->getMovieButton()); break;
            // The buttons stand at x 0 in the overlay, so 330 points to the left and 260 up meets
            // the shade but neither button.
            case 2: at = overlay->convertToWorldSpace(vantor::Vec2(-330, 260)); break;
            default: at = centreOf(anchor); break;
        }
        vantor::TouchInjector touches;
        touches.began(at);
        // A button acts on touch down, before the finger lifts.
        EXPECT_EQ(calls, c.calls);
        // The moment of leaving differs: a button removes the overlay on touch down, the shade
        // only once the touch has ended, and the attach button leaves it open and lets the touch
        // through.
        EXPECT_EQ(overlayShown(), c.shownAfterBegan);
        touches.ended(at);
        frame();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(overlayShown(), c.shownAfterEnded);
        EXPECT_EQ(belowTouches, c.belowTouches);
    }
}

TEST_F(UploadButtonLayerTest, WithoutButtonsOrAnchorEveryTouchClosesIt) {
    vantor::RefPtr<UploadButtonLayer> bare(UploadButtonLayer::create(nullptr));
    scene->addChild(bare.get(), 20);
    // This is the centre of the attach button, where a touch passes through the fixture's own
    // overlay. The bare one has no anchor to spare, so it closes and keeps the touch from
    // everything below, including that other overlay.
    tap(vantor::Vec2(360, 100));
    frame();
    EXPECT_EQ(bare->getParent(), nullptr);
    EXPECT_EQ(belowTouches, 0);
    EXPECT_TRUE(calls.empty());
}

} // namespace
