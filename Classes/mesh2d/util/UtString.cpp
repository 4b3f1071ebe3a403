/*
 * A prefix test, a number scan and printf-style building of an LDString, none of which changes the
 * text it is given.
 */
#include "util/UtString.h"

#include <cstdarg>
#include <cstdio>

#include "memory/UtMemory.h"

namespace mesh2d {

bool UtString::startsWith(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        // A text shorter than the prefix fails at its own terminator, so nothing after it is read;
        // an empty prefix matches any text.
        if (*text != *prefix) return false;
    }
    return true;
}

// Reading "-12.5," from 0 builds 12, adds 5 * 0.1, negates and sets end to 5, the comma. A lone
// "-" or "." counts as consumed and gives zero, with end just after it.
float UtString::strToFloat(const char* text, int len, int pos, int* end) {
    int i = pos;
    bool negative = false;
    bool consumed = false;
    if (i < len && text[i] == '-') {
        negative = true;
        consumed = true;
        ++i;
    }
    float value = 0;
    while (i < len && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<float>(text[i] - '0');
        consumed = true;
        ++i;
    }
    if (i < len && text[i] == '.') {
        consumed = true;
        ++i;
        float factor = 0.1f;
        while (i < len && text[i] >= '0' && text[i] <= '9') {
            value += static_cast<float>(text[i] - '0') * factor;
            factor *= 0.1f;
            ++i;
        }
    }
    if (!consumed) {
        if (end) *end = -1;
        return 0;
    }
    if (end) *end = i;
    return negative ? -value : value;
}

LDString UtString::toString(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // Measuring uses up the list it is given, so it gets a copy and the writing pass the original.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) n = 0;
    char* buf = static_cast<char*>(UtMemory::malloc_exe(nullptr, static_cast<size_t>(n) + 1));
    if (!buf) {
        va_end(args);
        return LDString();
    }
    std::vsnprintf(buf, static_cast<size_t>(n) + 1, fmt, args);
    va_end(args);
    return LDString(buf, n, true, nullptr);
}

}  // namespace mesh2d
