// The talk list and its rows: the row's last line, name, badge and leave button; the list's
// merge table, unknown rooms, the date order and the swipe.
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "TalkRoomTestSupport.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using talktest::Json;
using talktest::room;

namespace {

// Checks the talk list from single helpers up to whole gestures. The static helpers for the last
// line, the merged date and the sort key are called directly, while the other tests feed rooms
// through setScroll or updateScroll and read back the stored rooms and the rows built from them.
// Touches are injected at world positions computed from the rows, so they pass through the same
// dispatch as a finger. Actions that leave the client are checked by the payloads recorded for the
// room and area sockets.
TEST(TalkBlockSpriteLastLine, FixedTextsOneLineAndTheCut) {
    const std::string twentyTwo = "あいうえおかきくけこさしすせそたちつてとなに";  // 22 code points
    // The first two texts stand on both sides of the limit: 22 code points lose the last one, 21
    // stay whole. The count is not in bytes, as each of these characters takes three in UTF-8. For
    // a stamp, picture or movie the comment is ignored, and an empty type is treated as text.
    struct Case {
        const char* type;
        std::string comment;
        std::string line;
    } cases[] = {
        {"text", twentyTwo, "あいうえおかきくけこさしすせそたちつてとな"},
        {"text", "あいうえおかきくけこさしすせそたちつてとな", "あいうえおかきくけこさしすせそたちつてとな"},
        {"text", "また明日¥nね\nおやすみ", "また明日 ね おやすみ"},
        {"", "ok", "ok"},
        {"stamp", "download/stamp/1/2.png", "スタンプが送信されました"},
        {"picture", "55", "画像が送信されました"},
        {"movie", "56", "動画が送信されました"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TalkBlockSprite::lastLine(c.type, c.comment), c.line) << c.type << " " << c.comment;
    }
}

class TalkListTest : public talktest::DrawerTest {
public:
    void SetUp() override {
        DrawerTest::SetUp();
        talk->changeTab("2");
        advance(0.3f);
    }
    // Null when the room has no row, which the leave tests use to tell that a row is gone.
    TalkBlockSprite* rowOf(int id) const { return list()->findRow(id); }
    std::vector<int> order() const {
        std::vector<int> ids;
        for (TalkBlockSprite* r : list()->getRows()) ids.push_back(r->talk_group_id);
        return ids;
    }
    /// Opens a row as a finished swipe would.
    void openRow(TalkBlockSprite* row) {
        // The opening is animated, so the time has to pass before the leave button can take a
        // touch.
        row->openAction();
        advance(0.3f);
    }
};

TEST_F(TalkListTest, NamesAndTheBadgeAroundTheReadMark) {
    // The badge shows talk_no minus the read mark and hides at zero or below: 10 - 7 gives "3", 10
    // - 10 and 10 - 12 give nothing. Room 4 has no saved mark, which counts as 0, so it shows
    // "10".
    SaveData::saveInt(MessageRule::readMarkKey(1).c_str(), 7);   // below talk_no 10
    SaveData::saveInt(MessageRule::readMarkKey(2).c_str(), 10);  // at
    SaveData::saveInt(MessageRule::readMarkKey(3).c_str(), 12);  // above
    // A pair's name stands without a member number, and a null number prints as 0.
    list()->setScroll({room(1, "2026-12-27 09:00:00", 10),
                       room(2, "2026-12-26 09:00:00", 10, {{"is_pair", "Y"}, {"pair_user_name", "たける"}}),
                       room(3, "2026-12-25 09:00:00", 10, {{"number", Json()}}), room(4, "", 10)});
    struct Case {
        int id;
        const char* name;
        bool badge;
        const char* count;
    } cases[] = {{1, "部屋1(3)", true, "3"}, {2, "たける", false, ""}, {3, "部屋3(0)", false, ""}, {4, "部屋4(3)", true, "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TalkBlockSprite* r = rowOf(c.id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getNameLabel()->getString(), c.name);
        EXPECT_EQ(r->getUnreadBadge()->isVisible(), c.badge);
        EXPECT_EQ(r->getUnreadLabel()->isVisible(), c.badge);
        // The text is compared only while the badge shows; what a hidden label holds is left open.
        if (c.badge) {
            EXPECT_EQ(r->getUnreadLabel()->getString(), c.count);
        }
    }
    EXPECT_EQ(rowOf(4)->getDateLabel()->getString(), "");
}

TEST_F(TalkListTest, APairRoomShowsTheOtherMembersThumbnailWhoeverLeadsIt) {
    // In a pair, the id that is not kOwn is picked, whichever of the two fields holds it. Room 3
    // is no pair, so its leader is shown.
    list()->setScroll({room(1, "", 0, {{"is_pair", "Y"}, {"leader_user_master_id", towntest::kOwn}, {"sub_user_master_id", 40}}),
                       room(2, "", 0, {{"is_pair", "Y"}, {"leader_user_master_id", 41}, {"sub_user_master_id", towntest::kOwn}}),
                       room(3, "", 0, {{"leader_user_master_id", 42}})});
    EXPECT_EQ(rowOf(1)->thumbnailUser(), 40);
    EXPECT_EQ(rowOf(2)->thumbnailUser(), 41);
    EXPECT_EQ(rowOf(3)->thumbnailUser(), 42);
}

TEST_F(TalkListTest, MergeTableMatchesByJsonForSetScrollAndByIntForUpdates) {
    // This first listing sets the pair fields. The next one has the same integer id but room()'s
    // defaults "N" and 0, and the checks at the end show that neither it nor the update replaced
    // "Y" and 9.
    list()->setScroll({room(12, "2026-12-20 10:00:00", 3, {{"is_pair", "Y"}, {"pair_user_name", "みずき"}, {"sub_user_master_id", 9}})});
    // setScroll: the string "12" is another room (JSON equality); it is listed beside it.
    list()->setScroll({room(12, "2026-12-20 10:00:00", 4)});
    list()->setScroll({Json(Json::object{{"talk_group_id", "12"}, {"name", "文字"}})});
    EXPECT_EQ(list()->getRooms().size(), 2u);

    // updateScroll: "12" and 12 are the same room; only the keys present overwrite.
    const int before = static_cast<int>(payloads(areaClient(), "get_add_talk_group").size());
    list()->updateScroll(Json(Json::object{{"talk_group_id", 12}, {"talk_no", 9}, {"comment", "新着"}, {"talk_type", "text"},
                                           {"insert_date", "2026-12-27 11:00:00"}, {"is_pair", "N"}, {"sub_user_master_id", 1}}));
    // After the update the merged room is the last one stored. Its name and number come from the
    // listing, since the update carries neither.
    const Json merged = list()->getRooms().back();
    EXPECT_EQ(merged["talk_group_id"], Json(12));
    EXPECT_EQ(merged["talk_no"].int_value(), 9);
    EXPECT_EQ(merged["comment"].string_value(), "新着");
    EXPECT_EQ(merged["name"].string_value(), "部屋12");
    EXPECT_EQ(merged["number"].int_value(), 3);
    EXPECT_EQ(merged["is_pair"].string_value(), "Y") << "kept from the listed room";
    EXPECT_EQ(merged["sub_user_master_id"].int_value(), 9) << "kept from the listed room";
    EXPECT_EQ(merged["last_talk_date"].string_value(), "2026-12-27 11:00:00") << "a message's date";
    EXPECT_EQ(static_cast<int>(payloads(areaClient(), "get_add_talk_group").size()), before);
    TalkBlockSprite* row = rowOf(12);
    EXPECT_EQ(row->getNameLabel()->getString(), "みずき") << "the row keeps its pair name";
    EXPECT_EQ(row->getCommentLabel()->getString(), "新着");
    // No read mark is saved for room 12, so the whole talk_no 9 counts as unread.
    EXPECT_EQ(row->getUnreadLabel()->getString(), "9");
}

TEST_F(TalkListTest, TheMergedDateTakesLastTalkDateThenInsertDateThenTheListedOne) {
    const Json listed = room(1, "2026-12-01 00:00:00");
    // An empty date counts like an absent key: the third case falls through both fields to the
    // listed date, just as the empty object does.
    struct Case {
        Json::object incoming;
        const char* date;
    } cases[] = {
        {{{"last_talk_date", "2026-12-03 00:00:00"}, {"insert_date", "2026-12-02 00:00:00"}}, "2026-12-03 00:00:00"},
        {{{"insert_date", "2026-12-02 00:00:00"}}, "2026-12-02 00:00:00"},
        {{{"last_talk_date", ""}, {"insert_date", ""}}, "2026-12-01 00:00:00"},
        {{}, "2026-12-01 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(TalkScrollLayer::mergedDate(listed, Json(c.incoming)), c.date);
}

TEST_F(TalkListTest, AnUnknownRoomIsAskedForAndNotShown) {
    list()->setScroll({room(1, "2026-12-27 09:00:00")});
    list()->updateScroll(talktest::message(5, "900", 1, 7, "やあ"));
    // The request goes out on the area socket with the id as a number. No row is made from the
    // message alone.
    EXPECT_EQ(payloads(areaClient(), "get_add_talk_group"), std::vector<std::string>{R"({"talk_group_id": 5})"});
    EXPECT_EQ(order(), std::vector<int>{1});
}

TEST_F(TalkListTest, RowsSortNewestFirstByTheirDateAndTheGuideShowsOnlyWhenEmpty) {
    // Called with no rooms listed, so that the layout runs once and places the guide.
    list()->calcScroll();
    ASSERT_NE(list()->getScrollView()->getContainer()->getChildByTag(TalkScrollLayer::kGuideTag), nullptr);
    // Empty and short dates count as the oldest.
    list()->setScroll({room(1, "2026-12-25 09:00:00"), room(2, ""), room(3, "2026-12-27 08:00:00"), room(4, "2026-12"),
                       room(5, "2025-12-31 23:59:59")});
    EXPECT_EQ(list()->getScrollView()->getContainer()->getChildByTag(TalkScrollLayer::kGuideTag), nullptr);
    const std::vector<int> ids = order();
    ASSERT_EQ(ids.size(), 5u);
    // Only the first three places are compared, because the order between the two undated rooms 2
    // and 4 is not fixed. Room 4 ranks behind room 5 although its year is later.
    EXPECT_EQ((std::vector<int>{ids[0], ids[1], ids[2]}), (std::vector<int>{3, 1, 5}));
    // A new message moves its room on top; the list is back at its top.
    list()->getScrollView()->setContentOffset(vantor::Vec2(0, 0));
    list()->updateScroll(talktest::message(5, "901", 2, 7, "やあ", {{"insert_date", "2026-12-27 12:00:00"}}));
    EXPECT_EQ(order().front(), 5);
    EXPECT_EQ(list()->getContentHeight(), 5 * 124);
    EXPECT_FLOAT_EQ(list()->getScrollView()->getContentOffset().y,
                    list()->getScrollView()->getViewSize().height - 5 * 124);
    // Positions count up from the bottom of the container, so the newest row has the highest one:
    // 620, then 496.
    EXPECT_FLOAT_EQ(list()->getRows()[0]->getPositionY(), 5 * 124);
    EXPECT_FLOAT_EQ(list()->getRows()[1]->getPositionY(), 4 * 124);
    // Two lists with the same room keep one row.
    list()->setScroll({room(5, "2026-12-27 12:00:00")});
    EXPECT_EQ(order().size(), 5u);
    // The digits without their separators form one number, so comparing numbers compares times.
    // Fourteen digits need a 64-bit type.
    EXPECT_EQ(TalkScrollLayer::dateOrder("2026-12-27 12:00:00"), 20261227120000LL);
    EXPECT_EQ(TalkScrollLayer::dateOrder(""), 0LL);
}

TEST_F(TalkListTest, SwipeVerticalSlowAndQuickLeftwardAndTheClamps) {
    list()->setScroll({room(1, "2026-12-27 09:00:00"), room(2, "2026-12-26 09:00:00")});
    TalkBlockSprite* top = rowOf(1);
    const vantor::Vec2 at = top->convertToWorldSpace(vantor::Vec2(300, 60));
    vantor::TouchInjector touch;

    // Vertical: the row does not move.
    touch.began(at);
    touch.moved(at + vantor::Vec2(0, 40));
    EXPECT_FALSE(list()->isSwiping());
    touch.ended(at + vantor::Vec2(0, 40));
    EXPECT_FLOAT_EQ(top->getContent()->getPositionX(), 0);

    // Slow leftward: under 50 over the last five moves closes again.
    const vantor::Vec2 start = top->convertToWorldSpace(vantor::Vec2(300, 60));
    touch.began(start);
    // Eight moves of 8 travel 64 in all, but the last five make only 40, so the row closes: recent
    // speed decides, not distance.
    for (int i = 1; i <= 8; ++i) touch.moved(start + vantor::Vec2(-8.f * i, 2));
    EXPECT_TRUE(list()->isSwiping());
    // While a row is being swiped the scroll view takes no touches, so the list cannot scroll
    // under the same finger. The release must turn it on again.
    EXPECT_FALSE(list()->getScrollView()->isTouchEnabled());
    EXPECT_FLOAT_EQ(top->getContent()->getPositionX(), -64);
    touch.ended(start + vantor::Vec2(-64, 2));
    EXPECT_TRUE(list()->getScrollView()->isTouchEnabled());
    advance(0.3f);
    EXPECT_FLOAT_EQ(top->getContent()->getPositionX(), 0);
    EXPECT_FALSE(top->getLeaveButton()->isTouchEnabled());

    // Quick leftward: opens to exactly the leave button's width.
    touch.began(start);
    // Five moves of 30 make 150, enough to open. The row then settles at the button's width, not
    // where the finger left it.
    for (int i = 1; i <= 5; ++i) touch.moved(start + vantor::Vec2(-30.f * i, 0));
    touch.ended(start + vantor::Vec2(-150, 0));
    advance(0.3f);
    EXPECT_FLOAT_EQ(top->getContent()->getPositionX(), -top->getLeaveButton()->getContentSize().width);
    EXPECT_TRUE(top->getLeaveButton()->isTouchEnabled());

    // The clamps: never right of the closed place, never beyond -1440.
    touch.began(start);
    touch.moved(start + vantor::Vec2(300, 10));
    touch.moved(start + vantor::Vec2(600, 10));
    EXPECT_FLOAT_EQ(top->getContent()->getPositionX(), 0);
    touch.ended(start + vantor::Vec2(600, 10));
    advance(0.3f);
    // Begins from the closed place after the previous release has settled; a travel of -2000 is
    // held at -1440.
    touch.began(start);
    touch.moved(start + vantor::Vec2(-200, 0));
    touch.moved(start + vantor::Vec2(-1000, 0));
    touch.moved(start + vantor::Vec2(-2000, 0));
    EXPECT_FLOAT_EQ(top->getContent()->getPositionX(), -1440);
    touch.ended(start + vantor::Vec2(-2000, 0));
    EXPECT_FLOAT_EQ(rowOf(2)->getContent()->getPositionX(), 0) << "only the touched row";
}

TEST_F(TalkListTest, LeavingAClosedRowDoesNothingAndAnOpenOneAsksAtTheTouch) {
    list()->setScroll({room(12, "2026-12-27 09:00:00")});
    TalkBlockSprite* row = rowOf(12);
    vantor::Button* leave = row->getLeaveButton();
    // Taken while the row is closed and used again once it is open: the button stays in place and
    // the content slides off it.
    const vantor::Vec2 on = leave->convertToWorldSpace(vantor::Vec2(leave->getContentSize().width / 2, 60));
    vantor::TouchInjector touch;
    touch.tap(on);
    EXPECT_EQ(noYes(), nullptr) << "a closed row's button takes no touch";
    EXPECT_EQ(chat()->getTalkGroupId(), 12) << "the touch was the row's own tap";
    // The tap opened the room, so the chat is put away before the row is touched again.
    talk->setChatVisible(false, 0, true);

    openRow(row);
    touch.began(on);
    ChatAndThreadPopupNoYesLayer* popup = noYes();
    ASSERT_NE(popup, nullptr) << "asked on the touch, before the finger lifts";
    EXPECT_EQ(popup->getLocalZOrder(), 21);
    touch.ended(on);
    press(popup, false);
    EXPECT_NE(rowOf(12), nullptr);
    EXPECT_TRUE(payloads(roomClient(), "leave_talk_group").empty());

    // Answering no leaves the row open, so the same point asks again without another openRow().
    touch.tap(on);
    ASSERT_NE(noYes(), nullptr);
    press(noYes(), true);
    EXPECT_EQ(payloads(roomClient(), "leave_talk_group"), std::vector<std::string>{R"(["12"])"});
    EXPECT_EQ(rowOf(12), nullptr);
    EXPECT_TRUE(list()->getRooms().empty());
    EXPECT_EQ(okTexts(), std::vector<std::string>{"グループから退出しました"});
}

TEST_F(TalkListTest, ALeaveTheRoomSocketCannotSendKeepsTheRowAndSaysSo) {
    list()->setScroll({room(12, "2026-12-27 09:00:00")});
    TalkBlockSprite* row = rowOf(12);
    openRow(row);
    // Closed only after the row is open. The question still appears, because asking needs no
    // socket; the failure shows once yes is pressed.
    sio->fireClose(roomClient());
    frame();
    vantor::Button* leave = row->getLeaveButton();
    vantor::TouchInjector().tap(leave->convertToWorldSpace(vantor::Vec2(leave->getContentSize().width / 2, 60)));
    ASSERT_NE(noYes(), nullptr);
    press(noYes(), true);
    EXPECT_NE(rowOf(12), nullptr);
    EXPECT_EQ(list()->getRooms().size(), 1u);
    EXPECT_EQ(okTexts(), std::vector<std::string>{TalkSocket::kErrorMessage});
}

TEST_F(TalkListTest, ATappedRowOpensItsRoom) {
    list()->setScroll({room(3, "2026-12-27 09:00:00", 0, {{"is_pair", "Y"}})});
    vantor::TouchInjector().tap(rowOf(3)->convertToWorldSpace(vantor::Vec2(300, 60)));
    EXPECT_EQ(chat()->getTalkGroupId(), 3);
    // Only the latest request is compared, so earlier ones on the area socket do not matter.
    // last_id 0 with size 15 asks for the room's first page.
    EXPECT_EQ(payloads(areaClient(), "get_talk").back(), R"({"last_id": 0, "size": 15, "talk_group_id": 3})");
}

} // namespace
