// The friend check-lists (approve or deny received requests, take back own requests,
// dissolve friendships) and the two request blocks that open the first two: rows by id and
// name bytes, the ids in display order, the location before an approval, the
// nothing-ticked texts, confirmations, the room socket being out, the panel's hold on
// touches, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "FriendTestSupport.h"
#include "Scene/Talk/Layer/Friend/AddFriendLayer.h"
#include "Scene/Talk/Layer/Friend/DeleteFriendLayer.h"
#include "Scene/Talk/Layer/Friend/RequestingFriendLayer.h"
#include "image/TextureCache.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "platform/GpsManager.h"

using friendtest::FriendPageTest;
using friendtest::user;
using json11::Json;

namespace {

using Row = FriendCheckListLayer::CheckRow;

// Searches depth first, root included, and needs the whole text to match. Callers can pass a
// screen or a popup without knowing how deep its label sits.
bool hasLabel(vantor::Node* root, const std::string& text) {
    if (auto* l = dynamic_cast<vantor::Label*>(root); l != nullptr && l->getString() == text) return true;
    for (vantor::Node* c : root->getChildren())
        if (hasLabel(c, text)) return true;
    return false;
}

// Opens check-list screens over the friend page and drives them by taps. Sent room messages and
// shown popups pile up during a test, so a test with several rounds has to dismiss popups or
// compare with earlier counts.
class FriendCheckListTest : public FriendPageTest {
public:
    void SetUp() override {
        FriendPageTest::SetUp();
        // The delegate is static and outlives a test. Clearing it on both sides keeps an answer in
        // one test from going to a screen of another.
        GpsManager::setDelegate(nullptr);
    }
    void TearDown() override {
        // Cleared before the base takes the scene down, so the manager holds no pointer to a
        // screen that is about to go.
        GpsManager::setDelegate(nullptr);
        FriendPageTest::TearDown();
    }

