// Pivot values and indexes, the pivot table, and the interpolations against a
// brute-force weighted sum.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ModelWriter.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "model/ModelContext.h"
#include "param/PivotManager.h"
#include "param/UtInterpolate.h"
#include "support/Runtime.h"

using namespace mesh2d;
using fixture::ParamPivotsDesc;
using fixture::PivotManagerDesc;
using testsupport::LogCapture;

namespace {

// Reads a pivot manager written by the fixture writer; it lives until the fixture ends.
class PivotFixture : public ::testing::Test {
protected:
    // Writes the description to bytes and reads it back, so the tests work on managers that came
    // through the real reader. The fixture keeps both the bytes and the manager; the pointer
    // returned is only borrowed.
    PivotManager* read(const PivotManagerDesc& desc) {
        fixture::StreamWriter w;
        fixture::writePivotManager(w, desc);
        bytes.push_back(w.bytes());
        BReader r(bytes.back().data(), static_cast<int>(bytes.back().size()));
        PivotManager* m = r.readObjectAs<PivotManager>(&param);
        EXPECT_EQ(r.getBuffer().getErrorCount(), 0);
        managers.emplace_back(m);
        return m;
    }

    // Also works for a name the context has not met yet: several tests set a value before any
    // manager has looked its parameter up.
    void set(const char* name, float value) { ctx.setParamFloat(ctx.getParamIndex(ParamID::getID(name)), value); }

    // The order of these members matters. They are destroyed in reverse, so the managers go first,
    // while the memory holder and parameters they were read with still exist.
    MemoryHolderFixed holder{LDAllocator::MAIN, "pivot-test", 4096};
    MemoryParam param{&holder, nullptr};
    ModelContext ctx{nullptr};
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<std::unique_ptr<PivotManager>> managers;
};

}  // namespace

TEST_F(PivotFixture, ValuesSelectTheirIntervalAndRatio) {
    struct Case {
        std::vector<float> pivots;
        float value;
        int index;
        float ratio;
        int m;
        bool outside;
    };
    const std::vector<float> three = {-30, 0, 30};
    // The last columns are the number of interpolating parameters and the outside flag. A value
    // within about 0.0001 of a pivot sits on it with ratio 0, so 30.00005 counts as 30 and is not
    // outside. Further out, the nearest end pivot is taken and the flag raised. Without any pivots
    // the index is -1 and nothing is outside. For 15 the interval 0 to 30 gives 15 / 30 = 0.5.
    const Case cases[] = {
        {three, 15, 1, 0.5f, 1, false},
        {three, 30.00005f, 2, 0, 0, false},
        {three, 31, 2, 0, 0, true},
        {three, -30.5f, 0, 0, 0, true},
        {three, -30, 0, 0, 0, false},
        {three, -29.99995f, 0, 0, 0, false},
        {three, 0, 1, 0, 0, false},
        {three, -15, 0, 0.5f, 1, false},
        {three, -7.5f, 0, 0.75f, 1, false},
        {three, 29.9f, 1, 29.9f / 30, 1, false},
        {{5}, 5, 0, 0, 0, false},
        {{5}, 5.00009f, 0, 0, 0, false},
        {{5}, 6, 0, 0, 0, true},
        {{}, 3, -1, 0, 0, false},
        {{0, 1}, std::nanf(""), 0, 0, 0, false},  // the context stores a NaN as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PivotManager* m = read({{{"PARAM_P", c.pivots}}});
        set("PARAM_P", c.value);
        // Set afresh in each round, since a call may raise the flag but does not lower it.
        bool outside = false;
        EXPECT_EQ(m->calcPivotValue(ctx, &outside), c.m);
        EXPECT_EQ(outside, c.outside);
        // The index and ratio are left on the parameter's own pivots by the call above, so they
        // can be read only after it and describe its values.
        ParamPivots* p = (*m->getParamPivotTable())[0];
        EXPECT_EQ(p->getTmpPivotIndex(), c.index);
        EXPECT_FLOAT_EQ(p->getTmpT(), c.ratio);
    }
}

TEST_F(PivotFixture, OutsideIsNeverClearedByALaterCall) {
    PivotManager* m = read({{{"PARAM_Q", {0, 1}}}});
    set("PARAM_Q", 0.5f);
    // The flag is true beforehand and the value lies well inside its pivots, so a call that wrote
    // its own result would clear it here. Callers can thus gather one flag over several calls.
    bool outside = true;
    m->calcPivotValue(ctx, &outside);
    EXPECT_TRUE(outside);
}

