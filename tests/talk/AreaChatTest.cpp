// The area chat list in the drawer of a real town scene: which messages become rows and in
// what order, blocked senders, the balloons over the town's avatars, the first fill, the
// history paging and its offset, and the area row's own differences from the room row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TownDrawerTestSupport.h"

namespace {

using json11::Json;
constexpr int kBlocked = 77;  // blocked in the canned town

/// An area message as "get_area_chat" carries it.
Json areaMessage(const std::string& id, int user, const std::string& comment = "やあ", const std::string& balloon = "") {
    return Json(Json::object{{"area_talk_id", id},
                             {"user_master_id", user},
                             {"user_name", "ゆき"},
                             {"talk_type", "text"},
                             {"comment", comment},
                             {"insert_date", "2026-12-27 10:00:00"},
                             {"url_list", ""},
                             {"url_index_list", ""},
                             {"comment_map", balloon}});
}

Json page(const std::vector<std::pair<std::string, int>>& idsAndUsers) {
    Json::array out;
    for (const auto& [id, user] : idsAndUsers) out.push_back(areaMessage(id, user));
    return Json(out);
}

class AreaChatTest : public talktown::TownDrawerTest {
public:
    /// One "get_area_chat" event, handed to the list 0.1 s later.
    void deliver(const Json& messages) {
        sio->fireEvent(areaClient(), "get_area_chat", messages.dump());
        run(0.15f);
    }
    std::vector<std::string> rowIds() const {
        std::vector<std::string> out;
        for (AreaCommentBlockSprite* row : area->getRows()) out.push_back(row->getAreaTalkId());
        return out;
    }
    std::vector<std::string> pagingRequests() const { return payloads(areaClient(), "get_area_chat"); }
    /// A page of n text messages from ids first.., each from user 8.
    static Json manyFrom(int first, int n) {
        Json::array out;
        for (int i = 0; i < n; ++i) out.push_back(areaMessage(std::to_string(first + i), 8));
        return Json(out);
    }
};

TEST_F(AreaChatTest, PagesBecomeRowsOnceEachInNumericOrder) {
    struct Case {
        const char* name;
        std::vector<Json> pages;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"an overlapping page", {page({{"1", 8}, {"2", 9}, {"3", 8}}), page({{"3", 8}, {"4", 9}})}, {"1", "2", "3", "4"}},
        {"the same message twice in a page", {page({{"5", 8}, {"5", 8}})}, {"5"}},
        {"ids of different lengths", {page({{"100", 8}, {"99", 8}, {"1000", 9}})}, {"99", "100", "1000"}},
        {"an older page", {page({{"20", 8}, {"21", 8}}), page({{"18", 9}, {"19", 9}})}, {"18", "19", "20", "21"}},
        {"a page that is not an array", {Json(Json::object{{"area_talk_id", "1"}})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area->resetChat();
        for (const Json& p : c.pages) deliver(p);
        EXPECT_EQ(rowIds(), c.rows);
        // Rows stand top to bottom in that order, each right under the one before.
        const auto rows = area->getRows();
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->getPositionY(), static_cast<int>(rows[i - 1]->getPositionY() - rows[i - 1]->getContentSize().height));
        }
    }
}

TEST_F(AreaChatTest, ABlockedSendersRowIsHiddenTakesNoHeightShowsNoBalloonAndStillPagesAsTheOldest) {
    TownLayer* town = townScene->getTownLayer();
    town->addModelCallback(8, "はな", 1);
    town->addModelCallback(kBlocked, "ブロック", 2);
    run(0.2f);
    Json::array messages{areaMessage("40", kBlocked, "見えない", "見えない"), areaMessage("41", 8, "こんにちは", "こんにちは")};
    deliver(Json(messages));

    const auto rows = area->getRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->getIsNg());
    EXPECT_EQ(rows[0]->getScale(), 0.f);
    EXPECT_FALSE(rows[1]->getIsNg());
    EXPECT_EQ(area->getContentHeight(), static_cast<int>(rows[1]->getContentSize().height));
    EXPECT_TRUE(area->getNgUserIds().find(kBlocked));

    std::vector<std::string> balloons;
    for (int i = 0; i < town->getBalloonLabels().size(); ++i) {
        if (town->getBalloonSprites().at(i)->isVisible()) balloons.push_back(town->getBalloonLabels().at(i)->getString());
    }
    EXPECT_EQ(balloons, std::vector<std::string>{"こんにちは"});

    // Enough rows to scroll: the oldest held row is the blocked one, and it names the page.
    deliver(manyFrom(42, 30));
    area->getScrollView()->setContentOffset(area->getScrollView()->minContainerOffset());
    const auto asked = pagingRequests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), R"({"channel_no": 3, "last_id": "40", "town_id": 2})");
}

TEST_F(AreaChatTest, RowsThatFitNeverPage) {
    deliver(page({{"1", 8}, {"2", 8}}));
    ASSERT_LE(area->getContentHeight(), area->getScrollView()->getViewSize().height);
    const size_t before = pagingRequests().size();
    for (float y : {0.f, 500.f, -500.f}) area->getScrollView()->setContentOffset(vantor::Vec2(0, y));
    EXPECT_EQ(pagingRequests().size(), before);
}

TEST_F(AreaChatTest, FirstFillShowsTheNewestOlderPagesKeepTheOffsetAndPagingWaitsTwoSeconds) {
    deliver(manyFrom(100, 30));
    run(0.5f);  // the animated move to the newest message
    vantor::ScrollView* view = area->getScrollView();
    EXPECT_NEAR(view->getContentOffset().y, view->maxContainerOffset().y, 0.5f);

    // Near the oldest end: one request for the page before the oldest row.
    const size_t before = pagingRequests().size();
    view->setContentOffset(view->minContainerOffset());
    view->setContentOffset(view->minContainerOffset() + vantor::Vec2(0, 10));
    auto asked = pagingRequests();
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back(), R"({"channel_no": 3, "last_id": "100", "town_id": 2})");
    EXPECT_TRUE(area->isLoading());

    // The older page lands above; the view stays where the player reads.
    const vantor::Vec2 reading = view->getContentOffset();
    deliver(manyFrom(70, 30));
    EXPECT_EQ(view->getContentOffset(), reading);
    EXPECT_EQ(rowIds().front(), "70");

    run(2.0f);
    EXPECT_FALSE(area->isLoading());
    view->setContentOffset(view->minContainerOffset());
    asked = pagingRequests();
    EXPECT_EQ(asked.back(), R"({"channel_no": 3, "last_id": "70", "town_id": 2})");

    // After a channel change the first page scrolls to the newest again.
    area->resetChat();
    EXPECT_TRUE(area->getRows().empty());
    deliver(manyFrom(500, 30));
    run(0.5f);
    EXPECT_NEAR(view->getContentOffset().y, view->maxContainerOffset().y, 0.5f);
}

TEST_F(AreaChatTest, AnAreaRowIsTheRoomRowWithTheAreasDifferences) {
    Json::array messages{areaMessage("7", 8), areaMessage("8", towntest::kOwn)};
    deliver(Json(messages));
    const auto rows = area->getRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->getAreaTalkId(), "7");
    EXPECT_EQ(rows[0]->getNameLabel()->getSystemFontSize(), 24.f);
    EXPECT_EQ(rows[0]->getDateLabel()->getSystemFontSize(), 24.f);
    rows[1]->onThumbnailTap();  // the player's own
    rows[0]->onThumbnailTap();
    EXPECT_EQ(tapped, std::vector<int>{8});
}

} // namespace
