// SortInRuns against std::sort: lists in one or a few stretches in order or
// against it, with ties, in more stretches than it merges, and at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "geometry/run_sort.h"

namespace zarvento {
namespace {

// A list of `stretches` stretches of `length` keys each, turning back at
// every stretch; `step` 0 repeats each key, so that stretches hold ties.
std::vector<int> Stretches(int stretches, int length, bool firstUp, int step) {
    std::vector<int> keys;
    int key = 1000;
    bool up = firstUp;
    for (int s = 0; s < stretches; ++s, up = !up)
        for (int k = 0; k < length; ++k) {
            keys.push_back(key);
            if (step == 0 && k % 2 == 0) continue;  // the next key ties with this one
            key += up ? std::max(step, 1) : -std::max(step, 1);
        }
    return keys;
}

TEST(RunSort, GivesWhatStdSortGives) {
    struct Case {
        const char* name;
        std::vector<int> keys;
    };
    std::mt19937 random(20261212);
    std::vector<int> shuffled(300);
    for (int& k : shuffled) k = static_cast<int>(random() % 1000);
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one", {7}},
        {"in order", Stretches(1, 50, true, 3)},
        {"against it", Stretches(1, 50, false, 3)},
        {"three stretches", Stretches(3, 40, true, 2)},
        {"eight stretches", Stretches(8, 20, false, 5)},
        {"nine stretches", Stretches(9, 20, true, 5)},
        {"ties going up and down", Stretches(4, 30, false, 0)},
        {"at random", shuffled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each key paired with its place: the order looks at the key alone,
        // so of equal keys any order is right.
        std::vector<std::pair<int, int>> got, want;
        for (std::size_t k = 0; k < c.keys.size(); ++k) got.push_back({c.keys[k], static_cast<int>(k)});
        want = got;
        const auto byKey = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
        SortInRuns(got.begin(), got.end(), byKey);
        std::sort(want.begin(), want.end(), byKey);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].first, want[k].first) << k;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);  // the same elements, each once
    }
}

}  // namespace
}  // namespace zarvento