TEST_F(PivotFixture, TwoParametersFillTheTableWithStridedIndexes) {
    PivotManager* m = read({{{"PARAM_A", {0, 4, 8}}, {"PARAM_B", {0, 2}}}});
    set("PARAM_A", 5);  // index 1, ratio 0.25
    set("PARAM_B", 1);  // index 0, ratio 0.5
    bool outside = false;
    const int n = m->calcPivotValue(ctx, &outside);
    ASSERT_EQ(n, 2);
    // One slot more than the table size, because the list of indexes is closed by a terminator.
    unsigned short indices[DEF::PIVOT_TABLE_SIZE + 1];
    float ratios[DEF::PIVOT_RATIO_TABLE_SIZE];
    m->calcPivotIndexies(indices, ratios, n);
    // The first parameter varies fastest, so the second has a stride of 3, the pivot count of the
    // first. Positions 1 and 2 of A combine with 0 and 1 of B: 1, 2, 1 + 3 = 4 and 2 + 3 = 5. The
    // index list ends with 0xFFFF and the ratios with -1.
    EXPECT_EQ(std::vector<unsigned short>(indices, indices + 5), (std::vector<unsigned short>{1, 2, 4, 5, 0xFFFF}));
    EXPECT_EQ(ratios[0], 0.25f);
    EXPECT_EQ(ratios[1], 0.5f);
    EXPECT_EQ(ratios[2], -1.f);
}

TEST_F(PivotFixture, AManagerWithoutParametersUsesTheFirstEntry) {
    PivotManager* m = read({});
    bool outside = false;
    EXPECT_EQ(m->calcPivotValue(ctx, &outside), 0);
    // With nothing to interpolate the table holds a single index and its terminator, so two slots
    // are enough, and one for the ratios' closing -1.
    unsigned short indices[2];
    float ratios[1];
    m->calcPivotIndexies(indices, ratios, 0);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 0xFFFF);
    EXPECT_EQ(ratios[0], -1.f);
    LDVector<float> values(UtMemory::tmpMemoryParam);
    values.push_back(42);
    values.push_back(7);
    // The second value is there to show that it is not used: without parameters there is one
    // combination, and its value comes back as it is.
    EXPECT_EQ(UtInterpolate::interpolateFloat(ctx, *m, &outside, values), 42.f);
    EXPECT_FALSE(outside);
}

TEST_F(PivotFixture, MoreInterpolatingParametersThanTheTableHoldsNeverWritePastIt) {
    PivotManagerDesc desc;
    // Nine parameters halfway between two pivots would need 2^9 = 512 corners, which is the number
    // the log reports.
    for (int i = 0; i < 9; ++i) {
        const std::string name = "PARAM_MANY_" + std::to_string(i);
        desc.params.push_back({name, {0, 1}});
        set(name.c_str(), 0.5f);
    }
    PivotManager* m = read(desc);
    bool outside = false;
    const int n = m->calcPivotValue(ctx, &outside);
    // The count itself is not limited here; holding it to the table is left to calcPivotIndexies,
    // which receives the full nine.
    ASSERT_EQ(n, 9);

    const unsigned short canary = 0xBEEF;
    // Eight extra slots filled with a marker follow each table, so a write past the end shows up
    // as a changed marker and not as silent damage.
    std::vector<unsigned short> indices(DEF::PIVOT_TABLE_SIZE + 1 + 8, canary);
    std::vector<float> ratios(DEF::PIVOT_RATIO_TABLE_SIZE + 8, 99.f);
    LogCapture log;
    m->calcPivotIndexies(indices.data(), ratios.data(), n);
    EXPECT_TRUE(log.contains("Over the interpolation buffer size :: 512"));
    EXPECT_TRUE(log.contains("please enlarge Mesh2D.h / PIVOT_TABLE_SIZE "));
    // The terminator still has its place right after the last index, and the ratios are closed
    // after the largest number of interpolating parameters, so readers of a cut table stop
    // properly.
    EXPECT_EQ(indices[DEF::PIVOT_TABLE_SIZE], 0xFFFF);
    for (size_t i = DEF::PIVOT_TABLE_SIZE + 1; i < indices.size(); ++i) EXPECT_EQ(indices[i], canary);
    EXPECT_EQ(ratios[DEF::MAX_INTERPOLATING_PARAMS], -1.f);
    for (size_t i = DEF::MAX_INTERPOLATING_PARAMS + 1; i < ratios.size(); ++i) EXPECT_EQ(ratios[i], 99.f);
    // The first six interpolate; the last three take their lower pivot (index 0).
    for (int k = 0; k < DEF::PIVOT_TABLE_SIZE; ++k) EXPECT_EQ(indices[k], k);

    // Through the context's own tables as well: 512 entries, blended over the first six.
    LDVector<float> values(UtMemory::tmpMemoryParam);
    // The values repeat every 64 entries. With six ratios of 0.5 the first 64 corners weigh the
    // same, and the mean of 0 to 63 is 31.5.
    for (int k = 0; k < 512; ++k) values.push_back(static_cast<float>(k % 64));
    EXPECT_NEAR(UtInterpolate::interpolateFloat(ctx, *m, &outside, values), 31.5f, 1e-4);
}

