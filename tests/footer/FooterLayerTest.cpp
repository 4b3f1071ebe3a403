// The footer bar: built only from the footer-data reply; its five buttons, their contents,
// tags and z-orders, closing by a second press and switching; refused presses; the 10 s
// notification poll and its badge; hiding and showing the bar; the talk drawer's panels.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/NewMarkSprite.h"
#include "Common/PopupOk.h"
#include "Common/WebViewLoadLayer.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/ChangeAvatar/ChangeAvatarLayer.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Menu/MenuLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"
#include "Scene/Common/Layer/PresentList/PresentListLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "platform/InAppBillingManager.h"
#include "Tools/Utility.h"
#include "ui/Button.h"
#include "ui/WebView.h"

using footertest::FooterTest;
using vantor::Node;

namespace {

// Two gacha entries, three news ids and one notification entry. The "no" and "info_id" values come
// out joined by commas in key order, as "5,6" and "11,12,13", and the tests compare these with the
// badges' pending ids and with what is saved. The notification entry raises no badge by itself:
// that badge appears only through a check reply with "new_flg" true.
const char* const kFooterData =
    R"({"gacha": {"0": {"no": "5"}, "1": {"no": "6"}},)"
    R"( "info_list": {"0": {"info_id": "11"}, "1": {"info_id": "12"}, "2": {"info_id": "13"}},)"
    R"( "notification": {"0": {"notification_list_id": "90"}}})";

// Every test starts with the footer on a host layer and its footer-data request sent but
// unanswered. Most tests then call build() and answerCheck(), which builds the bar and leaves the
// request queue free. Replies are given by hand and time passes only in frame() and advance(), so
// the order of events is fixed.
class FooterLayerTest : public FooterTest {
public:
    // The base fixture has to come first, since it makes the scene and the fake HTTP service.
    // Afterwards call 0 is the footer-data request.
    void SetUp() override {
        FooterTest::SetUp();
        host = vantor::Layer::create();
        host->setName("Host");
        scene->addChild(host);
        footer = FooterLayer::create([this] { return allowTouch; },
                                     [this](std::string name) { avatarNames.push_back(name); },
                                     [this] { ++coinRefreshes; }, host);
        // A fatal failure here makes the test framework skip the test body, so no test runs with a
        // null footer.
        ASSERT_NE(footer, nullptr);
        host->addChild(footer, 15, 16);
        frame();
    }

    std::string footerDataUrl() const { return std::string(kHost) + "user/get_footer_data.php?"; }
    // An empty time leaves the address ending in "&time=", which is what goes out while no access
    // time is stored.
    std::string checkUrl(const std::string& time) const {
        return std::string(kHost) + "user/check_new_notification.php?&time=" + time;
    }
    /// The footer-data reply arrives (and the first check is sent).
    void build(const std::string& data = kFooterData) {
        // Exactly one footer-data request may exist, so this helper serves the fixture's first
        // footer only. After a repeated transfer or with a second footer a test has to call
        // reply() with the index itself.
        const std::vector<size_t> calls = callsTo(footerDataUrl());
        ASSERT_EQ(calls.size(), 1u);
        // reply() also runs a frame, in which the bar is built and the waiting check is sent.
        reply(calls[0], data);
    }
    /// Answers the newest check, which must be unanswered.
    void answerCheck(bool newFlg) {
        // The queue sends one request at a time: what an opened content asked first goes first.
        for (size_t i : http->unanswered())
            if (http->call(i).url.find("user/check_new_notification.php") == std::string::npos) reply(i, "{}");
        // The count is tested first because last() needs a call to return. A failed assertion
        // leaves only this helper, and the test goes on.
        ASSERT_TRUE(http->count() > 0 && !http->last().answered);
        reply(http->count() - 1, newFlg ? R"({"new_flg": true})" : R"({"new_flg": false})");
    }
    /// The footer's children with tag, in child order.
    std::vector<Node*> childrenTagged(int tag) const {
        std::vector<Node*> out;
        for (Node* child : footer->getChildren())
            if (child->getTag() == tag) out.push_back(child);
        return out;
    }
    // Index 0 is the leftmost button: presents, notifications, dress-up, gacha, menu. at() throws
    // while the bar is not built, so a wrong index ends the test instead of reading past the list.
    Node* button(int i) const { return childrenTagged(FooterLayer::kButtonTag).at(static_cast<size_t>(i)); }
    // A real tap at the button's centre, so whatever lies over the bar can take it.
    // openFooterContents() goes round this and also round the permission callback.
    void press(int i) { tap(button(i)); }
    /// The contents: every child but the bar.
    std::vector<Node*> contents() const {
        // Chosen by exclusion, so that contents without a tag, such as the news page, are counted
        // as well.
        std::vector<Node*> out;
        for (Node* child : footer->getChildren())
            if (child->getTag() != FooterLayer::kBarBackTag && child->getTag() != FooterLayer::kButtonTag)
                out.push_back(child);
        return out;
    }
    /// Gives every unanswered request an empty reply (the menu's profile, a check).
    void answerAll() {
        // One pass over what is waiting. A request that the queue sends only after these replies
        // may need another call.
        for (size_t i : http->unanswered()) reply(i, "{}");
    }

