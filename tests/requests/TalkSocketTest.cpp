// The room and area sockets against the engine's fake socket.io service: registration,
// the handshake and its credential, the emit gate, the event tables, reconnecting, and
// connections and listeners that were let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SocketsTestSupport.h"
#include "2d/Scene.h"
#include "Common/PopupOk.h"
#include "Tools/QelConsoleUtil.h"
#include "2d/MenuItem.h"
#include "input/TouchInjector.h"
#include "platform/FileUtils.h"
#include "text/Fonts.h"

using requeststest::ListeningLayer;
using requeststest::OtherListeningLayer;
using requeststest::PlainListener;
using requeststest::SocketsTest;
using vantor::LogCapture;
using vantor::LogSink;
using vantor::RefPtr;
using vantor::SocketIOClient;

namespace {

const std::string kAuth = R"({"password": "hK3vQ9wLm2Tz", "user_master_id": "12345"})";

// --- registration ---

TEST_F(SocketsTest, RegistrationKeepsOrderIgnoresNullsAndDuplicates) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> a(ListeningLayer::create("A", &log));
    RefPtr<ListeningLayer> b(ListeningLayer::create("B", &log));
    RefPtr<ListeningLayer> c(ListeningLayer::create("C", &log));
    SocketIOClient* client = connectRoom();

    TalkSocket::addDelegate(a.get());
    TalkSocket::addDelegate(a.get());
    TalkSocket::addDelegate(nullptr);
    TalkSocket::addDelegate(b.get());
    TalkSocket::addDelegate(c.get());
    TalkSocket::deleteTalkSocket(b.get());
    TalkSocket::addDelegate(b.get());
    EXPECT_EQ(TalkSocket::getInstance()->getDelegates().size(), 3u);

    sio->fireEvent(client, "talk", R"({"k": 1})");
    deliver();
    EXPECT_EQ(log, (std::vector<std::string>{R"(A.receiveTalk:{"k": 1})", R"(C.receiveTalk:{"k": 1})",
                                             R"(B.receiveTalk:{"k": 1})"}));
}

TEST_F(SocketsTest, TheFirstScreenToRegisterIsTheParentLinkUntilAScreenOfItsClassLeaves) {
    RefPtr<ListeningLayer> town(ListeningLayer::create("town", nullptr));
    RefPtr<OtherListeningLayer> drawer(new OtherListeningLayer());
    drawer.get()->release();
    drawer->init();
    PlainListener plain;
    TalkSocket::setTalkSocket(kRoomUrl);
    TalkSocket* socket = TalkSocket::getInstance();

    TalkSocket::addDelegate(&plain);
    EXPECT_EQ(socket->getParent(), nullptr) << "a listener that is no node gives no link";
    TalkSocket::addDelegate(town.get());
    TalkSocket::addDelegate(drawer.get());
    EXPECT_EQ(socket->getParent(), town.get());
    EXPECT_FALSE(town->getChildren().contains(socket)) << "only a link, never a child";

    TalkSocket::deleteTalkSocket(drawer.get());  // another class: the link stays
    EXPECT_EQ(socket->getParent(), town.get());
    TalkSocket::deleteTalkSocket(drawer.get());  // not registered: nothing changes
    EXPECT_EQ(socket->getParent(), town.get());
    TalkSocket::deleteTalkSocket(town.get());
    EXPECT_EQ(socket->getParent(), nullptr);
}

TEST_F(SocketsTest, ListenersRegisteredBeforeTheFirstConnectAreKeptAndEarlyEmitsDropped) {
    QelConsoleUtil::setVisibleLog(true);
    LogCapture capture;
    TalkSocketArea::emit("get_area_chat", "{}");
    EXPECT_EQ(capture.texts(LogSink::Platform), std::vector<std::string>{"送信エラー：get_area_chat"});
    std::vector<std::string> log;
    RefPtr<ListeningLayer> a(ListeningLayer::create("A", &log));
    TalkSocketArea::addDelegate(a.get());
    TalkSocketArea::deleteTalkSocket(nullptr);
    TalkSocket::deleteTalkSocket(a.get());  // no room socket yet: nothing to do
    EXPECT_EQ(sio->connectCount(), 0u);
    SocketIOClient* client = connectArea();
    EXPECT_EQ(log, std::vector<std::string>{"A.receiveUserAuthOKArea:{}"});
    EXPECT_TRUE(emitted(client).size() == 1u);
}

