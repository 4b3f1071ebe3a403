/*
 * Draws two on/off pairs from two stored flags and passes a changed flag on to the store and the
 * server. init builds the popup once; after that onTouchEnded drives everything. It saves the new
 * value, calls setupButton, which reloads both flag fields and makes the four buttons anew, and
 * then sends the request. That order matters: the request body is built from the fields, not from
 * the store, so sending before setupButton would carry the old value.
 */
#include "Scene/Common/Layer/NotificationList/NotificationConfigurePopupLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

namespace {
const std::string kFolder = "init/Notification/";
} // namespace

NotificationConfigurePopupLayer::~NotificationConfigurePopupLayer() = default;

void NotificationConfigurePopupLayer::onEnter() { Layer::onEnter(); }

bool NotificationConfigurePopupLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("NotificationConfigurePopupLayer::init()");
    _touch_listener = popup_parts::routeTouchesToLayer(this);
    setPopup();
    return true;
}

void NotificationConfigurePopupLayer::setPopup() {
    vantor::AudioEngine::instance().playEffect("init/SE/popup.mp3", false, 1.0f, 0.0f, 1.0f);
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setScale(10.f);
        shade->setPosition(vantor::Vec2(360, 640));
        addChild(shade, 0, kShadeTag);
    }
    _frame = vantor::Sprite::create(kFolder + "bk_setting.png");
    if (_frame == nullptr) return;
    _frame->setPosition(vantor::Vec2(360, 640));
    _frame->setScale(0.f);
    addChild(_frame, 1, kFrameTag);
    // Needs _frame in place, because the buttons become its children; setupButton stops before
    // making any while _frame is null.
    setupButton();
    const struct {
        const char* text;
        float y;
    } labels[] = {{"投稿にコメント", kCommentY}, {"投稿にいいね！", kLikeY}};
    for (const auto& l : labels) {
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(l.text, "Helvetica", 30);
        label->setTextColor(vantor::Color4B::BLACK);
        // Anchored at the left edge, so both texts start at x 54 however long they are.
        label->setAnchorPoint(vantor::Vec2(0, 0.5f));
        label->setPosition(vantor::Vec2(kLabelX, l.y));
        _frame->addChild(label, 2);
    }
    // Labels and buttons are children of the frame, so this one action scales them along with it.
    _frame->runAction(vantor::ScaleTo::create(0.1f, 1.f));
}

// Chooses the picture from flg. With flg 0 the on button gets bt_on.png and the off button
// bt_off_gray.png; with flg 1 it is bt_on_gray.png and bt_off.png. Returns null when the picture
// can't be loaded, and the caller's slot then stays null.
vantor::Sprite* NotificationConfigurePopupLayer::makeButton(bool on, int flg, float y) {
    // The current setting in colour; the other choice, the one that reacts, grey.
    const bool current = on ? flg != 1 : flg != 0;
    const std::string picture = kFolder + (on ? "bt_on" : "bt_off") + (current ? ".png" : "_gray.png");
    vantor::Sprite* button = vantor::Sprite::create(picture);
    if (button == nullptr) return nullptr;
    button->setPosition(vantor::Vec2(on ? kOnX : kOffX, y));
    _frame->addChild(button, 2);
    return button;
}

void NotificationConfigurePopupLayer::setupButton() {
    _comment_flg = SaveData::loadInt(kCommentKey);
    _like_flg = SaveData::loadInt(kLikeKey);
    // The slots are plain pointers to children of the frame. Each old sprite is removed and its
    // slot cleared before the new ones are made, so no slot is left pointing at a removed button
    // when makeButton returns null. On the first call all four are null and nothing is removed.
    for (vantor::Sprite** slot : {&_comment_on_button, &_comment_off_button, &_like_on_button, &_like_off_button}) {
        if (*slot != nullptr) (*slot)->removeFromParentAndCleanup(true);
        *slot = nullptr;
    }
    if (_frame == nullptr) return;
    _comment_on_button = makeButton(true, _comment_flg, kCommentY);
    _comment_off_button = makeButton(false, _comment_flg, kCommentY);
    _like_on_button = makeButton(true, _like_flg, kLikeY);
    _like_off_button = makeButton(false, _like_flg, kLikeY);
}

// Claims each touch, so that its end is reported to onTouchEnded, where all the decisions are
// made.
bool NotificationConfigurePopupLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }

void NotificationConfigurePopupLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}

void NotificationConfigurePopupLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 at = touch->getLocation();
    struct Pair {
        const char* key;
        int flg;
        vantor::Sprite* on;
        vantor::Sprite* off;
    };
    const Pair pairs[] = {{kCommentKey, _comment_flg, _comment_on_button, _comment_off_button},
                          {kLikeKey, _like_flg, _like_on_button, _like_off_button}};
    for (const Pair& pair : pairs) {
        // -1 means that this pair's grey button was not hit. With flg 1 only the on button is
        // tested and gives 0; otherwise only the off button is tested and gives 1. A touch on the
        // coloured button therefore changes nothing and goes on to the next pair.
        int value = -1;
        if (pair.flg == 1) {
            if (Utility::containsPoint(pair.on, at)) value = 0;
        } else if (Utility::containsPoint(pair.off, at)) {
            value = 1;
        }
        if (value < 0) continue;
        SaveData::saveInt(pair.key, value);
        setupButton();
        setNotificationFlgRequest();
        // Must leave the loop here: setupButton has just removed the sprites that pairs still
        // points to, and the flags copied into it are out of date.
        return;
    }
    // Reached only when neither pair changed.
    if (!Utility::containsPoint(_frame, at)) removeFromParent();
}

void NotificationConfigurePopupLayer::setNotificationFlgRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "notification/set_notification_flg.php";
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id") +
                             "&notification_flg_comment=" + toString(_comment_flg) +
                             "&notification_flg_like=" + toString(_like_flg);
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& reply) { setNotificationFlgCallback(reply); }, true);
}

void NotificationConfigurePopupLayer::setNotificationFlgCallback(std::string text) {
    std::string err;
    // Text that is not JSON parses to a null value, on which the lookup below gives an empty
    // string, so a bad reply merely logs an empty message.
    const json11::Json json = json11::Json::parse(text, err);
    QelConsoleUtil::Log("NotificationConfigurePopupLayer: set_notification_flg error_message=\"%s\"",
                        json["error_message"].string_value().c_str());
}
