// The one label factory of the game's screens.
#pragma once

#include <string>

namespace vantor {
class Label;
}

class QELFontUtil {
public:
    /// A new, autoreleased label of text in the named system font ("Helvetica" from every
    /// screen) at size: no fixed dimensions (as wide as its text, lines break only at
    /// "\n"), aligned left and top.
    static vantor::Label* createWithTTFBySystemFontArgument(const std::string& text, const std::string& font,
                                                            float size);
};
