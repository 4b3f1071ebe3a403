/*
 * Moves one cursor through a block of bytes and converts what it passes into numbers, strings and
 * arrays. Fixed-size values go through take(), which handles the end check and the byte order;
 * counts and string lengths go through readNum(). Arrays have their whole size checked against the
 * remaining bytes before anything is allocated, so their element loops cannot run off the end.
 * Failures do not throw: they are counted, and the caller gets zero, null or something empty.
 */
#include "io/ByteBuffer.h"

#include <cstring>
#include <type_traits>

#include "io/StreamFormat.h"
#include "memory/UtMemory.h"
#include "util/UtDebug.h"
#include "util/UtString.h"
#include "util/UtSystem.h"

namespace mesh2d {

// Stays false until staticInit_notForClientCall() runs, so on a big-endian system that call has to
// come before the first read.
bool ByteBuffer::isBigEndianSys = false;

void ByteBuffer::staticInit_notForClientCall() { isBigEndianSys = UtSystem::isBigEndian(); }

// Null data or a length of zero or less gives an empty buffer in which start, cur and end
// coincide, so the first read is already a range error.
ByteBuffer::ByteBuffer(const void* data, int len)
    : start(static_cast<const uint8_t*>(data)),
      cur(static_cast<const uint8_t*>(data)),
      end(static_cast<const uint8_t*>(data) + (data && len > 0 ? len : 0)),
      length(data && len > 0 ? len : 0),
      errors(new (UtMemory::tmpMemoryParam) LDVector<LDString>(UtMemory::tmpMemoryParam)) {
    std::memset(scratch, 0, sizeof scratch);
}

ByteBuffer::~ByteBuffer() { delete errors; }

void ByteBuffer::addError(const char* message) {
    ++errorCount;
    // The counter has gone up by now, so getErrorCount() keeps growing after the list of texts is
    // full.
    if (!errors || errors->size() >= format::kMaxRecordedErrors) return;
    LDString text = UtString::toString("[%d] %s", getPosition(), message);
    errors->push_back(text);
}

void ByteBuffer::rangeError() {
    ++rangeErrorCount;
    // Recorded before the cursor moves, so the message carries the position where the failing read
    // stood.
    addError("range error");
    cur = end;
}

// Copies n bytes in the system's byte order; false (with a range error) past the end.
bool ByteBuffer::take(void* out, int n) {
    // Comparing against the remaining length avoids forming a pointer beyond the data.
    if (n > end - cur) {
        rangeError();
        std::memset(out, 0, static_cast<size_t>(n));
        return false;
    }
    if (dataIsBigEndian != isBigEndianSys) {
        uint8_t* o = static_cast<uint8_t*>(out);
        // On a little-endian system the stream bytes 00 00 01 02 are stored as 02 01 00 00, which
        // is the int 258.
        for (int i = 0; i < n; ++i) o[i] = cur[n - 1 - i];
    } else {
        std::memcpy(out, cur, static_cast<size_t>(n));
    }
    cur += n;
    return true;
}

uint8_t ByteBuffer::readByte() { return readValue<uint8_t>(); }

bool ByteBuffer::readBoolean() { return readByte() != 0; }

int16_t ByteBuffer::readShort() { return readValue<int16_t>(); }

int32_t ByteBuffer::readInt() { return readValue<int32_t>(); }

int64_t ByteBuffer::readLong() { return readValue<int64_t>(); }

float ByteBuffer::readFloat() { return readValue<float>(); }

double ByteBuffer::readDouble() { return readValue<double>(); }

// Each byte shifts the value up by 7 bits: 0x81 0x00 gives 1, then 1 * 128 + 0 = 128. Four bytes
// hold 28 bits, so the result is at most 268435455 and never negative.
int ByteBuffer::readNum() {
    uint32_t value = 0;
    for (int i = 0; i < format::kNumMaxBytes; ++i) {
        if (cur >= end) {
            rangeError();
            return 0;
        }
        const uint8_t b = *cur++;
        if (i == format::kNumMaxBytes - 1) {
            if (b & 0x80) {
                // Unlike a range error this leaves the cursor just after the four bytes.
                addError("readNum error");
                return 0;
            }
            return static_cast<int>((value << 7) | b);
        }
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80)) return static_cast<int>(value);
    }
    return 0;
}

RefString ByteBuffer::readStringAsRef() {
    const int n = readNum();
    if (n > end - cur) {
        // The cursor is at the end afterwards, so the view returned is empty and no part of the
        // string is delivered.
        rangeError();
        refString = RefString(reinterpret_cast<const char*>(cur), 0);
        return refString;
    }
    refString = RefString(reinterpret_cast<const char*>(cur), n);
    cur += n;
    return refString;
}

