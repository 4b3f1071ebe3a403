/*
 * Appends values to a byte buffer, most significant byte first, and numbers objects as they end.
 * Flag bits gather in a byte beside the buffer, and writes of whole bytes push it out first, so
 * bits and bytes keep their call order. Callers open an object, write its fields and nested
 * objects, then close it; the close hands out the record number that a later back-reference can
 * name.
 */
#include "StreamWriter.h"

#include <cstring>
#include <stdexcept>

namespace mesh2d {
namespace fixture {

void StreamWriter::flushBits() {
    if (pendingBits == 0) return;
    out.push_back(bitByte);
    pendingBits = 0;
    bitByte = 0;
}

void StreamWriter::writeBit(bool v) {
    // A full byte stays pending until the next write or bytes(), so a ninth bit opens a new byte.
    if (pendingBits == 8) flushBits();
    // With 3 bits pending the mask is 0x80 >> 3 = 0x10, the fourth bit from the top.
    if (v) bitByte |= static_cast<uint8_t>(0x80u >> pendingBits);
    ++pendingBits;
}

void StreamWriter::writeByte(uint8_t v) {
    flushBits();
    out.push_back(v);
}

void StreamWriter::writeShort(int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    writeByte(static_cast<uint8_t>(u >> 8));
    writeByte(static_cast<uint8_t>(u));
}

void StreamWriter::writeInt(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) writeByte(static_cast<uint8_t>(u >> shift));
}

void StreamWriter::writeFloat(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    writeUInt(u);
}

void StreamWriter::writeDouble(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int shift = 56; shift >= 0; shift -= 8) writeByte(static_cast<uint8_t>(u >> shift));
}

// Seven bits per byte, highest group first, with the top bit set on each byte but the last: 300
// gives the groups 2 and 44, so 0x82 0x2C. The loop runs once even for 0, which becomes a single 0
// byte.
std::vector<uint8_t> StreamWriter::encodeNum(uint32_t v) {
    if (v > format::kNumMax) throw std::out_of_range("num above 2^28 - 1");
    std::vector<uint8_t> groups;
    do {
        groups.insert(groups.begin(), static_cast<uint8_t>(v & 0x7F));
        v >>= 7;
    } while (v);
    for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
    return groups;
}

void StreamWriter::writeNum(uint32_t v) {
    for (uint8_t b : encodeNum(v)) writeByte(b);
}

void StreamWriter::writeString(const std::string& s) {
    writeNum(static_cast<uint32_t>(s.size()));
    for (char c : s) writeByte(static_cast<uint8_t>(c));
}

void StreamWriter::writeIntArray(const std::vector<int32_t>& v) {
    writeNum(static_cast<uint32_t>(v.size()));
    for (int32_t x : v) writeInt(x);
}

void StreamWriter::writeFloatArray(const std::vector<float>& v) {
    writeNum(static_cast<uint32_t>(v.size()));
    for (float x : v) writeFloat(x);
}

void StreamWriter::writeDoubleArray(const std::vector<double>& v) {
    writeNum(static_cast<uint32_t>(v.size()));
    for (double x : v) writeDouble(x);
}

void StreamWriter::writeRaw(const std::vector<uint8_t>& raw) {
    flushBits();
    out.insert(out.end(), raw.begin(), raw.end());
}

void StreamWriter::beginObject(int tag) { writeNum(static_cast<uint32_t>(tag)); }

// Counting at the end puts nested objects before their container: in a new stream, a vector of two
// strings gets 2 after their 0 and 1.
int StreamWriter::endObject() { return records++; }

int StreamWriter::writeNull(int tag) {
    beginObject(tag);
    return endObject();
}

int StreamWriter::writeStringObject(const std::string& s) {
    beginObject(format::TAG_STRING);
    writeString(s);
    return endObject();
}

int StreamWriter::writeId(int tag, const std::string& name) {
    // The tag is part of the key, so one name under two tags makes two records.
    const auto key = std::make_pair(tag, name);
    if (shareIds) {
        auto it = idRecords.find(key);
        if (it != idRecords.end()) return writeBackReference(it->second);
    }
    beginObject(tag);
    writeString(name);
    const int record = endObject();
    idRecords.emplace(key, record);
    return record;
}

// Skips endObject, so a back-reference leaves the record count as it was.
int StreamWriter::writeBackReference(int32_t index) {
    beginObject(format::TAG_BACK_REFERENCE);
    writeInt(index);
    return -1;
}

int StreamWriter::writeIntArrayObject(const std::vector<int32_t>& v) {
    beginObject(format::TAG_INT_ARRAY);
    writeIntArray(v);
    return endObject();
}

int StreamWriter::writeFloatArrayObject(const std::vector<float>& v) {
    beginObject(format::TAG_FLOAT_ARRAY);
    writeFloatArray(v);
    return endObject();
}

int StreamWriter::writeDoubleArrayObject(const std::vector<double>& v) {
    beginObject(format::TAG_DOUBLE_ARRAY);
    writeDoubleArray(v);
    return endObject();
}

void StreamWriter::beginVector(uint32_t count) {
    beginObject(format::TAG_VECTOR);
    writeNum(count);
}

void StreamWriter::beginClass(int classNo) { beginObject(classNo); }

}  // namespace fixture
}  // namespace mesh2d
