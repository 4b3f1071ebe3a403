// The gacha tab pages and their pickup cards on a real choice page: which types are held,
// the draw buttons for one to four entries, what is affordable, the draw confirmation, the
// carousel on the manual clock and the cards' thumbnails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/PopupNoYes.h"
#include "GachaTestSupport.h"
#include "Scene/Common/Layer/Gacha/GachaPickupClothesLayer.h"
#include "Tools/SaveData.h"

using gachatest::entry;
using gachatest::GachaTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// Opens the choice page with list replies built for each case and checks its "normal" tab: whether
// it is held, its draw buttons, its confirmation popup and its pickup carousel. tabReply joins the
// draw entries, the pickups, the coins and the sex into one reply; openWithList feeds it to a
// fresh gacha, and the tests then tap nodes or advance the clock. Loops over cases remove the
// gacha before opening the next one. These three pickups differ in their set-body flags, which
// decide how many thumbnails a card shows.
const char* const kPickups3 = R"({"0": {"no": "7", "man_set_body_flg": "N", "woman_set_body_flg": "Y"},
                                  "1": {"no": "8", "man_set_body_flg": "Y", "woman_set_body_flg": "N"},
                                  "2": {"no": "9", "man_set_body_flg": "N", "woman_set_body_flg": "N"}})";

// The entries come as ready numbered JSON members, such as "0": {...}, and are pasted in
// unchanged, so the caller writes the commas. Pickups go to the "normal" type alone; the other
// three types get empty lists.
std::string tabReply(const std::string& entries, const std::string& normalPickups = kPickups3,
                  const std::string& coin = "500", const std::string& sex = "1") {
    return R"({"sex": ")" + sex + R"(", "coin": ")" + coin + R"(", "vip_gacha_flg": true,
               "gacha_list": {)" + entries + R"(},
               "pickup_clothes_list": {"free": {}, "normal": )" + normalPickups + R"(, "season": {}, "vip": {}}})";
}

// Adds the pictures the cards need, and lookups for the buttons, the popup and the costume name
// now on show.
class GachaTabBaseTest : public GachaTest {
public:
    void SetUp() override {
        GachaTest::SetUp();
        SaveData::saveString("resource_version", "7");
        Utility::setSearchPath(Utility::getDownloadSavePath());
        // Numbers 7, 8 and 9 are the ones used in kPickups3. Both sexes get all four part
        // pictures, so the choice between a set body and separate upper and lower parts is made by
        // the flags and not by a missing file.
        for (const char* no : {"7", "8", "9"}) {
            for (const char* sex : {"man", "woman"}) {
                addDownloaded(std::string("download/Gacha/name/") + sex + "/" + no + ".png", 300, 60);
                for (const char* part : {"head", "upper_body", "lower_body", "set_body"})
                    addDownloaded(std::string("download/Avatar/thumbnail/clothes/") + sex + "/" + no + "/" + part + ".png");
            }
        }
    }
    void addDownloaded(const std::string& rel, int w = 128, int h = 128) {
        writeFile(Utility::getDownloadSavePath() + rel, pngBytes(w, h));
    }
    // Button tags run from 108 to 110 in the order of the entries, so the result is ordered the
    // same way and skips tags that are absent.
    static std::vector<Node*> buttons(GachaTabBase* page) {
        std::vector<Node*> out;
        for (int tag = 108; tag <= 110; ++tag)
            if (Node* b = page->getChildByTag(tag)) out.push_back(b);
        return out;
    }
    // The popup is a child of the choice page, not of the tab. Null means that no confirmation is
    // open, which is what a tap on an unaffordable button should leave.
    PopupNoYes* confirmation() const {
        for (Node* child : choice()->getChildren())
            if (auto* p = dynamic_cast<PopupNoYes*>(child)) return p;
        return nullptr;
    }
    GachaTabBase* normal() const { return tab("normal"); }
    // Finds the costume by comparing the name sprite with the man's pictures, so it works for
    // replies with sex "1". A sprite that matches none of the three gives "?".
    std::string shownName() const {
        Node* name = normal()->getChildByTag(107);
        for (const char* no : {"7", "8", "9"})
            if (shows(name, std::string("name/man/") + no + ".png")) return no;
        return "?";
    }
};

