// The object stream: the num encoding, the field kinds, every tag with its result and
// the bytes it takes, back-references in post-order, and range errors at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ModelWriter.h"
#include "StreamWriter.h"
#include "deformer/BDAffine.h"
#include "deformer/BDBoxGrid.h"
#include "draw/DDTexture.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "model/AvatarPartsItem.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "param/ParamDefSet.h"
#include "param/PivotManager.h"
#include "support/Runtime.h"
#include "type/LDAffineTransform.h"
#include "type/LDTypes.h"

using namespace mesh2d;
using namespace mesh2d::format;
using fixture::StreamWriter;
using testsupport::LogCapture;

namespace {

// A holder for what a test reads; released with the test.
struct Scratch {
    // Must stay above param, which takes its address: members are built in the order declared and
    // destroyed in reverse, so the holder exists before param and outlives it.
    MemoryHolderFixed holder{LDAllocator::MAIN, "stream-test", 1024};
    MemoryParam param{&holder, nullptr};
};

// Copies each message into a std::string, so a test can search or print the errors without working
// on the buffer's own LDVector.
std::vector<std::string> errorsOf(BReader& r) {
    std::vector<std::string> out;
    LDVector<LDString>* errors = r.getBuffer().getErrors();
    for (int i = 0; i < errors->size(); ++i) out.push_back((*errors)[i].c_str());
    return out;
}

// Matches a part of the message, so a caller need not know the "[position] " that stands before
// the text. Tests that care about the position compare the whole message instead.
bool hasError(BReader& r, const std::string& text) {
    for (const std::string& e : errorsOf(r)) {
        if (e.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- num

TEST(StreamNum, EncodesAndDecodesBothWays) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // A num holds seven bits per byte, highest group first, and every byte but the last has its
    // top bit set. 300 is 2 * 128 + 44, which gives 0x82 and 0x2C. The rows sit on both sides of
    // each change in length: 127 and 128, 16383 and 16384, 2^21 - 1 and 2^21. Four bytes carry 28
    // bits, so kNumMax is the longest form with all bits set.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {300, {0x82, 0x2C}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {1u << 21, {0x81, 0x80, 0x80, 0x00}},
        {(1u << 21) - 1, {0xFF, 0xFF, 0x7F}},
        {kNumMax, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StreamWriter::encodeNum(c.value), c.bytes);
        std::vector<uint8_t> data = c.bytes;
        // With a byte to spare, a reader that took one too many would not fail but would stop at
        // the wrong position, which the position check below catches.
        data.push_back(0x55);  // the next field
        ByteBuffer buf(data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(buf.readNum(), static_cast<int>(c.value));
        EXPECT_EQ(buf.getPosition(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(buf.getErrorCount(), 0);
    }
    // One more than the maximum would need a fifth byte, so the writer throws rather than produce
    // bytes that the reader rejects.
    EXPECT_THROW(StreamWriter::encodeNum(kNumMax + 1), std::out_of_range);
}

TEST(StreamNum, AFourthContinuedByteIsAnError) {
    // The fourth byte still has its top bit set and so announces a fifth. The reader takes four
    // bytes, gives 0 and leaves 0x01 unread; the error carries position 4, the place reached when
    // it was found.
    const uint8_t data[] = {0x81, 0x80, 0x80, 0x80, 0x01};
    ByteBuffer buf(data, sizeof data);
    EXPECT_EQ(buf.readNum(), 0);
    EXPECT_EQ(buf.getPosition(), 4);
    ASSERT_EQ(buf.getErrors()->size(), 1);
    EXPECT_STREQ((*buf.getErrors())[0].c_str(), "[4] readNum error");
}

// ---------------------------------------------------------------- field kinds

TEST(StreamFields, BigEndianValuesRoundTrip) {
    // The fields carry no type or name in the data, so the reads below must follow exactly this
    // order. A boolean is one byte: the plain 0 written after writeBoolean(true) is read back as
    // false.
    StreamWriter w;
    w.writeByte(0xFE);
    w.writeBoolean(true);
    w.writeByte(0);
    w.writeShort(-2);
    w.writeInt(-123456789);
    w.writeFloat(-1.25f);
    w.writeDouble(3.141592653589793);
    w.writeString("name");
    // 70000 does not fit in 16 bits and -2 needs its sign, so both show that the elements keep
    // their full 32 bits.
    w.writeIntArray({1, -2, 70000});
    w.writeFloatArray({0.5f, -8});
    w.writeDoubleArray({1e300});
    // Written last so that its four bytes are the tail of the data and can be compared directly,
    // without going through the reader.
    w.writeUInt(0x01020304u);
    std::vector<uint8_t> data = w.bytes();
    // big-endian on the wire
    EXPECT_EQ(std::vector<uint8_t>(data.end() - 4, data.end()), (std::vector<uint8_t>{1, 2, 3, 4}));

    Scratch s;
    ByteBuffer buf(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(buf.readByte(), 0xFE);
    EXPECT_TRUE(buf.readBoolean());
    EXPECT_FALSE(buf.readBoolean());
    EXPECT_EQ(buf.readShort(), -2);
    EXPECT_EQ(buf.readInt(), -123456789);
    // Exact comparison is right here: the same bits are written and read, with no arithmetic in
    // between that could round.
    EXPECT_EQ(buf.readFloat(), -1.25f);
    EXPECT_EQ(buf.readDouble(), 3.141592653589793);
    LDString* name = buf.readString(&s.param);
    EXPECT_STREQ(name->c_str(), "name");
    int n = 0;
    int* ints = buf.readArrayInt(&s.param, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(ints[2], 70000);
    LDVector<float>* floats = buf.readArrayFloatAsVector(&s.param);
    ASSERT_EQ(floats->size(), 2);
    EXPECT_EQ((*floats)[1], -8.0f);
    double* doubles = buf.readArrayDouble(&s.param, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(doubles[0], 1e300);
    // Reads what writeUInt wrote. Both use the same four bytes, and the value is below 2^31, so
    // the signed result is equal.
    EXPECT_EQ(buf.readInt(), 0x01020304);
    EXPECT_TRUE(buf.isAtEnd());
    EXPECT_EQ(buf.getErrorCount(), 0);
}

TEST(StreamFields, IntArraysAsUnsignedShortsKeepTheLowBits) {
    StreamWriter w;
    // Each element takes four bytes in the data and only its low 16 bits are kept: 0x12345 becomes
    // 0x2345 and -1 becomes 0xFFFF.
    w.writeIntArray({0x12345, -1, 7});
    std::vector<uint8_t> data = w.bytes();
    Scratch s;
    ByteBuffer buf(data.data(), static_cast<int>(data.size()));
    int n = 0;
    unsigned short* u = buf.readArrayIntAsUShort(&s.param, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(u[0], 0x2345);
    EXPECT_EQ(u[1], 0xFFFF);
    EXPECT_EQ(u[2], 7);
}

TEST(StreamFields, BitsComeMostSignificantFirstAndAnAlignedReadDropsTheRest) {
    StreamWriter w;
    w.writeBit(true);
    w.writeBit(false);
    w.writeBit(true);
    w.writeInt(42);
    for (int i = 0; i < 9; ++i) w.writeBit(i % 2 == 0);
    std::vector<uint8_t> data = w.bytes();
    // Three bits take one byte, the int needs four whole bytes, and nine bits take two. The int
    // never shares a byte with bits, which is why it starts at index 1 and the second run of bits
    // at index 5.
    ASSERT_EQ(data.size(), 1u + 4 + 2);
    // The bits 1, 0, 1 fill the byte from the top: 1010 0000. The nine alternating bits give 1010
    // 1010 in data[5], and the ninth, a 1, opens data[6] as 1000 0000.
    EXPECT_EQ(data[0], 0xA0);  // the unused bits are 0
    EXPECT_EQ(data[5], 0xAA);
    EXPECT_EQ(data[6], 0x80);

    BReader r(data.data(), static_cast<int>(data.size()));
    EXPECT_TRUE(r.readBit());
    EXPECT_FALSE(r.readBit());
    EXPECT_EQ(r.readInt(), 42);  // drops the third bit
    // Bit reading starts afresh on a new byte after the int. If the leftover of the first byte
    // were still in use, the first value here would be the unread third bit and all later ones
    // would be shifted.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.readBit(), i % 2 == 0) << i;
    EXPECT_EQ(r.getBuffer().getErrorCount(), 0);
    // Nine bits leave seven unused zero bits in the last byte, so seven of these eight reads can
    // still be served from it. The eighth needs a new byte and causes the range error checked
    // below, while still giving false.
    EXPECT_FALSE(r.readBit());  // past the last byte
    EXPECT_FALSE(r.readBit());
    EXPECT_FALSE(r.readBit());
    EXPECT_FALSE(r.readBit());
    EXPECT_FALSE(r.readBit());
    EXPECT_FALSE(r.readBit());
    EXPECT_FALSE(r.readBit());
    EXPECT_FALSE(r.readBit());
    EXPECT_TRUE(hasError(r, "range error"));
}

// ---------------------------------------------------------------- tags

namespace {

// One row of the table: write puts a single object into an empty stream, flags goes to readObject
// unchanged, and check looks at what came back.
struct TagCase {
    const char* name;
    std::function<void(StreamWriter&)> write;
    int flags;
    std::function<void(LDObject*)> check;  // null: the result must be null
};

// Casts and records a failure when the class is wrong. It uses EXPECT_NE because the fatal ASSERT
// macros return without a value and so do not compile in a function that returns one.
template <class T>
T* as(LDObject* o) {
    T* t = dynamic_cast<T*>(o);
    EXPECT_NE(t, nullptr) << "result of the wrong class";
    return t;
}

}  // namespace

TEST(StreamTags, EachTagGivesItsResultAndTakesItsBytes) {
    std::vector<TagCase> cases = {
        {"string", [](StreamWriter& w) { w.writeStringObject("héllo"); }, 0,
         [](LDObject* o) { EXPECT_STREQ(as<LDString>(o)->c_str(), "héllo"); }},
        {"color", [](StreamWriter& w) { w.beginObject(TAG_COLOR); w.writeInt(0x11223344); w.endObject(); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<LDColor>(o)->color, 0x11223344); }},
        {"rectf of doubles",
         [](StreamWriter& w) { w.beginObject(TAG_RECTF_DOUBLE); for (double v : {1.5, 2.5, 3.5, -4.5}) w.writeDouble(v); w.endObject(); }, 0,
         [](LDObject* o) { LDRectF* r = as<LDRectF>(o); EXPECT_EQ(r->x, 1.5f); EXPECT_EQ(r->height, -4.5f); }},
        {"rectf of floats",
         [](StreamWriter& w) { w.beginObject(TAG_RECTF_FLOAT); for (float v : {1.f, 2.f, 3.f, 4.f}) w.writeFloat(v); w.endObject(); }, 0,
         [](LDObject* o) { LDRectF* r = as<LDRectF>(o); EXPECT_EQ(r->y, 2.f); EXPECT_EQ(r->width, 3.f); }},
        {"pointf of doubles", [](StreamWriter& w) { w.beginObject(TAG_POINTF_DOUBLE); w.writeDouble(0.25); w.writeDouble(-8); w.endObject(); }, 0,
         [](LDObject* o) { LDPointF* p = as<LDPointF>(o); EXPECT_EQ(p->x, 0.25f); EXPECT_EQ(p->y, -8.f); }},
        {"pointf of floats", [](StreamWriter& w) { w.beginObject(TAG_POINTF_FLOAT); w.writeFloat(7); w.writeFloat(9); w.endObject(); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<LDPointF>(o)->y, 9.f); }},
        {"vector", [](StreamWriter& w) { w.beginVector(2); w.writeStringObject("a"); w.writeNull(); w.endVector(); }, 0,
         [](LDObject* o) {
             // A null element keeps its place, so the size is 2 and not 1.
             LDVector<LDObject*>* v = as<LDVector<LDObject*>>(o);
             ASSERT_EQ(v->size(), 2);
             EXPECT_STREQ(as<LDString>((*v)[0])->c_str(), "a");
             EXPECT_EQ((*v)[1], nullptr);
         }},
        {"empty vector", [](StreamWriter& w) { w.beginVector(0); w.endVector(); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<LDVector<LDObject*>>(o)->size(), 0); }},
        {"affine",
         [](StreamWriter& w) { w.beginObject(TAG_AFFINE); for (double v : {2.0, 0.0, 0.0, 3.0, 4.0, 5.0}) w.writeDouble(v); w.endObject(); }, 0,
         [](LDObject* o) {
             // The doubles are narrowed to floats on reading. The first and fourth land in m00 and
             // m11, the last two in m02 and m12.
             LDAffineTransform* t = as<LDAffineTransform>(o);
             EXPECT_EQ(t->m00, 2.f); EXPECT_EQ(t->m11, 3.f); EXPECT_EQ(t->m02, 4.f); EXPECT_EQ(t->m12, 5.f);
             EXPECT_EQ(t->getMode(), 3);
         }},
        {"rect", [](StreamWriter& w) { w.beginObject(TAG_RECT); for (int v : {1, -2, 3, 4}) w.writeInt(v); w.endObject(); }, 0,
         [](LDObject* o) { LDRect* r = as<LDRect>(o); EXPECT_EQ(r->y, -2); EXPECT_EQ(r->height, 4); }},
        {"point", [](StreamWriter& w) { w.beginObject(TAG_POINT); w.writeInt(-5); w.writeInt(6); w.endObject(); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<LDPoint>(o)->x, -5); }},
        {"nested array depth 1",
         [](StreamWriter& w) { w.beginObject(TAG_NESTED_ARRAY); w.writeNum(1); w.writeNum(1); w.writeNum(2); w.writeStringObject("x"); w.writeNull(); w.endObject(); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<LDVector<LDObject*>>(o)->size(), 2); }},
        {"nested array depth 2 of objects",
         [](StreamWriter& w) {
             // After the tag come the depth 2, a 1 for elements that are objects, and the outer
             // count 2. Each inner array then has its own count: 1 followed by the string, and 0
             // followed by nothing.
             w.beginObject(TAG_NESTED_ARRAY); w.writeNum(2); w.writeNum(1);
             w.writeNum(2); w.writeNum(1); w.writeStringObject("x"); w.writeNum(0);
             w.endObject();
         }, 0,
         [](LDObject* o) {
             // An inner array with count 0 becomes an empty vector, not null, so the outer vector
             // can be walked without a null check for it.
             LDVector<LDObject*>* v = as<LDVector<LDObject*>>(o);
             ASSERT_EQ(v->size(), 2);
             EXPECT_EQ(as<LDVector<LDObject*>>((*v)[0])->size(), 1);
             EXPECT_EQ(as<LDVector<LDObject*>>((*v)[1])->size(), 0);
         }},
        {"nested array depth 2 of primitives reads only the outer count",
         [](StreamWriter& w) { w.beginObject(TAG_NESTED_ARRAY); w.writeNum(2); w.writeNum(5); w.writeNum(3); w.endObject(); }, 0, nullptr},
        {"int array", [](StreamWriter& w) { w.writeIntArrayObject({1, 2, 3}); }, 0,
         [](LDObject* o) { LDVector<int>* v = as<LDVector<int>>(o); ASSERT_EQ(v->size(), 3); EXPECT_EQ((*v)[2], 3); }},
        {"int array as unsigned shorts", [](StreamWriter& w) { w.writeIntArrayObject({65536 + 9, 4}); }, kReadFlagIntArrayAsUShort,
         [](LDObject* o) { LDVector<unsigned short>* v = as<LDVector<unsigned short>>(o); ASSERT_EQ(v->size(), 2); EXPECT_EQ((*v)[0], 9); }},
        {"double array", [](StreamWriter& w) { w.writeDoubleArrayObject({0.5, 1e-300}); }, 0,
         [](LDObject* o) { LDVector<double>* v = as<LDVector<double>>(o); ASSERT_EQ(v->size(), 2); EXPECT_EQ((*v)[1], 1e-300); }},
        {"float array", [](StreamWriter& w) { w.writeFloatArrayObject({-1, 0, 1}); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<LDVector<float>>(o)->size(), 3); }},
        {"draw data id", [](StreamWriter& w) { w.writeDrawDataId("D_MOUTH"); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<DrawDataID>(o), DrawDataID::getID(LDString("D_MOUTH"))); }},
        {"base data id", [](StreamWriter& w) { w.writeBaseDataId("B_HEAD"); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<BaseDataID>(o), BaseDataID::getID(LDString("B_HEAD"))); }},
        {"param id", [](StreamWriter& w) { w.writeParamId("PARAM_X"); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<ParamID>(o), ParamID::getID("PARAM_X")); }},
        {"parts data id", [](StreamWriter& w) { w.writePartsDataId("PARTS_01"); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<PartsDataID>(o), PartsDataID::getID(LDString("PARTS_01"))); }},
        {"parameter definition", [](StreamWriter& w) { fixture::writeParamDefFloat(w, {"P", -30, 30, 5}); }, 0,
         [](LDObject* o) {
             // The values are written in the order minimum, maximum, default. All three differ
             // here, so a swap of two fields would show.
             ParamDefFloat* d = as<ParamDefFloat>(o);
             EXPECT_EQ(d->getMinValue(), -30.f); EXPECT_EQ(d->getMaxValue(), 30.f); EXPECT_EQ(d->getDefaultValue(), 5.f);
             EXPECT_EQ(d->getParamID(), ParamID::getID("P"));
         }},
        {"parameter definition set", [](StreamWriter& w) { fixture::writeParamDefSet(w, {{"A", 0, 1, 0}, {"B", 0, 2, 1}}); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<ParamDefSet>(o)->getParamDefFloatList()->size(), 2); }},
        {"param pivots", [](StreamWriter& w) { fixture::writeParamPivots(w, {"A", {-1, 0, 1}}); }, 0,
         [](LDObject* o) { ParamPivots* p = as<ParamPivots>(o); EXPECT_EQ(p->getPivotCount(), 3); EXPECT_EQ(p->getPivotValues()[0], -1.f); }},
        {"pivot manager", [](StreamWriter& w) { fixture::writePivotManager(w, {{{"A", {0, 1}}, {"B", {0}}}}); }, 0,
         [](LDObject* o) { EXPECT_EQ(as<PivotManager>(o)->getParamPivotTable()->size(), 2); }},
        {"parts data", [](StreamWriter& w) { fixture::writePartsData(w, {"PARTS", false, true, {}, {}}, 10); }, 0,
         [](LDObject* o) { PartsData* p = as<PartsData>(o); EXPECT_FALSE(p->isVisible()); EXPECT_TRUE(p->getUnusedFlag()); }},
    };
    // Each of these tags gives null, takes no bytes beyond the tag itself and records no error.
    // The position check below proves that nothing after the tag is read.
    for (int tag : {0, 2, 3, 4, 5, 6, 7, 8, 9, 16, 18, 19, 20, 24, 28, 40, 47, 48, 49, 64, 71, 130, 132, 135, 138, 141, 143, 149}) {
        // tag is captured by value because the function runs only in the loop further down, when
        // this loop variable no longer exists.
        cases.push_back({"null tag", [tag](StreamWriter& w) { w.writeNull(tag); }, 0, nullptr});
    }

    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter w;
        c.write(w);
        // Taken before the extra byte is appended, so it is the exact length of the object and the
        // position the reader must stop at.
        const int written = static_cast<int>(w.bytes().size());
        std::vector<uint8_t> data = w.bytes();
        data.push_back(0x77);  // whatever follows is not read
        Scratch s;
        BReader r(data.data(), static_cast<int>(data.size()));
        // A fresh reader and holder for each row keep the records, errors and position of one row
        // out of the next.
        LDObject* o = r.readObject(&s.param, -1, c.flags);
        EXPECT_EQ(r.getBuffer().getPosition(), written);
        EXPECT_TRUE(errorsOf(r).empty()) << (errorsOf(r).empty() ? "" : errorsOf(r)[0]);
        if (c.check) {
            ASSERT_NE(o, nullptr);
            c.check(o);
        } else {
            EXPECT_EQ(o, nullptr);
        }
        // The result, null included, is the last record.
        ASSERT_GT(r.getLoadedObjectCount(), 0);
        // Contents are recorded before the object that holds them. For the vector of "a" and null
        // the records are the string, the null and then the vector, so the last one is always what
        // readObject returned.
        EXPECT_EQ(r.getLoadedObject(r.getLoadedObjectCount() - 1), o);
    }
}

