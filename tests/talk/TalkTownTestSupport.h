// The start that the chat, board and profile suites share: both sockets on the fake
// socket.io service, in the scene and authenticated (SocketTownTest); and for the drawer's
// suites the talk drawer (z 10, tag 10) inside a node named "TownScene" with the users it
// reports as tapped collected in order (TalkTownTest).
#pragma once

#include <string>
#include <vector>

#include "Scene/Talk/TalkScene.h"
#include "TownTestSupport.h"

namespace talktest {

class SocketTownTest : public towntest::TownTest {
public:
    /// Both sockets at the fake service's room and area addresses, authenticated.
    void connectSockets() {
        TalkSocket::setTalkSocket(towntest::kRoomUrl);
        TalkSocketArea::setTalkSocket(towntest::kAreaUrl);
        scene->addChild(TalkSocket::getInstance());
        scene->addChild(TalkSocketArea::getInstance());
        authenticate(roomClient());
        authenticate(areaClient());
    }
    /// The payloads emitted as event on client, oldest first.
    std::vector<std::string> payloads(vantor::SocketIOClient* client, const std::string& event) const {
        std::vector<std::string> out;
        for (const auto& e : sio->emits(client))
            if (e.event == event) out.push_back(e.payload);
        return out;
    }
};

class TalkTownTest : public SocketTownTest {
public:
    /// connectSockets, then the town node with the drawer, and one frame.
    void openDrawerInTown() {
        connectSockets();
        town = vantor::Node::create();
        town->setName("TownScene");
        scene->addChild(town);
        talk = TalkScene::create([this](int user) { tapped.push_back(user); });
        town->addChild(talk, 10, 10);
        frame();
    }

    vantor::Node* town = nullptr;
    TalkScene* talk = nullptr;
    std::vector<int> tapped;
};

} // namespace talktest
