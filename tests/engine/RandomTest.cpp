#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "platform/Random.h"

using namespace vantor;

namespace {
std::vector<double> drawMixed(int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(randomInt(0, 1000000));
        out.push_back(randomFloat(-1.0f, 1.0f));
    }
    return out;
}
} // namespace

TEST(Random, SeedRepeatsTheDraws) {
    seedRandom(1234);
    std::vector<double> first = drawMixed(50);
    seedRandom(1234);
    EXPECT_EQ(drawMixed(50), first);
    seedRandom(1235);
    EXPECT_NE(drawMixed(50), first);
}

TEST(Random, IntRangesAreInclusiveTable) {
    struct Case {
        int a, b;    // as the caller passes them
        int lo, hi;  // the range the draws must cover
    };
    const std::vector<Case> cases = {
        {0, 3, 0, 3},         // every value, both ends
        {1, 100, 1, 100},     // the game's percentages
        {-5, -5, -5, -5},     // a single value
        {6, 3, 3, 6},         // reversed bounds are swapped
        {-2, 2, -2, 2},
    };
    seedRandom(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = randomInt(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1));
    }
    // The full int range neither overflows nor sticks to one sign.
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        int v = randomInt(INT_MIN, INT_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangesStayInsideTable) {
    struct Case {
        float a, b;
        float lo, hi;
    };
    const std::vector<Case> cases = {
        {0.0f, 1.0f, 0.0f, 1.0f},
        {3.0f, 6.0f, 3.0f, 6.0f},        // the NPCs' walk delays
        {2.5f, 2.5f, 2.5f, 2.5f},
        {1.0f, -1.0f, -1.0f, 1.0f},      // reversed bounds
        {-1e30f, 1e30f, -1e30f, 1e30f},  // a wide range does not overflow
    };
    seedRandom(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        double sum = 0;
        const int n = 4000;
        float least = c.hi, most = c.lo;
        for (int i = 0; i < n; ++i) {
            float v = randomFloat(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            sum += v;
            least = std::min(least, v);
            most = std::max(most, v);
        }
        // Uniform: the mean sits near the middle and the draws spread over the range.
        double width = static_cast<double>(c.hi) - c.lo;
        EXPECT_NEAR(sum / n, (static_cast<double>(c.lo) + c.hi) / 2, width * 0.05 + 1e-9);
        EXPECT_LE(least, c.lo + width * 0.01);
        EXPECT_GE(most, c.hi - width * 0.01);
    }
}
