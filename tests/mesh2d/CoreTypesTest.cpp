// Strings, affine transforms and the small utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "memory/UtMemory.h"
#include "support/Runtime.h"
#include "type/LDAffineTransform.h"
#include "type/LDString.h"
#include "util/UtFile.h"
#include "util/UtMath.h"
#include "util/UtString.h"
#include "util/UtSystem.h"

using namespace mesh2d;
using testsupport::LogCapture;

namespace {

// sum of byte[i] * 31^i over the unsigned bytes, modulo 2^32
int bruteForceHash(const std::string& s) {
    // Unsigned arithmetic gives the wrap modulo 2^32. Order counts: "ab" is 97 + 98 * 31 = 3135,
    // "ba" is 98 + 97 * 31 = 3105. Reading unsigned char makes the byte FF count as 255, not -1.
    uint32_t h = 0, power = 1;
    for (unsigned char c : s) {
        h += c * power;
        power *= 31u;
    }
    // Sums of 2^31 and more come out negative, as the hash is a signed int. Empty text gives 0.
    return static_cast<int>(h);
}

}  // namespace

TEST(LDStringHash, IsTheWeightedByteSumWithWrapAround) {
    // The cases cover empty text, swapped letters, bytes above 7F, a text long enough to overflow
    // 32 bits many times, and a nul in the middle.
    const std::string cases[] = {"", "a", "ab", "ba", "PARAM_ANGLE_X", "\xE3\x81\x82\xFF\x80", std::string(300, 'z'),
                                 std::string("nul\0inside", 10)};
    for (const std::string& s : cases) {
        SCOPED_TRACE(s);
        // The length is passed explicitly; the last case would otherwise end at its nul, after
        // three bytes.
        LDString str(s.data(), static_cast<int>(s.size()));
        EXPECT_EQ(str.getHash(), bruteForceHash(s));
        EXPECT_EQ(str.length(), static_cast<int>(s.size()));
        EXPECT_EQ(LDString::calcHash(s.data(), static_cast<int>(s.size())), bruteForceHash(s));
    }
}

TEST(LDStringHash, EveryChangeOfTheTextRecomputesIt) {
    LDString s("abc");
    s += "def";
    EXPECT_STREQ(s.c_str(), "abcdef");
    EXPECT_EQ(s.getHash(), bruteForceHash("abcdef"));
    // The 2 limits how much is taken, so "gh" is added and "ij" is not.
    s.append("ghij", 2);
    EXPECT_EQ(s.getHash(), bruteForceHash("abcdefgh"));
    s.append(3, '!');
    EXPECT_STREQ(s.c_str(), "abcdefgh!!!");
    EXPECT_EQ(s.getHash(), bruteForceHash("abcdefgh!!!"));
    s = "x";
    EXPECT_EQ(s.getHash(), bruteForceHash("x"));
    LDString copy(s);
    EXPECT_EQ(copy.getHash(), s.getHash());
    s.clear();
    EXPECT_EQ(s.length(), 0);
    // A cleared string has the hash -1, while one built from "" has 0.
    EXPECT_EQ(s.getHash(), -1);
    EXPECT_STREQ(s.c_str(), "");
    // A string appended to itself reads its own old buffer.
    LDString self("ab");
    // The buffer may have to grow here; were the old one freed before its text is copied, the
    // second half would be read from freed memory.
    self += self;
    EXPECT_STREQ(self.c_str(), "abab");
}

TEST(LDStringCompare, EqualityNeedsLengthHashAndBytes) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false},
        {"", "", true},       {"aA", "BB", false},   // same length, same hash, different bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        LDString a(c.a.c_str()), b(c.b.c_str());
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a == c.b.c_str(), c.equal);
        EXPECT_EQ(a != b, !c.equal);
    }
    // Both come to 2112: 97 + 65 * 31 and 66 + 66 * 31. This confirms that the "aA" / "BB" case
    // above really depends on the byte comparison.
    EXPECT_EQ(LDString("aA").getHash(), LDString("BB").getHash());
    EXPECT_TRUE(LDString("abc") < LDString("abd"));
    // The first differing byte decides, not the length.
    EXPECT_TRUE(LDString("b") > LDString("abc"));
    EXPECT_FALSE(LDString("abc") < LDString("abc"));
    LDString cleared("");
    cleared.clear();
    // Both texts are empty, yet they compare unequal, so emptiness is better tested with length().
    EXPECT_FALSE(cleared == LDString(""));  // a cleared string's hash is -1
}

