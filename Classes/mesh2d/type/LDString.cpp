/*
 * Keeps text in an owned buffer of exactly length + 1 bytes, together with its length and hash.
 * Construction from characters and assignment mostly go through assign, which builds the new
 * buffer before it releases the old one. Every change of text must also renew the hash, because
 * comparing two strings checks it before the bytes.
 */
#include "type/LDString.h"

#include <climits>
#include <cstring>

#include "memory/UtMemory.h"
#include "util/UtDebug.h"

namespace mesh2d {

int LDString::totalInstanceNo = 0;

// The default constructor of LDVector calls this, so a vector made without naming a MemoryParam
// leaves a line in the debug output.
void ldVectorBreakPoint() { UtDebug::println("BREAK POINT@LDVector"); }

int LDString::calcHash(const char* s, int length) {
    // From the terminating NUL back to byte 0: h = h * 31 + byte.
    uint32_t h = 0;
    // For "ab" h goes from 0 to 98, then to 98 * 31 + 97 = 3135. The unsigned cast gives bytes
    // above 127 the same hash whether or not char is signed.
    for (int i = length - 1; i >= 0; --i) h = h * 31u + static_cast<unsigned char>(s[i]);
    return static_cast<int>(h);
}

LDString::LDString(MemoryParam* param) : instanceNo(totalInstanceNo++), param(param) { assign("", 0); }

LDString::LDString(const char* s, MemoryParam* param) : instanceNo(totalInstanceNo++), param(param) {
    size_t n = s ? std::strlen(s) : 0;
    // The cap leaves room for the NUL while the total still fits an int.
    assign(s, n > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(n));
}

LDString::LDString(const char* s, int length, MemoryParam* param) : instanceNo(totalInstanceNo++), param(param) {
    assign(s, length);
}

LDString::LDString(char* s, int length, bool takeOver, MemoryParam* param)
    : instanceNo(totalInstanceNo++), param(param) {
    if (takeOver && s && length >= 0) {
        text = s;
        len = length;
        updateHash();
    } else {
        // Here the characters are copied and the caller keeps its buffer.
        assign(s, length);
    }
}

LDString::LDString(const LDString& s, MemoryParam* param) : instanceNo(totalInstanceNo++), param(param) {
    assign(s.c_str(), s.len);
    // A cleared string has hash -1, but assign computes 0 for empty text. Taking the source's hash
    // keeps the copy equal to it.
    hash = s.hash;
}

LDString::LDString(const RefString& s, MemoryParam* param) : instanceNo(totalInstanceNo++), param(param) {
    assign(s.ptr, s.length);
}

LDString::LDString(LDString&& s) noexcept
    : text(s.text), len(s.len), hash(s.hash), instanceNo(totalInstanceNo++), param(s.param) {
    s.text = nullptr;
    s.len = 0;
    s.hash = -1;
}

LDString::~LDString() { UtMemory::free_exe(text); }

// A null s or negative n gives an empty string. If no memory can be had, the old text is still
// released and text stays null, which c_str presents as "".
void LDString::assign(const char* s, int n) {
    if (n < 0 || !s) n = 0;
    char* buf = static_cast<char*>(UtMemory::malloc_exe(param, static_cast<size_t>(n) + 1));
    if (!buf) n = 0;
    if (buf) {
        if (n > 0) std::memcpy(buf, s, static_cast<size_t>(n));
        buf[n] = '\0';
    }
    UtMemory::free_exe(text);
    text = buf;
    len = n;
    updateHash();
}

void LDString::clear() {
    UtMemory::free_exe(text);
    text = nullptr;
    len = 0;
    hash = -1;
}

LDString& LDString::operator=(const LDString& s) {
    if (this != &s) {
        assign(s.c_str(), s.len);
        hash = s.hash;
    }
    return *this;
}

LDString& LDString::operator=(LDString&& s) noexcept {
    if (this != &s) {
        // A buffer can change hands only between strings of the same param. Otherwise the text is
        // copied into this string's param and s keeps its own.
        if (s.param == param) {
            UtMemory::free_exe(text);
            text = s.text;
            len = s.len;
            hash = s.hash;
            s.text = nullptr;
            s.len = 0;
            s.hash = -1;
        } else {
            assign(s.c_str(), s.len);
            hash = s.hash;
        }
    }
    return *this;
}

LDString& LDString::operator=(const char* s) {
    // assign copies before it releases the old buffer, so s may point into this string
    size_t n = s ? std::strlen(s) : 0;
    assign(s, n > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(n));
    return *this;
}

LDString& LDString::operator+=(const char* s) {
    size_t n = s ? std::strlen(s) : 0;
    return append(s, n > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(n));
}

LDString& LDString::append(const char* s, int n) {
    if (!s || n <= 0) return *this;
    // Subtracting instead of adding keeps the check itself from overflowing. Too long a result,
    // like a failed allocation below, leaves the string unchanged.
    if (n > INT_MAX - 1 - len) return *this;
    const int total = len + n;
    char* buf = static_cast<char*>(UtMemory::malloc_exe(param, static_cast<size_t>(total) + 1));
    if (!buf) return *this;
    if (len > 0) std::memcpy(buf, text, static_cast<size_t>(len));
    std::memcpy(buf + len, s, static_cast<size_t>(n));  // s may point into text: copied before release
    buf[total] = '\0';
    UtMemory::free_exe(text);
    text = buf;
    len = total;
    updateHash();
    return *this;
}

// Like the other append, this allocates a new buffer and hashes the whole text again on every
// call, as no spare room is kept.
LDString& LDString::append(int count, char c) {
    if (count <= 0 || count > INT_MAX - 1 - len) return *this;
    const int total = len + count;
    char* buf = static_cast<char*>(UtMemory::malloc_exe(param, static_cast<size_t>(total) + 1));
    if (!buf) return *this;
    if (len > 0) std::memcpy(buf, text, static_cast<size_t>(len));
    std::memset(buf + len, c, static_cast<size_t>(count));
    buf[total] = '\0';
    UtMemory::free_exe(text);
    text = buf;
    len = total;
    updateHash();
    return *this;
}

LDString LDString::operator+(const LDString& s) const {
    LDString out(*this, nullptr);
    out += s;
    return out;
}

LDString LDString::operator+(const char* s) const {
    LDString out(*this, nullptr);
    out += s;
    return out;
}

bool LDString::operator==(const LDString& s) const {
    // Differing hashes settle it quickly, but equal ones prove nothing: "aA" and "BB" both hash to
    // 2112, so the bytes are still compared.
    if (len != s.len || hash != s.hash) return false;
    const char* a = c_str();
    const char* b = s.c_str();
    for (int i = len - 1; i >= 0; --i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

bool LDString::operator==(const char* s) const {
    // Null equals no string, not even an empty one.
    if (!s) return false;
    size_t n = std::strlen(s);
    return n == static_cast<size_t>(len) && std::memcmp(c_str(), s, n) == 0;
}

// The order looks only at bytes before the first NUL, while == covers the full length.
bool LDString::operator<(const LDString& s) const { return std::strcmp(c_str(), s.c_str()) < 0; }
bool LDString::operator>(const LDString& s) const { return std::strcmp(c_str(), s.c_str()) > 0; }

}  // namespace mesh2d
