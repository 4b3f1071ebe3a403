// The owned-item list and the end-date list: their requests, the row layout for 0, 1, 5
// and more rows than the view holds, the expiry button (exactly "Y", taps under 50), the
// refused picture paths, the two error forms and leaving before the reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/ScrollBarSprite.h"
#include "Scene/Common/Layer/UserItemList/UserItemEndDateListLayer.h"
#include "Scene/Common/Layer/UserItemList/UserItemListLayer.h"
#include "Scene/Common/Layer/UserItemList/UserItemListLayout.h"
#include "WardrobeTestSupport.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using vantor::Vec2;
using wardrobetest::WardrobeTest;

namespace {

// One row of "user_item_list".
std::string row(int i, const std::string& flag = "", const std::string& picture = "download/Item/item1.png") {
    // row(4) has item_id "104" and the name "アイテム4 ×2". The i % 9 + 1 keeps the day to one digit
    // from 1 to 9, so it fits behind the fixed "0"; row(9) starts again at 1.
    std::string out = R"({"item_id": ")" + std::to_string(100 + i) + R"(", "item_image_path": ")" + picture +
                      R"(", "name_and_count": "アイテム)" + std::to_string(i) + R"( ×2", "end_date_text": "2027/01/0)" +
                      std::to_string(i % 9 + 1) + R"( まで")";
    // "-" leaves the key out altogether, while the default "" sends it with an empty value, so a
    // test can tell a missing flag from an empty one.
    if (flag != "-") out += R"(, "limited_item_flg": ")" + flag + "\"";
    return out + "}";
}
// The list is a JSON object with the keys "0", "1" and so on, not an array. Two rows give {"0":
// ..., "1": ...}, and no rows give {}.
std::string listReply(const std::vector<std::string>& rows) {
    std::string out = R"({"error_message": "", "user_item_list": {)";
    for (size_t i = 0; i < rows.size(); ++i) out += (i ? ", \"" : "\"") + std::to_string(i) + "\": " + rows[i];
    return out + "}}";
}

// Both screens use the tags in useritemlist, so the helpers here read the rows of either one.
// Tests open a screen, answer its request by hand and then inspect the nodes it built.
class UserItemListTest : public WardrobeTest {
public:
    void SetUp() override {
        WardrobeTest::SetUp();
        addDownloaded("download/Item/item1.png", 120, 120);
        addTouchCounter(scene, touchesBelow);
    }
    // Returns with the request recorded but unanswered, so the test chooses the reply.
    UserItemListLayer* openList() {
        UserItemListLayer* list = UserItemListLayer::create();
        scene->addChild(list, 11, 8);
        frame();
        return list;
    }
    // An empty result can mean no scroll view or a view without rows. A test that needs to tell
    // them apart looks the view up itself.
    static std::vector<vantor::Node*> rowsOf(vantor::Node* screen) {
        auto* view = dynamic_cast<vantor::ScrollView*>(screen->getChildByTag(useritemlist::kScrollViewTag));
        if (view == nullptr) return {};
        vantor::Node* container = view->getContainer();
        EXPECT_EQ(container->getTag(), useritemlist::kContainerTag);
        return childrenAt(container, useritemlist::kRowZ, useritemlist::kRowTag);
    }
    // Null means the row has no button, which is how tests ask whether an expiry button was made.
    static vantor::Button* expiryOf(vantor::Node* rowNode) {
        for (vantor::Node* child : rowNode->getChildren())
            if (auto* b = dynamic_cast<vantor::Button*>(child)) return b;
        return nullptr;
    }
    // Gives the texts in child order. Comparing the whole vector also proves that the row has no
    // other label.
    static std::vector<std::string> labelsOf(vantor::Node* rowNode) {
        std::vector<std::string> out;
        for (vantor::Node* child : rowNode->getChildren())
            if (auto* l = dynamic_cast<vantor::Label*>(child)) out.push_back(l->getString());
        return out;
    }
    // The query is the same for each request. The user id and, for end dates, the item id go in
    // the body.
    std::string listUrl() const { return std::string(kHost) + "user/get_user_item_list.php?a=a"; }
    std::string endDateUrl() const { return std::string(kHost) + "user/get_user_item_end_date_list.php?a=a"; }

    int touchesBelow = 0;
};