TEST(StreamTags, TheClassTableCreatesOnlyItsClasses) {
    Scratch s;
    struct Case {
        int classNo;
        // The check uses dynamic_cast, so it also accepts a class derived from the expected one.
        std::function<bool(ISerializableV2*)> isRightClass;
    };
    const Case known[] = {
        {CLASS_PIVOT_MANAGER, [](ISerializableV2* o) { return dynamic_cast<PivotManager*>(o) != nullptr; }},
        {CLASS_PARAM_PIVOTS, [](ISerializableV2* o) { return dynamic_cast<ParamPivots*>(o) != nullptr; }},
        {CLASS_PARAM_DEF_FLOAT, [](ISerializableV2* o) { return dynamic_cast<ParamDefFloat*>(o) != nullptr; }},
        {CLASS_PARTS_DATA, [](ISerializableV2* o) { return dynamic_cast<PartsData*>(o) != nullptr; }},
        {CLASS_MODEL_IMPL, [](ISerializableV2* o) { return dynamic_cast<ModelImpl*>(o) != nullptr; }},
        {CLASS_PARAM_DEF_SET, [](ISerializableV2* o) { return dynamic_cast<ParamDefSet*>(o) != nullptr; }},
        {CLASS_BD_BOX_GRID, [](ISerializableV2* o) { return dynamic_cast<BDBoxGrid*>(o) != nullptr; }},
        {CLASS_BD_AFFINE, [](ISerializableV2* o) { return dynamic_cast<BDAffine*>(o) != nullptr; }},
        {CLASS_AFFINE_ENT, [](ISerializableV2* o) { return dynamic_cast<AffineEnt*>(o) != nullptr; }},
        {CLASS_DD_TEXTURE, [](ISerializableV2* o) { return dynamic_cast<DDTexture*>(o) != nullptr; }},
        {CLASS_AVATAR_PARTS_ITEM, [](ISerializableV2* o) { return dynamic_cast<AvatarPartsItem*>(o) != nullptr; }},
    };
    for (const Case& c : known) {
        ISerializableV2* o = FileFormat2::newInstance(&s.param, c.classNo);
        ASSERT_NE(o, nullptr) << c.classNo;
        EXPECT_TRUE(c.isRightClass(o)) << c.classNo;
        // The test owns what newInstance returns and deletes it through the interface pointer.
        delete o;
    }
    // Every number from 40 to 149 without a row above must give null. A class added to newInstance
    // in this range therefore needs its row in known, or this loop fails on its number.
    for (int n = 40; n < 150; ++n) {
        bool isKnown = false;
        for (const Case& c : known) isKnown |= c.classNo == n;
        if (isKnown) continue;
        EXPECT_EQ(FileFormat2::newInstance(&s.param, n), nullptr) << n;
    }
}

