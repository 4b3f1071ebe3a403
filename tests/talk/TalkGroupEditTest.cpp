// The talk list editor, opened as the drawer opens its overlays with the talk list's
// rooms: newest date first, the display names and thumbnails of pairs and groups, and the
// leave bar, which sends the checked ids in list order and drops those rooms only once the
// event went out.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scene/Talk/Layer/TalkGroup/TalkGroupEdit.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "TalkRoomTestSupport.h"
#include "ui/ScrollView.h"

using json11::Json;
using talktest::DrawerTest;
using talktest::room;

namespace {

// Drives the editor by taps and reads the outcome from the editor's rows, the talk list's rooms
// and the payloads that reached the fake socket service. SetUp brings up page 2, then each test
// goes through open(), which fills the talk list before the editor takes its rooms from there. The
// leave bar is a child of the page container, not of the editor, so its removal is checked apart
// from the editor's own.
class TalkGroupEditTest : public DrawerTest {
public:
    void SetUp() override {
        DrawerTest::SetUp();
        talk->changeTab("2");
        advance(0.3f);
    }
    // The editor gets list()->getRooms(), not the argument, so it shows what the list holds after
    // merging: opening again with the same ids still gives one row per room. The push onto
    // scrollLayers matters as much as addChild, because isOpen() requires both.
    TalkGroupEdit* open(const std::vector<Json>& rooms) {
        list()->setScroll(rooms);
        TalkGroupEdit* edit = TalkGroupEdit::create();
        edit->setAnchorPoint(vantor::Vec2(0, 1));
        edit->setPosition(vantor::Vec2(720, 75));
        talk->pageContainer->addChild(edit, 2000);
        talk->scrollLayers.push_back(edit);
        edit->setScroll(list()->getRooms());
        return edit;
    }
    // The search compares pointers only, and getParent() runs only if the entry is still
    // registered, so an editor that was unregistered and freed is not dereferenced.
    bool isOpen(TalkGroupEdit* edit) const {
        return std::find(talk->scrollLayers.begin(), talk->scrollLayers.end(), edit) != talk->scrollLayers.end() &&
               edit->getParent() != nullptr;
    }
    static std::vector<int> ids(TalkGroupEdit* edit) {
        std::vector<int> out;
        for (auto* row : edit->getRows()) out.push_back(row->talk_group_id);
        return out;
    }
    static TalkGroupEdit::CheckBlockSprite* rowOf(TalkGroupEdit* edit, int id) {
        for (auto* row : edit->getRows())
            if (row->talk_group_id == id) return row;
        return nullptr;
    }
    // Sorted, so that a comparison does not depend on the order in which the list stores its
    // rooms.
    std::vector<int> listedRooms() const {
        std::vector<int> out;
        for (const Json& r : list()->getRooms()) out.push_back(r["talk_group_id"].int_value());
        std::sort(out.begin(), out.end());
        return out;
    }
    vantor::Node* bar() const { return talk->pageContainer->getChildByName(TalkGroupEdit::kBarName); }
};

TEST_F(TalkGroupEditTest, RowsGoNewestFirstWithRoomsWithoutAMessageLast) {
    // Room 12 has the later time of day but the earlier date, so 40 in front shows that the date
    // outranks the time.
    TalkGroupEdit* edit = open({room(12, "2016-12-19 23:59:59"), room(5, ""), room(40, "2016-12-20 09:00:00")});
    EXPECT_EQ(ids(edit), (std::vector<int>{40, 12, 5}));
    // Stacked from the top of the list, which lies under the header.
    vantor::ScrollView* view = edit->getScrollView();
    EXPECT_FLOAT_EQ(view->getPositionY(), 1030);
    // World positions take the scroll offset and the anchors out of the comparison. Local y 140 is
    // a row's top edge, expected at top, top - 140 and top - 280.
    float top = view->convertToWorldSpace(vantor::Vec2(0, view->getViewSize().height)).y;
    for (auto* row : edit->getRows()) {
        EXPECT_EQ(row->getContentSize(), vantor::Size(720, 140));
        EXPECT_FLOAT_EQ(row->convertToWorldSpace(vantor::Vec2(0, 140)).y, top) << row->talk_group_id;
        top -= 140;
    }
    // The bar sits under page 2 at the bottom of the container.
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->getLocalZOrder(), TalkGroupEdit::kBarZ);
    // 720, the x at which open() places the editor, plus half of the 720 row width.
    EXPECT_EQ(bar()->getPositionX(), 1080);
}