// Checks the screen before any reply has come, so the background, the header and the blocking of
// touches must not depend on the list data.
TEST_F(UserItemListTest, BuildsBackgroundAndHeaderAndAsksOnce) {
    UserItemListLayer* list = openList();
    ASSERT_EQ(callsTo(listUrl()).size(), 1u);
    EXPECT_EQ(http->call(callsTo(listUrl())[0]).body, suffixed("&user_master_id=12345"));
    vantor::Node* back = list->getChildByTag(useritemlist::kBackgroundTag);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(shows(back, "init/Common/blur_back.png"));
    EXPECT_EQ(back->getPosition(), Vec2(360, 0));
    EXPECT_EQ(back->getAnchorPoint(), Vec2(0.5f, 0));
    auto* header = dynamic_cast<HeaderLayer*>(list->getChildByTag(useritemlist::kHeaderTag));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getLocalZOrder(), useritemlist::kHeaderZ);
    EXPECT_EQ(header->getHeaderData()->getTitle(), "アイテム一覧");
    tap(Vec2(360, 640));
    EXPECT_EQ(touchesBelow, 0);
}

// Opens a new list for each row count and checks the places of the rows, the scroll offset and
// whether the bar is shown.
TEST_F(UserItemListTest, RowsStackUpwardAndTheViewOpensAtTheTop) {
    struct Case {
        int rows;
        bool barShown;
    };
    // list_item.png is 700 x 170: seven rows (1238) are taller than the 1097 view.
    const Case cases[] = {{0, false}, {1, false}, {5, false}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        UserItemListLayer* list = openList();
        std::vector<std::string> rows;
        for (int i = 0; i < c.rows; ++i) rows.push_back(row(i));
        // Earlier cases have left their requests in the record, so the last one is this list's.
        reply(callsTo(listUrl()).back(), listReply(rows));

        const std::vector<vantor::Node*> shown = rowsOf(list);
        ASSERT_EQ(shown.size(), static_cast<size_t>(c.rows));
        for (int i = 0; i < c.rows; ++i) {
            // The step of 178 is the row height 170 plus a gap of 8. Entry 0 lies at the bottom
            // and entry 6 at 1068.
            EXPECT_EQ(shown[i]->getPosition(), Vec2(360, 178.f * i)) << "entry " << i;
            EXPECT_EQ(shown[i]->getAnchorPoint(), Vec2(0.5f, 0));
            // The reply also carries end_date_text, but this screen must show the name alone.
            EXPECT_EQ(labelsOf(shown[i]), std::vector<std::string>{"アイテム" + std::to_string(i) + " ×2"});
        }
        auto* view = dynamic_cast<vantor::ScrollView*>(list->getChildByTag(useritemlist::kScrollViewTag));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getPosition(), Vec2(0, 75));
        EXPECT_EQ(view->getViewSize(), vantor::Size(720, 1097));
        // Gaps lie just between rows: five rows give 850 + 32 = 882, seven give 1190 + 48 = 1238.
        // Zero rows need their own branch, as the formula would give -8.
        const float content = c.rows == 0 ? 0.f : 170.f * c.rows + 8.f * (c.rows - 1);
        EXPECT_FLOAT_EQ(view->getContentSize().height, content);
        // Five rows give 1097 - 882 = 215, which lifts short content to the top. Seven give 1097 -
        // 1238 = -141, which pushes the bottom rows out of view.
        EXPECT_FLOAT_EQ(view->getContentOffset().y, 1097.f - content) << "the top row at the top of the view";
        auto* bar = dynamic_cast<ScrollBarSprite*>(list->getChildByTag(useritemlist::kScrollBarTag));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPosition(), Vec2(714, 620));
        EXPECT_EQ(bar->isVisible(), c.barShown);
        // The old list leaves before the next case opens its own, so two lists never lie on top of
        // each other.
        list->removeFromParent();
        frame();
    }
}