    vantor::Layer* host = nullptr;
    FooterLayer* footer = nullptr;
    // The footer asks for this through its first callback when a button is pressed; false turns
    // the press into a refusal.
    bool allowTouch = true;
    std::vector<std::string> avatarNames;
    // Counts the calls of the footer's third callback, which the dress-up screen and the gacha
    // both reach.
    int coinRefreshes = 0;
};

// Goes from entry through a failed transfer to the finished bar, and checks at each stage that
// nothing appears before the reply.
TEST_F(FooterLayerTest, BarAppearsOnlyWithTheFooterDataReply) {
    EXPECT_EQ(footer->getName(), "FooterLayer");
    // On entry: the footer data in flight, the first check queued behind it.
    ASSERT_EQ(http->count(), 1u);
    EXPECT_EQ(http->call(0).url, footerDataUrl());
    EXPECT_EQ(http->call(0).body, suffixed("&user_master_id=12345"));
    EXPECT_TRUE(childrenTagged(FooterLayer::kBarBackTag).empty());
    EXPECT_TRUE(childrenTagged(FooterLayer::kButtonTag).empty());

    // Nothing can be pressed yet; a positive check adds no badge.
    clearSounds();
    // The centres of the five future buttons: each is 144 wide, so they lie at 144 * i + 72, from
    // 72 to 648, and y 60 is inside the bar's height of 100.
    for (float x : {72.f, 216.f, 360.f, 504.f, 648.f}) tap(vantor::Vec2(x, 60));
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(contents().empty());
    // Called directly, without a request. There is no button yet to carry a badge, so even a
    // positive answer has to leave the pointer null.
    footer->checkNewNotificationRequestCallback(R"({"new_flg": true})");
    EXPECT_EQ(footer->getNotificationNewMark(), nullptr);

    // A failed transfer is sent again; the bar still waits.
    ASSERT_TRUE(http->fail(0));
    frame();
    ASSERT_EQ(http->count(), 2u);
    EXPECT_EQ(http->call(1).url, footerDataUrl());
    EXPECT_TRUE(childrenTagged(FooterLayer::kButtonTag).empty());

    // build() does not fit here: it expects one footer-data call, and the failed one is counted
    // too.
    reply(1, kFooterData);
    const std::vector<Node*> backs = childrenTagged(FooterLayer::kBarBackTag);
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0]->getLocalZOrder(), FooterLayer::kBarBackZ);
    EXPECT_EQ(backs[0]->getPosition(), vantor::Vec2(360, 0));
    EXPECT_EQ(backs[0]->getAnchorPoint(), vantor::Vec2(0.5f, 0));
    // 100 high: the menu's back (1180) and the present box's page buttons (y 140) stand
    // clear of it.
    EXPECT_EQ(backs[0]->getContentSize(), vantor::Size(720, 100));

    const std::vector<Node*> buttons = childrenTagged(FooterLayer::kButtonTag);
    ASSERT_EQ(buttons.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* b = dynamic_cast<vantor::Button*>(buttons[static_cast<size_t>(i)]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getLocalZOrder(), FooterLayer::kButtonZ);
        EXPECT_EQ(b->getAnchorPoint(), vantor::Vec2(0, 0));
        // Left edges, because the anchor is the lower left corner: button 0 gives 144 * -2.5 + 360
        // = 0, button 4 gives 144 * 1.5 + 360 = 576 and ends at 720.
        EXPECT_FLOAT_EQ(b->getPositionX(), 144.f * (i - 2.5f) + 360.f);
        EXPECT_FLOAT_EQ(b->getPositionY(), 0);
        EXPECT_EQ(b->getZoomScale(), 0);
    }
    EXPECT_EQ(footer->getNotificationButton(), buttons[1]);

    // The badges of the footer data: gacha ("no") and menu ("info_id"), top-right.
    ASSERT_NE(footer->getGachaNewMark(), nullptr);
    ASSERT_NE(footer->getInfoNewMark(), nullptr);
    EXPECT_EQ(footer->getGachaNewMark()->getParent(), buttons[3]);
    EXPECT_EQ(footer->getInfoNewMark()->getParent(), buttons[4]);
    for (NewMarkSprite* mark : {footer->getGachaNewMark(), footer->getInfoNewMark()}) {
        EXPECT_TRUE(mark->isVisible());
        EXPECT_EQ(mark->getAnchorPoint(), vantor::Vec2(1, 1));
        // The button's top right corner. With the anchor (1, 1) the badge's own top right corner
        // lies on it, so the badge stays within the button.
        EXPECT_EQ(mark->getPosition(), vantor::Vec2(144, 100));
    }
    EXPECT_EQ(footer->getGachaNewMark()->getPendingIds(), "5,6");
    EXPECT_EQ(footer->getInfoNewMark()->getPendingIds(), "11,12,13");
    EXPECT_EQ(footer->getInfoData(), footer->getFooterDataValue()["info_list"]);
    EXPECT_EQ(footer->getNotificationNewMark(), nullptr);

    // The first check went out once the footer data had arrived.
    ASSERT_EQ(http->count(), 3u);
    EXPECT_EQ(http->call(2).url, checkUrl(""));
    EXPECT_EQ(http->call(2).body, suffixed("&user_master_id=12345"));
}

