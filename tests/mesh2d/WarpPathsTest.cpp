// The box-grid warp takes packed points several at a time and other layouts one by one:
// every way in gives the same bits for the same point, inside the grid, on its edges, in
// the bands around it, far out and not a number, also when the points are warped in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "deformer/BDBoxGrid.h"

using mesh2d::BDBoxGrid;

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Points that exercise every rule of the warp, in a random order.
std::vector<float> mixedPoints(int col, int row, int count, std::mt19937& rng) {
    std::uniform_real_distribution<float> inside(0, 1), near(-1.9f, 2.9f), far(-50, 50);
    std::vector<float> p;
    for (int k = 0; k < count; ++k) {
        for (int axis = 0; axis < 2; ++axis) {
            const int cells = axis == 0 ? col : row;
            float v = 0;
            switch (rng() % 7) {
                case 0: v = inside(rng); break;
                case 1: v = near(rng); break;
                case 2: v = far(rng); break;
                case 3: v = static_cast<float>(rng() % (cells + 1)) / static_cast<float>(cells); break;  // grid lines
                case 4: v = std::nextafter(1.0f, 0.0f); break;
                case 5: v = rng() % 2 ? 0.0f : 1.0f; break;
                default: v = rng() % 9 == 0 ? std::nanf("") : inside(rng); break;
            }
            p.push_back(v);
        }
    }
    return p;
}

}  // namespace

TEST(BoxGridWarp, PackedStridedSingleAndInPlaceAgree) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<float> lattice(-100, 100);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const int col = 1 + static_cast<int>(rng() % 5), row = 1 + static_cast<int>(rng() % 5);
        std::vector<float> g(2 * static_cast<size_t>((col + 1) * (row + 1)));
        for (float& v : g) v = lattice(rng);
        const int n = static_cast<int>(rng() % 40);  // groups of several and the rest
        const std::vector<float> src = mixedPoints(col, row, n, rng);

        std::vector<float> packed(src.size());
        BDBoxGrid::warpPoints(g.data(), col, row, src.data(), packed.data(), n, 0, 2);

        std::vector<float> inPlace = src;
        BDBoxGrid::warpPoints(g.data(), col, row, inPlace.data(), inPlace.data(), n, 0, 2);

        // The same points one by one, and spread out with an offset and a wider step.
        std::vector<float> single(src.size());
        std::vector<float> spreadSrc(1 + 3 * static_cast<size_t>(n) + 1, 7.0f), spreadDst(spreadSrc.size(), -7.0f);
        for (int k = 0; k < n; ++k) {
            BDBoxGrid::warpPoints(g.data(), col, row, &src[2 * k], &single[2 * k], 1, 0, 2);
            spreadSrc[1 + 3 * k] = src[2 * k];
            spreadSrc[2 + 3 * k] = src[2 * k + 1];
        }
        BDBoxGrid::warpPoints(g.data(), col, row, spreadSrc.data(), spreadDst.data(), n, 1, 3);

        for (int k = 0; k < 2 * n; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(sameBits(packed[k], single[k])) << packed[k] << " " << single[k];
            EXPECT_TRUE(sameBits(inPlace[k], single[k])) << inPlace[k] << " " << single[k];
            EXPECT_TRUE(sameBits(spreadDst[1 + 3 * (k / 2) + k % 2], single[k]));
        }
        // Between the spread points nothing is written.
        for (int k = 0; k < n; ++k) EXPECT_EQ(spreadDst[3 + 3 * k], -7.0f);
    }
}
