/*
 * Parses XML property lists into PlistValue trees and reads geometry strings such as {1,2}.
 * parsePropertyList runs one Parser over the text in a single forward pass: parseDocument finds
 * the root, parseValue picks a reader by element name, and parseDict and parseArray call back into
 * it for their children. The parser's methods share a read position and a failure flag that stays
 * set, so an error ends the parse and the caller gets a default value, not a partial tree. The
 * PlistValue accessors report no errors: what they cannot find or convert comes back empty, zero
 * or false.
 */
#include "image/PropertyList.h"

#include "text/Utf8.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantor {

namespace {
// A sheet's number read as an integer: saturated at the int64 range, NaN as 0.
int64_t toInteger(double d) {
    // Only NaN differs from itself.
    if (!(d == d)) return 0;
    // As a double this limit rounds up to 2^63, one past INT64_MAX, so the test must be >=:
    // casting such a value to int64_t is undefined. Within the range the cast drops the fraction,
    // so -2.7 gives -2.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(d);
}
} // namespace

PlistValue PlistValue::string(std::string s) { return of(Type::String, &PlistValue::string_, std::move(s)); }
PlistValue PlistValue::integer(int64_t i) {
    PlistValue v = of(Type::Integer, &PlistValue::integer_, i);
    // Both number fields are filled here and in real(), so asNumber can read number_ for either
    // type.
    v.number_ = double(i);
    return v;
}
PlistValue PlistValue::real(double d) {
    PlistValue v = of(Type::Real, &PlistValue::number_, d);
    v.integer_ = toInteger(d);
    return v;
}
PlistValue PlistValue::boolean(bool b) { return of(Type::Boolean, &PlistValue::bool_, b); }
PlistValue PlistValue::dict(Dict d) { return of(Type::Dict, &PlistValue::dict_, std::move(d)); }
PlistValue PlistValue::array(Array a) { return of(Type::Array, &PlistValue::array_, std::move(a)); }

namespace {
// The accessors return references, so their defaults must outlive the call; these function statics
// are built on first use and shared by all values.
const PlistValue& nullValue() {
    static const PlistValue v;
    return v;
}
const std::string& emptyString() {
    static const std::string s;
    return s;
}
const PlistValue::Dict& emptyDict() {
    static const PlistValue::Dict d;
    return d;
}
const PlistValue::Array& emptyArray() {
    static const PlistValue::Array a;
    return a;
}
} // namespace

const std::string& PlistValue::asString() const { return type_ == Type::String ? string_ : emptyString(); }

double PlistValue::asNumber() const {
    switch (type_) {
    case Type::Integer:
    case Type::Real: return number_;
    case Type::Boolean: return bool_ ? 1.0 : 0.0;
    // Reads the leading number and ignores the rest: "12px" gives 12, and text without a number
    // gives 0.
    case Type::String: return std::strtod(string_.c_str(), nullptr);
    default: return 0.0;
    }
}

int64_t PlistValue::asInteger() const {
    // Integers skip the trip through double, which is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (type_ == Type::Integer) return integer_;
    return toInteger(asNumber());
}

bool PlistValue::asBool() const {
    switch (type_) {
    case Type::Boolean: return bool_;
    case Type::Integer:
    case Type::Real: return number_ != 0.0;
    // The match is exact and case-sensitive, so "TRUE" and "yes" are false.
    case Type::String: return string_ == "true" || string_ == "YES" || string_ == "1";
    default: return false;
    }
}

const PlistValue::Dict& PlistValue::asDict() const { return type_ == Type::Dict ? dict_ : emptyDict(); }
const PlistValue::Array& PlistValue::asArray() const { return type_ == Type::Array ? array_ : emptyArray(); }

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // A missing key or a non-dict gives the shared null value, so lookups can be chained without
    // testing each level. Use has() to tell a missing key from an empty value.
    if (type_ != Type::Dict) return nullValue();
    auto it = dict_.find(key);
    return it == dict_.end() ? nullValue() : it->second;
}

