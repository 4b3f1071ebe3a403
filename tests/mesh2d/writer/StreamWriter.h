// Writes the model file's object stream, for test fixtures: the field kinds, tagged
// objects with the reader's post-order record numbers, and back-references.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "io/StreamFormat.h"

namespace mesh2d {
namespace fixture {

class StreamWriter {
public:
    // With shareIds set, a repeated identifier (same kind, same name) is written as a
    // back-reference to its first record.
    explicit StreamWriter(bool shareIds = true) : shareIds(shareIds) {}

    const std::vector<uint8_t>& bytes() { flushBits(); return out; }

    // ---- field kinds
    void writeByte(uint8_t v);
    void writeBoolean(bool v) { writeByte(v ? 1 : 0); }
    void writeShort(int16_t v);
    void writeInt(int32_t v);
    void writeUInt(uint32_t v) { writeInt(static_cast<int32_t>(v)); }
    void writeFloat(float v);
    void writeDouble(double v);
    void writeNum(uint32_t v);
    // One flag bit, most significant first; the rest of the byte is written as 0 when a
    // byte-aligned field follows.
    void writeBit(bool v);
    void writeString(const std::string& s);
    void writeIntArray(const std::vector<int32_t>& v);
    void writeFloatArray(const std::vector<float>& v);
    void writeDoubleArray(const std::vector<double>& v);
    void writeRaw(const std::vector<uint8_t>& raw);

    // The bytes of the variable-length number (1 to 4 bytes, up to 2^28 - 1).
    static std::vector<uint8_t> encodeNum(uint32_t v);

    // ---- objects; each returns its record number (post-order), back-references -1
    int writeNull(int tag = format::TAG_NULL);
    int writeStringObject(const std::string& s);
    int writeId(int tag, const std::string& name);
    int writeParamId(const std::string& name) { return writeId(format::TAG_PARAM_ID, name); }
    int writeBaseDataId(const std::string& name) { return writeId(format::TAG_BASE_DATA_ID, name); }
    int writeDrawDataId(const std::string& name) { return writeId(format::TAG_DRAW_DATA_ID, name); }
    int writePartsDataId(const std::string& name) { return writeId(format::TAG_PARTS_DATA_ID, name); }
    int writeBackReference(int32_t index);
    int writeIntArrayObject(const std::vector<int32_t>& v);
    int writeFloatArrayObject(const std::vector<float>& v);
    int writeDoubleArrayObject(const std::vector<double>& v);

    // A container or class object: the tag (and for vectors the count) now, the record
    // number when it ends, after everything written in between.
    void beginVector(uint32_t count);
    int endVector() { return endObject(); }
    void beginClass(int classNo);
    int endClass() { return endObject(); }
    void beginObject(int tag);
    int endObject();

    int recordCount() const { return records; }

private:
    void flushBits();

    std::vector<uint8_t> out;
    bool shareIds;
    int records = 0;
    int pendingBits = 0;
    uint8_t bitByte = 0;
    std::map<std::pair<int, std::string>, int> idRecords;
};

}  // namespace fixture
}  // namespace mesh2d
