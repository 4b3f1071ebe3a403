// The small makers the drawer's list screens and their rows share: a coloured Helvetica
// label, a picture with a plain stand-in of the layout's size, and a plain rectangle.
#pragma once

#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Tools/QELFontUtil.h"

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

} // namespace talk_parts