TEST_F(FooterLayerTest, ReplyWithoutItsListsStillBuildsTheBar) {
    build();
    answerCheck(false);
    // The first text cannot be parsed. The second parses, but "gacha" is an empty array and the
    // news list is absent. Both have to give the same bar with nothing marked new.
    for (const char* data : {"not json", R"({"gacha": []})"}) {
        SCOPED_TRACE(data);
        // Taking the old footer out withdraws its requests and ends its poll, so the newest call
        // belongs to the new footer.
        footer->removeFromParent();
        frame();
        footer = FooterLayer::create([] { return true; }, nullptr, nullptr, host);
        host->addChild(footer, 15, 16);
        frame();
        // Addressed by index since two footers have asked by now, which build() would reject.
        reply(http->count() - 1, data);
        ASSERT_EQ(childrenTagged(FooterLayer::kButtonTag).size(), 5u);
        // The gacha and news badges exist even with nothing new and are merely hidden. The
        // notification badge works differently: it is null until a check brings news.
        ASSERT_NE(footer->getGachaNewMark(), nullptr);
        EXPECT_FALSE(footer->getGachaNewMark()->isVisible());
        EXPECT_FALSE(footer->getInfoNewMark()->isVisible());
        answerCheck(true);
        ASSERT_NE(footer->getNotificationNewMark(), nullptr);
        EXPECT_TRUE(footer->getNotificationNewMark()->isVisible());
    }
}

