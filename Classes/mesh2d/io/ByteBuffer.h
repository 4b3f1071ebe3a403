// Big-endian byte reader over a model file. It never reads past the end of the data:
// a read that would records a range error, moves to the end and yields 0 or an empty
// result, so everything after it fails quickly too.
#pragma once

#include <cstdint>

#include "memory/LDObject.h"
#include "type/LDString.h"
#include "type/LDVector.h"

namespace mesh2d {

class MemoryParam;

class ByteBuffer : public LDObject {
public:
    ByteBuffer(const void* data, int length);
    ~ByteBuffer() override;

    static void staticInit_notForClientCall();
    static bool isBigEndianSys;

    uint8_t readByte();
    bool readBoolean();
    int16_t readShort();
    int32_t readInt();
    int64_t readLong();
    float readFloat();
    double readDouble();
    // The variable-length number; 0 with "readNum error" when a fourth byte continues.
    int readNum();

    // A view of the next string's bytes in the data; valid until the next call.
    RefString readStringAsRef();
    LDString* readString(MemoryParam* param);

    // Plain arrays from param; count is set (0 when refused).
    int* readArrayInt(MemoryParam* param, int* count);
    float* readArrayFloat(MemoryParam* param, int* count);
    double* readArrayDouble(MemoryParam* param, int* count);
    // 32-bit ints keeping only their low 16 bits.
    unsigned short* readArrayIntAsUShort(MemoryParam* param, int* count);

    // The same data as vectors, which keep the element count with the elements.
    LDVector<int>* readArrayIntAsVector(MemoryParam* param);
    LDVector<float>* readArrayFloatAsVector(MemoryParam* param);
    LDVector<double>* readArrayDoubleAsVector(MemoryParam* param);
    LDVector<unsigned short>* readArrayIntAsUShortVector(MemoryParam* param);

    void skip(int n);
    void rollback(int n);

    int getPosition() const { return static_cast<int>(cur - start); }
    int getRemaining() const { return static_cast<int>(end - cur); }
    int getLength() const { return length; }
    bool isAtEnd() const { return cur >= end; }

    // The recorded errors, each "[position] message"; for diagnosis only.
    LDVector<LDString>* getErrors() { return errors; }
    int getErrorCount() const { return errorCount; }
    // How many reads ran past the end: a file cut short shows here first.
    int getRangeErrorCount() const { return rangeErrorCount; }
    // Records an error at the current position.
    void addError(const char* message);
    // Records a range error and moves to the end of the data.
    void rangeError();

private:
    bool take(void* out, int n);
    // One value of T's size in the stream's byte order; 0 past the end.
    template <class T>
    T readValue() {
        T v = 0;
        take(&v, static_cast<int>(sizeof v));
        return v;
    }
    int readArrayCount(int elementSize);

    const uint8_t* start;
    const uint8_t* cur;
    const uint8_t* end;
    int length;
    uint8_t scratch[8];
    bool dataIsBigEndian = true;
    LDVector<LDString>* errors;
    int errorCount = 0;
    int rangeErrorCount = 0;
    RefString refString;
};

}  // namespace mesh2d
