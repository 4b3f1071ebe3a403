// Interned identifiers: one object per name and kind for the whole life of the runtime,
// so that lookups compare pointers, never strings.
#pragma once

#include "memory/LDObject.h"
#include "type/LDString.h"
#include "type/LDVector.h"

namespace mesh2d {

class MemoryHolderFixed;
class MemoryParam;

class ID : public LDObject {
public:
    ~ID() override {}

    static void staticInit_notForClientCall();
    static void staticRelease_notForClientCall();

    static MemoryHolderFixed* memoryHolderFixedMain;
    static MemoryParam* memParam;

    // Raised by every start of the identifier tables: an identifier pointer kept from an
    // earlier start is no longer valid.
    static int getGeneration() { return generation; }
    // How many name lookups (getID of any kind) ran so far; for checking that a path keeps
    // its identifiers instead of looking names up.
    static unsigned long getLookupCount() { return lookupCount; }
    static void countLookup() { ++lookupCount; }

private:
    static int generation;
    static unsigned long lookupCount;
};

// One kind of identifier: a name in identifier memory. Callers create identifiers only
// through the kind's getID.
class NamedID : public ID {
public:
    const LDString& toString() const { return id; }
    const char* c_str() const { return id.c_str(); }
    // The position in its kind's registry, 0 for the first identifier interned; lets a
    // model context find a parameter by identifier in one step.
    int getNo() const { return no; }
    void setNo_notForClientCall(int n) { no = n; }

protected:
    NamedID();
    explicit NamedID(const LDString& name);
    explicit NamedID(const char* name);
    explicit NamedID(const RefString& name);

private:
    LDString id;
    int no = -1;
};

class ParamID : public NamedID {
public:
    ParamID() {}
    explicit ParamID(const LDString& name) : NamedID(name) {}
    explicit ParamID(const char* name) : NamedID(name) {}
    explicit ParamID(const RefString& name) : NamedID(name) {}

    static ParamID* getID(const RefString& name);
    static ParamID* getID(const LDString& name);
    static ParamID* getID(const char* name);
    static void releaseStored_notForClientCall();
    static LDVector<ParamID*>* idlist;
};

class BaseDataID : public NamedID {
public:
    BaseDataID() {}
    explicit BaseDataID(const LDString& name) : NamedID(name) {}
    explicit BaseDataID(const char* name) : NamedID(name) {}
    explicit BaseDataID(const RefString& name) : NamedID(name) {}

    static BaseDataID* getID(const RefString& name);
    static BaseDataID* getID(const LDString& name);
    // The identifier "DST_BASE", the root of the deformer tree; interned when first asked.
    // Inline: every deformer and drawable asks it each update.
    static BaseDataID* DST_BASE_ID() { return dstBaseId ? dstBaseId : internDstBase(); }
    static BaseDataID* internDstBase();
    static void releaseStored_notForClientCall();
    static LDVector<BaseDataID*>* idlist_BaseDataID;
    static BaseDataID* dstBaseId;
};

class DrawDataID : public NamedID {
public:
    DrawDataID() {}
    explicit DrawDataID(const LDString& name) : NamedID(name) {}
    explicit DrawDataID(const char* name) : NamedID(name) {}
    explicit DrawDataID(const RefString& name) : NamedID(name) {}

    static DrawDataID* getID(const RefString& name);
    static DrawDataID* getID(const LDString& name);
    static void releaseStored_notForClientCall();
    static LDVector<DrawDataID*>* idlist;
};

class PartsDataID : public NamedID {
public:
    PartsDataID() {}
    explicit PartsDataID(const LDString& name) : NamedID(name) {}
    explicit PartsDataID(const char* name) : NamedID(name) {}
    explicit PartsDataID(const RefString& name) : NamedID(name) {}

    static PartsDataID* getID(const RefString& name);
    static PartsDataID* getID(const LDString& name);
    static void releaseStored_notForClientCall();
    static LDVector<PartsDataID*>* idlist;
};

}  // namespace mesh2d
