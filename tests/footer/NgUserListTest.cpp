// The block list: the row window of its scroll list, the date orders, row taps, and the
// screen against the fake HTTP service (requests, search, tabs, unblocking, the error
// panel and the shade).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellData.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellSprite.h"
#include "Scene/Common/Layer/NgUserList/NgUserListLayer.h"
#include "Scene/Common/Layer/NgUserList/NgUserScrollLayer.h"
#include "Tools/Utility.h"
#include "image/TextureCache.h"
#include "ui/ScrollView.h"

using footertest::FooterTest;
using vantor::Vec2;

namespace {

// The block entry id gets the prefix "ng" and the user id stays bare, so "4" becomes "ng4" and "4"
// and a mix-up of the two shows in a comparison.
NgUserCellData* record(const std::string& id, const std::string& name, const std::string& date) {
    NgUserCellData* r = NgUserCellData::create();
    r->setNgUserId("ng" + id);
    r->setToUserMasterId(id);
    r->setNgUserName(name);
    r->setLastUpdateDate(date);
    return r;
}

// Both ends are included: range(0, 4) holds five numbers, and a first above last gives an empty
// vector.
std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

// Runs the scroll list alone, without the screen or its requests. The list's callback writes into
// taps, so a test reads there what a touch reported.
class NgUserScrollLayerTest : public FooterTest {
public:
    struct Tap {
        NgUserCellData* data;
        bool release;
    };

    // Builds count records with ids from 1 and names from user0, adds the list to the scene and
    // runs a frame before handing it out.
    NgUserScrollLayer* makeList(int count) {
        std::vector<NgUserCellData*> records;
        // Dates falling with the index, so that the newest-first order keeps the indexes.
        for (int i = 0; i < count; ++i) {
            char date[32];
            // Index 0 gives 2026-12-28, 27 gives 2026-12-01, 28 gives 2026-11-28 and 99 gives
            // 2026-09-13. The zero padding matters because the dates are ordered as text. The
            // month stays at 1 or above up to 336 records.
            std::snprintf(date, sizeof date, "2026-%02d-%02d 10:00:00", 12 - i / 28, 28 - i % 28);
            records.push_back(record(std::to_string(i + 1), "user" + std::to_string(i), date));
        }
        NgUserScrollLayer* list =
            NgUserScrollLayer::create(records, [this](NgUserCellData* d, bool release) { taps.push_back({d, release}); });
        scene->addChild(list);
        frame();
        return list;
    }
    // The offset is the y of the content inside the view: it is negative while content lies below
    // the view, and 0 is the end of a long list. The jump is not animated, so the rows can be read
    // right after the call.
    static void scrollTo(NgUserScrollLayer* list, float y) { list->getScrollView()->setContentOffset(Vec2(0, y), false); }

