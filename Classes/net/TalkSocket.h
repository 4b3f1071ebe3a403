// The room socket: the process-wide socket.io connection that carries the writes of
// chat rooms, friends, blocks, talk groups and bulletin threads, and hands every inbound
// event to the registered TalkSocketDelegate listeners (see TalkSocketDelegate.h for the
// event table, TalkSocketBase.h for what both sockets share).
//
//   TalkSocket::finishSocket();
//   TalkSocket::setTalkSocket(reply["socket_uri"].string_value());
//   TalkSocket::addDelegate(this);            // in onEnter; deleteTalkSocket(this) in onExit
//   TalkSocket::emit("talk", payload.dump());  // sent only once authenticated
//
// Reconnecting: 3 s after a close the socket connects again to the URL it last opened.
// After an error it shows "ソケット通信エラーにより接続に失敗しました" (PopupOk) on the scene
// that holds the socket node, or on the running scene when the node is in none, and
// connects again 0.5 s after the player's OK; with no scene at all it connects again
// 0.5 s later without asking. finishSocket cancels a reconnect that is still to come,
// also one whose popup is still open.
//
// Listeners registered before the first setTalkSocket are kept (the instance is made
// then); events emitted before it are dropped like any emit before authentication.
#pragma once

#include <string>

#include "net/TalkSocketBase.h"

// setTalkSocket, addDelegate, deleteTalkSocket, finishSocket, emit, getInstance and
// resetInstance come from TalkSocketSingleton (TalkSocketBase.h).
class TalkSocket : public TalkSocketSingleton<TalkSocket> {
public:
    static constexpr float kCloseReconnectDelay = 3.0f;
    static constexpr float kErrorReconnectDelay = 0.5f;
    static constexpr const char* kErrorMessage = "ソケット通信エラーにより接続に失敗しました";

    VANTOR_CREATE_FUNC(TalkSocket)
    bool init() override;

protected:
    TalkSocket() = default;
    const std::vector<Route>& routes() const override;
    void handleClose() override;
    void handleError(const std::string& text) override;

private:
    void reconnectAfterError();
};
