// The open room's menus: the non-friend banner (its buttons, confirmations, payloads and
// report reply) and the room menu (its two sliding panels against the buttons' touch, the
// shade, the actions by room kind, the name check and the leave).
#include <gtest/gtest.h>

#include "Scene/Talk/Layer/ChatRoom/ChatRoomMenuLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomNotFriendMenuLayer.h"
#include "Scene/Talk/Layer/TalkGroup/InviteTalkGroupLayer.h"
#include "TalkRoomTestSupport.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using json11::Json;
using talktest::DrawerTest;

namespace {

// The expected payloads spell this id out by hand, as the text "77" in follow_request and as the
// number 77 in register_ng, so a new value here means editing those literals too.
constexpr int kOther = 77;
// Also written out in the expected strings, as talk_group_id=41 in the report body and as "41" in
// the leave and rename payloads.
constexpr int kRoom = 41;
const char* const kReportUrl = "http://game.test/user/user_ban_report.php";

// The player comes first and kOther second, so code that simply took the first member would pick
// the player and fail the payload checks.
Json members() {
    return Json(Json::array{Json::object{{"user_master_id", towntest::kOwn}, {"user_name", "わたし"}},
                            Json::object{{"user_master_id", kOther}, {"user_name", "ゆう"}}});
}

class RoomMenuTest : public DrawerTest {
public:
    /// The texts of the yes/no popup on the town node (its message first).
    std::vector<std::string> noYesTexts() const {
        // Stays empty when no popup is up, which is why callers assert that the result is not
        // empty before reading its first entry. Labels nested deeper than the frame's direct
        // children are not collected.
        std::vector<std::string> out;
        ChatAndThreadPopupNoYesLayer* popup = noYes();
        if (popup == nullptr) return out;
        for (vantor::Node* child : popup->getFrame()->getChildren())
            if (auto* l = dynamic_cast<vantor::Label*>(child)) out.push_back(l->getString());
        return out;
    }
    // Counts both popup kinds among the town node's direct children, so a result of 0 shows that
    // neither an OK popup nor a question came up.
    int popupCount() const {
        int n = 0;
        for (vantor::Node* child : town->getChildren())
            if (dynamic_cast<PopupOk*>(child) || dynamic_cast<ChatAndThreadPopupNoYesLayer*>(child)) ++n;
        return n;
    }
    void clearPopups() {
        // The popups are gathered first and removed in a second loop, because removeFromParent
        // changes the very child list that the first loop walks.
        std::vector<vantor::Node*> popups;
        for (vantor::Node* child : town->getChildren())
            if (dynamic_cast<PopupOk*>(child) || dynamic_cast<ChatAndThreadPopupNoYesLayer*>(child)) popups.push_back(child);
        for (vantor::Node* p : popups) p->removeFromParent();
    }
    /// The report calls, once the other requests ahead of them (thumbnails) are answered.
    std::vector<size_t> reportCalls() {
        // Each round answers the pending requests other than reports with an empty body and runs a
        // frame, in which an answer may start further requests. It stops after a round with
        // nothing to answer, and the cap of 20 keeps a page that goes on asking from hanging the
        // test. At least one frame runs even when nothing was pending.
        for (int round = 0; round < 20; ++round) {
            bool answered = false;
            for (size_t i : http->unanswered()) {
                // Reports are left pending on purpose, so that the test itself decides whether
                // they succeed or fail.
                if (http->call(i).url == kReportUrl) continue;
                http->succeed(i, "");
                answered = true;
            }
            frame();
            if (!answered) break;
        }
        // Earlier reports stay in this list after they are answered or failed, so callers compare
        // its size with an earlier one or take its last entry.
        return callsTo(kReportUrl);
    }
    /// A touch that begins on node, drags off it and ends far away.
    void beginAndDragOff(vantor::Node* node) {
        // The finger moves 300 down in one step and lifts there. A button that waited for the
        // touch to end on it would not react, so a popup after this call proves that the beginning
        // of the touch was enough.
        vantor::TouchInjector touches;
        const vantor::Vec2 at = centreOf(node);
        touches.began(at);
        touches.moved(at + vantor::Vec2(0, -300));
        touches.ended(at + vantor::Vec2(0, -300));
    }
};

// --- The non-friend banner ---

class BannerTest : public RoomMenuTest {
public:
    ChatRoomNotFriendMenuLayer* openBanner(const Json& roomMembers) {
        talk->getChatAtId(kRoom, true);
        advance(0.3f);
        // The members go in before the banner is made, since the tests expect the returned banner
        // to know the other member's id already. The cast yields null when no banner is found
        // under the tag.
        chat()->setMembers(roomMembers);
        chat()->setNotFriendAction();
        return dynamic_cast<ChatRoomNotFriendMenuLayer*>(chat()->getChildByTag(ChatRoomScrollLayer::kBannerTag));
    }
    static std::vector<vantor::Button*> buttons(ChatRoomNotFriendMenuLayer* banner) {
        std::vector<vantor::Button*> out;
        for (vantor::Node* child : banner->getFrame()->getChildren())
            if (auto* b = dynamic_cast<vantor::Button*>(child)) out.push_back(b);
        return out;
    }
};

TEST_F(BannerTest, ARoomWithoutAnotherMemberShowsOnlyTheNotice) {
    ChatRoomNotFriendMenuLayer* banner =
        openBanner(Json(Json::array{Json::object{{"user_master_id", towntest::kOwn}, {"user_name", "わたし"}}}));
    ASSERT_NE(banner, nullptr);
    // With nobody but the player in the list there is no one to befriend, block or report, so the
    // id is 0 and the three buttons are missing.
    EXPECT_EQ(banner->getToUserMasterId(), 0);
    EXPECT_EQ(banner->getTalkGroupId(), kRoom);
    EXPECT_TRUE(buttons(banner).empty());
    std::vector<std::string> texts;
    for (vantor::Node* child : banner->getFrame()->getChildren())
        if (auto* l = dynamic_cast<vantor::Label*>(child)) texts.push_back(l->getString());
    EXPECT_EQ(texts, std::vector<std::string>{"このチャットにはメンバーがいません"});
    EXPECT_EQ(banner->getFrame()->getPosition(), vantor::Vec2(360, 940));
}

TEST_F(BannerTest, EachButtonOpensItsConfirmationWhenATouchBeginsOnItAndYesSendsItsRequest) {
    struct Case {
        int tag;
        float x;
        const char* text;
        const char* action;
        const char* event;     ///< room socket event of yes, or null for the report
        const char* payload;
    };
    // The expected payloads are compared as exact text, spaces included. The same id goes out as a
    // string in follow_request, as a bare number in register_ng and as a form field in the report.
    const Case cases[] = {
        {2, 150, "フレンドに追加することで\nチャットを開始することができます", "フレンド追加", "follow_request",
         R"({"gps_data": "", "user_master_id": "77"})"},
        {3, 360, "ブロックすることで相手からの\nチャットが表示されなくなります", "ブロックする", "register_ng",
         R"({"to_user_master_id": 77})"},
        {4, 570, "通報した場合、運営がこのユーザの\n行動を調査し、行動履歴に応じた\n対応を行います。", "通報する", nullptr,
         "user_master_id=12345&to_user_master_id=77&talk_group_id=41"},
    };
    ChatRoomNotFriendMenuLayer* banner = openBanner(members());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getToUserMasterId(), kOther);
    ASSERT_EQ(buttons(banner).size(), 3u);
    // One banner serves all three cases, and each case raises its popup twice, first to answer no
    // and then yes, so a refusal must leave the button usable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto* button = dynamic_cast<vantor::Button*>(banner->getFrame()->getChildByTag(c.tag));
        ASSERT_NE(button, nullptr);
        EXPECT_FLOAT_EQ(button->getPositionX(), c.x);
        // No: nothing goes out.
        beginAndDragOff(button);
        ASSERT_NE(noYes(), nullptr) << "opens on the touch's beginning, whatever follows";
        EXPECT_EQ(noYesTexts(), std::vector<std::string>{c.text});
        // Taken while the popup is already open, so the comparison covers just what the answer
        // itself sends.
        const size_t emitsBefore = sio->emits(roomClient()).size();
        press(noYes(), false);
        frame();
        EXPECT_EQ(sio->emits(roomClient()).size(), emitsBefore);
        // This holds in all cases only because the report is the last one. Reports stay in the
        // list, so a case placed after it would find one here.
        EXPECT_TRUE(reportCalls().empty());
        // Yes: the request.
        beginAndDragOff(button);
        ASSERT_NE(noYes(), nullptr);
        press(noYes(), true);
        frame();
        if (c.event != nullptr) {
            EXPECT_EQ(payloads(roomClient(), c.event), std::vector<std::string>{c.payload});
        } else {
            ASSERT_EQ(reportCalls().size(), 1u);
            EXPECT_EQ(http->call(reportCalls()[0]).body, suffixed(c.payload));
        }
        // Whatever popup the answer left on the town node would otherwise be found by the next
        // case's checks.
        clearPopups();
    }
}

