/*
 * Rebuilds an object graph by recursive descent: readObject takes a tag, readTagged builds the
 * value, and class numbers go through FileFormat2 to an empty object whose readV2 calls back into
 * the reader for its fields. Each finished object enters a table that later back-references index,
 * so the order of reads decides what an index means. The nesting depth is shared by objects and
 * nested arrays, and the bit position is dropped whenever an object read starts. Bad input gives
 * null plus a recorded error or an emptied stream, not an exception.
 */
#include "io/BReader.h"

#include "id/ID.h"
#include "deformer/BDAffine.h"
#include "deformer/BDBoxGrid.h"
#include "draw/DDTexture.h"
#include "io/StreamFormat.h"
#include "memory/UtMemory.h"
#include "model/AvatarPartsItem.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "param/ParamDefSet.h"
#include "param/PivotManager.h"
#include "type/LDAffineTransform.h"
#include "type/LDString.h"
#include "type/LDTypes.h"

namespace mesh2d {

using namespace format;

namespace {
constexpr int kInitialRecordCapacity = 10000;
}

BReader::BReader(const void* data, int length)
    : buffer(data, length),
      loadedObjects(new (UtMemory::tmpMemoryParam) LDVector<LDObject*>(UtMemory::tmpMemoryParam, kInitialRecordCapacity)),
      loadedShareable(new (UtMemory::tmpMemoryParam) LDVector<uint8_t>(UtMemory::tmpMemoryParam, kInitialRecordCapacity)) {}

BReader::~BReader() {
    delete loadedShareable;
    delete loadedObjects;
}

LDObject* BReader::getLoadedObject(int index) const {
    if (!loadedObjects || index < 0 || index >= loadedObjects->size()) return nullptr;
    return (*loadedObjects)[index];
}

// The two tables are parallel: entry i of one describes entry i of the other, so they must grow
// together. Nulls are recorded too, because a skipped entry would shift every later
// back-reference.
void BReader::record(LDObject* obj, bool shareable) {
    if (!loadedObjects || !loadedShareable) return;
    loadedObjects->push_back(obj);
    loadedShareable->push_back(shareable ? 1 : 0);
}

// The slot is cleared rather than removed, which keeps later indexes right while getLoadedObject
// can no longer return the deleted object.
void BReader::forgetLast(LDObject* obj) {
    if (loadedObjects && loadedObjects->size() > 0 && loadedObjects->back() == obj) loadedObjects->back() = nullptr;
}

bool BReader::readBit() {
    // 0 means no byte is loaded and 8 that the loaded one is used up; both fetch the next byte.
    // For the byte 0x40 the first call shifts by 7 and gives 0, the second shifts by 6 and gives
    // 1.
    if (bitCount == 0 || bitCount == 8) {
        if (buffer.isAtEnd()) {
            buffer.rangeError();
            // Staying at 0 makes the next call try the stream again, instead of handing out bits
            // of an older byte.
            bitCount = 0;
            return false;
        }
        bitBuff = buffer.readByte();
        bitCount = 0;
    }
    const bool bit = (bitBuff >> (7 - bitCount)) & 1;
    ++bitCount;
    return bit;
}

LDObject* BReader::readObject(MemoryParam* param, int tag, int flags) {
    // Objects start on a byte boundary, so the unread bits of a flag byte are abandoned here.
    bitCount = 0;
    if (tag < 0) tag = buffer.readNum();

    if (tag == TAG_BACK_REFERENCE) {
        const int index = buffer.readInt();
        // A back-reference returns before record(), so it takes no index itself. With two
        // identifiers in a vector, they are records 0 and 1 and the vector is record 2.
        if (!loadedObjects || index < 0 || index >= loadedObjects->size()) return nullptr;
        if (!(*loadedShareable)[index]) {
            structureError("back-reference to an owned object");
            return nullptr;
        }
        return (*loadedObjects)[index];
    }

    if (depth >= kMaxNestingDepth) {
        structureError("nesting too deep");
        // Emptying the stream makes the enclosing loops finish on null objects, since each later
        // tag then reads as 0. The refused object still gets its null record.
        buffer.skip(buffer.getRemaining());
        record(nullptr, false);
        return nullptr;
    }
    ++depth;
    LDObject* obj = readTagged(param, tag, flags);
    --depth;
    const bool shareable = tag == TAG_DRAW_DATA_ID || tag == TAG_BASE_DATA_ID || tag == TAG_PARAM_ID ||
                           tag == TAG_PARTS_DATA_ID;
    record(obj, shareable);
    return obj;
}

LDObject* BReader::readTagged(MemoryParam* param, int tag, int flags) {
    switch (tag) {
        case TAG_STRING:
            return buffer.readString(param);
        case TAG_COLOR: {
            const int c = buffer.readInt();
            return new (param) LDColor(c, true);
        }
        case TAG_RECTF_DOUBLE: {
            // Separate declarations fix the order of the reads; as constructor arguments they
            // could be evaluated in any order.
            const double x = buffer.readDouble(), y = buffer.readDouble(), w = buffer.readDouble(), h = buffer.readDouble();
            return new (param) LDRectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
        }
        case TAG_RECTF_FLOAT: {
            const float x = buffer.readFloat(), y = buffer.readFloat(), w = buffer.readFloat(), h = buffer.readFloat();
            return new (param) LDRectF(x, y, w, h);
        }
        case TAG_POINTF_DOUBLE: {
            const double x = buffer.readDouble(), y = buffer.readDouble();
            return new (param) LDPointF(static_cast<float>(x), static_cast<float>(y));
        }
        case TAG_POINTF_FLOAT: {
            const float x = buffer.readFloat(), y = buffer.readFloat();
            return new (param) LDPointF(x, y);
        }
        case TAG_VECTOR: {
            int n = buffer.readNum();
            // Every element takes at least its tag byte.
            if (n > buffer.getRemaining()) {
                buffer.addError("illegal size of array");
                buffer.skip(buffer.getRemaining());
                n = 0;
            }
            LDVector<LDObject*>* list = new (param) LDVector<LDObject*>(param, n);
            // The elements are read even if the list could not be allocated, so that the stream
            // position and the record indexes stay right for what follows.
            for (int i = 0; i < n; ++i) {
                LDObject* element = readObject(param, -1, 0);
                if (list) list->push_back(element);
            }
            return list;
        }
        case TAG_AFFINE: {
            double m[6];
            for (double& v : m) v = buffer.readDouble();
            return new (param) LDAffineTransform(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                                                 static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5]));
        }
        case TAG_RECT: {
            const int x = buffer.readInt(), y = buffer.readInt(), w = buffer.readInt(), h = buffer.readInt();
            return new (param) LDRect(x, y, w, h);
        }
        case TAG_POINT: {
            const int x = buffer.readInt(), y = buffer.readInt();
            return new (param) LDPoint(x, y);
        }
        case TAG_NESTED_ARRAY: {
            const int nestDepth = buffer.readNum();
            const int elementType = buffer.readNum();
            return read_array_ent(param, elementType, nestDepth);
        }
        case TAG_INT_ARRAY:
            // The flag affects this tag alone and changes the element type of the returned vector,
            // so the caller has to expect a vector of unsigned short.
            if (flags & kReadFlagIntArrayAsUShort) return buffer.readArrayIntAsUShortVector(param);
            return buffer.readArrayIntAsVector(param);
        case TAG_DOUBLE_ARRAY:
            return buffer.readArrayDoubleAsVector(param);
        case TAG_FLOAT_ARRAY:
            return buffer.readArrayFloatAsVector(param);
        case TAG_DRAW_DATA_ID:
            return DrawDataID::getID(buffer.readStringAsRef());
        case TAG_BASE_DATA_ID:
            return BaseDataID::getID(buffer.readStringAsRef());
        case TAG_PARAM_ID:
            return ParamID::getID(buffer.readStringAsRef());
        case TAG_PARTS_DATA_ID:
            return PartsDataID::getID(buffer.readStringAsRef());
        default:
            break;
    }
    // Tag 0 and unassigned low tags end here as null; readObject still records them.
    if (tag < TAG_FIRST_CLASS_NO) return nullptr;
    // readObject has already raised the depth, so the outermost object sees 1 and anything inside
    // it sees at least 2.
    if (tag == CLASS_MODEL_IMPL && depth > 1) {
        structureError("model data inside an object");
        return nullptr;
    }
    ISerializableV2* obj = FileFormat2::newInstance(param, tag);
    // The fields are read, and recorded, inside this call, which is why an object's index is
    // higher than those of its parts.
    if (obj) obj->readV2(*this, param);
    return obj;
}