TEST_F(PivotFixture, ChangesAreSeenThroughTheContextsFlags) {
    PivotManager* withA = read({{{"PARAM_CA", {0, 1}}}});
    PivotManager* withB = read({{{"PARAM_CB", {0, 1}}}});
    EXPECT_TRUE(withA->checkParamUpdated(ctx));  // not updated since creation
    bool outside = false;
    withA->calcPivotValue(ctx, &outside);
    withB->calcPivotValue(ctx, &outside);
    // Marking works out which parameters changed, and clearing ends that round. Both are needed
    // here, or the first calculation's own changes would still count below.
    ctx.markChangedParams();
    ctx.clearChangedParams();
    EXPECT_FALSE(withA->checkParamUpdated(ctx));
    EXPECT_FALSE(withB->checkParamUpdated(ctx));

    set("PARAM_CA", 0.5f);
    // The new value alone is not enough: the managers look at the flags, which are brought up to
    // date only by this call. Only the manager that uses the changed parameter may answer true.
    ctx.markChangedParams();
    EXPECT_TRUE(withA->checkParamUpdated(ctx));
    EXPECT_FALSE(withB->checkParamUpdated(ctx));
    ctx.clearChangedParams();

    set("PARAM_CA", 0.5f);  // the same value again is no change
    ctx.markChangedParams();
    EXPECT_FALSE(withA->checkParamUpdated(ctx));
}

TEST_F(PivotFixture, ANewInitVersionLooksTheParametersUpAgain) {
    PivotManager* m = read({{{"PARAM_V", {0, 10}}}});
    set("PARAM_V", 5);
    bool outside = false;
    EXPECT_EQ(m->calcPivotValue(ctx, &outside), 1);
    ParamPivots* p = (*m->getParamPivotTable())[0];
    // The looked-up index is kept together with the context's init version and is handed out only
    // for that version.
    const int index = p->getParamIndex(ctx.getInitVersion());
    EXPECT_EQ(index, ctx.getParamIndex(ParamID::getID("PARAM_V")));
    ctx.nextInitVersion();
    // A cached index from the older version is treated as unknown and not reused, since parameters
    // may have moved. The next calculation looks it up again and finds the same place, as nothing
    // moved here.
    EXPECT_EQ(p->getParamIndex(ctx.getInitVersion()), ParamPivots::PARAM_INDEX_NOT_INIT);
    m->calcPivotValue(ctx, &outside);
    EXPECT_EQ(p->getParamIndex(ctx.getInitVersion()), index);
}

TEST_F(PivotFixture, AnUnknownParameterIsAddedToTheContext) {
    // Taken before the new parameter exists. Additions go to the end, so this count is also the
    // index under which the checks below find it.
    const int before = ctx.getParamCount();
    PivotManager* m = read({{{"PARAM_NEW_IN_CONTEXT", {-1, 1}}}});
    bool outside = false;
    EXPECT_EQ(m->calcPivotValue(ctx, &outside), 1);  // value 0 lies between -1 and 1
    ASSERT_EQ(ctx.getParamCount(), before + 1);
    EXPECT_EQ(ctx.getParamFloat(before), 0.f);
    EXPECT_EQ(ctx.getParamMin(before), -1000000.f);
    EXPECT_EQ(ctx.getParamMax(before), 1000000.f);
}