TEST_F(BannerTest, TheReportIsResentAfterAFailureAndOnlySuccessShowsTheDonePopupOnce) {
    struct Case {
        const char* reply;
        bool shown;
    };
    // Only the string "success" counts. A boolean true, another string and a body that does not
    // parse must all pass without the done popup.
    for (const Case& c : {Case{R"({"result": "success"})", true}, Case{R"({"result": "error"})", false},
                          Case{R"({"result": true})", false}, Case{"not json", false}}) {
        SCOPED_TRACE(c.reply);
        ChatRoomNotFriendMenuLayer* banner = openBanner(members());
        // The list still holds the reports of earlier cases, so the numbers below are relative:
        // one more after the call, two more after the resend.
        const size_t before = reportCalls().size();
        banner->userBanReport();
        frame();
        ASSERT_EQ(reportCalls().size(), before + 1);
        // This is a failed transfer, unlike the replies in the table, which arrive but may refuse.
        // The first is answered by sending again, without a popup.
        ASSERT_TRUE(http->fail(reportCalls().back()));
        frame();
        ASSERT_EQ(reportCalls().size(), before + 2) << "sent again after the failure";
        EXPECT_EQ(popupCount(), 0);
        // The last entry is the resent report, as the first attempt has already ended in failure.
        reply(reportCalls().back(), c.reply);
        frame();
        EXPECT_EQ(okTexts(), c.shown ? std::vector<std::string>{"このユーザを通報しました\n※このユーザからのチャットを拒否したい場合は\n続けてブロックを行ってください"}
                                     : std::vector<std::string>{});
        clearPopups();
    }
}

