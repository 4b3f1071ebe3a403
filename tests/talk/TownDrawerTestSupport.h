// Shared fixture of the chat suites that need the real town around the drawer (the town
// layer's blocked ids and balloons, the footer's panel slots): the town scene from the
// canned town with both sockets authenticated and the drawer opened.
#pragma once

#include <string>
#include <vector>

#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"
#include "Scene/Talk/Layer/AreaChat/AreaCommentBlockSprite.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Utility.h"
#include "TownTestSupport.h"
#include "ui/ScrollView.h"

namespace talktown {

using json11::Json;

class TownDrawerTest : public towntest::TownTest {
public:
    void SetUp() override {
        TownTest::SetUp();
        SaveData::saveInt("channel_no", 3);
        townScene = showTownScene();
        ASSERT_NE(townScene, nullptr);
        answerTown();
        frame();
        authenticate(roomClient());
        authenticate(areaClient());
        run(0.2f);
        talk = dynamic_cast<TalkScene*>(townScene->getChildByTag(TownLayer::kTalkSceneTag));
        ASSERT_NE(talk, nullptr);
        talk->userTapCallback = [this](int user) { tapped.push_back(user); };
        talk->scrollMove(1094);  // opened, so the list has a height
        area = dynamic_cast<AreaChatScrollLayer*>(talk->scrollLayers[2]);
        ASSERT_NE(area, nullptr);
    }

    /// The payloads emitted as event on client, oldest first.
    std::vector<std::string> payloads(vantor::SocketIOClient* client, const std::string& event) const {
        std::vector<std::string> out;
        for (const auto& e : sio->emits(client))
            if (e.event == event) out.push_back(e.payload);
        return out;
    }
    FooterLayer* footer() const { return dynamic_cast<FooterLayer*>(Utility::searchNodeByName(townScene, "FooterLayer")); }

    TownScene* townScene = nullptr;
    TalkScene* talk = nullptr;
    AreaChatScrollLayer* area = nullptr;
    std::vector<int> tapped;
};

} // namespace talktown