    /// Opens screen over the friend page as its opener does, filled with users.
    template <class T>
    T* open(T* screen, const std::vector<Json>& users) {
        talk->pageContainer->addChild(screen, FriendCheckListLayer::kScreenZ);
        screen->setPosition(vantor::Vec2(0, 75));
        screen->setAnchorPoint(vantor::Vec2(0, 1));
        // The drawer keeps its open screens in this list as well as in its node tree. Closing has
        // to undo both, which isOpen() checks.
        talk->scrollLayers.push_back(screen);
        screen->addFriend(users);
        talk->setChatVisible(false, 0, true);
        frame();
        // Noted while the screen is alive, because isOpen() may be asked about a freed one. A
        // later screen at the same address overwrites the entry.
        barNames[screen] = screen->barName();
        return screen;
    }
    // Follows getRows(), which is the display order from the top, so the result can be compared
    // with an expected order. The cast needs all rows to be CheckRow.
    static std::vector<int> idsOf(FriendCheckListLayer* list) {
        std::vector<int> ids;
        for (vantor::Node* n : list->getRows()) ids.push_back(static_cast<Row*>(n)->user_master_id);
        return ids;
    }
    // Returns null for an id without a row. Ids are unique within a list, so the first match is
    // the one.
    static Row* row(FriendCheckListLayer* list, int id) {
        for (Row* r : list->getBlockList())
            if (r->user_master_id == id) return r;
        return nullptr;
    }
    // Taps the tick area of each id in the given order. A tap toggles, so calling this for a
    // ticked row takes its tick away.
    void tick(FriendCheckListLayer* list, std::initializer_list<int> ids) {
        for (int id : ids) {
            Row* r = row(list, id);
            // A failed ASSERT leaves this helper but not the calling test, which goes on with the
            // remaining ids unticked.
            ASSERT_NE(r, nullptr) << id;
            tap(r->getTickArea());
        }
    }
    /// The texts of the OK popups on the town, oldest first.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // Takes labels that are direct children of the frame; one nested deeper, as in a menu, is
        // left out. Comparing the result with a one-element list therefore also proves that a
        // single popup is up.
        for (PopupOk* p : childrenOf<PopupOk>(town))
            for (vantor::Node* n : p->getFrame()->getChildren())
                if (auto* l = dynamic_cast<vantor::Label*>(n)) out.push_back(l->getString());
        return out;
    }
    /// Puts the OK popups away, as their OK would (they take every touch while shown).
    void dismissMessages() {
        // childrenOf() hands back its own list, so removing popups does not disturb the loop over
        // it.
        for (PopupOk* p : childrenOf<PopupOk>(town)) p->removeFromParent();
    }
    std::vector<PopupNoYes*> confirmations() const { return childrenOf<PopupNoYes>(town); }
    /// Presses Yes (or No) on the only confirmation.
    void answer(bool yes) {
        std::vector<PopupNoYes*> asks = confirmations();
        // Requires a single confirmation, so a request that asked twice fails here instead of
        // having one of its popups answered.
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(asks[0]->getLocalZOrder(), FriendCheckListLayer::kPopupZ);
        advance(0.2f);
        vantor::Menu* menu = nullptr;
        for (vantor::Node* n : asks[0]->getFrame()->getChildren())
            if (auto* m = dynamic_cast<vantor::Menu*>(n)) menu = m;
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getChildren().size(), 2u);
        // The menu holds No at index 0 and Yes at index 1, which is why its size is checked first.
        tap(menu->getChildren()[yes ? 1 : 0]);
        frame();
    }
    static void locate(const std::string& where) {
        // The answer comes from another thread, and the join makes sure it has been handed over
        // before this returns. It still takes effect on the main thread, so callers run frame()
        // before looking at the result.
        std::thread([where] { GpsManager::onSuccess(where); }).join();
    }
    /// The screen is on the drawer's pages and stack, its bar beside it. Reads no member of
    /// the screen: a closed one is freed.
    bool isOpen(FriendCheckListLayer* list) const {
        // Compares pointers and looks up the stored bar name. All three traces must be there, so a
        // screen that is only half closed reads as not open.
        const auto& children = talk->pageContainer->getChildren();
        const auto bar = barNames.find(list);
        return std::find(children.begin(), children.end(), list) != children.end() &&
               std::find(talk->scrollLayers.begin(), talk->scrollLayers.end(), list) != talk->scrollLayers.end() &&
               bar != barNames.end() && talk->pageContainer->getChildByName(bar->second) != nullptr;
    }
    // Passes the same users as followed and as followers. A user on both sides is a friend, so
    // each of them gets a row on the friend page.
    void friendsWith(const std::vector<Json>& users) {
        page->addFriend(Json(users), Json(users));
    }

    // Bar names by screen, filled by open() and read by isOpen(). The key is compared and never
    // dereferenced.
    std::map<FriendCheckListLayer*, std::string> barNames;
};

