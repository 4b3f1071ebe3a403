// The look record (defaults, what it logs, who counts as a woman) and the hair palette
// (pages, which touches it claims, the chip that follows the finger, what a release
// reports).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scene/Common/Layer/ChangeAvatar/AvatarData.h"
#include "Scene/Common/Layer/ChangeAvatar/ColorPaletteSprite.h"
#include "WardrobeTestSupport.h"
#include "base/Log.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"

using vantor::Vec2;
using wardrobetest::WardrobeTest;

namespace {

// Copies the record's own vector type into a std::vector, which gtest can compare and print. The
// order is hair, eye, mouth, head, upper body, lower body.
std::vector<int> partsOf(const AvatarData* data) {
    const QelVector<int> parts = data->getPartList();
    std::vector<int> out;
    for (int i = 0; i < parts.size(); ++i) out.push_back(parts.at(i));
    return out;
}

class AvatarDataTest : public WardrobeTest {};

TEST_F(AvatarDataTest, AFreshRecordHasTheDefaultsAndLogsThemInTableOrder) {
    AvatarData* data = AvatarData::create();
    EXPECT_EQ(data->getSex(), -1);
    EXPECT_EQ(partsOf(data), (std::vector<int>{1, 1, 1, 36, 36, 36}));
    EXPECT_FALSE(data->getSetBodyFlg());

    QelConsoleUtil::setVisibleLog(true);
    // The capture starts after create(), so the list below holds echoData's lines and nothing the
    // construction may have logged.
    vantor::LogCapture log;
    data->echoData();
    EXPECT_EQ(log.texts(vantor::LogSink::Platform),
              (std::vector<std::string>{"_sex: -1", "_avatar_no_hair: 1", "_avatar_no_eye: 1", "_avatar_no_mouth: 1",
                                        "_avatar_no_head: 36", "_avatar_no_upper_body: 36",
                                        "_avatar_no_lower_body: 36", "_set_body_flg: 0"}));
}

TEST_F(AvatarDataTest, OnlySexTwoIsAWomansLookAndTheRecordStoresWhatItIsGiven) {
    AvatarData* data = AvatarData::create();
    for (int sex : {-1, 0, 1, 2, 3}) {
        data->setSex(sex);
        EXPECT_EQ(data->isWoman(), sex == 2) << sex;
    }
    data->setAvatarNoHair(-5);
    data->setAvatarNoUpperBody(50);
    data->setAvatarNoLowerBody(0);
    data->setSetBodyFlg(true);
    // Negative and zero numbers go in unchanged, and the flag does not bring the two body numbers
    // into line: 50 and 0 stay apart although it is set. Eye, mouth and head were not written and
    // keep their defaults.
    EXPECT_EQ(partsOf(data), (std::vector<int>{-5, 1, 1, 36, 50, 0}));
    EXPECT_TRUE(data->getSetBodyFlg());
}

class ColorPaletteTest : public WardrobeTest {
public:
    // The counter lies below the palette, so touchesBelow grows when the palette lets a touch
    // through.
    void SetUp() override {
        WardrobeTest::SetUp();
        palette = ColorPaletteSprite::create();
        ASSERT_NE(palette, nullptr);
        palette->setAnchorPoint(Vec2(0.5f, 0.f));
        palette->setPosition(360, 595);
        palette->setOnTouchColor([this](int n) { reported.push_back(n); });
        // What lies below the palette counts the touches it is offered.
        addTouchCounter(scene, touchesBelow);
        scene->addChild(palette, 1);
        frame();
    }
    // Colours are children tagged 1 to 30 and exist only while their page is shown, so the tags
    // found identify the page: 11 to 20 is the second.
    std::vector<int> shownColors() const {
        std::vector<int> out;
        for (int tag = 1; tag <= 30; ++tag)
            if (palette->getChildByTag(tag) != nullptr) out.push_back(tag);
        return out;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    Vec2 colorCentre(int n) { return centreOf(palette->getChildByTag(n)); }
    // The centre is read once before the press, and the release offset counts from there. The
    // default offset of zero makes a plain tap.
    void pressPage(int tag, const Vec2& releaseOffset = Vec2()) {
        Vec2 at = centreOf(palette->getChildByTag(tag));
        vantor::TouchInjector touch;
        touch.began(at);
        touch.moved(at + releaseOffset);
        touch.ended(at + releaseOffset);
        frame();
    }

    ColorPaletteSprite* palette = nullptr;
    std::vector<int> reported;
    int touchesBelow = 0;
};

TEST_F(ColorPaletteTest, PagesCycleBothWaysAndEveryEntryStartsOnTheFirst) {
    EXPECT_EQ(shownColors(), range(1, 10));
    // The buttons are anchored at their left edge and stand 54 apart: colour 4 is at x = 86 + 54 *
    // 3 = 248.
    for (int j = 0; j < 10; ++j) {
        vantor::Node* button = palette->getChildByTag(1 + j);
        EXPECT_EQ(button->getPosition(), Vec2(86 + 54 * j, 41));
        EXPECT_EQ(button->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_TRUE(shows(button, "init/ChangeAvatar/color/bt_color" + std::to_string(1 + j) + ".png"));
    }
    EXPECT_EQ(palette->getChildByTag(ColorPaletteSprite::kLeftButtonTag)->getPosition(), Vec2(43, 43));
    EXPECT_EQ(palette->getChildByTag(ColorPaletteSprite::kRightButtonTag)->getPosition(), Vec2(671, 43));

    const int right = ColorPaletteSprite::kRightButtonTag;
    const int left = ColorPaletteSprite::kLeftButtonTag;
    struct Step {
        int button;
        int first;
    };
    // The third step right comes round from 21 to 1, and the first step left wraps from 1 to 21.
    const Step steps[] = {{right, 11}, {right, 21}, {right, 1}, {left, 21}, {left, 11}, {left, 1}};
    for (const Step& s : steps) {
        clearSounds();
        pressPage(s.button);
        EXPECT_EQ(shownColors(), range(s.first, s.first + 9));
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    }
    // A drag of 50 or more between press and release turns no page.
    pressPage(right, Vec2(0, 50));
    pressPage(right, Vec2(0, 25));  // still on the button, less than 50 away: turns
    // Starting from the first page, a single turn gives 11 to 20; had the longer drag counted too,
    // this would be 21 to 30.
    EXPECT_EQ(shownColors(), range(11, 20));

    pressPage(right);
    // retain() keeps the palette alive while it has no parent, and release() gives that reference
    // back once the scene owns it again. The press before has moved it to the third page, so a
    // reset can be seen.
    palette->retain();
    palette->removeFromParent();
    scene->addChild(palette, 1);
    palette->release();
    EXPECT_EQ(shownColors(), range(1, 10)) << "a new entry starts on the first page";
    // The page buttons claim their touches as well, including the drag that turned no page.
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ColorPaletteTest, OnlyTouchesOnAColourAreClaimed) {
    tap(palette->convertToWorldSpace(Vec2(30, 80)));  // the palette's back, off every button
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_TRUE(reported.empty());
    tap(colorCentre(3));
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_EQ(reported, std::vector<int>{3});
    EXPECT_EQ(palette->getChildByTag(ColorPaletteSprite::kChipTag), nullptr) << "the chip goes with the finger";
}

TEST_F(ColorPaletteTest, TheChipFollowsTheFingerAndTheReleaseReportsWhereItEnds) {
    vantor::TouchInjector touch;
    touch.began(colorCentre(4));
    auto* chip = dynamic_cast<vantor::Sprite*>(palette->getChildByTag(ColorPaletteSprite::kChipTag));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(shows(chip, "color_ex4.png"));
    // The chip stands 25 to the right of the button's anchor: colour 4 is at x = 248, so the chip
    // is at 273.
    EXPECT_EQ(chip->getPosition(), palette->getChildByTag(4)->getPosition() + Vec2(25, 0));
    EXPECT_EQ(chip->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(chip->getLocalZOrder(), ColorPaletteSprite::kChipZ);

    touch.moved(colorCentre(7));
    EXPECT_TRUE(shows(chip, "color_ex7.png"));
    EXPECT_EQ(chip->getPosition(), palette->getChildByTag(7)->getPosition() + Vec2(25, 0));
    touch.moved(colorCentre(7) + Vec2(3, 0));  // within the same button: same chip
    EXPECT_TRUE(shows(chip, "color_ex7.png"));
    touch.ended(colorCentre(7));
    EXPECT_EQ(reported, std::vector<int>{7});

    // Sliding off every button hides the chip; releasing there reports nothing.
    touch.began(colorCentre(2));
    // The release removed the earlier chip, so the pointer has to be fetched anew.
    chip = dynamic_cast<vantor::Sprite*>(palette->getChildByTag(ColorPaletteSprite::kChipTag));
    touch.moved(palette->convertToWorldSpace(Vec2(360, 80)));
    // The chip is hidden, not removed: the same pointer becomes visible again when the finger
    // comes back to a colour.
    EXPECT_FALSE(chip->isVisible());
    touch.moved(colorCentre(5));
    EXPECT_TRUE(chip->isVisible());
    EXPECT_TRUE(shows(chip, "color_ex5.png"));
    touch.moved(palette->convertToWorldSpace(Vec2(360, 80)));
    touch.ended(palette->convertToWorldSpace(Vec2(360, 80)));
    EXPECT_EQ(reported, std::vector<int>{7});
    EXPECT_EQ(palette->getChildByTag(ColorPaletteSprite::kChipTag), nullptr);

    // Without a callback a release only removes the chip.
    palette->setOnTouchColor(nullptr);
    tap(colorCentre(9));
    EXPECT_EQ(reported, std::vector<int>{7});
    EXPECT_EQ(palette->getChildByTag(ColorPaletteSprite::kChipTag), nullptr);
}

TEST_F(ColorPaletteTest, ACallbackThatReplacesItselfFinishesItsCall) {
    std::vector<std::string> calls;
    // The running closure's own state is read after it has been replaced.
    const std::string name(40, 'f');
    // Forty characters do not fit the small-string buffer of the common standard libraries, so the
    // captured copy of name lives on the heap. The palette has to keep the running callable alive
    // until it returns, although the member it came from is overwritten inside the call.
    palette->setOnTouchColor([this, &calls, name](int n) {
        palette->setOnTouchColor([&calls](int m) { calls.push_back("second " + std::to_string(m)); });
        calls.push_back(name + " " + std::to_string(n));
    });
    tap(colorCentre(2));
    tap(colorCentre(6));
    EXPECT_EQ(calls, (std::vector<std::string>{name + " 2", "second 6"}));
}

} // namespace
