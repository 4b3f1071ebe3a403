// The notification list and its push-notice switches on the manual clock, against the
// engine's fake HTTP service: the request and the rows built from its reply, opened on the
// newest notice; a row's tap (30 points of movement still a tap, 31 a drag) opening the
// post over the town or the board on the category map and closing the screen; an error
// reply; ids that are not decimal text; and the switches, stored before they are sent.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationConfigurePopupLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListScrollLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListSprite.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/TownScene.h"
#include "ThreadTestSupport.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "image/TextureCache.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "ui/ScrollView.h"

namespace {

using json11::Json;

// Plays the notification screen and its switch popup through injected touches, prepared replies
// and stepped frames, then checks the node tree, the sounds, the saved values and the request
// bodies. A test opens the screen directly or from a footer, answers its list request and then
// reads the rows, which exist only after that reply. The switch tests extend the same fixture and
// start from an empty list. The fake HTTP service, the scene and the clock are shared through the
// fixture, so a test that loops over cases has to clear what one case left before the next begins.
constexpr const char* kListPath = "notification/get_notification_list.php";
constexpr const char* kFlagPath = "notification/set_notification_flg.php";

/// One notice as the server sends it.
Json notice(int i, const std::string& type = "thread_comment", int id1 = 25, int id2 = 3,
            const std::string& text1 = "広場") {
    // The offsets keep the fields apart: notice(3) has list id "103" and sender "13", so a row
    // that mixed up the two would fail. These two ids travel as text, while id1 to id3 travel as
    // numbers.
    return Json(Json::object{{"notification_list_id", std::to_string(100 + i)},
                             {"from_user_master_id", std::to_string(10 + i)},
                             {"type", type},
                             {"comment", "notice " + std::to_string(i)},
                             {"date_text", std::to_string(i) + "分前"},
                             {"id1", id1},
                             {"id2", id2},
                             {"id3", 0},
                             {"text1", text1},
                             {"text2", ""},
                             {"text3", ""}});
}

std::string listReply(const std::vector<Json>& notices) {
    Json::object list;
    // The list is an object keyed by the index as text, not an array. The object sorts its keys as
    // text, so from eleven notices on "10" is written before "2", and the order in the reply is no
    // longer the order of the indexes.
    for (size_t i = 0; i < notices.size(); ++i) list[std::to_string(i)] = notices[i];
    return Json(Json::object{{"error_message", ""}, {"notification_list", list}}).dump();
}

std::string listReply(int n) {
    std::vector<Json> notices;
    for (int i = 0; i < n; ++i) notices.push_back(notice(i));
    return listReply(notices);
}

// Fixture of the list tests. Its helpers return null, -1 or an empty vector when a piece is
// missing, and the tests assert on that before they go on.
class NotificationListTest : public threadtest::ThreadTest {
public:
    /// A new screen in host (the test scene by default), its request sent.
    NotificationListLayer* open(vantor::Node* host = nullptr) {
        NotificationListLayer* screen = NotificationListLayer::create();
        (host != nullptr ? host : scene)->addChild(screen, 4, 4);
        frame();
        return screen;
    }
    /// Answers whatever the queue sends before a request to url (one at a time: a town's
    /// own requests, thumbnails) until that one is sent; its index, or -1.
    long sentTo(const std::string& url) {
        // Each pass answers one request and runs a frame, which gives the queue a chance to send
        // the next. The bound of 100 passes ends the search if other requests keep coming.
        for (int guard = 0; guard < 100; ++guard) {
            const std::vector<size_t> open = http->unanswered();
            // All open requests are searched before one is answered, so the wanted request is
            // handed back still unanswered.
            for (size_t i : open)
                if (http->call(i).url == url) return static_cast<long>(i);
            // With nothing left in flight there is no answer that could bring the wanted request
            // out.
            if (open.empty()) return -1;
            const std::string& other = http->call(open.front()).url;
            // A thumbnail request needs bytes that decode as a picture, so it gets a small PNG;
            // the others get an empty JSON object.
            http->succeed(open.front(), other.find("compose_avatar.php") != std::string::npos ? pngBytes(8, 8) : "{}");
            frame();
        }
        return -1;
    }
    /// Answers the screen's list request with body.
    void answer(const std::string& body) {
        const long i = sentTo(std::string(kHost) + kListPath);
        // A failed ASSERT leaves this helper but not the calling test, so callers check the list
        // or the rows again. It also keeps -1 from being cast to a huge index below.
        ASSERT_GE(i, 0) << "no list request";
        reply(static_cast<size_t>(i), body);
        frame();
    }
    /// Answers the pending switch requests.
    void answerSwitches() {
        // Requests to other addresses, such as thumbnails, stay unanswered here.
        for (size_t i : http->unanswered())
            if (http->call(i).url == std::string(kHost) + kFlagPath) http->succeed(i, R"({"error_message": ""})");
        frame();
    }
    static NotificationListScrollLayer* listOf(NotificationListLayer* screen) {
        // Null until a reply has built the list, and still null after an error reply.
        return dynamic_cast<NotificationListScrollLayer*>(screen->getChildByTag(NotificationListLayer::kListTag));
    }
    static std::vector<NotificationListSprite*> rowsOf(NotificationListLayer* screen) {
        std::vector<NotificationListSprite*> rows;
        NotificationListScrollLayer* list = listOf(screen);
        // A screen without a list gives no rows, so a test fails on its row count instead of on a
        // null pointer.
        if (list == nullptr || list->getScrollView() == nullptr) return rows;
        // The rows come in child order, which the tests take as the order of the notices: rows[0]
        // is the oldest.
        for (vantor::Node* child : list->getScrollView()->getContainer()->getChildren())
            if (auto* row = dynamic_cast<NotificationListSprite*>(child)) rows.push_back(row);
        return rows;
    }
    /// A touch that begins on at and ends moved by (dx, dy).
    static void touch(const vantor::Vec2& at, float dx, float dy) {
        // The whole movement arrives in one step, and a move is sent even for (0, 0). No frame
        // runs in between, so the caller steps one before it looks at the result.
        vantor::TouchInjector injector;
        injector.began(at);
        injector.moved(at + vantor::Vec2(dx, dy));
        injector.ended(at + vantor::Vec2(dx, dy));
    }
    /// The world point of row's centre.
    static vantor::Vec2 rowCentre(NotificationListSprite* row) {
        const vantor::Size& s = row->getContentSize();
        // The conversion includes the scroll offset, so the point of a row scrolled out of view
        // lies outside the view.
        return row->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2));
    }
    /// The town scene with its town data in, or null.
    TownScene* enterTown() {
        auto* town = showTownScene();
        if (town == nullptr) return nullptr;
        // The town's requests are answered before the scene is handed out, so a test starts with
        // the town loaded.
        answerTown();
        frame();
        return town;
    }
    /// The category map (its category request left unanswered) with a footer on it.
    AllTownScene* enterMap() {
        vantor::Scene* s = AllTownScene::createScene();
        director()->replaceScene(s);
        frame();
        auto* map = dynamic_cast<AllTownScene*>(Utility::searchNodeByName(s, "AllTownScene"));
        if (map == nullptr) return nullptr;
        // The tag 16 is what openFromFooter() looks for; under another tag the footer would not be
        // found on the map.
        map->addChild(map->createFooterLayer(), 15, 16);
        frame();
        return map;
    }
    /// The screen the footer on host opened from its notification button.
    static NotificationListLayer* openFromFooter(vantor::Node* host) {
        auto* footer = dynamic_cast<FooterLayer*>(host->getChildByTag(16));
        if (footer == nullptr) return nullptr;
        // The footer hangs the screen in its own contents, so it is fetched back from the footer
        // by tag and not from host.
        footer->openFooterContents("notice2");
        return dynamic_cast<NotificationListLayer*>(footer->getFooterContents(FooterLayer::kNotificationTag));
    }
};