TEST_F(PivotFixture, APivotCountAboveItsValuesIsHeldToThem) {
    fixture::StreamWriter w;
    // The description names three pivots but writes a count of 9. The reader must hold the count
    // to the values that are there, or the search for a large value would run past them.
    fixture::writePivotManager(w, {{{"PARAM_LIE", {0, 1, 2}, 9}}});
    std::vector<uint8_t> data = w.bytes();
    BReader r(data.data(), static_cast<int>(data.size()));
    std::unique_ptr<PivotManager> m(r.readObjectAs<PivotManager>(&param));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((*m->getParamPivotTable())[0]->getPivotCount(), 3);
    set("PARAM_LIE", 100);
    bool outside = false;
    m->calcPivotValue(ctx, &outside);
    EXPECT_TRUE(outside);
    // A value beyond the real pivots takes the last one, index 2, and not a place the false count
    // would have allowed.
    EXPECT_EQ((*m->getParamPivotTable())[0]->getTmpPivotIndex(), 2);
}

TEST_F(PivotFixture, DataShorterThanItsPivotsCountsAsOutside) {
    PivotManager* m = read({{{"PARAM_SHORT", {0, 1, 2}}}});
    set("PARAM_SHORT", 1.5f);  // needs entries 1 and 2
    // The value 1.5 needs the entry at index 2, but only indexes 0 and 1 exist. The result is then
    // 0 with the flag raised, and the caller has to look at the flag to tell it from a real 0.
    LDVector<float> floats(UtMemory::tmpMemoryParam);
    floats.push_back(1);
    floats.push_back(2);
    bool outside = false;
    EXPECT_EQ(UtInterpolate::interpolateFloat(ctx, *m, &outside, floats), 0.f);
    EXPECT_TRUE(outside);

    LDVector<int> ints(UtMemory::tmpMemoryParam);
    outside = false;
    EXPECT_EQ(UtInterpolate::interpolateInt(ctx, *m, &outside, ints), 0);
    EXPECT_TRUE(outside);

    // Point arrays: one missing entry, or one with fewer points than asked for.
    LDVector<float> shortPoints(UtMemory::tmpMemoryParam);
    // Two floats make a single point, while the calls below ask for two points, which take four.
    shortPoints.updateSize(2, 1.f);
    LDVector<LDVector<float>*> arrays(UtMemory::tmpMemoryParam);
    arrays.push_back(&shortPoints);
    arrays.push_back(&shortPoints);
    arrays.push_back(nullptr);
    // Filled with a marker, because on missing data the destination has to be left exactly as it
    // was, with no partial result.
    float dst[4] = {7, 7, 7, 7};
    outside = false;
    UtInterpolate::interpolatePoints(ctx, *m, &outside, 2, arrays, dst, 0, 2);
    EXPECT_TRUE(outside);
    for (float v : dst) EXPECT_EQ(v, 7.f);
    set("PARAM_SHORT", 0.5f);  // entries 0 and 1, with one point each
    outside = false;
    UtInterpolate::interpolatePoints(ctx, *m, &outside, 2, arrays, dst, 0, 2);
    EXPECT_TRUE(outside);
    for (float v : dst) EXPECT_EQ(v, 7.f);
}