// --- handshake, credential and the emit gate ---

TEST_F(SocketsTest, HandshakeSendsTheBareIdAndTheConnectPacketCarriesTheCredential) {
    QelConsoleUtil::setVisibleLog(true);
    SaveData::saveString("user_master_id", "12345");
    for (bool area : {false, true}) {
        LogCapture capture;
        if (area) {
            TalkSocketArea::setTalkSocket(kAreaUrl);
        } else {
            TalkSocket::setTalkSocket(kRoomUrl);
        }
        SocketIOClient* client = sio->lastClient();
        EXPECT_EQ(sio->url(client), area ? kAreaUrl : kRoomUrl);
        EXPECT_EQ(sio->auth(client), kAuth);
        EXPECT_TRUE(capture.contains(area ? "TalkSocketArea::init()" : "TalkSocket::init()"));
        EXPECT_TRUE(capture.contains("接続開始"));

        sio->fireConnect(client);
        sio->fireEvent(client, "connection_ok", R"({"x": 1})");
        deliver();
        EXPECT_EQ(emitted(client), std::vector<std::string>{"user_auth [12345]"})
            << "sent although not authenticated yet";
        EXPECT_TRUE(capture.contains(R"(受信:{"x": 1})"));
        EXPECT_TRUE(capture.contains("onConnect!!!"));
        EXPECT_TRUE(capture.contains("ファイア：connection_ok"));
        EXPECT_TRUE(capture.contains(R"(ファイア2：{"x": 1})"));
        EXPECT_FALSE(capture.contains("hK3vQ9wLm2Tz")) << "no log line shows the password";
    }
}

TEST_F(SocketsTest, EmitIsSentOnlyOnceAuthenticated) {
    QelConsoleUtil::setVisibleLog(true);
    for (bool area : {false, true}) {
        LogCapture capture;
        auto emit = [area](const std::string& e, const std::string& p) {
            area ? TalkSocketArea::emit(e, p) : TalkSocket::emit(e, p);
        };
        area ? TalkSocketArea::setTalkSocket(kAreaUrl) : TalkSocket::setTalkSocket(kRoomUrl);
        SocketIOClient* client = sio->lastClient();
        sio->fireConnect(client);
        sio->fireEvent(client, "connection_ok", "{}");
        deliver();
        emit("talk", R"({"a": 1})");
        EXPECT_EQ(emitted(client), std::vector<std::string>{"user_auth [12345]"});
        EXPECT_TRUE(capture.contains("送信エラー：talk"));

        sio->fireEvent(client, "user_auth_ok", "{}");
        deliver();
        emit("talk", R"({"a": 1})");
        emit("get_possession_stamp", "[]");
        EXPECT_EQ(emitted(client), (std::vector<std::string>{"user_auth [12345]", R"(talk {"a": 1})",
                                                             "get_possession_stamp []"}));
        EXPECT_TRUE(capture.contains("送信：talk"));
        EXPECT_TRUE(capture.contains("送信：get_possession_stamp"));
        EXPECT_TRUE(area ? TalkSocketArea::getInstance()->isAuthenticated()
                         : TalkSocket::getInstance()->isAuthenticated());
    }
}

TEST_F(SocketsTest, ASecondSetTalkSocketOpensNoSecondConnection) {
    TalkSocket::setTalkSocket(kRoomUrl);
    TalkSocket::setTalkSocket("http://elsewhere/room");  // while connecting: no effect
    EXPECT_EQ(sio->connectCount(), 1u);
    EXPECT_EQ(TalkSocket::getInstance()->getUrl(), kRoomUrl);

    authenticate(sio->lastClient());
    EXPECT_FALSE(TalkSocket::getInstance()->isConnecting());
    TalkSocket::setTalkSocket("http://elsewhere/room");  // connected: only the handlers again
    EXPECT_EQ(sio->connectCount(), 1u);
    EXPECT_EQ(TalkSocket::getInstance()->getUrl(), kRoomUrl);
    EXPECT_TRUE(TalkSocket::getInstance()->isConnecting());
    EXPECT_TRUE(TalkSocket::getInstance()->isAuthenticated());
    TalkSocket::emit("talk", "{}");
    EXPECT_EQ(emitted(sio->lastClient()).back(), "talk {}") << "emit looks at authenticated alone";
}