TEST_F(BannerTest, LeavingTheSceneWithdrawsAPendingReport) {
    ChatRoomNotFriendMenuLayer* banner = openBanner(members());
    banner->userBanReport();
    frame();
    ASSERT_EQ(reportCalls().size(), 1u);
    chat()->closeNotFriendAction();  // the banner leaves the scene
    frame();
    // The answer comes in after the banner has gone. Were its callback still registered, it would
    // run for a banner outside the scene and could put up the done popup, which the count below
    // rules out.
    reply(reportCalls()[0], R"({"result": "success"})");
    frame();
    EXPECT_EQ(popupCount(), 0);
}

// --- The room menu ---

class ChatRoomMenuTest : public RoomMenuTest {
public:
    // Looked up anew at each call, and null if the page container holds no such layer under tag 1.
    ChatRoomMenuLayer* menu() const { return dynamic_cast<ChatRoomMenuLayer*>(talk->pageContainer->getChildByTag(1)); }
    /// Opens room kRoom (one-to-one or a group) with the player and kOther as members.
    void openRoom(bool pair) {
        // The room kind is given twice, as is_pair in the list row and as the flag of getChatAtId,
        // and both must agree. The row is also what the leave test later looks for with findRow.
        list()->setScroll({talktest::room(kRoom, "2026-12-27 09:00:00", 0, {{"is_pair", pair ? "Y" : "N"}})});
        talk->getChatAtId(kRoom, pair);
        advance(0.3f);
        chat()->setMembers(members());
    }
    // Long enough for a panel slide to finish, as the checks after it expect resting positions.
    // The mid-slide test uses 0.05 instead.
    void slide() { advance(0.2f); }
    /// Opens a group room and slides its menu open down to the name panel; the menu.
    ChatRoomMenuLayer* openNamePanel() {
        openRoom(false);
        ChatRoomMenuLayer* m = menu();
        // A toggle during a slide is ignored, as the step table below shows for panel one, so each
        // toggle here is given time to finish before the next call.
        m->changeAction1();
        slide();
        m->changeAction2();
        slide();
        return m;
    }
    std::vector<bool> touchOf(std::initializer_list<int> tags) const {
        std::vector<bool> out;
        for (int tag : tags) out.push_back(menu()->getButton(tag)->isTouchEnabled());
        return out;
    }
    // Taps the button's place on screen instead of calling its handler, so disabled touch or
    // something lying over the button shows up in the result.
    void touchButton(int tag) { vantor::TouchInjector().tap(centreOf(menu()->getButton(tag))); }
    // Must stay clear of both open panels, or the tap would land on a panel and not on the shade.
    vantor::Vec2 onShade() const { return vantor::Vec2(360, 300); }
    void settle() { advance(0.3f); }
};

