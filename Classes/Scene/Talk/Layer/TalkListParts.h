// The small makers the drawer's list screens and their rows share: a coloured Helvetica
// label, a picture with a plain stand-in of the layout's size, a plain rectangle and the
// copy of a room record into a row.
#pragma once

#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Tools/QELFontUtil.h"
#include "json/json11.hpp"

namespace talk_parts {

/// text in Helvetica at size, in colour.
inline vantor::Label* label(const std::string& text, float size, const vantor::Color4B& colour) {
    vantor::Label* l = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    l->setTextColor(colour);
    return l;
}

/// A sprite without a picture, width x height.
inline vantor::Sprite* plainSprite(float width, float height) {
    vantor::Sprite* s = vantor::Sprite::create();
    s->setTextureRect(vantor::Rect(0, 0, width, height));
    return s;
}

/// The picture at path, or a plain sprite of width x height when it does not load.
inline vantor::Sprite* spriteOr(const char* path, float width, float height) {
    if (vantor::Sprite* s = vantor::Sprite::create(path)) return s;
    return plainSprite(width, height);
}

/// Copies a room record's fields into a row that keeps them under their own names:
/// "talk_group_id", "name", "is_pair", "number", "talk_no", "talk_type", "comment",
/// "last_talk_date", "leader_user_master_id" and "sub_user_master_id".
template <class Row>
void copyRoomFields(Row& row, const json11::Json& room) {
    row.talk_group_id = room["talk_group_id"].int_value();
    row.name = room["name"].string_value();
    row.is_pair = room["is_pair"].string_value();
    row.number = room["number"].int_value();
    row.talk_no = room["talk_no"].int_value();
    row.talk_type = room["talk_type"].string_value();
    row.comment = room["comment"].string_value();
    row.last_talk_date = room["last_talk_date"].string_value();
    row.leader_user_master_id = room["leader_user_master_id"].int_value();
    row.sub_user_master_id = room["sub_user_master_id"].int_value();
}

} // namespace talk_parts
