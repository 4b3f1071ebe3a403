/*
 * Checks a settings popup with two volume sliders and three buttons for a player count, driven by
 * touches at world positions. The two kinds of control store at different moments: a count button
 * when the finger goes down, a slider when it is released. Whether a touch closes the popup
 * depends on where it ends, not on where it began. Panels grow from nothing, so the popup has to
 * be given time before its controls can be touched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Common/SoundConfigurePopupLayer.h"
#include "Tools/SaveData.h"
#include "UikitTestSupport.h"

using vantor::Vec2;

namespace {

// World places: the sound panel (640 x 340) spans x 40..680, y 692..1032, its sliders
// (400 wide, x 160..560) lie at y 950 (music) and 777 (effects); the display panel
// (640 x 200) spans y 306..506 with the count buttons (160 x 70) centred at x 160,
// 360, 560 from y 356 up.
constexpr float kMusicY = 950.f;
constexpr float kEffectY = 777.f;
// About the middle of the buttons, which reach from 356 to 426.
constexpr float kButtonY = 390.f;

class SoundConfigurePopupTest : public uikittest::UikitTest {
public:
    // The wait matters: at scale 0 the panels have no area, and touches meant for their controls
    // would miss.
    SoundConfigurePopupLayer* open() {
        auto* popup = SoundConfigurePopupLayer::create();
        scene->addChild(popup, 7, 4);
        advance(0.2f);  // the panels have grown
        return popup;
    }
    static vantor::Texture2D* textureOf(const std::string& name) {
        return vantor::Sprite::create("init/Footer/Menu/Configuration/" + name)->getTexture();
    }
    static std::vector<vantor::Texture2D*> shownButtons(SoundConfigurePopupLayer* popup) {
        std::vector<vantor::Texture2D*> out;
        for (vantor::Sprite* b : popup->getCountButtons()) out.push_back(b->getTexture());
        return out;
    }
    // The textures expected when the given button is selected: its own picture in colour, the
    // other two in gray. It compares directly with shownButtons().
    static std::vector<vantor::Texture2D*> highlighted(int index) {
        std::vector<vantor::Texture2D*> out;
        const int counts[] = {10, 30, 50};
        for (int j = 0; j < 3; ++j)
            out.push_back(textureOf("bt_" + std::to_string(counts[j]) + (j == index ? ".png" : "_gray.png")));
        return out;
    }
    // A closed popup has left the scene, so a caller that expects it to close must hold a
    // reference to it before asking.
    bool isOpen(SoundConfigurePopupLayer* popup) { return popup->getParent() == scene; }
};

TEST_F(SoundConfigurePopupTest, LayoutGrowsFromNothing) {
    // Clears earlier calls, so the one sound expected below is the popup's own. It plays on
    // creation, before the popup is in the scene.
    vantor::AudioEngine::instance().clearCalls();
    auto* popup = SoundConfigurePopupLayer::create();
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"init/SE/popup.mp3"});
    scene->addChild(popup, 7, 4);
    vantor::Node* shade = popup->getChildByTag(0);
    ASSERT_NE(shade, nullptr);
    EXPECT_FLOAT_EQ(shade->getScale(), 10.f);
    EXPECT_EQ(shade->getPosition(), Vec2(360, 640));
    EXPECT_EQ(popup->getSoundPanel()->getPosition(), Vec2(360, 862));
    EXPECT_EQ(popup->getDisplayPanel()->getPosition(), Vec2(360, 406));
    EXPECT_FLOAT_EQ(popup->getSoundPanel()->getScale(), 0.f);
    // Half of the 0.1 s the growth takes, hence scale 0.5.
    frame(0.05f);
    EXPECT_NEAR(popup->getDisplayPanel()->getScale(), 0.5f, 1e-4);
    frame(0.05f);
    EXPECT_FLOAT_EQ(popup->getSoundPanel()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(popup->getDisplayPanel()->getScale(), 1.f);
    ASSERT_NE(popup->getMusicSlider(), nullptr);
    ASSERT_NE(popup->getEffectSlider(), nullptr);
    // Slider places are relative to the panel, whose lower left corner is at (40, 692): 692 + 258
    // = 950 and 692 + 85 = 777 in the world.
    EXPECT_EQ(popup->getMusicSlider()->getPosition(), Vec2(320, 258));
    EXPECT_EQ(popup->getEffectSlider()->getPosition(), Vec2(320, 85));
    ASSERT_EQ(popup->getCountButtons().size(), 3);
    for (int j = 0; j < 3; ++j) {
        vantor::Sprite* b = popup->getCountButtons().at(j);
        // 120, 320 and 520 in the panel, which with its left edge at 40 give 160, 360 and 560 in
        // the world.
        EXPECT_EQ(b->getPosition(), Vec2(120.f + 200.f * static_cast<float>(j), 50.f));
        EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.f));
        EXPECT_EQ(b->getLocalZOrder(), 4);
    }
    EXPECT_EQ(shownButtons(popup), highlighted(0));
    auto* header = popup->getChildByTag(5);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getLocalZOrder(), 5);
}

TEST_F(SoundConfigurePopupTest, CountButtonsStoreAtOnce) {
    auto* popup = open();
    touches.began(Vec2(560, kButtonY));
    EXPECT_EQ(SaveData::loadInt("max_player_count_index_on_map"), 2);  // on touch, before the release
    EXPECT_EQ(shownButtons(popup), highlighted(2));
    touches.ended(Vec2(560, kButtonY));
    EXPECT_TRUE(isOpen(popup));
    touches.tap(Vec2(360, kButtonY));
    EXPECT_EQ(SaveData::loadInt("max_player_count_index_on_map"), 1);
    EXPECT_EQ(popup->getSelectedIndex(), 1);
    // Index 2 is stored again after 1, so the popup opened next cannot show it by falling back to
    // the first button.
    touches.tap(Vec2(560, kButtonY));
    popup->removeFromParent();
    auto* again = open();
    EXPECT_EQ(shownButtons(again), highlighted(2));  // reopens with 50
}

TEST_F(SoundConfigurePopupTest, AStoredIndexOutOfRangeShowsTen) {
    // Valid indexes are 0 to 2; -1 and 3 are the first values outside on either side.
    for (int stored : {-1, 3, 7}) {
        SCOPED_TRACE(stored);
        SaveData::saveInt("max_player_count_index_on_map", stored);
        auto* popup = open();
        EXPECT_EQ(popup->getSelectedIndex(), 0);
        EXPECT_EQ(shownButtons(popup), highlighted(0));
        EXPECT_EQ(SaveData::loadInt("max_player_count_index_on_map"), stored);  // not rewritten
        popup->removeFromParent();
    }
}

TEST_F(SoundConfigurePopupTest, VolumesAreStoredOnRelease) {
    struct Case {
        const char* what;
        float y;
        bool release;  // else the touch is cancelled
        // The keys that must hold the new volume afterwards; the others must keep the 0 stored
        // before.
        std::vector<const char*> keys;
    };
    const std::vector<Case> cases = {
        {"music", kMusicY, true, {"bgm_volume"}},
        {"effects, under both keys", kEffectY, true, {"se_volume", "effect_volume"}},
        {"music, cancelled", kMusicY, false, {}},
        {"effects, cancelled", kEffectY, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings both engine volumes back to 1, which the checks below expect wherever no new
        // volume was set.
        vantor::AudioEngine::instance().reset();
        for (const char* key : {"bgm_volume", "se_volume", "effect_volume"}) SaveData::saveFloat(key, 0.f);
        auto* popup = open();
        touches.began(Vec2(160, c.y));
        // The bar starts at x 160 and is 400 wide: (440 - 160) / 400 = 0.7.
        touches.moved(Vec2(440, c.y));  // 70 % across the bar
        for (const char* key : {"bgm_volume", "se_volume", "effect_volume"})
            EXPECT_FLOAT_EQ(SaveData::loadFloat(key), 0.f) << "nothing while dragging: " << key;
        if (c.release)
            touches.ended(Vec2(440, c.y));
        else
            touches.cancelled(Vec2(440, c.y));
        for (const char* key : {"bgm_volume", "se_volume", "effect_volume"}) {
            bool stored = false;
            for (const char* k : c.keys) stored = stored || std::string(k) == key;
            EXPECT_FLOAT_EQ(SaveData::loadFloat(key), stored ? 0.7f : 0.f) << key;
        }
        const bool music = c.y == kMusicY;
        // With 0 stored and 1 still playing after a cancelled drag, this also shows that opening
        // the popup does not apply the stored volumes.
        EXPECT_FLOAT_EQ(vantor::AudioEngine::instance().getBackgroundMusicVolume(), music && c.release ? 0.7f : 1.f);
        EXPECT_FLOAT_EQ(vantor::AudioEngine::instance().getEffectsVolume(), !music && c.release ? 0.7f : 1.f);
        EXPECT_TRUE(isOpen(popup));  // the sliders are inside the sound panel
        popup->removeFromParent();
    }
}

TEST_F(SoundConfigurePopupTest, VolumesReopenThroughPercentOverAHundred) {
    auto* popup = open();
    for (int p = 0; p <= 100; ++p) {
        SCOPED_TRACE(p);
        popup->updateStorageAndSystemBGM(p);
        popup->updateStorageAndSystemSE(p);
        popup->setUpVolume();
        // The stored volume is a float fraction. 0.53 is held as about 0.52999997, and times 100
        // it falls just short of 53 and is cut to 52; 59 goes the same way. The other values come
        // back unchanged.
        const int expected = p == 53 ? 52 : p == 59 ? 58 : p;
        EXPECT_EQ(popup->getMusicSlider()->getPercent(), expected);
        EXPECT_EQ(popup->getEffectSlider()->getPercent(), expected);
    }
}

TEST_F(SoundConfigurePopupTest, ClosingTouches) {
    struct Case {
        const char* what;
        Vec2 from, to;
        bool closes;
        int storedIndex;  // -1: nothing stored
    };
    const std::vector<Case> cases = {
        {"the shade", Vec2(360, 150), Vec2(360, 150), true, -1},
        {"between the sliders", Vec2(360, 860), Vec2(360, 860), false, -1},
        {"the display panel off its buttons", Vec2(600, 480), Vec2(600, 480), false, -1},
        {"from the 30 button to the shade", Vec2(360, kButtonY), Vec2(360, 150), true, 1},
        {"from the shade into a panel", Vec2(360, 150), Vec2(360, 860), false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData::deleteValueForKey("max_player_count_index_on_map");
        // The reference keeps the popup alive after it closes, so that its parent can still be
        // read.
        vantor::RefPtr<SoundConfigurePopupLayer> popup(open());
        touches.began(c.from);
        touches.moved(c.to);
        touches.ended(c.to);
        EXPECT_EQ(isOpen(popup.get()), !c.closes);
        if (c.storedIndex >= 0) {
            EXPECT_EQ(SaveData::loadInt("max_player_count_index_on_map"), c.storedIndex);
        }
        // A popup left open would lie in the scene together with the next case's one and could
        // take its touches.
        if (popup->getParent()) popup->removeFromParent();
    }
}

TEST_F(SoundConfigurePopupTest, TitleBarReturnCloses) {
    vantor::RefPtr<SoundConfigurePopupLayer> popup(open());
    touches.tap(Vec2(43, 1190));
    EXPECT_TRUE(isOpen(popup.get()));
    // The return button closes on the next frame, not within the tap itself.
    frame(0.01f);
    EXPECT_FALSE(isOpen(popup.get()));
}

} // namespace
