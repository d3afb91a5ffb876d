// The box sweep: every overlapping pair found once, in order of the first
// index and then the second, as a check of all pairs would list them; and
// the chain's tree, which gives one unit's partners in that order.
#include "geometry/box_pairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zarvento {
namespace {

bool Overlap(const UnitBox& a, const UnitBox& b, double slack) {
    return a.zmin - slack <= b.zmax + slack && b.zmin - slack <= a.zmax + slack && a.xmin - slack <= b.xmax + slack &&
           b.xmin - slack <= a.xmax + slack;
}

// Boxes along a wavy chain with some far jumps back, so that runs of pairs
// of one first index differ in length and come out of the sweep unordered.
std::vector<UnitBox> ChainBoxes(int count, std::uint32_t seed) {
    std::vector<UnitBox> boxes;
    double z = 0.0, x = 5.0;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double dz = static_cast<double>(seed % 100) / 50.0 - 0.3;
        const double dx = std::sin(i * 0.7) * 2.0;
        const double z2 = (seed >> 24) % 17 == 0 ? z - 40.0 : z + dz, x2 = x + dx;
        boxes.push_back({std::min(z, z2), std::min(x, x2), std::max(z, z2), std::max(x, x2)});
        z = z2;
        x = x2;
    }
    return boxes;
}

TEST(BoxPairs, PairsAreThoseOfTheFullCheckInTheirOrder) {
    const struct {
        int a, b;
        std::uint32_t seed;
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {7, 3, 4}, {120, 90, 5}, {400, 1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        const std::vector<UnitBox> a = ChainBoxes(c.a, c.seed), b = ChainBoxes(c.b, c.seed + 100);
        std::vector<BoxPair> self, cross;
        for (int i = 0; i < c.a; ++i) {
            for (int j = i + 1; j < c.a; ++j)
                if (Overlap(a[i], a[j], 0.01)) self.emplace_back(i, j);
            for (int j = 0; j < c.b; ++j)
                if (Overlap(a[i], b[j], 0.01)) cross.emplace_back(i, j);
        }
        EXPECT_EQ(SelfOverlappingBoxPairs(a, 0.01), self);
        EXPECT_EQ(OverlappingBoxPairs(a, b, 0.01), cross);
    }
}

// The tree gives each unit's partners as the sweep pairs them, in order, and
// stops where the caller does: over wavy chains with far jumps back, boxes
// touching to the bit (a line's ends shared by the next), boxes with a NaN
// (no partners) and an infinite one (partner of every box it meets).
TEST(BoxPairs, TheChainsTreeGivesEachUnitsPartnersInOrder) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (int count : {0, 1, 7, 8, 9, 64, 333}) {
        SCOPED_TRACE(count);
        std::vector<UnitBox> boxes = ChainBoxes(count, static_cast<std::uint32_t>(count) + 11);
        if (count > 8) {
            boxes[3] = {nan, 0.0, 1.0, 1.0};
            boxes[5] = {-inf, 4.0, 2.0, 6.0};
            boxes[count - 1] = boxes[count - 2];
        }
        const std::vector<BoxPair> pairs = SelfOverlappingBoxPairs(boxes, 0.01);
        const ChainBoxTree chain(boxes, 0.01);
        std::vector<BoxPair> found;
        for (int i = 0; i < count; ++i)
            EXPECT_FALSE(chain.FindAfter(i, [&](int j) {
                found.emplace_back(i, j);
                return false;
            }));
        EXPECT_EQ(found, pairs);
        // Stopped at a unit's second partner, it visits no more.
        for (std::size_t p = 0; p + 1 < pairs.size(); ++p) {
            if (pairs[p].first != pairs[p + 1].first || (p > 0 && pairs[p - 1].first == pairs[p].first)) continue;
            std::vector<int> seen;
            EXPECT_TRUE(chain.FindAfter(pairs[p].first, [&](int j) {
                seen.push_back(j);
                return j == pairs[p + 1].second;
            }));
            EXPECT_EQ(seen, (std::vector<int>{pairs[p].second, pairs[p + 1].second}));
        }
    }
}

}  // namespace
}  // namespace zarvento