TEST_F(NotificationListTest, OpensWithItsTitleBarAndBackAsksForTheListAndSwallowsTouches) {
    // A layer below that claims every touch it is offered.
    int touchesBelow = 0;
    addTouchCounter(scene, touchesBelow);

    NotificationListLayer* screen = open();
    // The screen removes itself when it closes. This reference keeps it alive so that getParent()
    // can still be asked afterwards.
    vantor::RefPtr<NotificationListLayer> hold(screen);
    const std::vector<size_t> calls = callsTo(std::string(kHost) + kListPath);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(http->call(calls[0]).body, suffixed("user_master_id=12345"));
    auto* header = dynamic_cast<HeaderLayer*>(screen->getChildByTag(NotificationListLayer::kHeaderTag));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getLocalZOrder(), NotificationListLayer::kHeaderZ);

    tap(vantor::Vec2(360, 640));
    EXPECT_EQ(touchesBelow, 0);

    // The title bar's return (at (43, 1190)) runs 0.01 s after the tap.
    clearSounds();
    tap(vantor::Vec2(43, 1190));
    // Runs well past the 0.01 s delay, so the close has happened by the time the parent is
    // checked.
    advance(0.05f);
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    // The same tap as before now reaches the layer below. This shows that the counter works and
    // that the zero above came from the screen swallowing the touch.
    tap(vantor::Vec2(360, 640));
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(NotificationListTest, RowsGoBottomUpAndTheListOpensOnTheNewest) {
    struct Case {
        int notices;
    };
    // An empty list, a single row that leaves the view partly empty, and enough rows to overflow
    // it.
    for (const Case& c : {Case{0}, Case{1}, Case{10}}) {
        SCOPED_TRACE(c.notices);
        NotificationListLayer* screen = open();
        answer(listReply(c.notices));
        NotificationListScrollLayer* list = listOf(screen);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getLocalZOrder(), NotificationListLayer::kListZ);
        vantor::ScrollView* view = list->getScrollView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getPosition(), vantor::Vec2(0, 75));
        EXPECT_EQ(view->getViewSize(), vantor::Size(720, 1189));

        const std::vector<NotificationListSprite*> rows = rowsOf(screen);
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.notices));
        // The height is read from a row, so the test does not depend on its value; with no rows it
        // is zero and the content is just the 91 points.
        const float rowHeight = rows.empty() ? 0.f : rows[0]->getContentSize().height;
        const float content = static_cast<float>(c.notices) * rowHeight + 91.f;
        EXPECT_EQ(view->getContentSize().height, content);
        // This offset puts the top of the content at the top of the view, while an offset of 0
        // would show the bottom, where the oldest row lies. With no notices the content is 91 high
        // and the offset is 1189 - 91 = 1098; once the content is taller than the view, the offset
        // turns negative.
        EXPECT_EQ(view->getContentOffset().y, 1189.f - content);
        for (size_t i = 0; i < rows.size(); ++i) {
            // Row 0 sits at the bottom of the content and each later notice one row higher, so the
            // last one ends up on top.
            EXPECT_EQ(rows[i]->getPosition(), vantor::Vec2(0, static_cast<float>(i) * rowHeight));
            EXPECT_EQ(rows[i]->getComment(), "notice " + std::to_string(i));
            EXPECT_EQ(rows[i]->getNotificationListId(), 100 + static_cast<int>(i));
            EXPECT_EQ(rows[i]->getFromUserMasterId(), 10 + static_cast<int>(i));
            ASSERT_NE(rows[i]->getCommentLabel(), nullptr);
            EXPECT_EQ(rows[i]->getCommentLabel()->getString(), "notice " + std::to_string(i));
            EXPECT_EQ(rows[i]->getDateLabel()->getString(), std::to_string(i) + "分前");
        }
        if (c.notices == 10) {
            // The newest (the last notice) is the top row and in view under the title bar;
            // the oldest is far below the view.
            const vantor::Vec2 top = rowCentre(rows[9]);
            // By the layout above the centre of the top row lies at 75 + 1189 - 91 - rowHeight /
            // 2, that is 1173 less half a row. The bounds ask that it falls within the upper two
            // row heights of the view.
            EXPECT_GT(top.y, 75.f + 1189.f - 2 * rowHeight);
            EXPECT_LT(top.y, 75.f + 1189.f);
            EXPECT_LT(rowCentre(rows[0]).y, 75.f);
            // Each row asked for its sender's thumbnail (the newest: user 19).
            size_t asked = 0;
            // The newest notice is number 9, so its sender is 10 + 9 = 19. The "&" at the end of
            // the pattern keeps an id such as 190 from matching.
            for (HttpConnectNew::Request* r : HttpConnectNew::getRequestList())
                if (r->getUrl().find("town/compose_avatar.php?user_master_id=19&") != std::string::npos) ++asked;
            EXPECT_EQ(asked, 1u);
        }
        // The next case opens its own screen in the same scene, so this one has to go first.
        screen->removeFromParent();
        frame();
    }
}

