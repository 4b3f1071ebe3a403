// Shared fixture of the thread detail suites: the board fixture (both sockets
// authenticated) with a node named "TownScene" to open the detail on, records of a post
// and its replies as the server sends them, and the detail's poll answered on the area
// socket.
#pragma once

#include <string>
#include <vector>

#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "ThreadTestSupport.h"

namespace threadreplytest {

using json11::Json;
using Reply = ThreadReplyLayer::CommentBlockSprite;

/// A reply as the server sends it.
inline Json replyRecord(const std::string& id, int user = 8, const std::string& comment = "ようこそ") {
    return Json(Json::object{{"write_reply_id", id},
                             {"user_name", "はる"},
                             {"write_reply_images", Json::array{}},
                             {"comment", comment},
                             {"user_master_id", user},
                             {"insert_date", "2015-03-07 09:05:00"},
                             {"url_list", ""},
                             {"url_index_list", ""}});
}

inline Json withChanges(const Json& base, const Json::object& changes) {
    Json::object o = base.object_items();
    for (const auto& [k, v] : changes) o[k] = v;
    return Json(o);
}

/// Replies with the given ids, by user 8.
inline Json::array replies(const std::vector<std::string>& ids) {
    Json::array out;
    for (const std::string& id : ids) out.push_back(replyRecord(id));
    return out;
}

/// The text of a "get_thread_reply" record.
inline std::string record(const Json& post, const Json::array& all) {
    return Json(Json::object{{"write_thread", post}, {"all_reply", all}}).dump();
}

class ThreadReplyTest : public threadtest::ThreadTest {
public:
    void SetUp() override {
        ThreadTest::SetUp();
        town = makeTown();
    }
    /// The detail of post "40" opened over host (the town unless said), as from a notice.
    ThreadReplyLayer* open(QelVector<int> ngUserIds = QelVector<int>(), bool openReply = false, vantor::Node* host = nullptr) {
        detail = ThreadReplyLayer::create(100, "40", openReply, ngUserIds, [this] { ++closed; });
        (host != nullptr ? host : town)->addChild(detail, 9, 9);
        frame();
        return detail;
    }
    /// A record arriving on the area socket.
    void arrive(const Json& post, const Json::array& all) {
        sio->fireEvent(areaClient(), "get_thread_reply", record(post, all));
        frame();
    }
    void arriveRoom(const std::string& event, const std::string& payload) {
        sio->fireEvent(roomClient(), event, payload);
        frame();
    }
    /// The reply ids top to bottom on screen (shown ones only).
    std::vector<std::string> shownIds() const {
        std::vector<std::string> out;
        for (Reply* r : detail->getReplyBlocks())
            if (!r->getIsNg()) out.push_back(r->getWriteReplyId());
        return out;
    }
    float offsetY() const { return detail->getScrollView()->getContentOffset().y; }
    float worldTop(vantor::Node* node) const { return node->convertToWorldSpace(vantor::Vec2(0, 0)).y; }
    std::vector<std::string> roomEvents(const std::string& event) const { return payloads(roomClient(), event); }
    template <class T>
    std::vector<T*> on(vantor::Node* node) const {
        std::vector<T*> out;
        for (vantor::Node* child : node->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        return out;
    }

    vantor::Node* town = nullptr;
    ThreadReplyLayer* detail = nullptr;
    int closed = 0;
};

} // namespace threadreplytest
