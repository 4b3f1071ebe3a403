/*
 * Draws the profile card and turns taps on it into callbacks. Entering the scene builds the title
 * bar and the close button; what depends on the player waits for setProfileData(), which replaces
 * the texts, the background picture and the buttons with what the server's JSON describes. Apart
 * from playing a sound and disabling the request button, the card leaves the effect of a tap to
 * its owner. Since buttons are created anew for each reply, another setProfileData() is also what
 * brings back a disabled one.
 */
#include "Scene/Common/Layer/Profile/ProfilePopupSprite.h"

#include "2d/Label.h"
#include "2d/NineSliceSprite.h"
#include "Common/PopupParts.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ui/Button.h"

namespace {

constexpr const char* kTitleBar = "init/Profile/popup_title_bar.png";
constexpr const char* kCloseButton = "init/Common/bt_close.png";
constexpr const char* kBalloon = "init/Profile/comment_back.png";
constexpr const char* kBalloonTail = "init/Profile/comment_tail.png";
const vantor::Rect kBalloonRect(0, 0, 422, 64);
// The stretchable middle of the 422 x 64 image. It leaves borders of 22 at the left and right (422
// - 22 - 378) and 15 at the top and bottom (64 - 15 - 34), which createMarkupBalloon() also uses
// as the margin of the text.
const vantor::Rect kBalloonInsets(22, 15, 378, 34);
constexpr float kBackImageY = 405.f;
constexpr float kButtonY = 90.f;

enum class Place { Left, Right, Centre };

// What a button does when its touch ends.
enum class Action {
    NgUnregist,
    NgRegist,
    Talk,
    TalkInvalid,
    ProfileChange,
    Application,
    ApplicationInvalid,
    ApplicationCancel,
    FriendRemove
};

// One row describes one server-controlled button. A new button needs a row here, an Action with a
// case in the switch of createButtons(), and a tag no other child of the card uses, because
// buttons are removed by tag.
struct ButtonKind {
    const char* key;  // "button_data_" + key
    const char* image;
    Place place;
    int tag;
    Action action;
};

// In the order the card processes them.
const ButtonKind kButtons[] = {
    {"ng_unregist", "init/Profile/bt_ng_release.png", Place::Left, ProfilePopupSprite::TAG_NG_UNREGIST, Action::NgUnregist},
    {"ng_regist", "init/Profile/bt_ng.png", Place::Left, ProfilePopupSprite::TAG_NG_REGIST, Action::NgRegist},
    {"talk", "init/Profile/bt_talk.png", Place::Right, ProfilePopupSprite::TAG_TALK, Action::Talk},
    {"talk_invalid", "init/Profile/bt_talk.png", Place::Right, ProfilePopupSprite::TAG_TALK_INVALID, Action::TalkInvalid},
    {"profile_change", "init/Profile/bt_profile_change.png", Place::Centre, ProfilePopupSprite::TAG_PROFILE_CHANGE,
     Action::ProfileChange},
    {"application", "init/Profile/bt_friend_request.png", Place::Centre, ProfilePopupSprite::TAG_APPLICATION,
     Action::Application},
    {"application_invalid", "init/Profile/bt_friend_request.png", Place::Centre,
     ProfilePopupSprite::TAG_APPLICATION_INVALID, Action::ApplicationInvalid},
    {"application_cancel", "init/Profile/bt_friend_application_cancel.png", Place::Centre,
     ProfilePopupSprite::TAG_APPLICATION_CANCEL, Action::ApplicationCancel},
    {"friend_remove", "init/Profile/bt_friend_release.png", Place::Centre, ProfilePopupSprite::TAG_FRIEND_REMOVE,
     Action::FriendRemove},
};

} // namespace

bool ProfilePopupSprite::init() {
    if (!Sprite::initWithFile(kFrame)) return false;
    QelConsoleUtil::Log("ProfilePopupSprite::init()");
    initEventListener();
    setOnEnterCallback([this] { setup(); });
    setCascadeOpacityEnabled(true);
    return true;
}

void ProfilePopupSprite::initEventListener() {
    popup_parts::swallowAllTouches(this);
}

void ProfilePopupSprite::setup() { createStaticNodes(); }

void ProfilePopupSprite::setProfileData(json11::Json data) {
    createPopupUserInfo(data);
    createButtons(data);
}

void ProfilePopupSprite::createStaticNodes() {
    const vantor::Size size = getContentSize();
    removeChildByTag(TAG_TITLE_BAR);
    if (vantor::Sprite* bar = vantor::Sprite::create(kTitleBar)) {
        bar->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        bar->setPosition(size.width / 2, size.height);
        addChild(bar, TAG_TITLE_BAR, TAG_TITLE_BAR);
    }
    removeChildByTag(TAG_CLOSE);
    if (vantor::Button* close = vantor::Button::create(kCloseButton)) {
        close->setZoomScale(0.f);
        close->setPosition(vantor::Vec2(size.width - 40, size.height - 20));
        close->addTouchEventListener([this](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            auto* button = static_cast<vantor::Button*>(sender);
            // A swipe that only started on the button is no tap.
            if (button->getTouchBeganPosition().distance(button->getTouchEndPosition()) >= kCloseMoveLimit) return;
            popup_parts::playSound(popup_parts::kButtonSound);
            if (_on_close) _on_close();
        });
        addChild(close, TAG_CLOSE, TAG_CLOSE);
    }
}

