#include "net/TalkSocketArea.h"

#include "Tools/QelConsoleUtil.h"

namespace {
using D = TalkSocketDelegate;
const std::vector<TalkSocketBase::Route> kAreaRoutes = {
    {"user_auth_ok", &D::receiveUserAuthOKArea},
    {"get_talk", &D::receiveGetTalk},
    {"talk", &D::receiveTalk},
    {"get_group_friend", &D::receiveGroupFriend},
    {"user_search", &D::receiveUserSearch},
    {"get_user_profile", &D::receiveUserProfile},
    {"follow_action", &D::receiveFollowAction},
    {"start_talk_1on1", &D::receiveStartTalk1on1},
    {"get_talk_group", &D::receiveTalkGroup},
    {"get_add_talk_group", &D::receiveAddTalkGroup},
    {"get_friend", &D::receiveFriend},
    {"invite_group", &D::receiveInviteGroup},
    {"leave_talk_group", &D::receiveLeaveGroup},
    {"make_talk_group", &D::receiveMakeTalkGroup},
    {"get_area_chat", &D::receiveGetAreaChat},
    {"get_possession_stamp", &D::receiveGetPossessionStamp},
    {"get_write_thread", &D::receiveGetWriteThread},
    {"get_thread_reply", &D::receiveGetThreadReply},
    {"town_command", &D::receiveTownCommand},
    {"area_chat_penalty", &D::receivePenaltyPopup},
};
} // namespace

bool TalkSocketArea::init() {
    if (!TalkSocketBase::init()) return false;
    QelConsoleUtil::Log("TalkSocketArea::init()");
    return true;
}

const std::vector<TalkSocketBase::Route>& TalkSocketArea::routes() const { return kAreaRoutes; }

void TalkSocketArea::willConnect() {
    // The check runs at a steady 3 s from the first setTalkSocket after a finish; the
    // reconnects it makes itself do not restart it.
    if (!isPending(kCheckKey)) runEvery(kCheckKey, kCheckInterval, [this] { updateReConnect(kCheckInterval); });
}

void TalkSocketArea::didFinish() { cancel(kCheckKey); }

void TalkSocketArea::handleClose() { reconnectAfterClose(kCloseReconnectDelay); }

void TalkSocketArea::handleError(const std::string& text) {
    (void)text;  // the area socket logs no error text
    dropClient();
    QelConsoleUtil::Log("ソケットエラー");
}
