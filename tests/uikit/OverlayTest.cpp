// The tutorial overlay, the tap effect and the copy balloon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/ClipMenuLayer.h"
#include "Common/TapEffectLayer.h"
#include "Common/TutorialExplanationLayer.h"
#include "Tools/SaveData.h"
#include "UikitTestSupport.h"

using vantor::Vec2;

namespace {

// A screen underneath that records the touches reaching it.
class Underneath : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(Underneath)
    bool init() override {
        if (!Layer::init()) return false;
        auto* listener = vantor::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](vantor::Touch* t, vantor::Event*) {
            // A finger keeps its id from began to ended, so the two lists can be matched against
            // each other.
            began.push_back(t->getId());
            return true;
        };
        listener->onTouchEnded = [this](vantor::Touch* t, vantor::Event*) { ended.push_back(t->getId()); };
        // With scene graph priority the layers drawn above are asked first, so a touch recorded
        // here is one that no overlay swallowed.
        vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        return true;
    }
    std::vector<int> began, ended;
};

// Puts the recording layer at the bottom of the scene. The tests add their overlay above it, at 16
// to 1000, and read from it what got through.
class OverlayTest : public uikittest::UikitTest {
public:
    void SetUp() override {
        UikitTest::SetUp();
        under = Underneath::create();
        scene->addChild(under, 0);
    }
    // The animations alive at this moment, whichever layer made them. The size shows both that one
    // was started and that none outlived its owner.
    static std::vector<ss::Player*> players() { return ss::Player::livePlayers(); }
    Underneath* under = nullptr;
};

// --- Tutorial ---

const char* const kSeenKeys[] = {"tutirial_explnation1", "tutirial_explnation2", "tutirial_explnation3",
                                 "tutirial_explnation4"};

