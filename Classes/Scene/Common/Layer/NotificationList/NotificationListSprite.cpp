/*
 * Shows one notice as a button with avatar, comment and date. init loads only the background,
 * which gives the row the size its list needs for placing it, and stores the values; the labels
 * and the avatar wait for setup, on the first entry into a scene.
 */
#include "Scene/Common/Layer/NotificationList/NotificationListSprite.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"

NotificationListSprite* NotificationListSprite::create(int notificationListId, int fromUserMasterId, std::string comment,
                                                       std::string dateText, int id1, int id2, int id3,
                                                       std::string text1, std::string text2, std::string text3) {
    auto* row = new NotificationListSprite();
    if (row->init(notificationListId, fromUserMasterId, std::move(comment), std::move(dateText), id1, id2, id3,
                  std::move(text1), std::move(text2), std::move(text3))) {
        // Only a row that succeeded goes to the autorelease pool; a failed one is deleted
        // directly, so it must not be in the pool as well.
        row->autorelease();
        return row;
    }
    delete row;
    return nullptr;
}

bool NotificationListSprite::init(int notificationListId, int fromUserMasterId, std::string comment,
                                  std::string dateText, int id1, int id2, int id3, std::string text1,
                                  std::string text2, std::string text3) {
    if (!Button::initWithFiles(kBackPicture)) return false;
    setZoomScale(0.f);
    // Lets the touch pass on to the scroll view as well, so a drag that starts on a row can still
    // move the list.
    setSwallowTouches(false);
    _notification_list_id = notificationListId;
    _from_user_master_id = fromUserMasterId;
    _comment = std::move(comment);
    _date_text = std::move(dateText);
    _id1 = id1;
    _id2 = id2;
    _id3 = id3;
    _text1 = std::move(text1);
    _text2 = std::move(text2);
    _text3 = std::move(text3);
    return true;
}

NotificationListSprite::~NotificationListSprite() = default;

void NotificationListSprite::onEnter() {
    Button::onEnter();
    setup();
}

void NotificationListSprite::setup() {
    // The comment label marks the work as done, because it is made on every first run, while the
    // thumbnail may be null.
    if (_comment_label != nullptr) return;  // entering again keeps what it has
    _thumbnail = vantor::Sprite::create(kThumbnailPicture);
    if (_thumbnail != nullptr) {
        _thumbnail->setPosition(vantor::Vec2(60, 60));
        addChild(_thumbnail, 1);
    }

    _comment_label = QELFontUtil::createWithTTFBySystemFontArgument(_comment, "Helvetica", 27);
    _comment_label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    _comment_label->setTextColor(vantor::Color4B::BLACK);
    // Anchored at the top left, so a longer comment grows downwards from y 105. Lines wrap at 580,
    // which ends them at x 700 in the 720 wide list.
    _comment_label->setAnchorPoint(vantor::Vec2(0, 1));
    _comment_label->setPosition(vantor::Vec2(120, 105));
    _comment_label->setMaxLineWidth(580);
    _comment_label->setWidth(580);
    addChild(_comment_label, 1);

    _date_label = QELFontUtil::createWithTTFBySystemFontArgument(_date_text, "Helvetica", 24);
    _date_label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    _date_label->setTextColor(vantor::Color4B::GRAY);
    _date_label->setAnchorPoint(vantor::Vec2(0, 1));
    _date_label->setPosition(vantor::Vec2(120, 33));
    addChild(_date_label, 1);

    // Asked for last, once the placeholder is in the row; the sprite is passed along with the
    // sender's id, so without a sprite there is no request.
    if (_thumbnail != nullptr) TalkScene::getThumbnailRequest(_thumbnail, _from_user_master_id);
}