    std::vector<Tap> taps;
};

TEST_F(NgUserScrollLayerTest, KeepsTheRowWindowAroundTheView) {
    {
        SCOPED_TRACE("5 records: the content is shorter than the view and is not clamped");
        NgUserScrollLayer* list = makeList(5);
        EXPECT_FLOAT_EQ(list->getScrollView()->getViewSize().height, 1087.f);
        // Five rows of 90 and a margin of 63 make a content height of 513, and 1087 - 513 = 574
        // puts its top at the top of the view.
        EXPECT_FLOAT_EQ(list->getScrollView()->getContentOffset().y, 574.f);
        // At this offset the lower end of the view lies 574 below the last row, so there is no row
        // to name and the result is -1.
        EXPECT_EQ(list->cellIndexOfNearLowerEndOfView(574.f), -1);
        EXPECT_EQ(list->rowIndexes(), range(0, 4));
        list->removeFromParent();
    }
    NgUserScrollLayer* list = makeList(100);
    // The content is 100 * 90 + 63 = 9063 high, so showing its top takes an offset of 1087 - 9063
    // = -7976.
    EXPECT_FLOAT_EQ(list->getScrollView()->getContentOffset().y, -7976.f);
    // The lower edge of the view cuts row 11, as 7976 / 90 is 88 and 99 - 88 = 11. The window runs
    // from 26 rows before that row to 13 after it, cut off at the ends of the list: -15 becomes 0,
    // and 11 + 13 = 24.
    EXPECT_EQ(list->rowIndexes(), range(0, 24));
    // The first row sits at the top of the content, under the margin.
    vantor::Node* container = list->getScrollView()->getContainer();
    EXPECT_FLOAT_EQ(container->getChildByTag(0)->getPositionY(), 99 * 90.f);

    struct Step {
        float offset;
        std::vector<int> rows;
    };
    // The steps run in order on one list, since each result depends on where the window was last
    // updated. Offset -6876 is 1100 from -7976, past the view height of 1087, and has row 23 at
    // the lower edge: 23 + 13 = 36. Offset -5776 is 1100 further with row 35 there, giving 35 - 26
    // = 9 to 35 + 13 = 48.
    const Step steps[] = {
        {-7176, range(0, 24)},  // 800 toward the end: no update
        {-7976, range(0, 24)},  // and back: nothing changed
        {-6876, range(0, 36)},  // more than a view height in net
        {-5776, range(9, 48)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.offset);
        const std::vector<int> before = list->rowIndexes();
        // The counters tell an untouched window from one rebuilt with the same indexes, which
        // rowIndexes alone cannot.
        const int made = list->rowsMade(), destroyed = list->rowsDestroyed();
        scrollTo(list, s.offset);
        EXPECT_EQ(list->rowIndexes(), s.rows);
        if (before == s.rows) {
            // No rebuild when the window stays: the same rows, none made or destroyed.
            EXPECT_EQ(list->rowsMade(), made);
            EXPECT_EQ(list->rowsDestroyed(), destroyed);
        }
    }

    // A sweep to the end and back in steps of 100: every row in view exists, never more than
    // 3n + 1 alive.
    std::vector<float> sweep;
    // Starts from the offset of the last step, so the window carries over. This leg stops at -76;
    // the next loop supplies 0 itself and goes back up to -7900.
    for (float y = -5776; y <= 0; y += 100) sweep.push_back(y);
    for (float y = 0; y >= -7976; y -= 100) sweep.push_back(y);
    for (float y : sweep) {
        SCOPED_TRACE(y);
        scrollTo(list, y);
        const std::vector<int> rows = list->rowIndexes();
        // With n = 13 the limit is 3 * 13 + 1 = 40: 26 rows before the one at the lower edge, that
        // row, and 13 after it.
        EXPECT_LE(rows.size(), 40u);
        const std::set<int> alive(rows.begin(), rows.end());
        for (int i = 0; i < 100; ++i) {
            // Row 0 is the highest in the content, so the lower edge of row i is at (99 - i) * 90.
            const float low = (99 - i) * 90.f;
            // The view covers content y from -y to -y + 1087, and a row that only touches an edge
            // does not count. At -5776 that is 5776 to 6863: row 35 (5760 to 5850) and row 23
            // (6840 to 6930) are in view, rows 36 and 22 are not.
            const bool inView = low + 90 > -y && low < -y + 1087;
            if (inView) {
                EXPECT_EQ(alive.count(i), 1u) << "row " << i << " in view is missing";
            }
        }
    }
}

TEST_F(NgUserScrollLayerTest, SortsByDateText) {
    using Cmp = NgUserScrollLayer::Comparator;
    const Cmp newest = NgUserScrollLayer::getSortAlgorithmBySortCondition(NgUserScrollLayer::NEWEST_FIRST);
    const Cmp oldest = NgUserScrollLayer::getSortAlgorithmBySortCondition(NgUserScrollLayer::OLDEST_FIRST);
    ASSERT_TRUE(newest && oldest);
    // A value that is neither of the two conditions gives an empty comparator, so a caller has to
    // test the result before calling it.
    EXPECT_FALSE(NgUserScrollLayer::getSortAlgorithmBySortCondition(static_cast<NgUserScrollLayer::SortCondition>(2)));

    // Both orders are checked on the same pair. Equal dates must give false in both, because a
    // sort needs a strict order and may misbehave if two elements each claim to come first.
    struct Case {
        const char* a;
        const char* b;
        bool aFirstNewest;  // a comes before b newest first
        bool aFirstOldest;
    };
    const Case cases[] = {
        {"2026-12-24 21:40:00", "2026-12-20 09:15:00", true, false},
        {"2026-12-20 09:15:00", "2026-12-20 09:15:01", false, true},
        {"2026-12-20 09:15:00", "2026-12-20 09:15:00", false, false},  // equal: neither before the other
        {"2026-9-01 00:00:00", "2026-10-01 00:00:00", true, false},    // characters, not time
        {"2026-12-2", "2026-12-20", false, true},                      // the shorter first when it is a prefix
        {"", "2026-01-01 00:00:00", false, true},
    };
    // In the row with month 9, the first five characters match and then '9' is compared with '1',
    // so September counts as newer than October. An empty date is a prefix of every text and
    // therefore counts as the oldest.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        NgUserCellData* a = record("1", "a", c.a);
        NgUserCellData* b = record("2", "b", c.b);
        EXPECT_EQ(newest(a, b), c.aFirstNewest);
        EXPECT_EQ(oldest(a, b), c.aFirstOldest);
    }