TEST(LDStringConstruction, ConcatenationTakeOverAndViews) {
    LDString a("left");
    LDString joined = a + "-" + LDString("right");
    EXPECT_STREQ(joined.c_str(), "left-right");
    EXPECT_EQ(joined.getMemoryParam(), nullptr);

    // Four bytes: three letters and the terminator, which the length of 3 below leaves out.
    char* buffer = static_cast<char*>(UtMemory::malloc_exe(nullptr, 4));
    std::memcpy(buffer, "own", 4);
    LDString owner(buffer, 3, true);
    // The same address shows that the string took the buffer over instead of copying it, so the
    // test does not free it.
    EXPECT_EQ(owner.c_str(), buffer);
    EXPECT_EQ(owner.getHash(), bruteForceHash("own"));

    const char bytes[] = "abcdef";
    LDString view(RefString(bytes + 1, 3));
    // In the source, "bcd" is followed by "e" and not by a nul, so the string must have made a
    // terminated copy.
    EXPECT_STREQ(view.c_str(), "bcd");
    // Instance numbers grow with each string made, and the temporary is made after view.
    EXPECT_GT(LDString("n").getInstanceNo(), view.getInstanceNo());
}

// In the table the mode adds up from 1 for a translation, 4 for entries off the diagonal, and 2
// for the diagonal: without the 4 it means a diagonal other than 1, 1, with the 4 a diagonal that
// is not zero. The kind is 0 for the identity, 1 for a pure translation and -1 otherwise.
TEST(AffineTransform, ModeFollowsTheMatrixShape) {
    struct Case {
        float m[6];
        int mode;
        int kind;
    };
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, 0, 0}, {{1, 0, 0, 1, 5, 0}, 1, 1},   {{2, 0, 0, 3, 0, 0}, 2, -1},
        {{2, 0, 0, 3, 0, 1}, 3, -1}, {{0, 1, -1, 0, 0, 0}, 4, -1}, {{0, 1, -1, 0, 2, 2}, 5, -1},
        {{1, 1, 0, 1, 0, 0}, 6, -1}, {{1, 0, 2, 1, 0, 3}, 7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LDAffineTransform t(c.m[0], c.m[1], c.m[2], c.m[3], c.m[4], c.m[5]);
        EXPECT_EQ(t.getMode(), c.mode);
        EXPECT_EQ(t.getCachedKind(), c.kind);
        const float src[6] = {1.5f, -2, 0, 0, -3, 7.25f};
        float dst[6];
        // Three x, y pairs. With {2, 0, 0, 3, 0, 1} the first, (1.5, -2), becomes (3, -5). The
        // second is the origin, which shows the translation alone.
        t.transform(src, dst, 3);
        for (int i = 0; i < 3; ++i) {
            const float x = src[2 * i], y = src[2 * i + 1];
            EXPECT_FLOAT_EQ(dst[2 * i], c.m[0] * x + c.m[2] * y + c.m[4]);
            EXPECT_FLOAT_EQ(dst[2 * i + 1], c.m[1] * x + c.m[3] * y + c.m[5]);
        }
    }
    EXPECT_EQ(LDAffineTransform().getMode(), 0);
}

// The first factor is the length of the first column and the fourth its angle. A length cannot be
// negative, so the mirror {-1, 0, 0, 1} has length 1 and angle pi, and the remaining factors must
// carry the flip for the round trip to return the same matrix.
TEST(AffineTransform, FactorizeAndSetFactorRoundTrip) {
    const float matrices[][6] = {
        {1, 0, 0, 1, 0, 0},      {2, 0, 0, 3, 4, 5},        {0.8f, 0.6f, -0.6f, 0.8f, 10, -10},
        {1, 0.5f, 0.25f, 2, 0, 0}, {-1, 0, 0, 1, 0, 0},      {0, 2, -3, 0, 1, 1},
        {1.5f, -0.2f, 0.7f, -0.9f, -4, 2},
    };
    for (const auto& m : matrices) {
        LDAffineTransform t(m[0], m[1], m[2], m[3], m[4], m[5]);
        float f[6];
        t.factorize(f);
        EXPECT_NEAR(f[0], std::sqrt(m[0] * m[0] + m[1] * m[1]), 1e-5);
        EXPECT_NEAR(f[3], std::atan2(m[1], m[0]), 1e-6);
        LDAffineTransform back;
        back.setFactor(f);
        float out[6];
        back.getMatrix(out);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], m[i], 1e-5) << "factor " << i;
    }
}