// --- the event tables ---

struct Routing {
    std::string event;
    std::string room;  // the operation on the room socket, "" for none
    std::string area;  // the same on the area socket
};

const std::vector<Routing> kRouting = {
    {"user_auth_ok", "receiveUserAuthOK", "receiveUserAuthOKArea"},
    {"get_talk", "receiveGetTalk", "receiveGetTalk"},
    {"talk", "receiveTalk", "receiveTalk"},
    {"get_group_friend", "receiveGroupFriend", "receiveGroupFriend"},
    {"user_search", "receiveUserSearch", "receiveUserSearch"},
    {"get_user_profile", "receiveUserProfile", "receiveUserProfile"},
    {"follow_action", "receiveFollowAction", "receiveFollowAction"},
    {"start_talk_1on1", "receiveStartTalk1on1", "receiveStartTalk1on1"},
    {"get_talk_group", "receiveTalkGroup", "receiveTalkGroup"},
    {"get_add_talk_group", "", "receiveAddTalkGroup"},
    {"get_friend", "receiveFriend", "receiveFriend"},
    {"invite_group", "receiveInviteGroup", "receiveInviteGroup"},
    {"invite_group_master", "receiveInviteGroupMaster", ""},
    {"leave_talk_group", "receiveLeaveGroup", "receiveLeaveGroup"},
    {"make_talk_group", "receiveMakeTalkGroup", "receiveMakeTalkGroup"},
    {"get_area_chat", "receiveGetAreaChat", "receiveGetAreaChat"},
    {"get_possession_stamp", "receiveGetPossessionStamp", "receiveGetPossessionStamp"},
    {"get_write_thread", "receiveGetWriteThread", "receiveGetWriteThread"},
    {"get_thread_reply", "receiveGetThreadReply", "receiveGetThreadReply"},
    {"like_response", "receiveLikeResponse", ""},
    {"town_command", "receiveTownCommand", "receiveTownCommand"},
    {"register_ng_result", "receiveRegisterNgResult", ""},
    {"unregister_ng_result", "receiveUnregisterNgResult", ""},
    {"write_thread_penalty", "receivePenaltyPopup", ""},
    {"write_reply_penalty", "receivePenaltyPopup", ""},
    {"talk_penalty", "receivePenaltyPopup", ""},
    {"area_chat_penalty", "", "receivePenaltyPopup"},
    {"name_update_talk_group", "receiveNameUpdateTalkGroup", ""},
    {"finish_edit_write_thread", "receiveFinishEditWriteThread", ""},
    {"finish_edit_write_reply", "receiveFinishEditWriteReply", ""},
    {"finish_remove_write_thread", "receiveFinishRemoveWriteThread", ""},
    {"finish_remove_write_reply", "receiveFinishRemoveWriteReply", ""},
};

TEST_F(SocketsTest, EachInboundEventReachesItsOperationOnEachSocket) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> screen(ListeningLayer::create("S", &log));
    const auto [room, area] = connectBoth(screen.get());

    std::set<std::string> roomNames = {"connection_ok"}, areaNames = {"connection_ok"};
    for (const auto& r : kRouting) {
        if (!r.room.empty()) roomNames.insert(r.event);
        if (!r.area.empty()) areaNames.insert(r.event);
    }
    EXPECT_EQ(roomNames.size(), 31u);
    EXPECT_EQ(areaNames.size(), 21u);
    const auto names = [](const std::set<std::string>& s) { return std::vector<std::string>(s.begin(), s.end()); };
    EXPECT_EQ(sio->handlerNames(room), names(roomNames));
    EXPECT_EQ(sio->handlerNames(area), names(areaNames));

    const std::string data = R"([{"comment": "こんにちは", "talk_id": "9"}])";
    for (const auto& r : kRouting) {
        for (bool onArea : {false, true}) {
            log.clear();
            sio->fireEvent(onArea ? area : room, r.event, data);
            deliver();
            const std::string& op = onArea ? r.area : r.room;
            const std::vector<std::string> want =
                op.empty() ? std::vector<std::string>{} : std::vector<std::string>{"S." + op + ":" + data};
            EXPECT_EQ(log, want) << r.event << (onArea ? " on the area socket" : " on the room socket");
        }
    }
}