TEST_F(ChatRoomMenuTest, TheSlowButtonsTakeTouchesOnlyFromTheEndOfOpeningToTheEndOfClosing) {
    openRoom(false);
    ChatRoomMenuLayer* m = menu();
    ASSERT_TRUE(m->isVisible());
    const vantor::Vec2 closed = m->getPanel1()->getPosition();
    EXPECT_EQ(closed, vantor::Vec2(360, 1350));
    const float h = m->getPanel1()->getContentSize().height;
    struct Step {
        const char* name;
        std::function<void()> act;
        bool open1, moving;
        std::vector<bool> fast, slow;  ///< report and block; leave, group edit and invite
        bool listener;
    };
    // The steps share one menu and build on each other, so their order matters. The listener
    // follows the open flag, switching as soon as a slide starts, while the slow buttons switch
    // when it ends; that is why they still take touches during "closing" but not during "opening".
    const Step steps[] = {
        {"at rest", [] {}, false, false, {true, true}, {false, false, false}, false},
        {"opening", [m] { m->changeAction1(); }, true, true, {true, true}, {false, false, false}, true},
        {"a second toggle while it slides is ignored", [m] { m->changeAction1(); }, true, true, {true, true},
         {false, false, false}, true},
        {"open", [this] { slide(); }, true, false, {true, true}, {true, true, true}, true},
        {"closing", [m] { m->changeAction1(); }, false, true, {true, true}, {true, true, true}, false},
        {"closed", [this] { slide(); }, false, false, {true, true}, {false, false, false}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(m->getIsOpen1(), s.open1);
        EXPECT_EQ(m->isMoving1(), s.moving);
        EXPECT_EQ(touchOf({6, 7}), s.fast);
        EXPECT_EQ(touchOf({3, 4, 5}), s.slow);
        EXPECT_EQ(m->getTouchListener()->isEnabled(), s.listener);
        // Position and opacity are on their way while a slide runs, so they are compared at rest.
        // Open, the panel sits its own height less 1 below the closed place: a height of 600 would
        // give 1350 - 600 + 1 = 751.
        if (!s.moving) {
            EXPECT_EQ(m->getPanel1()->getPosition(), s.open1 ? vantor::Vec2(360, 1350 - h + 1) : closed);
            EXPECT_EQ(m->getShade()->getOpacity(), s.open1 ? 255 : 0);
        }
    }
}

TEST_F(ChatRoomMenuTest, TheClosedPanelLeavesTheHeaderItsTouches) {
    // The closed panel's buttons lie under the header, hidden by the holder: a tap on the
    // header's return button goes back to the room list and opens no menu popup.
    openRoom(true);
    // The drawer's own height on screen is added because a tap takes screen coordinates, while
    // 1168 is measured inside the drawer.
    tap(vantor::Vec2(45, talk->getPositionY() + 1168));
    EXPECT_EQ(popupCount(), 0);
    EXPECT_FALSE(chat()->isVisible());
    // The id -1 means that no room is open; leaving a room ends in the same state.
    EXPECT_EQ(chat()->getTalkGroupId(), -1);
}

TEST_F(ChatRoomMenuTest, PanelTwoOpensFromGroupEditAndClosesWithPanelOne) {
    openRoom(false);
    ChatRoomMenuLayer* m = menu();
    m->changeAction1();
    slide();
    // Goes through the button, not changeAction2, so the path from the group edit button to the
    // second panel is covered as well.
    touchButton(ChatRoomMenuLayer::kGroupEditTag);
    EXPECT_TRUE(m->getIsOpen2());
    slide();
    EXPECT_TRUE(m->getEditBox()->isVisible());
    EXPECT_TRUE(m->getNameFrame()->isVisible());
    EXPECT_TRUE(m->getButton(ChatRoomMenuLayer::kSaveTag)->isVisible());
    // The header's room menu button is hidden while the name panel is open and must come back once
    // it has closed.
    EXPECT_FALSE(talk->titleNode->getChildByTag(TalkScene::kRoomMenuButtonTag)->isVisible());
    const float h2 = m->getPanel2()->getContentSize().height;
    // The place depends on both heights: with 600 for panel one and 200 for panel two it would be
    // 300 - 200 + 4 = 104.
    EXPECT_EQ(m->getPanel2()->getPosition().y, m->getPanel1()->getContentSize().height / 2 - h2 + 4);

    m->getEditBox()->setText("途中");
    // One toggle of panel one closes both panels. The edit box goes at once, while the save button
    // and the header's button are checked after the slide. The text has to be emptied too, since
    // text left in the box makes taps on the shade do nothing.
    m->changeAction1();
    EXPECT_FALSE(m->getIsOpen1());
    EXPECT_FALSE(m->getIsOpen2());
    EXPECT_FALSE(m->getEditBox()->isVisible()) << "hidden and emptied as the slide starts";
    EXPECT_EQ(m->getEditBox()->getText(), "");
    slide();
    EXPECT_FALSE(m->getButton(ChatRoomMenuLayer::kSaveTag)->isVisible());
    EXPECT_TRUE(talk->titleNode->getChildByTag(TalkScene::kRoomMenuButtonTag)->isVisible());
}

TEST_F(ChatRoomMenuTest, AShadeTapClosesTheTopPanelUnlessTheNameBoxHoldsText) {
    ChatRoomMenuLayer* m = openNamePanel();
    m->getEditBox()->setText("新しい名前");
    tap(onShade());
    slide();
    EXPECT_TRUE(m->getIsOpen1());
    EXPECT_TRUE(m->getIsOpen2()) << "with text the tap does nothing";

    // With the box empty, a tap closes one panel at a time, the name panel first and the menu with
    // the second tap.
    m->getEditBox()->setText("");
    tap(onShade());
    slide();
    EXPECT_TRUE(m->getIsOpen1());
    EXPECT_FALSE(m->getIsOpen2());

    tap(onShade());
    slide();
    EXPECT_FALSE(m->getIsOpen1());
    EXPECT_EQ(popupCount(), 0);
}

TEST_F(ChatRoomMenuTest, ReportGroupEditAndBlockByRoomKind) {
    struct Case {
        bool pair;
        int tag;
        const char* ok;           ///< the OK popup's text, or null
        const char* confirmation; ///< the yes/no popup's text, or null
        bool panel2;
    };
    // Report works in one-to-one rooms alone and group edit in groups alone, each refusing the
    // other kind with an OK popup. Block asks its question in both kinds.
    const Case cases[] = {
        {true, 6, nullptr, "通報した場合、運営がこのユーザの\n行動を調査し、行動履歴に応じた\n対応を行います。", false},
        {false, 6, "この機能は個人チャット\nでのみ利用できます。", nullptr, false},
        {true, 4, "この機能はグループチャット\nでのみ利用できます。", nullptr, false},
        {false, 4, nullptr, nullptr, true},
        {true, 7, nullptr, "ブロックすることで相手からの\nチャットが表示されなくなります", false},
        {false, 7, nullptr, "ブロックすることで相手からの\nチャットが表示されなくなります", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + (c.pair ? " one-to-one" : " group"));
        openRoom(c.pair);
        menu()->changeAction1();
        slide();
        touchButton(c.tag);
        EXPECT_EQ(okTexts(), c.ok ? std::vector<std::string>{c.ok} : std::vector<std::string>{});
        if (c.confirmation != nullptr) {
            ASSERT_FALSE(noYesTexts().empty());
            EXPECT_EQ(noYesTexts()[0], c.confirmation);
        } else {
            EXPECT_EQ(noYes(), nullptr);
        }
        EXPECT_EQ(menu()->getIsOpen2(), c.panel2);
        clearPopups();
        // The next case calls changeAction1, which is a toggle: on a menu still open it would
        // close the panel instead of opening it.
        talk->changeTab("2");  // closes the menu
        settle();
    }
}

TEST_F(ChatRoomMenuTest, BlockSendsTheOtherMemberInAGroupTooAndReportAsksTheServer) {
    openRoom(false);
    menu()->changeAction1();
    slide();
    touchButton(ChatRoomMenuLayer::kBlockTag);
    press(noYes(), true);
    // Even in a group the block goes to a single user, here kOther, the one member besides the
    // player.
    EXPECT_EQ(payloads(roomClient(), "register_ng"), std::vector<std::string>{R"({"to_user_master_id": 77})"});

    openRoom(true);
    menu()->changeAction1();
    slide();
    touchButton(ChatRoomMenuLayer::kReportTag);
    press(noYes(), true);
    frame();
    ASSERT_EQ(reportCalls().size(), 1u);
    EXPECT_EQ(http->call(reportCalls()[0]).body, suffixed("user_master_id=12345&to_user_master_id=77&talk_group_id=41"));
    reply(reportCalls()[0], R"({"result": "fail"})");
    EXPECT_EQ(okTexts(), std::vector<std::string>{});
    // Calling it directly skips the question and sends a second report, so the last call is the
    // one to answer. The reply before it had "fail" and must have shown nothing.
    menu()->userBanReport();
    frame();
    reply(reportCalls().back(), R"({"result": "success"})");
    // Shorter than the banner's text for the same success, which goes on to advise blocking; the
    // two strings are separate and must be kept apart.
    EXPECT_EQ(okTexts(), std::vector<std::string>{"このユーザを通報しました"});
}

TEST_F(ChatRoomMenuTest, InviteOpensOnlyWhenTheOtherSideFollowsThePlayer) {
    for (bool follows : {false, true}) {
        SCOPED_TRACE(follows);
        openRoom(true);
        // Set after the room is open, and the menu has to read it when the button is touched:
        // false gives the refusal, true the invite page.
        chat()->setIsFriendYouToMe(follows);
        menu()->changeAction1();
        slide();
        const size_t layers = talk->scrollLayers.size();
        touchButton(ChatRoomMenuLayer::kInviteTag);
        if (!follows) {
            EXPECT_EQ(okTexts(), std::vector<std::string>{"相手がフレンドではないため、\n招待機能を利用できません。"});
            EXPECT_EQ(talk->scrollLayers.size(), layers);
        } else {
            ASSERT_EQ(talk->scrollLayers.size(), layers + 1);
            auto* invite = dynamic_cast<InviteTalkGroupLayer*>(talk->scrollLayers.back());
            ASSERT_NE(invite, nullptr);
            EXPECT_TRUE(invite->isFromPair());
            EXPECT_EQ(invite->getParent(), talk->pageContainer);
            EXPECT_EQ(invite->getLocalZOrder(), 2000);
            // The test runs no frame of its own between the touch and these checks, so they look
            // at the page's starting place. Its x of 720 is twice the 360 on which the menu's
            // panel is centred.
            EXPECT_EQ(invite->getPosition(), vantor::Vec2(720, 75));
        }
        clearPopups();
    }
}

TEST_F(ChatRoomMenuTest, SaveChecksTheNameThenSendsAllThreeValuesAsTextAndKeepsThePanels) {
    struct Case {
        std::string name;
        const char* refusal;  ///< null: sent
    };
    // The limit is tried from both sides: 26 letters are refused and 25 are sent. The last name
    // shows that text outside ASCII reaches the payload unchanged.
    const Case cases[] = {
        {"", "グループ名を入力してください"},
        {std::string(26, 'a'), "グループ名が文字数制限を超えています\n※最大文字数25文字"},
        {std::string(25, 'a'), nullptr},
        {"新しい名前", nullptr},
    };
    ChatRoomMenuLayer* m = openNamePanel();
    // Grows along with the payload list, which keeps everything sent so far: it is empty through
    // both refusals, then holds one entry, then two. A refused name that was sent anyway would
    // make the lists differ.
    std::vector<std::string> sent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->getEditBox()->setText(c.name);
        touchButton(ChatRoomMenuLayer::kSaveTag);
        if (c.refusal != nullptr) {
            EXPECT_EQ(okTexts(), std::vector<std::string>{c.refusal});
        } else {
            EXPECT_EQ(okTexts(), std::vector<std::string>{});
            // Both ids are strings here. The dump orders the keys by name, so the order in which
            // they are written does not matter.
            sent.push_back(Json(Json::object{{"name", c.name}, {"talk_group_id", "41"}, {"user_master_id", "12345"}}).dump());
        }
        EXPECT_EQ(payloads(roomClient(), "name_update_talk_group"), sent);
        // Saving leaves both panels open, and the next case relies on that to tap the save button
        // again without reopening them.
        EXPECT_TRUE(m->getIsOpen1());
        EXPECT_TRUE(m->getIsOpen2());
        clearPopups();
    }
    ASSERT_FALSE(sent.empty());
    // Compared with text written by hand, because the entries above come from a dump and would
    // follow any change in its format.
    EXPECT_EQ(sent.back(), R"({"name": "新しい名前", "talk_group_id": "41", "user_master_id": "12345"})");
}