    // Through the list: the rows in date order for each condition; equal dates in either order.
    std::vector<NgUserCellData*> records = {record("1", "a", "2026-12-21 00:00:00"), record("2", "b", "2026-12-24 00:00:00"),
                                            record("3", "c", "2026-12-21 00:00:00"), record("4", "d", "2026-12-01 00:00:00")};
    // The list accepts a null callback, and it sorts newest first without being asked.
    NgUserScrollLayer* list = NgUserScrollLayer::create(records, nullptr);
    scene->addChild(list);
    frame();
    // Joins the one-digit user ids in record order, so a whole order can be compared as one short
    // text.
    auto ids = [&] {
        std::string out;
        for (NgUserCellData* r : list->getRecords()) out += r->getToUserMasterId();
        return out;
    };
    // Record 2 has the latest date and 4 the earliest; 1 and 3 share a date, so their order is
    // left open.
    EXPECT_TRUE(ids() == "2134" || ids() == "2314") << ids();
    // Sorts the existing list again and rebuilds its rows within the call; no frame is needed
    // before reading them.
    list->createNgUserCellBySortCondition(NgUserScrollLayer::OLDEST_FIRST);
    EXPECT_TRUE(ids() == "4132" || ids() == "4312") << ids();
    // The row of index 0 shows the first record after the sort.
    auto* row0 = dynamic_cast<NgUserCellSprite*>(list->getScrollView()->getContainer()->getChildByTag(0));
    ASSERT_NE(row0, nullptr);
    EXPECT_EQ(row0->getRecord()->getToUserMasterId(), "4");
}