// Takes the five buttons one after the other through open and close, so each row starts with no
// content open.
TEST_F(FooterLayerTest, EachButtonOpensItsContentAndASecondPressClosesIt) {
    build();
    answerCheck(false);
    // Button index, tag and z-order are separate numbers: button 1 opens tag 4, and button 4 opens
    // tag 5 at z 6. The tag is what isAlreadyOpenMine() and getFooterContents() look for.
    struct Row {
        int button;
        int tag;
        int z;
        std::function<bool(Node*)> is;
    };
    const Row rows[] = {
        {0, 1, 1, [](Node* n) { return dynamic_cast<PresentListLayer*>(n) != nullptr; }},
        {1, 4, 4, [](Node* n) { return dynamic_cast<NotificationListLayer*>(n) != nullptr; }},
        {2, 2, 2, [](Node* n) { return dynamic_cast<ChangeAvatarLayer*>(n) != nullptr; }},
        {3, 3, 3, [](Node* n) { return dynamic_cast<GachaBackLayer*>(n) != nullptr; }},
        {4, 5, 6, [](Node* n) { return dynamic_cast<MenuLayer*>(n) != nullptr; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        clearSounds();
        press(r.button);
        std::vector<Node*> open = contents();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_TRUE(r.is(open[0]));
        EXPECT_EQ(open[0]->getTag(), r.tag);
        EXPECT_EQ(open[0]->getLocalZOrder(), r.z);
        EXPECT_TRUE(footer->isAlreadyOpenMine(r.tag));
        EXPECT_EQ(footer->getFooterContents(r.tag), open[0]);
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        answerAll();

        // Under the bar: a second press reaches the button and closes the screen.
        press(r.button);
        frame();
        EXPECT_TRUE(contents().empty());
        EXPECT_EQ(footer->getFooterContents(r.tag), nullptr);
        // Closing plays the same sound as opening, so the sound tells only that a press was
        // accepted.
        EXPECT_EQ(sounds(), (std::vector<std::string>{"button.mp3", "button.mp3"}));
    }
}

// Opening a screen has to clear everything except the bar, whatever kind of node it is and whether
// or not it has a tag.
TEST_F(FooterLayerTest, OpeningOneContentClosesEveryOther) {
    build();
    answerCheck(false);
    press(0);
    ASSERT_NE(footer->getFooterContents(1), nullptr);
    // A drawer panel and the news page count as contents too.
    footer->addChild(vantor::Layer::create(), FooterLayer::kDrawerPanelZ, FooterLayer::kUploadPanelTag);
    press(3);
    std::vector<Node*> open = contents();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->getTag(), 3);

    footer->openFooterContents("notice");
    open = contents();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(dynamic_cast<WebViewLoadLayer*>(open[0]), nullptr);
    // Without a tag the page cannot be found through getFooterContents(), yet the next opening
    // still has to remove it.
    EXPECT_EQ(open[0]->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(open[0]->getLocalZOrder(), FooterLayer::kNewsPageZ);

    // The news page lies over the bar and takes its touches.
    press(4);
    // The same node is still there: the press neither closed the page nor put the menu in its
    // place.
    EXPECT_EQ(contents(), open);
    footer->openFooterContents("menu");
    open = contents();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(dynamic_cast<MenuLayer*>(open[0]), nullptr);
    // The sweep that removed the contents has to spare the bar.
    EXPECT_EQ(childrenTagged(FooterLayer::kButtonTag).size(), 5u);
    EXPECT_EQ(childrenTagged(FooterLayer::kBarBackTag).size(), 1u);
}

// A refused press must have no effect beyond its sound, also where an accepted one would close the
// open screen, clear a badge or store a time.
TEST_F(FooterLayerTest, RefusedPressOnlyPlaysTheRefusalSound) {
    build();
    // Raises the notification badge, so that a refused press on button 1 would have something to
    // clear and a time to store.
    answerCheck(true);
    press(2);
    Node* dressUp = footer->getFooterContents(2);
    ASSERT_NE(dressUp, nullptr);

    // Only now, since the dress-up screen had to be opened by an accepted press.
    allowTouch = false;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        clearSounds();
        press(i);
        EXPECT_EQ(sounds(), std::vector<std::string>{"ng.mp3"});
        std::vector<Node*> open = contents();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0], dressUp);  // neither opened nor closed
    }
    EXPECT_NE(footer->getNotificationNewMark(), nullptr);
    EXPECT_NE(footer->getGachaNewMark(), nullptr);
    EXPECT_TRUE(footer->getGachaNewMark()->isVisible());
    // Nothing stored: the access time is written only when the list really opens with its badge
    // showing.
    EXPECT_EQ(SaveData::loadString("last_access_time_notification_list"), "");
}

