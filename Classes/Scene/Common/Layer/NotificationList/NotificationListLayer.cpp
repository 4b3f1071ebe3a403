/*
 * Assembles the notice screen on its first entry and fills it in when the server answers. onEnter
 * sets up touch handling, title bar and background before it sends the request, so the screen can
 * be closed while the reply is still pending. The reply ends in getNotificationListCallback, which
 * adds either an error popup or the row layer, never both. The title bar and popup callbacks act
 * on this screen through a captured this.
 */
#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"

#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/NotificationList/NotificationConfigurePopupLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListScrollLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

NotificationListLayer::~NotificationListLayer() = default;

bool NotificationListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("NotificationListLayer::init()");
    return true;
}

void NotificationListLayer::onEnter() {
    Layer::onEnter();
    // Entering again (the screen moved) keeps what it has built and asked for.
    if (_built) return;
    _built = true;
    initEventListener();
    createHeader();
    createBackguround();
    getNotificationListRequest();
}

void NotificationListLayer::onExit() {
    Layer::onExit();
    // The reply handler captures this as a plain pointer, so the request is withdrawn by the same
    // pointer it was sent with.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
}

void NotificationListLayer::initEventListener() {
    // A second call keeps the listener already registered, so touches are not routed here twice.
    if (_touch_listener) return;
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

void NotificationListLayer::createHeader() {
    HeaderData* data = HeaderData::create();
    data->setTitle(kTitle);
    data->setOnTouchReturnButton([this] { removeFromParent(); });
    data->setOnNotificationConfigure([this] {
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        if (NotificationConfigurePopupLayer* popup = NotificationConfigurePopupLayer::create()) {
            addChild(popup, kConfigureZ, kConfigureTag);
        }
    });
    if (HeaderLayer* header = HeaderLayer::create(data, HeaderLayer::WOOD)) addChild(header, kHeaderZ, kHeaderTag);
}

void NotificationListLayer::createBackguround() {
    vantor::Sprite* back = vantor::Sprite::create("init/Common/back_white.png");
    // Without the picture the screen still works, just with no white behind the rows.
    if (back == nullptr) return;
    back->setPosition(vantor::Vec2(360, 640));
    addChild(back, kBackZ);
}

void NotificationListLayer::getNotificationListRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "notification/get_notification_list.php";
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& reply) { getNotificationListCallback(reply); }, true);
}

void NotificationListLayer::getNotificationListCallback(std::string text) {
    std::string err;
    const json11::Json json = json11::Json::parse(text, err);
    // A true result means the error popup is up; no rows are built then, and its OK runs the
    // lambda that removes the screen.
    if (popup_parts::showReplyError(this, json, kErrorPopupZ, kErrorPopupTag, [this] { removeFromParent(); })) return;
    if (NotificationListScrollLayer* list = NotificationListScrollLayer::create(json)) addChild(list, kListZ, kListTag);
}