TEST_F(NgUserScrollLayerTest, ReportsTapsThatStayOnTheRowInsideTheView) {
    NgUserScrollLayer* list = makeList(100);
    vantor::Node* container = list->getScrollView()->getContainer();
    auto* row = dynamic_cast<NgUserCellSprite*>(container->getChildByTag(2));
    ASSERT_NE(row, nullptr);
    // Rows are 90 high, so y 45 is the middle; x 200 is clear of the release button, as the first
    // case expects a plain row tap.
    const Vec2 centre = row->convertToWorldSpace(Vec2(200, 45));
    vantor::Node* release = row->getChildByTag(NgUserCellSprite::kReleaseButtonTag);
    ASSERT_NE(release, nullptr);
    const Vec2 onRelease = centreOf(release);

    // A row that reaches below the view's lower edge (y 75): its part there is not visible.
    NgUserCellSprite* low = nullptr;
    // With the offset at -7976 this is row 11: its lower edge is at 88 * 90 - 7976 + 75 = 19 and
    // its top at 109. So y 40 is on the row but under the view's edge, while y 80 is on its
    // visible part.
    for (vantor::Node* n : container->getChildren()) {
        if (Utility::containsPoint(n, Vec2(200, 40))) low = dynamic_cast<NgUserCellSprite*>(n);
    }
    ASSERT_NE(low, nullptr);

    struct Case {
        const char* name;
        Vec2 from, to;
        NgUserCellData* data;  // null: no report
        bool release;
    };
    // A move of 9 still counts as a tap and one of 10 does not. The move of 10 goes up from the
    // middle of the row and ends at 55 of 90, still on the same row, so it is the distance that
    // cancels it.
    const Case cases[] = {
        {"moved 9", centre, centre + Vec2(9, 0), row->getRecord(), false},
        {"moved 10", centre, centre + Vec2(0, 10), nullptr, false},
        {"on the release button", onRelease, onRelease, row->getRecord(), true},
        {"ends outside the visible rect", Vec2(200, 40), Vec2(200, 40), nullptr, false},
        {"visible part of the low row", Vec2(200, 80), Vec2(200, 80), low->getRecord(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports add up in the fixture, so each case has to start from an empty vector.
        taps.clear();
        vantor::TouchInjector touch;
        touch.began(c.from);
        touch.ended(c.to);
        frame();
        if (c.data == nullptr) {
            EXPECT_TRUE(taps.empty());
        } else {
            // Stops here when nothing was reported, as taps[0] below would then read past the end.
            ASSERT_EQ(taps.size(), 1u);
            EXPECT_EQ(taps[0].data, c.data);
            EXPECT_EQ(taps[0].release, c.release);
        }
    }
}

// --- The screen ---

class NgUserListLayerTest : public FooterTest {
public:
    static constexpr const char* kListUrl = "http://game.test/ng_user/get_ng_user_list.php?";
    static constexpr const char* kUnblockUrl = "http://game.test/ng_user/unregist_ng_user.php?";
    // The entries are not in date order, so a list that skips sorting is noticed. The second user
    // id has a leading zero, and the third date is a number instead of a string.
    static constexpr const char* kThree =
        R"({"error_message": "", "ng_user_list": {
            "0": {"ng_user_id": "1", "to_user_master_id": "3", "ng_user_name": "みずき", "last_update_date": "2026-12-20 09:15:00"},
            "1": {"ng_user_id": "2", "to_user_master_id": "04", "ng_user_name": "はると", "last_update_date": "2026-12-24 21:40:00"},
            "2": {"ng_user_id": "3", "to_user_master_id": "7", "ng_user_name": "ななみ", "last_update_date": 5}}})";

    // The base set-up has to run first because it provides the scene. Creating the screen already
    // sends the first list request, which each test then finds unanswered.
    void SetUp() override {
        FooterTest::SetUp();
        screen = NgUserListLayer::create();
        scene->addChild(screen, 8, 5);
        frame();
    }

    // Gives call indexes, oldest first, so back() is the latest request and a growing size means a
    // new one went out.
    std::vector<size_t> listCalls() const { return callsTo(kListUrl); }
    /// Answers the thumbnail fetches ahead in the one-at-a-time queue, so that the
    /// screen's own requests go out.
    void settle() {
        // Answering one fetch can let the next one out, so this repeats until a round finds
        // nothing to answer. The limit of 20 keeps it from running forever.
        for (int round = 0; round < 20; ++round) {
            frame();
            bool answered = false;
            for (size_t i : http->unanswered()) {
                const std::string& url = http->call(i).url;
                // List and unblock requests stay open, because the tests choose their replies and
                // timing themselves.
                if (url == kListUrl || url == kUnblockUrl) continue;
                ASSERT_TRUE(http->succeed(i, pngBytes(4, 4)));
                answered = true;
            }
            if (!answered) break;
        }
        frame();
    }
    // The word must be passed already percent-encoded, as it goes into the expected body
    // unchanged.
    std::string listBody(const std::string& word) const {
        return suffixed("search_word=" + word + "&user_master_id=12345");
    }
    /// Answers the latest list request.
    void answerList(const std::string& body) {
        const std::vector<size_t> calls = listCalls();
        ASSERT_FALSE(calls.empty());
        reply(calls.back(), body);
    }
    // Null until a reply has built a list. It is looked up on each call, so no pointer is kept
    // across replies.
    NgUserScrollLayer* rows() const { return dynamic_cast<NgUserScrollLayer*>(screen->getChildByTag(2)); }
    // An empty result means either no list or a list without records; a test that must tell them
    // apart checks rows() as well.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (NgUserScrollLayer* list = rows())
            for (NgUserCellData* r : list->getRecords()) out.push_back(r->getNgUserName());
        return out;
    }
    std::string tabPicture(int tag) const {
        auto* s = dynamic_cast<vantor::Sprite*>(screen->getChildByTag(tag));
        if (s == nullptr) return "(none)";
        const std::string key = vantor::TextureCache::instance().getKeyForTexture(s->getTexture());
        // Keeps what follows the last slash. Without a slash, rfind gives npos, and adding 1 wraps
        // to 0, so the whole key is returned.
        return key.substr(key.rfind('/') + 1);
    }
    /// Presses the Yes (or No) button of the confirmation.
    void answerConfirmation(bool yes) {
        auto* popup = dynamic_cast<PopupNoYes*>(screen->getChildByTag(8));
        ASSERT_NE(popup, nullptr);
        advance(0.2f);
        vantor::Menu* menu = nullptr;
        for (vantor::Node* n : popup->getFrame()->getChildren())
            if (auto* m = dynamic_cast<vantor::Menu*>(n)) menu = m;
        ASSERT_NE(menu, nullptr);
        auto items = menu->getChildren();
        ASSERT_EQ(items.size(), 2u);
        // The menu holds No at index 0 and Yes at index 1.
        tap(items[yes ? 1 : 0]);
        // The unblock request waits behind any thumbnail fetches, so these are answered before the
        // caller looks for it.
        settle();
    }
    // Needs a list on screen, and the index must lie inside its row window, since rows outside it
    // do not exist. The index follows the current sort order.
    void tapRelease(int rowIndex) {
        auto* row = dynamic_cast<NgUserCellSprite*>(rows()->getScrollView()->getContainer()->getChildByTag(rowIndex));
        ASSERT_NE(row, nullptr);
        tap(row->getChildByTag(NgUserCellSprite::kReleaseButtonTag));
        frame();
    }

    NgUserListLayer* screen = nullptr;
};