TEST_F(SocketsTest, AnEventWithNoListenerReachesNobodyAndIsNotKept) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> late(ListeningLayer::create("L", &log));
    SocketIOClient* room = connectRoom();
    sio->fireEvent(room, "talk", "[1]");
    deliver();
    TalkSocket::addDelegate(late.get());
    sio->fireEvent(room, "talk", "[2]");
    deliver();
    EXPECT_EQ(log, std::vector<std::string>{"L.receiveTalk:[2]"});
}

// --- finishing ---

TEST_F(SocketsTest, FinishSocketSaysGoodbyeWhenAuthenticatedAndClosesTheClientItLetsGo) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> screen(ListeningLayer::create("S", &log));
    for (bool authenticated : {true, false}) {
        for (bool area : {false, true}) {
            SCOPED_TRACE(std::string(area ? "area" : "room") + (authenticated ? " authenticated" : " connecting"));
            const std::string url = area ? kAreaUrl : kRoomUrl;
            area ? TalkSocketArea::setTalkSocket(url) : TalkSocket::setTalkSocket(url);
            SocketIOClient* client = sio->lastClient();
            if (authenticated) authenticate(client);
            area ? TalkSocketArea::addDelegate(screen.get()) : TalkSocket::addDelegate(screen.get());
            TalkSocketBase* socket = area ? static_cast<TalkSocketBase*>(TalkSocketArea::getInstance())
                                          : static_cast<TalkSocketBase*>(TalkSocket::getInstance());
            const int resets = sio->resetCount();

            area ? TalkSocketArea::finishSocket() : TalkSocket::finishSocket();
            const std::vector<std::string> goodbye = {"user_auth [12345]", "close_socket []"};
            EXPECT_EQ(emitted(client), authenticated ? goodbye : std::vector<std::string>());
            EXPECT_TRUE(sio->closed(client)) << "the let-go client is ended explicitly";
            EXPECT_EQ(sio->resetCount(), resets + 1);
            EXPECT_TRUE(socket->getDelegates().empty());
            EXPECT_FALSE(socket->isAuthenticated());
            EXPECT_FALSE(socket->isConnecting());
            EXPECT_EQ(socket->getClient(), nullptr);
            EXPECT_EQ(socket->getUrl(), url) << "the URL stays";
            EXPECT_EQ(socket->getParent(), nullptr);
        }
    }
    // finishSocket before there is any socket only resets the service.
    TalkSocket::resetInstance();
    const int resets = sio->resetCount();
    TalkSocket::finishSocket();
    EXPECT_EQ(sio->resetCount(), resets + 1);
    EXPECT_EQ(TalkSocket::getInstance(), nullptr);
}

TEST_F(SocketsTest, FinishSocketTakesTheNodeOffTheSceneItWasAttachedTo) {
    auto* scene = vantor::Scene::create();
    director()->runWithScene(scene);
    TalkSocket::setTalkSocket(kRoomUrl);
    scene->addChild(TalkSocket::getInstance());
    ASSERT_TRUE(scene->getChildren().contains(TalkSocket::getInstance()));
    TalkSocket::finishSocket();
    EXPECT_FALSE(scene->getChildren().contains(TalkSocket::getInstance()));
    EXPECT_EQ(TalkSocket::getInstance()->getParent(), nullptr);
    EXPECT_GE(TalkSocket::getInstance()->getReferenceCount(), 1u);
}

