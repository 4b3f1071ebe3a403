/*
 * Fetches the end dates of an item and shows them as rows, sharing shadow, header, list and scroll
 * bar with the owned-item list through the useritemlist functions. init only registers a callback;
 * entering the scene runs it and sends the request. The reply leads either to an error label or to
 * createUserItemList, which calls back createUserItem for the rows. The request's callback holds a
 * bare pointer to the layer, so it is withdrawn on exit and again on destruction.
 */
#include "Scene/Common/Layer/UserItemList/UserItemEndDateListLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/UserItemList/UserItemListLayout.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

UserItemEndDateListLayer* UserItemEndDateListLayer::create(int itemId) {
    auto* layer = new UserItemEndDateListLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(itemId));
}

UserItemEndDateListLayer::~UserItemEndDateListLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool UserItemEndDateListLayer::init(int itemId) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("UserItemEndDateListLayer::init()");
    // The item id travels inside the callback, so the class needs no member for it.
    setOnEnterCallback([this, itemId] {
        // Built once: entering again (the owner moved in the tree) asks nothing new.
        setOnEnterCallback(nullptr);
        setupAfterOnEnter(itemId);
    });
    return true;
}

// The header does not wait for the reply, so its return button is there while the request is still
// being resent.
void UserItemEndDateListLayer::setupAfterOnEnter(int itemId) {
    initEventListener();
    useritemlist::createShadow(this);
    getUserItemEndDateListRequest(itemId);
    useritemlist::createHeader(this, "有効期限一覧");
}

// A reply arriving after the exit would otherwise add nodes to a layer that has left the scene.
void UserItemEndDateListLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

void UserItemEndDateListLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

void UserItemEndDateListLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    useritemlist::updateScrollBar(this, view);
}
void UserItemEndDateListLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void UserItemEndDateListLayer::getUserItemEndDateListRequest(int itemId) {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_user_item_end_date_list.php?a=a";
    const std::string body =
        "&user_master_id=" + SaveData::loadString("user_master_id") + "&item_id=" + toString(itemId);
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getUserItemEndDateListCallback(text); }, true);
}

// Text that is not JSON parses to a null value in json11. Its error_message reads as an empty
// string, so such a reply takes the list path with a null list instead of showing an error.
void UserItemEndDateListLayer::getUserItemEndDateListCallback(const std::string& text) {
    QelConsoleUtil::Log("result:\n%s", text.c_str());
    std::string parseError;
    const json11::Json reply = json11::Json::parse(text, parseError);
    const std::string error = reply["error_message"].string_value();
    if (!error.empty()) {
        // Removes an earlier message first, so two error texts never lie on top of each other.
        removeChildByTag(kErrorTag);
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(error, "Helvetica", 40);
        label->setHorizontalAlignment(vantor::TextHAlignment::Center);
        label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        label->setTextColor(vantor::Color4B(0, 0, 0, 255));
        label->enableOutline(vantor::Color4B(255, 255, 255, 255), 2);
        label->setPosition(360.f, 640.f);
        addChild(label, kErrorZ, kErrorTag);
        return;
    }
    createUserItemList(reply["user_item_list"]);
}

// The layer is passed twice, as the parent of the list and as the delegate that is told of its
// scrolling.
void UserItemEndDateListLayer::createUserItemList(const json11::Json& list) {
    useritemlist::createUserItemList(this, this, list, [this](const json11::Json& row) { return createUserItem(row); });
}

vantor::Sprite* UserItemEndDateListLayer::createUserItem(const json11::Json& row) {
    vantor::Sprite* base = useritemlist::createRowBase(row);
    // A row without a base is handed back as null, so the date is never attached to a missing
    // parent.
    if (base == nullptr) return nullptr;
    vantor::Label* date =
        QELFontUtil::createWithTTFBySystemFontArgument(row["end_date_text"].string_value(), "Helvetica", 27);
    date->setHorizontalAlignment(vantor::TextHAlignment::Left);
    date->setTextColor(vantor::Color4B(255, 0, 0, 255));
    // Anchored at the middle of its left edge, so dates of different lengths all begin at x 170 of
    // the row.
    date->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
    date->setPosition(170.f, 60.f);
    base->addChild(date);
    return base;
}
