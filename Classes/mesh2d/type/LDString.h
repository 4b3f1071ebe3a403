// The runtime's string: an owned NUL-terminated buffer from a MemoryParam with a cached
// hash, and RefString, a non-owning view into a model file's bytes.
#pragma once

#include "memory/LDObject.h"
#include "type/LDVector.h"

namespace mesh2d {

class MemoryParam;

struct RefString {
    RefString() {}
    RefString(const char* ptr, int length) : ptr(ptr), length(length) {}
    const char* ptr = nullptr;
    int length = 0;
};

class LDString : public LDObject {
public:
    explicit LDString(MemoryParam* param = nullptr);
    LDString(const char* s, MemoryParam* param = nullptr);
    LDString(const char* s, int length, MemoryParam* param = nullptr);
    // With takeOver set the string uses the buffer (a runtime block of length + 1 bytes,
    // NUL-terminated) without copying it and releases it later.
    LDString(char* s, int length, bool takeOver, MemoryParam* param = nullptr);
    LDString(const LDString& s, MemoryParam* param = nullptr);
    LDString(const RefString& s, MemoryParam* param = nullptr);
    LDString(LDString&& s) noexcept;
    ~LDString() override;

    const char* c_str() const { return text ? text : ""; }
    int length() const { return len; }
    int getHash() const { return hash; }
    int getInstanceNo() const { return instanceNo; }
    MemoryParam* getMemoryParam() const { return param; }

    // Releases the buffer; the length becomes 0 and the hash -1.
    void clear();

    LDString& operator=(const LDString& s);
    LDString& operator=(LDString&& s) noexcept;
    LDString& operator=(const char* s);
    LDString& operator+=(const LDString& s) { return append(s.c_str(), s.len); }
    LDString& operator+=(const char* s);
    LDString& append(const char* s, int n);
    LDString& append(int count, char c);

    // New strings in temporary memory.
    LDString operator+(const LDString& s) const;
    LDString operator+(const char* s) const;

    bool operator==(const LDString& s) const;
    bool operator==(const char* s) const;
    bool operator!=(const LDString& s) const { return !(*this == s); }
    bool operator<(const LDString& s) const;
    bool operator>(const LDString& s) const;

    // The sum of byte[i] * 31^i over the unsigned bytes, wrapping at 32 bits.
    static int calcHash(const char* s, int length);

    static int totalInstanceNo;

private:
    void assign(const char* s, int n);
    void updateHash() { hash = calcHash(text, len); }

    char* text = nullptr;
    int len = 0;
    int hash = 0;
    int instanceNo = 0;
    MemoryParam* param = nullptr;
};

template <>
struct LDElementTraits<LDString> {
    static void copyConstruct(LDString* place, const LDString& value, MemoryParam* param) {
        new (place) LDString(value, param);
    }
};

}  // namespace mesh2d
