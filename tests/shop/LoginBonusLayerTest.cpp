// The login bonus: the frame (stage background, growth, page switching, closing as the
// finger goes down, the town kept from every touch), the day grid (layout, stamps, badges,
// the first view late in the month, today's stamp and reward popup with their timings,
// the buttons waiting for the popup's OK, a month without today), the stage tabs and the
// two history tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"
#include "LoginBonusTestSupport.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryScrollLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListScrollLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListStageLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListStageScrollLayer.h"
#include "input/TouchInjector.h"
#include "ss/SS5Player.h"

using json11::Json;
using rewardtest::RewardTest;
using vantor::Vec2;

namespace {

// The art's tiles are 148 x 180: rows 160 apart, columns 121 apart.
constexpr float kRowStep = 160.f;

// Drives the login bonus popup with injected touches and a stepped clock, then reads scales,
// positions, pictures and recorded sounds off its nodes. A test builds its JSON with the
// rewardtest helpers, opens the popup with open() or openGrown(), and reaches the pages through
// bonus, so the accessors work only after one of those calls. The number passed as today steers
// the flow: 1 to 31 matches a day and brings the stamp and the reward popup, which hold back the
// buttons, while 40 matches none and leaves them free. Loops remove or close one popup before
// opening the next.
class LoginBonusTest : public RewardTest {
public:
    LoginBonusLayer* open(const Json& loginBonus) {
        bonus = LoginBonusLayer::create(loginBonus);
        // The extra reference keeps the layer alive after it leaves the scene, so onScene() can
        // still ask for its parent once it has closed. A second open() replaces the reference, so
        // pointers into the previous popup must not be used after that.
        keep = vantor::RefPtr<LoginBonusLayer>(bonus);
        scene->addChild(bonus, 19);
        return bonus;
    }
    /// Opens the popup and lets the frame grow to full size.
    LoginBonusLayer* openGrown(const Json& loginBonus) {
        open(loginBonus);
        // Half a second is when the growth settles at scale 1. Before that the frame is still
        // scaled, so the centres used for touches would not be the final ones.
        advance(0.5f);
        return bonus;
    }
    // Gives null when page 0 is missing or of another type. grid() and rewardPopup() go through
    // this pointer unchecked, so they need a popup whose pages are already built.
    LoginBonusRewardListLayer* dayPage() const { return dynamic_cast<LoginBonusRewardListLayer*>(bonus->getPage(0)); }
    LoginBonusRewardListScrollLayer* grid() const { return dayPage()->getScrollLayer(); }
    LoginBonusRewardListStageLayer* stagePage() const {
        return dynamic_cast<LoginBonusRewardListStageLayer*>(bonus->getPage(1));
    }
    LoginBonusHistoryLayer* historyPage(int page) const { return dynamic_cast<LoginBonusHistoryLayer*>(bonus->getPage(page)); }
    // Looks the popup up by tag among the grid's children on each call, so null means it was never
    // added or has already been removed. It is present from entry on, long before it opens, so a
    // non-null result does not mean that it is visible.
    PopupRewardLayer* rewardPopup() const {
        return dynamic_cast<PopupRewardLayer*>(grid()->getChildByTag(LoginBonusRewardListScrollLayer::kRewardPopupTag));
    }
    /// The pages at scale 1.
    std::vector<int> shownPages() const {
        std::vector<int> out;
        // Hiding is done by scale, not by removing the page, so the exact comparison with 1 picks
        // the shown ones. A page stuck halfway would count as not shown.
        for (int p = 0; p < LoginBonusLayer::kPageCount; ++p)
            if (bonus->getPage(p) != nullptr && bonus->getPage(p)->getScale() == 1.f) out.push_back(p);
        return out;
    }
    /// Closes today's reward popup with its OK (it opens 2.9 s after entry).
    void confirmReward() {
        advance(3.1f);
        PopupRewardLayer* popup = rewardPopup();
        ASSERT_NE(popup, nullptr);
        tap(centreOf(popup->getOkMenu()->getChildren().front()));
        advance(0.3f);
        ASSERT_EQ(rewardPopup(), nullptr);
    }
    // Presses and releases on one spot, then runs a single frame. That is enough for a page or tab
    // change to be checked straight away, but closing fades first and needs a further advance().
    void touchDown(vantor::Node* node) {
        vantor::TouchInjector touches;
        touches.began(centreOf(node));
        touches.ended(centreOf(node));
        frame();
    }
    bool onScene() const { return bonus->getParent() != nullptr; }

