// RelationCells against a std::map of the cells set: writes row by row as
// the builder and a stored choice make them, against that order, shuffled,
// rows of more cells than a row keeps in itself, cells set again and back
// to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "geometry/relation_cells.h"

namespace zarvento {
namespace {

using Write = std::array<int, 3>;  // row, column, value

// The joins of a chain of n units, both ways, in the order the builder sets
// them: (k, k + 1) then (k + 1, k).
std::vector<Write> ChainJoins(int n, int value) {
    std::vector<Write> writes;
    for (int k = 0; k + 1 < n; ++k) {
        writes.push_back({k, k + 1, value});
        writes.push_back({k + 1, k, value});
    }
    return writes;
}

// Every cell read and the walk of the cells against the map, after each
// write of the case (a check after each of a long case would cost its square:
// then every step'th write only, and after the last).
void ExpectLikeTheMap(const std::vector<Write>& writes, int size, const char* name, std::size_t step = 1) {
    RelationCells cells(size);
    std::map<std::pair<int, int>, int> expected;
    for (std::size_t w = 0; w < writes.size(); ++w) {
        const auto [i, j, value] = writes[w];
        cells.Set(i, j, value);
        if (value == 0)
            expected.erase({i, j});
        else
            expected[{i, j}] = value;
        if ((w + 1) % step != 0 && w + 1 != writes.size()) continue;
        std::vector<std::pair<std::pair<int, int>, int>> walked;
        cells.ForEach([&](int a, int b, int v) { walked.push_back({{a, b}, v}); });
        ASSERT_EQ(walked, (std::vector<std::pair<std::pair<int, int>, int>>(expected.begin(), expected.end())))
            << name << " after write " << w;
        for (int a = 0; a < size; ++a)
            for (int b = std::max(0, a - 3); b < std::min(size, a + 4); ++b) {
                const auto cell = expected.find({a, b});
                ASSERT_EQ(cells.Get(a, b), cell == expected.end() ? 0 : cell->second)
                    << name << " cell " << a << " " << b << " after write " << w;
            }
    }
}

TEST(RelationCells, ReadAsAMapOfTheCellsSet) {
    constexpr int kUnits = 600;
    std::mt19937 random(20261213);
    const std::vector<Write> chain = ChainJoins(kUnits, 4);

    std::vector<Write> reversed(chain.rbegin(), chain.rend());
    std::vector<Write> shuffled = chain;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // The stored cells in order, then the builder's pass over them: some set
    // again, some back to 0, and joins across a removed loop set anew.
    std::vector<Write> rebuilt = chain;
    for (int k = 0; k + 3 < kUnits; k += 3) {
        rebuilt.push_back({k, k + 1, 0});
        rebuilt.push_back({k, k + 3, 2});
        rebuilt.push_back({k + 3, k, 2});
        rebuilt.push_back({k + 1, k, 1});
    }
    // Every other join stored, the rest set in order between them.
    std::vector<Write> between;
    for (int k = 0; k + 1 < kUnits; k += 2) between.push_back({k, k + 1, 3});
    for (int k = 1; k + 1 < kUnits; k += 2) between.push_back({k, k + 1, 1});
    // Writes at random over a narrow band, values 0 among them.
    std::vector<Write> noisy;
    for (int w = 0; w < 3000; ++w) {
        const int i = static_cast<int>(random() % kUnits);
        const int j = std::clamp(i + static_cast<int>(random() % 5) - 2, 0, kUnits - 1);
        noisy.push_back({i, j, static_cast<int>(random() % 4)});
    }

    // One row full, at random, then emptied again cell by cell.
    std::vector<Write> fullRow;
    for (int j = 0; j < 7; ++j) fullRow.push_back({3, j, j + 1});
    std::shuffle(fullRow.begin(), fullRow.end(), random);
    for (int j = 6; j >= 0; j -= 2) fullRow.push_back({3, j, 0});
    for (int j = 0; j < 7; j += 3) fullRow.push_back({3, j, 9});
    for (int j = 0; j < 7; ++j) fullRow.push_back({3, j, 0});

    ExpectLikeTheMap({}, 3, "none");
    ExpectLikeTheMap(fullRow, 7, "one row full");
    ExpectLikeTheMap({{2, 1, 0}}, 3, "a zero never set");
    ExpectLikeTheMap({{2, 2, 1}, {0, 1, 3}, {2, 2, 0}, {0, 0, 5}, {2, 2, 7}}, 3, "a few back and forth");
    ExpectLikeTheMap(chain, kUnits, "row by row", 97);
    ExpectLikeTheMap(reversed, kUnits, "against the rows", 97);
    ExpectLikeTheMap(shuffled, kUnits, "shuffled", 97);
    ExpectLikeTheMap(rebuilt, kUnits, "stored, then rebuilt", 97);
    ExpectLikeTheMap(between, kUnits, "between the stored", 97);
    ExpectLikeTheMap(noisy, kUnits, "at random with zeros", 97);
}

}  // namespace
}  // namespace zarvento