TEST_F(ChatRoomMenuTest, LeaveTakesTheRoomAwayOnlyWhenTheServerCanHearIt) {
    // The connected pass has to come first: the second pass closes the room socket, and nothing in
    // this test connects it again.
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected);
        openRoom(false);
        if (!connected) {
            sio->fireClose(roomClient());
            frame();
        }
        menu()->changeAction1();
        slide();
        touchButton(ChatRoomMenuLayer::kLeaveTag);
        ASSERT_FALSE(noYesTexts().empty());
        EXPECT_EQ(noYesTexts()[0], "このチャットから退出します\nよろしいですか？");
        press(noYes(), true);
        if (!connected) {
            // Without a connection the answer yes gives the socket's error popup, and the row, the
            // open room and the menu all stay.
            EXPECT_EQ(okTexts(), std::vector<std::string>{TalkSocket::kErrorMessage});
            EXPECT_NE(list()->findRow(kRoom), nullptr);
            EXPECT_TRUE(chat()->isVisible());
            EXPECT_EQ(chat()->getTalkGroupId(), kRoom);
            EXPECT_TRUE(menu()->getIsOpen1()) << "the screen stays as it was";
            continue;
        }
        // The payload is an array holding the room id as text. No server event is fired
        // afterwards, so the row, the chat and the menu must react to the sending itself.
        EXPECT_EQ(payloads(roomClient(), "leave_talk_group"), std::vector<std::string>{R"(["41"])"});
        EXPECT_EQ(list()->findRow(kRoom), nullptr);
        EXPECT_FALSE(chat()->isVisible());
        EXPECT_EQ(chat()->getTalkGroupId(), -1);
        EXPECT_FALSE(menu()->getIsOpen1());
        EXPECT_EQ(okTexts(), std::vector<std::string>{"グループから退出しました"});
        clearPopups();
    }
}

