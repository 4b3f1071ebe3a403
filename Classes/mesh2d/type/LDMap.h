// The runtime's map: a linear list of pairs in insertion order, for the small string-keyed
// tables of the runtime (motion fades, JSON objects).
#pragma once

#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "memory/LDObject.h"
#include "memory/UtMemory.h"
#include "type/LDString.h"

namespace mesh2d {

template <class K, class V>
class LDPair : public LDObject {
public:
    LDPair(const K& key, MemoryParam* keyParam) : first(key, keyParam), second() {}
    LDPair(LDPair&& other) noexcept : first(std::move(other.first)), second(other.second) {}
    ~LDPair() override {}

    K first;
    V second;
};

template <class K, class V>
class LDMap : public LDObject {
public:
    explicit LDMap(MemoryParam* param = nullptr) : param(param) {}
    ~LDMap() override { clear(); }

    LDMap(const LDMap&) = delete;
    LDMap& operator=(const LDMap&) = delete;

    // The value of the key; a missing key gets a new pair (key copied into temporary
    // memory, value 0) appended. When no room can be had, a scratch slot is returned.
    V& operator[](const K& key) {
        if (V* v = find(key)) return *v;
        return appendKey(key);
    }

    // The value of the key, or null; never changes the map.
    V* find(const K& key) {
        for (int i = 0; i < count; ++i) {
            if (pairs[i].first == key) return &pairs[i].second;
        }
        return nullptr;
    }

    bool prepare_capacity(int n, bool exact) {
        if (n <= cap) return true;
        int newCap = n;
        if (!exact) {
            if (cap == 0) {
                newCap = n < 10 ? 10 : n;
            } else {
                int twice = cap > INT_MAX / 2 ? INT_MAX : cap * 2;
                newCap = n > twice ? n : twice;
            }
        }
        if (static_cast<size_t>(newCap) > SIZE_MAX / sizeof(Pair) / 2) return false;
        Pair* fresh = static_cast<Pair*>(UtMemory::malloc_exe(param, sizeof(Pair) * static_cast<size_t>(newCap)));
        if (!fresh) return false;
        for (int i = 0; i < count; ++i) {
            new (&fresh[i]) Pair(std::move(pairs[i]));
            pairs[i].~Pair();
        }
        UtMemory::free_exe(pairs);
        pairs = fresh;
        cap = newCap;
        return true;
    }

    void clear() {
        for (int i = 0; i < count; ++i) pairs[i].~Pair();
        UtMemory::free_exe(pairs);
        pairs = nullptr;
        count = 0;
        cap = 0;
    }

    int size() const { return count; }
    int capacity() const { return cap; }
    LDPair<K, V>& pairAt(int i) { return pairs[i]; }
    const LDPair<K, V>& pairAt(int i) const { return pairs[i]; }

private:
    typedef LDPair<K, V> Pair;

    V& appendKey(const K& key) {
        if (count == cap && (count == INT_MAX || !prepare_capacity(count + 1, false))) {
            overflowSlot = V();
            return overflowSlot;
        }
        new (&pairs[count]) Pair(key, nullptr);
        return pairs[count++].second;
    }

    Pair* pairs = nullptr;
    int count = 0;
    int cap = 0;
    MemoryParam* param;
    V overflowSlot = V();
};

}  // namespace mesh2d
