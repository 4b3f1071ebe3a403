/*
 * Keeps a singly linked list, newest entry first, that pairs a private copy of a file's bytes with
 * the data parsed from them and a user count. A loader tries acquire, and on null parses the bytes
 * itself and offers the result to add. Each of them gives its share back through release, which
 * frees the entry and the data at zero.
 */
#include "model/ModelFileCache.h"

#include <cstring>

#include "id/ID.h"
#include "memory/LDObject.h"
#include "memory/UtMemory.h"
#include "model/ModelImpl.h"

namespace mesh2d {

namespace {

struct Entry {
    Entry* next;
    char* bytes;
    int length;
    ModelImpl* impl;
    int users;
    int generation;  // the identifier tables the data's identifiers belong to
};

Entry* entries = nullptr;

bool sameFile(const Entry& e, const void* bytes, int length) {
    // The length test runs first because memcmp would otherwise read past the shorter buffer.
    // Equal bytes from another identifier generation do not match, so they are parsed again.
    return e.length == length && e.generation == ID::getGeneration() && std::memcmp(e.bytes, bytes, length) == 0;
}

void unlinkAndFree(Entry* entry) {
    // Walking the links rather than the entries lets the head and an inner entry be removed by the
    // same assignment.
    for (Entry** link = &entries; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            break;
        }
    }
    UtMemory::allocator_free(entry->bytes, LDAllocator::MAIN);
    UtMemory::allocator_free(entry, LDAllocator::MAIN);
}

}  // namespace

ModelImpl* ModelFileCache::acquire(const void* bytes, int length) {
    if (!bytes || length <= 0) return nullptr;
    for (Entry* e = entries; e; e = e->next) {
        if (sameFile(*e, bytes, length)) {
            ++e->users;
            return e->impl;
        }
    }
    return nullptr;
}

bool ModelFileCache::add(const void* bytes, int length, ModelImpl* impl) {
    if (!bytes || length <= 0 || !impl) return false;
    Entry* e = static_cast<Entry*>(UtMemory::allocator_malloc(sizeof(Entry), LDAllocator::MAIN));
    if (!e) return false;
    e->bytes = static_cast<char*>(UtMemory::allocator_malloc(static_cast<size_t>(length), LDAllocator::MAIN));
    if (!e->bytes) {
        UtMemory::allocator_free(e, LDAllocator::MAIN);
        return false;
    }
    // Later lookups compare against this copy, so the caller may free its buffer after the call.
    std::memcpy(e->bytes, bytes, static_cast<size_t>(length));
    e->length = length;
    e->impl = impl;
    e->users = 1;
    e->generation = ID::getGeneration();
    e->next = entries;
    entries = e;
    return true;
}

bool ModelFileCache::release(ModelImpl* impl) {
    if (!impl) return false;
    for (Entry* e = entries; e; e = e->next) {
        if (e->impl != impl) continue;
        if (--e->users <= 0) {
            // This frees e as well, so the loop must not advance afterwards; the return below
            // ensures that.
            unlinkAndFree(e);
            delete impl;
        }
        return true;
    }
    return false;
}

int ModelFileCache::fileCount() {
    int n = 0;
    for (Entry* e = entries; e; e = e->next) ++n;
    return n;
}

int ModelFileCache::userCount(const ModelImpl* impl) {
    for (Entry* e = entries; e; e = e->next) {
        if (e->impl == impl) return e->users;
    }
    return 0;
}

}  // namespace mesh2d
