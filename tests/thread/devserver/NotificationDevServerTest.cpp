// The notification list against the development server, as the seeded player つむぎ (70) in
// town 1: the footer's badge lights for the seeded notices, its button opens the list with
// them newest on top, the settings button opens the switches, a switch is stored on the
// device and by the server (read back from the server's store), and the newest row opens its
// post over the town. With the art set in place the screens are drawn on Mesa's GLES2 and
// saved under the build tree as tests/thread/screens/notices_list.png, notices_switches.png
// and notices_detail.png.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "../../town/devserver/TownDevServerFixture.h"
#include "Common/HeaderLayer.h"
#include "Common/NewMarkSprite.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationConfigurePopupLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListScrollLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListSprite.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "input/TouchInjector.h"
#include "ui/ScrollView.h"

namespace {

// つむぎ's place in users.json.
constexpr int kTsumugiIndex = 13;

class NotificationDevServerTest : public town_devserver::TownDevServerFixture {
public:
    NotificationDevServerTest() : TownDevServerFixture("notices", kTsumugiIndex) {}

    /// The footer's i-th bar button.
    static vantor::Node* barButton(FooterLayer* footer, int i) {
        int n = 0;
        for (vantor::Node* child : footer->getChildren())
            if (child->getTag() == FooterLayer::kButtonTag && n++ == i) return child;
        return nullptr;
    }
    /// The server's stored switches of player id (comment, like), or (-1, -1) without a row.
    static std::pair<int, int> storedSwitches(int id) {
        std::pair<int, int> out{-1, -1};
        sqlite3* db = nullptr;
        const std::string file = qm::test::devServerDataDir() + "/state.sqlite";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return out;
        }
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT comment_flg, like_flg FROM notification_flags WHERE user_master_id = ?", -1,
                               &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(st, 1, id);
            if (sqlite3_step(st) == SQLITE_ROW) out = {sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)};
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(NotificationDevServerTest, TheBadgeListsTheSeededNoticesASwitchIsStoredAndARowOpensThePost) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    auto* footer = dynamic_cast<FooterLayer*>(town->getChildByTag(TownScene::kFooterTag));
    ASSERT_NE(footer, nullptr);

    // Never opened on this device: the seeded notices light the badge.
    ASSERT_TRUE(runUntil([&] { return footer->getNotificationNewMark() != nullptr; }, 30)) << "no badge";
    EXPECT_TRUE(footer->getNotificationNewMark()->isVisible());
    vantor::Node* button = barButton(footer, 1);
    ASSERT_NE(button, nullptr);
    vantor::TouchInjector().tap(centreOf(button));
    auto* screen = dynamic_cast<NotificationListLayer*>(footer->getFooterContents(FooterLayer::kNotificationTag));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(footer->getNotificationNewMark(), nullptr);

    // The three seeded notices, the oldest lowest.
    NotificationListScrollLayer* list = nullptr;
    ASSERT_TRUE(runUntil([&] {
        list = dynamic_cast<NotificationListScrollLayer*>(screen->getChildByTag(NotificationListLayer::kListTag));
        return list != nullptr && list->getScrollView() != nullptr;
    }, 30)) << "no list";
    std::vector<NotificationListSprite*> rows;
    for (vantor::Node* child : list->getScrollView()->getContainer()->getChildren())
        if (auto* row = dynamic_cast<NotificationListSprite*>(child)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->getComment(), "れんさんがあなたの投稿にコメントしました");
    EXPECT_EQ(rows[0]->getDateText(), "3日前");
    EXPECT_EQ(rows[1]->getFromUserMasterId(), 72);
    EXPECT_EQ(rows[2]->getNotificationListId(), 6);
    EXPECT_EQ(rows[2]->getId1(), 24);
    EXPECT_EQ(rows[2]->getText1(), "Square board");
    EXPECT_GT(rows[2]->getPositionY(), rows[0]->getPositionY());
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); })) << "thumbnails still queued";
    runFor(0.3);
    saveScreen("tests/thread/screens/notices_list.png");

    // The switches from the title bar's settings button; comments off, then on again.
    auto* header = dynamic_cast<HeaderLayer*>(screen->getChildByTag(NotificationListLayer::kHeaderTag));
    ASSERT_NE(header, nullptr);
    vantor::Node* settings = header->getHeaderBack()->getChildByTag(HeaderLayer::TAG_GACHA_OR_SETTINGS);
    ASSERT_NE(settings, nullptr);
    vantor::TouchInjector().tap(centreOf(settings));
    NotificationConfigurePopupLayer* popup = nullptr;
    ASSERT_TRUE(runUntil([&] {
        popup = dynamic_cast<NotificationConfigurePopupLayer*>(screen->getChildByTag(NotificationListLayer::kConfigureTag));
        return popup != nullptr && popup->getFrame()->getScale() == 1.f;
    }, 5));
    vantor::TouchInjector().tap(centreOf(popup->getCommentOffButton()));
    EXPECT_EQ(SaveData::loadInt(NotificationConfigurePopupLayer::kCommentKey), 1);
    ASSERT_TRUE(runUntil([] { return storedSwitches(70) == std::make_pair(1, 0); }, 30))
        << "the server holds " << storedSwitches(70).first << "," << storedSwitches(70).second;
    runFor(0.2);
    saveScreen("tests/thread/screens/notices_switches.png");
    vantor::TouchInjector().tap(centreOf(popup->getCommentOnButton()));
    ASSERT_TRUE(runUntil([] { return storedSwitches(70) == std::make_pair(0, 0); }, 30));
    vantor::RefPtr<NotificationConfigurePopupLayer> keep(popup);
    vantor::TouchInjector().tap(vantor::Vec2(360, 150));  // outside the frame
    EXPECT_EQ(popup->getParent(), nullptr);

    // The newest row opens its post over the town and the screen goes.
    vantor::RefPtr<NotificationListLayer> keepScreen(screen);
    vantor::TouchInjector().tap(centreOf(rows[2]));
    EXPECT_EQ(screen->getParent(), nullptr);
    auto* detail = dynamic_cast<ThreadReplyLayer*>(town->getChildByTag(TownScene::kThreadReplyTag));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getThreadId(), "24");
    runFor(1.0);
    saveScreen("tests/thread/screens/notices_detail.png");
}

} // namespace