TEST_F(FriendCheckListTest, EachScreenIsAPanelWithItsTitleBarAndButtons) {
    // make is a std::function because the three create() functions return different types, which
    // it converts to the common base pointer.
    struct Case {
        std::function<FriendCheckListLayer*()> make;
        const char* name;
        const char* title;
        std::vector<float> buttonXs;
    };
    // The panel is 720 wide, so a single button stands in the middle at 360, and the approval's
    // two stand at one and two thirds, 240 and 480.
    const Case cases[] = {
        {[] { return AddFriendLayer::create(); }, "AddFriendLayer", "フレンド承認", {240, 480}},
        {[] { return RequestingFriendLayer::create(); }, "RequestingFriendLayer", "フレンド申請中", {360}},
        {[] { return DeleteFriendLayer::create(); }, "DeleteFriendLayer", "フレンド解除", {360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FriendCheckListLayer* list = open(c.make(), {user(1, "a")});
        EXPECT_EQ(list->getName(), c.name);
        EXPECT_EQ(list->getContentSize(), vantor::Size(720, 1100));
        EXPECT_TRUE(hasLabel(list, c.title));
        vantor::Node* bar = talk->pageContainer->getChildByName(std::string(c.name) + "_node");
        ASSERT_NE(bar, nullptr);
        // Since the bar is a sibling of the screen, removing the screen does not take the bar
        // along. Closing has to remove it by itself, as checked below.
        EXPECT_EQ(bar->getParent(), talk->pageContainer) << "the bar is no child of the screen";
        EXPECT_EQ(bar->getLocalZOrder(), FriendCheckListLayer::kBarZ);
        std::vector<float> xs;
        // The position is read from the button's parent, which carries it, and the parent of that
        // is the bar.
        for (vantor::MenuItem* b : list->getBarButtons()) {
            EXPECT_EQ(b->getParent()->getParent(), bar);
            EXPECT_FLOAT_EQ(b->getParent()->getPositionY(), 142);
            xs.push_back(b->getParent()->getPositionX());
        }
        EXPECT_EQ(xs, c.buttonXs);

        tap(list->getHeaderButton());
        EXPECT_FALSE(isOpen(list));
        // isOpen() turns false as soon as one trace is gone, so the screen, its bar and its place
        // in the list are each looked up alone.
        EXPECT_EQ(talk->pageContainer->getChildByName(c.name), nullptr);
        EXPECT_EQ(talk->pageContainer->getChildByName(std::string(c.name) + "_node"), nullptr);
        EXPECT_EQ(std::count(talk->scrollLayers.begin(), talk->scrollLayers.end(), list), 0);
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(FriendCheckListTest, RowsAreOnePerIdFirstWinsSortedByNameBytes) {
    // By bytes the names run "" < "a" < "ab" < "b" < "あ", whose first byte 0xE3 is above all ASCII
    // letters. That gives the ids 0, 2, 1, 3, 4. The second record with id 3 would sort to the
    // same place as "zz", so the order does not tell which record won; the name check below does.
    AddFriendLayer* list = open(AddFriendLayer::create(), {user(3, "b"), user(1, "ab"), user(3, "zz"), user(2, "a"),
                                                           user(4, "あ"), Json(Json::object{{"comment", "x"}})});
    EXPECT_EQ(idsOf(list), (std::vector<int>{0, 2, 1, 3, 4})) << "no name sorts first; a missing id reads 0";
    EXPECT_EQ(list->getBlockList().size(), 5u);
    EXPECT_EQ(row(list, 3)->user_name, "b") << "the first record fills the row";
    EXPECT_EQ(row(list, 3)->getNameLabel()->getString(), "b");
    EXPECT_EQ(row(list, 0)->user_name, "");

    // Stacked from the top; a row is as high as its picture.
    const float h = row(list, 1)->getContentSize().height;
    EXPECT_FLOAT_EQ(h, 90);
    // A row's y is its top edge. The first row sits at the content height and each next one 90
    // lower, with no gap between them.
    float top = list->getContentHeight();
    for (vantor::Node* n : list->getRows()) {
        EXPECT_FLOAT_EQ(n->getPositionY(), top);
        top -= h;
    }

    // An empty list is a valid input: the screen opens without rows.
    AddFriendLayer* empty = open(AddFriendLayer::create(), {});
    EXPECT_EQ(empty->getRows().size(), 0u);
}

TEST_F(FriendCheckListTest, TheTickAreaTicksAndTheNameAreaCallsTheDrawer) {
    DeleteFriendLayer* list = open(DeleteFriendLayer::create(), {user(5, "a"), user(6, "b")});
    Row* r = row(list, 5);
    // Reads the texture anew on each call, so the same lambda shows the picture before and after a
    // tap.
    auto shown = [&] {
        return vantor::TextureCache::instance().getKeyForTexture(r->checkSprite->getTexture());
    };
    // The name "bt_check.png" is not contained in "bt_check_gray.png", so finding one of them
    // rules out the other.
    EXPECT_NE(shown().find("bt_check_gray.png"), std::string::npos);
    tap(r->getTickArea());
    EXPECT_TRUE(r->isChecked);
    EXPECT_NE(shown().find("bt_check.png"), std::string::npos);
    EXPECT_TRUE(tapped.empty()) << "a tick is no user tap";
    tap(r->getTickArea());
    EXPECT_FALSE(r->isChecked);
    EXPECT_NE(shown().find("bt_check_gray.png"), std::string::npos);

    // tapped records the ids handed to the drawer. It holds just this one, because the two tick
    // taps before it added nothing.
    tap(r->getNameArea());
    EXPECT_EQ(tapped, std::vector<int>{5});
    EXPECT_FALSE(r->isChecked) << "the name area leaves the tick";
}

TEST_F(FriendCheckListTest, TickedIdsGoInDisplayOrder) {
    // 345's name sorts first: "345_12" for the approval and [345, 12] for the deny.
    struct Case {
        std::vector<int> ticked;
        std::string approval;
        std::string deny;
    };
    // In the first case 12 is ticked before 345, yet 345 comes first in both messages, because its
    // row "a" stands above "b". Sending in tick order would give "12_345". The approval carries
    // the ids as one joined text, the deny as an array of numbers.
    const Case cases[] = {
        {{12, 345}, R"({"gps_data": "35.6,139.7", "user_master_id": "345_12"})", "[345, 12]"},
        {{12}, R"({"gps_data": "35.6,139.7", "user_master_id": "12"})", "[12]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deny);
        // The sent messages of both rounds stay on record, so each round checks for one more than
        // before and then reads the last.
        const size_t requestsBefore = roomPayloads("follow_request").size();
        const size_t removesBefore = roomPayloads("follow_remove").size();
        AddFriendLayer* approve = open(AddFriendLayer::create(), {user(12, "b"), user(345, "a")});
        for (int id : c.ticked) tick(approve, {id});
        // Button 1 approves and button 0 denies. The approval asks for the location first, and its
        // confirmation comes up only once the answer has been run by frame().
        tap(approve->getBarButtons()[1]);
        locate("35.6,139.7");
        frame();
        // at() throws when there is no confirmation, which fails the test at this point instead of
        // reading past the end.
        EXPECT_TRUE(hasLabel(confirmations().at(0), AddFriendLayer::kApproveConfirmText));
        answer(true);
        ASSERT_EQ(roomPayloads("follow_request").size(), requestsBefore + 1);
        EXPECT_EQ(roomPayloads("follow_request").back(), c.approval);
        EXPECT_FALSE(isOpen(approve));
        EXPECT_EQ(messages().back(), AddFriendLayer::kApproveDoneText);
        dismissMessages();

        // A fresh screen, since the approval closed the first one. The deny asks straight away and
        // needs neither a location nor a frame before its confirmation.
        AddFriendLayer* deny = open(AddFriendLayer::create(), {user(12, "b"), user(345, "a")});
        for (int id : c.ticked) tick(deny, {id});
        tap(deny->getBarButtons()[0]);
        EXPECT_TRUE(hasLabel(confirmations().at(0), AddFriendLayer::kDenyConfirmText));
        answer(true);
        ASSERT_EQ(roomPayloads("follow_remove").size(), removesBefore + 1);
        EXPECT_EQ(roomPayloads("follow_remove").back(), c.deny);
        EXPECT_FALSE(isOpen(deny));
        EXPECT_EQ(messages().back(), AddFriendLayer::kDenyDoneText);
        dismissMessages();
    }
}

TEST_F(FriendCheckListTest, ApprovalWaitsForTheLocationAndRunsOnceForTheFirstAnswer) {
    AddFriendLayer* list = open(AddFriendLayer::create(), {user(7, "a")});
    vantor::MenuItem* approve = list->getBarButtons()[1];

    // Nothing ticked: the message waits for the location.
    tap(approve);
    // The tap starts a location request even with nothing ticked: the screen marks itself as
    // waiting and becomes the listener.
    EXPECT_TRUE(list->isRequestingLocationNow());
    EXPECT_EQ(GpsManager::getDelegate(), list);
    frame();
    EXPECT_TRUE(messages().empty()) << "nothing before the location";
    locate("1,2");
    frame();
    EXPECT_EQ(messages(), std::vector<std::string>{AddFriendLayer::kApproveNothingText});
    // The location is stored although there was nothing to approve, and the screen stays open for
    // another try.
    EXPECT_EQ(list->getGpsData(), "1,2");
    EXPECT_TRUE(isOpen(list));
    dismissMessages();

    // Ticked, approve twice while waiting: the first answer asks once, the second is ignored.
    tick(list, {7});
    tap(approve);
    tap(approve);
    // Both answers are queued before one frame runs them. The first ends the wait, so the second
    // finds no request and cannot replace "35,139" or ask again.
    locate("35,139");
    locate("36,140");
    frame();
    EXPECT_EQ(confirmations().size(), 1u);
    EXPECT_EQ(list->getGpsData(), "35,139");
    EXPECT_FALSE(list->isRequestingLocationNow());
    EXPECT_TRUE(roomPayloads("follow_request").empty()) << "nothing before Yes";

    // No does nothing; approving again asks again.
    answer(false);
    EXPECT_TRUE(confirmations().empty());
    EXPECT_TRUE(isOpen(list));
    EXPECT_TRUE(roomPayloads("follow_request").empty());
    tap(approve);
    locate("37,141");
    frame();
    answer(true);
    // The whole record is compared: one message for three approval taps and two confirmations. It
    // carries "37,141", the location of the request that got the Yes, and not the earlier one.
    EXPECT_EQ(roomPayloads("follow_request"),
              std::vector<std::string>{R"({"gps_data": "37,141", "user_master_id": "7"})"});
    EXPECT_EQ(page->getFriendRows().size(), 0u) << "the approval leaves the friend page alone";
}

TEST_F(FriendCheckListTest, ALocationAfterClosingReachesNothing) {
    // The closed screen is gone for good (freed): an answer in flight or a late one must
    // not reach it (AddressSanitizer watches).
    vantor::WeakRef<AddFriendLayer> weak;
    {
        AddFriendLayer* list = open(AddFriendLayer::create(), {user(7, "a")});
        weak.reset(list);
        tick(list, {7});
        tap(list->getBarButtons()[1]);
        locate("in flight");  // posted to the main thread, not yet run
        // Closes the screen while its answer waits in the queue, the order in which a stored
        // pointer would go stale.
        tap(list->getHeaderButton());
    }
    // Drained before the next frame, so the references from create() are gone and the screen is
    // dead when the queued answer runs.
    vantor::AutoreleasePool::instance().drain();
    EXPECT_EQ(weak.get(), nullptr) << "the closed screen is freed";
    EXPECT_EQ(GpsManager::getDelegate(), nullptr);
    // Runs the answer queued before the closing. The "late" one below is a different path: it
    // arrives when no listener is set at all.
    frame();
    locate("late");
    frame();
    EXPECT_TRUE(confirmations().empty());
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(roomPayloads("follow_request").empty());

    // A screen that has left but still lives ignores an answer too.
    AddFriendLayer* kept = open(AddFriendLayer::create(), {user(8, "b")});
    // Keeps the screen alive past its closing, so what is tested now is its own refusal and not
    // its absence.
    vantor::RefPtr<AddFriendLayer> hold(kept);
    tick(kept, {8});
    tap(kept->getBarButtons()[1]);
    tap(kept->getHeaderButton());
    // Closing ends the wait. An answer with no wait is ignored, which protects the screen even
    // when it is made the listener again below.
    EXPECT_FALSE(kept->isRequestingLocationNow());
    GpsManager::setDelegate(kept);  // even if it were still the listener
    locate("after");
    frame();
    EXPECT_TRUE(confirmations().empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(FriendCheckListTest, NothingTickedSaysSoAndChangesNothing) {
    // button is the index into getBarButtons(). On the approval screen 0 is the deny and 1 the
    // approval; the other two screens have just 0.
    struct Case {
        const char* what;
        std::function<FriendCheckListLayer*()> make;
        int button;
        bool needsLocation;
        const char* text;
    };
    const Case cases[] = {
        {"deny", [] { return AddFriendLayer::create(); }, 0, false, AddFriendLayer::kDenyNothingText},
        {"approve", [] { return AddFriendLayer::create(); }, 1, true, AddFriendLayer::kApproveNothingText},
        {"cancel", [] { return RequestingFriendLayer::create(); }, 0, false, RequestingFriendLayer::kCancelNothingText},
        {"release", [] { return DeleteFriendLayer::create(); }, 0, false, DeleteFriendLayer::kReleaseNothingText},
    };
    // The listed user is also a friend, so a button that acted without a tick would show up as a
    // missing friend row.
    friendsWith({user(1, "a")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The popup of the round before would take the taps of this one and would also be a second
        // entry in messages().
        dismissMessages();
        FriendCheckListLayer* list = open(c.make(), {user(1, "a")});
        tap(list->getBarButtons()[c.button]);
        // The approval's message comes after the location, so without this answer the round would
        // find no text.
        if (c.needsLocation) locate("1,1");
        frame();
        EXPECT_EQ(messages(), std::vector<std::string>{c.text});
        EXPECT_EQ(childrenOf<PopupOk>(town).at(0)->getLocalZOrder(), FriendCheckListLayer::kPopupZ);
        EXPECT_TRUE(confirmations().empty());
        EXPECT_TRUE(isOpen(list));
        EXPECT_EQ(page->getFriendRows().size(), 1u);
        tap(list->getHeaderButton());
    }
    // No message of either kind was sent in any of the four rounds, since the record is kept over
    // the whole test.
    EXPECT_TRUE(roomPayloads("follow_remove").empty());
    EXPECT_TRUE(roomPayloads("follow_request").empty());
}

TEST_F(FriendCheckListTest, CancelGoesAtOnceAndReleaseAfterYes) {
    friendsWith({user(1, "a"), user(2, "b"), user(3, "c")});

    RequestingFriendLayer* cancel = open(RequestingFriendLayer::create(), {user(1, "a"), user(2, "b")});
    // Ticked as 2, 1 but sent as [1, 2], following the names "a" and "b".
    tick(cancel, {2, 1});
    tap(cancel->getBarButtons()[0]);
    EXPECT_TRUE(confirmations().empty()) << "no confirmation";
    // Read without a frame in between: the cancel sends within the tap itself.
    EXPECT_EQ(roomPayloads("follow_remove"), std::vector<std::string>{"[1, 2]"});
    EXPECT_FALSE(isOpen(cancel));
    EXPECT_TRUE(messages().empty()) << "and no popup";
    // A successful cancel also takes the users' rows off the friend page, here 1 and 2, without
    // waiting for a reply.
    EXPECT_EQ(shownIds(), std::vector<int>{3});

    DeleteFriendLayer* release = open(DeleteFriendLayer::create(), {user(3, "c")});
    tick(release, {3});
    tap(release->getBarButtons()[0]);
    EXPECT_TRUE(hasLabel(confirmations().at(0), DeleteFriendLayer::kReleaseConfirmText));
    answer(false);
    // The one message is still the cancel's.
    EXPECT_EQ(roomPayloads("follow_remove").size(), 1u) << "No sends nothing";
    EXPECT_TRUE(isOpen(release));
    EXPECT_EQ(shownIds(), std::vector<int>{3});
    // The tick outlives the No, so the same button asks again.
    tap(release->getBarButtons()[0]);
    answer(true);
    EXPECT_EQ(roomPayloads("follow_remove"), (std::vector<std::string>{"[1, 2]", "[3]"}));
    EXPECT_FALSE(isOpen(release));
    EXPECT_TRUE(shownIds().empty());
    // Only one text in the list: the release reports success and the cancel before it did not.
    EXPECT_EQ(messages(), std::vector<std::string>{DeleteFriendLayer::kReleaseDoneText});
}

TEST_F(FriendCheckListTest, WithoutTheRoomSocketTheScreenStaysAndSaysSo) {
    // location and confirmation tell which steps a button goes through before it sends. Each round
    // must supply them, or it would stop early and never reach the closed socket.
    struct Case {
        const char* what;
        std::function<FriendCheckListLayer*()> make;
        int button;
        bool location;
        bool confirmation;
    };
    const Case cases[] = {
        {"deny", [] { return AddFriendLayer::create(); }, 0, false, true},
        {"approve", [] { return AddFriendLayer::create(); }, 1, true, true},
        {"cancel", [] { return RequestingFriendLayer::create(); }, 0, false, false},
        {"release", [] { return DeleteFriendLayer::create(); }, 0, false, true},
    };
    friendsWith({user(1, "a")});
    sio->fireClose(roomClient());
    frame();
    // Stops the test if the socket still counts as in, because the rounds below would then check
    // ordinary sending.
    ASSERT_FALSE(TalkSocket::getInstance()->isAuthenticated());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dismissMessages();
        FriendCheckListLayer* list = open(c.make(), {user(1, "a")});
        tick(list, {1});
        tap(list->getBarButtons()[c.button]);
        if (c.location) locate("1,1");
        frame();
        // The socket's state does not hold back the confirmation. The failure appears when Yes
        // tries to send, and for the cancel at the tap.
        if (c.confirmation) answer(true);
        // An exact match: one error text, so neither a done text nor a second error was shown.
        EXPECT_EQ(messages(), std::vector<std::string>{TalkSocket::kErrorMessage}) << "no done popup";
        EXPECT_TRUE(isOpen(list));
        EXPECT_TRUE(row(list, 1)->isChecked) << "the ticks stay for another try";
        EXPECT_EQ(shownIds(), std::vector<int>{1}) << "the friend stays";
        tap(list->getHeaderButton());
    }
}

TEST_F(FriendCheckListTest, ThePanelTakesTouchesOnItAndNoneOutside) {
    friendsWith({user(9, "f")});
    DeleteFriendLayer* list = open(DeleteFriendLayer::create(), {user(1, "a")});
    // The panel's rectangle in world coordinates, which touches use: its origin in the world and
    // its size of 720 by 1100.
    const vantor::Rect panel(list->convertToWorldSpace(vantor::Vec2::ZERO), list->getContentSize());
    vantor::EventListenerTouchOneByOne* listener = list->getTouchListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches());
    // The first two points lie one unit inside opposite corners. The others lie two units below
    // the lower and above the upper edge, clear of any rounding at the border.
    const std::pair<vantor::Vec2, bool> cases[] = {
        {panel.origin + vantor::Vec2(1, 1), true},
        {panel.origin + vantor::Vec2(719, 1099), true},
        {panel.origin + vantor::Vec2(360, -2), false},
        {panel.origin + vantor::Vec2(360, 1102), false},
    };
    for (const auto& [p, claimed] : cases) {
        vantor::Touch touch(0, p);
        // Calls the listener directly to read its claim. As the listener swallows touches, a
        // claimed one goes no further.
        EXPECT_EQ(listener->onTouchBegan(&touch, nullptr), claimed) << p.x << "," << p.y;
    }
    // The same rule through a real tap: the row of friend 9 lies beneath the panel and must not
    // report it.
    tap(rowOf(9));
    EXPECT_EQ(std::count(tapped.begin(), tapped.end(), 9), 0) << "the friend row under the panel";
}

TEST_F(FriendCheckListTest, TheRequestBlocksOpenTheirScreensWithTheOneSidedUsers) {
    // 1 is a friend; 2 asked the player (followed only); 3 was asked (follow only).
    page->addFriend(Json::array{user(1, "a"), user(3, "c")}, Json::array{user(1, "a"), user(2, "b")});
    auto* wait = FriendScrollLayer::WaitBlockSprite::create();
    auto* request = FriendScrollLayer::RequestBlockSprite::create();
    // The casts bring the two block types to their common base, which a braced list needs to have
    // one element type.
    for (FriendScrollLayer::SummaryBlockSprite* block : {static_cast<FriendScrollLayer::SummaryBlockSprite*>(wait),
                                                         static_cast<FriendScrollLayer::SummaryBlockSprite*>(request)}) {
        // The block gets its page before openList() is called, since the users of the opened
        // screen come from there.
        block->setBlock(page);
        page->getScrollView()->getContainer()->addChild(block);
        EXPECT_EQ(block->getNameLabel()->getString(), "無し");
    }
    EXPECT_EQ(wait->getHeaderLabel()->getString(), "フレンド承認待ち");
    EXPECT_EQ(request->getHeaderLabel()->getString(), "フレンド申請中");
    // User 4 is given to the label only and is unknown to the page. The label shows "b, d", but
    // the opened screen lists just 2, so the list is built from the page's users and not from the
    // text.
    wait->addWait({user(2, "b"), user(4, "d")});
    EXPECT_EQ(wait->getNameLabel()->getString(), "b, d");
    request->addRequest({user(3, "c")});
    EXPECT_EQ(request->getNameLabel()->getString(), "c");

    wait->openList();
    // The opened screen is the last in the drawer's list. The cast both finds it and proves its
    // type.
    auto* approve = dynamic_cast<AddFriendLayer*>(talk->scrollLayers.back());
    ASSERT_NE(approve, nullptr);
    EXPECT_EQ(approve->getParent(), talk->pageContainer);
    EXPECT_EQ(approve->getLocalZOrder(), FriendCheckListLayer::kScreenZ);
    // The parent, z order and position are those that open() sets by hand, so the other tests
    // stand on the same layout as the real opener.
    EXPECT_EQ(approve->getPosition(), vantor::Vec2(0, 75));
    EXPECT_EQ(idsOf(approve), std::vector<int>{2});
    // Closed first, so that the last entry after the next openList() is the new screen.
    tap(approve->getHeaderButton());

    request->openList();
    auto* requesting = dynamic_cast<RequestingFriendLayer*>(talk->scrollLayers.back());
    ASSERT_NE(requesting, nullptr);
    EXPECT_EQ(idsOf(requesting), std::vector<int>{3});
}

TEST_F(FriendCheckListTest, MembersNothingCallsStillWork) {
    AddFriendLayer* add = open(AddFriendLayer::create(), {user(1, "a"), user(2, "b"), user(3, "c")});
    // Id 99 has no row and is passed over; 2 goes.
    add->removeBlock({2, 99});
    EXPECT_EQ(idsOf(add), (std::vector<int>{1, 3}));
    // Laying the list out again works from the rows that remain, not from the users first given.
    add->calcScroll();
    EXPECT_EQ(idsOf(add), (std::vector<int>{1, 3})) << "a removed row is not made again";
    RequestingFriendLayer* requesting = open(RequestingFriendLayer::create(), {user(1, "a"), user(2, "b")});
    // This screen takes a single id, the other two a list of them.
    requesting->removeBlock(1);
    EXPECT_EQ(idsOf(requesting), std::vector<int>{2});
    DeleteFriendLayer* del = open(DeleteFriendLayer::create(), {user(1, "a"), user(2, "b")});
    // Removing all rows leaves a valid empty list.
    del->removeBlock({1, 2});
    EXPECT_TRUE(idsOf(del).empty());
}

} // namespace
