// The present box against the engine's fake HTTP service: the rows of 0, 1 and 3 presents,
// the arrows by the page flags, the error panel and the background tap, both receives
// (bodies, the request token kept by a resend, the tap-blocking layer, the popup sizes, the
// reload after a success only) and the 50-point drag rule of its buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Common/ScrollBarSprite.h"
#include "FooterTestSupport.h"
#include "ShopScreenTestSupport.h"
#include "Scene/Common/Layer/PresentList/PresentListLayer.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using footertest::FooterTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// The query is part of the address, so url(kList) has to carry it when callsTo() looks the calls
// up. The form fields are checked apart from it, in the call's body.
const char* kList = "present/get_present_list.php?a=a";
const char* kOne = "present/receive_specific_one_present.php";
const char* kAll = "present/receive_all_present_in_one_page.php";

// A list reply of n presents ("プレゼント0" at the top), ids 100 + i.
std::string page(int n, int current = 1, int last = 1, bool next = false, bool prev = false) {
    // Each entry is keyed by its index, with a comma in front of all but the first, so n = 0
    // leaves an empty object. For i = 1 the text is , "1": {...} with the name プレゼント1 and the id
    // "101".
    std::string items;
    for (int i = 0; i < n; ++i) {
        items += (i ? ", \"" : "\"") + std::to_string(i) + R"(": {"item_image_path": "init/StampShop/icon_coin.png",
            "name_and_count": "プレゼント)" + std::to_string(i) + R"(", "message": "メッセージ", "navi_present_log_id": ")" +
                 std::to_string(100 + i) + "\"}";
    }
    // The page numbers and the two flags go in as bare JSON numbers and booleans, while the ids
    // above are quoted strings.
    return R"({"error_message": "", "current_view_page": )" + std::to_string(current) + R"(, "last_page": )" +
           std::to_string(last) + R"(, "has_next_page": )" + (next ? "true" : "false") + R"(, "has_prev_page": )" +
           (prev ? "true" : "false") + R"(, "present_item_list": {)" + items + "}}";
}

using classestest::textsUnder;

// Matches a whole label text, not a part of one.
bool has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

class PresentListTest : public shoptest::ShopScreenTest {
public:
    // The scene owns the box under tag 1, and the list request can be found by callsTo() once the
    // frame has run. The pointer returned is raw: a test that reads the box after it has left its
    // parent must hold a RefPtr of its own.
    PresentListLayer* openBox() {
        PresentListLayer* box = PresentListLayer::create();
        scene->addChild(box, 1, 1);
        frame();
        return box;
    }
    static std::string url(const char* path) { return std::string(kHost) + path; }
    /// Answers the last list request with body.
    void answerList(const std::string& body) {
        // A test that opens several boxes or turns pages has older list calls too, so the newest
        // is the one answered. A failed ASSERT here ends only this helper, and the test goes on.
        const std::vector<size_t> calls = callsTo(url(kList));
        ASSERT_FALSE(calls.empty());
        reply(calls.back(), body);
    }
    // Gives an empty vector both when no list is shown and when the list has no rows, so a test
    // for zero rows has to check the view as well. The order is that of the container's children,
    // not top to bottom.
    static std::vector<Node*> rowsOf(PresentListLayer* box) {
        auto* view = dynamic_cast<vantor::ScrollView*>(box->getChildByTag(PresentListLayer::kListTag));
        if (view == nullptr || view->getContainer() == nullptr) return {};
        std::vector<Node*> rows;
        for (Node* row : view->getContainer()->getChildren()) rows.push_back(row);
        return rows;
    }
    // Takes the first child that is a Button and gives null if there is none, so callers assert on
    // the result before they touch it.
    static Node* receiveButtonOf(Node* row) {
        for (Node* child : row->getChildren())
            if (dynamic_cast<vantor::Button*>(child)) return child;
        return nullptr;
    }
};

// Works out the whole layout from the measured row height h and the gap of 8. With three rows,
// entry 0 sits at 2 * (h + 8), entry 1 at h + 8 and entry 2 at 0.
TEST_F(PresentListTest, RowsStackDownFromTheTopOfTheViewEightPointsApart) {
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        PresentListLayer* box = openBox();
        const std::vector<size_t> calls = callsTo(url(kList));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(http->call(calls.back()).body, suffixed("&user_master_id=12345&request_page=1"));
        // The request asked for page 1 but the reply says page 2 of 3, so the checks of
        // getCurrentPage() and of the "2/3" label prove that both follow the reply.
        answerList(page(n, 2, 3, true, true));
        EXPECT_TRUE(box->getIsListShown());
        EXPECT_EQ(box->getCurrentPage(), 2);

        auto* view = dynamic_cast<vantor::ScrollView*>(box->getChildByTag(PresentListLayer::kListTag));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getLocalZOrder(), PresentListLayer::kListZ);
        EXPECT_EQ(view->getPosition(), Vec2(0, 188));
        EXPECT_EQ(view->getViewSize(), vantor::Size(720, 984));
        const std::vector<Node*> rows = rowsOf(box);
        ASSERT_EQ(rows.size(), static_cast<size_t>(n));
        // With no rows there is no front() to measure, and a height of 0 makes the sums below come
        // out as 0 too.
        const float h = n ? rows.front()->getContentSize().height : 0.f;
        // Entry "0" is the top row: the one furthest up in the container.
        for (Node* row : rows) {
            const std::vector<std::string> texts = textsUnder(row);
            ASSERT_FALSE(texts.empty());
            // The name ends in the entry's digit, so "プレゼント2" gives 2. This reads one character
            // and holds only while a page has at most ten entries.
            const int entry = texts.front().back() - '0';
            EXPECT_EQ(row->getPosition(), Vec2(360, (h + 8.f) * static_cast<float>(n - 1 - entry))) << texts.front();
            EXPECT_TRUE(has(texts, "メッセージ"));
        }
        // The gaps lie between rows only: three rows have two of them, 3h + 16 in all. The max()
        // keeps an empty list from getting a height of -8.
        const float content = n * h + 8.f * static_cast<float>(std::max(n - 1, 0));
        EXPECT_FLOAT_EQ(view->getContentSize().height, content);
        // This offset lines the top of the content up with the top of the 984-point view. An empty
        // list has no height, so its offset is the full 984.
        EXPECT_FLOAT_EQ(view->getContentOffset().y, 984.f - content);

        auto* bar = dynamic_cast<ScrollBarSprite*>(box->getChildByTag(PresentListLayer::kScrollBarTag));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPosition(), Vec2(714, 668));
        for (int tag : {PresentListLayer::kPageBackTag, PresentListLayer::kNextTag, PresentListLayer::kPrevTag,
                        PresentListLayer::kAllReceiveTag})
            EXPECT_NE(box->getChildByTag(tag), nullptr) << tag;
        auto* label = dynamic_cast<vantor::Label*>(box->getChildByTag(PresentListLayer::kPageLabelTag));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "2/3");
        // Each size starts from a fresh box: the old one leaves the scene and the request queue is
        // reset before the next openBox().
        box->removeFromParent();
        frame();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(PresentListTest, EachListReplyReplacesThePageInsteadOfAddingToIt) {
    PresentListLayer* box = openBox();
    answerList(page(3, 1, 2, true, false));
    // The tap sends a second list request, which is then the newest and so the one the next
    // answerList() answers.
    tap(box->getChildByTag(PresentListLayer::kNextTag));
    answerList(page(1, 2, 2, false, true));
    EXPECT_EQ(rowsOf(box).size(), 1u);
    // Walks every tag from kListTag to kAllReceiveTag, so these constants have to stay
    // consecutive. A count of 2 means the old page's part was left behind, and 0 means it was not
    // built again.
    for (int tag = PresentListLayer::kListTag; tag <= PresentListLayer::kAllReceiveTag; ++tag) {
        int count = 0;
        for (Node* child : box->getChildren()) count += child->getTag() == tag;
        EXPECT_EQ(count, 1) << tag;
    }
}