TEST_F(SocketsTest, ReportsFromAClientThatWasLetGoAreIgnored) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> screen(ListeningLayer::create("S", &log));
    for (bool area : {false, true}) {
        SCOPED_TRACE(area ? "area" : "room");
        log.clear();
        const std::string oldUrl = area ? "http://h/area/1/1" : "http://h/room";
        const std::string newUrl = area ? "http://h/area/1/2" : "http://h/room2";
        SocketIOClient* old = area ? connectArea(oldUrl) : connectRoom(oldUrl);
        area ? TalkSocketArea::finishSocket() : TalkSocket::finishSocket();
        SocketIOClient* current = area ? connectArea(newUrl) : connectRoom(newUrl);
        ASSERT_NE(current, old);
        area ? TalkSocketArea::addDelegate(screen.get()) : TalkSocket::addDelegate(screen.get());
        TalkSocketBase* socket = area ? static_cast<TalkSocketBase*>(TalkSocketArea::getInstance())
                                      : static_cast<TalkSocketBase*>(TalkSocket::getInstance());
        const size_t connects = sio->connectCount();

        // The engine ended the old connection, so nothing of it reaches the socket...
        sio->fireEvent(old, "talk", "[\"old\"]");
        sio->fireClose(old);
        deliver();
        // ...and a late report that still came through (with the old handle) is ignored.
        socket->fireEventToScript(old, "talk", "[\"old\"]");
        socket->onClose(old);
        socket->onError(old, "late");
        advance(4.0f, 0.1f);
        EXPECT_TRUE(socket->isAuthenticated()) << "the new connection keeps its login";
        EXPECT_EQ(socket->getClient(), current);
        EXPECT_EQ(sio->connectCount(), connects) << "no reconnect was started";
        EXPECT_TRUE(log.empty());

        sio->fireEvent(current, "talk", "[\"new\"]");
        deliver();
        EXPECT_EQ(log, std::vector<std::string>{"S.receiveTalk:[\"new\"]"});
        area ? TalkSocketArea::finishSocket() : TalkSocket::finishSocket();
    }
}

TEST_F(SocketsTest, TheTwoSocketsStayApartWhenOneClosesOrFinishes) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> screen(ListeningLayer::create("S", &log));
    const auto [room, area] = connectBoth(screen.get());

    TalkSocketArea::finishSocket();  // a channel change resets the service
    sio->fireEvent(room, "talk", "[1]");
    deliver();
    EXPECT_TRUE(TalkSocket::getInstance()->isAuthenticated());
    EXPECT_FALSE(sio->closed(room));
    EXPECT_TRUE(sio->closed(area));
    EXPECT_EQ(log, std::vector<std::string>{"S.receiveTalk:[1]"});
}

// --- reconnecting ---

TEST_F(SocketsTest, RoomSocketReconnectsThreeSecondsAfterAClose) {
    QelConsoleUtil::setVisibleLog(true);
    std::vector<std::string> log;
    RefPtr<ListeningLayer> screen(ListeningLayer::create("S", &log));
    SocketIOClient* first = connectRoom();
    TalkSocket::addDelegate(screen.get());
    log.clear();
    LogCapture capture;
    const int resets = sio->resetCount();
    sio->fireClose(first);
    deliver();
    TalkSocket* socket = TalkSocket::getInstance();
    EXPECT_FALSE(socket->isAuthenticated());
    EXPECT_FALSE(socket->isConnecting());
    EXPECT_EQ(socket->getClient(), nullptr);
    EXPECT_EQ(sio->resetCount(), resets + 1);
    EXPECT_TRUE(capture.contains("ソケットクローズ"));
    TalkSocket::emit("talk", "{}");
    EXPECT_TRUE(capture.contains("送信エラー：talk"));

    advance(2.9f, 0.1f);
    EXPECT_EQ(sio->connectCount(), 1u);
    advance(0.1f, 0.1f);
    ASSERT_EQ(sio->connectCount(), 2u);
    EXPECT_TRUE(capture.contains("らむだしき1"));
    SocketIOClient* second = sio->lastClient();
    EXPECT_EQ(sio->url(second), kRoomUrl);
    EXPECT_EQ(sio->auth(second), kAuth);
    authenticate(second);
    EXPECT_EQ(log, std::vector<std::string>{"S.receiveUserAuthOK:{}"}) << "listeners survive a close";

    // No limit: the next close leads to the next attempt in the same way.
    sio->fireClose(second);
    deliver();
    advance(3.0f, 0.1f);
    EXPECT_EQ(sio->connectCount(), 3u);
}

