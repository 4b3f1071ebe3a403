// The room-socket messages of friendships, blocks and one-to-one rooms, and the readers of
// what the server pushes back. Every sender builds its payload here and emits the compact
// JSON dump with TalkSocket::emit, which sends only while the room socket is authenticated.
//
//   event              payload
//   "follow_request"   {"gps_data": "<location text>", "user_master_id": "12_345"}  (strings)
//   "follow_remove"    [12, 345]   (one friend row sends ["12"])
//   "register_ng"      {"to_user_master_id": 12}
//   "unregister_ng"    {"to_user_master_id": 12}
//   "start_talk_1on1"  {"user_master_id": 12}
//
// Replies: "follow_action" {"add": [users], "added": [users], "remove": {"user_master_id"}}
// where each member may be missing or null; "register_ng_result" and "unregister_ng_result"
// {"error_message", "message", "to_user_master_id"}. A text that does not parse reads as an
// empty object: a follow action without members, an NG result that succeeded with no message.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "json/json11.hpp"

class FriendMessage {
public:
    static constexpr const char* kFollowRequest = "follow_request";
    static constexpr const char* kFollowRemove = "follow_remove";
    static constexpr const char* kRegisterNg = "register_ng";
    static constexpr const char* kUnregisterNg = "unregister_ng";
    static constexpr const char* kStartTalk1on1 = "start_talk_1on1";

    /// The ids in list order joined by "_" ("12_345_6789"; one id is its digits alone).
    static std::string joinIds(const std::vector<int>& ids);

    /// {"gps_data": location, "user_master_id": idText}, both strings.
    static json11::Json followRequest(const std::string& location, const std::string& idText);
    /// A bare array of the ids as JSON numbers.
    static json11::Json followRemove(const std::vector<int>& ids);
    /// The friend row's form: an array of the one id as a decimal JSON string.
    static json11::Json followRemoveAsText(int id);
    /// {"to_user_master_id": id} (a number).
    static json11::Json registerNg(int id);
    static json11::Json unregisterNg(int id);
    /// {"user_master_id": id} (a number).
    static json11::Json startTalk1on1(int id);

    /// Emits event with payload's dump on the room socket. False when the room socket is
    /// not authenticated: the message is then dropped, as emit drops it.
    static bool send(const std::string& event, const json11::Json& payload);
    /// The room socket exists and is authenticated.
    static bool roomSocketReady();

    /// A "follow_action" as read: each member null-tested on its own.
    struct FollowAction {
        json11::Json add;     ///< array of user records, or null
        json11::Json added;   ///< array of user records, or null
        json11::Json remove;  ///< object with "user_master_id", or null
        bool hasAdd() const { return !add.is_null(); }
        bool hasAdded() const { return !added.is_null(); }
        bool hasRemove() const { return !remove.is_null(); }
        /// remove."user_master_id" as an integer (0 when missing).
        int removeId() const { return remove["user_master_id"].int_value(); }
    };
    static FollowAction readFollowAction(const std::string& text);

    /// A "register_ng_result" or "unregister_ng_result" as read.
    struct NgResult {
        std::string error_message;
        std::string message;
        int to_user_master_id = 0;
        bool failed() const { return !error_message.empty(); }
    };
    static NgResult readNgResult(const std::string& text);

private:
    FriendMessage() = delete;
};
