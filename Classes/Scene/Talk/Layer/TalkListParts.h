// The small makers the drawer's list screens and their rows share: a coloured Helvetica
// label, a picture with a plain stand-in of the layout's size, a plain rectangle, the
// drawer pages' list view and the copy of a room record into a row.
#pragma once

#include <string>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "Tools/QELFontUtil.h"
#include "json/json11.hpp"
#include "ui/ScrollView.h"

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

/// A vertical scroll view that does not bounce, its top-left corner at (0, top), reporting
/// to delegate, with container (anchored at its top left) inside. Its view keeps the
/// engine's default size until the drawer sizes it.
inline vantor::ScrollView* topAnchoredList(float top, vantor::ScrollViewDelegate* delegate, vantor::Layer* container) {
    vantor::ScrollView* view = vantor::ScrollView::create();
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(vantor::Vec2(0, 1));
    view->setPosition(vantor::Vec2(0, top));
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(false);
    view->setDelegate(delegate);
    container->setAnchorPoint(vantor::Vec2(0, 1));
    view->setContainer(container);
    return view;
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
