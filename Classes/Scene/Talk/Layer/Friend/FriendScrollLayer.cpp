#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

namespace {

bool holds(const QelVector<FriendUserRecord>& list, int id) {
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (list[i].user_master_id == id) return true;
    }
    return false;
}

void appendNew(QelVector<FriendUserRecord>& list, const json11::Json& users) {
    if (!users.is_array()) return;
    for (const json11::Json& user : users.array_items()) {
        FriendUserRecord record = FriendUserRecord::fromJson(user);
        if (record.user_master_id != 0 && !holds(list, record.user_master_id)) list.push_back(record);
    }
}

void removeIds(QelVector<FriendUserRecord>& list, const QelVector<int>& ids) {
    QelVector<FriendUserRecord> kept;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (!ids.find(list[i].user_master_id)) kept.push_back(list[i]);
    }
    list = kept;
}

} // namespace

FriendScrollLayer* FriendScrollLayer::create() {
    auto* layer = new FriendScrollLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool FriendScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("FriendScrollLayer");
    makeListAndListener(vantor::Size(720, 0));
    return true;
}

void FriendScrollLayer::addFriend(const json11::Json& followJson, const json11::Json& followedJson) {
    appendNew(_follow_list, followJson);
    appendNew(_followed_list, followedJson);
    layout();
}

void FriendScrollLayer::removeFriend(const QelVector<int>& ids) {
    removeIds(_follow_list, ids);
    removeIds(_followed_list, ids);
    layout();
}

QelVector<FriendUserRecord> FriendScrollLayer::getFriendList() const {
    QelVector<FriendUserRecord> friends;
    for (int i = 0; i < static_cast<int>(_follow_list.size()); ++i) {
        if (holds(_followed_list, _follow_list[i].user_master_id)) friends.push_back(_follow_list[i]);
    }
    return friends;
}

void FriendScrollLayer::friendAreaPresentCheck(const json11::Json& friendUsers, vantor::Node* node) {
    std::string ids;
    for (const json11::Json& user : friendUsers.array_items()) {
        if (!ids.empty()) ids += "_";
        ids += toString(user["user_master_id"].int_value());
    }
    HttpConnectNew::sendHttpRequest(node, HostManager::getInstance()->getHostName() + "friend/friend_area_present.php",
                                    "user_master_id=" + SaveData::loadString("user_master_id") +
                                        "&friend_user_master_ids=" + ids,
                                    [](const std::string&) {});
}

void FriendScrollLayer::layout() {
    QelConsoleUtil::Log("FriendScrollLayer: %d friends", static_cast<int>(getFriendList().size()));
}

bool FriendScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return false; }
void FriendScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void FriendScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void FriendScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void FriendScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
