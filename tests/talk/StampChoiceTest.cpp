// The stamp picker over the area bar: what the package list builds, the grid's columns,
// the tabs, the shop buttons and which touches close it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Scene/Talk/Layer/Stamp/StampChoiceLayer.h"
#include "TownDrawerTestSupport.h"
#include "ui/Button.h"

namespace {

using json11::Json;
using Bar = TalkScene::EditBlockNodeBase;

// Stamp ids are built as id * 1000 + i with i starting at 1, so an id tells its package and place:
// package(1, 3) holds 1001, 1002 and 1003. The stamps share one picture, which keeps the cells
// equal in size.
Json package(int id, int stamps) {
    Json::array list;
    for (int i = 1; i <= stamps; ++i)
        list.push_back(Json::object{{"stamp_list_id", id * 1000 + i}, {"image_path", "init/Talk/bt_stamp.png"}});
    return Json(Json::object{{"stamp_package_list_id", id},
                             {"name", "パック" + std::to_string(id)},
                             {"image_path_thumbnail", "init/Talk/bt_send.png"},
                             {"image_path_thumbnail_gray", "init/Talk/bt_send.png"},
                             {"stamp_list", list}});
}

class StampChoiceTest : public talktown::TownDrawerTest {
public:
    /// Opens the picker from the area bar and answers its package request with packages.
    StampChoiceLayer* openWith(const Json& packages) {
        // Earlier requests stay in the payload list, so one opening is checked as exactly one more
        // than before.
        const size_t before = payloads(areaClient(), "get_possession_stamp").size();
        talk->areaBar->onStamp();
        auto* picker = dynamic_cast<StampChoiceLayer*>(footer()->getFooterContents(Bar::kStampPickerTag));
        if (picker == nullptr) return nullptr;
        const auto asked = payloads(areaClient(), "get_possession_stamp");
        EXPECT_EQ(asked.size(), before + 1);
        // The EXPECT above does not stop the test, and back() on an empty list would be undefined.
        if (!asked.empty()) {
            EXPECT_EQ(asked.back(), "[]");
        }
        sio->fireEvent(areaClient(), "get_possession_stamp", packages.dump());
        frame();
        return picker;
    }
    // Compares pointers without reading through the picker, so it can still be asked with a picker
    // that has already been removed.
    bool shown(StampChoiceLayer* picker) const { return footer()->getFooterContents(Bar::kStampPickerTag) == picker; }
    std::vector<vantor::Vec2> cellPositions(StampChoiceLayer* picker) const {
        std::vector<vantor::Vec2> out;
        for (ScrollAbleMenu* cell : picker->getCells()) out.push_back(cell->getPosition());
        return out;
    }
    std::vector<bool> highlights(StampChoiceLayer* picker) const {
        std::vector<bool> out;
        for (int i = 0; i < picker->getHighlights().size(); ++i) out.push_back(picker->getHighlights().at(i)->isVisible());
        return out;
    }
};

TEST_F(StampChoiceTest, WithoutAPackageItShowsTheNoticeAndAnyTapOffTheBarClosesIt) {
    // The reference keeps the picker alive after the footer drops it, so its parent can be read at
    // the end.
    vantor::RefPtr<StampChoiceLayer> picker(openWith(Json(Json::array{})));
    ASSERT_NE(picker.get(), nullptr);
    EXPECT_FALSE(picker->hasStamp());
    bool notice = false;
    for (vantor::Node* child : picker->getChildren()) {
        if (auto* label = dynamic_cast<vantor::Label*>(child)) notice = notice || label->getString() == StampChoiceLayer::kNoStampText;
    }
    EXPECT_TRUE(notice);
    // A tap on the background itself closes it too, once, 0.1 s later.
    tap(footertest::FooterTest::centreOf(picker->getBackground()));
    EXPECT_TRUE(picker->isClosing());
    EXPECT_TRUE(shown(picker.get()));
    // A second close request during the 0.1 s delay must change nothing; the picker still goes
    // once, within the 0.2 s run below.
    picker->removeDisplay();
    run(0.2f);
    EXPECT_FALSE(shown(picker.get()));
    EXPECT_EQ(picker->getParent(), nullptr);
}

TEST_F(StampChoiceTest, ThreeStampsFillTwoColumnsAndATappedStampIsSentOnce) {
    StampChoiceLayer* picker = openWith(Json(Json::array{package(1, 3)}));
    ASSERT_NE(picker, nullptr);
    // The grid fills downwards before it moves right: two rows at y 321 and 161, with columns 171
    // apart. The third stamp therefore starts the second column at 342, and two columns make a
    // width of 17 + 2 * 171 = 359.
    EXPECT_EQ(cellPositions(picker), (std::vector<vantor::Vec2>{{171, 321}, {171, 161}, {342, 321}}));
    EXPECT_EQ(picker->getGridWidth(), 359);
    EXPECT_EQ(picker->getGridView()->getContainer()->getContentSize().width, 359.f);
    EXPECT_EQ(highlights(picker), std::vector<bool>{true});

    // A tap on the background while packages show keeps it open.
    tap(footertest::FooterTest::centreOf(picker->getBackground()));
    EXPECT_FALSE(picker->isClosing());

    const size_t before = payloads(areaClient(), "area_chat").size();
    // The first choice already starts the closing, so the second call, made before the picker has
    // gone, must send nothing. The stamp id travels as text in the comment field.
    picker->chooseStamp(1003);
    picker->chooseStamp(1003);
    const auto sentNow = payloads(areaClient(), "area_chat");
    ASSERT_EQ(sentNow.size(), before + 1);
    EXPECT_EQ(sentNow.back(), R"({"channel_no": 3, "comment": "1003", "talk_type": "stamp", "town_id": 2})");
    run(0.2f);
    EXPECT_FALSE(shown(picker));
}

TEST_F(StampChoiceTest, EachStampIsDrawnAndTappedWhereItsCellIsPlaced) {
    StampChoiceLayer* picker = openWith(Json(Json::array{package(1, 4)}));
    ASSERT_NE(picker, nullptr);
    std::vector<int> chosen;
    // Records the ids in the test, so the tap at the end can be matched to one stamp.
    picker->stampChosenCallback = [&chosen](int id) { chosen.push_back(id); };
    vantor::Node* container = picker->getGridView()->getContainer();
    ASSERT_EQ(picker->getCells().size(), 4u);
    for (size_t i = 0; i < picker->getCells().size(); ++i) {
        SCOPED_TRACE(i);
        ScrollAbleMenu* cell = picker->getCells()[i];
        ASSERT_FALSE(cell->getChildren().empty());
        vantor::Node* item = cell->getChildren().at(0);
        // The picture's middle on screen, and the cell's stated place.
        const vantor::Size size = item->getContentSize();
        const vantor::Vec2 drawn = item->convertToWorldSpace(vantor::Vec2(size.width / 2, size.height / 2));
        // Cell positions are relative to the scrolled container, while the picture's middle is
        // measured on screen, so both are brought to screen coordinates before they are compared.
        const vantor::Vec2 placed = container->convertToWorldSpace(cell->getPosition());
        EXPECT_NEAR(drawn.x, placed.x, 0.01);
        EXPECT_NEAR(drawn.y, placed.y, 0.01);
        // A cell's box on screen is its picture's.
        const vantor::Vec2 low = item->convertToWorldSpace(vantor::Vec2(0, 0));
        // Half the picture's width on screen has to be 0.55 of half its own width: a picture 100
        // wide reaches 27.5 to the left of its middle.
        EXPECT_NEAR(drawn.x - low.x, size.width * 0.55f / 2, 0.01) << "drawn at 0.55";
    }
    // A tap on the place of the fourth cell sends the fourth stamp.
    tap(container->convertToWorldSpace(picker->getCells()[3]->getPosition()));
    run(0.05f);
    EXPECT_EQ(chosen, std::vector<int>{1004});
}

TEST_F(StampChoiceTest, ChoosingATabTwiceRebuildsTheSameGridAndHighlightsOnlyIt) {
    StampChoiceLayer* picker = openWith(Json(Json::array{package(1, 2), package(2, 5)}));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->getTabs().size(), 2u);
    // The shop button stands first in the strip; the tabs follow it side by side.
    const int shopWidth = picker->getTabWidth() - static_cast<int>(picker->getTabs()[0]->getContentSize().width) -
                          static_cast<int>(picker->getTabs()[1]->getContentSize().width);
    EXPECT_EQ(picker->getTabs()[0]->getPositionX(), static_cast<float>(shopWidth));
    EXPECT_EQ(picker->getTabs()[1]->getPositionX(), shopWidth + picker->getTabs()[0]->getContentSize().width);
    EXPECT_EQ(picker->getCells().size(), 2u);