// The purchase counts as under way from its start, through the store's result and the popup's OK,
// up to the stage reply. Closing the gacha in between would take the purchase layer with it, so
// the bar refuses presses for all that time, although allowTouch is true.
TEST_F(FooterLayerTest, APurchaseUnderWayInTheGachaFinishesBeforeAnyButtonActs) {
    build();
    answerCheck(false);
    // With no delegate set, the result comes only from the onSuccess() call further down, which
    // keeps the purchase open for as long as the test needs.
    InAppBillingManager::setDelegate(nullptr);
    press(3);
    auto* gacha = dynamic_cast<GachaBackLayer*>(footer->getFooterContents(3));
    ASSERT_NE(gacha, nullptr);
    gacha->createPurchaseLayer();
    auto* store = dynamic_cast<PurchaseLayer*>(gacha->getChildByTag(GachaBackLayer::kPurchaseTag));
    ASSERT_NE(store, nullptr);
    frame();
    // "coin_120" is the product id that the result has to name.
    store->purchaseByItemInfo("コイン50枚", "120", "coin_120", 12345);

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        clearSounds();
        // The round includes button 3, whose second press would normally close the gacha itself.
        press(i);
        EXPECT_EQ(sounds(), std::vector<std::string>{"ng.mp3"});
        ASSERT_EQ(contents(), std::vector<Node*>{gacha});
        ASSERT_EQ(store->getParent(), gacha);
    }
    // The store's result comes on its own thread, and is shown in full.
    std::thread([] { InAppBillingManager::onSuccess("coin_120"); }).join();
    advance(0.1f);
    Node* done = store->getChildByTag(PurchaseLayer::kPurchasedPopupTag);
    ASSERT_NE(done, nullptr);
    // The store has answered, but the popup is still open, so this press is refused too.
    press(0);
    EXPECT_EQ(store->getParent(), gacha) << "the success popup is still the purchase's";
    advance(0.2f);
    auto* popup = dynamic_cast<PopupOk*>(done);
    ASSERT_NE(popup, nullptr);
    vantor::MenuItem* ok = nullptr;
    // Finds the OK item by structure: the first child of a menu in the popup's frame that has any
    // children.
    for (Node* child : popup->getFrame()->getChildren())
        if (dynamic_cast<vantor::Menu*>(child) != nullptr && !child->getChildren().empty())
            ok = dynamic_cast<vantor::MenuItem*>(child->getChildren().at(0));
    ASSERT_NE(ok, nullptr);
    // Activated directly, so the test does not depend on where the popup places its button.
    ok->activate();  // its OK
    advance(0.3f);
    // The gacha's own requests go first in the queue (their replies do not matter here).
    std::vector<size_t> stage;
    // Each round answers what is in flight and so lets the queue send the next request. The limit
    // of five makes a stage request that never comes fail at the assertion below instead of
    // looping forever.
    for (int round = 0; round < 5 && stage.empty(); ++round) {
        answerAll();
        stage = callsTo(std::string(kHost) + "stage/update_user_stage_data.php");
    }
    ASSERT_EQ(stage.size(), 1u);
    EXPECT_TRUE(PurchaseLayer::isAnyPurchaseInFlight()) << "until the stage reply";
    // This reply ends the purchase: the coin callback runs once and the in-flight state is
    // cleared.
    reply(stage[0], R"({"appear_stage_popup_flg": false})");
    EXPECT_EQ(coinRefreshes, 1) << "the gacha heard of the purchase";
    EXPECT_FALSE(PurchaseLayer::isAnyPurchaseInFlight());

    // Finished: the bar answers again.
    clearSounds();
    press(0);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    EXPECT_NE(dynamic_cast<PresentListLayer*>(footer->getFooterContents(1)), nullptr);
    // The delegate is static and outlives the test, so it is left null for the next one.
    InAppBillingManager::setDelegate(nullptr);
}

