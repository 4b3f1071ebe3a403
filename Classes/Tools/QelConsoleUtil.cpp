#include "Tools/QelConsoleUtil.h"

#include <cctype>
#include <cstdio>

#include "base/Log.h"

bool QelConsoleUtil::_visible_log = false;

namespace {

const char kField[] = "password";
const size_t kFieldLength = sizeof(kField) - 1;
const char kMask[] = "****";

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Masks the value after `at` (the position just behind "password=") up to the next "&"
// or white space. Returns the position to go on from.
size_t maskFormValue(std::string& text, size_t at) {
    size_t end = at;
    while (end < text.size() && text[end] != '&' && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at) return at;
    text.replace(at, end - at, kMask);
    return at + sizeof(kMask) - 1;
}

// Masks the JSON string value that starts at the opening quote `at`. Returns the
// position to go on from.
size_t maskJsonValue(std::string& text, size_t at) {
    size_t end = at + 1;
    while (end < text.size() && text[end] != '"') {
        if (text[end] == '\\') ++end;
        ++end;
    }
    if (end >= text.size()) end = text.size();  // an unterminated value is masked to the end
    const size_t valueLength = end - (at + 1);
    if (valueLength == 0) return end;
    text.replace(at + 1, valueLength, kMask);
    return at + 1 + sizeof(kMask) - 1;
}

} // namespace

std::string QelConsoleUtil::maskPasswords(const std::string& input) {
    std::string text = input;
    size_t pos = 0;
    while ((pos = text.find(kField, pos)) != std::string::npos) {
        const size_t after = pos + kFieldLength;
        // The form field: "password" as a whole name, then "=".
        const bool startsName = pos == 0 || !isNameChar(text[pos - 1]);
        if (startsName && after < text.size() && text[after] == '=') {
            pos = maskFormValue(text, after + 1);
            continue;
        }
        // The JSON member: "password" in quotes, a colon, then a string value.
        if (pos > 0 && text[pos - 1] == '"' && after < text.size() && text[after] == '"') {
            size_t p = after + 1;
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
            if (p < text.size() && text[p] == ':') {
                ++p;
                while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
                if (p < text.size() && text[p] == '"') {
                    pos = maskJsonValue(text, p);
                    continue;
                }
            }
        }
        pos = after;
    }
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
