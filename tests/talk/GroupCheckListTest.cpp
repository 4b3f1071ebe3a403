// The two friend check-lists over the talk drawer: the group invitation of the open room
// and the group making of the write button. What they share runs against both screens;
// then each one's request, name and member order, and the refusals that keep it open.
#include <gtest/gtest.h>

#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/TalkGroup/InviteTalkGroupLayer.h"
#include "Scene/Talk/Layer/TalkGroup/MakeTalkGroupScroll.h"
#include "TalkRoomTestSupport.h"
#include "input/TouchInjector.h"
#include "ui/ScrollView.h"

using json11::Json;
using talktest::DrawerTest;

namespace {

// Opens the two check-list screens on the open drawer, taps rows by name, presses OK and reads
// back what the room socket carried. A screen counts as open while it stands in the drawer's
// scrollLayers, so the opening helpers register it there just as they add it to the page
// container. A successful send closes the screen by itself; the other tests that open several in a
// row close each one before the next. Events and popups pile up during a test, so the loops
// compare the last payload or clear the popups between rounds.
constexpr int kRoom = 41;

Json user(int id, const std::string& name) {
    return Json(Json::object{{"user_master_id", id}, {"user_name", name}, {"comment", "やあ"}, {"relations", "friend"}});
}

// Amy 1, Bob 2, Cat 3, with names that sort differently by bytes than by the list order.
const std::vector<Json> kFriends = {user(3, "Cat"), user(1, "Amy"), user(4, "ゆう"), user(2, "Bob"), user(5, "Am")};

class GroupCheckListTest : public DrawerTest {
public:
    void SetUp() override {
        DrawerTest::SetUp();
        // The screens are opened over the second tab's page, and the tab change gets 0.3 s of
        // running time before a test adds one.
        talk->changeTab("2");
        advance(0.3f);
    }

    // With fromPair false, OK invites the checked friends into kRoom; with true it asks for a new
    // group of the checked friends and the members. setScroll comes last, when the screen already
    // has its parent, place and entry in scrollLayers. The returned pointer holds no reference, so
    // a test that reads the layer after it has closed must keep one itself.
    InviteTalkGroupLayer* openInvite(bool fromPair, const std::vector<Json>& friends, const std::vector<Json>& members) {
        InviteTalkGroupLayer* layer = InviteTalkGroupLayer::create(fromPair);
        talk->pageContainer->addChild(layer, 2000);
        layer->setPosition(vantor::Vec2(720, 75));
        talk->scrollLayers.push_back(layer);
        layer->setScroll(friends, members, kRoom);
        return layer;
    }
    // Takes neither members nor a room id, since the group does not exist yet: the request is
    // built from the checked friends and the player alone.
    MakeTalkGroupScroll* openMake(const std::vector<Json>& friends) {
        MakeTalkGroupScroll* layer = MakeTalkGroupScroll::create();
        talk->pageContainer->addChild(layer, 2000);
        layer->setPosition(vantor::Vec2(720, 75));
        talk->scrollLayers.push_back(layer);
        layer->setScroll(friends);
        return layer;
    }
    /// Either screen, by kind: "invite" (from a group), "make".
    FriendCheckScrollLayer* open(const std::string& kind, const std::vector<Json>& friends) {
        // With no members nobody is filtered out, so both kinds list the same friends and one set
        // of expectations fits both.
        if (kind == "invite") return openInvite(false, friends, {});
        return openMake(friends);
    }