// Scale and angle are blended, not the matrix entries. Halfway, the scale is 1.5 at 45 degrees;
// averaging the first columns (1, 0) and (0, 2) would give (0.5, 1), with a length of only about
// 1.118.
TEST(AffineTransform, InterpolateBlendsTheFactors) {
    const LDAffineTransform a(1, 0, 0, 1, 0, 0);
    const LDAffineTransform b(0, 2, -2, 0, 10, 20);  // scale 2, a quarter turn, moved
    struct Case {
        float t;
        float scale, angle, x, y;
    };
    const Case cases[] = {{0, 1, 0, 0, 0}, {1, 2, 1.5707964f, 10, 20}, {0.5f, 1.5f, 0.7853982f, 5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        LDAffineTransform out;
        LDAffineTransform::interpolate(a, b, c.t, out);
        float f[6];
        out.factorize(f);
        EXPECT_NEAR(f[0], c.scale, 1e-5);
        EXPECT_NEAR(f[3], c.angle, 1e-5);
        EXPECT_NEAR(f[4], c.x, 1e-5);
        EXPECT_NEAR(f[5], c.y, 1e-5);
    }
}

// A first column of (0, 0) has no length to divide by and no direction. The call logs this, and
// the output receives the six matrix entries as they stand instead of factors.
TEST(AffineTransform, FactorizeOfAZeroScaleReportsAndKeepsTheMatrix) {
    LogCapture log;
    LDAffineTransform t(0, 0, 1, 1, 3, 4);
    float f[6];
    t.factorize(f);
    EXPECT_TRUE(log.contains(" LDAffineTransform::factorize() / rt==0"));
    const float expected[6] = {0, 0, 1, 1, 3, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], expected[i]);
}

// The end is an index into the whole text, just past the last character read, or -1 if no number
// starts at the position: "x7" read from 1 ends at 2. A lone "-" counts as read and gives 0, a
// trailing dot is consumed, and neither exponents nor leading blanks are understood.
TEST(UtStringStrToFloat, ReadsSignDigitsAndFractionOnly) {
    struct Case {
        std::string text;
        int pos;
        float value;
        int end;
    };
    const Case cases[] = {
        {"-.5", 0, -0.5f, 3},     {"abc", 0, 0, -1},        {"12", 0, 12, 2},
        {"3.25x", 0, 3.25f, 4},   {"x7", 1, 7, 2},          {"1e5", 0, 1, 1},
        {"-", 0, 0, 1},           {"", 0, 0, -1},           {"0.125,2", 0, 0.125f, 5},
        {"10.", 0, 10, 3},        {" 5", 0, 0, -1},         {"-0.75", 0, -0.75f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A value no case expects, so an end that was never written shows up.
        int end = 99;
        EXPECT_FLOAT_EQ(UtString::strToFloat(c.text.data(), static_cast<int>(c.text.size()), c.pos, &end), c.value);
        EXPECT_EQ(end, c.end);
    }
    // The length bounds the scan even without a terminator.
    const char digits[4] = {'1', '2', '3', '4'};
    int end = 0;
    // Only "12" may be read, although more digits follow.
    EXPECT_FLOAT_EQ(UtString::strToFloat(digits, 2, 0, &end), 12);
    EXPECT_EQ(end, 2);
}

TEST(UtStringHelpers, StartsWithAndToString) {
    EXPECT_TRUE(UtString::startsWith("VISIBLE:ARM", "VISIBLE:"));
    EXPECT_TRUE(UtString::startsWith("abc", ""));
    EXPECT_FALSE(UtString::startsWith("VIS", "VISIBLE:"));
    LDString s = UtString::toString("[%d] %s", 42, "range error");
    EXPECT_STREQ(s.c_str(), "[42] range error");
    EXPECT_EQ(s.getHash(), bruteForceHash("[42] range error"));
}

TEST(UtMathHelpers, EasingAndAngles) {
    struct Case {
        float t, value;
    };
    // Times outside 0 to 1 are clamped to 0 and 1; inside, the curve is 0.5 - 0.5 * cos(t *
    // 3.1415).
    const Case easing[] = {{-1, 0}, {0, 0}, {1, 1.0f - 0.5f * (1 + static_cast<float>(std::cos(3.1415)))}, {2, 1},
                           {0.5f, static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(0.5f * 3.1415f)))}};
    for (const Case& c : easing) EXPECT_FLOAT_EQ(UtMotion::getEasingSine(c.t), c.value) << c.t;
    // 3.1415 falls short of pi, so the middle lies a little below one half.
    EXPECT_LT(UtMotion::getEasingSine(0.5f), 0.5f);
    EXPECT_GT(UtMotion::getEasingSine(0.5f), 0.4999f);

    // The difference 6 lies beyond pi, so a full turn is taken off, leaving about -0.283. The
    // difference of 20 further down needs three turns off, leaving about 1.15.
    EXPECT_NEAR(UtMath::getAngleDiff(3.0, -3.0), 6.0 - 2 * M_PI, 1e-12);
    EXPECT_NEAR(UtMath::getAngleDiff(-3.0, 3.0), -6.0 + 2 * M_PI, 1e-12);
    EXPECT_NEAR(UtMath::getAngleDiff(1.0, 0.5), 0.5, 1e-12);
    EXPECT_NEAR(UtMath::getAngleDiff(20.0, 0.0), 20.0 - 6 * M_PI, 1e-12);
    EXPECT_NEAR(UtMath::getAngleNotAbs(0, 1, 1, 0), M_PI / 2, 1e-6);
    EXPECT_FLOAT_EQ(UtMath::RAD_TO_DEG_F * UtMath::DEG_TO_RAD_F, 1.0f);
}

