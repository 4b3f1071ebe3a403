// The inbound events that both sockets hear and the listener operations they reach;
// each socket adds its own login answer and events to these.
#pragma once

#include <vector>

#include "net/TalkSocketBase.h"

namespace talksocket {

/// The shared routes followed by own, in that order.
inline std::vector<TalkSocketBase::Route> routesWith(std::vector<TalkSocketBase::Route> own) {
    using D = TalkSocketDelegate;
    std::vector<TalkSocketBase::Route> all = {
        {"get_talk", &D::receiveGetTalk},
        {"talk", &D::receiveTalk},
        {"get_group_friend", &D::receiveGroupFriend},
        {"user_search", &D::receiveUserSearch},
        {"get_user_profile", &D::receiveUserProfile},
        {"follow_action", &D::receiveFollowAction},
        {"start_talk_1on1", &D::receiveStartTalk1on1},
        {"get_talk_group", &D::receiveTalkGroup},
        {"get_friend", &D::receiveFriend},
        {"invite_group", &D::receiveInviteGroup},
        {"leave_talk_group", &D::receiveLeaveGroup},
        {"make_talk_group", &D::receiveMakeTalkGroup},
        {"get_area_chat", &D::receiveGetAreaChat},
        {"get_possession_stamp", &D::receiveGetPossessionStamp},
        {"get_write_thread", &D::receiveGetWriteThread},
        {"get_thread_reply", &D::receiveGetThreadReply},
        {"town_command", &D::receiveTownCommand},
    };
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

} // namespace talksocket