// Reads one level of a nested array. Inner levels carry no tag, just a count: at depth 2, a stream
// of count 2, count 3, three tagged objects, count 1, one tagged object gives two lists of 3 and 1
// elements. Inner lists get no record of their own; the outermost list is recorded by readObject.
LDVector<LDObject*>* BReader::read_array_ent(MemoryParam* param, int elementType, int nestDepth) {
    int n = buffer.readNum();
    if (nestDepth == 2 && elementType >= 2 && elementType <= 9) return nullptr;
    if (n > buffer.getRemaining()) {
        buffer.addError("illegal size of array");
        buffer.skip(buffer.getRemaining());
        n = 0;
    }
    // Array levels count towards the same limit as objects, which bounds the recursion when the
    // stream names a huge nesting depth.
    if (depth >= kMaxNestingDepth) {
        structureError("nesting too deep");
        buffer.skip(buffer.getRemaining());
        return nullptr;
    }
    LDVector<LDObject*>* list = new (param) LDVector<LDObject*>(param, n);
    ++depth;
    for (int i = 0; i < n; ++i) {
        LDObject* element = nestDepth <= 1 ? readObject(param, -1, 0) : read_array_ent(param, elementType, nestDepth - 1);
        if (list) list->push_back(element);
    }
    --depth;
    return list;
}

// The object comes back unread; readTagged fills it. A new class needs a case here and a number of
// at least TAG_FIRST_CLASS_NO that no identifier tag uses, because readTagged matches those tags
// first.
ISerializableV2* FileFormat2::newInstance(MemoryParam* param, int classNo) {
    switch (classNo) {
        case CLASS_BD_BOX_GRID: return new (param) BDBoxGrid();
        case CLASS_BD_AFFINE: return new (param) BDAffine();
        case CLASS_AFFINE_ENT: return new (param) AffineEnt();
        case CLASS_DD_TEXTURE: return new (param) DDTexture();
        case CLASS_AVATAR_PARTS_ITEM: return new (param) AvatarPartsItem();
        case CLASS_PIVOT_MANAGER: return new (param) PivotManager();
        case CLASS_PARAM_PIVOTS: return new (param) ParamPivots();
        case CLASS_PARAM_DEF_FLOAT: return new (param) ParamDefFloat();
        case CLASS_PARTS_DATA: return new (param) PartsData();
        // The model data lives in temporary memory and keeps its graph in holders of its own.
        case CLASS_MODEL_IMPL: return new (UtMemory::tmpMemoryParam) ModelImpl();
        case CLASS_PARAM_DEF_SET: return new (param) ParamDefSet();
        default: return nullptr;
    }
}

}  // namespace mesh2d
