/*
 * Fetches one item's picture and count from the server and shows them on the sprite. Entering the
 * scene starts the chain: the enter callback sends the request, the reply handler checks the JSON,
 * and updateUI applies picture and text. The item number lives only in that callback, since no
 * field keeps it. The request's callback holds a raw pointer to the sprite, so both leaving the
 * scene and destruction withdraw the request.
 */
#include "Scene/Common/Layer/ChangeAvatar/ItemSprite.h"

#include "2d/Label.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

ItemSprite* ItemSprite::create(int itemId) {
    auto* sprite = new ItemSprite();
    return vantor::autoreleaseIfInit(sprite, sprite->init(itemId));
}

ItemSprite::~ItemSprite() {
    // A badge that never entered the scene may still own a queued request.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

bool ItemSprite::init(int itemId) {
    if (!Sprite::init()) return false;
    QelConsoleUtil::Log("ItemSprite::init()");
    // The number is captured by value because this callback runs after init has returned.
    setOnEnterCallback([this, itemId] { setupAfterOnEnter(itemId); });
    return true;
}

void ItemSprite::onExit() {
    Sprite::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

void ItemSprite::setupAfterOnEnter(int itemId) { updateItemDisplayRequest(itemId); }

void ItemSprite::updateItemDisplayRequest(int itemId) {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_item_data.php?";
    const std::string body =
        "&user_master_id=" + SaveData::loadString("user_master_id") + "&item_id=" + toString(itemId);
    // Passing this as the requester is what lets onExit and the destructor find the request again
    // by pointer.
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { updateItemDisplayCallback(text); }, true);
}

void ItemSprite::updateItemDisplayCallback(const std::string& text) {
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    // A reply without an "error" field counts as success, because json11 reads a missing value as
    // false.
    if (!error.empty() || reply["error"].bool_value()) return;
    // string_value() gives "" for anything but a JSON string: "count_item":"5" shows 5, while a
    // bare 5 blanks the label.
    updateUI(reply["back_file_path"].string_value(), reply["count_item"].string_value());
}

void ItemSprite::updateUI(const std::string& backFilePath, const std::string& countText) {
    if (!backFilePath.empty()) {
        if (Utility::isServerPicturePathAllowed(backFilePath)) {
            setTexture(backFilePath);
        } else {
            QelConsoleUtil::Log("ItemSprite: refused picture path %s", backFilePath.c_str());
        }
    }
    // The label is found by tag, so a second reply rewrites it instead of stacking another.
    auto* label = dynamic_cast<vantor::Label*>(getChildByTag(kCountLabelTag));
    if (label == nullptr) {
        label = QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 30);
        // With the anchor on the right edge, longer counts grow to the left from x = 290.
        label->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        label->setHorizontalAlignment(vantor::TextHAlignment::Right);
        label->setTextColor(vantor::Color4B(43, 43, 43, 255));
        label->enableOutline(vantor::Color4B(43, 43, 43, 255), 1);
        label->setPosition(290.f, 32.f);
        addChild(label, 0, kCountLabelTag);
    }
    label->setString(countText);
}