TEST_F(NgUserListLayerTest, ListsNewestFirstUnderTheBarAndTabs) {
    ASSERT_EQ(listCalls().size(), 1u);
    EXPECT_EQ(http->call(listCalls()[0]).body, listBody(""));
    // The bar arrives with the first usable reply, while the child with tag 0 is there from the
    // start.
    EXPECT_EQ(screen->getChildByTag(4), nullptr);
    ASSERT_NE(screen->getChildByTag(0), nullptr);
    answerList(kThree);

    EXPECT_TRUE(screen->isListShown());
    ASSERT_NE(dynamic_cast<HeaderLayer*>(screen->getChildByTag(4)), nullptr);
    EXPECT_EQ(screen->getChildByTag(4)->getLocalZOrder(), 4);
    // A date that is not a string reads as empty and sorts last newest first.
    EXPECT_EQ(names(), (std::vector<std::string>{"はると", "みずき", "ななみ"}));
    // The id stays text: read as a number, "04" would become 4 and the unblock request would name
    // another id.
    EXPECT_EQ(rows()->getRecords()[0]->getToUserMasterId(), "04");
    EXPECT_EQ(tabPicture(6), "bt_new.png");
    EXPECT_EQ(tabPicture(7), "bt_old_gray.png");

    // Tabs act on touch-down.
    vantor::TouchInjector touch;
    touch.began(Vec2(540, 1130));
    // Checked before the touch ends and without a frame, so the sort must happen inside the
    // touch-down. The entry with the empty date now comes first.
    EXPECT_EQ(names(), (std::vector<std::string>{"ななみ", "みずき", "はると"}));
    EXPECT_EQ(tabPicture(6), "bt_new_gray.png");
    EXPECT_EQ(tabPicture(7), "bt_old.png");
    touch.ended(Vec2(540, 1130));
    touch.began(Vec2(180, 1130));
    touch.ended(Vec2(180, 1130));
    EXPECT_EQ(names(), (std::vector<std::string>{"はると", "みずき", "ななみ"}));
    EXPECT_EQ(tabPicture(6), "bt_new.png");

    // While a list shows, a tap on the shade keeps the screen.
    tap(Vec2(360, 40));
    // Waits longer than the 0.1 s a closing screen takes, so a close set off by the tap would
    // show.
    advance(0.3f);
    EXPECT_EQ(screen->getParent(), scene);
}

