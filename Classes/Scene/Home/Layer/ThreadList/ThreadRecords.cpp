/*
 * Turns socket event text into plain records, and turns arguments into the JSON text of outbound
 * events. On the way in, text goes through parse, and the readers then pick members by key,
 * handing nested posts, replies and attachments to the fromJson functions. Nothing is reported as
 * an error on this path: an absent or mistyped member becomes an empty default, so callers must
 * judge a result by its contents. On the way out, each builder fills a JSON object and dumps it,
 * and several share one builder because their payloads have the same shape. No state is kept
 * between calls.
 */
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"

#include "Tools/Helpers.h"

using json11::Json;

// The caller picks the row id's key because posts and replies name it differently; the wrong key
// gives an empty image_id, not a failure. idKey must not be null, as it is made into a std::string
// for the lookup.
ThreadImageRecord ThreadImageRecord::fromJson(const Json& json, const char* idKey) {
    ThreadImageRecord r;
    r.type = json["type"].string_value();
    r.upload_image_reference_id = json["upload_image_reference_id"].string_value();
    r.image_id = json[idKey].string_value();
    return r;
}

// Elements are not filtered, so the result keeps the array's length and order; an element that is
// no object becomes a record of empty strings.
std::vector<ThreadImageRecord> ThreadImageRecord::listFromJson(const Json& list, const char* idKey) {
    std::vector<ThreadImageRecord> out;
    for (const Json& item : list.array_items()) out.push_back(fromJson(item, idKey));
    return out;
}

ThreadPostRecord ThreadPostRecord::fromJson(const Json& json) {
    ThreadPostRecord r;
    r.write_thread_id = json["write_thread_id"].string_value();
    r.user_name = json["user_name"].string_value();
    r.comment = json["comment"].string_value();
    r.write_thread_images = ThreadImageRecord::listFromJson(json["write_thread_images"], "write_thread_image_id");
    r.reply_count = json["reply_count"].int_value();
    r.like_count = json["like_count"].int_value();
    r.user_master_id = json["user_master_id"].int_value();
    r.insert_date = json["insert_date"].string_value();
    r.like_sended = json["like_sended"].bool_value();
    const Json& replyUsers = json["reply_user_master_ids"];
    // Needs reply_count, read above. The vector gets one entry per counted reply, so positions
    // hold even with gaps: a count of 3 with only the keys "0" and "2" gives {a, 0, c}. A count of
    // zero or less gives none.
    for (int i = 0; i < r.reply_count; ++i) r.reply_user_master_ids.push_back(replyUsers[toString(i)].int_value());
    r.url_list = json["url_list"].string_value();
    r.url_index_list = json["url_index_list"].string_value();
    return r;
}

ThreadReplyRecord ThreadReplyRecord::fromJson(const Json& json) {
    ThreadReplyRecord r;
    r.write_reply_id = json["write_reply_id"].string_value();
    r.user_name = json["user_name"].string_value();
    r.write_reply_images = ThreadImageRecord::listFromJson(json["write_reply_images"], "write_reply_image_id");
    r.comment = json["comment"].string_value();
    r.user_master_id = json["user_master_id"].int_value();
    r.insert_date = json["insert_date"].string_value();
    r.url_list = json["url_list"].string_value();
    r.url_index_list = json["url_index_list"].string_value();
    return r;
}

namespace ThreadReplies {

Json::array arrayItems(const Json& list) { return list.array_items(); }

Json parse(const std::string& text) {
    std::string err;
    Json json = Json::parse(text, err);
    // Valid JSON whose top level is not an object, such as "[1]", is replaced as well, so callers
    // always get an object to index.
    if (!err.empty() || !json.is_object()) return Json(Json::object{});
    return json;
}

WriteThreadList readWriteThreadList(const std::string& text) {
    const Json json = parse(text);
    WriteThreadList out;
    // The posts stay raw JSON here; turning one into a record takes ThreadPostRecord::fromJson.
    out.talk_list = json["talk_list"].array_items();
    out.search_text = json["search_text"].string_value();
    return out;
}

ThreadWithReplies readThreadWithReplies(const std::string& text) {
    const Json json = parse(text);
    ThreadWithReplies out;
    // If the text could not be parsed, this is a post with an empty id and zero counts, and the
    // reply list below stays empty.
    out.write_thread = ThreadPostRecord::fromJson(json["write_thread"]);
    for (const Json& reply : json["all_reply"].array_items()) out.all_reply.push_back(ThreadReplyRecord::fromJson(reply));
    return out;
}

LikeResult readLikeResult(const std::string& text) {
    const Json json = parse(text);
    LikeResult out;
    out.write_thread_id = json["write_thread_id"].string_value();
    out.add_my_like = json["add_my_like"].bool_value();
    out.remove_my_like = json["remove_my_like"].bool_value();
    return out;
}

// The string is copied into the return value before the temporary parsed object is destroyed.
std::string readFinishedId(const std::string& text, const char* idKey) { return parse(text)[idKey].string_value(); }

} // namespace ThreadReplies

