/*
 * Gives the room connection its event table and its recovery rules; the connection itself is
 * handled by the base class. A close leads straight to a timed reconnect, while an error first
 * drops the client and asks the player through a popup. Both paths end in connectSocket with the
 * URL last opened.
 */
#include "net/TalkSocket.h"

#include "net/TalkSocketRoutes.h"
#include "Common/PopupOk.h"
#include "Tools/QelConsoleUtil.h"
#include "2d/Scene.h"
#include "base/Director.h"

namespace {
using D = TalkSocketDelegate;
// Holds just the events this socket adds; routesWith supplies the ones shared with the area
// socket. Three penalty events reach one operation, so a listener cannot tell them apart by the
// call alone.
const std::vector<TalkSocketBase::Route> kRoomRoutes = talksocket::routesWith({
    {"user_auth_ok", &D::receiveUserAuthOK},
    {"invite_group_master", &D::receiveInviteGroupMaster},
    {"like_response", &D::receiveLikeResponse},
    {"register_ng_result", &D::receiveRegisterNgResult},
    {"unregister_ng_result", &D::receiveUnregisterNgResult},
    {"write_thread_penalty", &D::receivePenaltyPopup},
    {"write_reply_penalty", &D::receivePenaltyPopup},
    {"talk_penalty", &D::receivePenaltyPopup},
    {"name_update_talk_group", &D::receiveNameUpdateTalkGroup},
    {"finish_edit_write_thread", &D::receiveFinishEditWriteThread},
    {"finish_edit_write_reply", &D::receiveFinishEditWriteReply},
    {"finish_remove_write_thread", &D::receiveFinishRemoveWriteThread},
    {"finish_remove_write_reply", &D::receiveFinishRemoveWriteReply},
});
} // namespace

bool TalkSocket::init() {
    if (!TalkSocketBase::init()) return false;
    QelConsoleUtil::Log("TalkSocket::init()");
    return true;
}

const std::vector<TalkSocketBase::Route>& TalkSocket::routes() const { return kRoomRoutes; }

void TalkSocket::handleClose() { reconnectAfterClose(kCloseReconnectDelay); }

void TalkSocket::handleError(const std::string& text) {
    // Done before the popup opens: emits are dropped while it waits, and the later connectSocket
    // finds no client and opens a new one.
    dropClient();
    QelConsoleUtil::Log("ソケットエラー:%s", text.c_str());
    // The popup goes on the scene that holds the socket node (through its parent link),
    // else on the running scene; with no scene at all the player cannot be asked.
    vantor::Scene* scene = getScene();
    if (scene == nullptr) scene = vantor::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        reconnectAfterError();
        return;
    }
    // The popup can outlive the socket, so its callback holds a weak handle and the generation. If
    // 4 was captured and finish() has since made it 5, OK does nothing.
    vantor::WeakRef<TalkSocket> self(this);
    const unsigned generation = getGeneration();
    auto* popup = PopupOk::create();
    popup->setPopup(kErrorMessage,
                    [self, generation] {
                        // A finishSocket since the error voids this reconnect.
                        TalkSocket* socket = self.get();
                        if (socket != nullptr && socket->getGeneration() == generation) socket->reconnectAfterError();
                    },
                    true);
    scene->addChild(popup, 100000);
}

void TalkSocket::reconnectAfterError() {
    // Shares its key with the reconnect after a close, so at most one of the two is pending.
    runLater(kReconnectKey, kErrorReconnectDelay, [this] { connectSocket(getUrl()); });
}