// Calls the callbacks the screens were given, without playing through a draw or a dress-up, and
// checks that each arrives at the owner or at the footer.
TEST_F(FooterLayerTest, ScreensGetTheOwnersCallbacksAndTheGachaItsHooks) {
    build();
    answerCheck(false);
    press(2);
    auto* dressUp = dynamic_cast<ChangeAvatarLayer*>(footer->getFooterContents(2));
    ASSERT_NE(dressUp, nullptr);
    dressUp->getOnAvatarChanged()("あおい");
    dressUp->getOnCoinCountChanged()();
    EXPECT_EQ(avatarNames, std::vector<std::string>{"あおい"});
    EXPECT_EQ(coinRefreshes, 1);

    // The gacha: opening it marks its lines seen.
    ASSERT_TRUE(footer->getGachaNewMark()->isVisible());
    press(3);
    auto* gacha = dynamic_cast<GachaBackLayer*>(footer->getFooterContents(3));
    ASSERT_NE(gacha, nullptr);
    EXPECT_EQ(gacha->getHostNode(), host);
    EXPECT_FALSE(footer->getGachaNewMark()->isVisible());
    // The pending ids are saved under the name of the field they came from, "no" here and
    // "info_id" for the news.
    EXPECT_EQ(SaveData::loadString("no"), "5,6");
    gacha->getOnCoinChanged()();
    // The second refresh: the dress-up screen caused the first.
    EXPECT_EQ(coinRefreshes, 2);

    // The draw animation hides the bar, back at the choice page it shows again.
    gacha->getOnDrawStart()();
    for (Node* n : childrenTagged(FooterLayer::kButtonTag)) EXPECT_FLOAT_EQ(n->getPositionY(), -1000);
    EXPECT_FLOAT_EQ(childrenTagged(FooterLayer::kBarBackTag)[0]->getPositionY(), -1000);
    gacha->getOnBackToChoice()();
    for (Node* n : childrenTagged(FooterLayer::kButtonTag)) EXPECT_FLOAT_EQ(n->getPositionY(), 0);

    // The result page's hook opens the dress-up screen in the gacha's place.
    vantor::RefPtr<GachaBackLayer> keep(gacha);
    gacha->getResultHook()();
    std::vector<Node*> open = contents();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(dynamic_cast<ChangeAvatarLayer*>(open[0]), nullptr);
    EXPECT_EQ(gacha->getParent(), nullptr);
}

// An open screen and a drawer panel stand beside the bar, so a hide that moved every child of the
// footer would be noticed.
TEST_F(FooterLayerTest, HideAndShowMoveOnlyTheBar) {
    build();
    answerCheck(true);
    press(0);
    Node* present = footer->getFooterContents(1);
    ASSERT_NE(present, nullptr);
    auto* panel = vantor::Layer::create();
    // Away from zero, so that a reset to the origin shows as well as a shift.
    panel->setPosition(0, 300);
    footer->addChild(panel, FooterLayer::kDrawerPanelZ, 99);
    // Taken before the first move, because hiding and showing may change y only.
    const std::vector<float> xs = [&] {
        std::vector<float> out;
        for (Node* n : childrenTagged(FooterLayer::kButtonTag)) out.push_back(n->getPositionX());
        return out;
    }();

    // Hidden first and then shown, so the second round proves the return to the height at which
    // the bar was built.
    for (float y : {-1000.f, 0.f}) {
        SCOPED_TRACE(y);
        if (y < 0) {
            footer->hideFooter();
        } else {
            footer->showFooter();
        }
        EXPECT_FLOAT_EQ(childrenTagged(FooterLayer::kBarBackTag)[0]->getPositionY(), y);
        EXPECT_FLOAT_EQ(childrenTagged(FooterLayer::kBarBackTag)[0]->getPositionX(), 360);
        const std::vector<Node*> buttons = childrenTagged(FooterLayer::kButtonTag);
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_FLOAT_EQ(buttons[i]->getPositionY(), y);
            EXPECT_FLOAT_EQ(buttons[i]->getPositionX(), xs[i]);
        }
        // The badges go with their buttons.
        EXPECT_FLOAT_EQ(Utility::getAbsolutePoint(footer->getNotificationNewMark()).y -
                            Utility::getAbsolutePoint(buttons[1]).y,
                        100 - 30);
        EXPECT_EQ(present->getPosition(), vantor::Vec2(0, 0));
        EXPECT_EQ(panel->getPosition(), vantor::Vec2(0, 300));
    }
}

// createFlgFooterContents() tells the caller whether to create the panel now. It returns true when
// that tag was not open, after closing whatever else was, and false when it was open, after
// closing it. It never adds the panel, so the caller has to do that after true.
TEST_F(FooterLayerTest, DrawerPanelTogglesThroughCreateFlgFooterContents) {
    build();
    answerCheck(false);
    press(4);  // the menu is open
    ASSERT_TRUE(footer->createFlgFooterContents(FooterLayer::kUploadPanelTag));
    EXPECT_TRUE(contents().empty());  // the menu went
    footer->addChild(vantor::Layer::create(), FooterLayer::kDrawerPanelZ, FooterLayer::kUploadPanelTag);

    EXPECT_FALSE(footer->createFlgFooterContents(FooterLayer::kUploadPanelTag));
    EXPECT_TRUE(contents().empty());
    // True again, because the call before removed the panel and nothing has been added since.
    EXPECT_TRUE(footer->createFlgFooterContents(FooterLayer::kUploadPanelTag));

    // The other panel replaces this one.
    footer->addChild(vantor::Layer::create(), FooterLayer::kDrawerPanelZ, FooterLayer::kUploadPanelTag);
    // Asking for another tag is no toggle: the upload panel goes and the caller may add the
    // picker.
    EXPECT_TRUE(footer->createFlgFooterContents(FooterLayer::kStampPickerTag));
    EXPECT_FALSE(footer->isAlreadyOpenMine(FooterLayer::kUploadPanelTag));
    EXPECT_EQ(childrenTagged(FooterLayer::kButtonTag).size(), 5u);
}