TEST_F(UserItemListTest, OnlyExactlyYGivesAnExpiryButtonAndOnlyATapUnder50OpensTheEndDates) {
    UserItemListLayer* list = openList();
    // The flags cover the exact match, lower case, a missing key and another value. Having "Y" on
    // the first and last rows shows that rows are judged one by one.
    reply(callsTo(listUrl())[0], listReply({row(0, "Y"), row(1, "y"), row(2, "-"), row(3, "1"), row(4, "Y")}));
    const std::vector<vantor::Node*> rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 5u);
    const bool expected[] = {true, false, false, false, true};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(expiryOf(rows[i]) != nullptr, expected[i]) << i;
    // Using the last row lets the request further down prove that the button sends its own row's
    // id, 104, and not the first row's 100.
    vantor::Button* expiry = expiryOf(rows[4]);
    EXPECT_EQ(expiry->getPosition(), Vec2(610, 54));

    // A drag of the list that starts on the button and lifts 50 or more away opens nothing.
    const Vec2 at = centreOf(expiry);
    vantor::TouchInjector touch;
    touch.began(at);
    // A sideways move of 60 is over the limit of 50, so lifting here must not count as a tap.
    touch.moved(at + Vec2(60, 0));
    touch.ended(at + Vec2(60, 0));
    frame();
    EXPECT_EQ(list->getChildByTag(UserItemListLayer::kEndDateListTag), nullptr);
    // Checks the request as well as the layer, since either one alone would mean that the drag had
    // opened something.
    EXPECT_TRUE(callsTo(endDateUrl()).empty());

    // Drops earlier sounds so that the check below sees just what the tap plays.
    clearSounds();
    tap(at);
    frame();
    auto* dates = dynamic_cast<UserItemEndDateListLayer*>(list->getChildByTag(UserItemListLayer::kEndDateListTag));
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->getLocalZOrder(), UserItemListLayer::kEndDateListZ);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    ASSERT_EQ(callsTo(endDateUrl()).size(), 1u);
    EXPECT_EQ(http->call(callsTo(endDateUrl())[0]).body, suffixed("&user_master_id=12345&item_id=104"));

    // Its rows: the red end date below the name; no buttons.
    reply(callsTo(endDateUrl())[0], listReply({row(0), row(1)}));
    const std::vector<vantor::Node*> dateRows = rowsOf(dates);
    ASSERT_EQ(dateRows.size(), 2u);
    for (vantor::Node* r : dateRows) {
        EXPECT_EQ(expiryOf(r), nullptr);
        vantor::Label* date = nullptr;
        vantor::Label* name = nullptr;
        // Sorts the two labels by place: the one at exactly (170, 60) is the date and the other
        // the name. The null checks below fail if either is missing.
        for (vantor::Node* child : r->getChildren())
            if (auto* l = dynamic_cast<vantor::Label*>(child)) (l->getPosition() == Vec2(170, 60) ? date : name) = l;
        ASSERT_NE(date, nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(date->getTextColor(), vantor::Color4B(255, 0, 0, 255));
        EXPECT_LT(date->getPositionY(), name->getPositionY());
    }
    EXPECT_EQ(labelsOf(dateRows[1]).size(), 2u);

    // Its return button closes only the end-date list; the owned list keeps its place.
    auto* view = dynamic_cast<vantor::ScrollView*>(list->getChildByTag(useritemlist::kScrollViewTag));
    // Read before the end-date list closes and compared afterwards, so a rebuilt or rescrolled
    // owned list would show up.
    const Vec2 offset = view->getContentOffset();
    auto* header = dynamic_cast<HeaderLayer*>(dates->getChildByTag(useritemlist::kHeaderTag));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getHeaderData()->getTitle(), "有効期限一覧");
    // Calls the header's return callback directly, so the place of the button on the screen does
    // not matter here.
    header->getHeaderData()->getOnTouchReturnButton()();
    frame();
    EXPECT_EQ(list->getChildByTag(UserItemListLayer::kEndDateListTag), nullptr);
    EXPECT_EQ(list->getParent(), scene);
    EXPECT_EQ(view->getContentOffset(), offset);
}

TEST_F(UserItemListTest, PicturePathsThatLeaveTheSearchPathsAreRefused) {
    UserItemListLayer* list = openList();
    // One good path, then an absolute one, one that climbs out with "..", and a plain name that
    // was never added as a download.
    reply(callsTo(listUrl())[0], listReply({row(0, "", "download/Item/item1.png"), row(1, "", "/etc/hostname"),
                                            row(2, "", "download/../../../etc/hostname"), row(3, "", "missing.png")}));
    const std::vector<vantor::Node*> rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 4u);
    // Labels are left out of the count in case they pass the Sprite cast too. A good row gives
    // exactly 1, so the row's own frame is not counted among its children.
    auto pictures = [](vantor::Node* r) {
        int n = 0;
        for (vantor::Node* child : r->getChildren())
            if (dynamic_cast<vantor::Sprite*>(child) && !dynamic_cast<vantor::Label*>(child)) ++n;
        return n;
    };
    EXPECT_EQ(pictures(rows[0]), 1);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(pictures(rows[i]), 0) << i;
    EXPECT_EQ(labelsOf(rows[2]).size(), 1u) << "the row itself stays";
}