// ---------------------------------------------------------------- back-references

TEST(StreamBackReferences, RecordsArePostOrderAndOnlyIdentifiersMayBeNamed) {
    StreamWriter w(false);
    // An object gets its index when it is finished, not when it is begun: "A" is 0, "B" 1, the
    // inner vector 2, "C" 3, the null 4 and the outer vector 5. The write calls return the index
    // that the reader will give the same object, and the expectations here tie the two sides
    // together.
    w.beginVector(4);
    EXPECT_EQ(w.writeParamId("A"), 0);
    w.beginVector(1);
    EXPECT_EQ(w.writeParamId("B"), 1);
    EXPECT_EQ(w.endVector(), 2);
    EXPECT_EQ(w.writeStringObject("C"), 3);
    w.writeNull();
    EXPECT_EQ(w.endVector(), 5);
    // First the two identifiers, then the string 3 and the inner vector 2, then the null 4 and the
    // outer vector 5. The last three, 6, -1 and 1000, name no record, as only 0 to 5 exist.
    for (int index : {0, 1, 3, 2, 4, 5, 6, -1, 1000}) w.writeBackReference(index);
    std::vector<uint8_t> data = w.bytes();

    Scratch s;
    BReader r(data.data(), static_cast<int>(data.size()));
    LDVector<LDObject*>* outer = dynamic_cast<LDVector<LDObject*>*>(r.readObject(&s.param));
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(r.getLoadedObjectCount(), 6);
    // Records hold the very pointers that sit in the result, not copies, so these checks compare
    // addresses.
    EXPECT_EQ(r.getLoadedObject(0), ParamID::getID("A"));
    EXPECT_EQ(r.getLoadedObject(1), ParamID::getID("B"));
    EXPECT_EQ(r.getLoadedObject(2), (*outer)[1]);
    EXPECT_EQ(r.getLoadedObject(3), (*outer)[2]);
    EXPECT_EQ(r.getLoadedObject(4), nullptr);
    EXPECT_EQ(r.getLoadedObject(5), outer);

    // An identifier is the shared instance that getID gives for the name, so it may be handed out
    // again without gaining a second owner.
    EXPECT_EQ(r.readObject(&s.param), ParamID::getID("A"));
    EXPECT_EQ(r.readObject(&s.param), ParamID::getID("B"));
    // The string, the inner vector and the outer vector have their owner already.
    EXPECT_EQ(r.readObject(&s.param), nullptr);
    EXPECT_EQ(r.readObject(&s.param), nullptr);
    EXPECT_TRUE(hasError(r, "back-reference to an owned object"));
    // These are the references to 4, 5, 6, -1 and 1000. Each gives null but still takes its own
    // bytes, which is why the stream ends exactly at the end below.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.readObject(&s.param), nullptr);
    // Back-references are not recorded themselves.
    EXPECT_EQ(r.getLoadedObjectCount(), 6);
    EXPECT_TRUE(r.getBuffer().isAtEnd());
}

