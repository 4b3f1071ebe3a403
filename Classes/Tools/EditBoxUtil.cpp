#include "Tools/EditBoxUtil.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "Tools/Helpers.h"
#include "Tools/SaveData.h"
#include "json11.hpp"

std::string EditBoxUtil::ng_word_list;

namespace {

const std::vector<char> kInvalidSingleByteChars = {':', '/', '\\', '?', '%', '*', '<', '>', '"', '|'};
const std::vector<std::string> kInvalidMultiByteChars = {"\xE3\x80\x80"};  // U+3000 full-width space

// The bytes a walk may look at: up to the first NUL, as the C string the text is.
size_t textEnd(const std::string& text) {
    const size_t nul = text.find('\0');
    return nul == std::string::npos ? text.size() : nul;
}

// Where a walk goes on after the sequence of n bytes that starts at pos: past the lead
// byte and the continuation bytes (10xxxxxx) that follow it, at most n - 1 of them, and
// never past end. So a walk always moves, a cut sequence ends at the text's end, and a
// lead byte with too few continuation bytes does not swallow the characters after it.
// For valid UTF-8 this is the whole sequence.
size_t stepFrom(const char* text, size_t pos, size_t end, int n) {
    size_t next = pos + 1;
    for (int i = 1; i < n && next < end && (static_cast<unsigned char>(text[next]) & 0xC0u) == 0x80u; ++i) ++next;
    return next;
}

// The leading one bits of a byte.
int leadingOnes(unsigned char byte) {
    int n = 0;
    while (n < 8 && (byte & (0x80u >> n))) ++n;
    return n;
}

} // namespace

int EditBoxUtil::utfLength(const char* text) {
    if (!text) return 0;
    const size_t end = std::strlen(text);
    size_t pos = 0;
    if (end > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        pos = 3;
    int count = 0;
    while (pos < end) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        // The lead byte's leading ones give its length; a stray continuation byte
        // (one leading one) moves on by one.
        const int n = (byte & 0x80u) ? leadingOnes(static_cast<unsigned char>(byte & 0xFCu)) : 1;
        pos = stepFrom(text, pos, end, n);
        ++count;
    }
    return count;
}

int EditBoxUtil::charUTFByte(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xF8 && lead <= 0xFB) return 5;
    if (lead == 0xFC || lead == 0xFD) return 6;
    return 0;
}

bool EditBoxUtil::isOverUtfLength(const std::string& text, int max) { return utfLength(text.c_str()) > max; }

std::string EditBoxUtil::overSubstring(const std::string& text, int max) {
    const size_t end = textEnd(text);
    size_t pos = 0;
    int count = 0;
    while (pos < end) {
        // A byte that starts no sequence counts as one character of one byte.
        pos = stepFrom(text.data(), pos, end, charUTFByte(static_cast<unsigned char>(text[pos])));
        ++count;
        if (count == max) break;
    }
    return text.substr(0, pos);
}

std::string EditBoxUtil::getInvalidCharsString(const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < kInvalidSingleByteChars.size(); ++i) {
        if (i > 0) out += separator;
        out += kInvalidSingleByteChars[i];
    }
    return out;
}

bool EditBoxUtil::containInvalidChar(const std::string& text) {
    const size_t end = textEnd(text);
    size_t pos = 0;
    while (pos < end) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        const int n = charUTFByte(byte);
        if (n < 2) {
            if (std::isspace(byte)) return true;
            if (inArray(static_cast<char>(byte), kInvalidSingleByteChars)) return true;
            ++pos;
            continue;
        }
        // A sequence cut short (by the end of the text or a byte that does not continue
        // it) is compared only as far as it goes, and so matches no entry.
        const size_t next = stepFrom(text.data(), pos, end, n);
        if (inArray(text.substr(pos, next - pos), kInvalidMultiByteChars)) return true;
        pos = next;
    }
    return false;
}

bool EditBoxUtil::isNgwordInText(const std::string& text) {
    if (ng_word_list.empty()) ng_word_list = SaveData::loadString("ng_word_list");
    std::string error;
    const json11::Json list = json11::Json::parse(ng_word_list, error);
    const int count = countJsonData(list);
    for (int i = 0; i < count; ++i) {
        const std::string word = list[std::to_string(i)]["text"].string_value();
        if (text.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string EditBoxUtil::checkEditBox(const std::string& text, const std::string& item, int max) {
    if (text.empty()) return item + "を入力してください";
    if (isOverUtfLength(text, max))
        return item + "が文字数制限を超えています\n※最大文字数" + std::to_string(max) + "文字";
    if (containInvalidChar(text))
        return std::string("無効な文字列が含まれています") + "\n\n無効文字一覧  " + getInvalidCharsString(" ") +
               "\nその他、スペース等の空白";
    if (isNgwordInText(text)) return "NGワードが含まれています";
    return "";
}
