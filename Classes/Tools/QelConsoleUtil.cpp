#include "Tools/QelConsoleUtil.h"

#include <cctype>
#include <cstdio>

#include "base/Log.h"

bool QelConsoleUtil::_visible_log = false;

namespace {

// Every way the game writes a credential into a line it logs: a form or query field
// "password=v" (also percent-encoded "password%3Dv"), a JSON member "password": "v" (also
// inside an escaped JSON text, \"password\":\"v\"), "password: v" in a plain key-value
// text, the socket's user_auth array [id, "v"], and an Authorization header's
// "Basic <base64 of id:v>". The field name is matched in any case but only as a whole
// name, so "old_password_hint" or "passwords" stay as they are.
const char kField[] = "password";
const size_t kFieldLength = sizeof(kField) - 1;
const char kMask[] = "****";
const size_t kMaskLength = sizeof(kMask) - 1;

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

bool startsWithAt(const std::string& text, size_t at, const char* word, bool anyCase) {
    for (size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= text.size()) return false;
        const char c = text[at + i];
        const bool same = anyCase ? std::tolower(static_cast<unsigned char>(c)) == word[i] : c == word[i];
        if (!same) return false;
    }
    return true;
}

size_t skipSpaces(const std::string& text, size_t p) {
    while (p < text.size() && isSpace(text[p])) ++p;
    return p;
}

// Replaces [from, to) by the mask unless it is empty; returns where to go on.
size_t maskRange(std::string& text, size_t from, size_t to) {
    if (to <= from) return from;
    text.replace(from, to - from, kMask);
    return from + kMaskLength;
}

// The end of a quoted value whose opening quote (`quote`, one or two characters such as
// "\"" or "\\\"") ends just before `from`: the position of the closing quote, or the end of
// the text for an unterminated value (masked to the end).
size_t quotedEnd(const std::string& text, size_t from, const std::string& quote) {
    size_t p = from;
    while (p < text.size()) {
        if (text.compare(p, quote.size(), quote) == 0) return p;
        if (quote.size() == 1 && text[p] == '\\') ++p;  // an escaped character inside
        ++p;
    }
    return text.size();
}

// The value that starts at `p` (after the separator): quoted in any of the forms above, or
// bare up to a delimiter (also "%" where the field itself was percent-encoded). Returns
// where to go on.
size_t maskValueAt(std::string& text, size_t p, bool encoded) {
    for (const std::string quote : {"\\\"", "\"", "'"}) {
        if (text.compare(p, quote.size(), quote) == 0) {
            const size_t from = p + quote.size();
            return maskRange(text, from, quotedEnd(text, from, quote));
        }
    }
    size_t end = p;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
           std::string("&,;}])\"'\\").find(text[end]) == std::string::npos && !(encoded && text[end] == '%')) {
        ++end;
    }
    return maskRange(text, p, end);
}

// True when a percent escape such as "%26" ends just before `pos`.
bool afterEscape(const std::string& text, size_t pos) {
    return pos >= 3 && text[pos - 3] == '%' && std::isxdigit(static_cast<unsigned char>(text[pos - 2])) &&
           std::isxdigit(static_cast<unsigned char>(text[pos - 1]));
}

// The "password" fields: the name, an optional closing quote, then "=", ":" or "%3D".
void maskFields(std::string& text) {
    size_t pos = 0;
    while (pos + kFieldLength <= text.size()) {
        const bool startsName = pos == 0 || !isNameChar(text[pos - 1]) || afterEscape(text, pos);
        if (!startsWithAt(text, pos, kField, true) || !startsName) {
            ++pos;
            continue;
        }
        size_t p = pos + kFieldLength;
        if (p < text.size() && isNameChar(text[p])) {
            pos = p;
            continue;
        }
        if (startsWithAt(text, p, "\\\"", false)) p += 2;
        else if (p < text.size() && (text[p] == '"' || text[p] == '\'')) ++p;
        p = skipSpaces(text, p);
        const bool encoded = startsWithAt(text, p, "%3d", true);
        if (p < text.size() && (text[p] == '=' || text[p] == ':')) {
            ++p;
        } else if (encoded) {
            p += 3;
        } else {
            pos = p;
            continue;
        }
        pos = maskValueAt(text, skipSpaces(text, p), encoded);
    }
}

// "Basic <base64>": the credential of an Authorization header. The base64 of "<id>:<pw>"
// is at least 8 characters and never plain lower-case letters, which keeps prose out.
void maskBasicCredentials(std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (!startsWithAt(text, pos, "basic", true) || (pos > 0 && isNameChar(text[pos - 1]))) {
            ++pos;
            continue;
        }
        size_t p = pos + 5;
        if (p >= text.size() || !isSpace(text[p])) {
            pos = p;
            continue;
        }
        p = skipSpaces(text, p);
        size_t end = p;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '+' ||
                                     text[end] == '/' || text[end] == '=')) {
            ++end;
        }
        bool coded = false;
        for (size_t i = p; i < end; ++i) coded = coded || !std::islower(static_cast<unsigned char>(text[i]));
        pos = end - p >= 8 && coded ? maskRange(text, p, end) : end;
    }
}

// The user_auth shape: a two-element JSON array of an id (a number or decimal text) and a
// text, [12, "v"] or ["12","v"].
void maskIdAndTextPairs(std::string& text) {
    size_t pos = 0;
    while ((pos = text.find('[', pos)) != std::string::npos) {
        size_t p = skipSpaces(text, pos + 1);
        const bool quotedId = p < text.size() && text[p] == '"';
        if (quotedId) ++p;
        const size_t digits = p;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
        if (p == digits || (quotedId && (p >= text.size() || text[p++] != '"'))) {
            ++pos;
            continue;
        }
        p = skipSpaces(text, p);
        if (p >= text.size() || text[p] != ',') {
            ++pos;
            continue;
        }
        p = skipSpaces(text, p + 1);
        if (p >= text.size() || text[p] != '"') {
            ++pos;
            continue;
        }
        const size_t end = quotedEnd(text, p + 1, "\"");
        const size_t close = skipSpaces(text, end + 1);
        if (end < text.size() && (close >= text.size() || text[close] != ']')) {
            ++pos;
            continue;
        }
        pos = maskRange(text, p + 1, end);
    }
}

} // namespace

std::string QelConsoleUtil::maskPasswords(const std::string& input) {
    std::string text = input;
    maskFields(text);
    maskBasicCredentials(text);
    maskIdAndTextPairs(text);
    return text;
}

void QelConsoleUtil::Log(const char* format, ...) {
    if (!_visible_log) return;
    va_list arguments;
    va_start(arguments, format);
    _log(format, arguments);
    va_end(arguments);
}

void QelConsoleUtil::_log(const char* format, va_list arguments) {
    // Each call formats into its own buffer: the download workers log too.
    char buffer[16384];
    std::vsnprintf(buffer, kMaxLineBytes + 1, format, arguments);
    std::string line = maskPasswords(buffer);
    line += '\n';
    vantor::platformLog(kTag, "%s", line.c_str());
    vantor::consoleLog("%s", line.c_str());
}
