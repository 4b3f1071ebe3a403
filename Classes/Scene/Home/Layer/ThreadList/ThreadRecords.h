// What the bulletin board exchanges with the server: the readers of a post, a reply and an
// attachment as they arrive inside socket events, and one builder per outbound event that
// gives the payload text to emit (json11's dump: keys in byte order, ": " and ", ").
//
// The JSON types are part of the protocol, and a mistyped field reads as the empty
// default (a string "user_master_id" reads 0, a number "write_thread_id" reads ""):
//   - ids of posts, replies, uploads and attachment rows are strings, compared as text;
//   - "user_master_id", "reply_count", "like_count" are numbers; "like_sended" a bool;
//   - "talk_list", "all_reply" and the image lists are arrays (an object keyed "0", "1",
//     ... gives none);
//   - "reply_user_master_ids" is a numbered object read by the keys "0" .. reply_count - 1,
//     a missing key reading 0.
// Outbound, "last_id" is the number 0 for the newest page and the oldest shown id as a
// string when paging; "category_sub_id" is a number in "get_write_thread" and a string
// in "write_thread"; "to_user_master_id" is a number.
//
// Which socket carries what: the list reads ("get_write_thread", "get_thread_reply") go
// on the area socket (TalkSocketArea), every write, like and removal on the room socket
// (TalkSocket).
#pragma once

#include <string>
#include <vector>

#include "json11.hpp"

/// One attached picture or movie. In a post the row id is "write_thread_image_id", in a
/// reply "write_reply_image_id".
struct ThreadImageRecord {
    std::string type;  ///< "picture" or "movie"; anything else shows no picture
    std::string upload_image_reference_id;
    std::string image_id;  ///< the attachment row's id

    static ThreadImageRecord fromJson(const json11::Json& json, const char* idKey);
    /// The elements of an array of attachments; none when list is not an array.
    static std::vector<ThreadImageRecord> listFromJson(const json11::Json& list, const char* idKey);
};

/// One bulletin post.
struct ThreadPostRecord {
    std::string write_thread_id;
    std::string user_name;
    std::string comment;
    std::vector<ThreadImageRecord> write_thread_images;
    int reply_count = 0;
    int like_count = 0;
    int user_master_id = 0;
    std::string insert_date;
    bool like_sended = false;
    /// Author ids of the replies, reply_count entries, in reply order.
    std::vector<int> reply_user_master_ids;
    std::string url_list;
    std::string url_index_list;

    static ThreadPostRecord fromJson(const json11::Json& json);
};

/// One reply to a post.
struct ThreadReplyRecord {
    std::string write_reply_id;
    std::string user_name;
    std::vector<ThreadImageRecord> write_reply_images;
    std::string comment;
    int user_master_id = 0;
    std::string insert_date;
    std::string url_list;
    std::string url_index_list;

    static ThreadReplyRecord fromJson(const json11::Json& json);
};

/// The inbound events the board reads.
namespace ThreadReplies {

/// "get_write_thread": the posts as they came (an array; anything else is an empty list)
/// and the search text of the request it answers.
struct WriteThreadList {
    json11::Json::array talk_list;
    std::string search_text;
};
/// "get_thread_reply": the post and all its replies.
struct ThreadWithReplies {
    ThreadPostRecord write_thread;
    std::vector<ThreadReplyRecord> all_reply;
};
/// "like_response".
struct LikeResult {
    std::string write_thread_id;
    bool add_my_like = false;
    bool remove_my_like = false;
};

/// The array items of a list, or none when it is not an array.
json11::Json::array arrayItems(const json11::Json& list);
/// Text that is no JSON reads as an empty object.
json11::Json parse(const std::string& text);
WriteThreadList readWriteThreadList(const std::string& text);
ThreadWithReplies readThreadWithReplies(const std::string& text);
LikeResult readLikeResult(const std::string& text);
/// The id of a finish event: "write_thread_id" of the post events, "write_reply_id" of
/// the reply events.
std::string readFinishedId(const std::string& text, const char* idKey);

} // namespace ThreadReplies

/// The outbound events: their names and the payload text of each.
namespace ThreadEvents {

constexpr const char* kGetWriteThread = "get_write_thread";
constexpr const char* kGetThreadReply = "get_thread_reply";
constexpr const char* kWriteThread = "write_thread";
constexpr const char* kReplyThread = "reply_thread";
constexpr const char* kEditWriteThread = "edit_write_thread";
constexpr const char* kEditWriteReply = "edit_write_reply";
constexpr const char* kLikeAdd = "thread_like_add_send";
constexpr const char* kLikeRemove = "thread_like_remove_send";
constexpr const char* kRemoveWriteThread = "remove_write_thread";
constexpr const char* kRemoveWriteReply = "remove_write_reply";

/// The newest page: "last_id" the number 0.
std::string getWriteThreadNewest(int categorySubId, const std::string& searchText);
/// The page older than lastId: "last_id" that id as a string.
std::string getWriteThreadOlder(int categorySubId, const std::string& lastId, const std::string& searchText);
std::string getThreadReply(const std::string& writeThreadId);
/// ids are the attachments' upload image reference ids and types their "picture" or
/// "movie", in attachment order.
std::string writeThread(int categorySubId, const std::string& comment, const std::vector<std::string>& ids,
                        const std::vector<std::string>& types);
std::string replyThread(const std::string& writeThreadId, const std::string& comment,
                        const std::vector<std::string>& ids, const std::vector<std::string>& types);
std::string editWriteThread(const std::string& writeThreadId, const std::string& comment,
                            const std::vector<std::string>& ids, const std::vector<std::string>& types);
std::string editWriteReply(const std::string& writeReplyId, const std::string& comment,
                           const std::vector<std::string>& ids, const std::vector<std::string>& types);
std::string likeAdd(int toUserMasterId, const std::string& writeThreadId);
std::string likeRemove(const std::string& writeThreadId);
std::string removeWriteThread(const std::string& writeThreadId);
std::string removeWriteReply(const std::string& writeReplyId);

} // namespace ThreadEvents