TEST_F(SocketsTest, FinishSocketCancelsAPendingReconnect) {
    for (bool area : {false, true}) {
        SCOPED_TRACE(area ? "area" : "room");
        SocketIOClient* client = area ? connectArea() : connectRoom();
        const size_t connects = sio->connectCount();
        sio->fireClose(client);
        deliver();
        advance(0.5f, 0.1f);
        area ? TalkSocketArea::finishSocket() : TalkSocket::finishSocket();
        advance(10.0f, 0.1f);
        EXPECT_EQ(sio->connectCount(), connects);
    }
}

// The error popup of the room socket and the OK that reconnects.
class RoomSocketErrorTest : public SocketsTest {
public:
    void SetUp() override {
        SocketsTest::SetUp();
        vantor::Fonts::instance().setFakeMetrics(true);
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
    }
    void TearDown() override {
        vantor::Fonts::instance().reset();
        SocketsTest::TearDown();
    }
    // The error popups on scene.
    static std::vector<PopupOk*> popupsOn(vantor::Node* scene) {
        std::vector<PopupOk*> out;
        for (vantor::Node* child : scene->getChildren()) {
            if (auto* p = dynamic_cast<PopupOk*>(child)) out.push_back(p);
        }
        return out;
    }
    // Taps OK on popup once it has opened.
    void tapOk(PopupOk* popup) {
        advance(0.2f);
        std::vector<vantor::Node*> items;
        for (vantor::Node* menu : popup->getFrame()->getChildren()) {
            for (vantor::Node* item : menu->getChildren()) {
                if (dynamic_cast<vantor::MenuItem*>(item)) items.push_back(item);
            }
        }
        ASSERT_EQ(items.size(), 1u);
        const auto& s = items[0]->getContentSize();
        vantor::TouchInjector().tap(items[0]->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2)));
    }
    // Taps OK on the one error popup on scene (fails, fatally, when there is not exactly one).
    void tapOnlyPopupOn(vantor::Node* scene) {
        const auto popups = popupsOn(scene);
        ASSERT_EQ(popups.size(), 1u);
        tapOk(popups[0]);
    }
};

TEST_F(RoomSocketErrorTest, AnErrorShowsThePopupOnTheSocketsSceneAndReconnectsHalfASecondAfterOk) {
    QelConsoleUtil::setVisibleLog(true);
    auto* running = vantor::Scene::create();
    director()->runWithScene(running);
    auto* town = vantor::Scene::create();  // the scene that holds the socket, through its screen
    RefPtr<vantor::Scene> holdTown(town);
    RefPtr<ListeningLayer> screen(ListeningLayer::create("S", nullptr));
    town->addChild(screen.get());
    SocketIOClient* first = connectRoom();
    TalkSocket::addDelegate(screen.get());

    LogCapture capture;
    sio->fireError(first, "connection refused");
    deliver();
    EXPECT_TRUE(capture.contains("ソケットエラー:connection refused"));
    EXPECT_EQ(TalkSocket::getInstance()->getClient(), nullptr);
    EXPECT_TRUE(popupsOn(running).empty());
    const auto popups = popupsOn(town);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->getLocalZOrder(), 100000);
    advance(5.0f, 0.1f);
    EXPECT_EQ(sio->connectCount(), 1u) << "waits for the player";

    director()->replaceScene(town);
    frame();
    tapOk(popups[0]);
    advance(0.15f + 0.4f, 0.05f);
    EXPECT_EQ(sio->connectCount(), 1u);
    advance(0.15f, 0.05f);
    ASSERT_EQ(sio->connectCount(), 2u);
    EXPECT_EQ(sio->url(sio->lastClient()), kRoomUrl);
}

TEST_F(RoomSocketErrorTest, WithoutASceneOfItsOwnThePopupGoesOnTheRunningSceneAndWithNoneAtAllItJustReconnects) {
    SocketIOClient* first = connectRoom();
    sio->fireError(first, "x");
    deliver();
    advance(0.5f, 0.1f);
    EXPECT_EQ(sio->connectCount(), 2u) << "no scene: reconnects 0.5 s later";

    auto* running = vantor::Scene::create();
    director()->runWithScene(running);
    frame();
    SocketIOClient* second = sio->lastClient();
    sio->fireError(second, "y");
    deliver();
    ASSERT_NO_FATAL_FAILURE(tapOnlyPopupOn(running));
    advance(1.0f, 0.05f);
    EXPECT_EQ(sio->connectCount(), 3u);
}