TEST_F(PresentListTest, TheArrowsFollowTheFlagsAndAskForTheNeighbouringPage) {
    struct Case {
        bool next, prev;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.next) + std::to_string(c.prev));
        PresentListLayer* box = openBox();
        // Page 2 of 3 has a neighbour on both sides, so the next arrow must ask for 3 and the
        // previous one for 1, whichever flags the reply sets.
        answerList(page(1, 2, 3, c.next, c.prev));
        struct Arrow {
            int tag;
            bool enabled;
            int asks;
        };
        for (const Arrow a : {Arrow{PresentListLayer::kNextTag, c.next, 3}, Arrow{PresentListLayer::kPrevTag, c.prev, 1}}) {
            // Looked up anew for each arrow, because the reply at the end of the former round has
            // replaced the page and its buttons.
            auto* arrow = dynamic_cast<vantor::Button*>(box->getChildByTag(a.tag));
            ASSERT_NE(arrow, nullptr);
            EXPECT_EQ(arrow->isEnabled(), a.enabled) << a.tag;
            const size_t before = callsTo(url(kList)).size();
            tap(arrow);
            const std::vector<size_t> calls = callsTo(url(kList));
            if (!a.enabled) {
                EXPECT_EQ(calls.size(), before) << "a gray arrow takes no touch";
                // No request went out, so there is nothing to answer and the page still stands for
                // the next arrow.
                continue;
            }
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(http->call(calls.back()).body,
                      suffixed("&user_master_id=12345&request_page=" + std::to_string(a.asks)));
            // Puts page 2 back before the other arrow is tried; its expected page number counts
            // from there.
            answerList(page(1, 2, 3, c.next, c.prev));
        }
        box->removeFromParent();
        frame();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(PresentListTest, ABackgroundTapClosesTheBoxOnlyWhileNoListIsShown) {
    auto* host = vantor::Layer::create();
    scene->addChild(host);
    enum class Reply { None, List, Error };
    for (Reply r : {Reply::None, Reply::List, Reply::Error}) {
        SCOPED_TRACE(static_cast<int>(r));
        // The reference keeps the box alive after the tap has closed it, so that getParent() can
        // still be read.
        vantor::RefPtr<PresentListLayer> box(PresentListLayer::create());
        host->addChild(box.get(), 1, 1);
        frame();
        clearSounds();
        // A list without presents still counts as shown, so the background tap must leave this box
        // open.
        if (r == Reply::List) answerList(page(0));
        if (r == Reply::Error) answerList(R"({"error_message": "ただいまメンテナンス中です"})");
        if (r == Reply::Error) {
            EXPECT_FALSE(box->getIsListShown());
            // The panel is found by its z-order among the box's children.
            vantor::Sprite* panel = nullptr;
            for (Node* child : box->getChildren())
                if (child->getLocalZOrder() == PresentListLayer::kErrorPanelZ) panel = dynamic_cast<vantor::Sprite*>(child);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->getPosition(), Vec2(360, 640));
            EXPECT_EQ(textsUnder(panel), std::vector<std::string>{"ただいまメンテナンス中です"});
            EXPECT_TRUE(sounds().empty()) << "the panel sounds once it has grown";
            advance(0.2f);
            EXPECT_FLOAT_EQ(panel->getScale(), 1.f);
            EXPECT_EQ(sounds(), std::vector<std::string>{"popup.mp3"});
            // An error reply builds none of the list's parts, neither the arrows nor the
            // receive-all button.
            for (int tag = PresentListLayer::kListTag; tag <= PresentListLayer::kAllReceiveTag; ++tag)
                EXPECT_EQ(box->getChildByTag(tag), nullptr) << tag;
            EXPECT_NE(box->getChildByTag(PresentListLayer::kHeaderTag), nullptr) << "the header stays";
        }
        // The tap lands on the very point where the error panel is centred, so a tap on the panel
        // closes the box as well. Without any reply the box closes too; only a shown list keeps
        // it.
        tap(Vec2(360, 640));
        EXPECT_EQ(box->getParent() == nullptr, r != Reply::List);
        if (box->getParent()) box->removeFromParent();
        frame();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(PresentListTest, TheHeaderIsTheTitleAndItsReturnClosesTheBox) {
    vantor::RefPtr<PresentListLayer> box(openBox());
    answerList(page(1));
    // The helper has fatal checks of its own, which would otherwise end only the helper and let
    // this test run on.
    ASSERT_NO_FATAL_FAILURE(expectHeaderReturnCloses(box.get(), PresentListLayer::kHeaderTag, PresentListLayer::kHeaderZ, "プレゼント一覧"));
}

TEST_F(PresentListTest, BothReceivesBlockTapsCarryOneTokenAndReloadOnlyAfterASuccess) {
    // A refusal keeps the popup at 300 points for both buttons; only the success of receive-all
    // gets 400. The list is asked for again just in the two success rows.
    struct Case {
        const char* name;
        const char* path;
        const char* body;
        const char* reply;
        const char* shown;
        float frameHeight;
        bool reloads;
    };
    const Case cases[] = {
        {"one", kOne, "&user_master_id=12345&navi_present_log_id=100",
         R"({"error_message": "", "receive_message": "プレゼント0を受け取りました。"})", "プレゼント0を受け取りました。", 300.f,
         true},
        {"one refused", kOne, "&user_master_id=12345&navi_present_log_id=100",
         R"({"error_message": "このプレゼントは受け取れません。"})", "このプレゼントは受け取れません。", 300.f, false},
        {"all", kAll, "&user_master_id=12345&page=2",
         R"({"error_message": "", "receive_message": "3件のプレゼントを受け取りました。"})", "3件のプレゼントを受け取りました。",
         400.f, true},
        {"all refused", kAll, "&user_master_id=12345&page=2", R"({"error_message": "受け取れるプレゼントがありません。"})",
         "受け取れるプレゼントがありません。", 300.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentListLayer* box = openBox();
        // The box stands on page 2, which is where page=2 in the receive-all body and
        // request_page=2 in the reload come from.
        answerList(page(3, 2, 2, false, true));
        // One side is made a std::string so that the texts are compared and not the pointers.
        const bool all = std::string(c.path) == kAll;
        // The last child of the container is entry 0, the top row, whose id is the 100 expected in
        // the body.
        Node* button = all ? box->getChildByTag(PresentListLayer::kAllReceiveTag) : receiveButtonOf(rowsOf(box).back());
        ASSERT_NE(button, nullptr);
        clearSounds();
        tap(button);
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});

        Node* blocker = box->getChildByTag(PresentListLayer::kModalTag);
        ASSERT_NE(blocker, nullptr);
        EXPECT_EQ(blocker->getLocalZOrder(), PresentListLayer::kModalZ);
        // Counted after the first tap, so it already includes that request and must not grow with
        // the taps that follow.
        const size_t sent = callsTo(url(c.path)).size();
        tap(button);
        tap(box->getChildByTag(PresentListLayer::kNextTag));
        EXPECT_EQ(callsTo(url(c.path)).size(), sent) << "the blocker takes every tap";

        const std::string token = box->getLastRequestToken();
        ASSERT_EQ(token.size(), 32u);
        // The first request fails without a reply. The next frame sends it again by itself, and
        // both calls must carry the same body and the same token, so that the two can be told to
        // be one request.
        ASSERT_TRUE(http->fail(callsTo(url(c.path)).back()));
        frame();
        const std::vector<size_t> calls = callsTo(url(c.path));
        ASSERT_EQ(calls.size(), sent + 1) << "a lost reply is sent again";
        for (size_t i : {calls[calls.size() - 2], calls.back()}) {
            EXPECT_EQ(http->call(i).body, suffixed(c.body));
            EXPECT_EQ(tokensOf(i), std::vector<std::string>{token});
        }
        // Taken before the reply, since a success sends the reload while the reply is handled.
        const size_t lists = callsTo(url(kList)).size();
        reply(calls.back(), c.reply);
        EXPECT_EQ(box->getChildByTag(PresentListLayer::kModalTag), nullptr);
        auto* popup = dynamic_cast<PopupOk*>(box->getChildByTag(PresentListLayer::kPopupTag));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getLocalZOrder(), PresentListLayer::kPopupZ);
        EXPECT_TRUE(has(textsUnder(popup), c.shown));
        ASSERT_NE(popup->getFrame(), nullptr);
        EXPECT_EQ(popup->getFrame()->getContentSize(), vantor::Size(620, c.frameHeight));
        const std::vector<size_t> after = callsTo(url(kList));
        ASSERT_EQ(after.size(), lists + (c.reloads ? 1 : 0));
        if (c.reloads) {
            EXPECT_EQ(http->call(after.back()).body, suffixed("&user_master_id=12345&request_page=2"));
        }
        box->removeFromParent();
        frame();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(PresentListTest, AReleaseFiftyPointsFromItsTouchDownIsADragNotAPress) {
    struct Case {
        const char* button;
        const char* path;
    };
    // (The arrows are too small for a 49-point drag to end on them.)
    for (const Case c : {Case{"receive", kOne}, Case{"receive all", kAll}}) {
        // The limit itself counts as a drag: 49 points still press and send one request, 50 send
        // none.
        for (float distance : {49.f, 50.f}) {
            SCOPED_TRACE(std::string(c.button) + " " + std::to_string(distance));
            PresentListLayer* box = openBox();
            answerList(page(1, 1, 2, true, false));
            Node* button = std::string(c.path) == kOne ? receiveButtonOf(rowsOf(box).front())
                                                       : box->getChildByTag(PresentListLayer::kAllReceiveTag);
            ASSERT_NE(button, nullptr);
            const size_t before = callsTo(url(c.path)).size();
            release(button, distance);
            EXPECT_EQ(callsTo(url(c.path)).size(), before + (distance < 50.f ? 1 : 0));
            box->removeFromParent();
            frame();
            HttpConnectNew::resetQueue();
        }
    }
}

TEST_F(PresentListTest, LeavingBeforeTheReplyDropsIt) {
    PresentListLayer* box = openBox();
    // The call's index is noted while the box is still in the scene, so that its late reply can be
    // delivered by hand.
    const size_t call = callsTo(url(kList)).back();
    // The box stays alive but has no parent, so the test shows that a late reply is dropped
    // because the box has left, not because it was freed.
    vantor::RefPtr<PresentListLayer> keep(box);
    box->removeFromParent();
    frame();
    http->succeed(call, page(2));
    frame();
    EXPECT_EQ(box->getChildByTag(PresentListLayer::kListTag), nullptr);
}

}  // namespace