    // Plain pointer for the tests' convenience; keep below is what holds the layer in memory.
    LoginBonusLayer* bonus = nullptr;
    vantor::RefPtr<LoginBonusLayer> keep;
};

// --- the frame ---

TEST_F(LoginBonusTest, TheBackgroundFollowsTheStage) {
    struct Case {
        Json stage;
        std::string picture;
    };
    // Only the text "3" picks the numbered picture. A null stage and the number 3 both fall back
    // to the plain one, so the type of the JSON value matters and not just what it says.
    for (const Case& c : {Case{"3", "init/LoginBonus/frame/bk_login_bonus3.png"},
                          Case{Json(), "init/LoginBonus/frame/bk_login_bonus.png"},
                          Case{Json(3), "init/LoginBonus/frame/bk_login_bonus.png"}}) {
        SCOPED_TRACE(c.picture);
        // object_items() hands out a read-only view, so the object is copied, changed and wrapped
        // in a new Json. The other tests that alter the data do the same.
        Json::object data = rewardtest::loginBonus(40).object_items();
        data["now_stage_id"] = c.stage;
        EXPECT_EQ(LoginBonusLayer::backgroundPicture(data["now_stage_id"]), c.picture);
        openGrown(Json(data));
        ASSERT_NE(bonus->getBackground(), nullptr);
        EXPECT_TRUE(shows(bonus->getBackground(), c.picture));
        EXPECT_EQ(bonus->getBackground()->getParent(), bonus->getBaseLayer());
        EXPECT_EQ(bonus->getBackground()->getPosition(), Vec2(360, 670));
        // Takes the popup off the scene so that the next case starts without an older one lying
        // underneath.
        bonus->removeFromParent();
    }
}

TEST_F(LoginBonusTest, TheFrameGrowsPastFullSizeAndSettles) {
    // Uses open() rather than openGrown(), because the scale has to be seen at 0 before time
    // passes.
    open(rewardtest::loginBonus(40));
    vantor::Sprite* base = bonus->getBaseLayer();
    EXPECT_EQ(base->getScale(), 0.f);
    EXPECT_EQ(base->getOpacity(), 0) << "the frame itself is see-through";
    struct Step {
        float until;
        float low, high;
    };
    float now = 0.f;
    // Times count from entry while advance() takes a difference, so the steps run 0.2, 0.2 and 0.1
    // s. Steady growth to 1.1 over 0.4 s would give 0.55 at the first check, the middle of its
    // range; the last 0.1 s brings the scale back to exactly 1.
    for (const Step& s : {Step{0.2f, 0.45f, 0.65f}, Step{0.4f, 1.09f, 1.1f}, Step{0.5f, 1.f, 1.f}}) {
        advance(s.until - now);
        now = s.until;
        EXPECT_GE(base->getScale(), s.low) << s.until << " s";
        EXPECT_LE(base->getScale(), s.high) << s.until << " s";
    }
    EXPECT_EQ(bonus->getMonthLabel()->getString(), "12月のログインボーナス");
    EXPECT_EQ(bonus->getMonthLabel()->getPosition(), Vec2(360, 1030));
    EXPECT_EQ(bonus->getMonthLabel()->getDisplayedOpacity(), 255) << "the frame's opacity does not reach its content";
    // All four pages were built on entry; only the day grid shows.
    for (int p = 0; p < LoginBonusLayer::kPageCount; ++p) {
        ASSERT_NE(bonus->getPage(p), nullptr) << p;
        EXPECT_FALSE(bonus->getPage(p)->getChildren().empty()) << "page " << p << " is built";
    }
    EXPECT_EQ(shownPages(), std::vector<int>{0});
}

TEST_F(LoginBonusTest, PageChangeLeavesExactlyOnePageShown) {
    openGrown(rewardtest::loginBonus(40));
    // The order covers a change to the page already shown (0 at the start, 2 after 2, 1 after 1),
    // moves between the two history pages and returns to the grid. A repeated page must stay
    // visible rather than be hidden as the old one.
    for (int page : {0, 2, 3, 2, 2, 0, 1, 1, 0}) {
        bonus->pageChange(page);
        EXPECT_EQ(bonus->getCurrentPage(), page);
        EXPECT_EQ(shownPages(), std::vector<int>{page}) << "after pageChange(" << page << ")";
    }
}

TEST_F(LoginBonusTest, TheCloseButtonClosesAsTheFingerGoesDown) {
    // No entry is today's, so no reward popup holds the touches.
    openGrown(rewardtest::loginBonus(40));
    // Drops whatever was recorded while opening, so the exact list below holds only the button's
    // own sound.
    clearSounds();
    vantor::TouchInjector touches;
    touches.began(centreOf(bonus->getCloseButton()));
    // The finger slides off the button before it is lifted, and the sound is checked while it is
    // still down. A button that waited for the release would fail here.
    touches.moved(Vec2(600, 600));
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    advance(0.1f);
    EXPECT_TRUE(onScene()) << "it fades for 0.15 s";
    advance(0.1f);
    EXPECT_FALSE(onScene());
    // The release comes after the layer has left the scene, and even this tail of the touch must
    // not be counted by the town.
    touches.ended(Vec2(600, 600));
    EXPECT_EQ(below, 0);
}

TEST_F(LoginBonusTest, NoTouchReachesTheTownWhileItIsUp) {
    // Day 5 covers the popup with its stamp animation and reward popup, 40 the plain frame. The
    // first taps fall at about 0.5 s, the second ones after a further 4 s, when the reward popup
    // of day 5 has been open since 2.9 s.
    for (int today : {5, 40}) {
        SCOPED_TRACE(today);
        openGrown(rewardtest::loginBonus(today));
        for (const Vec2& p : {Vec2(10, 10), Vec2(360, 640), Vec2(700, 1270), Vec2(360, 1200), Vec2(100, 300)}) tap(p);
        advance(4.f);
        for (const Vec2& p : {Vec2(10, 10), Vec2(360, 640), Vec2(700, 1270)}) tap(p);
        EXPECT_EQ(below, 0);
        bonus->removeFromParent();
    }
}

// --- the day grid ---

TEST_F(LoginBonusTest, ThirtyOneDaysMakeSevenRowsWithTheLastDayAloneInColumnZero) {
    openGrown(rewardtest::loginBonus(40));
    const auto& tiles = grid()->getTiles();
    ASSERT_EQ(tiles.size(), 31u);
    // With five columns the last index gives the row: 30 / 5 = 6, so the rows run from 0 to 6,
    // seven in all.
    EXPECT_EQ(grid()->getLastRowIndex(), 6);
    // The row counter runs down from 6 at the top to 0 at the bottom. Index 29 is column 4 with
    // counter 1: x = 118 + 4 x 121 = 602, y = 2 x 160 - 90 = 230. Index 30 starts a new row in
    // column 0 with counter 0, which gives (118, 70).
    struct Place {
        int index;
        float x, y;
    };
    // Centres: x = 118 + column x 121, y = (row counter + 1) x 160 - 90, top row first.
    for (const Place& p : {Place{0, 118, 1030}, Place{4, 602, 1030}, Place{5, 118, 870}, Place{29, 602, 230},
                           Place{30, 118, 70}}) {
        EXPECT_EQ(tiles[p.index]->getPosition(), Vec2(p.x, p.y)) << "tile " << p.index;
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_TRUE(shows(tiles[i], "bk_thum" + std::to_string(i + 1) + ".png")) << i;
        EXPECT_EQ(childrenShowing(tiles[i], "reward/coin.png").size(), 1u) << i;
    }
    // Seven rows make 1120 points of content behind a view of 634, so 486 points can be scrolled.
    EXPECT_EQ(grid()->getScrollView()->getContentSize(), vantor::Size(720, 7 * kRowStep));
    EXPECT_EQ(grid()->getScrollView()->getPosition(), Vec2(0, 356));
    EXPECT_EQ(grid()->getScrollView()->getViewSize(), vantor::Size(720, 634));
}

TEST_F(LoginBonusTest, PastDaysAreStampedAndTodayWaitsForItsStamp) {
    openGrown(rewardtest::loginBonus(5));
    const auto& tiles = grid()->getTiles();
    ASSERT_EQ(tiles.size(), 31u);
    // Day numbers start at 1 and tile indices at 0, so day 5 is tile 4.
    EXPECT_EQ(grid()->getTodayTile(), tiles[4]);
    for (int i = 0; i < 31; ++i) {
        const size_t stamps = childrenShowing(tiles[i], "day/stamp.png").size();
        const size_t shadows = childrenShowing(tiles[i], "bk_thum_shadow.png").size();
        // Today's tile already carries its stamp and shadow at this point, hence <= 4 and not < 4.
        // They start transparent and are faded in by the animation, so counting children says
        // nothing about what is visible.
        EXPECT_EQ(stamps, i <= 4 ? 1u : 0u) << "day " << i + 1;
        EXPECT_EQ(shadows, i <= 4 ? 1u : 0u) << "day " << i + 1;
    }
    EXPECT_EQ(grid()->getTodayRewardName(), "コイン5");
    // The content is measured from its bottom edge, so the top row shows at the lowest offset, 634
    // - 1120 = -486, and larger values move down the month.
    EXPECT_EQ(grid()->getScrollView()->getContentOffset(), Vec2(0, 634 - 7 * kRowStep)) << "opens at the top row";
}

TEST_F(LoginBonusTest, LateInTheMonthTheGridOpensFurtherDown) {
    struct Case {
        int today;
        int rows;
    };
    // The grid moves in jumps by the row of today. Day 20 (index 19, row 3) still opens at the
    // top, day 21 (index 20, row 4) skips two rows, and day 31 (row 6) skips three. Three rows
    // give -486 + 480 = -6, just short of the bottom at 0; a fourth would run past the end.
    for (const Case& c : {Case{5, 0}, Case{20, 0}, Case{21, 2}, Case{30, 2}, Case{31, 3}}) {
        SCOPED_TRACE(c.today);
        openGrown(rewardtest::loginBonus(c.today));
        EXPECT_EQ(grid()->getScrollView()->getContentOffset(), Vec2(0, 634 - 7 * kRowStep + c.rows * kRowStep));
        bonus->removeFromParent();
    }
}

TEST_F(LoginBonusTest, ACountAboveOneGetsItsBadgeWhenThePictureLoads) {
    struct Case {
        std::string count;
        std::string badge;  // "" = none
    };
    // A count of 1 has no badge by rule. 7777 is a proper count without a matching picture, and
    // the empty and the path-like text must also end with no badge instead of an empty or wrong
    // sprite.
    for (const Case& c : {Case{"1", ""}, Case{"3", "num3.png"}, Case{"7777", ""}, Case{"3/../3", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.count);
        openGrown(rewardtest::loginBonus(40, "2", rewardtest::numbered({rewardtest::day(1, c.count)})));
        ASSERT_EQ(grid()->getTiles().size(), 1u);
        vantor::Node* tile = grid()->getTiles()[0];
        size_t badges = 0;
        for (vantor::Node* child : tile->getChildren()) {
            auto* sprite = dynamic_cast<vantor::Sprite*>(child);
            // The cache key is looked up by texture, so children that are not sprites or have no
            // texture are passed over first.
            if (sprite == nullptr || sprite->getTexture() == nullptr) continue;
            const std::string key = vantor::TextureCache::instance().getKeyForTexture(sprite->getTexture());
            // Matches on the folder and the start of the name, so a badge with a wrong number is
            // still counted and then caught by the check of its picture.
            if (key.find("/day/num") == std::string::npos) continue;
            ++badges;
            EXPECT_TRUE(shows(sprite, c.badge));
            EXPECT_EQ(sprite->getAnchorPoint(), Vec2(1, 0));
            // With its anchor at the lower right corner, x = 148 puts the badge flush with the
            // right edge of the 148-point tile.
            EXPECT_EQ(sprite->getPosition(), Vec2(148, 0));
        }
        EXPECT_EQ(badges, c.badge.empty() ? 0u : 1u);
        bonus->removeFromParent();
    }
}

TEST_F(LoginBonusTest, TodaysStampLandsAtOnePointNineAndThePopupOpensAtTwoPointNine) {
    Json::object data = rewardtest::loginBonus(5).object_items();
    Json::object list = data["login_bonus_item"].object_items();
    // The list is keyed from zero, so key "4" holds day 5. Its count becomes 3 because the message
    // should then carry "×3" after the name.
    list["4"] = rewardtest::day(5, "3");
    data["login_bonus_item"] = list;
    // The frame is not grown first, since the times below are measured from entry.
    open(Json(data));
    frame();
    vantor::Sprite* today = grid()->getTodayTile();
    ASSERT_NE(today, nullptr);
    const auto stamps = childrenShowing(today, "day/stamp.png");
    const auto shadows = childrenShowing(today, "bk_thum_shadow.png");
    ASSERT_EQ(stamps.size(), 1u);
    ASSERT_EQ(shadows.size(), 1u);
    vantor::Node* stamp = stamps[0];
    vantor::Node* shadow = shadows[0];
    // The stamp starts four times too large, tilted and transparent, and lands by shrinking,
    // straightening and fading in together.
    EXPECT_EQ(stamp->getScale(), 4.f);
    EXPECT_EQ(stamp->getRotation(), 20.f);
    EXPECT_EQ(stamp->getOpacity(), 0);
    EXPECT_EQ(shadow->getOpacity(), 0);
    PopupRewardLayer* popup = rewardPopup();
    ASSERT_NE(popup, nullptr) << "added closed on entry";
    EXPECT_EQ(popup->getLocalZOrder(), 4);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "「コイン5×3」\nを手に入れました");

    // The steps add up: 0.55, 1.8, 1.95, 2.85 and 3.05 s. The checks lie on either side of 1.9 and
    // 2.9 s rather than on them, so the length of a single frame does not decide the result.
    advance(0.55f);
    EXPECT_EQ(stamp->getScale(), 4.f) << "still waiting at 0.55 s";
    advance(1.25f);  // 1.8 s
    EXPECT_GT(stamp->getScale(), 1.05f) << "not landed at 1.8 s";
    EXPECT_LT(shadow->getOpacity(), 255);
    advance(0.15f);  // 1.95 s
    EXPECT_FLOAT_EQ(stamp->getScale(), 1.f);
    EXPECT_EQ(stamp->getOpacity(), 255);
    EXPECT_FLOAT_EQ(stamp->getRotation(), 0.f);
    EXPECT_EQ(shadow->getOpacity(), 255);
    EXPECT_EQ(popup->getContentLayer()->getScale(), 0.f);
    // The effect player does not exist until the popup opens, although the popup itself has been
    // there since entry.
    EXPECT_EQ(popup->getBonusGetPlayer(), nullptr);
    advance(0.9f);  // 2.85 s
    EXPECT_EQ(popup->getContentLayer()->getScale(), 0.f) << "closed until 2.9 s";
    advance(0.2f);  // 3.05 s
    EXPECT_GT(popup->getContentLayer()->getScale(), 0.f);
    ASSERT_NE(popup->getBonusGetPlayer(), nullptr);
    EXPECT_TRUE(popup->getBonusGetPlayer()->isPlaying());
}

TEST_F(LoginBonusTest, TheButtonsWaitForTheRewardPopupsOk) {
    openGrown(rewardtest::loginBonus(5));
    clearSounds();
    // During the stamp animation and while the popup is open, nothing below it reacts.
    for (float at : {0.5f, 3.f}) {
        // The value of at only names the round. The first starts at once, 0.5 s after entry; the
        // second starts at 0.5 + 0.3 + 2.5 = 3.3 s plus the frames run by the touches, when the
        // reward popup is open.
        advance(at == 0.5f ? 0.f : 2.5f);
        touchDown(dayPage()->getHistoryButton());
        touchDown(dayPage()->getRewardListButton());
        touchDown(bonus->getCloseButton());
        // Longer than the 0.15 s closing fade, so a close button that had reacted would show up as
        // a layer gone from the scene.
        advance(0.3f);
        EXPECT_EQ(bonus->getCurrentPage(), 0) << at;
        EXPECT_TRUE(onScene()) << at;
        EXPECT_TRUE(sounds().empty()) << at;
    }
    tap(centreOf(rewardPopup()->getOkMenu()->getChildren().front()));
    advance(0.3f);
    EXPECT_EQ(rewardPopup(), nullptr);
    EXPECT_EQ(grid()->getTiles().size(), 31u) << "the grid stays as it is";

    // Then the history button sounds and opens this month, the reward list opens silently.
    touchDown(dayPage()->getHistoryButton());
    EXPECT_EQ(bonus->getCurrentPage(), LoginBonusLayer::kThisMonthPage);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    // Goes back directly instead of through a button, so the sound list can be cleared and then
    // tested for the silent reward list button alone.
    bonus->pageChange(0);
    clearSounds();
    touchDown(dayPage()->getRewardListButton());
    EXPECT_EQ(bonus->getCurrentPage(), LoginBonusLayer::kStagePage);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(below, 0);
}

TEST_F(LoginBonusTest, AMonthWithoutTodayHasNoStampNoPopupAndCloses) {
    struct Case {
        const char* name;
        Json days;
        size_t tiles;
    };
    // An empty object and a null list are separate inputs with the same outcome: no tiles and a
    // content height of 0. In the first case all 31 days exist, but none of them has the number
    // 40.
    for (const Case& c : {Case{"no entry for today", rewardtest::days(31), 31u}, Case{"no entries", Json::object{}, 0u},
                          Case{"no list", Json(), 0u}}) {
        SCOPED_TRACE(c.name);
        openGrown(rewardtest::loginBonus(40, "2", c.days));
        EXPECT_EQ(grid()->getTodayTile(), nullptr);
        EXPECT_EQ(grid()->getTiles().size(), c.tiles);
        EXPECT_EQ(rewardPopup(), nullptr);
        if (c.tiles == 0) {
            EXPECT_EQ(grid()->getScrollView()->getContentSize().height, 0.f);
        }
        // The buttons answer at once.
        touchDown(dayPage()->getRewardListButton());
        EXPECT_EQ(bonus->getCurrentPage(), LoginBonusLayer::kStagePage);
        touchDown(stagePage()->getReturnButton());
        EXPECT_EQ(bonus->getCurrentPage(), 0);
        touchDown(bonus->getCloseButton());
        advance(0.2f);
        EXPECT_FALSE(onScene());
    }
}

// --- the stage rewards ---

TEST_F(LoginBonusTest, TheStageTabsShowOneStageAtATime) {
    // Checks on the way that the coloured button, the grey button and the grid of each tab agree,
    // then returns the coloured ones. It asks stagePage() afresh on each call, so it also serves
    // the popups opened later in this test.
    auto selectedTabs = [this] {
        std::vector<int> out;
        for (const auto& [t, tab] : stagePage()->getTabs()) {
            const bool coloured = tab.selected->getScale() == 1.f;
            EXPECT_EQ(tab.unselected->getScale(), coloured ? 0.f : 1.f) << "tab " << t;
            EXPECT_EQ(tab.grid->getScale(), coloured ? 1.f : 0.f) << "tab " << t;
            if (coloured) out.push_back(t);
        }
        return out;
    };
    openGrown(rewardtest::loginBonus(40, "2"));
    bonus->pageChange(1);
    // Must stop the test on failure, because the at() calls further down throw for a missing tab.
    ASSERT_EQ(stagePage()->getTabs().size(), 7u);
    for (const auto& [t, tab] : stagePage()->getTabs()) {
        // The tabs stand 89 apart: tab 0 at x = 92, tab 6 at 92 + 534 = 626.
        EXPECT_EQ(tab.selected->getPosition(), Vec2(92 + 89 * t, 892));
        EXPECT_TRUE(buttonShows(tab.selected, "stage/tab" + std::to_string(t) + ".png"));
        EXPECT_TRUE(buttonShows(tab.unselected, "stage/tab_gray" + std::to_string(t) + ".png"));
    }
    EXPECT_EQ(selectedTabs(), std::vector<int>{2});
    touchDown(stagePage()->getTabs().at(4).unselected);
    EXPECT_EQ(selectedTabs(), std::vector<int>{4});
    EXPECT_EQ(stagePage()->getCurrentTab(), 4);
    touchDown(stagePage()->getTabs().at(4).selected);
    EXPECT_EQ(selectedTabs(), std::vector<int>{4}) << "the shown tab again changes nothing";
    // The choice outlives a trip to the day grid.
    bonus->pageChange(0);
    bonus->pageChange(1);
    EXPECT_EQ(selectedTabs(), std::vector<int>{4});
    bonus->removeFromParent();

    // The tabs run from 0 to 6, so these stages match none of them. The page must still build, and
    // the first touch on a grey tab must select it although there is no earlier choice to switch
    // off.
    for (const char* outside : {"9", "-1", "12"}) {
        SCOPED_TRACE(outside);
        openGrown(rewardtest::loginBonus(40, outside));
        bonus->pageChange(1);
        EXPECT_TRUE(selectedTabs().empty()) << "every tab grey";
        touchDown(stagePage()->getTabs().at(0).unselected);
        EXPECT_EQ(selectedTabs(), std::vector<int>{0});
        bonus->removeFromParent();
    }
}

TEST_F(LoginBonusTest, AStageGridLaysOutItsRewardsLikeTheDayGrid) {
    struct Case {
        int entries;
        size_t rows;
    };
    for (const Case& c : {Case{7, 2}, Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.entries);
        Json::object data = rewardtest::loginBonus(40, "3").object_items();
        Json::object stages = data["login_bonus_item_stage"].object_items();
        // Only the list of stage 3 is replaced; the other six keep their three rewards from the
        // helper.
        stages["3"] = rewardtest::stageList(c.entries);
        data["login_bonus_item_stage"] = stages;
        openGrown(Json(data));
        LoginBonusRewardListStageScrollLayer* stage = stagePage()->getTabs().at(3).grid;
        ASSERT_EQ(stage->getTiles().size(), static_cast<size_t>(c.entries));
        const float content = c.rows * kRowStep;
        EXPECT_EQ(stage->getScrollView()->getContentSize().height, content);
        // Content shorter than the 490-point view gets a positive offset that pushes it up to the
        // top edge: 7 entries make 2 rows, 320 points and an offset of 170. No entries give 490.
        EXPECT_EQ(stage->getScrollView()->getContentOffset(), Vec2(0, 490 - content)) << "opens at the top row";
        if (c.entries == 7) {
            EXPECT_EQ(stage->getTiles()[0]->getPosition(), Vec2(118, 230));
            EXPECT_EQ(stage->getTiles()[5]->getPosition(), Vec2(118, 70));
            // Index 6 is column 1 of the lower row: x = 118 + 121 = 239, y = 70.
            EXPECT_EQ(stage->getTiles()[6]->getPosition(), Vec2(239, 70));
            EXPECT_EQ(childrenShowing(stage->getTiles()[6], "day/num2.png").size(), 1u);
            EXPECT_TRUE(childrenShowing(stage->getTiles()[6], "day/stamp.png").empty());
        }
        // Every tab titles its grid with the player's stage.
        EXPECT_EQ(childrenShowing(stagePage()->getTabs().at(0).grid, "reward_list_s3.png").size(), 1u);
        EXPECT_EQ(childrenShowing(stagePage()->getTabs().at(6).grid, "reward_list_line3.png").size(), 1u);
        bonus->removeFromParent();
    }
}

// --- the history ---

TEST_F(LoginBonusTest, TheHistoryTableFillsUpToElevenAlternatingRows) {
    struct Case {
        int entries;
        size_t rows;
        bool bounce;
    };
    // Eleven rows of 45 points cover 495 of the 497-point view, so shorter logs are filled up with
    // blank rows. Thirteen entries need no filling and make the table scroll: 585 points of
    // content, opening at 497 - 585 = -88.
    for (const Case& c : {Case{0, 11, false}, Case{3, 11, false}, Case{11, 11, false}, Case{13, 13, false}}) {
        SCOPED_TRACE(c.entries);
        Json::object data = rewardtest::loginBonus(40).object_items();
        // There is no last_month key here at all, and the last-month page, which is built on entry
        // too, has to cope with that.
        data["login_bonus_item_log"] = Json::object{{"now_month", rewardtest::logOf(c.entries)}};
        openGrown(Json(data));
        LoginBonusHistoryScrollLayer* table = historyPage(2)->getScrollLayer();
        const auto& rows = table->getRows();
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_FALSE(table->getScrollView()->isBounceable());
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_TRUE(shows(rows[r], r % 2 == 0 ? "bk_history_this2.png" : "bk_history_this3.png")) << r;
            // Rows run downwards from the top of the content, 45 points each.
            EXPECT_EQ(rows[r]->getPosition(), Vec2(360, (c.entries - static_cast<int>(r)) * 45.f - 22.5f)) << r;
            const size_t labels = rows[r]->getChildren().size();
            EXPECT_EQ(labels, static_cast<int>(r) < c.entries ? 3u : 0u) << "row " << r;
        }
        EXPECT_EQ(table->getScrollView()->getContentSize().height, c.entries * 45.f);
        EXPECT_EQ(table->getScrollView()->getContentOffset(), Vec2(0, 497 - c.entries * 45.f));
        if (c.entries == 3) {
            // The name is the last of a row's three labels, and row 2 belongs to entry 3. Its
            // anchor is at the left edge, so a longer name grows to the right.
            auto* name = dynamic_cast<vantor::Label*>(rows[2]->getChildren().back());
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->getString(), "コイン3");
            EXPECT_EQ(name->getAnchorPoint(), Vec2(0, 0.5f));
            EXPECT_EQ(name->getPosition(), Vec2(260, 22.5f));
        }
        bonus->removeFromParent();
    }
}