TEST_F(NotificationListTest, ARowActsWhenTheTouchMovedAtMost30Points) {
    ASSERT_NE(enterTown(), nullptr);
    struct Case {
        float dx, dy;
        bool acts;
    };
    // The limit is tested on both sides, 30 and 31, along each axis. The move (18, 24) has a
    // straight length of 30 but a sum of 42, so the row would fail this case if it added the two
    // axes.
    for (const Case& c : {Case{30, 0, true}, Case{0, -30, true}, Case{18, 24, true}, Case{31, 0, false},
                          Case{0, 31, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(director()->getRunningScene(), "TownScene"));
        ASSERT_NE(town, nullptr);
        NotificationListLayer* screen = openFromFooter(town);
        ASSERT_NE(screen, nullptr);
        answer(listReply({notice(0, "thread_like", 77, 3)}));
        const std::vector<NotificationListSprite*> rows = rowsOf(screen);
        ASSERT_EQ(rows.size(), 1u);
        // A tap that acts takes the screen out of its parent; the reference keeps it valid for the
        // check below.
        vantor::RefPtr<NotificationListLayer> hold(screen);
        clearSounds();
        // A point near the row's left edge, so a move to the right stays on it.
        const vantor::Vec2 at = rows[0]->convertToWorldSpace(vantor::Vec2(200, 60));
        touch(at, c.dx, c.dy);
        frame();
        auto* detail = dynamic_cast<ThreadReplyLayer*>(town->getChildByTag(TownScene::kThreadReplyTag));
        // The post opening, the screen closing and the sound go together: a tap brings all three,
        // a drag none.
        EXPECT_EQ(detail != nullptr, c.acts);
        EXPECT_EQ(screen->getParent() == nullptr, c.acts);
        EXPECT_EQ(sounds(), c.acts ? std::vector<std::string>{"button.mp3"} : std::vector<std::string>{});
        if (detail != nullptr) {
            EXPECT_EQ(detail->getThreadId(), "77");
            // The same town serves every case. A post left here would be found by its tag in the
            // next case and make a drag look like a tap.
            town->removeChildByTag(TownScene::kThreadReplyTag);
            town->removeChildByTag(TownScene::kThreadBackTag);
        } else {
            // A drag leaves the screen open, so the test takes it away itself before the footer
            // opens the next one.
            screen->removeFromParent();
        }
        frame();
    }
}

TEST_F(NotificationListTest, ACommentOrLikeOpensThePostInATownAndTheBoardOnTheMapOtherTypesOnlySound) {
    struct Case {
        const char* what;
        bool inTown;
        const char* type;
        bool opens;
    };
    // Both post types run in both scenes, and one type that opens nothing runs in each. The last
    // type is an empty text, which must be handled like an unknown one.
    const Case cases[] = {
        {"a comment in a town", true, "thread_comment", true},
        {"a like in a town", true, "thread_like", true},
        {"a like on the map", false, "thread_like", true},
        {"a comment on the map", false, "thread_comment", true},
        {"another type in a town", true, "friend_request", false},
        {"another type on the map", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vantor::Node* host = nullptr;
        if (c.inTown) {
            // Each case enters its scene anew, so posts and boards of earlier cases do not have to
            // be removed.
            host = enterTown();
        } else {
            host = enterMap();
        }
        ASSERT_NE(host, nullptr);
        NotificationListLayer* screen = openFromFooter(host);
        ASSERT_NE(screen, nullptr);
        // Two notices with different ids and names: a tap on the second must use 61, 4 and its own
        // board name, so taking the data from the first row would show.
        answer(listReply({notice(0, "thread_comment", 5, 2, "前の掲示板"), notice(1, c.type, 61, 4, "釣り")}));
        const std::vector<NotificationListSprite*> rows = rowsOf(screen);
        ASSERT_EQ(rows.size(), 2u);
        vantor::RefPtr<NotificationListLayer> hold(screen);
        clearSounds();
        tap(rowCentre(rows[1]));
        frame();
        // The sound is expected for every type, also where nothing opens and the screen stays.
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        EXPECT_EQ(screen->getParent() == nullptr, c.opens);
        if (c.inTown) {
            auto* detail = dynamic_cast<ThreadReplyLayer*>(host->getChildByTag(TownScene::kThreadReplyTag));
            ASSERT_EQ(detail != nullptr, c.opens);
            if (detail != nullptr) {
                // In a town id1 of the notice names the post to open.
                EXPECT_EQ(detail->getThreadId(), "61");
            }
        } else {
            auto* board = dynamic_cast<ThreadListLayer*>(host->getChildByTag(AllTownScene::kThreadListTag));
            ASSERT_EQ(board != nullptr, c.opens);
            if (board != nullptr) {
                // On the map no single post is opened: id2 chooses the board's category and text1
                // becomes its title.
                EXPECT_EQ(board->getCategorySubId(), 4);
                EXPECT_EQ(board->getBoardName(), "釣り");
                EXPECT_EQ(board->getLocalZOrder(), AllTownScene::kThreadListZ);
            }
        }
    }
}

TEST_F(NotificationListTest, OutsideATownAndTheMapARowOpensNothingAndTheScreenStays) {
    // The screen hangs in the plain test scene, where there is neither a town nor a map to open
    // the post on.
    NotificationListLayer* screen = open();
    answer(listReply({notice(0, "thread_comment")}));
    const std::vector<NotificationListSprite*> rows = rowsOf(screen);
    ASSERT_EQ(rows.size(), 1u);
    clearSounds();
    tap(rowCentre(rows[0]));
    frame();
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(screen->getParent(), scene);
}

TEST_F(NotificationListTest, AnErrorMessageShowsAPopupWhoseOkClosesTheScreen) {
    NotificationListLayer* screen = open();
    vantor::RefPtr<NotificationListLayer> hold(screen);
    // The reply carries a notice as well as the message. The message must win: no list is built
    // from the notice.
    answer(R"({"error_message": "通知を読み込めませんでした", "notification_list": {"0": {"type": "thread_like"}}})");
    EXPECT_EQ(listOf(screen), nullptr);
    auto* popup = dynamic_cast<PopupOk*>(screen->getChildByTag(NotificationListLayer::kErrorPopupTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), NotificationListLayer::kErrorPopupZ);
    // Lets the popup finish growing before the tap; the second wait covers the time it takes to
    // close and report its OK.
    advance(0.5f);
    // A tap outside the grown frame is the popup's OK.
    tap(vantor::Vec2(360, 100));
    advance(0.5f);
    EXPECT_EQ(screen->getParent(), nullptr);
}

TEST_F(NotificationListTest, AnIdThatIsNotDecimalTextReadsZero) {
    struct Case {
        Json value;
        int expected;
    };
    // 2147483647 is the largest value accepted; one more reads 0 and is neither wrapped nor
    // clamped. A lenient parser would read "12abc" as 12 and take " 7" and "+7" as 7, and here all
    // three read 0. A JSON number or null is not text, so it reads 0 too, even the plain 7.
    const Case cases[] = {
        {Json("42"), 42},         {Json("0"), 0},           {Json("2147483647"), INT_MAX},
        {Json("2147483648"), 0},  {Json("99999999999"), 0}, {Json("12abc"), 0},
        {Json("abc"), 0},         {Json(""), 0},            {Json("-5"), 0},
        {Json(" 7"), 0},          {Json("+7"), 0},          {Json(7), 0},
        {Json(nullptr), 0},
    };
    std::vector<Json> notices;
    for (const Case& c : cases) {
        // Starts from a valid notice and overwrites just the two ids, so a failure can only come
        // from them.
        Json::object n = notice(0).object_items();
        n["notification_list_id"] = c.value;
        n["from_user_master_id"] = c.value;
        notices.push_back(Json(n));
    }
    NotificationListLayer* screen = open();
    answer(listReply(notices));
    const std::vector<NotificationListSprite*> rows = rowsOf(screen);
    // All 13 notices must give a row, since a bad id does not drop its notice. The keys run from
    // "0" to "12", so comparing by index below also proves that the rows follow the numeric order
    // and not the text order, which would put "10" third.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].value.dump());
        EXPECT_EQ(rows[i]->getNotificationListId(), cases[i].expected);
        EXPECT_EQ(rows[i]->getFromUserMasterId(), cases[i].expected);
    }
}

// --- The switches ---

class NotificationSwitchTest : public NotificationListTest {
public:
    /// The switches, opened from the screen's settings button and grown to full size.
    NotificationConfigurePopupLayer* openSwitches() {
        // Kept in the member because the tests need the screen afterwards, to compare parents and
        // to remove it.
        screen = open();
        answer(listReply(0));
        // Cleared just before the tap, so the recorded sounds are those of opening the popup.
        clearSounds();
        // The settings button sits at the right end of the title bar.
        auto* header = dynamic_cast<HeaderLayer*>(screen->getChildByTag(NotificationListLayer::kHeaderTag));
        vantor::Node* button = header->getHeaderBack()->getChildByTag(HeaderLayer::TAG_GACHA_OR_SETTINGS);
        if (button == nullptr) return nullptr;
        tap(centreOf(button));
        // Gives the frame time to grow to full size; until then its buttons are not at their final
        // points.
        advance(0.3f);
        return dynamic_cast<NotificationConfigurePopupLayer*>(screen->getChildByTag(NotificationListLayer::kConfigureTag));
    }
    static std::string pictureOf(vantor::Sprite* sprite) {
        const std::string key = vantor::TextureCache::instance().getKeyForTexture(sprite->getTexture());
        // Keeps the file name after the last slash. Without a slash rfind gives npos, adding 1
        // wraps to 0 and the whole key is returned.
        return key.substr(key.rfind('/') + 1);
    }
    /// The four pictures: comment on, comment off, like on, like off.
    static std::vector<std::string> pictures(NotificationConfigurePopupLayer* p) {
        return {pictureOf(p->getCommentOnButton()), pictureOf(p->getCommentOffButton()),
                pictureOf(p->getLikeOnButton()), pictureOf(p->getLikeOffButton())};
    }
    // Collects every switch request since the test began, answered or not, so a test with several
    // cases has to compare against an earlier count.
    std::vector<std::string> flagBodies() const {
        std::vector<std::string> out;
        for (size_t i : callsTo(std::string(kHost) + kFlagPath)) out.push_back(http->call(i).body);
        return out;
    }
    // The bodies are compared as whole text, so the order of the parameters counts, and both
    // values are expected even when just one has changed.
    static std::string body(int comment, int like) {
        return suffixed("user_master_id=12345&notification_flg_comment=" + std::to_string(comment) +
                        "&notification_flg_like=" + std::to_string(like));
    }

    // A plain pointer that does not keep the screen alive; each openSwitches() replaces it.
    NotificationListLayer* screen = nullptr;
};

TEST_F(NotificationSwitchTest, OpensFromTheSettingsButtonWithBothOnByDefault) {
    NotificationConfigurePopupLayer* popup = openSwitches();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), NotificationListLayer::kConfigureZ);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"button.mp3", "popup.mp3"}));
    EXPECT_EQ(popup->getFrame()->getScale(), 1.f);
    // 0 stands for on and 1 for off, so a store without values shows both switches on. The button
    // of the current state is coloured and its partner is grey.
    EXPECT_EQ(popup->getCommentFlg(), 0);
    EXPECT_EQ(popup->getLikeFlg(), 0);
    EXPECT_EQ(pictures(popup), (std::vector<std::string>{"bt_on.png", "bt_off_gray.png", "bt_on.png", "bt_off_gray.png"}));
}

