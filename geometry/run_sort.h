// SortInRuns: a sort for lists that mostly come in a few stretches already in
// order or in the reverse one, as the units of a contour along Z do.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace zarvento {

// Sorts [first, last) by `before`. The stretches that run in order, and those
// that run strictly against it (turned round here), are merged when there are
// a few of them; any other list is sorted outright. Elements no order tells
// apart may come in any order, as with std::sort.
template <typename Iterator, typename Before>
void SortInRuns(Iterator first, Iterator last, Before before) {
    constexpr std::size_t kMostStretches = 8;
    std::array<Iterator, kMostStretches + 1> bounds;
    std::size_t stretches = 0;
    for (Iterator at = first; at != last;) {
        if (stretches == kMostStretches) {
            std::sort(first, last, before);
            return;
        }
        const Iterator start = at++;
        if (at != last && before(*at, *start)) {
            while (at != last && before(*at, *std::prev(at))) ++at;
            std::reverse(start, at);
        } else {
            while (at != last && !before(*at, *std::prev(at))) ++at;
        }
        bounds[stretches++] = start;
    }
    bounds[stretches] = last;
    for (std::size_t k = 1; k < stretches; ++k) std::inplace_merge(first, bounds[k], bounds[k + 1], before);
}

}  // namespace zarvento