TEST(StreamBackReferences, IndexZeroIsTheInnermostFirstFinishedObject) {
    fixture::ModelDesc model;
    model.params = {{"PARAM_FIRST", 0, 1, 0}};
    model.parts = {{"PARTS_A", true, false, {}, {}}};
    // Without the header and the end mark the data is just the model object, so the back-reference
    // appended below is the next thing to read.
    model.header = false;
    model.endMark = false;
    std::vector<uint8_t> data = fixture::writeModelFile(model);
    fixture::StreamWriter tail;
    tail.writeBackReference(0);
    // Both iterators must belong to the same vector, so this line needs bytes() to return a
    // reference and not a copy.
    data.insert(data.end(), tail.bytes().begin(), tail.bytes().end());

    BReader r(data.data(), static_cast<int>(data.size()));
    ModelImpl* m = ModelImpl::readFrom(r);
    ASSERT_NE(m, nullptr);
    // Reading goes down from the model to the first parameter's identifier before any object is
    // complete, so that identifier is record 0 and the model, finished last, is the final record.
    EXPECT_EQ(r.getLoadedObject(0), ParamID::getID("PARAM_FIRST"));
    EXPECT_EQ(r.getLoadedObject(r.getLoadedObjectCount() - 1), m);
    Scratch s;
    // The reader keeps its records after readFrom returns, so a later read on the same reader can
    // still refer to them.
    EXPECT_EQ(r.readObject(&s.param), ParamID::getID("PARAM_FIRST"));
    // readFrom hands the model to the caller, who must delete it.
    delete m;
}