TEST_F(RoomSocketErrorTest, FinishSocketVoidsTheReconnectOfAPopupStillOpen) {
    auto* running = vantor::Scene::create();
    director()->runWithScene(running);
    SocketIOClient* first = connectRoom();
    sio->fireError(first, "x");
    deliver();
    TalkSocket::finishSocket();
    ASSERT_NO_FATAL_FAILURE(tapOnlyPopupOn(running));
    advance(2.0f, 0.05f);
    EXPECT_EQ(sio->connectCount(), 1u);
}

TEST_F(SocketsTest, AreaSocketReconnectsAfterACloseOnceWhicheverOfTheDelayAndTheCheckComesFirst) {
    QelConsoleUtil::setVisibleLog(true);
    struct Case {
        float closeAt;         // seconds after the connect (the checks come at 3, 6, ...)
        bool checkReconnects;  // the 3 s check comes before the 1 s delay is up
    };
    for (const Case& c : {Case{0.5f, false}, Case{2.5f, true}}) {
        SCOPED_TRACE(c.closeAt);
        TalkSocketArea::resetInstance();
        const size_t before = sio->connectCount();
        SocketIOClient* first = connectArea();
        advance(c.closeAt, 0.1f);
        LogCapture capture;
        sio->fireClose(first);
        deliver();
        if (!c.checkReconnects) {
            advance(0.9f, 0.1f);
            EXPECT_EQ(sio->connectCount(), before + 1);
            advance(0.1f, 0.1f);
            EXPECT_EQ(sio->connectCount(), before + 2);
            EXPECT_TRUE(capture.contains("らむだしき1"));
        }
        advance(4.0f, 0.1f);
        EXPECT_EQ(sio->connectCount(), before + 2) << "one new connection; the later of the two finds it under way";
        EXPECT_EQ(capture.contains("再接続"), c.checkReconnects);
        EXPECT_TRUE(capture.contains("らむだしき1"));
        EXPECT_EQ(sio->url(sio->lastClient()), kAreaUrl);
    }
}

TEST_F(SocketsTest, AreaSocketErrorIsSilentAndTheCheckReconnectsWithinThreeSeconds) {
    QelConsoleUtil::setVisibleLog(true);
    auto* scene = vantor::Scene::create();
    director()->runWithScene(scene);
    std::vector<std::string> log;
    RefPtr<ListeningLayer> town(ListeningLayer::create("T", &log));
    SocketIOClient* first = connectArea();
    TalkSocketArea::addDelegate(town.get());
    log.clear();
    LogCapture capture;
    sio->fireError(first, "boom");
    deliver();
    EXPECT_EQ(capture.texts(LogSink::Platform), std::vector<std::string>{"ソケットエラー"});
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "no popup (the camera only)";

    advance(3.0f, 0.1f);
    ASSERT_EQ(sio->connectCount(), 2u);
    EXPECT_TRUE(capture.contains("再接続"));
    SocketIOClient* second = sio->lastClient();
    EXPECT_EQ(sio->url(second), kAreaUrl);
    authenticate(second);
    EXPECT_EQ(log, std::vector<std::string>{"T.receiveUserAuthOKArea:{}"});
}

TEST_F(SocketsTest, AreaCheckRunsFromSetTalkSocketUntilFinishSocket) {
    EXPECT_EQ(TalkSocketArea::getInstance(), nullptr);
    SocketIOClient* first = connectArea();
    TalkSocketArea* socket = TalkSocketArea::getInstance();
    EXPECT_TRUE(socket->isCheckRunning());
    TalkSocketArea::finishSocket();
    EXPECT_FALSE(socket->isCheckRunning());
    advance(10.0f, 0.1f);
    EXPECT_EQ(sio->connectCount(), 1u) << "finished: the check does not reconnect";
    EXPECT_TRUE(sio->closed(first));

    // A channel change: the new URL replaces the old one and the check runs again.
    TalkSocketArea::setTalkSocket("http://127.0.0.1:3001/area/1/2");
    EXPECT_TRUE(socket->isCheckRunning());
    SocketIOClient* second = sio->lastClient();
    EXPECT_EQ(sio->url(second), "http://127.0.0.1:3001/area/1/2");
    sio->fireError(second, "x");
    deliver();
    advance(3.0f, 0.1f);
    EXPECT_EQ(sio->connectCount(), 3u);
    EXPECT_EQ(sio->url(sio->lastClient()), "http://127.0.0.1:3001/area/1/2");
}

