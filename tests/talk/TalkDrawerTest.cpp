// The talk drawer: what it builds and asks for on entering, paging between its three
// pages, the vertical move with its stops, handle pictures, pinned bars and list sizes, the
// slide of a one-to-one start, the handle drag, opening a room, overlays, leaving; and the
// friend page's lists.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomMenuLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/TalkGroup/MakeTalkGroupScroll.h"
#include "Scene/Talk/Layer/TalkGroup/MemberListLayer.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Utility.h"
#include "TalkTownTestSupport.h"
#include "input/EventListener.h"
#include "ui/ScrollView.h"

using towntest::TownTest;

namespace {

// Fixture that has the drawer open in a town for each test. Tests compare textures by pointer,
// count page entries by index and drive time by hand, so a moving page or slide must be given its
// frames before a resting position is checked.
class TalkDrawerTest : public talktest::TalkTownTest {
public:
    // The three saved values must be stored before the drawer opens: the area title takes the town
    // name while the pages are built, and the area chat request sends the town id and channel back
    // to the server. It calls the town fixture's SetUp directly and then opens the drawer itself.
    void SetUp() override {
        TownTest::SetUp();
        SaveData::saveString("town_name", "はじまりの町");
        SaveData::saveInt("town_id", 2);
        SaveData::saveInt("channel_no", 3);
        openDrawerInTown();  // its frame ends the zero-length move onto page 3
    }