LDString* ByteBuffer::readString(MemoryParam* param) {
    RefString ref = readStringAsRef();
    LDString* s = new (param) LDString(ref, param);
    // A zero byte inside the string is merely logged; the string is returned all the same.
    if (s && ref.length > 0 && std::memchr(ref.ptr, 0, static_cast<size_t>(ref.length))) {
        UtDebug::println("string length not match!!");
    }
    return s;
}

// Gives the element count, or -1 when refused. In a file of 100 bytes, a count of 300 exceeds
// twice the length and is an illegal size, which leaves the cursor in place; a count of 150
// four-byte elements passes that test but needs 600 bytes, a range error that moves to the end.
int ByteBuffer::readArrayCount(int elementSize) {
    const int n = readNum();
    if (n < 0 || n > 2 * static_cast<int64_t>(length)) {
        addError("illegal size of array");
        return -1;
    }
    if (static_cast<int64_t>(n) * elementSize > end - cur) {
        rangeError();
        return -1;
    }
    return n;
}

namespace {

template <class T>
T* readBlock(ByteBuffer& buf, MemoryParam* param, int n) {
    if (n <= 0) return nullptr;
    T* out = static_cast<T*>(UtMemory::malloc_exe(param, sizeof(T) * static_cast<size_t>(n)));
    if (!out) {
        // The elements are passed over when memory runs out, so the next field is still read from
        // its own place.
        buf.skip(static_cast<int>(sizeof(T)) * n);
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same<T, double>::value) {
            out[i] = buf.readDouble();
        } else if constexpr (std::is_same<T, float>::value) {
            out[i] = buf.readFloat();
        } else {
            out[i] = buf.readInt();
        }
    }
    return out;
}

template <class T, class Read>
LDVector<T>* readVector(MemoryParam* param, int n, Read read) {
    // A refused count of -1 becomes an empty vector, whereas the plain array readers return null
    // for it.
    LDVector<T>* v = new (param) LDVector<T>(param, n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        T value = read();
        if (v) v->push_back(value);
    }
    return v;
}

}  // namespace

int* ByteBuffer::readArrayInt(MemoryParam* param, int* count) {
    const int n = readArrayCount(4);
    if (count) *count = n > 0 ? n : 0;
    return readBlock<int>(*this, param, n);
}

float* ByteBuffer::readArrayFloat(MemoryParam* param, int* count) {
    const int n = readArrayCount(4);
    if (count) *count = n > 0 ? n : 0;
    return readBlock<float>(*this, param, n);
}

double* ByteBuffer::readArrayDouble(MemoryParam* param, int* count) {
    const int n = readArrayCount(8);
    if (count) *count = n > 0 ? n : 0;
    return readBlock<double>(*this, param, n);
}

unsigned short* ByteBuffer::readArrayIntAsUShort(MemoryParam* param, int* count) {
    const int n = readArrayCount(4);
    if (count) *count = n > 0 ? n : 0;
    if (n <= 0) return nullptr;
    unsigned short* out = static_cast<unsigned short*>(UtMemory::malloc_exe(param, sizeof(unsigned short) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        const int32_t v = readInt();
        // Reading goes on without a target to keep the cursor right. The mask turns -1 into 65535.
        if (out) out[i] = static_cast<unsigned short>(v & 0xFFFF);
    }
    return out;
}

LDVector<int>* ByteBuffer::readArrayIntAsVector(MemoryParam* param) {
    return readVector<int>(param, readArrayCount(4), [this] { return readInt(); });
}

LDVector<float>* ByteBuffer::readArrayFloatAsVector(MemoryParam* param) {
    return readVector<float>(param, readArrayCount(4), [this] { return readFloat(); });
}

LDVector<double>* ByteBuffer::readArrayDoubleAsVector(MemoryParam* param) {
    return readVector<double>(param, readArrayCount(8), [this] { return readDouble(); });
}

LDVector<unsigned short>* ByteBuffer::readArrayIntAsUShortVector(MemoryParam* param) {
    return readVector<unsigned short>(param, readArrayCount(4),
                                      [this] { return static_cast<unsigned short>(readInt() & 0xFFFF); });
}

// A negative count is ignored rather than moving backwards; that is what rollback() is for.
void ByteBuffer::skip(int n) {
    if (n < 0) return;
    if (n > end - cur) {
        rangeError();
        return;
    }
    cur += n;
}

void ByteBuffer::rollback(int n) {
    if (n < 0) return;
    // Stops at the start without an error. After a range error it steps back from the end of the
    // data, not from the read that failed.
    cur = n > cur - start ? start : cur - n;
}

}  // namespace mesh2d
