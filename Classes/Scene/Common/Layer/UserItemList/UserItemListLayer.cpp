/*
 * Shows the player's items as scrollable rows and gives limited ones a button that opens their end
 * dates on top. Entering the scene sends the request, and its reply leads either to the rows or to
 * an error popup. The rows come from createUserItem, which the shared useritemlist code calls
 * back, and the expiry button passes the row's item id on to a UserItemEndDateListLayer. Exit and
 * destruction both withdraw the request, because its callback uses the layer's bare pointer.
 */
#include "Scene/Common/Layer/UserItemList/UserItemListLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/UserItemList/UserItemEndDateListLayer.h"
#include "Scene/Common/Layer/UserItemList/UserItemListLayout.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

UserItemListLayer::~UserItemListLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool UserItemListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("UserItemListLayer::init()");
    return true;
}

// The request goes out at each entry, as onExit withdraws the previous one. The header is added
// without waiting for the reply.
void UserItemListLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    useritemlist::createShadow(this);
    getUserItemListRequest();
    useritemlist::createHeader(this, "アイテム一覧");
}

void UserItemListLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

void UserItemListLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

void UserItemListLayer::scrollViewDidScroll(vantor::ScrollView* view) { useritemlist::updateScrollBar(this, view); }
void UserItemListLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void UserItemListLayer::getUserItemListRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_user_item_list.php?a=a";
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getUserItemListCallback(text); }, true);
}

// An error text ends the handling here, so the popup appears without a list behind it.
void UserItemListLayer::getUserItemListCallback(const std::string& text) {
    QelConsoleUtil::Log("result:\n%s", text.c_str());
    std::string parseError;
    const json11::Json reply = json11::Json::parse(text, parseError);
    const std::string error = reply["error_message"].string_value();
    if (!error.empty()) {
        showErrorPopup(error);
        return;
    }
    createUserItemList(reply["user_item_list"]);
}

void UserItemListLayer::createUserItemList(const json11::Json& list) {
    useritemlist::createUserItemList(this, this, list, [this](const json11::Json& row) { return createUserItem(row); });
}

vantor::Sprite* UserItemListLayer::createUserItem(const json11::Json& row) {
    vantor::Sprite* base = useritemlist::createRowBase(row);
    // The null test has to come first, as the button needs a base to hang on. Only the string "Y"
    // counts: a missing flag, "y" or a JSON true leaves the row without a button.
    if (base == nullptr || row["limited_item_flg"].string_value() != "Y") return base;
    vantor::Button* expiry = vantor::Button::create("init/Footer/Menu/UserItemList/bt_expiration_date.png");
    expiry->setZoomScale(0);
    expiry->setPosition(610.f, 54.f);
    // The listener runs long after this call, when the row reference may no longer be valid, so it
    // captures a copy. Copying is cheap, since json11 values share their contents.
    const json11::Json rowCopy = row;
    expiry->addTouchEventListener([this, rowCopy](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        auto* button = static_cast<vantor::Button*>(sender);
        // A release exactly kTapDistance away is already rejected; the stamp grid, by contrast,
        // accepts its limit.
        if (calculateDistance(button->getTouchBeganPosition(), button->getTouchEndPosition()) >= kTapDistance) return;
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        const std::string itemId = rowCopy["item_id"].string_value();
        QelConsoleUtil::Log("item_id:%s", itemId.c_str());
        // item_id is read as a string and converted here; string_value would not return a JSON
        // number.
        createUserItemEndDateListLayer(fromString<int>(itemId));
    });
    base->addChild(expiry);
    return base;
}

// The new list lies over this one as its child and swallows touches, so the rows below stay as
// they are until it closes. If creation fails, nothing opens.
void UserItemListLayer::createUserItemEndDateListLayer(int itemId) {
    if (UserItemEndDateListLayer* list = UserItemEndDateListLayer::create(itemId)) {
        addChild(list, kEndDateListZ, kEndDateListTag);
    }
}

void UserItemListLayer::showErrorPopup(const std::string& text) {
    vantor::Sprite* frame = vantor::Sprite::create("init/Common/popup_620_300.png");
    // An empty sprite takes the missing picture's place, so the text, the animation and the way to
    // close still work.
    if (frame == nullptr) frame = vantor::Sprite::create();
    frame->setPosition(360.f, 640.f);
    // Starts at nothing and is grown by the action below; the label is a child of the frame and
    // grows with it.
    frame->setScale(0.f);
    addChild(frame, kErrorPopupZ);

    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 30);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    label->setTextColor(vantor::Color4B(0, 0, 0, 255));
    label->enableOutline(vantor::Color4B(255, 255, 255, 255), 2);
    const vantor::Size& size = frame->getContentSize();
    // Centres the text in the frame's own coordinates: (310, 150) in a frame of 620 x 300.
    label->setPosition(size.width / 2, size.height / 2);
    frame->addChild(label, 1, kErrorLabelTag);

    // The closing layer is added only after the 0.1 s of growth, so a touch during the animation
    // cannot dismiss a message nobody has seen yet.
    frame->runAction(vantor::Sequence::create(
        vantor::ScaleTo::create(0.1f, 1.0f), vantor::CallFunc::create([this] {
            vantor::AudioEngine::instance().playEffect("init/SE/popup.mp3", false, 1.0f, 0.0f, 1.0f);
            vantor::Layer* closer = vantor::Layer::create();
            // The handler removes the whole item list, not just the popup, since after an error
            // there are no rows to return to.
            popup_parts::swallowAllTouches(closer, nullptr,
                                           [this](vantor::Touch*, vantor::Event*) { removeFromParent(); });
            addChild(closer, kCloseLayerZ, kCloseLayerTag);
        }),
        nullptr));
}
