// Shared pieces of the socket suites: a listener that records which operation each
// event reached, and a fixture with the engine's fake socket.io service.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "RequestsTestSupport.h"
#include "2d/Layer.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "network/FakeSocketIOBackend.h"
#include "network/SocketIO.h"
#include "network/SocketIOClient.h"

namespace requeststest {

// Every operation of the listener interface, by name.
#define QM_TALK_SOCKET_OPERATIONS(X)                                                                      \
    X(receiveUserAuthOK) X(receiveUserAuthOKArea) X(receiveGetTalk) X(receiveTalk) X(receiveGroupFriend) \
    X(receiveUserSearch) X(receiveUserProfile) X(receiveFollowAction) X(receiveStartTalk1on1)           \
    X(receiveTalkGroup) X(receiveAddTalkGroup) X(receiveFriend) X(receiveInviteGroup)                    \
    X(receiveInviteGroupMaster) X(receiveLeaveGroup) X(receiveMakeTalkGroup) X(receiveGetAreaChat)       \
    X(receiveGetPossessionStamp) X(receiveGetWriteThread) X(receiveGetThreadReply) X(receiveLikeResponse) \
    X(receiveTownCommand) X(receiveRegisterNgResult) X(receiveUnregisterNgResult) X(receivePenaltyPopup) \
    X(receiveNameUpdateTalkGroup) X(receiveFinishEditWriteThread) X(receiveFinishEditWriteReply)         \
    X(receiveFinishRemoveWriteThread) X(receiveFinishRemoveWriteReply)

/// A screen that listens: each call is appended to `log` as "<name>.<operation>:<data>",
/// then `onCall` (if set) runs with the operation's name.
class ListeningLayer : public vantor::Layer, public TalkSocketDelegate {
public:
    static ListeningLayer* create(const std::string& name, std::vector<std::string>* log) {
        auto* layer = new ListeningLayer();
        layer->init();
        layer->setName(name);
        layer->log_ = log;
        layer->autorelease();
        return layer;
    }
#define QM_RECORD(op) \
    void op(std::string data) override { record(#op, data); }
    QM_TALK_SOCKET_OPERATIONS(QM_RECORD)
#undef QM_RECORD

    std::function<void(const std::string& operation)> onCall;

private:
    void record(const char* operation, const std::string& data) {
        if (log_) log_->push_back(getName() + "." + operation + ":" + data);
        if (onCall) onCall(operation);
    }
    std::vector<std::string>* log_ = nullptr;
};

/// Another class of screen, for the parent-link rule.
class OtherListeningLayer : public ListeningLayer {};

/// A listener that is no ref-counted object at all.
class PlainListener : public TalkSocketDelegate {
public:
    void receiveTalk(std::string data) override { calls.push_back(data); }
    std::vector<std::string> calls;
};

class SocketsTest : public RequestsTest {
public:
    static constexpr const char* kRoomUrl = "http://127.0.0.1:3001/room";
    static constexpr const char* kAreaUrl = "http://127.0.0.1:3001/area/1/1";

    void SetUp() override {
        RequestsTest::SetUp();
        vantor::SocketIO::destroyInstance();
        sio = vantor::FakeSocketIOBackend::install();
    }
    void TearDown() override {
        TalkSocket::resetInstance();
        TalkSocketArea::resetInstance();
        vantor::SocketIO::destroyInstance();
        RequestsTest::TearDown();
    }

    /// Runs the queued reports (one frame).
    void deliver() { frame(); }
    /// Fires the protocol connect, "connection_ok" and "user_auth_ok" on client.
    void authenticate(vantor::SocketIOClient* client) {
        sio->fireConnect(client);
        sio->fireEvent(client, "connection_ok", "{}");
        sio->fireEvent(client, "user_auth_ok", "{}");
        deliver();
    }
    /// Connects the room socket to url and authenticates it; returns its client.
    vantor::SocketIOClient* connectRoom(const std::string& url = kRoomUrl) {
        TalkSocket::setTalkSocket(url);
        vantor::SocketIOClient* client = sio->lastClient();
        authenticate(client);
        return client;
    }
    vantor::SocketIOClient* connectArea(const std::string& url = kAreaUrl) {
        TalkSocketArea::setTalkSocket(url);
        vantor::SocketIOClient* client = sio->lastClient();
        authenticate(client);
        return client;
    }
    struct BothClients {
        vantor::SocketIOClient* room;
        vantor::SocketIOClient* area;
    };
    /// Connects and authenticates both sockets, then registers delegate with each.
    BothClients connectBoth(TalkSocketDelegate* delegate) {
        BothClients clients{connectRoom(), connectArea()};
        TalkSocket::addDelegate(delegate);
        TalkSocketArea::addDelegate(delegate);
        return clients;
    }
    /// The events emitted on client, as "event payload".
    std::vector<std::string> emitted(vantor::SocketIOClient* client) const {
        std::vector<std::string> out;
        for (const auto& e : sio->emits(client)) out.push_back(e.event + " " + e.payload);
        return out;
    }

    vantor::FakeSocketIOBackend* sio = nullptr;
};

} // namespace requeststest