    // Loads the file as a sprite and hands back its texture, or null when no sprite can be made.
    // Expectations compare the pointer, which relies on the same path yielding the same texture
    // object each time.
    static vantor::Texture2D* picture(const std::string& path) {
        vantor::Sprite* s = vantor::Sprite::create(path);
        return s != nullptr ? s->getTexture() : nullptr;
    }
    // Tabs are numbered from 1, unlike the entries of scrollLayers, which start at 0. The result
    // is null when the button's normal image is not a sprite.
    vantor::Texture2D* tabPicture(int tab) const {
        auto* image = dynamic_cast<vantor::Sprite*>(talk->getTabButton(tab)->getNormalImage());
        return image != nullptr ? image->getTexture() : nullptr;
    }
    /// Moves the drawer to y without the move rules (a starting point for one scrollMove).
    void placeAt(float y) { talk->setPositionY(y); }
    // One flag per entry of scrollLayers, in the same order. With no overlay open that is friends,
    // talk list, area chat, room, so page 3 active reads false, false, true, false.
    std::vector<bool> listenersOn() const {
        std::vector<bool> out;
        for (CommonScrollLayer* layer : talk->scrollLayers) out.push_back(layer->getTouchListener()->isEnabled());
        return out;
    }
    /// Lets a paging move end.
    void settle() { advance(0.3f); }

};

TEST_F(TalkDrawerTest, EnteringBuildsThePagesRestsClosedOnTheAreaPageAndAsksForFriends) {
    EXPECT_EQ(talk->getName(), "TalkScene");
    EXPECT_EQ(Utility::searchNodeByName(scene, "TalkScene"), talk);
    // The order of these four entries is a contract: the tests below pick pages by index, and
    // overlays are appended after them.
    ASSERT_EQ(talk->scrollLayers.size(), 4u);
    EXPECT_NE(dynamic_cast<FriendScrollLayer*>(talk->scrollLayers[0]), nullptr);
    EXPECT_NE(dynamic_cast<TalkScrollLayer*>(talk->scrollLayers[1]), nullptr);
    EXPECT_NE(dynamic_cast<AreaChatScrollLayer*>(talk->scrollLayers[2]), nullptr);
    EXPECT_NE(dynamic_cast<ChatRoomScrollLayer*>(talk->scrollLayers[3]), nullptr);
    for (const char* name : {"FriendScrollLayer", "TalkScrollLayer", "AreaChatScrollLayer", "ChatRoomScrollLayer"}) {
        EXPECT_NE(Utility::searchNodeByName(scene, name), nullptr) << name;
    }
    struct Place {
        CommonScrollLayer* layer;
        float x, y;
        int z;
    };
    // Pages lie side by side, 720 apart. The room has the same x as the talk list but a higher z
    // order, 20 against 10, because both belong to page 2 and one is hidden while the other shows.
    for (const Place& p : {Place{talk->scrollLayers[0], 0, 45, 10}, Place{talk->scrollLayers[1], 720, 45, 10},
                           Place{talk->scrollLayers[2], 1440, 125, 10}, Place{talk->scrollLayers[3], 720, 125, 20}}) {
        EXPECT_EQ(p.layer->getParent(), talk->pageContainer) << p.layer->getName();
        EXPECT_EQ(p.layer->getPosition(), vantor::Vec2(p.x, p.y)) << p.layer->getName();
        EXPECT_EQ(p.layer->getLocalZOrder(), p.z) << p.layer->getName();
    }
    auto* menu = dynamic_cast<ChatRoomMenuLayer*>(talk->pageContainer->getChildByTag(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 1201);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(talk->getAreaTitle()->getString(), "エリアチャット（はじまりの町）");
    // The title is centred on the third page: 1440 for the page's left edge plus 360, half of its
    // width.
    EXPECT_EQ(talk->getAreaTitle()->getPosition(), vantor::Vec2(1800, 1168));
    EXPECT_EQ(talk->titleNode->getLocalZOrder(), 1200);
    EXPECT_EQ(talk->titleNode->titleLabel->getString(), "");

    EXPECT_FLOAT_EQ(talk->getPositionY(), -1124);
    EXPECT_EQ(talk->getCurrentTab(), 3);
    // A tab's resting x is -720 * (tab - 1), so tab 3 rests at -1440 and brings the page at x 1440
    // to the left edge.
    EXPECT_FLOAT_EQ(talk->pageContainer->getPositionX(), -1440);
    EXPECT_FALSE(talk->isTabMoving());
    // The room's listener is off too. Pages stay in the tree when out of view, so a listener left
    // on could take touches meant for the page in front.
    EXPECT_EQ(listenersOn(), (std::vector<bool>{false, false, true, false}));
    // Page 2 shows the talk list: no room is open.
    EXPECT_FALSE(talk->scrollLayers[3]->isVisible());
    EXPECT_TRUE(talk->scrollLayers[1]->isVisible());
    EXPECT_FALSE(talk->chatBar->isVisible());
    EXPECT_TRUE(talk->areaBar->isVisible());
    EXPECT_TRUE(talk->getWriteButton()->isVisible());
    // Comparing the whole list checks the count as well as the text: entering sends this request
    // exactly once, with an empty object.
    EXPECT_EQ(payloads(areaClient(), "get_group_friend"), std::vector<std::string>{"{}"});
}

// Runs each accepted value from a prepared tab and x, then checks whether a move started and where
// the drawer ends up. The two are set separately because the current tab and the container's x can
// disagree, as in the middle of a swipe.
TEST_F(TalkDrawerTest, ChangeTabResolvesEachValueAndMovesOnlyWhenNeeded) {
    struct Case {
        const char* name;
        int fromTab;
        float fromX;
        const char* tab;
        int toTab;
        bool moves;
    };
    // "near" picks the page by two lines halfway between resting places, -360 and -1080, and a
    // container exactly on a line goes to the page with the higher number. So -359 gives page 1,
    // -360 gives page 2 and -1080 gives page 3. "right" and "left" count from the current tab and
    // stop at 3 and 1.
    const Case cases[] = {
        {"near just right of the first line", 2, -359, "near", 1, true},
        {"near on the first line", 1, -360, "near", 2, true},
        {"near on the second line", 2, -1080, "near", 3, true},
        {"right from 1", 1, 0, "right", 2, true},
        {"right at the end keeps 3", 3, -1440, "right", 3, false},
        {"left at the end keeps 1", 1, 0, "left", 1, false},
        {"left from 3", 3, -1440, "left", 2, true},
        {"a number", 3, -1440, "1", 1, true},
        {"the same tab where it sits", 2, -720, "2", 2, false},
        {"the same tab away from its place", 2, -700, "2", 2, true},
        {"default", 1, 0, "default", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        talk->changeTab(std::to_string(c.fromTab));
        settle();
        // Shifts the pages behind the drawer's back after the move has settled. The check that
        // follows proves that the current tab is remembered and not worked out from x.
        talk->pageContainer->setPositionX(c.fromX);
        ASSERT_EQ(talk->getCurrentTab(), c.fromTab);
        // Kept to show that a call that starts no move leaves the tab pictures as they were.
        vantor::Texture2D* before = tabPicture(1);
        talk->changeTab(c.tab);
        EXPECT_EQ(talk->isTabMoving(), c.moves);
        if (!c.moves) {
            EXPECT_EQ(tabPicture(1), before) << "the pictures stay";
        }
        settle();
        EXPECT_FALSE(talk->isTabMoving());
        EXPECT_EQ(talk->getCurrentTab(), c.toTab);
        // With a move, the end is the resting place of the new tab: from -700 with "2" the
        // container goes to -720. Without one, x must be exactly what the case set.
        EXPECT_FLOAT_EQ(talk->pageContainer->getPositionX(), c.moves ? -720.f * (c.toTab - 1) : c.fromX);
        // After every case the page at index toTab - 1 is the single one listening, even when
        // nothing moved. On page 2 that is the talk list at index 1, since no room is open here.
        std::vector<bool> on(4, false);
        on[c.toTab - 1] = true;
        EXPECT_EQ(listenersOn(), on);
    }
}

TEST_F(TalkDrawerTest, ChangeTabSetsTheTabPicturesAndIgnoresATapWhileMoving) {
    talk->changeTab("1");
    // Read before any frame has run: the pictures change when the move starts, not when it ends.
    EXPECT_EQ(tabPicture(1), picture("init/Talk/bt_friend.png"));
    EXPECT_EQ(tabPicture(2), picture("init/Talk/bt_chat_gray.png"));
    EXPECT_EQ(tabPicture(3), picture("init/Talk/bt_area_gray.png"));
    // Short enough to stay inside the move, which the next line asserts; otherwise the second
    // changeTab would be a normal one and prove nothing.
    advance(0.05f);
    ASSERT_TRUE(talk->isTabMoving());
    auto* menu = dynamic_cast<ChatRoomMenuLayer*>(talk->pageContainer->getChildByTag(1));
    // Puts the room menu in its open state, so that the ignored call below still has a visible
    // effect to check.
    menu->changeAction1();
    talk->changeTab("2");  // ignored: the move to page 1 goes on; the room menu still closes
    EXPECT_FALSE(menu->getIsOpen1());
    settle();
    EXPECT_EQ(talk->getCurrentTab(), 1);
    EXPECT_FLOAT_EQ(talk->pageContainer->getPositionX(), 0);
    talk->changeTab("2");
    EXPECT_EQ(tabPicture(1), picture("init/Talk/bt_friend_gray.png"));
    EXPECT_EQ(tabPicture(2), picture("init/Talk/bt_chat.png"));
    settle();
    // A value that is neither a known word nor a page number starts no move and keeps the current
    // tab.
    talk->changeTab("bogus");
    EXPECT_FALSE(talk->isTabMoving());
    EXPECT_EQ(talk->getCurrentTab(), 2);
    // Tapping a tab button pages too.
    tap(talk->getTabButton(3));
    settle();
    EXPECT_EQ(talk->getCurrentTab(), 3);
}

// Covers one scrollMove per case: the new y is held between -1124 and -30, the handle picture
// follows the position, and the list offsets move by the part of the climb that counts.
TEST_F(TalkDrawerTest, ScrollMoveClampsSwapsTheHandleAndShiftsOffsetsOnlyWhereItShould) {
    struct Case {
        const char* name;
        float from, dy;
        float y;
        const char* handle;  ///< nullptr: unchanged
        float shift;         ///< what the lists' offsets move by
    };
    // The dividing line is y = -1060. Going up from -1100 to -1000 shifts the lists by 60, the
    // part above the line, not by the full 100. The shift uses the clamped y: from -200 by 400 the
    // drawer stops at -30, which gives 170. Downward moves shift nothing, and landing on -75 is an
    // exception. Reaching an end stop takes that end's picture even if the line was crossed on the
    // way.
    const Case cases[] = {
        {"past the top", -200, 400, -30, "init/Talk/bt_chat_arrow_under.png", 170},
        {"past the bottom", -1000, -500, -1124, "init/Talk/bt_chat_arrow_up.png", 0},
        {"across the line downward", -1000, -60, -1060, "init/Talk/bt_chat_arrow_middle.png", 0},
        {"across the line upward", -1100, 100, -1000, "init/Talk/bt_chat_arrow_middle.png", 60},
        {"above the line", -500, 100, -400, nullptr, 100},
        {"onto -75: no shift", -100, 25, -75, nullptr, 0},
        {"below the line: no shift", -1100, 10, -1090, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeAt(c.from);
        // A picture that none of the moves would set, so a handle that was left alone can be told
        // from one that was set again to the same arrow.
        talk->getHandle()->setTexture("init/Talk/bk_thum_chara_alpha.png");
        vantor::Texture2D* marker = talk->getHandle()->getTexture();
        vantor::ScrollView* view = talk->scrollLayers[0]->getScrollView();
        // A known starting offset, set after placeAt, so the expected result is simply -500 plus
        // the shift.
        view->setContentOffset(vantor::Vec2(0, -500));
        talk->scrollMove(c.dy);
        EXPECT_FLOAT_EQ(talk->getPositionY(), c.y);
        if (c.handle == nullptr) {
            EXPECT_EQ(talk->getHandle()->getTexture(), marker);
        } else {
            EXPECT_EQ(talk->getHandle()->getTexture(), picture(c.handle));
            // The handle's height goes with its picture: 56 for the arrow shown at the top, 91 for
            // the middle and closed ones.
            const float extra = std::string(c.handle).find("under") != std::string::npos ? 0.f : 35.f;
            EXPECT_FLOAT_EQ(talk->getHandle()->getContentSize().height, 56.f + extra);
        }
        EXPECT_FLOAT_EQ(view->getContentOffset().y, -500 + c.shift);
    }
}

// Checks what scrollMove does to everything around the pages: bars keep their height on the
// screen, and each list is cut to the room left for it. Two overlays join the four pages so that
// their own size constants are covered.
TEST_F(TalkDrawerTest, ScrollMovePinsTheBarsAndSizesEveryListByItsClass) {
    // Two overlays: one with its own constant and one of the others; a named bar beside them.
    auto* recommend = FriendRecommendScrollLayer::create();
    recommend->setPosition(vantor::Vec2(0, 75));
    talk->pageContainer->addChild(recommend, 2000);
    // The sizing walks scrollLayers, so a layer that is just a child of the container would not be
    // resized. The overlay opened by the write button adds its own entry, which makes six.
    talk->scrollLayers.push_back(recommend);
    tap(talk->getWriteButton());  // the group-making overlay
    ASSERT_EQ(talk->scrollLayers.size(), 6u);
    EXPECT_NE(dynamic_cast<MakeTalkGroupScroll*>(talk->scrollLayers[5]), nullptr);
    auto* bar = vantor::Sprite::create("init/Talk/bk_edit.png");
    // The drawer finds this bar by its name, with no pointer to it; under another name it would
    // not be moved or hidden.
    bar->setName("AddFriendLayer_node");
    bar->setPosition(vantor::Vec2(360, 50));
    talk->pageContainer->addChild(bar, 2001);

    struct Case {
        float from, dy;
        bool barsPinned;
        bool namedShown;
    };
    // Constants by list class, in scrollLayers order: friends and talk list, area chat and room,
    // recommendations, group making. A list's height is y + constant - the layer's own y, and not
    // below 0. At y -824 the friend list gets -824 + 1116 - 45 = 247, and the area chat gets -824
    // + 1079 - 125 = 130.
    const float k[6] = {1116, 1116, 1079, 1079, 1154, 1127};
    // The four cases end at y -824, -914, -920 and -500. The two downward ones leave the bars
    // alone, and the named bar disappears somewhere between -914 and -920.
    for (const Case& c : {Case{-1124, 300, true, true}, Case{-900, -14, false, true}, Case{-900, -20, false, false},
                          Case{-600, 100, true, true}}) {
        SCOPED_TRACE(c.from + c.dy);
        placeAt(c.from);
        // 7 is a value that pinning would not produce, so a bar that was not touched is
        // recognisable.
        talk->areaBar->setPositionY(7);
        talk->chatBar->setPositionY(7);
        talk->scrollMove(c.dy);
        const float y = talk->getPositionY();
        // Subtracting y cancels the drawer's own movement, so the bar stays 118 above the drawer's
        // zero line on screen. At y -824 it sits at 942 inside the drawer.
        EXPECT_FLOAT_EQ(talk->areaBar->getPositionY(), c.barsPinned ? 118 - y : 7);
        EXPECT_FLOAT_EQ(talk->chatBar->getPositionY(), c.barsPinned ? 118 - y : 7);
        EXPECT_FLOAT_EQ(talk->chatBar->getPositionX(), 1080);
        // Same idea without the 118: the named bar follows at -y and keeps its x.
        EXPECT_FLOAT_EQ(bar->getPositionY(), -y);
        EXPECT_FLOAT_EQ(bar->getPositionX(), 360);
        EXPECT_EQ(bar->isVisible(), c.namedShown);
        for (size_t i = 0; i < talk->scrollLayers.size(); ++i) {
            CommonScrollLayer* layer = talk->scrollLayers[i];
            const float h = std::max(0.f, y + k[i] - layer->getPositionY());
            EXPECT_FLOAT_EQ(layer->getScrollView()->getViewSize().height, h) << layer->getName();
            EXPECT_FLOAT_EQ(layer->getScrollView()->getViewSize().width, 720);
        }
    }
    placeAt(-1124);
    // A move by 0 still works out the sizes. Closed, the area list would come to -1124 + 1079 -
    // 125 = -170, which is cut to 0.
    talk->scrollMove(0);
    EXPECT_FLOAT_EQ(talk->scrollLayers[2]->getScrollView()->getViewSize().height, 0) << "never negative";

    // The overlay leaves: its entry goes, the pages stay.
    auto* make = dynamic_cast<MakeTalkGroupScroll*>(talk->scrollLayers[5]);
    // Closing must take the overlay's entry out of scrollLayers, or the next scrollMove would size
    // a layer that has gone. The recommendation layer, one place earlier, keeps its index.
    make->close();
    EXPECT_EQ(talk->scrollLayers.size(), 5u);
    EXPECT_EQ(talk->scrollLayers[4], recommend);
}

// The request goes out on the room socket while the drawer slides up by 1000, from -1124 to -124.
// The slide has to end on the exact target whatever the frame lengths are.
TEST_F(TalkDrawerTest, StartingAOneToOneChatAsksTheRoomSocketAndSlidesExactlyToItsTarget) {
    talk->startTalk1on1(678);
    EXPECT_EQ(payloads(roomClient(), "start_talk_1on1"), std::vector<std::string>{"{\"user_master_id\": 678}"});
    EXPECT_FLOAT_EQ(talk->getSlideTarget(), -124);
    float seconds = 0;
    // The target going back to -1124 marks the end of the slide. The 2 second limit keeps a slide
    // that does not finish from hanging the test.
    while (talk->getSlideTarget() != -1124.f && seconds < 2.f) {
        frame(1.0f / 60);
        seconds += 1.0f / 60;
        // Checked on every frame, not just the last, so an overshoot that is corrected later would
        // fail. The 0.001 allows for float rounding.
        ASSERT_LE(talk->getPositionY(), -124.f + 0.001f);
    }
    EXPECT_FLOAT_EQ(talk->getPositionY(), -124);
    // 1000 points at 1500 a second take about 0.667 s, or 40 frames of 25 points; the tolerance is
    // three frames.
    EXPECT_NEAR(seconds, 1000.f / 1500.f, 0.05f);
    EXPECT_FLOAT_EQ(talk->getSlideTarget(), -1124) << "the next slide starts from the rest target";
    frame();
    EXPECT_FLOAT_EQ(talk->getPositionY(), -124) << "the slide stopped";
    // Uneven frames land exactly too, downward as well.
    talk->talkSceneMoveStart(-1000);
    // The distance from -124 to -1000 is 876. At 1500 a second a 0.037 s frame covers 55.5, so
    // about 15.8 steps are needed and the last one has to be shortened to land exactly.
    for (int i = 0; i < 40 && talk->getSlideTarget() != -1124.f; ++i) frame(0.037f);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -1000);
}

TEST_F(TalkDrawerTest, TheHandleDragsTheDrawerAndOtherTouchesDoNot) {
    const vantor::Vec2 handle = centreOf(talk->getHandle());
    vantor::TouchInjector touches;
    // From -1124 up by 400 gives -724, the sum of eight small moves. The dragged flag must be
    // cleared once the finger lifts.
    touches.drag(handle, handle + vantor::Vec2(0, 400), 8);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -724);
    EXPECT_FALSE(talk->isHandleDragged());
    // Inside the drawer, off the handle: taken, but nothing moves.
    const vantor::Vec2 inside = talk->convertToWorldSpace(vantor::Vec2(100, 900));
    touches.drag(inside, inside + vantor::Vec2(0, 200), 4);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -724);
    // Past the top.
    const vantor::Vec2 again = centreOf(talk->getHandle());
    // -724 + 1200 would be 476; the clamp of scrollMove holds it at -30 and the handle gets the
    // top picture.
    touches.drag(again, again + vantor::Vec2(0, 1200), 6);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -30);
    EXPECT_EQ(talk->getHandle()->getTexture(), picture("init/Talk/bt_chat_arrow_under.png"));
    // Closed, the drawer's box ends 156 points above the screen's bottom: a touch above
    // it is not taken, one on the band is.
    placeAt(-1124);
    vantor::Touch above(0, vantor::Vec2(360, 600));
    EXPECT_FALSE(talk->onTouchBegan(&above, nullptr));
    vantor::Touch onBand(0, vantor::Vec2(100, 60));
    // Taking a touch and dragging are separate: the drawer claims this one so that it does not
    // fall through, but it began off the handle, so the dragged flag stays off.
    EXPECT_TRUE(talk->onTouchBegan(&onBand, nullptr));
    EXPECT_FALSE(talk->isHandleDragged());
    talk->onTouchEnded(&onBand, nullptr);
}

