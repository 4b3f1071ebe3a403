#include "Scene/Talk/TalkScene.h"

#include "Tools/QelConsoleUtil.h"
#include "json/json11.hpp"
#include "net/TalkSocket.h"

TalkScene* TalkScene::create(const std::function<void(int)>& userTap) {
    auto* talk = new TalkScene();
    if (talk->init(userTap)) {
        talk->autorelease();
        return talk;
    }
    delete talk;
    return nullptr;
}

bool TalkScene::init(const std::function<void(int)>& userTap) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("TalkScene::init()");
    setName("TalkScene");
    userTapCallback = userTap;
    return true;
}

void TalkScene::startTalk1on1(int userMasterId) {
    TalkSocket::emit("start_talk_1on1", json11::Json(json11::Json::object{{"user_master_id", userMasterId}}).dump());
}
