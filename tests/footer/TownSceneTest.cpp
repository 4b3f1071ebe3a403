// The town scene and the category map as hosts of the footer: the town adds its footer
// when its entry has finished, and lets it act only while the own avatar is idle.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FooterTestSupport.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Utility.h"

using footertest::FooterTest;

namespace {

// A town whose own avatar plays a chosen motion (nothing: not in the town).
class MotionTown : public TownScene {
public:
    VANTOR_CREATE_FUNC(MotionTown)
    std::optional<std::string> motion;

protected:
    std::optional<std::string> getOwnAvatarMotion() const override { return motion; }
};

class TownSceneTest : public FooterTest {
public:
    /// The footer's first button, once the footer data has arrived.
    void buildBar(FooterLayer* footer) {
        // The town's coin widget asks for the balance first; the queue sends one at a time.
        const std::vector<size_t> coin = callsTo(std::string(kHost) + "user/get_coin_data.php?");
        if (!coin.empty()) reply(coin.at(0), "{\"coin\": \"0\"}");
        reply(callsTo(std::string(kHost) + "user/get_footer_data.php?").at(0), "{}");
        ASSERT_NE(footer->getChildByTag(FooterLayer::kButtonTag), nullptr);
    }
};

TEST_F(TownSceneTest, TownAddsItsFooterOnceItsEntryHasFinished) {
    vantor::Scene* town = TownScene::createScene();
    director()->replaceScene(town);
    frame();
    auto* layer = dynamic_cast<TownScene*>(Utility::searchNodeByName(town, "TownScene"));
    ASSERT_NE(layer, nullptr);
    auto* footer = dynamic_cast<FooterLayer*>(layer->getChildByTag(TownScene::kFooterTag));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->getLocalZOrder(), TownScene::kFooterZ);
    EXPECT_EQ(Utility::searchNodeByName(layer, "FooterLayer"), footer);

    // The footer hands the town on as the host of the gacha.
    buildBar(footer);
    footer->openFooterContents("gacha");
    auto* gacha = dynamic_cast<GachaBackLayer*>(footer->getFooterContents(FooterLayer::kGachaTag));
    ASSERT_NE(gacha, nullptr);
    EXPECT_EQ(gacha->getHostNode(), layer);
}

TEST_F(TownSceneTest, FooterActsOnlyWhileTheOwnAvatarIsIdle) {
    struct Case {
        std::optional<std::string> motion;
        const char* sound;
    };
    const Case cases[] = {
        {std::nullopt, "button.mp3"},  // not in the town
        {std::string("pause"), "button.mp3"},
        {std::string(""), "button.mp3"},
        {std::string("walk"), "ng.mp3"},
    };
    MotionTown* town = MotionTown::create();
    scene->addChild(town);
    frame();
    auto* footer = dynamic_cast<FooterLayer*>(town->getChildByTag(TownScene::kFooterTag));
    ASSERT_NE(footer, nullptr);
    buildBar(footer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion.value_or("(none)"));
        town->motion = c.motion;
        clearSounds();
        tap(footer->getChildByTag(FooterLayer::kButtonTag));
        EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
        footer->removeAllFooterContents();
    }
}

TEST_F(TownSceneTest, CategoryMapFooterAlwaysActs) {
    AllTownScene* map = AllTownScene::create();
    scene->addChild(map);
    FooterLayer* footer = map->createFooterLayer();
    map->addChild(footer);
    frame();
    buildBar(footer);
    clearSounds();
    tap(footer->getChildByTag(FooterLayer::kButtonTag));
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    footer->openFooterContents("gacha");
    auto* gacha = dynamic_cast<GachaBackLayer*>(footer->getFooterContents(FooterLayer::kGachaTag));
    ASSERT_NE(gacha, nullptr);
    EXPECT_EQ(gacha->getHostNode(), map);
}

} // namespace