TEST(UtArrayHelpers, FloatArrayFromArguments) {
    float* a = UtArray::floatArray(UtMemory::tmpMemoryParam, 3, 1.5, -2.0, 0.25);
    ASSERT_NE(a, nullptr);
    // All three values are exact in a float, so plain equality is enough.
    EXPECT_EQ(a[0], 1.5f);
    EXPECT_EQ(a[1], -2.0f);
    EXPECT_EQ(a[2], 0.25f);
    UtMemory::free_exe(a);
}

TEST(UtFileLoad, ReadsWholeFilesAndRefusesMissingOnes) {
    // The process id keeps test processes running side by side from sharing the file.
    const std::string path = std::string(std::getenv("QM_BINARY_DIR") ? std::getenv("QM_BINARY_DIR") : ".") +
                             "/mesh2d_utfile_" + std::to_string(::getpid()) + ".bin";
    // The explicit length keeps the nul: 5 + 1 + 8 = 14 bytes.
    const std::string content("bytes\0and more", 14);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);

    int size = -1;
    char* buf = UtFile::loadFile(path.c_str(), &size);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(size, 14);
    EXPECT_EQ(std::string(buf, 14), content);
    UtFile::releaseLoadBuffer(buf);
    std::remove(path.c_str());

    size = -1;
    // The file has just been removed, so the path is now a missing one; a failed load leaves the
    // size as it was.
    EXPECT_EQ(UtFile::loadFile(path.c_str(), &size), nullptr);
    EXPECT_EQ(size, -1);
}

namespace {
// The clock is installed as a plain function, which carries no state of its own, so the time it
// reports sits beside it.
int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }
}  // namespace

// The user time follows the clock until it is set or updated. From then on it stands still, here
// at 50 and then at 777 while the clock goes on to 900, until the reset lets it follow again.
TEST(UtSystemClock, TheClockSeamAndTheUserTime) {
    UtSystem::setClock(fakeClock);
    fakeNow = 123456;
    EXPECT_EQ(UtSystem::getTimeMSec(), 123456);
    EXPECT_EQ(UtSystem::getUserTimeMSec(), 123456);
    UtSystem::setUserTimeMSec(50);
    EXPECT_EQ(UtSystem::getUserTimeMSec(), 50);
    fakeNow = 777;
    UtSystem::updateUserTimeMSec();
    fakeNow = 900;
    EXPECT_EQ(UtSystem::getUserTimeMSec(), 777);
    UtSystem::resetUserTimeMSec();
    EXPECT_EQ(UtSystem::getUserTimeMSec(), 900);
    // Null brings the real clock back. The clock is shared by the whole process, so without this
    // later tests would read fakeNow.
    UtSystem::setClock(nullptr);
    const int64_t wall = UtSystem::getTimeMSec();
    EXPECT_GE(wall, 0);
    // 10^9 ms is about 11.6 days, so a count of milliseconds since 1970 would fail here.
    EXPECT_LT(wall, 1000000LL * 1000);
}