// Access by name is meant for code, not fingers: it works while presses are refused and stays
// silent.
TEST_F(FooterLayerTest, OpenByNameRunsTheHandlerWithoutAskingOrSound) {
    build();
    answerCheck(false);
    allowTouch = false;
    // "notice2" is the notification list; plain "notice" opens the news page. No name comes twice
    // in a row, since a repeated name would close its screen.
    const std::pair<const char*, int> names[] = {{"present", 1}, {"notice2", 4}, {"change_avatar", 2},
                                                 {"gacha", 3},   {"menu", 5}};
    for (const auto& [name, tag] : names) {
        SCOPED_TRACE(name);
        clearSounds();
        footer->openFooterContents(name);
        std::vector<Node*> open = contents();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0]->getTag(), tag);
        EXPECT_TRUE(sounds().empty());
        answerAll();
    }
    // An unknown name changes nothing, so the menu from the last round is still the one content.
    footer->openFooterContents("unknown");
    EXPECT_EQ(contents().size(), 1u);
}

TEST_F(FooterLayerTest, NewsPageOpensTheInfoPageAndMarksTheNewsSeen) {
    build();
    answerCheck(false);
    ASSERT_TRUE(footer->getInfoNewMark()->isVisible());
    footer->openFooterContents("notice");
    auto* page = dynamic_cast<WebViewLoadLayer*>(contents().at(0));
    ASSERT_NE(page, nullptr);
    // The web view is made a little after the page opens, so it would still be missing without
    // these frames.
    advance(0.3f);
    ASSERT_NE(page->getWebView(), nullptr);
    EXPECT_EQ(page->getWebView()->getLoadRequests(),
              std::vector<std::string>{std::string(kHost) + "user/index.php?p=page__info&user_master_id=12345"});
    // Opening the page is enough to mark the news seen; no reply from the page is needed.
    EXPECT_FALSE(footer->getInfoNewMark()->isVisible());
    EXPECT_EQ(SaveData::loadString("info_id"), "11,12,13");
}

TEST_F(FooterLayerTest, PollEveryTenSecondsWithTheStoredTime) {
    build();
    // The newest call after build() is the first check, and later checks are counted from it.
    const size_t first = http->count() - 1;
    EXPECT_EQ(http->call(first).url, checkUrl(""));
    answerCheck(false);
    EXPECT_EQ(footer->getNotificationNewMark(), nullptr);

    // Read anew for every check.
    SaveData::saveString("last_access_time_notification_list", "1700000000");
    // 9.8 s is short of the interval and a further 0.4 s makes 10.2 s. The margin on both sides
    // absorbs the few frames already run and the rounding of the frame time.
    advance(9.8f);
    EXPECT_EQ(http->count(), first + 1);
    advance(0.4f);
    ASSERT_EQ(http->count(), first + 2);
    EXPECT_EQ(http->last().url, checkUrl("1700000000"));
    EXPECT_EQ(http->last().body, suffixed("&user_master_id=12345"));
    EXPECT_EQ(http->last().connectTimeout, 4);
    EXPECT_EQ(http->last().readTimeout, 6);

    // "new_flg" true: one badge on the notification button, top-right.
    answerCheck(true);
    NewMarkSprite* badge = footer->getNotificationNewMark();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getParent(), footer->getNotificationButton());
    EXPECT_EQ(badge->getAnchorPoint(), vantor::Vec2(1, 1));
    EXPECT_EQ(badge->getPosition(), vantor::Vec2(144, 100));
    EXPECT_TRUE(badge->isVisible());

    // Later checks, also with the list open: no second badge, and "false" keeps it.
    for (bool flag : {true, false, true}) {
        // The "false" in the middle shows that a check can only raise the badge. Opening the list
        // is what takes it away.
        SCOPED_TRACE(flag);
        advance(10.f);
        ASSERT_EQ(http->last().url, checkUrl("1700000000"));
        answerCheck(flag);
        EXPECT_EQ(footer->getNotificationNewMark(), badge);
        EXPECT_EQ(footer->getNotificationButton()->getChildrenCount(), 2u);  // the picture and the badge
    }

    // A reply that is not JSON, or has no bool "new_flg", is no news.
    footer->getNotificationButton()->removeChild(badge);
    footer->openFooterContents("notice2");  // forgets the (gone) badge
    // The second call closes the list that the first one opened, and the badge pointer is null
    // before the loop begins.
    footer->openFooterContents("notice2");
    // Only the JSON value true counts: the text "true" and the number 1 have the wrong type.
    for (const char* text : {"oops", "{}", R"({"new_flg": "true"})", R"({"new_flg": 1})"}) {
        SCOPED_TRACE(text);
        footer->checkNewNotificationRequestCallback(text);
        EXPECT_EQ(footer->getNotificationNewMark(), nullptr);
    }
}