    // The second round selects a tab that is already chosen. The old cells must go first, or the 5
    // would become 10. Five stamps in two rows need three columns, hence 17 + 3 * 171 = 530.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        picker->getTabs()[1]->select();
        EXPECT_EQ(picker->getCells().size(), 5u);
        EXPECT_EQ(picker->getGridWidth(), 17 + 3 * 171);
        EXPECT_EQ(highlights(picker), (std::vector<bool>{false, true}));
        // Looks at the container itself, which would still show old cells that had been dropped
        // from the picker's list but left in the view.
        EXPECT_EQ(picker->getGridView()->getContainer()->getChildrenCount(), 5u);
    }
}

TEST_F(StampChoiceTest, ATouchOnTheBarIsLeftToTheBar) {
    vantor::RefPtr<StampChoiceLayer> picker(openWith(Json(Json::array{package(1, 1)})));
    ASSERT_NE(picker.get(), nullptr);
    // The bar's stamp button closes the picker itself (the footer's toggle).
    tap(footertest::FooterTest::centreOf(talk->areaBar->getStampButton()));
    frame();
    // The picker is gone although its closing flag was not set, which shows that the bar's toggle
    // removed it and not its own touch handling. The reference held above makes reading the flag
    // possible.
    EXPECT_FALSE(picker->isClosing()) << "the picker did not take the touch";
    EXPECT_FALSE(shown(picker.get())) << "the bar's button did";
}

TEST_F(StampChoiceTest, TheShopOpensWhenATouchBeginsOnItsButton) {
    StampChoiceLayer* picker = openWith(Json(Json::array{}));
    ASSERT_NE(picker, nullptr);
    vantor::Button* shop = nullptr;
    for (vantor::Node* child : picker->getChildren())
        if (auto* b = dynamic_cast<vantor::Button*>(child)) shop = b;
    ASSERT_NE(shop, nullptr);
    // Just the beginning of a touch is sent, with no end, so the shop has to open on the press
    // alone.
    vantor::TouchInjector().began(footertest::FooterTest::centreOf(shop));
    StampShopLayer* opened = nullptr;
    // The shop is looked for under the footer and not under the picker, which is closing by then
    // and would take its own children with it.
    for (vantor::Node* child : footer()->getChildren())
        if (auto* s = dynamic_cast<StampShopLayer*>(child)) opened = s;
    ASSERT_NE(opened, nullptr) << "before the finger lifts";
    EXPECT_EQ(opened->getLocalZOrder(), StampChoiceLayer::kShopZ);
    EXPECT_TRUE(picker->isClosing());
}

} // namespace