// Opens the same room twice, first as a pair and then as a group. The second round shows that
// opening a room again clears it and asks the server afresh, with no use of what was held before.
TEST_F(TalkDrawerTest, OpeningARoomShowsItEmptiesItAndAsksForItsMessagesAndData) {
    auto* room = dynamic_cast<ChatRoomScrollLayer*>(talk->scrollLayers[3]);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Leftovers from an earlier room: one member and a friend flag of false. Opening must drop
        // the members and put the flag back to true until the room's own data arrives.
        room->setMembers(json11::Json::array{json11::Json::object{{"user_master_id", 5}}});
        room->setIsFriendMeToYou(false);
        talk->getChatAtId(41, round == 0);
        EXPECT_EQ(room->getTalkGroupId(), 41);
        EXPECT_TRUE(room->getMembers().array_items().empty());
        EXPECT_TRUE(room->getIsFriendMeToYou());
        auto* menu = dynamic_cast<ChatRoomMenuLayer*>(talk->pageContainer->getChildByTag(1));
        EXPECT_EQ(menu->getTalkGroupId(), 41);
        EXPECT_EQ(menu->getIsPair(), round == 0);
        // Page 2 swaps its content: the room, its input bar and its title appear, while the talk
        // list and the write button go.
        EXPECT_TRUE(room->isVisible());
        EXPECT_TRUE(talk->chatBar->isVisible());
        EXPECT_TRUE(talk->titleNode->isVisible());
        EXPECT_FALSE(talk->scrollLayers[1]->isVisible());
        EXPECT_FALSE(talk->getWriteButton()->isVisible());
        settle();
        EXPECT_EQ(talk->getCurrentTab(), 2);
    }
    // One request per round, so two in all. last_id 0 asks from the start, with 15 messages at a
    // time.
    const std::vector<std::string> talks(2, "{\"last_id\": 0, \"size\": 15, \"talk_group_id\": 41}");
    EXPECT_EQ(payloads(areaClient(), "get_talk"), talks);
    EXPECT_EQ(payloads(areaClient(), "get_talk_group"), std::vector<std::string>(2, "{\"talk_group_id\": 41}"));

    // The member list opens over it with the room's members.
    room->setMembers(json11::Json::array{json11::Json::object{{"user_master_id", 8}}});
    // Shown by hand first, so that hiding it through chatEditBan is a real change. chatEditOpen
    // then brings the same child back.
    talk->titleNode->getChildByTag(2)->setVisible(true);
    talk->chatEditBan();
    EXPECT_FALSE(talk->chatBar->isVisible());
    EXPECT_FALSE(talk->titleNode->getChildByTag(2)->isVisible());
    talk->chatEditOpen();
    EXPECT_TRUE(talk->titleNode->getChildByTag(2)->isVisible());

    talk->changeTab("1");
    settle();
    EXPECT_EQ(talk->getCurrentTab(), 1) << "the tabs stay usable while a room is open";
}