TEST_F(PivotFixture, InterpolateIntTruncatesEachStep) {
    struct Case {
        std::vector<int> entries;
        std::vector<float> ratios;  // of the parameters, each between pivots 0 and 1
        int expected;
    };
    // Each row lists the entries with the first parameter varying fastest. Truncation goes towards
    // zero, so 1.5 gives 1 and -1.5 gives -1. Up to four parameters every blend is cut to an int
    // before the next one uses it, so errors add up and the result can differ from the weighted
    // sum. In the last row the difference of -4e9 does not fit an int, so the blend must not be
    // computed in one.
    const Case cases[] = {
        {{0, 3}, {0.5f}, 1},
        {{0, -3}, {0.5f}, -1},
        {{0, 3, 1, 4}, {0.5f, 0.5f}, 1},  // 1.5 and 2.5 truncate to 1 and 2 before the last step
        {{10, 20}, {0.99f}, 19},
        {{0, 3, 1, 4, 0, 3, 1, 4}, {0.5f, 0.5f, 0.5f}, 1},
        {{0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4}, {0.5f, 0.5f, 0.5f, 0.5f}, 1},
        // From five on, the weighted sum is truncated once: 2 here.
        {{0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4, 0, 3, 1, 4},
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 2},
        {{2000000000, -2000000000}, {0.5f}, 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        PivotManagerDesc desc;
        for (size_t j = 0; j < c.ratios.size(); ++j) {
            // The round is part of the name, so no case meets a parameter that an earlier one has
            // already set.
            const std::string name = "PARAM_INT_" + std::to_string(round) + "_" + std::to_string(j);
            desc.params.push_back({name, {0, 1}});
            set(name.c_str(), c.ratios[j]);
        }
        PivotManager* m = read(desc);
        LDVector<int> values(UtMemory::tmpMemoryParam);
        for (int e : c.entries) values.push_back(e);
        bool outside = false;
        EXPECT_EQ(UtInterpolate::interpolateInt(ctx, *m, &outside, values), c.expected);
        EXPECT_FALSE(outside);
        ++round;
    }
}

namespace {

// One parameter of the reference calculation: its pivots in rising order and the value it is set
// to.
struct Axis {
    std::vector<float> pivots;
    float value;
};

// The expected blend, straight from the definition: every corner of the interpolating
// parameters weighted by the product of t or 1 - t, at the combination index with the
// first parameter varying fastest.
std::vector<double> bruteForce(const std::vector<Axis>& axes, const std::vector<std::vector<float>>& entries) {
    std::vector<int> lower;
    std::vector<double> ratio;
    for (const Axis& a : axes) {
        int d = 0;
        double t = 0;
        // Takes the first interval that holds the value. A single pivot has no interval and keeps
        // index 0 with ratio 0, as would a value outside, so the caller must stay within the
        // pivots.
        for (size_t k = 0; k + 1 < a.pivots.size(); ++k) {
            if (a.value >= a.pivots[k] && a.value <= a.pivots[k + 1]) {
                d = static_cast<int>(k);
                t = (a.value - a.pivots[k]) / (a.pivots[k + 1] - a.pivots[k]);
                // Repeats the pivot tolerance of the code under test: a value this near the upper
                // pivot moves to it with ratio 0, and one near the lower pivot has its ratio
                // cleared below.
                if (std::fabs(a.value - a.pivots[k + 1]) < 1e-4) {
                    d = static_cast<int>(k + 1);
                    t = 0;
                }
                if (std::fabs(a.value - a.pivots[k]) < 1e-4) t = 0;
                break;
            }
        }
        lower.push_back(d);
        ratio.push_back(t);
    }
    std::vector<double> sum(entries[0].size(), 0.0);
    // Each bit of the corner number picks the lower or upper pivot of one axis, so n axes give 2^n
    // corners.
    const size_t corners = size_t(1) << axes.size();
    for (size_t corner = 0; corner < corners; ++corner) {
        double weight = 1;
        size_t index = 0, stride = 1;
        bool skip = false;
        for (size_t j = 0; j < axes.size(); ++j) {
            const bool upper = (corner >> j) & 1;
            // An axis on a pivot has only its lower corner. The upper one would count the same
            // weight twice, and on the last pivot it would point beyond the axis.
            if (ratio[j] == 0 && upper) skip = true;
            weight *= ratio[j] == 0 ? 1 : (upper ? ratio[j] : 1 - ratio[j]);
            // The strides are running products of the pivot counts. With 3 and 2 pivots, positions
            // 1 and 1 give 1 + 3 * 1 = 4.
            index += stride * (lower[j] + (upper ? 1 : 0));
            stride *= axes[j].pivots.size();
        }
        if (skip) continue;
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += weight * entries[index][i];
    }
    return sum;
}

}  // namespace

TEST_F(PivotFixture, FloatsAndPointsMatchTheBruteForceSumForZeroToFiveAxes) {
    // The fixed seed makes a failing trial repeatable, and the trace in the loop names it.
    std::mt19937 rng(2024);
    // Kept off 0 and 1 so that no value lands within the pivot tolerance. That way exactly m axes
    // interpolate.
    std::uniform_real_distribution<float> unit(0.05f, 0.95f);
    std::uniform_real_distribution<float> data(-100, 100);
    for (int m = 0; m <= 5; ++m) {
        for (int trial = 0; trial < 4; ++trial) {
            SCOPED_TRACE("m = " + std::to_string(m) + ", trial " + std::to_string(trial));
            // m interpolating axes with two or three pivots, plus one axis sitting on a pivot.
            std::vector<Axis> axes;
            PivotManagerDesc desc;
            for (int j = 0; j <= m; ++j) {
                Axis a;
                // Axes alternate between two and three pivots, and the trial shifts the pattern,
                // so different strides and uneven intervals are covered.
                a.pivots = (j + trial) % 2 ? std::vector<float>{-1, 0, 2} : std::vector<float>{0, 10};
                if (j == m) {
                    // The last axis rests on a pivot that changes with the trial. It adds to the
                    // index but not to the number of corners, which a wrong stride or a needless
                    // blend would reveal.
                    a.value = a.pivots[(trial) % a.pivots.size()];
                } else {
                    const size_t k = (j + trial) % (a.pivots.size() - 1);
                    a.value = a.pivots[k] + unit(rng) * (a.pivots[k + 1] - a.pivots[k]);
                }
                const std::string name = "PARAM_BF_" + std::to_string(m) + "_" + std::to_string(trial) + "_" + std::to_string(j);
                desc.params.push_back({name, a.pivots});
                set(name.c_str(), a.value);
                axes.push_back(a);
            }
            PivotManager* manager = read(desc);
            // There must be one entry for each combination of pivots, the resting axis included,
            // or the data would count as too short.
            size_t combinations = 1;
            for (const Axis& a : axes) combinations *= a.pivots.size();

            const int numPoints = 3;
            std::vector<std::vector<float>> pointEntries(combinations, std::vector<float>(2 * numPoints));
            std::vector<std::vector<float>> floatEntries(combinations, std::vector<float>(1));
            // The arrays handed to the interpolation are plain pointers, so this vector has to
            // keep the real ones alive until the last call.
            std::vector<std::unique_ptr<LDVector<float>>> owned;
            LDVector<LDVector<float>*> arrays(UtMemory::tmpMemoryParam);
            LDVector<float> floats(UtMemory::tmpMemoryParam);
            for (size_t c = 0; c < combinations; ++c) {
                owned.emplace_back(new LDVector<float>(UtMemory::tmpMemoryParam));
                for (float& v : pointEntries[c]) {
                    // The same number goes into the plain copy for the reference sum and into the
                    // runtime's vector, so any difference in the results comes from the blending.
                    v = data(rng);
                    owned.back()->push_back(v);
                }
                arrays.push_back(owned.back().get());
                floatEntries[c][0] = data(rng);
                floats.push_back(floatEntries[c][0]);
            }

            const std::vector<double> expectedFloat = bruteForce(axes, floatEntries);
            bool outside = false;
            EXPECT_NEAR(UtInterpolate::interpolateFloat(ctx, *manager, &outside, floats), expectedFloat[0], 1e-3);
            EXPECT_FALSE(outside);

            // Points written with an offset and a step, leaving the gaps alone.
            const std::vector<double> expectedPoints = bruteForce(axes, pointEntries);
            // Room for an offset of 1 and three points at a step of 4, which puts the first point
            // at 1 and 2, the next at 5 and 6. The marker shows any write to the slots between.
            std::vector<float> dst(1 + 4 * numPoints, -777.f);
            UtInterpolate::interpolatePoints(ctx, *manager, &outside, numPoints, arrays, dst.data(), 1, 4);
            EXPECT_FALSE(outside);
            for (int i = 0; i < numPoints; ++i) {
                EXPECT_NEAR(dst[1 + 4 * i], expectedPoints[2 * i], 1e-3);
                EXPECT_NEAR(dst[2 + 4 * i], expectedPoints[2 * i + 1], 1e-3);
                EXPECT_EQ(dst[3 + 4 * i], -777.f);
                EXPECT_EQ(dst[4 + 4 * i], -777.f);
            }
            EXPECT_EQ(dst[0], -777.f);
            // And packed, the block-copy form included.
            std::vector<float> packed(2 * numPoints);
            // The same data at offset 0 and step 2 leaves no gaps, so all six floats can be
            // compared directly with the reference.
            UtInterpolate::interpolatePoints(ctx, *manager, &outside, numPoints, arrays, packed.data(), 0, 2);
            for (int i = 0; i < 2 * numPoints; ++i) EXPECT_NEAR(packed[i], expectedPoints[i], 1e-3);
        }
    }
}