// The check returns the type of the tutorial to show next, or 0 for none. The map scene looks at
// type 1 only; the town takes the first unseen of 2, 3 and 4, so with 2 and 3 seen it gives 4. The
// finish flag overrides the single keys.
TEST_F(OverlayTest, TutorialChecksPerScene) {
    struct Case {
        const char* what;
        std::vector<int> seen;  // types stored as seen
        int allFinish;
        int allTown, town, other;
    };
    const std::vector<Case> cases = {
        {"nothing seen", {}, 0, 1, 2, 0},
        {"type 1 seen", {1}, 0, 0, 2, 0},
        {"2 and 3 seen", {2, 3}, 0, 1, 4, 0},
        {"3 seen: 2 first", {3}, 0, 1, 2, 0},
        {"the town's three seen", {2, 3, 4}, 0, 1, 0, 0},
        {"all finished wins", {}, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored values carry over from one case to the next, so each case first clears all four
        // keys.
        for (const char* key : kSeenKeys) SaveData::saveInt(key, 0);
        for (int type : c.seen) SaveData::saveInt(kSeenKeys[type - 1], 1);
        SaveData::saveInt("tutorial_explanation_all_finish", c.allFinish);
        EXPECT_EQ(TutorialExplanationLayer::checkTutorialExplanationClear("AllTownScene"), c.allTown);
        EXPECT_EQ(TutorialExplanationLayer::checkTutorialExplanationClear("TownScene"), c.town);
        EXPECT_EQ(TutorialExplanationLayer::checkTutorialExplanationClear("MyPageScene"), c.other);
    }
    SaveData::saveInt("tutorial_explanation_all_finish", 0);
    for (const char* key : kSeenKeys) SaveData::saveInt(key, 2);  // anything but 1 is not seen
    // The 2 expected is the first unseen town type, not the value just stored.
    EXPECT_EQ(TutorialExplanationLayer::checkTutorialExplanationClear("TownScene"), 2);
    TutorialExplanationLayer::setTutorialExplanationAllClear();
    EXPECT_EQ(TutorialExplanationLayer::checkTutorialExplanationClear("AllTownScene"), 0);
    EXPECT_EQ(TutorialExplanationLayer::checkTutorialExplanationClear("TownScene"), 0);
    // Clearing everything writes the four single keys as well as the flag, so the result does not
    // depend on the flag alone.
    for (const char* key : kSeenKeys) EXPECT_EQ(SaveData::loadInt(key), 1);
    EXPECT_EQ(SaveData::loadInt("tutorial_explanation_all_finish"), 1);
    // Types run from 1 to 4; 0 and 5 are the nearest values outside that range and have no key.
    EXPECT_EQ(TutorialExplanationLayer::getTutorialExplanationSaveDataString(0), "");
    EXPECT_EQ(TutorialExplanationLayer::getTutorialExplanationSaveDataString(5), "");
}

TEST_F(OverlayTest, TutorialInTheTownClosesOnATapAfterThreeSeconds) {
    SaveData::saveInt("tutirial_explnation2", 1);
    SaveData::saveInt("tutirial_explnation3", 1);
    const int type = TutorialExplanationLayer::checkTutorialExplanationClear("TownScene");
    ASSERT_EQ(type, 4);
    // The extra reference keeps the overlay readable after it has left the scene, until reset()
    // below gives it up.
    vantor::RefPtr<TutorialExplanationLayer> overlay(TutorialExplanationLayer::create(type, "TownScene"));
    scene->addChild(overlay.get(), 20);
    ASSERT_EQ(players().size(), 1u);
    ss::Player* player = players().front();
    EXPECT_EQ(player->getPlayAnimeName(), "tutorial4/anime_1");
    EXPECT_EQ(player->getPlayDataName(), "tutorial4");
    EXPECT_EQ(player->getLoop(), 0);
    EXPECT_EQ(player->getPosition(), Vec2(360, 640));
    EXPECT_EQ(player->getParent(), overlay.get());
    EXPECT_EQ(ss::ResourceManager::getInstance()->addedPaths(),
              std::vector<std::string>{"init/Tutorial/Animation/tutorial4.ssbp"});
    EXPECT_EQ(overlay->getShade()->getOpacity(), 0);

    advance(2.9f);
    touches.tap(Vec2(100, 100));
    EXPECT_EQ(SaveData::loadInt("tutirial_explnation4"), 0);  // the gate is shut for 3 s
    EXPECT_EQ(overlay->getParent(), static_cast<vantor::Node*>(scene));
    // 2.9 + 0.15 = 3.05 s, just past the gate, so the two taps test both sides of the 3 s limit.
    advance(0.15f);
    EXPECT_TRUE(overlay->canClose());
    touches.tap(Vec2(100, 100));
    EXPECT_EQ(SaveData::loadInt("tutirial_explnation4"), 1);
    EXPECT_EQ(SaveData::loadInt("tutorial_explanation_all_finish"), 0);  // type 1 was never seen
    EXPECT_FALSE(overlay->canClose());
    touches.tap(Vec2(100, 100));  // during the fade: nothing more
    advance(0.2f);
    EXPECT_EQ(overlay->getParent(), nullptr);
    // Gives up the test's own reference; while it is held the overlay would live on and its
    // animation with it.
    overlay.reset();
    EXPECT_TRUE(players().empty());  // the animation went with it
    // This covers all three taps: the one refused by the gate, the closing one and the one during
    // the fade.
    EXPECT_TRUE(under->began.empty());  // nothing reached the town underneath
}

TEST_F(OverlayTest, TutorialOnTheMapClosesOnThePointedTown) {
    SaveData::saveInt("tutirial_explnation2", 1);
    SaveData::saveInt("tutirial_explnation3", 1);
    SaveData::saveInt("tutirial_explnation4", 1);
    auto* town = vantor::Sprite::create("init/Common/circle_red.png");  // 30 x 30
    town->setPosition(500, 500);
    scene->addChild(town, 1);
    std::vector<std::string> actions;
    vantor::RefPtr<TutorialExplanationLayer> overlay(TutorialExplanationLayer::create(1, "AllTownScene"));
    overlay->setAllTownData(town, [&] { actions.push_back("open town"); });
    scene->addChild(overlay.get(), 16);
    advance(3.05f);
    touches.tap(Vec2(100, 100));  // outside the town: seen, still open
    EXPECT_EQ(SaveData::loadInt("tutirial_explnation1"), 1);
    // Type 1 was the last of the four still unseen, so marking it sets the finish flag as well.
    EXPECT_EQ(SaveData::loadInt("tutorial_explanation_all_finish"), 1);
    EXPECT_TRUE(actions.empty());
    // Well over the 0.2 s that closing takes, so the first tap cannot have started a close.
    advance(0.5f);
    EXPECT_NE(overlay->getParent(), nullptr);
    // The town spans 485 to 515 both ways, so this point lies on it, off its centre.
    touches.tap(Vec2(505, 495));
    EXPECT_EQ(actions, std::vector<std::string>{"open town"});
    // The overlay is still fading out here; a second tap on the town must not run the action
    // twice.
    touches.tap(Vec2(505, 495));
    EXPECT_EQ(actions.size(), 1u);
    advance(0.2f);
    EXPECT_EQ(overlay->getParent(), nullptr);
}

// An unknown type has no animation, and the overlay leaves by itself, with neither a tap nor the 3
// s wait.
TEST_F(OverlayTest, TutorialOfAnUnknownTypeClosesAtOnce) {
    vantor::RefPtr<TutorialExplanationLayer> overlay(TutorialExplanationLayer::create(7, "TownScene"));
    scene->addChild(overlay.get(), 20);
    EXPECT_TRUE(players().empty());
    advance(0.2f);
    EXPECT_EQ(overlay->getParent(), nullptr);
    // A map overlay whose town was never given cannot be closed by a tap.
    vantor::RefPtr<TutorialExplanationLayer> lost(TutorialExplanationLayer::create(1, "AllTownScene"));
    scene->addChild(lost.get(), 16);
    advance(3.1f);
    touches.tap(Vec2(360, 640));
    advance(0.2f);
    // The tap marked the tutorial as seen, but without a town no point counts as a hit and the
    // overlay stays.
    EXPECT_NE(lost->getParent(), nullptr);
    EXPECT_EQ(SaveData::loadInt("tutirial_explnation1"), 1);
}

// --- Tap effect ---

TEST_F(OverlayTest, TapEffectOneAnimationAtATimeAndTouchesGoThrough) {
    auto* effect = TapEffectLayer::create();
    effect->setPosition(0, 0);
    scene->addChild(effect, 100);
    touches.tap(Vec2(200, 300));
    ASSERT_EQ(players().size(), 1u);
    ss::Player* first = players().front();
    EXPECT_EQ(first->getPosition(), Vec2(200, 300));
    EXPECT_EQ(first->getPlayAnimeName(), "tap/anime_1");
    EXPECT_EQ(first->getLoop(), 1);
    EXPECT_TRUE(effect->isPlaying());
    frame();
    touches.tap(Vec2(400, 500));  // while the first still plays
    // The second tap neither adds an animation nor is kept for later: the list is empty once the
    // first one ends.
    EXPECT_EQ(players().size(), 1u);
    // A second finger while the first is down shows nothing either.
    advance(0.5f);  // 12 frames at 30 fps: the first has ended
    EXPECT_TRUE(players().empty());
    EXPECT_FALSE(effect->isPlaying());
    touches.began(Vec2(100, 100), 0);
    touches.began(Vec2(150, 150), 1);
    touches.ended(Vec2(150, 150), 1);
    touches.ended(Vec2(100, 100), 0);
    ASSERT_EQ(players().size(), 1u);
    // Of two fingers down together, the first one places the animation.
    EXPECT_EQ(players().front()->getPosition(), Vec2(100, 100));
    // Every touch reached the screen underneath.
    EXPECT_EQ(under->began, (std::vector<int>{0, 0, 0, 1}));
    // Two taps with id 0, then two fingers: they go down as 0, 1 and come up as 1, 0, which gives
    // the different tails of the two lists.
    EXPECT_EQ(under->ended, (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(OverlayTest, TapEffectInLayerCoordinatesAndGoneWithItsScene) {
    auto* effect = TapEffectLayer::create();
    effect->setPosition(40, 0);  // a wider screen's margin
    scene->addChild(effect, 100);
    touches.tap(Vec2(200, 300));
    ASSERT_EQ(players().size(), 1u);
    // The touch comes in world coordinates and the animation is a child of the shifted layer: 200
    // - 40 = 160.
    EXPECT_EQ(players().front()->getPosition(), Vec2(160, 300));
    effect->removeFromParent();  // the scene goes while the animation plays
    // The animation lasts 12 / 30 = 0.4 s, so this runs past its normal end with the layer already
    // gone.
    advance(0.5f);
    EXPECT_TRUE(players().empty());
}

// --- Copy balloon ---

TEST_F(OverlayTest, CopyBalloonShowsTheCopiedBalloonAndClosesHalfASecondLater) {
    vantor::LogCapture log;
    vantor::RefPtr<ClipMenuLayer> clip(ClipMenuLayer::create("コピーする文", Vec2(300, 400)));
    scene->addChild(clip.get(), 1000);
    vantor::Sprite* balloon = clip->getBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_EQ(balloon->getPosition(), Vec2(300, 400));
    const auto copyTexture = vantor::Sprite::create("init/Talk/balloon_copy.png")->getTexture();
    // Textures are compared by pointer, which relies on sprites made from the same file sharing
    // one texture.
    EXPECT_EQ(balloon->getTexture(), copyTexture);

    touches.tap(Vec2(300, 430));  // on the balloon (160 x 70 above its bottom centre)
    EXPECT_TRUE(log.contains("copy"));
    ASSERT_NE(clip->getBalloon(), nullptr);
    EXPECT_EQ(clip->getBalloon()->getTexture(), vantor::Sprite::create("init/Talk/balloon_copy_comp.png")->getTexture());
    EXPECT_EQ(clip->getBalloon()->getPosition(), Vec2(300, 400));
    // The copied balloon takes the place of the first one; a count of 2 would mean that the old
    // one still lay beneath it.
    EXPECT_EQ(clip->getChildrenCount(), 1u);
    advance(0.25f);
    touches.tap(Vec2(300, 430));  // copies again; the layer still goes 0.5 s after the first
    // 0.51 s after the first tap but only 0.26 s after the second. Had the second tap restarted
    // the wait, the layer would still be in the scene.
    advance(0.26f);
    EXPECT_EQ(clip->getParent(), nullptr);
    EXPECT_TRUE(under->began.empty());
}

TEST_F(OverlayTest, CopyBalloonClosesOnATapBeside) {
    struct Case {
        const char* what;
        bool copiedFirst;
    };
    // A tap beside the balloon must close the layer both while it offers the copy and during the
    // half second after copying.
    for (const Case& c : {Case{"offering", false}, Case{"copied", true}}) {
        SCOPED_TRACE(c.what);
        // The last tap of the previous case was recorded, and it would spoil the check for an
        // empty list.
        under->began.clear();
        vantor::LogCapture log;
        vantor::RefPtr<ClipMenuLayer> clip(ClipMenuLayer::create("x", Vec2(300, 400)));
        scene->addChild(clip.get(), 1000);
        if (c.copiedFirst) touches.tap(Vec2(300, 430));
        // In the copied case the first tap has logged "copy"; only what the closing tap logs
        // counts here.
        log.clear();
        // The balloon covers x 220 to 380 and y 400 to 470, so this point is well clear of it.
        touches.tap(Vec2(600, 100));
        EXPECT_EQ(clip->getParent(), nullptr);  // at once
        EXPECT_FALSE(log.contains("copy"));
        EXPECT_TRUE(under->began.empty());  // the closing tap does nothing else
        touches.tap(Vec2(600, 100));
        EXPECT_EQ(under->began.size(), 1u);  // the next one reaches the screen
    }
}

TEST_F(OverlayTest, CopyBalloonWithoutItsPicture) {
    // Leaves a search path on which the balloon's picture is not found.
    vantor::FileUtils::instance().setSearchPaths({root + "/"});
    vantor::RefPtr<ClipMenuLayer> clip(ClipMenuLayer::create("x", Vec2(300, 400)));
    scene->addChild(clip.get(), 1000);
    EXPECT_EQ(clip->getBalloon(), nullptr);
    vantor::LogCapture log;
    // The spot where the balloon would be. Without one, every tap counts as beside it, so the
    // layer closes and copies nothing.
    touches.tap(Vec2(300, 430));
    EXPECT_EQ(clip->getParent(), nullptr);
    EXPECT_FALSE(log.contains("copy"));
}

} // namespace
