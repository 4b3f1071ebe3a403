/*
 * Keeps one registry per kind of identifier and returns the same object for equal names, creating
 * it on first request. All getID variants go through intern, which differs between them only in
 * list, starting capacity and comparison. staticInit must run before the first identifier is made,
 * since names take their memory from memParam. staticRelease deletes every registered identifier,
 * so pointers to them end there.
 */
#include "id/ID.h"

#include <cstring>

#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"

namespace mesh2d {

MemoryHolderFixed* ID::memoryHolderFixedMain = nullptr;
MemoryParam* ID::memParam = nullptr;
int ID::generation = 0;
unsigned long ID::lookupCount = 0;

LDVector<ParamID*>* ParamID::idlist = nullptr;
LDVector<BaseDataID*>* BaseDataID::idlist_BaseDataID = nullptr;
BaseDataID* BaseDataID::dstBaseId = nullptr;
LDVector<DrawDataID*>* DrawDataID::idlist = nullptr;
LDVector<PartsDataID*>* PartsDataID::idlist = nullptr;

void ID::staticInit_notForClientCall() {
    // Lets holders of cached identifier pointers notice that they belong to an earlier start.
    ++generation;
    memoryHolderFixedMain = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "ID", 2048);
    memParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolderFixedMain, nullptr);
}

void ID::staticRelease_notForClientCall() {
    // The order matters: identifiers go first because their names use memParam, then memParam, and
    // last the holder it was built on.
    ParamID::releaseStored_notForClientCall();
    BaseDataID::releaseStored_notForClientCall();
    DrawDataID::releaseStored_notForClientCall();
    PartsDataID::releaseStored_notForClientCall();
    delete memParam;
    memParam = nullptr;
    delete memoryHolderFixedMain;
    memoryHolderFixedMain = nullptr;
}

NamedID::NamedID() : id(ID::memParam) {}
NamedID::NamedID(const LDString& name) : id(name, ID::memParam) {}
NamedID::NamedID(const char* name) : id(name, ID::memParam) {}
NamedID::NamedID(const RefString& name) : id(name, ID::memParam) {}

namespace {

bool sameBytes(const LDString& a, const RefString& b) {
    // Comparing lengths first keeps the loop inside both strings. It runs from the end, so names
    // with a common prefix, such as ARM_01 and ARM_02, differ at the first step.
    if (a.length() != b.length) return false;
    const char* s = a.c_str();
    for (int i = b.length - 1; i >= 0; --i) {
        if (s[i] != b.ptr[i]) return false;
    }
    return true;
}

template <class T>
LDVector<T*>* registry(LDVector<T*>*& list, int capacity) {
    // The capacity counts only on the call that creates the list; later calls return the existing
    // one.
    if (!list) list = new (UtMemory::staticMemoryParam) LDVector<T*>(UtMemory::staticMemoryParam, capacity);
    return list;
}

// Newest first; a new identifier is appended at the end.
template <class T, class Name, class Match>
T* intern(LDVector<T*>*& list, int capacity, const Name& name, Match match) {
    ID::countLookup();
    LDVector<T*>* ids = registry(list, capacity);
    if (!ids) return nullptr;
    // A linear search, so its cost grows with the number of names of this kind; callers on a
    // frequent path should keep the pointer.
    for (int i = ids->size() - 1; i >= 0; --i) {
        if (match((*ids)[i]->toString(), name)) return (*ids)[i];
    }
    T* created = new (UtMemory::staticMemoryParam) T(name);
    if (created) {
        // The number equals the index in the list, so the third identifier gets 2. It is set only
        // once the list has really grown.
        const int before = ids->size();
        ids->push_back(created);
        if (ids->size() > before) created->setNo_notForClientCall(before);
    }
    return created;
}

bool equalRef(const LDString& a, const RefString& b) { return sameBytes(a, b); }
bool equalStr(const LDString& a, const LDString& b) { return a == b; }

template <class T>
void releaseAll(LDVector<T*>*& list) {
    if (!list) return;
    // Clearing the list pointer at the end lets a later getID start a fresh registry, numbered
    // from 0 again.
    for (int i = list->size() - 1; i >= 0; --i) delete (*list)[i];
    delete list;
    list = nullptr;
}

}  // namespace

ParamID* ParamID::getID(const RefString& name) { return intern(idlist, 64, name, equalRef); }
ParamID* ParamID::getID(const LDString& name) { return intern(idlist, 64, name, equalStr); }
ParamID* ParamID::getID(const char* name) {
    // A null name is looked up as the empty name.
    LDString s(name ? name : "", nullptr);
    return getID(s);
}
void ParamID::releaseStored_notForClientCall() { releaseAll(idlist); }

BaseDataID* BaseDataID::getID(const RefString& name) { return intern(idlist_BaseDataID, 128, name, equalRef); }
BaseDataID* BaseDataID::getID(const LDString& name) { return intern(idlist_BaseDataID, 128, name, equalStr); }
BaseDataID* BaseDataID::internDstBase() {
    // The result is cached in dstBaseId, so DST_BASE_ID searches by name only while that pointer
    // is null.
    LDString name("DST_BASE", nullptr);
    dstBaseId = getID(name);
    return dstBaseId;
}
void BaseDataID::releaseStored_notForClientCall() {
    releaseAll(idlist_BaseDataID);
    // The cached root was deleted with the list; if kept, DST_BASE_ID would return a dangling
    // pointer after a restart.
    dstBaseId = nullptr;
}

DrawDataID* DrawDataID::getID(const RefString& name) { return intern(idlist, 256, name, equalRef); }
DrawDataID* DrawDataID::getID(const LDString& name) { return intern(idlist, 256, name, equalStr); }
void DrawDataID::releaseStored_notForClientCall() { releaseAll(idlist); }

PartsDataID* PartsDataID::getID(const RefString& name) { return intern(idlist, 64, name, equalRef); }
PartsDataID* PartsDataID::getID(const LDString& name) { return intern(idlist, 64, name, equalStr); }
void PartsDataID::releaseStored_notForClientCall() { releaseAll(idlist); }

}  // namespace mesh2d