TEST_F(LoginBonusTest, EachMonthKindHasItsArtColoursAndButtons) {
    openGrown(rewardtest::loginBonus(40));
    // The switch button shows the month it leads to, so its picture names the opposite of the
    // heading.
    struct Case {
        int page;
        int kind;
        const char* switchButton;
        const char* heading;
        vantor::Color4B colour;
        int switchTo;
    };
    for (const Case& c : {Case{2, 2, "bt_last_month_history.png", "this_month_history.png", {66, 145, 36, 255}, 3},
                          Case{3, 3, "bt_this_month_history.png", "last_month_history.png", {36, 114, 162, 255}, 2}}) {
        SCOPED_TRACE(c.page);
        LoginBonusHistoryLayer* page = historyPage(c.page);
        EXPECT_EQ(page->getKind(), c.kind);
        EXPECT_TRUE(buttonShows(page->getSwitchButton(), c.switchButton));
        EXPECT_EQ(childrenShowing(page, c.heading).size(), 1u);
        EXPECT_EQ(LoginBonusHistoryLayer::artOf(c.kind).rowTextColor, c.colour);
        // Brings the page to scale 1 before its buttons are touched. It is repeated below because
        // the switch button has just moved to the other history page.
        bonus->pageChange(c.page);
        clearSounds();
        touchDown(page->getSwitchButton());
        EXPECT_EQ(bonus->getCurrentPage(), c.switchTo);
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        bonus->pageChange(c.page);
        clearSounds();
        touchDown(page->getReturnButton());
        EXPECT_EQ(bonus->getCurrentPage(), 0);
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    }
    // This month's rows carry its colour; any kind but 2 is last month's.
    auto* row = historyPage(2)->getScrollLayer()->getRows().front();
    auto* label = dynamic_cast<vantor::Label*>(row->getChildren().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextColor(), vantor::Color4B(66, 145, 36, 255));
    // Compares addresses, not contents: an unknown kind has to return the very same entry as kind
    // 3, not a copy that looks alike.
    EXPECT_EQ(&LoginBonusHistoryLayer::artOf(7), &LoginBonusHistoryLayer::artOf(3));
}

} // namespace
