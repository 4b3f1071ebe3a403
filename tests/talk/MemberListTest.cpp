// The member list of the open room, opened by the room title's invisible button: its
// title counts every member object, one row per user id in name byte order, the comment
// cut after 20 characters, and a tap on a row's left part hands the member to the drawer's
// user callback and closes the list.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scene/Talk/Layer/TalkGroup/MemberListLayer.h"
#include "TalkRoomTestSupport.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

using json11::Json;
using talktest::DrawerTest;

namespace {

Json member(int id, const std::string& name, const std::string& comment = "よろしく") {
    return Json(Json::object{{"user_master_id", id}, {"user_name", name}, {"comment", comment}, {"relations", "friend"}});
}

class MemberListTest : public DrawerTest {
public:
    void SetUp() override {
        DrawerTest::SetUp();
        talk->getChatAtId(41, false);
        advance(0.3f);
    }

    /// Opens the list as the player does, by the room title, over a room holding members.
    MemberListLayer* openWith(const Json::array& members) {
        chat()->setMembers(members);
        vantor::MenuItem* hit = nullptr;
        for (vantor::Node* child : talk->titleNode->getChildren()) {
            if (child->getLocalZOrder() != 300) continue;
            for (vantor::Node* item : child->getChildren())
                if (auto* it = dynamic_cast<vantor::MenuItem*>(item)) hit = it;
        }
        EXPECT_NE(hit, nullptr);
        if (hit == nullptr) return nullptr;
        hit->activate();
        auto* list = dynamic_cast<MemberListLayer*>(talk->pageContainer->getChildByName("MemberListLayer"));
        EXPECT_NE(list, nullptr);
        return list;
    }
    bool isOpen(MemberListLayer* list) const {
        return std::find(talk->scrollLayers.begin(), talk->scrollLayers.end(), list) != talk->scrollLayers.end() &&
               list->getParent() == talk->pageContainer;
    }
    static std::vector<std::string> names(MemberListLayer* list) {
        std::vector<std::string> out;
        for (auto* row : list->getRows()) out.push_back(row->user_name);
        return out;
    }
};

TEST_F(MemberListTest, TheTitleCountsEveryMemberAndEachIdGetsOneRowInNameByteOrder) {
    struct Case {
        const char* what;
        Json::array members;
        const char* title;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"the player and three others",
         {member(12345, "ゆき"), member(8, "Bob"), member(3, "Amy"), member(9, "Am")},
         "チャットメンバー(4)",
         {"Am", "Amy", "Bob", "ゆき"}},
        {"a repeated id", {member(8, "Bob"), member(3, "Amy"), member(8, "Bob")}, "チャットメンバー(3)", {"Amy", "Bob"}},
        {"no member", {}, "チャットメンバー(0)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemberListLayer* list = openWith(c.members);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(isOpen(list));
        EXPECT_EQ(list->getPosition(), vantor::Vec2(720, 75));
        EXPECT_EQ(list->getTitleLabel()->getString(), c.title);
        EXPECT_EQ(names(list), c.names);
        EXPECT_EQ(list->getRows().size(), c.names.size());
        // Each row is under the one before, the first at the top of the view.
        vantor::ScrollView* view = list->getScrollView();
        const float viewTop = view->convertToWorldSpace(vantor::Vec2(0, view->getViewSize().height)).y;
        float expectedTop = viewTop;
        for (auto* row : list->getRows()) {
            EXPECT_FLOAT_EQ(row->convertToWorldSpace(vantor::Vec2(0, row->getContentSize().height)).y, expectedTop)
                << row->user_name;
            expectedTop -= row->getContentSize().height;
        }
        list->close();
        EXPECT_FALSE(isOpen(list));
    }
}

TEST_F(MemberListTest, ACommentLongerThanTwentyCharactersShowsItsFirstEighteenAndAnEllipsis) {
    const std::string twenty = "あいうえおかきくけこさしすせそたちつてと";
    const std::string twentyOne = twenty + "な";
    struct Case {
        std::string comment;
        std::string shown;
    };
    for (const Case& c : {Case{twenty, twenty}, Case{twentyOne, "あいうえおかきくけこさしすせそたちつ…"}, Case{"", ""}}) {
        SCOPED_TRACE(c.comment);
        MemberListLayer* list = openWith({member(8, "Bob", c.comment)});
        ASSERT_EQ(list->getRows().size(), 1u);
        EXPECT_EQ(list->getRows()[0]->comment, c.shown);
        EXPECT_EQ(list->getRows()[0]->getCommentLabel()->getString(), c.shown);
        list->close();
    }
}

TEST_F(MemberListTest, OnlyTheLeftPartOfARowTakesATapWhichHandsTheMemberOnAndCloses) {
    MemberListLayer* list = openWith({member(8, "Bob"), member(12345, "ゆき")});
    vantor::RefPtr<MemberListLayer> keep(list);
    MemberListLayer::BlockSprite* bob = list->getRows()[0];
    ASSERT_EQ(bob->user_name, "Bob");
    const float middle = bob->getContentSize().height / 2;
    // The comment side does nothing.
    tap(bob->convertToWorldSpace(vantor::Vec2(600, middle)));
    advance(0.1f);
    EXPECT_TRUE(tapped.empty());
    EXPECT_TRUE(isOpen(list));
    // The name side hands Bob to the drawer once and closes.
    tap(bob->convertToWorldSpace(vantor::Vec2(200, middle)));
    advance(0.1f);
    EXPECT_EQ(tapped, std::vector<int>{8});
    EXPECT_FALSE(isOpen(list));
    EXPECT_EQ(list->getParent(), nullptr);

    // The player's own row passes the player's id; what follows is the callback's affair.
    tapped.clear();
    list = openWith({member(8, "Bob"), member(12345, "ゆき")});
    MemberListLayer::BlockSprite* own = list->getRows()[1];
    tap(own->convertToWorldSpace(vantor::Vec2(100, own->getContentSize().height / 2)));
    advance(0.1f);
    EXPECT_EQ(tapped, std::vector<int>{12345});
}

TEST_F(MemberListTest, ATouchOnThePanelIsTakenOneAboveItPassesAndTheBackButtonCloses) {
    MemberListLayer* list = openWith({member(8, "Bob")});
    vantor::RefPtr<MemberListLayer> keep(list);
    const vantor::Vec2 top = list->getPanel()->convertToWorldSpace(vantor::Vec2(360, 1100));
    vantor::RefPtr<vantor::Touch> inside(new vantor::Touch(0, top - vantor::Vec2(0, 10)));
    vantor::RefPtr<vantor::Touch> above(new vantor::Touch(0, top + vantor::Vec2(0, 10)));
    inside->release();
    above->release();
    EXPECT_TRUE(list->onTouchBegan(inside.get(), nullptr));
    EXPECT_FALSE(list->onTouchBegan(above.get(), nullptr));

    tap(list->getHeaderButton());
    advance(0.1f);
    EXPECT_FALSE(isOpen(list));
    EXPECT_TRUE(tapped.empty());
}

} // namespace
