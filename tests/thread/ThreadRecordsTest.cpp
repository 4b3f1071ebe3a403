// The board's protocol: the payload text of every outbound thread event, the readers of
// posts, replies and attachments with their JSON types, and the long date rule and the
// link fields of a post block.
#include <gtest/gtest.h>

#include <string>

#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "ThreadTestSupport.h"

using json11::Json;

namespace {

// Each built payload is compared as text, so key order, the space after every colon and comma, and
// the quotes around a number all count. The keys stand in alphabetical order because a json11
// object is a sorted map. A change that keeps the same JSON value but prints it otherwise fails
// here.
TEST(ThreadEventsTest, EveryOutboundPayloadIsTheDumpTextWithItsJsonTypes) {
    struct Case {
        const char* what;
        std::string built;
        const char* text;
    };
    // The attachment ids and their types travel as two separate lists. Both must keep the order
    // they were given in, since "55" pairs with "picture" and "56" with "movie" by position alone.
    const std::vector<std::string> ids{"55", "56"};
    const std::vector<std::string> types{"picture", "movie"};
    const Case cases[] = {
        {"newest page: last_id the number 0, category a number", ThreadEvents::getWriteThreadNewest(3, ""),
         R"({"category_sub_id": 3, "last_id": 0, "search_text": ""})"},
        {"older page: last_id the oldest id as a string", ThreadEvents::getWriteThreadOlder(3, "120", "猫"),
         R"({"category_sub_id": 3, "last_id": "120", "search_text": "猫"})"},
        {"replies of a post", ThreadEvents::getThreadReply("120"), R"({"write_thread_id": "120"})"},
        {"new post: category a string", ThreadEvents::writeThread(3, "a\"b", ids, types),
         R"({"category_sub_id": "3", "comment": "a\"b", "id_list": ["55", "56"], "type_list": ["picture", "movie"]})"},
        {"new post without attachments", ThreadEvents::writeThread(12, "x", {}, {}),
         R"({"category_sub_id": "12", "comment": "x", "id_list": [], "type_list": []})"},
        {"reply", ThreadEvents::replyThread("120", "はい", {"9"}, {"picture"}),
         R"({"comment": "はい", "id_list": ["9"], "type_list": ["picture"], "write_thread_id": "120"})"},
        {"edited post", ThreadEvents::editWriteThread("120", "y", {}, {}),
         R"({"comment": "y", "id_list": [], "type_list": [], "write_thread_id": "120"})"},
        {"edited reply", ThreadEvents::editWriteReply("77", "z", {}, {}),
         R"({"comment": "z", "id_list": [], "type_list": [], "write_reply_id": "77"})"},
        {"like: the author a number", ThreadEvents::likeAdd(345, "120"),
         R"({"to_user_master_id": 345, "write_thread_id": "120"})"},
        {"like taken back", ThreadEvents::likeRemove("120"), R"({"write_thread_id": "120"})"},
        {"post removed", ThreadEvents::removeWriteThread("120"), R"({"write_thread_id": "120"})"},
        {"reply removed", ThreadEvents::removeWriteReply("77"), R"({"write_reply_id": "77"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.built, c.text);
    }
}

// Fills every field with a value that differs from its default, so a reader that looks up a wrong
// key or a wrong JSON type shows up as an empty string, a 0 or a false.
TEST(ThreadRecordsTest, AWellTypedPostReadsEveryField) {
    // reply_user_master_ids is an object with numbered keys, read by counting from "0" up to
    // reply_count - 1. With a count of 3 the keys "0", "1" and "2" are looked up and give 8, 0 and
    // 9, so a gap keeps its place instead of moving the later authors forward.
    const Json json = Json(Json::object{
        {"write_thread_id", "120"},
        {"user_name", "ゆき"},
        {"comment", "見て https://a.example/x"},
        {"write_thread_images", Json::array{Json::object{{"type", "movie"},
                                                         {"upload_image_reference_id", "9"},
                                                         {"write_thread_image_id", "31"}}}},
        {"reply_count", 3},
        {"like_count", 4},
        {"user_master_id", 345},
        {"insert_date", "2015-03-07 09:05:00"},
        {"like_sended", true},
        // Entry "1" is missing: it reads 0.
        {"reply_user_master_ids", Json::object{{"0", 8}, {"2", 9}}},
        {"url_list", "https://a.example/x"},
        {"url_index_list", "3-21"},
    });
    const ThreadPostRecord r = ThreadPostRecord::fromJson(json);
    EXPECT_EQ(r.write_thread_id, "120");
    EXPECT_EQ(r.user_name, "ゆき");
    EXPECT_EQ(r.comment, "見て https://a.example/x");
    // The fatal form ends the test here when the list is empty, before the lines below index entry
    // 0.
    ASSERT_EQ(r.write_thread_images.size(), 1u);
    EXPECT_EQ(r.write_thread_images[0].type, "movie");
    EXPECT_EQ(r.write_thread_images[0].upload_image_reference_id, "9");
    // The record calls this image_id for posts and replies alike, while the JSON key differs:
    // write_thread_image_id here, write_reply_image_id in a reply.
    EXPECT_EQ(r.write_thread_images[0].image_id, "31");
    EXPECT_EQ(r.reply_count, 3);
    EXPECT_EQ(r.like_count, 4);
    EXPECT_EQ(r.user_master_id, 345);
    EXPECT_EQ(r.insert_date, "2015-03-07 09:05:00");
    EXPECT_TRUE(r.like_sended);
    EXPECT_EQ(r.reply_user_master_ids, (std::vector<int>{8, 0, 9}));
    EXPECT_EQ(r.url_list, "https://a.example/x");
    EXPECT_EQ(r.url_index_list, "3-21");
}

// The reader converts nothing: a number does not become a string, "345" does not become 345 and 1
// does not become true. A bad field falls back to its own default and leaves the rest of the
// record readable.
TEST(ThreadRecordsTest, MistypedFieldsReadAsTheEmptyDefaults) {
    const Json json = Json(Json::object{
        {"write_thread_id", 120},                 // a number: no id
        {"user_master_id", "345"},                // a string: 0
        {"like_count", "4"},                      // a string: 0
        {"like_sended", 1},                       // a number: false
        {"reply_count", 2},
        {"reply_user_master_ids", Json::array{8, 9}},  // an array: every entry 0
        {"write_thread_images", Json::object{{"0", Json::object{{"type", "picture"}}}}},  // no array: none
    });
    const ThreadPostRecord r = ThreadPostRecord::fromJson(json);
    EXPECT_EQ(r.write_thread_id, "");
    EXPECT_EQ(r.user_master_id, 0);
    EXPECT_EQ(r.like_count, 0);
    EXPECT_FALSE(r.like_sended);
    // The length comes from reply_count, which is well typed here and says 2, and not from the
    // array of authors. Looking up "0" and "1" in an array finds nothing, which gives two zeros
    // rather than 8 and 9.
    EXPECT_EQ(r.reply_user_master_ids, (std::vector<int>{0, 0}));
    EXPECT_TRUE(r.write_thread_images.empty());
}

// A list reply that cannot be read becomes an empty list with an empty search text, so a caller
// gets a usable value from broken input instead of an error.
TEST(ThreadRecordsTest, ListRepliesTakeOnlyArrays) {
    struct Case {
        const char* what;
        std::string text;
        size_t posts;
        const char* searchText;
    };
    const Json one = threadtest::post("5");
    // The same post stands in the array twice and both copies count, so the reader does not drop
    // repeated ids. In the third case the search text is the number 5 and reads as "", by the same
    // strict typing as the record fields.
    const Case cases[] = {
        {"an array of posts", threadtest::listReply(Json::array{one, one}, "猫"), 2, "猫"},
        {"a numbered object instead of an array", threadtest::listReply(Json::object{{"0", one}}, ""), 0, ""},
        {"no talk_list, a number as search text", R"({"search_text": 5})", 0, ""},
        {"no JSON at all", "{not json", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ThreadReplies::WriteThreadList list = ThreadReplies::readWriteThreadList(c.text);
        EXPECT_EQ(list.talk_list.size(), c.posts);
        EXPECT_EQ(list.search_text, c.searchText);
    }
}

// The reply is dumped to text first because these readers take the raw payload and parse it
// themselves, unlike ThreadPostRecord::fromJson, which starts from a parsed value.
TEST(ThreadRecordsTest, ARepliedThreadAndTheRoomSocketResults) {
    const std::string text = Json(Json::object{
        {"write_thread", threadtest::post("120", 345)},
        {"all_reply", Json::array{Json::object{{"write_reply_id", "77"},
                                               {"user_name", "たける"},
                                               {"comment", "はい"},
                                               {"user_master_id", 2},
                                               {"insert_date", "2015-03-07 10:00:00"},
                                               {"write_reply_images", Json::array{Json::object{
                                                   {"type", "picture"},
                                                   {"upload_image_reference_id", "4"},
                                                   {"write_reply_image_id", "12"}}}},
                                               {"url_list", ""},
                                               {"url_index_list", ""}}}},
    }).dump();
    const ThreadReplies::ThreadWithReplies read = ThreadReplies::readThreadWithReplies(text);
    EXPECT_EQ(read.write_thread.write_thread_id, "120");
    EXPECT_EQ(read.write_thread.user_master_id, 345);
    ASSERT_EQ(read.all_reply.size(), 1u);
    EXPECT_EQ(read.all_reply[0].write_reply_id, "77");
    EXPECT_EQ(read.all_reply[0].user_master_id, 2);
    ASSERT_EQ(read.all_reply[0].write_reply_images.size(), 1u);
    EXPECT_EQ(read.all_reply[0].write_reply_images[0].image_id, "12");
    // The numbered object that reply_user_master_ids accepts is refused for all_reply: one entry
    // under "0" yields no replies. The payload has no write_thread either, and reading it still
    // succeeds.
    EXPECT_TRUE(ThreadReplies::readThreadWithReplies(R"({"all_reply": {"0": {}}})").all_reply.empty());

    const ThreadReplies::LikeResult like =
        ThreadReplies::readLikeResult(R"({"add_my_like": true, "remove_my_like": false, "write_thread_id": "120"})");
    EXPECT_EQ(like.write_thread_id, "120");
    EXPECT_TRUE(like.add_my_like);
    EXPECT_FALSE(like.remove_my_like);
    // The caller names the key that holds the id, since a finished reply and a finished post use
    // different ones. The second call finds its key, but the id there is a number, so it counts as
    // no id and comes back empty.
    EXPECT_EQ(ThreadReplies::readFinishedId(R"({"write_reply_id": "77"})", "write_reply_id"), "77");
    EXPECT_EQ(ThreadReplies::readFinishedId(R"({"write_thread_id": 120})", "write_thread_id"), "");
}

class ThreadBlockTest : public threadtest::ThreadTest {};

// dateCasting chooses its form by comparing the text with the current date, so fixed dates would
// change branch as time passes. It is called on a block that setBlock has not filled, so it can
// depend on nothing but its argument and the clock.
TEST_F(ThreadBlockTest, TheDateRuleOfTheBoard) {
    // Dates built around now, so the rule meets each of its branches whatever the day.
    const std::string now = MessageRule::localNowText();  // "%Y/%m/%d %H:%M:%S"
    // The offsets follow the fixed-width form: in 2015/03/07 09:05:00, characters 0-3 are the
    // year, 5-6 the month and 8-9 the day. The pieces are joined again with hyphens below, the
    // separator the post records use.
    const std::string year = now.substr(0, 4), month = now.substr(5, 2), day = now.substr(8, 2);
    const std::string otherYear = std::to_string(std::stoi(year) - 1);
    // Must differ from the current month, or the last case could fall on today and lose its date.
    // In March it gives "04", in any other month "03".
    const std::string otherMonth = month == "03" ? "04" : "03";
    auto* block = ThreadScrollLayer::CommentBlockSprite::create();
    struct Case {
        const char* what;
        std::string date;
        std::string shown;
    };
    // The hour loses its leading zero but the minutes keep theirs, so 09:05 shows as 9:05. An
    // earlier year shows no time at all and keeps its zeros in 03/07, while a day of this year
    // drops them, as in 3/7 9:05.
    const Case cases[] = {
        {"empty", "", ""},
        {"another year: the date as written", otherYear + "-03-07 09:05:00", otherYear + "/03/07"},
        {"today: the hour without its zero", year + "-" + month + "-" + day + " 09:05:00", "9:05"},
        {"this year, another day", year + "-" + otherMonth + "-07 09:05:00",
         std::to_string(std::stoi(otherMonth)) + "/7 9:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(block->dateCasting(c.date), c.shown);
    }
}

// Goes through setBlock and not straight to a parser, so it covers both the field names in the
// record and the reading of their text. Entry i of the ranges belongs to entry i of the urls.
TEST_F(ThreadBlockTest, TheLinkFieldsOfAPost) {
    struct Case {
        const char* what;
        const char* urls;
        const char* ranges;
        std::vector<std::string> wantUrls;
        std::vector<std::pair<int, int>> wantRanges;
    };
    const Case cases[] = {
        {"two links", "http://a.jp,https://b.jp/x", "0-10,15-27", {"http://a.jp", "https://b.jp/x"}, {{0, 10}, {15, 27}}},
        {"a range without a hyphen has equal ends", "http://a.jp", "4", {"http://a.jp"}, {{4, 4}}},
        {"no links: the ranges are not read", "", "0-3", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A Json value cannot be changed once built, so the fields are copied into an object, two
        // of them are replaced, and a new Json is made from the result.
        Json::object fields = threadtest::post("1").object_items();
        fields["url_list"] = c.urls;
        fields["url_index_list"] = c.ranges;
        auto* block = ThreadScrollLayer::CommentBlockSprite::create();
        block->setBlock(Json(fields), nullptr, nullptr, true, QelVector<int>());
        const MessageRule::Links& links = block->getLinks();
        // The sizes are checked fatally before each loop, so a list that came out too short ends
        // the test instead of being indexed past its end.
        ASSERT_EQ(links.urls.size(), static_cast<int>(c.wantUrls.size()));
        for (size_t i = 0; i < c.wantUrls.size(); ++i) EXPECT_EQ(links.urls[static_cast<int>(i)], c.wantUrls[i]);
        ASSERT_EQ(links.ranges.size(), static_cast<int>(c.wantRanges.size()));
        for (size_t i = 0; i < c.wantRanges.size(); ++i) EXPECT_EQ(links.ranges[static_cast<int>(i)], c.wantRanges[i]);
    }
    // The chat messages keep their own reading of a lone index.
    EXPECT_EQ(MessageRule::parseLinks("http://a.jp", "4").ranges[0], std::make_pair(4, 0));
}

// Text height depends on the font, so the test sets bounds instead of exact values. The short
// block must exceed 110 + 37 = 147, which leaves room for its one line, and three lines must come
// out higher than one.
TEST_F(ThreadBlockTest, ABlockIsAsHighAsItsCommentPlusItsBoards) {
    auto* shortBlock = ThreadScrollLayer::CommentBlockSprite::create();
    shortBlock->setBlock(threadtest::post("1", 7, "短い"), nullptr, nullptr, true, QelVector<int>());
    auto* longBlock = ThreadScrollLayer::CommentBlockSprite::create();
    longBlock->setBlock(threadtest::post("2", 7, "一行目\n二行目\n三行目"), nullptr, nullptr, true, QelVector<int>());
    EXPECT_EQ(shortBlock->getContentSize().width, 720);
    EXPECT_GT(shortBlock->getContentSize().height, 110 + 37);
    EXPECT_GT(longBlock->getContentSize().height, shortBlock->getContentSize().height);
}

} // namespace