TEST_F(TalkGroupEditTest, PairsShowThePartnerAndGroupsTheirNameWithTheMemberNumber) {
    struct Case {
        Json room;
        std::string name;
        std::string line;
        int thumbnail;
    };
    // A pair without a partner id (0) falls back to the leader, 7 in room(). The last case shows
    // that both the two-character "¥n" and a real newline become one space before the text is cut
    // to 21 code points: 3 + 1 + 3 + 1 leaves 13 for the third line.
    const Case cases[] = {
        {room(12, "2016-12-20 09:00:00", 0, {{"is_pair", "Y"}, {"pair_user_name", "ゆう"}, {"sub_user_master_id", 77}}), "ゆう",
         "こんにちは", 77},
        {room(13, "2016-12-20 08:00:00", 0, {{"is_pair", "Y"}, {"pair_user_name", "あお"}, {"sub_user_master_id", 0}}), "あお",
         "こんにちは", 7},
        {room(40, "2016-12-20 07:00:00", 0, {{"number", 5}, {"talk_type", "stamp"}}), "部屋40(5)", "スタンプが送信されました", 7},
        {room(41, "2016-12-20 06:00:00", 0, {{"comment", "一行目¥n二行目\n三行目のとても長いおしまいの文"}}), "部屋41(3)",
         "一行目 二行目 三行目のとても長いおしまい", 7},
    };
    std::vector<Json> rooms;
    for (const Case& c : cases) rooms.push_back(c.room);
    TalkGroupEdit* edit = open(rooms);
    for (const Case& c : cases) {
        const int id = c.room["talk_group_id"].int_value();
        SCOPED_TRACE(id);
        TalkGroupEdit::CheckBlockSprite* row = rowOf(edit, id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, c.name);
        EXPECT_EQ(row->getNameLabel()->getString(), c.name);
        EXPECT_EQ(row->getCommentLabel()->getString(), c.line);
        EXPECT_EQ(row->thumbnailUser(), c.thumbnail);
        // The expected text comes from the talk list's own dateCasting, so this pins that both
        // places format alike, not what the format is.
        EXPECT_EQ(row->getDateLabel()->getString(), TalkBlockSprite::dateCasting(c.room["last_talk_date"].string_value()));
    }
}

TEST_F(TalkGroupEditTest, LeavingSendsTheCheckedIdsInListOrderDropsThoseRoomsAndCloses) {
    TalkGroupEdit* edit = open({room(40, "2016-12-19 10:00:00"), room(7, "2016-12-18 10:00:00"), room(12, "2016-12-20 10:00:00")});
    // Leaving takes the editor out of its parent; this reference keeps the object alive for the
    // isOpen() call afterwards.
    vantor::RefPtr<TalkGroupEdit> keep(edit);
    ASSERT_EQ(ids(edit), (std::vector<int>{12, 40, 7}));
    // A second tap unchecks; 7 ends unchecked.
    for (int id : {40, 7, 12, 7}) tap(rowOf(edit, id)->getTapItem());
    EXPECT_TRUE(rowOf(edit, 12)->checked);
    EXPECT_TRUE(rowOf(edit, 40)->checked);
    EXPECT_FALSE(rowOf(edit, 7)->checked);
    // Compares texture objects, which works because sprites made from the same image share one
    // texture.
    EXPECT_EQ(rowOf(edit, 12)->checkSprite->getTexture(), vantor::Sprite::create("init/Talk/bt_check.png")->getTexture());
    EXPECT_EQ(rowOf(edit, 7)->checkSprite->getTexture(), vantor::Sprite::create("init/Talk/bt_check_gray.png")->getTexture());

    tap(edit->getLeaveButton());
    EXPECT_EQ(payloads(roomClient(), "leave_talk_group"), std::vector<std::string>{R"(["12", "40"])"});
    EXPECT_EQ(listedRooms(), std::vector<int>{7});
    EXPECT_EQ(list()->getRows().size(), 1u);
    EXPECT_FALSE(isOpen(edit));
    EXPECT_EQ(bar(), nullptr);
    EXPECT_TRUE(okTexts().empty());
}

TEST_F(TalkGroupEditTest, NothingCheckedOrADroppedEventKeepsEveryRoomAndTheEditorOpen) {
    struct Case {
        const char* what;
        bool check;
        bool closeSocket;
        const char* text;
    };
    // Both cases run on one fixture. The closed socket has to come last, since nothing opens it
    // again.
    for (const Case& c : {Case{"nothing checked", false, false, TalkGroupEdit::kNothingChecked},
                          Case{"the room socket is down", true, true, TalkSocket::kErrorMessage}}) {
        SCOPED_TRACE(c.what);
        TalkGroupEdit* edit = open({room(40, "2016-12-19 10:00:00"), room(12, "2016-12-20 10:00:00")});
        if (c.check) tap(rowOf(edit, 40)->getTapItem());
        if (c.closeSocket) {
            sio->fireClose(roomClient());
            frame();
        }
        tap(edit->getLeaveButton());
        EXPECT_EQ(okTexts(), std::vector<std::string>{c.text});
        EXPECT_TRUE(payloads(roomClient(), "leave_talk_group").empty());
        EXPECT_EQ(listedRooms(), (std::vector<int>{12, 40}));
        EXPECT_EQ(edit->getRows().size(), 2u);
        EXPECT_TRUE(isOpen(edit));
        EXPECT_NE(bar(), nullptr);
        // Collected first and removed afterwards, because removing a child while walking
        // getChildren() would change the list being walked. A popup left over would add a second
        // text to okTexts() in the next pass.
        std::vector<vantor::Node*> popups;
        for (vantor::Node* child : town->getChildren())
            if (dynamic_cast<PopupOk*>(child)) popups.push_back(child);
        for (vantor::Node* popup : popups) popup->removeFromParent();
        // The close button leaves without sending, and takes the bar along.
        tap(edit->getHeaderButton());
        EXPECT_FALSE(isOpen(edit));
        EXPECT_EQ(bar(), nullptr);
        EXPECT_TRUE(payloads(roomClient(), "leave_talk_group").empty());
    }
}

} // namespace