void ProfilePopupSprite::createPopupUserInfo(json11::Json data) {
    const vantor::Size size = getContentSize();

    removeChildByTag(TAG_BALLOON);
    if (vantor::NineSliceSprite* balloon = createMarkupBalloon(data["comment"].string_value())) {
        // The anchor is the bottom centre, so a longer comment makes the balloon grow upwards from
        // kBalloonBottom, and the 0.85 scale keeps that edge in place.
        balloon->setPosition(size.width / 2, kBalloonBottom);
        balloon->setScale(0.85f);
        balloon->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        addChild(balloon, TAG_BALLOON, TAG_BALLOON);
    }

    removeChildByTag(TAG_TITLE);
    vantor::Label* title = QELFontUtil::createWithTTFBySystemFontArgument(data["title_name"].string_value(), "Helvetica", 30);
    title->setTextColor(vantor::Color4B::WHITE);
    title->enableOutline(vantor::Color4B::BLACK, 1);
    title->setHorizontalAlignment(vantor::TextHAlignment::Center);
    title->setPosition(size.width / 2, size.height - 40);
    addChild(title, TAG_TITLE, TAG_TITLE);

    removeChildByTag(TAG_BACK_IMAGE);
    const std::string back = data["back_image"].string_value();
    // A path that loads nothing leaves the picture out; the card works without it.
    vantor::Sprite* picture = back.empty() ? nullptr : vantor::Sprite::create(back);
    // The picture comes last because its absence ends the method; a part added below it would be
    // skipped too.
    if (picture == nullptr) {
        QelConsoleUtil::Log("ProfilePopupSprite: no background picture from \"%s\"", back.c_str());
        return;
    }
    picture->setPosition(size.width / 2, kBackImageY);
    addChild(picture, TAG_BACK_IMAGE, TAG_BACK_IMAGE);
}

vantor::NineSliceSprite* ProfilePopupSprite::createMarkupBalloon(std::string text) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 27);
    label->enableOutline(vantor::Color4B(255, 255, 255, 255), 1);
    label->setTextColor(vantor::Color4B::BLACK);
    label->setVerticalAlignment(vantor::TextVAlignment::Center);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    // Fixes the width for wrapping and leaves the height to the number of lines, so the size read
    // below must come after this call.
    label->setDimensions(kCommentWidth, 0);

    vantor::NineSliceSprite* balloon = vantor::NineSliceSprite::create(kBalloon, kBalloonRect, kBalloonInsets);
    if (balloon == nullptr) return nullptr;
    const vantor::Size text_size = label->getContentSize();
    // The balloon is the text plus the borders: 422 - 378 = 44 wider and 64 - 34 = 30 higher, so a
    // text 60 high gives a balloon 90 high. With the label at (22, 15) the same space is left on
    // the opposite sides.
    balloon->setContentSize(vantor::Size(text_size.width + kBalloonRect.size.width - kBalloonInsets.size.width,
                                         text_size.height + kBalloonRect.size.height - kBalloonInsets.size.height));
    label->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    label->setPosition(kBalloonInsets.origin);
    balloon->addChild(label);
    if (vantor::Sprite* tail = vantor::Sprite::create(kBalloonTail)) {
        tail->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        // Needs the final balloon width, so it follows setContentSize(). The tail hangs from its
        // top edge at y 5, overlapping the balloon by 5 and reaching below it.
        tail->setPosition(balloon->getContentSize().width / 2, 5);
        balloon->addChild(tail);
    }
    return balloon;
}

void ProfilePopupSprite::createButtons(json11::Json data) {
    const float width = getContentSize().width;
    // Both are forgotten before the old buttons are removed, so neither refers to a button of an
    // earlier reply when the new one does not show it.
    _application_cancel_button.reset();
    _friend_remove_button.reset();
    for (const ButtonKind& kind : kButtons) {
        removeChildByTag(kind.tag);
        // For "talk" the key is "button_data_talk". A missing entry is a null value, whose
        // is_visible reads as false, so the old button is removed and no new one comes.
        const json11::Json entry = data[std::string("button_data_") + kind.key];
        if (!entry["is_visible"].bool_value()) continue;
        vantor::Button* button = vantor::Button::create(kind.image);
        if (button == nullptr) continue;
        // The left and right spots are fixed, the centre follows the frame. Kinds share spots,
        // five of them the centre, so the data is expected to show at most one per place.
        const float x = kind.place == Place::Left ? 140.f : kind.place == Place::Right ? 580.f : width / 2;
        button->setPosition(vantor::Vec2(x, kButtonY));
        // Copied into the listener by value, since entry is gone by the time of a tap.
        const std::string message = entry["message"].string_value();
        const Action action = kind.action;
        button->addTouchEventListener([this, action, message](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            // Plays the sound only when a callback is set. The arguments are the server's message
            // or nothing, which is why the pack is generic.
            auto run = [](const auto& callback, auto... args) {
                if (!callback) return;
                popup_parts::playSound(popup_parts::kButtonSound);
                callback(args...);
            };
            switch (action) {
            case Action::NgUnregist: run(_on_ng_unregist, message); break;
            case Action::NgRegist: run(_on_ng_regist, message); break;
            case Action::Talk: run(_on_talk); break;
            case Action::TalkInvalid: run(_on_talk_invalid, message); break;
            case Action::ProfileChange: run(_on_profile_change); break;
            case Action::Application:
                // Disabled first: a second tap while the location is sought sends nothing.
                static_cast<vantor::Button*>(sender)->setEnabled(false);
                run(_on_application);
                break;
            case Action::ApplicationInvalid: run(_on_application_invalid, message); break;
            case Action::ApplicationCancel: run(_on_application_cancel); break;
            case Action::FriendRemove: run(_on_friend_remove); break;
            }
        });
        addChild(button, kind.tag, kind.tag);
        // Remembered so that the popup can disable these two after it has sent its message; the
        // request button instead is disabled in its own listener.
        if (kind.action == Action::ApplicationCancel) _application_cancel_button.reset(button);
        if (kind.action == Action::FriendRemove) _friend_remove_button.reset(button);
    }
}
