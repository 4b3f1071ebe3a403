// String scanning helpers of the runtime.
#pragma once

#include "type/LDString.h"

namespace mesh2d {

class UtString {
public:
    // True when every byte of prefix matches the start of text.
    static bool startsWith(const char* text, const char* prefix);
    // Reads an optional "-", digits and an optional "." with digits from text[pos] on,
    // never past text[len - 1]. end receives the index after the number, or -1 (and the
    // result is 0) when nothing was consumed. There is no exponent.
    static float strToFloat(const char* text, int len, int pos, int* end);
    // The printf-formatted text as a new string in temporary memory.
    static LDString toString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace mesh2d
