#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"

#include <string>

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

FriendScrollLayer* FriendScrollLayer::create() {
    auto* layer = new FriendScrollLayer();
    if (layer->init(0, 0)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool FriendScrollLayer::init(int width, int height) {
    if (!CommonScrollLayer::init(width, height)) return false;
    QelConsoleUtil::Log("FriendScrollLayer::init()");
    setName("FriendScrollLayer");
    return true;
}

bool FriendScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void FriendScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void FriendScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void FriendScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void FriendScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

namespace {

bool holds(const QelVector<json11::Json>& list, int id) {
    for (const json11::Json& u : list)
        if (u["user_master_id"].int_value() == id) return true;
    return false;
}

void appendNew(QelVector<json11::Json>& list, const json11::Json& users) {
    for (const json11::Json& u : users.array_items()) {
        const int id = u["user_master_id"].int_value();
        if (id != 0 && !holds(list, id)) list.insert(u);
    }
}

void removeIds(QelVector<json11::Json>& list, const std::vector<int>& ids) {
    for (int i = list.size() - 1; i >= 0; --i) {
        for (int id : ids)
            if (list.at(i)["user_master_id"].int_value() == id) {
                list.remove(i);
                break;
            }
    }
}

} // namespace

void FriendScrollLayer::addFriend(json11::Json followJson, json11::Json followedJson) {
    appendNew(_follow_list, followJson);
    appendNew(_follower_list, followedJson);
}

void FriendScrollLayer::removeFriend(const std::vector<int>& ids) {
    removeIds(_follow_list, ids);
    removeIds(_follower_list, ids);
}

QelVector<json11::Json> FriendScrollLayer::getFriendList() const {
    QelVector<json11::Json> friends;
    for (const json11::Json& u : _follow_list)
        if (holds(_follower_list, u["user_master_id"].int_value())) friends.insert(u);
    return friends;
}

void FriendScrollLayer::friendAreaPresentCheck(json11::Json friendUsers, vantor::Node* node) {
    std::string ids;
    for (const json11::Json& u : friendUsers.array_items()) {
        if (!ids.empty()) ids += "_";
        ids += toString(u["user_master_id"].int_value());
    }
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id") + "&friend_user_master_ids=" + ids;
    HttpConnectNew::sendHttpRequest(node != nullptr ? static_cast<vantor::Ref*>(node) : this,
                                    HostManager::getInstance()->getHostName() + "friend/friend_area_present.php", body,
                                    HttpConnectNew::BodyCallback([](const std::string&) {}));
}
