/*
 * Makes labels through the engine's system-font factory, fixing the dimensions and alignment so
 * that callers choose only text, font and size.
 */
#include "Tools/QELFontUtil.h"

#include "2d/Label.h"

vantor::Label* QELFontUtil::createWithTTFBySystemFontArgument(const std::string& text, const std::string& font,
                                                                float size) {
    return vantor::Label::createWithSystemFont(text, font, size, vantor::Size::ZERO, vantor::TextHAlignment::Left,
                                               vantor::TextVAlignment::Top);
}