namespace ThreadEvents {

namespace {

Json strings(const std::vector<std::string>& values) {
    Json::array out;
    for (const std::string& v : values) out.push_back(Json(v));
    return Json(out);
}

// The writer's three members shared by every write and edit.
Json::object writing(const std::string& comment, const std::vector<std::string>& ids,
                     const std::vector<std::string>& types) {
    // ids and types pair up by index, and their lengths are not compared here: {"7", "9"} with
    // {"picture", "movie"} means 7 is the picture and 9 the movie. Empty vectors are sent as [],
    // not left out.
    return Json::object{{"comment", comment}, {"id_list", strings(ids)}, {"type_list", strings(types)}};
}

} // namespace

std::string getWriteThreadNewest(int categorySubId, const std::string& searchText) {
    return Json(Json::object{{"category_sub_id", categorySubId}, {"last_id", 0}, {"search_text", searchText}}).dump();
}

std::string getWriteThreadOlder(int categorySubId, const std::string& lastId, const std::string& searchText) {
    return Json(Json::object{{"category_sub_id", categorySubId}, {"last_id", lastId}, {"search_text", searchText}})
        .dump();
}

std::string getThreadReply(const std::string& writeThreadId) {
    return Json(Json::object{{"write_thread_id", writeThreadId}}).dump();
}

std::string writeThread(int categorySubId, const std::string& comment, const std::vector<std::string>& ids,
                        const std::vector<std::string>& types) {
    Json::object payload = writing(comment, ids, types);
    // Converted to text because this event takes the id as a string: 5 goes out as "5", whereas
    // the get_write_thread builders send the number 5. Adding it last does not matter, since the
    // object sorts its keys.
    payload["category_sub_id"] = toString(categorySubId);
    return Json(payload).dump();
}

std::string replyThread(const std::string& writeThreadId, const std::string& comment,
                        const std::vector<std::string>& ids, const std::vector<std::string>& types) {
    Json::object payload = writing(comment, ids, types);
    payload["write_thread_id"] = writeThreadId;
    return Json(payload).dump();
}

std::string editWriteThread(const std::string& writeThreadId, const std::string& comment,
                            const std::vector<std::string>& ids, const std::vector<std::string>& types) {
    // An edit has the same members as a reply, so only the event name tells them apart; a member
    // added to replyThread would appear here too.
    return replyThread(writeThreadId, comment, ids, types);
}

std::string editWriteReply(const std::string& writeReplyId, const std::string& comment,
                           const std::vector<std::string>& ids, const std::vector<std::string>& types) {
    Json::object payload = writing(comment, ids, types);
    // The reply's own id is the only one sent; the payload does not name the post it belongs to.
    payload["write_reply_id"] = writeReplyId;
    return Json(payload).dump();
}

std::string likeAdd(int toUserMasterId, const std::string& writeThreadId) {
    return Json(Json::object{{"to_user_master_id", toUserMasterId}, {"write_thread_id", writeThreadId}}).dump();
}

// Unlike likeAdd, this sends the post id alone, which is exactly getThreadReply's payload.
std::string likeRemove(const std::string& writeThreadId) { return getThreadReply(writeThreadId); }

std::string removeWriteThread(const std::string& writeThreadId) { return getThreadReply(writeThreadId); }

std::string removeWriteReply(const std::string& writeReplyId) {
    return Json(Json::object{{"write_reply_id", writeReplyId}}).dump();
}

} // namespace ThreadEvents