TEST(StreamBackReferences, TheWriterSharesRepeatedIdentifiers) {
    fixture::ModelDesc model;
    model.params = {{"SAME", 0, 1, 0}, {"SAME", 0, 2, 0}, {"OTHER", 0, 1, 0}};
    model.header = false;
    model.endMark = false;
    // With sharing on, the second "SAME" is written as a back-reference; with it off, the name is
    // written again. The model must come out the same in both cases.
    for (bool share : {true, false}) {
        model.shareIds = share;
        std::vector<uint8_t> data = fixture::writeModelFile(model);
        BReader r(data.data(), static_cast<int>(data.size()));
        ModelImpl* m = ModelImpl::readFrom(r);
        ASSERT_NE(m, nullptr);
        LDVector<ParamDefFloat*>* defs = m->getParamDefSet()->getParamDefFloatList();
        ASSERT_EQ(defs->size(), 3);
        // Compares pointers: equal names give one identifier object, whether it came through a
        // back-reference or through its name.
        EXPECT_EQ((*defs)[0]->getParamID(), (*defs)[1]->getParamID());
        EXPECT_NE((*defs)[0]->getParamID(), (*defs)[2]->getParamID());
        // Only the identifier is shared. The second definition keeps its own maximum of 2, where
        // the first has 1.
        EXPECT_EQ((*defs)[1]->getMaxValue(), 2.f);
        EXPECT_TRUE(errorsOf(r).empty());
        delete m;
    }
}