TEST_F(SocketsTest, TimersGoOnWhenTheSceneHoldingTheSocketIsReplaced) {
    auto* first = vantor::Scene::create();
    director()->runWithScene(first);
    SocketIOClient* client = connectArea();
    first->addChild(TalkSocketArea::getInstance());
    director()->replaceScene(vantor::Scene::create());
    frame();
    sio->fireClose(client);
    deliver();
    advance(1.0f, 0.1f);
    EXPECT_EQ(sio->connectCount(), 2u);
}

// --- listeners that change or go away ---

TEST_F(SocketsTest, AListenerThatIsDestroyedWithoutUnregisteringIsNeverCalled) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> keeper(ListeningLayer::create("K", &log));
    SocketIOClient* room = connectRoom();
    {
        auto* gone = ListeningLayer::create("G", &log);
        TalkSocket::addDelegate(gone);
        TalkSocket::addDelegate(keeper.get());
        EXPECT_EQ(TalkSocket::getInstance()->getParent(), gone);
    }
    frame();  // the pool drops the forgetful screen
    EXPECT_EQ(TalkSocket::getInstance()->getParent(), nullptr) << "the link is weak";
    sio->fireEvent(room, "talk", "[1]");
    deliver();
    EXPECT_EQ(log, std::vector<std::string>{"K.receiveTalk:[1]"});
    EXPECT_EQ(TalkSocket::getInstance()->getDelegates().size(), 1u);
}

TEST_F(SocketsTest, ListenersMayAddAndRemoveListenersDuringDelivery) {
    std::vector<std::string> log;
    RefPtr<ListeningLayer> a(ListeningLayer::create("A", &log));
    RefPtr<ListeningLayer> b(ListeningLayer::create("B", &log));
    RefPtr<ListeningLayer> c(ListeningLayer::create("C", &log));
    RefPtr<ListeningLayer> d(ListeningLayer::create("D", &log));
    SocketIOClient* room = connectRoom();
    for (auto* l : {a.get(), b.get(), c.get()}) TalkSocket::addDelegate(l);

    // A removes itself and C and adds D: B still gets the event, C and D do not.
    a->onCall = [&](const std::string&) {
        TalkSocket::deleteTalkSocket(a.get());
        TalkSocket::deleteTalkSocket(c.get());
        TalkSocket::addDelegate(d.get());
    };
    sio->fireEvent(room, "talk", "[1]");
    deliver();
    EXPECT_EQ(log, (std::vector<std::string>{"A.receiveTalk:[1]", "B.receiveTalk:[1]"}));

    // The next event reaches B and D; B finishing the socket stops the rest.
    log.clear();
    b->onCall = [&](const std::string&) { TalkSocket::finishSocket(); };
    sio->fireEvent(room, "talk", "[2]");
    deliver();
    EXPECT_EQ(log, std::vector<std::string>{"B.receiveTalk:[2]"});

    // A listener that emits during delivery.
    log.clear();
    b->onCall = [&](const std::string&) { TalkSocket::emit("get_talk", "{}"); };
    SocketIOClient* next = connectRoom();
    TalkSocket::addDelegate(b.get());
    sio->fireEvent(next, "talk", "[3]");
    deliver();
    EXPECT_EQ(emitted(next).back(), "get_talk {}");
}

TEST_F(SocketsTest, APlainListenerIsCalledUntilItUnregisters) {
    PlainListener plain;
    SocketIOClient* room = connectRoom();
    TalkSocket::addDelegate(&plain);
    sio->fireEvent(room, "talk", "[1]");
    deliver();
    TalkSocket::deleteTalkSocket(&plain);
    sio->fireEvent(room, "talk", "[2]");
    deliver();
    EXPECT_EQ(plain.calls, std::vector<std::string>{"[1]"});
}

} // namespace