TEST_F(NotificationSwitchTest, OnlyTheGreyButtonOfAPairStoresAndSendsBothValues) {
    // One tap per case: the values stored before, the button tapped, whether it acts and the
    // values expected after.
    struct Case {
        const char* what;
        int comment, like;  // stored before the popup opens
        int button;         // 0 comment on, 1 comment off, 2 like on, 3 like off
        bool acts;
        int commentAfter, likeAfter;
    };
    // A coloured button stands for the state already in force, so tapping it changes and sends
    // nothing. In "grey like on, comment off kept" the store starts at 1, 1 and the tap must send
    // 1, 0, which shows that the untouched comment value is sent as stored and not reset.
    const Case cases[] = {
        {"grey comment off", 0, 0, 1, true, 1, 0},
        {"grey comment on", 1, 0, 0, true, 0, 0},
        {"grey like off", 0, 0, 3, true, 0, 1},
        {"grey like on, comment off kept", 1, 1, 2, true, 1, 0},
        {"coloured comment on", 0, 0, 0, false, 0, 0},
        {"coloured comment off", 1, 0, 1, false, 1, 0},
        {"coloured like on", 0, 0, 2, false, 0, 0},
        {"coloured like off", 0, 1, 3, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before openSwitches(), because the popup takes its starting state from the
        // store.
        SaveData::saveInt(NotificationConfigurePopupLayer::kCommentKey, c.comment);
        SaveData::saveInt(NotificationConfigurePopupLayer::kLikeKey, c.like);
        // Requests of earlier cases are still in the record, so each case counts from here.
        const size_t sentBefore = flagBodies().size();
        NotificationConfigurePopupLayer* popup = openSwitches();
        ASSERT_NE(popup, nullptr);
        vantor::Sprite* buttons[] = {popup->getCommentOnButton(), popup->getCommentOffButton(),
                                     popup->getLikeOnButton(), popup->getLikeOffButton()};
        tap(buttons[c.button]);
        frame();
        answerSwitches();
        EXPECT_EQ(SaveData::loadInt(NotificationConfigurePopupLayer::kCommentKey), c.commentAfter);
        EXPECT_EQ(SaveData::loadInt(NotificationConfigurePopupLayer::kLikeKey), c.likeAfter);
        const std::vector<std::string> sent = flagBodies();
        // Stops the test on a wrong count before sent.back() is read.
        ASSERT_EQ(sent.size(), sentBefore + (c.acts ? 1 : 0));
        if (c.acts) {
            EXPECT_EQ(sent.back(), body(c.commentAfter, c.likeAfter));
        }
        // The popup shows what is stored, and stays open.
        EXPECT_EQ(popup->getParent(), screen);
        EXPECT_EQ(popup->getCommentFlg(), c.commentAfter);
        EXPECT_EQ(popup->getLikeFlg(), c.likeAfter);
        // The on picture is grey exactly when the value is 1, the off picture exactly when it is
        // 0, so one button of each pair is grey. The buttons are asked for again, not taken from
        // the array filled before the tap.
        EXPECT_EQ(pictureOf(popup->getCommentOnButton()), c.commentAfter == 1 ? "bt_on_gray.png" : "bt_on.png");
        EXPECT_EQ(pictureOf(popup->getCommentOffButton()), c.commentAfter == 0 ? "bt_off_gray.png" : "bt_off.png");
        EXPECT_EQ(pictureOf(popup->getLikeOnButton()), c.likeAfter == 1 ? "bt_on_gray.png" : "bt_on.png");
        EXPECT_EQ(pictureOf(popup->getLikeOffButton()), c.likeAfter == 0 ? "bt_off_gray.png" : "bt_off.png");
        screen->removeFromParent();
        frame();
    }
}

TEST_F(NotificationSwitchTest, TheStoredValueIsWrittenBeforeTheRequestAndNeverRolledBack) {
    NotificationConfigurePopupLayer* popup = openSwitches();
    ASSERT_NE(popup, nullptr);
    tap(popup->getCommentOffButton());
    // Not answered yet: the store has the new value already.
    EXPECT_EQ(SaveData::loadInt(NotificationConfigurePopupLayer::kCommentKey), 1);
    // Both values went out in a single request, although just the comment switch was tapped.
    const std::vector<size_t> calls = callsTo(std::string(kHost) + kFlagPath);
    ASSERT_EQ(calls.size(), 1u);
    // An error reply changes nothing and shows nothing.
    reply(calls[0], R"({"error_message": "保存できませんでした"})");
    EXPECT_EQ(SaveData::loadInt(NotificationConfigurePopupLayer::kCommentKey), 1);
    // A popup for the error message would have been a third child.
    EXPECT_EQ(popup->getChildrenCount(), 2u);  // the shade and the frame
    // Closed before its answer, the request still goes out.
    tap(popup->getLikeOffButton());
    popup->removeFromParent();
    frame();
    answerSwitches();
    ASSERT_EQ(flagBodies().size(), 2u);
    // The comment value is still 1 although its own request was refused, so the like request
    // carries 1, 1. A rollback after the error would have made it 0, 1.
    EXPECT_EQ(flagBodies().back(), body(1, 1));
}

TEST_F(NotificationSwitchTest, ATouchEndingOutsideTheFrameClosesWithoutSendingOnTheFrameNothing) {
    NotificationConfigurePopupLayer* popup = openSwitches();
    ASSERT_NE(popup, nullptr);
    vantor::RefPtr<NotificationConfigurePopupLayer> hold(popup);
    // The label side of the frame, then a point between the buttons.
    tap(popup->getFrame()->convertToWorldSpace(vantor::Vec2(NotificationConfigurePopupLayer::kLabelX + 10,
                                                            NotificationConfigurePopupLayer::kCommentY)));
    tap(popup->getFrame()->convertToWorldSpace(vantor::Vec2(460, 150)));
    // Neither point is on a button, so the touches change nothing and the popup stays.
    EXPECT_EQ(popup->getParent(), screen);
    // A touch that begins on the frame but ends outside it closes too.
    vantor::TouchInjector injector;
    injector.began(centreOf(popup->getFrame()));
    // The end of the touch decides: it began at the centre of the frame, and (360, 100) lies
    // outside it.
    injector.ended(vantor::Vec2(360, 100));
    frame();
    EXPECT_EQ(popup->getParent(), nullptr);
    // Closing this way must leave no trace: no request was sent and both stored values still read
    // 0.
    EXPECT_TRUE(flagBodies().empty());
    EXPECT_EQ(SaveData::loadInt(NotificationConfigurePopupLayer::kCommentKey), 0);
    EXPECT_EQ(SaveData::loadInt(NotificationConfigurePopupLayer::kLikeKey), 0);
}

TEST_F(NotificationSwitchTest, ManySwitchesLeaveExactlyFourButtonsInTheFrame) {
    NotificationConfigurePopupLayer* popup = openSwitches();
    ASSERT_NE(popup, nullptr);
    const size_t labels = 2;
    for (int i = 0; i < 12; ++i) {
        // Even passes switch the comment, odd ones the like. The flag picks the grey button of the
        // pair each time, so each of the 12 taps acts.
        tap(i % 2 == 0 ? (popup->getCommentFlg() == 0 ? popup->getCommentOffButton() : popup->getCommentOnButton())
                       : (popup->getLikeFlg() == 0 ? popup->getLikeOffButton() : popup->getLikeOnButton()));
        answerSwitches();
    }
    // Two labels and four buttons make six children. If a switch put new buttons in without taking
    // the old ones out, the count would grow with the taps.
    EXPECT_EQ(popup->getFrame()->getChildrenCount(), labels + 4);
    EXPECT_EQ(flagBodies().size(), 12u);
    // Each switch was tapped six times, an even number, so both are back at 0.
    EXPECT_EQ(flagBodies().back(), body(0, 0));
}

} // namespace
