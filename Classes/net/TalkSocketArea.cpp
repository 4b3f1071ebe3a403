#include "net/TalkSocketArea.h"

#include "net/TalkSocketRoutes.h"
#include "Tools/QelConsoleUtil.h"

namespace {
using D = TalkSocketDelegate;
const std::vector<TalkSocketBase::Route> kAreaRoutes = talksocket::routesWith({
    {"user_auth_ok", &D::receiveUserAuthOKArea},
    {"get_add_talk_group", &D::receiveAddTalkGroup},
    {"area_chat_penalty", &D::receivePenaltyPopup},
});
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