    static std::vector<std::string> names(FriendCheckScrollLayer* layer) {
        std::vector<std::string> out;
        for (auto* row : layer->getRows()) out.push_back(row->user_name);
        return out;
    }
    // The first row of that name, or nullptr. Names are unique in the lists used here, so the
    // first match is the only one.
    static FriendCheckScrollLayer::Row* rowNamed(FriendCheckScrollLayer* layer, const std::string& name) {
        for (auto* row : layer->getRows())
            if (row->user_name == name) return row;
        return nullptr;
    }
    /// A real tap on the row of that name.
    void check(FriendCheckScrollLayer* layer, const std::string& name) {
        FriendCheckScrollLayer::Row* row = rowNamed(layer, name);
        // A failed ASSERT leaves this helper only; the calling test goes on, and the name in the
        // message tells which row was not there.
        ASSERT_NE(row, nullptr) << name;
        tap(row->getTapItem());
    }
    void pressOk(FriendCheckScrollLayer* layer) { tap(layer->getOkButton()); }
    std::string okText(FriendCheckScrollLayer* layer) const {
        return dynamic_cast<vantor::Label*>(layer->getOkButton()->getLabel())->getString();
    }
    void clearPopups() {
        // Collected first and removed in a second loop, because removing a popup changes the very
        // child list that is being walked.
        std::vector<vantor::Node*> popups;
        for (vantor::Node* child : town->getChildren())
            if (dynamic_cast<PopupOk*>(child)) popups.push_back(child);
        for (vantor::Node* p : popups) p->removeFromParent();
    }
    // Compares the pointer without reading the layer, so it can be asked even after a close has
    // let the screen go.
    bool isOpen(FriendCheckScrollLayer* layer) const {
        return std::find(talk->scrollLayers.begin(), talk->scrollLayers.end(), layer) != talk->scrollLayers.end();
    }
};

// Byte order puts "Am" before "Amy", as a prefix comes first, and "ゆう" last, because its UTF-8
// bytes lie above the ASCII letters. The ids therefore run 5, 1, 2, 3, 4 down the list, and every
// member order expected in this suite follows from that.
TEST_F(GroupCheckListTest, BothScreensListByNameBytesAndCountTheirChecks) {
    for (const std::string kind : {"invite", "make"}) {
        SCOPED_TRACE(kind);
        FriendCheckScrollLayer* layer = open(kind, kFriends);
        EXPECT_EQ(names(layer), (std::vector<std::string>{"Am", "Amy", "Bob", "Cat", "ゆう"}));
        // The first row's top edge is the top of the list, right under the header.
        vantor::ScrollView* view = layer->getScrollView();
        EXPECT_FLOAT_EQ(view->getPositionY(), 1060);
        FriendCheckScrollLayer::Row* first = layer->getRows()[0];
        // The row and the view have different parents, so both top edges are turned into world
        // positions before they are compared. Nodes have their origin at the bottom, hence the
        // height as the y of the top edge.
        EXPECT_FLOAT_EQ(first->convertToWorldSpace(vantor::Vec2(0, first->getContentSize().height)).y,
                        view->convertToWorldSpace(vantor::Vec2(0, view->getViewSize().height)).y);
        EXPECT_EQ(okText(layer), "OK(0)");

        struct Step {
            const char* name;
            int count;
            bool yellow;
        };
        // Each tap flips its row: Bob on gives 1, ゆう on gives 2, Bob off gives 1, ゆう off gives 0.
        // The third step shows that the button stays yellow while one check is left; it turns
        // white again only at 0.
        for (const Step& s : {Step{"Bob", 1, true}, Step{"ゆう", 2, true}, Step{"Bob", 1, true}, Step{"ゆう", 0, false}}) {
            check(layer, s.name);
            EXPECT_EQ(layer->getCheckedCount(), s.count);
            EXPECT_EQ(okText(layer), "OK(" + std::to_string(s.count) + ")");
            EXPECT_EQ(layer->getOkButton()->getColor(), s.yellow ? vantor::Color3B(255, 255, 0) : vantor::Color3B(255, 255, 255));
        }
        EXPECT_FALSE(rowNamed(layer, "Bob")->isChecked);
        // Textures are compared by pointer, which works because a sprite made from the same file
        // gets the same cached texture.
        EXPECT_EQ(rowNamed(layer, "Bob")->checkSprite->getTexture(),
                  vantor::Sprite::create("init/Talk/bt_check_gray.png")->getTexture());
        check(layer, "Bob");
        EXPECT_EQ(rowNamed(layer, "Bob")->checkSprite->getTexture(),
                  vantor::Sprite::create("init/Talk/bt_check.png")->getTexture());
        layer->close();
    }
}

// Rows without a check and a list without rows must end alike: one popup with the screen's own
// wording, no event, and the screen still open.
TEST_F(GroupCheckListTest, BothScreensRefuseAnEmptyChoiceAndStayOpen) {
    struct Case {
        std::string kind;
        std::vector<Json> friends;
        const char* text;
    };
    const Case cases[] = {
        {"invite", kFriends, "グループに招待したいフレンドにチェックを\n入れてから招待ボタンを押してください"},
        {"invite", {}, "グループに招待したいフレンドにチェックを\n入れてから招待ボタンを押してください"},
        {"make", kFriends, "グループに招待したいフレンドにチェックを\n入れてから作成ボタンを押してください"},
        {"make", {}, "グループに招待したいフレンドにチェックを\n入れてから作成ボタンを押してください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.friends.size()));
        FriendCheckScrollLayer* layer = open(c.kind, c.friends);
        pressOk(layer);
        EXPECT_EQ(okTexts(), std::vector<std::string>{c.text});
        EXPECT_TRUE(isOpen(layer));
        // Both events are looked for in every round. Nothing is ever taken off the record, so an
        // event from an earlier round would show here too.
        EXPECT_TRUE(payloads(roomClient(), "make_talk_group").empty());
        EXPECT_TRUE(payloads(roomClient(), "invite_talk_group").empty());
        // Without this the next round would find two popup texts where it expects exactly one.
        clearPopups();
        layer->close();
    }
}

TEST_F(GroupCheckListTest, ATouchOnThePanelIsTakenAndOneAboveItPassesToTheDrawer) {
    for (const std::string kind : {"invite", "make"}) {
        SCOPED_TRACE(kind);
        FriendCheckScrollLayer* layer = open(kind, kFriends);
        // The panel's upper edge is at 1100 in its own coordinates. The two touches lie 10 below
        // and 10 above it, in world space, where touches are given.
        const vantor::Vec2 top = layer->getPanel()->convertToWorldSpace(vantor::Vec2(360, 1100));
        vantor::RefPtr<vantor::Touch> inside(new vantor::Touch(0, top - vantor::Vec2(0, 10)));
        vantor::RefPtr<vantor::Touch> above(new vantor::Touch(0, top + vantor::Vec2(0, 10)));
        // A new touch starts with one reference and the RefPtr adds its own. Releasing the first
        // leaves the RefPtr as the only owner, so both touches end with the round.
        inside->release();
        above->release();
        EXPECT_TRUE(layer->onTouchBegan(inside.get(), nullptr));
        EXPECT_FALSE(layer->onTouchBegan(above.get(), nullptr));
        layer->close();
    }
}

TEST_F(GroupCheckListTest, TheReturnButtonClosesTheScreenAndItsNamedStrip) {
    struct Case {
        std::string kind;
        const char* strip;
    };
    for (const Case& c : {Case{"invite", "InviteTalkGroupLayer_node"}, Case{"make", "MakeTalkGroupScroll_node"}}) {
        SCOPED_TRACE(c.kind);
        FriendCheckScrollLayer* layer = open(c.kind, kFriends);
        // The opening helpers add no strip, so the test adds one under the name that the screen
        // looks for when it closes.
        vantor::Node* strip = vantor::Node::create();
        strip->setName(c.strip);
        talk->pageContainer->addChild(strip);
        const size_t before = talk->scrollLayers.size();
        // Closing takes the screen off its parent, which may have been its last owner; this
        // reference keeps it readable for getParent below.
        vantor::RefPtr<FriendCheckScrollLayer> keep(layer);
        tap(layer->getHeaderButton());
        EXPECT_EQ(talk->scrollLayers.size(), before - 1);
        EXPECT_FALSE(isOpen(layer));
        EXPECT_EQ(layer->getParent(), nullptr);
        EXPECT_EQ(talk->pageContainer->getChildByName(c.strip), nullptr);
    }
}

// --- The invitation ---

TEST_F(GroupCheckListTest, TheInvitationListsOnlyFriendsWhoAreNotMembers) {
    // Amy 1 and Cat 3 drop out, leaving 5, 2 and 4. The player is a member too but not in the
    // friend list, so that entry removes nothing.
    const std::vector<Json> members = {user(1, "Amy"), user(towntest::kOwn, "わたし"), user(3, "Cat")};
    InviteTalkGroupLayer* layer = openInvite(false, kFriends, members);
    EXPECT_EQ(names(layer), (std::vector<std::string>{"Am", "Bob", "ゆう"}));
    layer->close();
    // When every friend is already a member the screen still opens, with no rows and a count of 0.
    layer = openInvite(false, {user(1, "Amy"), user(3, "Cat")}, members);
    EXPECT_TRUE(layer->getRows().empty());
    EXPECT_EQ(okText(layer), "OK(0)");
}

TEST_F(GroupCheckListTest, FromAGroupTheCheckedFriendsAreInvitedInListOrder) {
    InviteTalkGroupLayer* layer = openInvite(false, kFriends, {user(towntest::kOwn, "わたし"), user(3, "Cat")});
    // Tapped as 4 then 5 but sent as [5, 4]: the request follows the rows, not the order of the
    // taps.
    check(layer, "ゆう");
    check(layer, "Am");
    pressOk(layer);
    // Comparing the whole list also proves that one press sends one event.
    EXPECT_EQ(payloads(roomClient(), "invite_talk_group"),
              std::vector<std::string>{R"({"talk_group_id": 41, "user_master_id_list": [5, 4]})"});
    EXPECT_TRUE(payloads(roomClient(), "make_talk_group").empty());
    EXPECT_FALSE(isOpen(layer));
}

// The member list is the checked friends in list order, then the room's members as given. In "two
// checked" the taps Cat, Amy become 1, 3 and are followed by 10, 11. The name comes from the
// members instead, at most two of them, and "…" follows even when one name is all there is.
TEST_F(GroupCheckListTest, FromAOneToOneRoomANewGroupIsMadeOfTheCheckedFriendsAndTheMembers) {
    struct Case {
        const char* name;
        std::vector<Json> members;
        std::vector<std::string> checked;
        const char* payload;
    };
    const Case cases[] = {
        {"two members", {user(10, "A"), user(11, "B")}, {"Cat"}, R"({"member": [3, 10, 11], "name": "A,B…"})"},
        {"two checked", {user(10, "A"), user(11, "B")}, {"Cat", "Amy"}, R"({"member": [1, 3, 10, 11], "name": "A,B…"})"},
        {"a single member", {user(10, "A")}, {"Bob"}, R"({"member": [2, 10], "name": "A…"})"},
        {"three members, two named", {user(10, "A"), user(11, "B"), user(12, "C")}, {"Bob"},
         R"({"member": [2, 10, 11, 12], "name": "A,B…"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InviteTalkGroupLayer* layer = openInvite(true, kFriends, c.members);
        for (const std::string& name : c.checked) check(layer, name);
        pressOk(layer);
        ASSERT_FALSE(payloads(roomClient(), "make_talk_group").empty());
        // Earlier cases have left their events on the same socket, so only the newest belongs to
        // this one.
        EXPECT_EQ(payloads(roomClient(), "make_talk_group").back(), c.payload);
        EXPECT_FALSE(isOpen(layer));
    }
    EXPECT_TRUE(payloads(roomClient(), "invite_talk_group").empty());
}

// --- The group making ---

TEST_F(GroupCheckListTest, GroupMakingSendsThePlayerThenTheCheckedFriendsInListOrderAndNamesTheFirstTwo) {
    struct Case {
        std::vector<std::string> taps;
        const char* payload;
    };
    const Case cases[] = {
        {{"Amy", "Bob", "Cat"}, R"({"member": [12345, 1, 2, 3], "name": "Amy,Bob…"})"},
        {{"Cat", "Amy"}, R"({"member": [12345, 1, 3], "name": "Amy,Cat…"})"},
        {{"Bob"}, R"({"member": [12345, 2], "name": "Bob…"})"},
        {{"ゆう", "Cat", "Am", "Bob", "Amy"}, R"({"member": [12345, 5, 1, 2, 3, 4], "name": "Am,Amy…"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        MakeTalkGroupScroll* layer = openMake(kFriends);
        for (const std::string& name : c.taps) check(layer, name);
        pressOk(layer);
        ASSERT_FALSE(payloads(roomClient(), "make_talk_group").empty());
        EXPECT_EQ(payloads(roomClient(), "make_talk_group").back(), c.payload);
        EXPECT_FALSE(isOpen(layer));
    }
}

TEST_F(GroupCheckListTest, ADroppedEventKeepsEitherScreenOpenAndSaysSo) {
    // The room socket is closed before a screen opens, so OK passes the check for an empty choice
    // and fails only at the send.
    sio->fireClose(roomClient());
    frame();
    for (const std::string kind : {"invite", "make"}) {
        SCOPED_TRACE(kind);
        FriendCheckScrollLayer* layer = open(kind, kFriends);
        check(layer, "Bob");
        pressOk(layer);
        EXPECT_TRUE(isOpen(layer));
        EXPECT_NE(layer->getParent(), nullptr);
        EXPECT_TRUE(rowNamed(layer, "Bob")->isChecked) << "the choice is kept";
        EXPECT_EQ(okTexts(), std::vector<std::string>{TalkSocket::kErrorMessage});
        clearPopups();
        layer->close();
    }
}

TEST_F(GroupCheckListTest, TheWriteButtonOpensGroupMakingWithTheFriendPagesFriends) {
    // Friends are the players both followed and following; a one-way follow is no friend.
    const Json both = Json(Json::array{user(1, "Amy"), user(2, "Bob")});
    // Zed is followed but does not follow back, so the list must be the overlap of follow_data and
    // followed_data, not either one alone.
    talk->receiveGroupFriend(Json(Json::object{{"follow_data", Json::array{user(1, "Amy"), user(2, "Bob"), user(9, "Zed")}},
                                               {"followed_data", both},
                                               {"group_data", Json::array{}}})
                                 .dump());
    frame();
    tap(talk->getWriteButton());
    // The write button appends its screen, so the new one is the last of scrollLayers. The parent
    // and order checked below are those openMake uses, which keeps that helper true to the real
    // way in.
    auto* make = dynamic_cast<MakeTalkGroupScroll*>(talk->scrollLayers.back());
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->getParent(), talk->pageContainer);
    EXPECT_EQ(make->getLocalZOrder(), 2000);
    EXPECT_EQ(names(make), (std::vector<std::string>{"Amy", "Bob"}));
}

} // namespace
