/*
 * Turns friendship, block and one-to-one requests into JSON for the room socket and reads the
 * server's answers back. The builders only make payloads; send() does the emitting. The readers do
 * not report parse errors: json11 then gives a null value, whose members read as null, empty text
 * or 0.
 */
#include "Scene/Talk/Layer/Friend/FriendMessage.h"

#include "Tools/QelConsoleUtil.h"
#include "net/TalkSocket.h"

using json11::Json;

std::string FriendMessage::joinIds(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) {
        // Testing the text rather than an index puts the separator between ids only; an empty list
        // gives an empty string.
        if (!text.empty()) text += "_";
        text += std::to_string(id);
    }
    return text;
}

Json FriendMessage::followRequest(const std::string& location, const std::string& idText) {
    return Json(Json::object{{"gps_data", location}, {"user_master_id", idText}});
}

Json FriendMessage::followRemove(const std::vector<int>& ids) {
    Json::array list;
    for (int id : ids) list.emplace_back(id);
    return Json(list);
}

Json FriendMessage::followRemoveAsText(int id) { return Json(Json::array{Json(std::to_string(id))}); }

Json FriendMessage::registerNg(int id) { return Json(Json::object{{"to_user_master_id", id}}); }

Json FriendMessage::unregisterNg(int id) { return Json(Json::object{{"to_user_master_id", id}}); }

Json FriendMessage::startTalk1on1(int id) { return Json(Json::object{{"user_master_id", id}}); }

bool FriendMessage::roomSocketReady() {
    TalkSocket* socket = TalkSocket::getInstance();
    return socket != nullptr && socket->isAuthenticated();
}

bool FriendMessage::send(const std::string& event, const Json& payload) {
    // Taken before the emit, so the result tells whether the socket was ready at that moment, not
    // whether the server got the message.
    const bool ready = roomSocketReady();
    if (!ready) QelConsoleUtil::Log("FriendMessage: \"%s\" dropped: the room socket is not in", event.c_str());
    TalkSocket::emit(event, payload.dump());
    return ready;
}

FriendMessage::FollowAction FriendMessage::readFollowAction(const std::string& text) {
    std::string error;
    const Json json = Json::parse(text, error);
    FollowAction action;
    // A missing member reads as null, not as an empty array, which is what hasAdd() and its
    // siblings rely on.
    action.add = json["add"];
    action.added = json["added"];
    action.remove = json["remove"];
    return action;
}

FriendMessage::NgResult FriendMessage::readNgResult(const std::string& text) {
    std::string error;
    const Json json = Json::parse(text, error);
    NgResult result;
    result.error_message = json["error_message"].string_value();
    result.message = json["message"].string_value();
    result.to_user_master_id = json["to_user_master_id"].int_value();
    return result;
}
