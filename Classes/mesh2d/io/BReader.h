// The object reader of the model file: tagged objects, back-references and nested arrays
// over a ByteBuffer.
//
// Every object read is recorded in reading order, each after it has been read completely
// (post-order), and a back-reference names an earlier record. Only identifiers, which are
// interned and owned by no model, may be named by a back-reference: every other object has
// exactly one owner, the object whose field it is, so a second reference to it is refused.
//
// Objects read from a stream allocate only from the reading param. An object of the wrong
// class for its field is left to that param's holder; the model data, which has holders
// of its own, is only made as the outermost object.
#pragma once

#include <cstdint>

#include "io/ByteBuffer.h"
#include "io/ISerializableV2.h"
#include "memory/LDObject.h"
#include "type/LDVector.h"

namespace mesh2d {

class MemoryParam;

class BReader : public LDObject {
public:
    BReader(const void* data, int length);
    ~BReader() override;

    int getFormatVersion() const { return formatVersion; }
    void setFormatVersion(int version) { formatVersion = version; }

    // Reads one object. A tag of -1 reads the tag from the stream; flag bit 0 makes a
    // tag-25 int array come back as unsigned shorts.
    LDObject* readObject(MemoryParam* param, int tag = -1, int flags = 0);

    // Reads one object and keeps it only when it is a T; anything else (recorded as a type
    // mismatch when not null) gives null.
    template <class T>
    T* readObjectAs(MemoryParam* param, int tag = -1, int flags = 0) {
        LDObject* obj = readObject(param, tag, flags);
        if (!obj) return nullptr;
        T* typed = dynamic_cast<T*>(obj);
        if (!typed) structureError("type mismatch");
        return typed;
    }

    // Reads a tag-15 vector and gives its elements as Ts, in a vector from param; an element
    // of another class becomes null. A field that is not a vector gives null.
    template <class T>
    LDVector<T*>* readVectorOf(MemoryParam* param) {
        LDVector<LDObject*>* list = readObjectAs<LDVector<LDObject*>>(param);
        if (!list) return nullptr;
        LDVector<T*>* typed = new (param) LDVector<T*>(param, list->size());
        if (typed) {
            for (LDObject* element : *list) {
                T* t = element ? dynamic_cast<T*>(element) : nullptr;
                if (element && !t) structureError("type mismatch");
                typed->push_back(t);
            }
        }
        forgetLast(list);
        delete list;
        return typed;
    }

    // Nested arrays: depth 1 is a vector of objects, deeper levels vectors of vectors.
    LDVector<LDObject*>* read_array_ent(MemoryParam* param, int elementType, int depth);

    uint8_t readByte() { bitCount = 0; return buffer.readByte(); }
    bool readBoolean() { bitCount = 0; return buffer.readBoolean(); }
    int readNum() { bitCount = 0; return buffer.readNum(); }
    int32_t readInt() { bitCount = 0; return buffer.readInt(); }
    float readFloat() { bitCount = 0; return buffer.readFloat(); }
    double readDouble() { bitCount = 0; return buffer.readDouble(); }
    // One bit, most significant first; a byte-aligned read drops the rest of the byte.
    bool readBit();
    LDVector<int>* readArrayIntAsVector(MemoryParam* param) { bitCount = 0; return buffer.readArrayIntAsVector(param); }
    LDVector<float>* readArrayFloatAsVector(MemoryParam* param) { bitCount = 0; return buffer.readArrayFloatAsVector(param); }
    void rollback(int n) { bitCount = 0; buffer.rollback(n); }

    ByteBuffer& getBuffer() { return buffer; }
    // Objects the graph could not take as they stood: of another class than their field
    // wants, back-references to owned objects, nesting past the limit, model data inside
    // another object. Each also became null. Loading refuses a model with any of them.
    int getStructureErrorCount() const { return structureErrors; }
    const char* getFirstStructureError() const { return firstStructureError; }
    void structureError(const char* message) {
        if (structureErrors++ == 0) firstStructureError = message;
        buffer.addError(message);
    }
    int getLoadedObjectCount() const { return loadedObjects ? loadedObjects->size() : 0; }
    LDObject* getLoadedObject(int index) const;

private:
    LDObject* readTagged(MemoryParam* param, int tag, int flags);
    void record(LDObject* obj, bool shareable);
    // Clears the newest record when it is obj, before obj is deleted.
    void forgetLast(LDObject* obj);

    int formatVersion = 0;
    ByteBuffer buffer;
    int bitCount = 0;
    int bitBuff = 0;
    int depth = 0;
    int structureErrors = 0;
    const char* firstStructureError = nullptr;
    LDVector<LDObject*>* loadedObjects;
    LDVector<uint8_t>* loadedShareable;  // 1 for records a back-reference may name
};

// The class-number table of the serialisable classes.
class FileFormat2 : public LDObject {
public:
    // A new empty object of the class from param, or null for a number outside the table.
    static ISerializableV2* newInstance(MemoryParam* param, int classNo);
};

// A holder of (pointer, int, int); no model file contains it.
class Arrays2D : public LDObject {
public:
    Arrays2D(void* ptr, int size1, int size2) : ptr(ptr), size1(size1), size2(size2) {}
    void* ptr;
    int size1;
    int size2;
};

}  // namespace mesh2d