// The values come from what SetUp stored, not from arguments. The full list is compared, so
// entering the drawer by itself must not have sent this request yet.
TEST_F(TalkDrawerTest, AreaChatAskesForTheStoredChannel) {
    talk->getAreaChat();
    EXPECT_EQ(payloads(areaClient(), "get_area_chat"),
              std::vector<std::string>{"{\"channel_no\": 3, \"last_id\": 0, \"town_id\": 2}"});
}

// Requests are sent one at a time, so leaving has two kinds to withdraw: the one already sent,
// whose late answer must be dropped, and the one still waiting, which must not go out at all.
TEST_F(TalkDrawerTest, LeavingWithdrawsItsRequestsAndUnregistersFromBothSockets) {
    // The friend page's recommendation request is the first in the queue; answered, it leaves.
    for (size_t call : callsTo(std::string(kHost) + FriendScrollLayer::kRecommendPath)) reply(call, "{}");
    frame();
    int answered = 0;
    // The index the next request will get, taken before queueing so that the test can answer
    // exactly that one later.
    const size_t first = http->count();
    for (const char* path : {"a.php", "b.php"}) {
        HttpConnectNew::sendHttpRequest(talk, std::string(kHost) + path, "", [&answered](const std::string&) { ++answered; });
    }
    ASSERT_EQ(HttpConnectNew::getRequestList().size(), 2u);
    // Keeps the drawer's memory alive after it leaves its parent, so the pointer can still be
    // compared with the delegates at the end.
    vantor::RefPtr<TalkScene> keep(talk);
    talk->removeFromParent();
    EXPECT_TRUE(HttpConnectNew::getRequestList().empty());
    // The sent request is answered after the drawer has left; the callback counter must stay at 0.
    ASSERT_TRUE(http->succeed(first, "{}"));
    frame();
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(http->count(), first + 1) << "the waiting one is never sent";
    for (auto* d : TalkSocket::getInstance()->getDelegates()) EXPECT_NE(d, keep.get());
    for (auto* d : TalkSocketArea::getInstance()->getDelegates()) EXPECT_NE(d, keep.get());
}

