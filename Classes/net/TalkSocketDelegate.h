// What a screen hears from the room socket (TalkSocket) and the area socket
// (TalkSocketArea). Each operation receives the event's data exactly as the server sent
// it, the JSON text of the event's argument, unparsed; the listener parses it itself.
// Every default does nothing, so a screen overrides what it needs, registers in onEnter
// (addDelegate of one socket or both) and unregisters in onExit (deleteTalkSocket).
//
// Which event of which socket reaches which operation:
//
//   operation                        room socket event                area socket event
//   receiveUserAuthOK                "user_auth_ok"                   -
//   receiveUserAuthOKArea            -                                "user_auth_ok"
//   receiveGetTalk                   "get_talk"                       "get_talk"
//   receiveTalk                      "talk"                           "talk"
//   receiveGroupFriend               "get_group_friend"               "get_group_friend"
//   receiveUserSearch                "user_search"                    "user_search"
//   receiveUserProfile               "get_user_profile"               "get_user_profile"
//   receiveFollowAction              "follow_action"                  "follow_action"
//   receiveStartTalk1on1             "start_talk_1on1"                "start_talk_1on1"
//   receiveTalkGroup                 "get_talk_group"                 "get_talk_group"
//   receiveAddTalkGroup              -                                "get_add_talk_group"
//   receiveFriend                    "get_friend"                     "get_friend"
//   receiveInviteGroup               "invite_group"                   "invite_group"
//   receiveInviteGroupMaster         "invite_group_master"            -
//   receiveLeaveGroup                "leave_talk_group"               "leave_talk_group"
//   receiveMakeTalkGroup             "make_talk_group"                "make_talk_group"
//   receiveGetAreaChat               "get_area_chat"                  "get_area_chat"
//   receiveGetPossessionStamp        "get_possession_stamp"           "get_possession_stamp"
//   receiveGetWriteThread            "get_write_thread"               "get_write_thread"
//   receiveGetThreadReply            "get_thread_reply"               "get_thread_reply"
//   receiveLikeResponse              "like_response"                  -
//   receiveTownCommand               "town_command"                   "town_command"
//   receiveRegisterNgResult          "register_ng_result"             -
//   receiveUnregisterNgResult        "unregister_ng_result"           -
//   receivePenaltyPopup              "write_thread_penalty",          "area_chat_penalty"
//                                    "write_reply_penalty", "talk_penalty"
//   receiveNameUpdateTalkGroup       "name_update_talk_group"         -
//   receiveFinishEditWriteThread     "finish_edit_write_thread"       -
//   receiveFinishEditWriteReply      "finish_edit_write_reply"        -
//   receiveFinishRemoveWriteThread   "finish_remove_write_thread"     -
//   receiveFinishRemoveWriteReply    "finish_remove_write_reply"      -
#pragma once

#include <string>

class TalkSocketDelegate {
public:
    virtual void receiveUserAuthOK(std::string data) { (void)data; }
    virtual void receiveUserAuthOKArea(std::string data) { (void)data; }
    virtual void receiveGetTalk(std::string data) { (void)data; }
    virtual void receiveTalk(std::string data) { (void)data; }
    virtual void receiveGroupFriend(std::string data) { (void)data; }
    virtual void receiveUserSearch(std::string data) { (void)data; }
    virtual void receiveUserProfile(std::string data) { (void)data; }
    virtual void receiveFollowAction(std::string data) { (void)data; }
    virtual void receiveStartTalk1on1(std::string data) { (void)data; }
    virtual void receiveTalkGroup(std::string data) { (void)data; }
    virtual void receiveAddTalkGroup(std::string data) { (void)data; }
    virtual void receiveFriend(std::string data) { (void)data; }
    virtual void receiveInviteGroup(std::string data) { (void)data; }
    virtual void receiveInviteGroupMaster(std::string data) { (void)data; }
    virtual void receiveLeaveGroup(std::string data) { (void)data; }
    virtual void receiveMakeTalkGroup(std::string data) { (void)data; }
    virtual void receiveGetAreaChat(std::string data) { (void)data; }
    virtual void receiveGetPossessionStamp(std::string data) { (void)data; }
    virtual void receiveGetWriteThread(std::string data) { (void)data; }
    virtual void receiveGetThreadReply(std::string data) { (void)data; }
    virtual void receiveLikeResponse(std::string data) { (void)data; }
    virtual void receiveTownCommand(std::string data) { (void)data; }
    virtual void receiveRegisterNgResult(std::string data) { (void)data; }
    virtual void receiveUnregisterNgResult(std::string data) { (void)data; }
    virtual void receivePenaltyPopup(std::string data) { (void)data; }
    virtual void receiveNameUpdateTalkGroup(std::string data) { (void)data; }
    virtual void receiveFinishEditWriteThread(std::string data) { (void)data; }
    virtual void receiveFinishEditWriteReply(std::string data) { (void)data; }
    virtual void receiveFinishRemoveWriteThread(std::string data) { (void)data; }
    virtual void receiveFinishRemoveWriteReply(std::string data) { (void)data; }

protected:
    // Not deleted through this interface: screens are owned by their parents.
    ~TalkSocketDelegate() = default;
};