TEST_F(ChatRoomMenuTest, CloseResetsEverythingAtOnceEvenMidSlide) {
    openRoom(false);
    ChatRoomMenuLayer* m = menu();
    m->changeAction1();
    slide();
    m->changeAction2();
    // A quarter of the time slide() allows, meant to leave the second panel still moving when
    // close() comes.
    advance(0.05f);
    m->getEditBox()->setText("途中");
    m->close();
    EXPECT_FALSE(m->getIsOpen1());
    EXPECT_FALSE(m->getIsOpen2());
    EXPECT_FALSE(m->isMoving1());
    EXPECT_FALSE(m->isMoving2());
    EXPECT_EQ(m->getPanel1()->getPosition(), vantor::Vec2(360, 1350));
    EXPECT_EQ(m->getShade()->getOpacity(), 0);
    EXPECT_EQ(m->getEditBox()->getText(), "");
    EXPECT_FALSE(m->getEditBox()->isVisible());
    EXPECT_FALSE(m->getNameFrame()->isVisible());
    EXPECT_FALSE(m->getButton(ChatRoomMenuLayer::kSaveTag)->isVisible());
    EXPECT_FALSE(m->getTouchListener()->isEnabled());
    EXPECT_TRUE(talk->titleNode->getChildByTag(TalkScene::kRoomMenuButtonTag)->isVisible());
    // Gives a slide that close() had failed to stop the time to finish, which would show the edit
    // box again.
    slide();
    EXPECT_FALSE(m->getEditBox()->isVisible()) << "no slide finishes after the reset";
    // The slow buttons were enabled when the first slide ended. Closing by a slide disables them
    // at its end, but close() does not, so they still take touches here.
    EXPECT_EQ(touchOf({3, 4, 5}), (std::vector<bool>{true, true, true})) << "the buttons' touch is left as it was";
    // Opening again works from the closed state.
    m->changeAction1();
    EXPECT_TRUE(m->getIsOpen1());
}

TEST_F(ChatRoomMenuTest, EditingTheNameAddsTheKeyboardLayerThatATouchOutsideTheFrameCloses) {
    ChatRoomMenuLayer* m = openNamePanel();
    m->getEditBox()->openKeyboard();
    ASSERT_TRUE(m->getEditBox()->isEditing());
    vantor::Node* detector = m->getChildByTag(ChatRoomMenuLayer::kKeyboardCloseTag);
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(detector->getLocalZOrder(), 6);
    m->getEditBox()->closeKeyboard();
    m->getEditBox()->openKeyboard();  // a second editing replaces the layer
    // Counted by hand because getChildByTag returns a single node and could not reveal a second
    // layer under the same tag.
    int layers = 0;
    for (vantor::Node* child : m->getChildren())
        if (child->getTag() == ChatRoomMenuLayer::kKeyboardCloseTag) ++layers;
    EXPECT_EQ(layers, 1);
    // A point outside the name frame. The touch has to end the editing and also take the keyboard
    // layer away.
    tap(vantor::Vec2(360, 200));
    EXPECT_FALSE(m->getEditBox()->isEditing());
    EXPECT_EQ(m->getChildByTag(ChatRoomMenuLayer::kKeyboardCloseTag), nullptr);
}

} // namespace
