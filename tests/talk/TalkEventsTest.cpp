// The drawer's socket receivers: each event reaches its page at once or 0.1 s later; the
// group titles, the invitation text and the system posts.
#include <gtest/gtest.h>

#include <functional>

#include "2d/Label.h"
#include "Scene/Talk/Layer/ChatRoom/CommentBlockSprite.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "TalkRoomTestSupport.h"

using talktest::Json;
using talktest::message;
using talktest::room;

namespace {

// Written out as "5" in the expected posts below, where the id travels as a string.
constexpr int kRoom = 5;

// Starts with a group room open on page 2 and the player among its three members, so an event can
// be aimed at the open room, another known room or an unknown one.
class TalkEventsTest : public talktest::DrawerTest {
public:
    // The order matters: the room must be in the list before it is opened, and opening a room
    // empties its members, so they are added afterwards. The last line lets the move to page 2
    // end.
    void SetUp() override {
        DrawerTest::SetUp();
        list()->setScroll({room(kRoom, "2026-12-20 09:00:00", 3, {{"name", "カフェ部"}})});
        talk->getChatAtId(kRoom, false);
        chat()->addMember(Json(Json::array{member(towntest::kOwn, "わたし"), member(7, "ゆき"), member(8, "そら")}));
        advance(0.3f);
    }
    static Json member(int id, const std::string& name) { return Json::object{{"user_master_id", id}, {"user_name", name}}; }
    std::string title() const { return talk->titleNode->titleLabel->getString(); }
    // What the client itself posted as messages, in sending order. The system posts about
    // invitations and renames go out this way.
    std::vector<std::string> talkPosts() const { return payloads(roomClient(), "talk"); }
};

// The cases share one drawer and run in order, building on each other: the message count goes from
// 1 to 2, and room 20, made by the one-to-one case, is the one that later loses a member and gets
// an invitation. Reordering them would break those checks.
TEST_F(TalkEventsTest, EachEventReachesItsPageAtOnceOrATenthOfASecondLater) {
    struct Case {
        const char* event;
        bool area;
        std::string payload;
        bool delayed;
        std::function<bool()> done;
    };
    // The group data case adds a fourth member to the three from SetUp, and its nine character
    // name is cut to seven plus an ellipsis, which gives the (4) title.
    const std::vector<Case> cases = {
        {"get_talk", true, Json(Json::array{message(kRoom, "100", 4, 7, "やあ")}).dump(), false,
         [this] { return chat()->getRows().size() == 1; }},
        {"talk", false, Json(Json::array{message(kRoom, "101", 5, 7, "新着", {{"insert_date", "2026-12-27 12:00:00"}})}).dump(), false,
         [this] { return chat()->getRows().size() == 2 && list()->findRow(kRoom)->talk_no == 5; }},
        {"get_talk_group", true,
         Json(Json::object{{"talk_group_id", kRoom}, {"name", "九文字のグループ名"}, {"is_pair", "N"},
                           {"member", Json::array{member(9, "はる")}}})
             .dump(),
         false, [this] { return title() == "九文字のグルー…(4)"; }},
        {"start_talk_1on1", false, room(20, "2026-12-27 13:00:00", 0, {{"is_pair", "Y"}}).dump(), true,
         [this] { return list()->findRow(20) != nullptr && chat()->getTalkGroupId() == 20; }},
        {"get_add_talk_group", true, Json(Json::object{{"group_data", room(21, "", 0, {{"is_find", true}})}}).dump(), true,
         [this] { return list()->findRow(21) != nullptr; }},
        {"invite_group", false, room(22, "", 0, {{"member", Json::array{member(3, "あお")}}}).dump(), true,
         [this] { return list()->findRow(22) != nullptr; }},
        {"leave_talk_group", false, Json(Json::object{{"talk_group_id", 20}, {"user_master_id", 7}, {"number", 1}}).dump(), true,
         [this] { return list()->findRow(20)->number == 1; }},
        {"invite_group_master", false, Json(Json::object{{"talk_group_id", 20}, {"member", Json::array{member(3, "あお")}}}).dump(),
         true, [this] { return !talkPosts().empty() && talkPosts().back() == R"({"comment": "あおを招待しました", "talk_group_id": "20"})"; }},
        {"talk_penalty", false, R"({"value": "送信できません"})", false,
         [this] { return !okTexts().empty() && okTexts().back() == "送信できません"; }},
        {"make_talk_group", false, Json(Json::object{{"talk_group_id", 23}, {"member", Json::array{member(towntest::kOwn, "わたし"), member(4, "なつ")}}}).dump(), true,
         [this] { return chat()->getTalkGroupId() == 23 && talkPosts().back() == R"({"comment": "なつを招待しました", "talk_group_id": "23"})"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The area flag picks the socket. Both have receivers of their own, so an event fired on
        // the wrong one would not reach the handler under test.
        sio->fireEvent(c.area ? areaClient() : roomClient(), c.event, c.payload);
        frame();
        if (c.delayed) {
            // The condition must still be false after one frame; this is what tells a delayed
            // event from an immediate one.
            EXPECT_FALSE(c.done()) << "not before 0.1 s";
            // Together with the frame above this passes the 0.1 s delay with a little to spare.
            advance(0.12f);
        }
        EXPECT_TRUE(c.done());
        // Lets a page move end, such as the one started by opening room 20, before the next event
        // arrives.
        advance(0.3f);
    }
}

TEST_F(TalkEventsTest, ADelayedEventDoesNothingOnceTheDrawerHasLeft) {
    sio->fireEvent(roomClient(), "invite_group_master",
                   Json(Json::object{{"talk_group_id", kRoom}, {"member", Json::array{member(3, "あお")}}}).dump());
    frame();
    // The extra reference keeps the drawer alive after removal, so the missing post is due to its
    // leaving the scene and not to its being destroyed. The release at the end gives the reference
    // back.
    talk->retain();
    town->removeChild(talk);
    // Well past the 0.1 s at which the invitation would have been posted.
    advance(0.3f);
    EXPECT_TRUE(talkPosts().empty());
    talk->release();
}

// Eight characters fit. From nine on, the first seven are kept and an ellipsis follows, so the
// result is again eight long. Characters are counted, not bytes, as each of these takes three
// bytes in UTF-8.
TEST_F(TalkEventsTest, GroupTitlesOfEightAndNineCharacters) {
    EXPECT_EQ(TalkScene::shortGroupTitle("八文字のグループ"), "八文字のグループ");
    EXPECT_EQ(TalkScene::shortGroupTitle("九文字のグループ名"), "九文字のグルー…");
    EXPECT_EQ(TalkScene::shortGroupTitle(""), "");
    sio->fireEvent(areaClient(), "get_talk_group",
                   Json(Json::object{{"talk_group_id", kRoom}, {"name", "八文字のグループ"}, {"is_pair", "N"}, {"member", Json::array{}}}).dump());
    frame();
    // The empty member array adds nobody, so the number is still that of the three members from
    // SetUp. It is appended after the name has been shortened and does not count towards the
    // eight.
    EXPECT_EQ(title(), "八文字のグループ(3)");
    // Another room's data: members and flags, not the title.
    sio->fireEvent(areaClient(), "get_talk_group",
                   Json(Json::object{{"talk_group_id", 99}, {"name", "よそ"}, {"is_pair", "N"}, {"member", Json::array{member(9, "はる")}}}).dump());
    frame();
    EXPECT_EQ(title(), "八文字のグループ(3)");
    // Three members from SetUp and the one from the event for room 99.
    EXPECT_EQ(chat()->getMembers().array_items().size(), 4u);
}

// Names are joined with commas and the player's own is skipped wherever it stands. With nobody
// left, the ending remains by itself, and it is still posted.
TEST_F(TalkEventsTest, InvitationTextsLeaveThePlayerOut) {
    EXPECT_EQ(TalkScene::invitationText(Json(Json::array{member(towntest::kOwn, "わたし")})), "を招待しました");
    EXPECT_EQ(TalkScene::invitationText(Json(Json::array{member(3, "あお"), member(towntest::kOwn, "わたし"), member(4, "なつ")})),
              "あお,なつを招待しました");
    sio->fireEvent(roomClient(), "invite_group_master",
                   Json(Json::object{{"talk_group_id", kRoom}, {"member", Json::array{member(towntest::kOwn, "わたし")}}}).dump());
    // The post comes 0.1 s after the event, so nothing would be there right after one frame.
    advance(0.2f);
    EXPECT_EQ(talkPosts(), std::vector<std::string>{R"({"comment": "を招待しました", "talk_group_id": "5"})"});
}

// Every member's client receives the rename, but just the one who made it posts the notice;
// otherwise the room would get one per member. The title and the list row change either way.
TEST_F(TalkEventsTest, ARenamePostsOnlyForTheOwnRename) {
    // The user id arrives as a string in this event, so it has to be compared with the player's
    // number in the same form.
    sio->fireEvent(roomClient(), "name_update_talk_group",
                   Json(Json::object{{"name", "新しい名前"}, {"talk_group_id", kRoom}, {"user_master_id", "7"}}).dump());
    frame();
    EXPECT_EQ(title(), "新しい名前(3)");
    EXPECT_EQ(list()->findRow(kRoom)->getNameLabel()->getString(), "新しい名前(3)");
    EXPECT_TRUE(talkPosts().empty());
    sio->fireEvent(roomClient(), "name_update_talk_group",
                   Json(Json::object{{"name", "とても長いグループの名前"}, {"talk_group_id", kRoom},
                                     {"user_master_id", std::to_string(towntest::kOwn)}})
                       .dump());
    frame();
    EXPECT_EQ(title(), "とても長いグル…(3)");
    // The notice carries the full name, while the title shows seven characters of it. The list has
    // one entry, so the rename by user 7 posted nothing.
    EXPECT_EQ(talkPosts(), std::vector<std::string>{R"({"comment": "グループ名を「とても長いグループの名前」に変更しました", "talk_group_id": "5"})"});
}

// The other user follows the player, but the player does not follow back. The banner takes the
// place of the input bar until that changes.
TEST_F(TalkEventsTest, APairRoomWithAFollowerWhoIsNotAFriendGetsTheBanner) {
    sio->fireEvent(areaClient(), "get_talk_group",
                   Json(Json::object{{"talk_group_id", kRoom}, {"name", ""}, {"is_pair", "Y"}, {"pair_user_name", "ゆき"},
                                     {"member", Json::array{}}, {"is_friend", false}, {"is_friend_me_to_you", false},
                                     {"is_friend_you_to_me", true}})
                       .dump());
    frame();
    // A pair room takes its title from the pair's user name, since its own name is empty, and
    // shows no member count.
    EXPECT_EQ(title(), "ゆき");
    EXPECT_NE(chat()->getChildByTag(ChatRoomScrollLayer::kBannerTag), nullptr);
    EXPECT_FALSE(chat()->getIsFriendMeToYou());
    EXPECT_FALSE(talk->chatBar->isVisible());
    // The friend request went through: the banner goes, the bar comes back.
    sio->fireEvent(roomClient(), "follow_action", Json(Json::object{{"add", Json::array{member(7, "ゆき")}}}).dump());
    advance(0.2f);
    EXPECT_EQ(chat()->getChildByTag(ChatRoomScrollLayer::kBannerTag), nullptr);
    EXPECT_TRUE(chat()->getIsFriendMeToYou());
    EXPECT_TRUE(talk->chatBar->isVisible());
}

// The four payloads are an empty list, an object, a string and text that does not parse. None may
// add a message, ask for an unknown room's data or change the list.
TEST_F(TalkEventsTest, ATalkThatIsNotANonEmptyListIsIgnored) {
    for (const char* payload : {"[]", "{}", "\"x\"", "not json"}) {
        sio->fireEvent(roomClient(), "talk", payload);
        frame();
    }
    EXPECT_TRUE(chat()->getRows().empty());
    EXPECT_TRUE(payloads(areaClient(), "get_add_talk_group").empty());
    EXPECT_EQ(list()->getRooms().size(), 1u);
}

TEST_F(TalkEventsTest, TheGroupAndFriendListFillTheListsAndAskForTheAreaChat) {
    // Counted first, because only the request caused by this event matters here.
    const size_t before = payloads(areaClient(), "get_area_chat").size();
    sio->fireEvent(areaClient(), "get_group_friend",
                   Json(Json::object{{"follow_data", Json::array{member(7, "ゆき")}}, {"followed_data", Json::array{member(7, "ゆき")}},
                                     {"group_data", Json::array{room(30, "2026-12-27 10:00:00"), room(31, "2026-12-27 11:00:00")}}})
                       .dump());
    frame();
    EXPECT_NE(list()->findRow(30), nullptr);
    // Rows are sorted with the newest first: room 31 at 11:00 comes before room 30 at 10:00 and
    // the room from SetUp, a week older.
    EXPECT_EQ(list()->getRows().front()->talk_group_id, 31);
    auto* friends = dynamic_cast<FriendScrollLayer*>(talk->scrollLayers[0]);
    // User 7 is in both lists and so counts as one friend.
    EXPECT_EQ(friends->getFriendList().size(), 1);
    // The area chat is asked for once the friend and group data has come, and exactly once per
    // answer.
    ASSERT_EQ(payloads(areaClient(), "get_area_chat").size(), before + 1);
    EXPECT_EQ(payloads(areaClient(), "get_area_chat").back(), R"({"channel_no": 3, "last_id": 0, "town_id": 2})");
}

} // namespace