bool PlistValue::has(const std::string& key) const { return type_ == Type::Dict && dict_.count(key) != 0; }

namespace {

// Bounds the recursion of parseValue, so deeply nested input cannot exhaust the stack. The root
// value is depth 1; anything inside the 64th nested container is refused.
constexpr int kMaxDepth = 64;

struct Tag {
    std::string name;
    bool closing = false;
    bool selfClosing = false;
};

// Keeps a reference to the text, which must outlive the parser. pos_ never goes past the end of
// the text, and startsWith relies on that because compare throws for a start beyond the size.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    PlistValue parseDocument() {
        skipMisc();
        Tag tag;
        if (!readTag(tag)) return fail("expected an element");
        if (tag.closing) return fail("unexpected closing tag");
        PlistValue result;
        if (tag.name == "plist") {
            if (tag.selfClosing) return fail("empty plist");
            skipMisc();
            Tag inner;
            if (!readTag(inner) || inner.closing) return fail("expected a value in plist");
            result = parseValue(inner, 1);
            if (failed_) return PlistValue();
            skipMisc();
            Tag end;
            if (!readTag(end) || !end.closing || end.name != "plist") return fail("expected </plist>");
        } else {
            // A bare value without the plist wrapper is accepted as the root.
            result = parseValue(tag, 1);
            if (failed_) return PlistValue();
        }
        skipMisc();
        // An unterminated comment in the trailing part also moves pos_ to the end and passes this
        // test, so callers must check failed() and not judge by the returned value.
        if (pos_ != s_.size()) return fail("content after the root element");
        return result;
    }

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    PlistValue fail(const char* message) {
        // Only the first failure is recorded. Outer methods often call fail() again while
        // unwinding, and their vaguer message must not replace the original one.
        if (!failed_) {
            failed_ = true;
            error_ = std::string(message) + " at offset " + std::to_string(pos_);
        }
        return PlistValue();
    }

    bool startsWith(const char* lit) const { return s_.compare(pos_, std::strlen(lit), lit) == 0; }

    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Whitespace, comments, processing instructions and doctype.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                size_t end = s_.find("-->", pos_ + 4);
                // fail() comes first so that the message holds the offset where the comment
                // starts; moving to the end then stops further reading.
                if (end == std::string::npos) { fail("unterminated comment"); pos_ = s_.size(); return; }
                pos_ = end + 3;
            } else if (startsWith("<?")) {
                size_t end = s_.find("?>", pos_ + 2);
                if (end == std::string::npos) { fail("unterminated declaration"); pos_ = s_.size(); return; }
                pos_ = end + 2;
            } else if (startsWith("<!DOCTYPE")) {
                size_t end = s_.find('>', pos_);
                if (end == std::string::npos) { fail("unterminated doctype"); pos_ = s_.size(); return; }
                pos_ = end + 1;
            } else {
                return;
            }
        }
    }

    // Reads "<name attrs>", "</name>" or "<name/>". Attributes are skipped.
    bool readTag(Tag& tag) {
        // A false return does not set the failure flag by itself: the caller calls fail() with
        // what it expected at that point.
        if (failed_ || pos_ >= s_.size() || s_[pos_] != '<') return false;
        ++pos_;
        tag = Tag();
        if (pos_ < s_.size() && s_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum((unsigned char)s_[pos_]) || s_[pos_] == '_' || s_[pos_] == '-'))
            ++pos_;
        tag.name = s_.substr(start, pos_ - start);
        if (tag.name.empty()) return false;
        char quote = 0;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            // Inside quotes a '>' belongs to the attribute value and does not end the tag.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                tag.selfClosing = pos_ > start && s_[pos_ - 1] == '/';
                ++pos_;
                // "</name/>" is both closing and self-closing, and is refused.
                return !(tag.closing && tag.selfClosing);
            }
            ++pos_;
        }
        return false;
    }

    // Character data up to the next tag, with entities and CDATA decoded.
    bool readText(std::string& out) {
        out.clear();
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '<') {
                if (startsWith("<![CDATA[")) {
                    size_t end = s_.find("]]>", pos_ + 9);
                    if (end == std::string::npos) { fail("unterminated CDATA"); return false; }
                    // CDATA is copied as it stands, without entity decoding. The 9 is the length
                    // of its opening mark.
                    out.append(s_, pos_ + 9, end - pos_ - 9);
                    pos_ = end + 3;
                    continue;
                }
                if (startsWith("<!--")) {
                    size_t end = s_.find("-->", pos_ + 4);
                    if (end == std::string::npos) { fail("unterminated comment"); return false; }
                    pos_ = end + 3;
                    continue;
                }
                // Stops on the '<' without consuming it, so leafText can read the closing tag from
                // there.
                return true;
            }
            if (c == '&') {
                size_t semi = s_.find(';', pos_);
                // Limits an entity name to 11 characters, so a stray '&' is not paired with a
                // semicolon far away. The longest plain reference, "&#x10FFFF;", has a name of 8.
                if (semi == std::string::npos || semi - pos_ > 12) { fail("bad entity"); return false; }
                std::string name = s_.substr(pos_ + 1, semi - pos_ - 1);
                if (name == "amp") out += '&';
                else if (name == "lt") out += '<';
                else if (name == "gt") out += '>';
                else if (name == "quot") out += '"';
                else if (name == "apos") out += '\'';
                else if (name.size() > 1 && name[0] == '#') {
                    bool hex = name[1] == 'x' || name[1] == 'X';
                    const char* digits = name.c_str() + (hex ? 2 : 1);
                    char* end = nullptr;
                    errno = 0;
                    unsigned long cp = std::strtoul(digits, &end, hex ? 16 : 10);
                    // The digits must fill the whole name, and zero, surrogates and values above
                    // the Unicode range are refused before encoding. For example, "&#x41;" becomes
                    // "A" and "&#xD800;" fails.
                    if (*digits == 0 || *end != 0 || errno != 0 || cp == 0 || cp > 0x10FFFF ||
                        (cp >= 0xD800 && cp <= 0xDFFF)) {
                        fail("bad character reference");
                        return false;
                    }
                    out += encodeUtf8(char32_t(cp));
                } else {
                    fail("unknown entity");
                    return false;
                }
                pos_ = semi + 1;
                continue;
            }
            out += c;
            ++pos_;
        }
        fail("unexpected end of text");
        return false;
    }

    // The text content of a leaf element whose start tag was read; consumes the end tag.
    bool leafText(const Tag& tag, std::string& out) {
        out.clear();
        if (tag.selfClosing) return true;
        if (!readText(out)) return false;
        Tag end;
        // A child element inside a leaf fails here, since its start tag is not the closing tag
        // expected.
        if (!readTag(end) || !end.closing || end.name != tag.name) {
            fail("expected a closing tag");
            return false;
        }
        return true;
    }

    static std::string trim(const std::string& t) {
        size_t a = t.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) return std::string();
        size_t b = t.find_last_not_of(" \t\r\n");
        return t.substr(a, b - a + 1);
    }

    PlistValue parseValue(const Tag& tag, int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        const std::string& n = tag.name;
        if (n == "dict") return parseDict(tag, depth);
        if (n == "array") return parseArray(tag, depth);
        if (n == "true" || n == "false") {
            std::string text;
            // The text is read only to consume the end tag; the value comes from the element name.
            if (!leafText(tag, text)) return PlistValue();
            return PlistValue::boolean(n == "true");
        }
        std::string text;
        // Dates and data stay as their raw text: data is not decoded from base64 here.
        if (n == "string" || n == "date" || n == "data") {
            if (!leafText(tag, text)) return PlistValue();
            return PlistValue::string(text);
        }
        if (n == "integer") {
            if (!leafText(tag, text)) return PlistValue();
            std::string t = trim(text);
            char* end = nullptr;
            errno = 0;
            long long v = std::strtoll(t.c_str(), &end, 10);
            // Checking end refuses trailing characters as in "12a", and errno catches values
            // beyond the range of long long. It is cleared before the call because strtoll sets it
            // only on error.
            if (t.empty() || *end != 0 || errno != 0) return fail("bad integer");
            return PlistValue::integer(v);
        }
        if (n == "real") {
            if (!leafText(tag, text)) return PlistValue();
            std::string t = trim(text);
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            if (t.empty() || *end != 0) return fail("bad real");
            return PlistValue::real(v);
        }
        return fail("unknown element");
    }

    PlistValue parseDict(const Tag& open, int depth) {
        PlistValue::Dict dict;
        if (open.selfClosing) return PlistValue::dict();
        for (;;) {
            skipMisc();
            Tag tag;
            if (!readTag(tag)) return fail("expected <key> or </dict>");
            if (tag.closing) {
                if (tag.name != "dict") return fail("expected </dict>");
                return PlistValue::dict(std::move(dict));
            }
            if (tag.name != "key") return fail("expected <key>");
            std::string key;
            if (!leafText(tag, key)) return PlistValue();
            skipMisc();
            Tag valueTag;
            if (!readTag(valueTag) || valueTag.closing) return fail("expected a value after <key>");
            PlistValue value = parseValue(valueTag, depth + 1);
            if (failed_) return PlistValue();
            // A repeated key overwrites the earlier value, so the last one wins.
            dict[key] = std::move(value);
        }
    }

    PlistValue parseArray(const Tag& open, int depth) {
        PlistValue::Array array;
        if (open.selfClosing) return PlistValue::array();
        for (;;) {
            skipMisc();
            Tag tag;
            if (!readTag(tag)) return fail("expected a value or </array>");
            if (tag.closing) {
                if (tag.name != "array") return fail("expected </array>");
                return PlistValue::array(std::move(array));
            }
            // Each child is one level deeper than its container; this is what makes the depth
            // limit count nesting and not the number of elements.
            PlistValue value = parseValue(tag, depth + 1);
            if (failed_) return PlistValue();
            array.push_back(std::move(value));
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
    bool failed_ = false;
    std::string error_;
};

// Reads the numbers of a geometry string: braces, commas and spaces separate them.
bool readNumbers(const std::string& text, float* out, size_t count) {
    // Braces are checked for balance only, and the numbers are taken in order: "{{2,3},{60,40}}"
    // with count 4 gives 2, 3, 60, 40. At least one brace pair is required, so "2,3" fails.
    size_t found = 0;
    const char* p = text.c_str();
    int depth = 0;
    bool opened = false;
    while (*p) {
        char c = *p;
        if (c == '{') { ++depth; opened = true; ++p; continue; }
        if (c == '}') { if (--depth < 0) return false; ++p; continue; }
        if (c == ',' || c == ' ' || c == '\t') { ++p; continue; }
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p) return false;
        // Refuses a surplus number before it is written, which keeps the write inside the caller's
        // array.
        if (found == count) return false;
        out[found++] = v;
        p = end;
    }
    return opened && depth == 0 && found == count;
}

} // namespace

PlistValue parsePropertyList(const std::string& xml, std::string* error) {
    Parser parser(xml);
    PlistValue value = parser.parseDocument();
    // This flag is the only reliable sign of failure, as parseDocument can return a value after a
    // late error.
    if (parser.failed()) {
        if (error) *error = parser.error();
        return PlistValue();
    }
    if (error) error->clear();
    return value;
}

bool parsePlistVec2(const std::string& text, Vec2& out) {
    // readNumbers may fill part of its array before it fails, so the numbers go to a local one and
    // out stays unchanged on failure. The size and rect readers do the same.
    float v[2];
    if (!readNumbers(text, v, 2)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool parsePlistSize(const std::string& text, Size& out) {
    float v[2];
    if (!readNumbers(text, v, 2)) return false;
    out = Size(v[0], v[1]);
    return true;
}

bool parsePlistRect(const std::string& text, Rect& out) {
    float v[4];
    if (!readNumbers(text, v, 4)) return false;
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

} // namespace vantor
