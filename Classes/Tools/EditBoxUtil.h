// The checks every text input goes through: counting and cutting UTF-8 text by
// characters, refusing the characters the server does not accept and the words of the
// server's NG-word list, and checkEditBox, which gives the message to show for a
// refused input ("" when the input is accepted).
//
// Texts come from other players and the server, so none of the walks trusts them to be
// valid UTF-8: each step moves on by at least one byte and never past the end of the
// text (the first NUL, or the end of the string), so a stray continuation byte or a
// sequence cut short can neither stall a walk nor make it read beyond the text.
//
// ng_word_list holds the JSON text of the NG-word list ({"0": {"text": "..."}, ...}).
// The title scene sets it from its replies; the first check loads it from the
// key-value store ("ng_word_list") while it is empty. The list text is parsed again
// on every check.
//
// Main thread only.
#pragma once

#include <string>

class EditBoxUtil {
public:
    /// The JSON text of the NG-word list; empty until loaded or set by the title scene.
    static std::string ng_word_list;

    /// Characters of text (a byte-order mark at the start of a text longer than two
    /// bytes is not counted). Null: 0.
    static int utfLength(const char* text);
    static int utfLength(const std::string& text) { return utfLength(text.c_str()); }
    /// The byte length of the sequence lead starts: 1, 2 to 6, or 0 for a byte that
    /// starts none (0x80 to 0xC1, 0xFE, 0xFF).
    static int charUTFByte(unsigned char lead);
    /// utfLength(text) > max.
    static bool isOverUtfLength(const std::string& text, int max);
    /// The first max characters of text (whole sequences); max 0 gives the whole text.
    static std::string overSubstring(const std::string& text, int max);
    /// The ten refused single-byte characters, in order, joined by separator.
    static std::string getInvalidCharsString(const std::string& separator);
    /// True when text holds white space, one of the ten refused characters or the
    /// full-width space.
    static bool containInvalidChar(const std::string& text);
    /// True when text holds a word of the NG-word list (exact bytes, case-sensitive).
    static bool isNgwordInText(const std::string& text);
    /// "" when text is accepted; else the message of the first failed check: empty,
    /// longer than max characters, invalid characters, NG word. item names the input.
    static std::string checkEditBox(const std::string& text, const std::string& item, int max);

    /// True when value is one of the entries of list.
    template <class T, class List>
    static bool inArray(const T& value, const List& list) {
        for (const auto& entry : list)
            if (entry == value) return true;
        return false;
    }

private:
    EditBoxUtil() = delete;
};