// The arguments after the type are the gacha id, the currency, the coin price, the tickets held,
// the tickets needed and the button picture. This entry has id 2, with two tickets held and one
// needed.
const std::string kTicket = entry("normal", "2", "ticket", "0", "2", "1", "bt_ticket1");
const std::string kCoin1 = entry("normal", "3", "coin", "100", "2", "0", "bt_coin1");
const std::string kCoin10 = entry("normal", "4", "coin", "900", "2", "0", "bt_coin10");

TEST_F(GachaTabBaseTest, ATypeIsHeldByItsFirstTicketEntry) {
    struct Case {
        const char* title;
        std::string entries;
        bool held;
        std::string ticket;
    };
    // The second case puts a coin entry first and then tickets of 5 and 2, so "5" shows that coin
    // entries are passed over and the first ticket entry wins. The last case does hold an entry,
    // but one of type "free", so nothing is left for "normal".
    const Case cases[] = {
        {"one ticket entry", R"("0": )" + kTicket, true, "2"},
        {"the first of two ticket entries",
         R"("0": )" + kCoin1 + R"(, "1": )" + entry("normal", "6", "ticket", "0", "5", "1", "bt_ticket1") +
             R"(, "2": )" + kTicket,
         true, "5"},
        {"coin entries only", R"("0": )" + kCoin1 + R"(, "1": )" + kCoin10, false, ""},
        {"no entries", R"("0": )" + entry("free", "1", "ticket", "0", "1", "1", "bt_ticket1"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        openWithList(tabReply(c.entries));
        GachaTabBase* page = normal();
        // The open flag and the ticket count both come from that first ticket entry; without one
        // the flag is false and the count an empty string.
        EXPECT_EQ(page->getGachaOpenFlg(), c.held);
        EXPECT_EQ(page->getTicket(), c.ticket);
        if (c.held) {
            EXPECT_EQ(page->getBannerImagePath(), "init/Gacha/banner/banner_normal.png");
            EXPECT_EQ(page->getPickupClothes().size(), 3);
            EXPECT_EQ(page->getMultipleNo(), "7");
            EXPECT_NE(page->getChildByTag(107), nullptr);
        } else {
            EXPECT_TRUE(page->getChildren().empty()) << "a page that is not held shows nothing";
            EXPECT_EQ(page->getMultipleNo(), "0");
            EXPECT_NE(choice()->getChildByTag(111), nullptr) << "the closed panel";
        }
        gacha->removeFromParent();
    }
}

TEST_F(GachaTabBaseTest, OneToThreeEntriesGetTheirButtonsAndMoreGetNone) {
    const std::string extra = entry("normal", "6", "coin", "50", "2", "0", "bt_coin1");
    struct Case {
        std::string entries;
        std::vector<Vec2> at;
    };
    // The places are symmetric about the centre x 360: 120 to either side for two buttons and 234
    // for three. A fourth entry removes the whole row; it does not leave the first three standing.
    const Case cases[] = {
        {R"("0": )" + kTicket, {Vec2(360, 227)}},
        {R"("0": )" + kTicket + R"(, "1": )" + kCoin1, {Vec2(240, 227), Vec2(480, 227)}},
        {R"("0": )" + kTicket + R"(, "1": )" + kCoin1 + R"(, "2": )" + kCoin10,
         {Vec2(126, 227), Vec2(360, 227), Vec2(594, 227)}},
        {R"("0": )" + kTicket + R"(, "1": )" + kCoin1 + R"(, "2": )" + kCoin10 + R"(, "3": )" + extra, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.size());
        openWithList(tabReply(c.entries));
        const std::vector<Node*> made = buttons(normal());
        ASSERT_EQ(made.size(), c.at.size());
        for (size_t i = 0; i < made.size(); ++i) {
            // A button's tag follows its index, so the third entry is found under 110.
            EXPECT_EQ(made[i]->getTag(), static_cast<int>(108 + i));
            EXPECT_EQ(made[i]->getLocalZOrder(), 2);
            EXPECT_EQ(made[i]->getPosition(), c.at[i]);
        }
        gacha->removeFromParent();
    }
}

TEST_F(GachaTabBaseTest, UnaffordableButtonsAreGrayAndOnlySound) {
    struct Case {
        const char* title;
        std::string entry;
        std::string coin;
        bool affordable;
        const char* picture;
    };
    // The limits are inclusive: 100 coins pay a price of 100, and 99 do not. The ticket cases set
    // the coins against the expected result, 0 where the draw is affordable and 999 where it is
    // not, to show that coins play no part in them.
    const Case cases[] = {
        {"coins above the price", entry("normal", "3", "coin", "100", "2", "0", "bt_coin1"), "101", true, "bt_coin1.png"},
        {"coins at the price", entry("normal", "3", "coin", "100", "2", "0", "bt_coin1"), "100", true, "bt_coin1.png"},
        {"coins below the price", entry("normal", "3", "coin", "100", "2", "0", "bt_coin1"), "99", false,
         "bt_coin1_gray.png"},
        {"tickets at the count", entry("normal", "3", "ticket", "0", "1", "1", "bt_ticket1"), "0", true, "bt_ticket1.png"},
        {"tickets below the count", entry("normal", "3", "ticket", "0", "2", "3", "bt_ticket1"), "999", false,
         "bt_ticket1_gray.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The ticket entry comes first because a type without one is not held and shows no
        // buttons. The entry under test is then second and has tag 109.
        openWithList(tabReply(R"("0": )" + kTicket + R"(, "1": )" + c.entry, kPickups3, c.coin));
        Node* button = normal()->getChildByTag(109);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(buttonShows(button, c.picture));
        clearSounds();
        tap(button);
        PopupNoYes* popup = confirmation();
        // The button's sound, then the confirmation's own.
        EXPECT_EQ(sounds(), c.affordable ? (std::vector<std::string>{"button.mp3", "popup.mp3"})
                                         : std::vector<std::string>{"button.mp3"});
        EXPECT_EQ(popup != nullptr, c.affordable);
        if (popup) {
            EXPECT_EQ(popup->getLocalZOrder(), 8);
            // Counted before the tap, so that the draw request is seen to come from the
            // confirmation and not from the first button.
            const size_t draws = callCount("gacha/gacha.php");
            tapPopupButton(popup, 1);
            const std::vector<size_t> calls = callsTo(std::string(kHost) + "gacha/gacha.php");
            ASSERT_EQ(calls.size(), draws + 1);
            // Id 3 is that of the tapped entry; the ticket entry beside it would have sent 2.
            EXPECT_EQ(http->call(calls.back()).body, suffixed("user_master_id=12345&gacha_id=3"));
        }
        gacha->removeFromParent();
        // The draw request was never answered, so the queue is emptied before the next case.
        HttpConnectNew::resetQueue();
    }
}

TEST_F(GachaTabBaseTest, TheCarouselTurnsEveryEightSecondsAndByItsArrowsWithWrapAround) {
    openWithList(tabReply(R"("0": )" + kTicket));
    GachaTabBase* page = normal();
    ASSERT_NE(page->getLeftArrow(), nullptr);
    ASSERT_NE(page->getRightArrow(), nullptr);
    EXPECT_FLOAT_EQ(page->getLeftArrow()->getScale(), 0.8f);
    EXPECT_EQ(shownName(), "7");
    const auto& cards = page->getPickupClothes();
    // Cards lie one width of 720 apart. The current one is at 0, the next waits at 720, and a card
    // that has been turned away ends at -720.
    EXPECT_EQ(cards[0]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(cards[1]->getPosition(), Vec2(720, 0));

    // The timer: nothing before 8 s, a 0.5 s turn to the next card after it.
    advance(7.9f);
    EXPECT_EQ(page->getPickupIndex(), 0);
    advance(0.2f);
    // The index is checked after the turn has finished; here the turn is still under way.
    EXPECT_TRUE(page->getIsMoving());
    advance(0.5f);
    EXPECT_EQ(page->getPickupIndex(), 1);
    EXPECT_EQ(shownName(), "8");
    EXPECT_EQ(choice()->getCurrentMultipleNo(), "8") << "the avatar follows the carousel";
    EXPECT_EQ(cards[0]->getPosition(), Vec2(-720, 0));
    EXPECT_EQ(cards[1]->getPosition(), Vec2(0, 0));

    // An arrow at 8.8 s: the left arrow shows the previous card; a second tap during the turn
    // only sounds; the next tick (16 s) is skipped, the one after it (24 s) turns.
    clearSounds();
    vantor::TouchInjector().began(centreOf(page->getLeftArrow()));
    vantor::TouchInjector().ended(centreOf(page->getLeftArrow()));
    // 0.2 s into a turn of 0.5 s, so the right arrow is tapped while the cards are still moving.
    advance(0.2f);
    tap(page->getRightArrow());
    EXPECT_EQ(sounds(), (std::vector<std::string>{"button.mp3", "button.mp3"}));
    advance(0.4f);
    // Had the second tap counted, the right arrow would have led away from card 0 again.
    EXPECT_EQ(page->getPickupIndex(), 0);
    advance(7.3f);  // past 16 s
    EXPECT_EQ(page->getPickupIndex(), 0);
    EXPECT_FALSE(page->getIsMoving());
    advance(8.0f);  // past 24.5 s
    EXPECT_EQ(page->getPickupIndex(), 1);

    // Wrap-around both ways: right arrow from the last card, left arrow from the first.
    tap(page->getRightArrow());
    advance(0.6f);
    tap(page->getRightArrow());
    advance(0.6f);
    EXPECT_EQ(page->getPickupIndex(), 0) << "the right arrow wraps from the last card to the first";
    EXPECT_EQ(shownName(), "7");
    tap(page->getLeftArrow());
    advance(0.6f);
    EXPECT_EQ(page->getPickupIndex(), 2) << "the left arrow wraps from the first card to the last";
    EXPECT_EQ(shownName(), "9");
}

TEST_F(GachaTabBaseTest, AClosedPageStopsItsCarouselAndOneCardHasNone) {
    openWithList(tabReply(R"("0": )" + kTicket));
    GachaTabBase* page = normal();
    choice()->tabChange("free");
    // A closed tab is scaled to zero but stays in the tree, so its pointer can still be used here.
    EXPECT_FLOAT_EQ(page->getScale(), 0.f);
    // Longer than the 8 s interval, so a timer still working on the closed page would have moved
    // the index.
    advance(9.0f);
    EXPECT_EQ(page->getPickupIndex(), 0);
    choice()->tabChange("normal");
    // Enough for a full interval of 8 s and the 0.5 s turn, even if the timer starts from zero
    // when the tab opens again.
    advance(8.6f);
    EXPECT_EQ(page->getPickupIndex(), 1);
    gacha->removeFromParent();

    // With a single pickup there is nothing to turn to, so neither arrows nor the timer are set
    // up.
    openWithList(tabReply(R"("0": )" + kTicket, R"({"0": {"no": "9", "man_set_body_flg": "N"}})"));
    page = normal();
    EXPECT_EQ(page->getLeftArrow(), nullptr);
    EXPECT_EQ(page->getRightArrow(), nullptr);
    EXPECT_FALSE(page->isScheduled(VANTOR_SCHEDULE_SELECTOR(GachaTabBase::pickupClothesMoveAuto)));
    advance(9.0f);
    // After 9 s the only card must still be in place; a turn would have pushed it off to the side.
    EXPECT_EQ(page->getPickupClothes()[0]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(page->getMultipleNo(), "9");
}

TEST_F(GachaTabBaseTest, CardsShowTwoOrThreeThumbnailsBySexAndAMissingNameAddsNothing) {
    struct Case {
        const char* sex;
        const char* no;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"1", "7", {"head.png", "upper_body.png", "lower_body.png"}},
        {"1", "8", {"head.png", "set_body.png"}},
        {"2", "7", {"head.png", "set_body.png"}},  // "woman_set_body_flg" of 7 is "Y"
        {"0", "8", {"head.png", "upper_body.png", "lower_body.png"}},  // any other sex is a woman
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sex) + "/" + c.no);
        // Each case sends just one pickup, so the card looked up below at index 0 is the one of
        // the case.
        const std::string pickups = std::string(R"({"0": )") +
                                    (std::string(c.no) == "7"
                                         ? R"({"no": "7", "man_set_body_flg": "N", "woman_set_body_flg": "Y"})"
                                         : R"({"no": "8", "man_set_body_flg": "Y", "woman_set_body_flg": "N"})") +
                                    "}";
        openWithList(tabReply(R"("0": )" + kTicket, pickups, "500", c.sex));
        GachaPickupClothesLayer* card = normal()->getPickupClothes()[0];
        const std::string folder = std::string(c.sex) == "1" ? "man" : "woman";
        EXPECT_EQ(card->getSexFolder(), folder);
        ASSERT_EQ(card->getPartImages().size(), static_cast<int>(c.parts.size()));
        std::vector<Node*> thumbs, plates, marks;
        // Children are told apart by picture, and whatever is neither a base plate nor a new mark
        // counts as a thumbnail. Another kind of child on the card would therefore upset the
        // thumbnail count.
        for (Node* child : card->getChildren()) {
            if (shows(child, "banner_gacha_base2.png")) plates.push_back(child);
            else if (shows(child, "new.png")) marks.push_back(child);
            else thumbs.push_back(child);
        }
        ASSERT_EQ(thumbs.size(), c.parts.size());
        ASSERT_EQ(plates.size(), c.parts.size());
        ASSERT_EQ(marks.size(), c.parts.size());
        for (size_t i = 0; i < c.parts.size(); ++i) {
            // Columns start at 125 and are 155 apart, giving 125, 280 and 435. Thumbnail, plate
            // and mark share the column and differ in height.
            const float x = 125.f + 155.f * static_cast<float>(i);
            EXPECT_TRUE(shows(thumbs[i], "clothes/" + folder + "/" + c.no + "/" + c.parts[i]));
            EXPECT_EQ(thumbs[i]->getPosition(), Vec2(x, 618));
            EXPECT_FLOAT_EQ(thumbs[i]->getScale(), 0.74f);
            EXPECT_EQ(plates[i]->getPosition(), Vec2(x, 500));
            EXPECT_EQ(marks[i]->getPosition(), Vec2(x, 696));
            EXPECT_EQ(marks[i]->getLocalZOrder(), 2);
        }
        advance(1.3f);  // 1.5 s after the card entered
        // 64 is about a quarter of the full opacity of 255; the tolerance of 4 allows for the size
        // of the clock's steps.
        EXPECT_NEAR(marks[0]->getOpacity(), 64, 4) << "the new mark blinks";
        gacha->removeFromParent();
    }

    // A costume whose name picture is missing, or whose number leads out of the folder.
    for (const char* no : {"404", "../../7"}) {
        SCOPED_TRACE(no);
        openWithList(tabReply(R"("0": )" + kTicket, std::string(R"({"0": {"no": ")") + no + R"("}})"));
        EXPECT_EQ(normal()->getChildByTag(107), nullptr);
        // Costume 7 does have a name picture, so the missing sprite is what keeps the name from
        // appearing; the call must cope with that and not create one.
        normal()->changeClothesName("7");  // no name sprite to change
        EXPECT_EQ(normal()->getChildByTag(107), nullptr);
        gacha->removeFromParent();
    }
}

}  // namespace
