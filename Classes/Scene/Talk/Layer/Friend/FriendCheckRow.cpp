/*
 * Copies a user's record into the row and keeps the tick flag and its picture in step; without a
 * tick sprite, the flag alone changes.
 */
#include "Scene/Talk/Layer/Friend/FriendCheckRow.h"

#include "2d/Sprite.h"
#include "Scene/Talk/Layer/Friend/FriendUserRecord.h"

void FriendCheckRow::keepUser(const json11::Json& user) {
    FriendUserRecord record = FriendUserRecord::fromJson(user);
    user_master_id = record.user_master_id;
    user_name = std::move(record.user_name);
    comment = std::move(record.comment);
    relations = std::move(record.relations);
}

void FriendCheckRow::setTicked(bool ticked) {
    isChecked = ticked;
    if (checkSprite != nullptr) checkSprite->setTexture(ticked ? kTickPicture : kNoTickPicture);
}