// The stored time is what later checks send, so it moves forward only when the player opens the
// list while the badge shows there is something new.
TEST_F(FooterLayerTest, OpeningTheNotificationsStoresTheTimeOnlyWhileTheBadgeShows) {
    build();
    answerCheck(false);
    press(1);  // no badge: the list opens, nothing is stored
    ASSERT_NE(footer->getFooterContents(4), nullptr);
    EXPECT_EQ(SaveData::loadString("last_access_time_notification_list"), "");
    // Closes the list, so that the later press opens it again.
    press(1);
    advance(10.f);
    answerCheck(true);
    ASSERT_NE(footer->getNotificationNewMark(), nullptr);

    // The clock is read on both sides of the press, so the test also holds when the second changes
    // in between.
    const long before = static_cast<long>(std::time(nullptr));
    press(1);
    const long after = static_cast<long>(std::time(nullptr));
    ASSERT_NE(footer->getFooterContents(4), nullptr);
    const std::string stored = SaveData::loadString("last_access_time_notification_list");
    ASSERT_FALSE(stored.empty());
    EXPECT_GE(std::stol(stored), before);
    EXPECT_LE(std::stol(stored), after);
    // stol() stops at the first character that is no digit, so the way back to text is needed to
    // catch a trailing rest or leading zeros.
    EXPECT_EQ(std::to_string(std::stol(stored)), stored);  // plain decimal
    EXPECT_EQ(footer->getNotificationNewMark(), nullptr);
    EXPECT_EQ(footer->getNotificationButton()->getChildrenCount(), 1u);

    // The next check sends that time; closing the list stores nothing more.
    SaveData::saveString("last_access_time_notification_list", "42");
    press(1);
    EXPECT_EQ(SaveData::loadString("last_access_time_notification_list"), "42");
    advance(10.f);
    // The list's own requests were queued before the check and have to be answered before it can
    // go out.
    for (size_t i : http->unanswered())
        if (http->call(i).url.find("user/check_new_notification.php") == std::string::npos) reply(i, "{}");
    EXPECT_EQ(http->last().url, checkUrl("42"));
}

TEST_F(FooterLayerTest, LeavingTheSceneWithdrawsItsRequestsAndStopsThePoll) {
    // Both requests pending: the footer data in flight, the check queued.
    EXPECT_EQ(HttpConnectNew::getRequestList().size(), 2u);
    // Keeps the footer alive after its removal, so that its children can still be examined.
    vantor::RefPtr<FooterLayer> keep(footer);
    footer->removeFromParent();
    EXPECT_EQ(HttpConnectNew::getRequestList().size(), 0u);
    // The fake service can still complete call 0, but its reply must no longer reach the footer,
    // or a bar would be built here.
    reply(0, kFooterData);  // the withdrawn reply is dropped
    EXPECT_TRUE(childrenTagged(FooterLayer::kButtonTag).empty());
    // More than two poll intervals. The count of one afterwards shows that neither the queued
    // first check nor a later one was sent.
    advance(25.f);
    EXPECT_EQ(http->count(), 1u);
}

} // namespace