TEST_F(NgUserListLayerTest, SendsOneEncodedRequestPerSearchAndTheLastReplyWins) {
    answerList(kThree);
    struct Case {
        const char* text;
        const char* encoded;
    };
    // A raw & would start a new form field and a raw % an escape. The kana is three bytes in
    // UTF-8, E3 81 BF, and each is escaped.
    const Case cases[] = {{"a&b", "a%26b"}, {"100%", "100%25"}, {"み", "%E3%81%BF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = listCalls().size();
        screen->onInputSearchBox(c.text);
        settle();
        ASSERT_EQ(listCalls().size(), before + 1);
        EXPECT_EQ(http->call(listCalls().back()).body, listBody(c.encoded));
        // Answering frees the queue; left open, this request would hold back the one of the next
        // case.
        answerList(R"({"error_message": "", "ng_user_list": {}})");
    }

    // Two changes in a row: two requests; the one handled last decides.
    screen->onInputSearchBox("み");
    screen->onInputSearchBox("みず");
    settle();
    // Only the request for the first text is out at this point; the second waits in the queue
    // until the first has its reply.
    const std::vector<size_t> first = listCalls();
    reply(first.back(), kThree);
    settle();
    const std::vector<size_t> second = listCalls();
    ASSERT_EQ(second.size(), first.size() + 1);
    EXPECT_EQ(http->call(second.back()).body, listBody("%E3%81%BF%E3%81%9A"));
    // Switches to oldest first while the second request is open, so the tab check after the reply
    // proves a reset and not just an unchanged state.
    screen->sortByTabTag(7);
    reply(second.back(), R"({"error_message": "", "ng_user_list": {"0": {"ng_user_id": "1", "to_user_master_id": "3",
        "ng_user_name": "みずき", "last_update_date": "2026-12-20 09:15:00"}}})");
    // The single name replaces the three from the earlier reply; the lists are not merged.
    EXPECT_EQ(names(), (std::vector<std::string>{"みずき"}));
    // A reply lights the newest-first tab again.
    EXPECT_EQ(tabPicture(6), "bt_new.png");

    // Ending the search asks for the list again with an empty word.
    screen->onEndSearch();
    settle();
    EXPECT_EQ(http->call(listCalls().back()).body, listBody(""));
}

TEST_F(NgUserListLayerTest, UnblocksAfterYesAndReloadsAfterTheOk) {
    answerList(kThree);
    tapRelease(0);  // はると, whose id text is "04"
    ASSERT_NE(dynamic_cast<PopupNoYes*>(screen->getChildByTag(8)), nullptr);

    {
        SCOPED_TRACE("No sends nothing");
        answerConfirmation(false);
        EXPECT_TRUE(callsTo(kUnblockUrl).empty());
    }
    {
        SCOPED_TRACE("a reply that does not parse shows nothing and reloads nothing");
        tapRelease(0);
        answerConfirmation(true);
        ASSERT_EQ(callsTo(kUnblockUrl).size(), 1u);
        EXPECT_EQ(http->call(callsTo(kUnblockUrl)[0]).body, suffixed("user_master_id=12345&to_user_master_id=04"));
        // Counted just before the reply, so that a reload caused by it shows up as a larger
        // number.
        const size_t lists = listCalls().size();
        reply(callsTo(kUnblockUrl)[0], "<html>busy</html>");
        EXPECT_EQ(screen->getChildByTag(8), nullptr);
        advance(0.5f);
        EXPECT_EQ(listCalls().size(), lists);
    }
    {
        SCOPED_TRACE("refused: the server text, OK reloads nothing");
        tapRelease(0);
        answerConfirmation(true);
        const size_t lists = listCalls().size();
        reply(callsTo(kUnblockUrl).back(), R"({"error_message": "ブロックしていないユーザーです"})");
        auto* ok = dynamic_cast<PopupOk*>(screen->getChildByTag(8));
        ASSERT_NE(ok, nullptr);
        ok->removeFromParent();
        advance(0.5f);
        EXPECT_EQ(listCalls().size(), lists);
    }
    {
        SCOPED_TRACE("success: the message, OK reloads with an empty word");
        tapRelease(0);
        answerConfirmation(true);
        const size_t lists = listCalls().size();
        reply(callsTo(kUnblockUrl).back(), R"({"error_message": "", "message": "ブロックを解除しました"})");
        auto* ok = dynamic_cast<PopupOk*>(screen->getChildByTag(8));
        ASSERT_NE(ok, nullptr);
        advance(0.3f);
        tap(Vec2(360, 100));  // outside the frame: closes like OK
        advance(0.5f);
        // The reload request also queues behind thumbnail fetches and goes out only once they are
        // answered.
        settle();
        ASSERT_EQ(listCalls().size(), lists + 1);
        EXPECT_EQ(http->call(listCalls().back()).body, listBody(""));
    }
}