// Follows the popup from the error reply through its opening to the tap that removes the screen.
TEST_F(UserItemListTest, AnErrorPopupClosesTheWholeScreenOnTheFirstTap) {
    UserItemListLayer* list = openList();
    // Keeps the layer alive after the tap has closed it, so that its parent can still be asked
    // for.
    vantor::RefPtr<UserItemListLayer> held(list);
    reply(callsTo(listUrl())[0], R"({"error_message": "アイテムを取得できませんでした"})");
    EXPECT_TRUE(rowsOf(list).empty());
    vantor::Sprite* frameSprite = nullptr;
    // Finds the popup by its z order; the cast gives null if the node there is not a sprite.
    for (vantor::Node* child : list->getChildren())
        if (child->getLocalZOrder() == UserItemListLayer::kErrorPopupZ) frameSprite = dynamic_cast<vantor::Sprite*>(child);
    ASSERT_NE(frameSprite, nullptr);
    EXPECT_TRUE(shows(frameSprite, "init/Common/popup_620_300.png"));
    auto* label = dynamic_cast<vantor::Label*>(frameSprite->getChildByTag(UserItemListLayer::kErrorLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "アイテムを取得できませんでした");
    // Cleared after the reply and before time moves on, so popup.mp3 has to be played while the
    // popup opens.
    clearSounds();
    advance(0.15f);
    EXPECT_FLOAT_EQ(frameSprite->getScale(), 1.f);
    EXPECT_EQ(sounds(), std::vector<std::string>{"popup.mp3"});
    ASSERT_NE(list->getChildByTag(UserItemListLayer::kCloseLayerTag), nullptr);
    // This tap is near a corner and not on a button, yet it must close the screen at once: no
    // frame runs before the parent is checked.
    tap(Vec2(100, 100));
    EXPECT_EQ(list->getParent(), nullptr);
    EXPECT_EQ(touchesBelow, 0);
}

// Here the end-date screen is put straight on the scene, without an owned list beneath it. Unlike
// the owned list's popup, its error must survive a tap.
TEST_F(UserItemListTest, TheEndDateErrorIsAPlainCentredTextThatStays) {
    UserItemEndDateListLayer* dates = UserItemEndDateListLayer::create(7);
    scene->addChild(dates, 6, 7);
    frame();
    EXPECT_EQ(http->call(callsTo(endDateUrl())[0]).body, suffixed("&user_master_id=12345&item_id=7"));
    reply(callsTo(endDateUrl())[0], R"({"error_message": "期限はありません"})");
    auto* label = dynamic_cast<vantor::Label*>(dates->getChildByTag(UserItemEndDateListLayer::kErrorTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "期限はありません");
    EXPECT_EQ(label->getPosition(), Vec2(360, 640));
    EXPECT_EQ(label->getLocalZOrder(), UserItemEndDateListLayer::kErrorZ);
    EXPECT_TRUE(rowsOf(dates).empty());
    // Taps the very spot where the text stands. The screen must neither close nor let the touch
    // through.
    tap(Vec2(360, 640));
    frame();
    EXPECT_EQ(dates->getParent(), scene) << "a tap does not close it";
    EXPECT_EQ(touchesBelow, 0);
}

// Runs the same check on both screens: enter, leave, then deliver a reply that would have built
// one row.
TEST_F(UserItemListTest, LeavingBeforeTheReplyMeansTheReplyIsNeverHandled) {
    struct Case {
        const char* name;
        std::function<vantor::Layer*()> make;
        std::string url;
    };
    // The screens are made by functions, so each one is created inside its own case and not while
    // the table is built.
    const Case cases[] = {
        {"owned items", [] { return UserItemListLayer::create(); }, listUrl()},
        {"end dates", [] { return UserItemEndDateListLayer::create(3); }, endDateUrl()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference keeps the screen alive after it is removed. A reply that still reached it
        // would therefore build a row, and the last check would catch it.
        vantor::RefPtr<vantor::Layer> screen(c.make());
        scene->addChild(screen.get());
        frame();
        // Taken while the screen is still in the scene, so the late reply goes to exactly the
        // request it sent.
        const size_t call = callsTo(c.url).back();
        screen->removeFromParent();
        reply(call, listReply({row(0)}));
        EXPECT_TRUE(rowsOf(screen.get()).empty());
    }
}

} // namespace
