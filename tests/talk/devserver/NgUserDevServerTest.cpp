// The block list against the development server, end to end: in town 1 as a seeded player of its own
// (the sixth, whose blocks no other suite reads or changes), the footer's menu opens the block list, which shows the player's seeded blocks
// newest first; a name search narrows it, the oldest-first tab re-sorts it, and one block is
// released after the confirmation, after which the list reloads without it. With the art
// set's downloads in place the screens are drawn on Mesa's GLES2 and saved under the build
// tree as tests/talk/screens/ng_user_list.png and ng_user_list_unblocked.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TalkDevServerSupport.h"
#include "2d/MenuItem.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Menu/MenuLayer.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellData.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellSprite.h"
#include "Scene/Common/Layer/NgUserList/NgUserListLayer.h"
#include "Scene/Common/Layer/NgUserList/NgUserScrollLayer.h"

namespace {

using town_devserver::seedUser;

class NgUserDevServerTest : public talk_devserver::TalkDevServerFixture {
public:
    NgUserDevServerTest() : TalkDevServerFixture("ng_user", 5) {}
    static std::vector<std::string> names(NgUserListLayer* screen) {
        std::vector<std::string> out;
        if (auto* rows = dynamic_cast<NgUserScrollLayer*>(screen->getChildByTag(NgUserListLayer::TAG_LIST)))
            for (NgUserCellData* r : rows->getRecords()) out.push_back(r->getNgUserName());
        return out;
    }
};

TEST_F(NgUserDevServerTest, TheMenusBlockListSearchesSortsAndUnblocks) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    ASSERT_FALSE(HasFailure()) << "the town never settled";
    auto* footer = dynamic_cast<FooterLayer*>(town->getChildByTag(TownScene::kFooterTag));
    ASSERT_NE(footer, nullptr);
    ASSERT_TRUE(runUntil([&] { return footer->getChildByTag(FooterLayer::kButtonTag) != nullptr; })) << "no footer bar";

    // The menu is the footer's fifth button; the block list its second grid button.
    std::vector<vantor::Node*> buttons;
    for (vantor::Node* child : footer->getChildren())
        if (child->getTag() == FooterLayer::kButtonTag) buttons.push_back(child);
    ASSERT_GE(buttons.size(), 5u);
    tap(buttons[4]);
    runFor(0.5);
    auto* menu = dynamic_cast<MenuLayer*>(footer->getFooterContents(FooterLayer::kMenuTag));
    ASSERT_NE(menu, nullptr) << "the menu did not open";
    vantor::TouchInjector().tap(vantor::Vec2(540, 945));
    auto* screen = dynamic_cast<NgUserListLayer*>(menu->getChildByTag(5));
    ASSERT_NE(screen, nullptr) << "the block list did not open";

    // Seeded (data/blocks.json): the seventh player on 2026-12-20 and the eighth on 2026-12-24.
    const std::string older = seedUser(6)["user_name"].string_value();
    const std::string newer = seedUser(7)["user_name"].string_value();
    ASSERT_TRUE(runUntil([&] { return names(screen).size() == 2; })) << "the block list never came";
    EXPECT_EQ(names(screen), (std::vector<std::string>{newer, older}));
    ASSERT_TRUE(runUntil(idle));
    screenshot("ng_user_list.png");

    screen->onInputSearchBox(older.substr(0, 3));  // its first character
    ASSERT_TRUE(runUntil([&] { return idle() && names(screen).size() == 1; })) << "the search never narrowed";
    EXPECT_EQ(names(screen), (std::vector<std::string>{older}));
    screen->onEndSearch();
    ASSERT_TRUE(runUntil([&] { return idle() && names(screen).size() == 2; }));

    vantor::TouchInjector().tap(vantor::Vec2(540, 1130));
    EXPECT_EQ(names(screen), (std::vector<std::string>{older, newer}));

    // Release the newer block: its row is the second, oldest first.
    auto* rows = dynamic_cast<NgUserScrollLayer*>(screen->getChildByTag(NgUserListLayer::TAG_LIST));
    ASSERT_NE(rows, nullptr);
    auto* row = dynamic_cast<NgUserCellSprite*>(rows->getScrollView()->getContainer()->getChildByTag(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getRecord()->getNgUserName(), newer);
    tap(row->getChildByTag(NgUserCellSprite::kReleaseButtonTag));
    auto* confirm = dynamic_cast<PopupNoYes*>(screen->getChildByTag(NgUserListLayer::TAG_POPUP));
    ASSERT_NE(confirm, nullptr) << "no confirmation";
    ASSERT_NO_FATAL_FAILURE(chooseYes(confirm));
    PopupOk* done = nullptr;
    ASSERT_TRUE(runUntil([&] {
        done = dynamic_cast<PopupOk*>(screen->getChildByTag(NgUserListLayer::TAG_POPUP));
        return done != nullptr;
    })) << "no unblock reply";
    runFor(0.3);
    // The success text, then its OK button.
    vantor::Label* text = nullptr;
    vantor::Menu* ok = nullptr;
    for (vantor::Node* n : done->getFrame()->getChildren()) {
        if (auto* l = dynamic_cast<vantor::Label*>(n)) text = l;
        if (auto* m = dynamic_cast<vantor::Menu*>(n)) ok = m;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "ブロックを解除しました");
    ASSERT_NE(ok, nullptr);
    ASSERT_FALSE(ok->getChildren().empty());
    tap(ok->getChildren()[0]);
    ASSERT_TRUE(runUntil([&] { return idle() && names(screen).size() == 1; })) << "the list did not reload";
    EXPECT_EQ(names(screen), (std::vector<std::string>{older}));
    screenshot("ng_user_list_unblocked.png");
}

} // namespace