TEST_F(NgUserListLayerTest, AnErrorReplyShowsThePanelAndTheShadeCloses) {
    answerList(R"({"error_message": "ただいまメンテナンス中です", "ng_user_list": {}})");
    // The flag stays false although a list node is created below; it tells whether a list is
    // presented, not whether the node exists.
    EXPECT_FALSE(screen->isListShown());
    vantor::Label* text = nullptr;
    // The panel is found by z-order 1 and a label with tag 1 inside it. Children without such a
    // label give null in the cast and are passed over.
    for (vantor::Node* n : screen->getChildren())
        if (n->getLocalZOrder() == 1)
            if (auto* l = dynamic_cast<vantor::Label*>(n->getChildByTag(1))) text = l;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "ただいまメンテナンス中です");
    ASSERT_NE(screen->getChildByTag(4), nullptr);
    ASSERT_NE(screen->getChildByTag(6), nullptr);
    ASSERT_NE(rows(), nullptr);
    EXPECT_TRUE(rows()->getRecords().empty());

    // A tap on a tab does not close it; one on the shade does, 0.1 s later.
    vantor::TouchInjector().tap(Vec2(540, 1130));
    advance(0.2f);
    ASSERT_EQ(screen->getParent(), scene);
    tap(Vec2(360, 300));
    // The tap only starts the close: the screen is still attached right after it and gone after
    // the 0.2 s that follow.
    EXPECT_EQ(screen->getParent(), scene);
    advance(0.2f);
    // Asks the scene by tag instead of using the screen pointer, since the screen may be destroyed
    // once it is removed.
    EXPECT_EQ(scene->getChildByTag(5), nullptr);
}

TEST_F(NgUserListLayerTest, TheShadeBeforeTheFirstReplyClosesOnce) {
    // Holds a reference so that the screen can still be read after it leaves the scene; the
    // release at the end of the test balances it.
    screen->retain();
    tap(Vec2(360, 300));
    EXPECT_TRUE(screen->isClosing());
    // Half of the 0.1 s wait, so the second tap lands while the close is already under way. The
    // later advance brings the total to 0.15 s.
    advance(0.05f);
    tap(Vec2(360, 300));
    EXPECT_EQ(screen->getParent(), scene);
    advance(0.1f);
    EXPECT_EQ(screen->getParent(), nullptr);
    // Its pending list request left with it: a late reply reaches nothing.
    for (size_t i : http->unanswered()) http->succeed(i, kThree);
    advance(0.1f);
    // Had the late reply been handled, it would have built the bar and list on the detached
    // screen.
    EXPECT_EQ(screen->getChildByTag(4), nullptr);
    EXPECT_FALSE(screen->isListShown());
    screen->release();
}

TEST_F(NgUserListLayerTest, AnEmptyOrBrokenReplyChangesNothing) {
    answerList("");
    EXPECT_FALSE(screen->isListShown());
    EXPECT_EQ(screen->getChildByTag(4), nullptr);
    // The first request is used up by the empty reply, so a new one is sent to receive the broken
    // text.
    screen->onEndSearch();
    frame();
    answerList("{not json");
    EXPECT_FALSE(screen->isListShown());
    EXPECT_EQ(rows(), nullptr);
}

} // namespace
