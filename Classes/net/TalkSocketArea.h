// The area socket: the process-wide socket.io connection bound to the town channel the
// player is in. It carries the town commands, the area chat and the list reads, and
// hands its events to the same TalkSocketDelegate listeners as the room socket, with its
// own event table (TalkSocketDelegate.h) and its own list of listeners.
//
// Keeping connected: from each setTalkSocket until the next finishSocket a check runs
// every 3 s and connects again when the socket is neither authenticated nor connecting;
// 1 s after a close it connects again as well. An error is silent: the check takes over.
// finishSocket stops the check and cancels a reconnect still to come. Everything else is
// as for the room socket (TalkSocketBase.h).
#pragma once

#include <string>

#include "net/TalkSocketBase.h"

// The static interface comes from TalkSocketSingleton (TalkSocketBase.h), as for the
// room socket.
class TalkSocketArea : public TalkSocketSingleton<TalkSocketArea> {
public:
    static constexpr float kCloseReconnectDelay = 1.0f;
    static constexpr float kCheckInterval = 3.0f;

    /// True while the 3 s reconnect check runs.
    bool isCheckRunning() const { return isPending(kCheckKey); }

    VANTOR_CREATE_FUNC(TalkSocketArea)
    bool init() override;

protected:
    TalkSocketArea() = default;
    const std::vector<Route>& routes() const override;
    void handleClose() override;
    void handleError(const std::string& text) override;
    void willConnect() override;
    void didFinish() override;

private:
    static constexpr const char* kCheckKey = "TalkSocketArea.check";
};