// ---------------------------------------------------------------- errors

TEST(StreamErrors, ReadsPastTheEndRecordARangeErrorAndGiveZero) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::function<bool(ByteBuffer&, MemoryParam*)> read;  // true when the result is 0 or empty
        // Where the failing part begins, not where the field begins. Fixed-size values fail at 0,
        // before any byte is taken. Strings and arrays have read their count by then: 5 takes one
        // byte, giving 1, and 0x81 0x00 (128) takes two, giving 2.
        int errorPosition;
    };
    // The array rows fall just short: two ints need 8 bytes and 5 are left, two floats need 8 and
    // 4 are left, one double needs 8 and 7 are left. An array cut in its elements comes back
    // empty, even if its first elements are whole.
    const std::vector<Case> cases = {
        {"float 3 bytes before the end", {1, 2, 3}, [](ByteBuffer& b, MemoryParam*) { return b.readFloat() == 0; }, 0},
        {"int", {9, 9}, [](ByteBuffer& b, MemoryParam*) { return b.readInt() == 0; }, 0},
        {"double", {1, 2, 3, 4, 5, 6, 7}, [](ByteBuffer& b, MemoryParam*) { return b.readDouble() == 0; }, 0},
        {"long", {1}, [](ByteBuffer& b, MemoryParam*) { return b.readLong() == 0; }, 0},
        {"short", {1}, [](ByteBuffer& b, MemoryParam*) { return b.readShort() == 0; }, 0},
        {"byte at the end", {}, [](ByteBuffer& b, MemoryParam*) { return b.readByte() == 0; }, 0},
        {"num cut short", {0x81}, [](ByteBuffer& b, MemoryParam*) { return b.readNum() == 0; }, 1},
        {"string longer than the data", {5, 'a', 'b'},
         [](ByteBuffer& b, MemoryParam* p) { return b.readString(p)->length() == 0; }, 1},
        {"string view longer than the data", {0x81, 0x00, 'a'}, [](ByteBuffer& b, MemoryParam*) { return b.readStringAsRef().length == 0; }, 2},
        {"int array longer than the data", {2, 0, 0, 0, 1, 0},
         [](ByteBuffer& b, MemoryParam* p) { int n = -1; return b.readArrayInt(p, &n) == nullptr && n == 0; }, 1},
        {"float vector longer than the data", {2, 0, 0, 0, 1},
         [](ByteBuffer& b, MemoryParam* p) { return b.readArrayFloatAsVector(p)->size() == 0; }, 1},
        {"double array longer than the data", {1, 0, 0, 0, 0, 0, 0, 0},
         [](ByteBuffer& b, MemoryParam* p) { int n = -1; return b.readArrayDouble(p, &n) == nullptr && n == 0; }, 1},
        {"skip past the end", {1, 2}, [](ByteBuffer& b, MemoryParam*) { b.skip(3); return true; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        ByteBuffer buf(c.data.data(), static_cast<int>(c.data.size()));
        EXPECT_TRUE(c.read(buf, &s.param));
        ASSERT_GE(buf.getErrors()->size(), 1);
        // Only the first error is compared, since a read may record more than one.
        EXPECT_EQ(std::string((*buf.getErrors())[0].c_str()), "[" + std::to_string(c.errorPosition) + "] range error");
        // A range error moves the position to the end, even when unread bytes were left, as in the
        // int row with its two bytes. Later reads then cannot take those bytes for a field of
        // their own.
        EXPECT_TRUE(buf.isAtEnd());
        // Everything after the error fails at once without reading.
        EXPECT_EQ(buf.readInt(), 0);
    }
}

TEST(StreamErrors, ArrayCountsBeyondTwiceTheDataAreIllegal) {
    StreamWriter w;
    // The count 100 is far above twice the few bytes present, so it is refused as a count, with a
    // message of its own. The count 2 in the range error cases passes this check and fails only
    // when its elements are read.
    w.writeNum(100);
    w.writeInt(1);
    std::vector<uint8_t> data = w.bytes();
    Scratch s;
    ByteBuffer buf(data.data(), static_cast<int>(data.size()));
    // Starts at -1 so that the 0 checked below must have been set by the call.
    int n = -1;
    EXPECT_EQ(buf.readArrayInt(&s.param, &n), nullptr);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(buf.getErrors()->size(), 1);
    EXPECT_STREQ((*buf.getErrors())[0].c_str(), "[1] illegal size of array");
}

TEST(StreamErrors, TruncatedObjectsReadAsFarAsTheDataGoes) {
    struct Case {
        const char* name;
        std::function<void(StreamWriter&)> write;
        size_t cut;  // bytes dropped from the end
        std::function<void(LDObject*)> check;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"vector count above the remaining bytes", [](StreamWriter& w) { w.beginVector(50); w.writeNull(); }, 0,
         [](LDObject* o) { EXPECT_EQ(dynamic_cast<LDVector<LDObject*>*>(o)->size(), 0); }, "illegal size of array"},
        {"vector cut inside an element", [](StreamWriter& w) { w.beginVector(2); w.writeStringObject("abc"); w.writeStringObject("def"); }, 2,
         [](LDObject* o) {
             // The cut leaves one of the three letters of "def". The string was already begun, so
             // it keeps its place in the vector as an empty string, while "abc" before it is
             // intact.
             LDVector<LDObject*>* v = dynamic_cast<LDVector<LDObject*>*>(o);
             ASSERT_EQ(v->size(), 2);
             EXPECT_STREQ(dynamic_cast<LDString*>((*v)[0])->c_str(), "abc");
             EXPECT_EQ(dynamic_cast<LDString*>((*v)[1])->length(), 0);
         }, "range error"},
        {"parameter definition cut in its floats", [](StreamWriter& w) { fixture::writeParamDefFloat(w, {"P", 1, 2, 3}); }, 10,
         [](LDObject* o) {
             // The minimum comes first and is read whole. The default and the identifier lie
             // behind the cut and come out as 0 and null, so a partly read definition can have no
             // identifier.
             ParamDefFloat* d = dynamic_cast<ParamDefFloat*>(o);
             ASSERT_NE(d, nullptr);
             EXPECT_EQ(d->getMinValue(), 1.f);
             EXPECT_EQ(d->getDefaultValue(), 0.f);
             EXPECT_EQ(d->getParamID(), nullptr);
         }, "range error"},
        {"identifier name cut", [](StreamWriter& w) { w.writeParamId("LONGNAME"); }, 3,
         [](LDObject* o) { EXPECT_STREQ(dynamic_cast<ParamID*>(o)->c_str(), ""); }, "range error"},
        {"float array cut", [](StreamWriter& w) { w.writeFloatArrayObject({1, 2, 3}); }, 1,
         [](LDObject* o) { EXPECT_EQ(dynamic_cast<LDVector<float>*>(o)->size(), 0); }, "range error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter w;
        c.write(w);
        std::vector<uint8_t> data = w.bytes();
        // A cut of 0 leaves the data as written; in that row the count itself is wrong, 50
        // elements with far fewer bytes behind it.
        data.resize(data.size() - c.cut);
        Scratch s;
        BReader r(data.data(), static_cast<int>(data.size()));
        LDObject* o = r.readObject(&s.param);
        // A damaged object is still returned with what could be read. Callers have to look at the
        // error list to tell it from a complete one.
        ASSERT_NE(o, nullptr);
        c.check(o);
        EXPECT_TRUE(hasError(r, c.error));
        EXPECT_TRUE(r.getBuffer().isAtEnd());
    }
}

TEST(StreamErrors, NestingBeyondTheLimitStopsTheRead) {
    StreamWriter w;
    // Each vector holds the next one, so reading goes one level deeper per step. Without a limit,
    // the data alone would decide how much of the call stack is used.
    for (int i = 0; i < 500; ++i) w.beginVector(1);
    w.writeNull();
    std::vector<uint8_t> data = w.bytes();
    Scratch s;
    BReader r(data.data(), static_cast<int>(data.size()));
    LDObject* o = r.readObject(&s.param);
    EXPECT_NE(o, nullptr);
    EXPECT_TRUE(hasError(r, "nesting too deep"));
    // The error also ends the stream, so the levels still open find nothing more to read and
    // finish at once.
    EXPECT_TRUE(r.getBuffer().isAtEnd());

    StreamWriter nested;
    nested.beginObject(TAG_NESTED_ARRAY);
    // Here the depth is a single number inside one object, not a chain of nested objects, so the
    // limit has to cover this path as well. The thousand counts of 1 would let the reader go down
    // a level each time.
    nested.writeNum(100000);
    nested.writeNum(1);
    for (int i = 0; i < 1000; ++i) nested.writeNum(1);
    std::vector<uint8_t> deep = nested.bytes();
    BReader r2(deep.data(), static_cast<int>(deep.size()));
    r2.readObject(&s.param);
    EXPECT_TRUE(hasError(r2, "nesting too deep"));
}

TEST(StreamErrors, ObjectsOfTheWrongClassForAFieldAreDropped) {
    // A parameter definition whose identifier is a string, and a pivot entry whose pivot
    // values are an int array.
    StreamWriter w;
    w.beginClass(CLASS_PARAM_DEF_FLOAT);
    w.writeFloat(0);
    w.writeFloat(1);
    w.writeFloat(0);
    w.writeStringObject("not an id");
    w.endClass();
    w.beginClass(CLASS_PARAM_PIVOTS);
    w.writeParamId("P");
    w.writeInt(2);
    w.writeIntArrayObject({1, 2});
    w.endClass();
    std::vector<uint8_t> data = w.bytes();
    Scratch s;
    BReader r(data.data(), static_cast<int>(data.size()));
    ParamDefFloat* def = r.readObjectAs<ParamDefFloat>(&s.param);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->getParamID(), nullptr);
    // The string was dropped from the definition but still read to its end, so this object starts
    // at the right byte.
    ParamPivots* pivots = r.readObjectAs<ParamPivots>(&s.param);
    ASSERT_NE(pivots, nullptr);
    EXPECT_EQ(pivots->getPivotValues(), nullptr);
    // The stream gives a count of 2, but without values the count becomes 0, so a loop over the
    // pivots does not index a null array.
    EXPECT_EQ(pivots->getPivotCount(), 0);
    EXPECT_TRUE(hasError(r, "type mismatch"));
    EXPECT_TRUE(r.getBuffer().isAtEnd());
}