TEST_F(TalkDrawerTest, TheTownLayerHandsTheDrawerATapThatStartsAOneToOneChat) {
    ASSERT_TRUE(talk->userTapCallback);
    talk->userTapCallback(321);
    EXPECT_EQ(tapped, std::vector<int>{321});
}

// A friend is a user held in both lists, matched by id. The page works here without being in a
// scene.
TEST_F(TalkDrawerTest, TheFriendPageFriendsAreTheUsersInBothLists) {
    using json11::Json;
    auto user = [](int id, const char* name) { return Json::object{{"user_master_id", id}, {"user_name", name}}; };
    FriendScrollLayer* page = FriendScrollLayer::create();
    vantor::RefPtr<FriendScrollLayer> keep(page);
    // The first list holds 1, 2, 3 and the second 3, 1. User 2 is missing from the second, so the
    // friends are 1 and 3, and 1 comes first although the second list has it last.
    page->addFriend(Json::array{user(1, "a"), user(2, "b"), user(3, "c")}, Json::array{user(3, "c"), user(1, "a")});
    // Adding merges into what is held. Null adds nothing, user 1 is not entered twice and user 4
    // is new, so both lists end with three users. User 4 is not in the first list and is no
    // friend.
    page->addFriend(Json(), Json::array{user(1, "a"), user(4, "d")});  // null, and a user already held
    ASSERT_EQ(page->getFollowList().size(), 3u);
    ASSERT_EQ(page->getFollowedList().size(), 3u);
    QelVector<FriendUserRecord> friends = page->getFriendList();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].user_master_id, 1);
    EXPECT_EQ(friends[0].user_name, "a");
    EXPECT_EQ(friends[1].user_master_id, 3);
    QelVector<int> gone;
    gone.push_back(1);
    page->removeFriend(gone);
    // The variable holds a copy, so the list must be fetched again to see the removal.
    friends = page->getFriendList();
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0].user_master_id, 3);
    EXPECT_EQ(page->getName(), "FriendScrollLayer");
}

} // namespace
