// Interned identifiers.
#include <gtest/gtest.h>

#include "id/ID.h"
#include "support/Runtime.h"

using namespace mesh2d;

// Checks that each identifier kind interns its names: asking again for the same bytes gives the
// same object, whether the name comes as a C string, an LDString or a RefString, so identifiers
// can be compared by pointer. The kinds keep separate static registries, and the same text under
// two kinds gives two objects. Those registries outlive a single test, so sizes are compared with
// an earlier count, except right after a release, when they start again from nothing.
TEST(Identifiers, OneObjectPerNameAndKind) {
    ParamID* a = ParamID::getID("PARAM_ANGLE_X");
    EXPECT_EQ(ParamID::getID("PARAM_ANGLE_X"), a);
    EXPECT_EQ(ParamID::getID(LDString("PARAM_ANGLE_X")), a);
    // The name is the thirteen characters from offset 2, followed by more text instead of a
    // terminator, so the lookup has to respect the given length.
    const char text[] = "xxPARAM_ANGLE_Xyy";
    EXPECT_EQ(ParamID::getID(RefString(text + 2, 13)), a);
    EXPECT_STREQ(a->c_str(), "PARAM_ANGLE_X");

    // The same text under other kinds is another object each time.
    BaseDataID* b = BaseDataID::getID(LDString("PARAM_ANGLE_X"));
    DrawDataID* d = DrawDataID::getID(LDString("PARAM_ANGLE_X"));
    PartsDataID* p = PartsDataID::getID(LDString("PARAM_ANGLE_X"));
    EXPECT_NE(static_cast<ID*>(b), static_cast<ID*>(a));
    EXPECT_NE(static_cast<ID*>(d), static_cast<ID*>(b));
    EXPECT_NE(static_cast<ID*>(p), static_cast<ID*>(d));
    EXPECT_EQ(BaseDataID::getID(RefString(text + 2, 13)), b);
    EXPECT_EQ(DrawDataID::getID(RefString(text + 2, 13)), d);
    EXPECT_EQ(PartsDataID::getID(RefString(text + 2, 13)), p);
}

TEST(Identifiers, NamesCompareByteForByte) {
    const char* names[] = {"eye", "Eye", "EYE", "eye ", " eye", "ey"};
    for (const char* n : names) {
        for (const char* m : names) {
            // Only a name paired with itself may match; the padded forms rule out trimming, and
            // "ey" rules out matching by prefix.
            EXPECT_EQ(ParamID::getID(n) == ParamID::getID(m), std::string(n) == m) << n << " / " << m;
        }
    }
}

TEST(Identifiers, ANewNameIsAppendedToItsRegistry) {
    // Looked up first so that the list exists when its size is read; a release leaves the pointer
    // null.
    ParamID::getID("first");
    const int before = ParamID::idlist->size();
    ParamID* fresh = ParamID::getID("never seen before");
    EXPECT_EQ(ParamID::idlist->size(), before + 1);
    EXPECT_EQ(ParamID::idlist->back(), fresh);
    ParamID::getID("never seen before");
    EXPECT_EQ(ParamID::idlist->size(), before + 1);
    // Only a lower bound, because names from other tests may already have made this list grow. The
    // exact capacities below hold only while few names of those kinds are in use.
    EXPECT_GE(ParamID::idlist->capacity(), 64);
    DrawDataID::getID(LDString("d"));
    EXPECT_EQ(DrawDataID::idlist->capacity(), 256);
    BaseDataID::getID(LDString("b"));
    EXPECT_EQ(BaseDataID::idlist_BaseDataID->capacity(), 128);
}

TEST(Identifiers, ReleaseEmptiesTheRegistriesAndDstBaseIsInternedAnew) {
    BaseDataID* dst = BaseDataID::DST_BASE_ID();
    EXPECT_STREQ(dst->c_str(), "DST_BASE");
    EXPECT_EQ(BaseDataID::getID(LDString("DST_BASE")), dst);
    EXPECT_EQ(BaseDataID::DST_BASE_ID(), dst);
    ParamID::getID("kept?");

    // Identifiers obtained before this call are not used again. The cached DST_BASE pointer has to
    // be cleared with the lists, or DST_BASE_ID() would keep returning the old object.
    ID::staticRelease_notForClientCall();
    EXPECT_EQ(ParamID::idlist, nullptr);
    EXPECT_EQ(BaseDataID::idlist_BaseDataID, nullptr);
    EXPECT_EQ(BaseDataID::dstBaseId, nullptr);
    EXPECT_EQ(DrawDataID::idlist, nullptr);
    EXPECT_EQ(PartsDataID::idlist, nullptr);
    ID::staticInit_notForClientCall();

    ParamID* again = ParamID::getID("kept?");
    EXPECT_EQ(ParamID::idlist->size(), 1);
    EXPECT_STREQ(again->c_str(), "kept?");
    BaseDataID* dst2 = BaseDataID::DST_BASE_ID();
    EXPECT_STREQ(dst2->c_str(), "DST_BASE");
    // DST_BASE is the only entry, so no base name from before the release survived.
    EXPECT_EQ(BaseDataID::idlist_BaseDataID->size(), 1);
}