TEST(StreamErrors, ModelDataIsOnlyMadeAsTheOutermostObject) {
    fixture::ModelDesc inner;
    inner.header = false;
    inner.endMark = false;
    StreamWriter w;
    w.beginVector(1);
    fixture::writeModelImpl(w, inner);
    w.endVector();
    std::vector<uint8_t> data = w.bytes();
    // The count is shared by the whole process, so the test compares it with its value beforehand
    // and not with 0.
    const int before = ModelImpl::INSTANCE_COUNT;
    Scratch s;
    BReader r(data.data(), static_cast<int>(data.size()));
    LDVector<LDObject*>* v = dynamic_cast<LDVector<LDObject*>*>(r.readObject(&s.param));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->size(), 1);
    // The refused model leaves a null in its place. The vector still has its one element, and no
    // instance remains that someone would have to delete.
    EXPECT_EQ((*v)[0], nullptr);
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, before);
    EXPECT_TRUE(hasError(r, "model data inside an object"));
}

TEST(StreamErrors, AStringWithANulInsideIsReported) {
    StreamWriter w;
    // The length is passed explicitly because a string built from the literal alone would end at
    // the NUL and hold just "a".
    w.writeString(std::string("a\0b", 3));
    std::vector<uint8_t> data = w.bytes();
    Scratch s;
    // Must be in place before the read, since the message goes to the log during readString.
    LogCapture log;
    ByteBuffer buf(data.data(), static_cast<int>(data.size()));
    LDString* str = buf.readString(&s.param);
    // The length comes from the stream, so it counts the NUL and the "b" after it; code that takes
    // c_str() as a C string sees only "a".
    EXPECT_EQ(str->length(), 3);
    EXPECT_TRUE(log.contains("string length not match!!"));
}
