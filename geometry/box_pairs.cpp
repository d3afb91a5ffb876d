// The Z sweep behind OverlappingBoxPairs: boxes enter in order of their low Z
// and meet only the boxes still open at that Z.
#include "geometry/box_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "geometry/run_sort.h"

namespace zarvento {

namespace {

struct SweepBox {
    double zlo, zhi, xlo, xhi;
    int index;
    int set;  // 0 or 1
};

SweepBox Widened(const UnitBox& box, int index, int set, double slack) {
    // Boxes of units beyond the clipping range may come reversed; order them.
    const double z1 = std::min(box.zmin, box.zmax), z2 = std::max(box.zmin, box.zmax);
    const double x1 = std::min(box.xmin, box.xmax), x2 = std::max(box.xmin, box.xmax);
    return {z1 - slack, z2 + slack, x1 - slack, x2 + slack, index, set};
}

// A box with a NaN coordinate belongs to a unit on which no point lies; it
// takes no part (and would break the ordering of the sweep).
void AddBoxes(std::vector<SweepBox>& boxes, const std::vector<UnitBox>& from, int set, double slack) {
    for (std::size_t i = 0; i < from.size(); ++i) {
        const UnitBox& b = from[i];
        if (std::isnan(b.zmin) || std::isnan(b.zmax) || std::isnan(b.xmin) || std::isnan(b.xmax)) continue;
        boxes.push_back(Widened(b, static_cast<int>(i), set, slack));
    }
}

// The sweep's order: by low Z, then set, then index. No two boxes tie, so the
// sorted list is the same however it is reached.
bool SweepsBefore(const SweepBox& l, const SweepBox& r) {
    return l.zlo < r.zlo || (l.zlo == r.zlo && (l.set < r.set || (l.set == r.set && l.index < r.index)));
}

// Puts the boxes of the first set (the first `firstSet` of the list) and of
// the second in the sweep's order, each run on its own and then the two merged.
void SortBoxes(std::vector<SweepBox>& boxes, std::size_t firstSet) {
    const auto middle = boxes.begin() + static_cast<std::ptrdiff_t>(firstSet);
    SortInRuns(boxes.begin(), middle, SweepsBefore);
    SortInRuns(middle, boxes.end(), SweepsBefore);
    if (middle != boxes.begin() && middle != boxes.end())
        std::inplace_merge(boxes.begin(), middle, boxes.end(), SweepsBefore);
}

// Sweeps the boxes of both sets (or one set against itself when single), in
// the sweep's order, and calls emit(first set index, second set index) for
// each overlapping pair.
template <typename Emit>
void Sweep(const std::vector<SweepBox>& boxes, bool single, Emit emit) {
    std::vector<const SweepBox*> open[2];
    for (const SweepBox& box : boxes) {
        std::vector<const SweepBox*>& others = open[single ? 0 : 1 - box.set];
        std::size_t kept = 0;
        for (std::size_t k = 0; k < others.size(); ++k) {
            const SweepBox* other = others[k];
            if (other->zhi < box.zlo) continue;  // closed for good: every later box starts further on
            others[kept++] = other;
            if (other->xhi < box.xlo || box.xhi < other->xlo) continue;
            if (single)
                emit(std::min(box.index, other->index), std::max(box.index, other->index));
            else if (box.set == 0)
                emit(box.index, other->index);
            else
                emit(other->index, box.index);
        }
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(kept), others.end());
        open[single ? 0 : box.set].push_back(&box);
    }
}

}  // namespace

std::vector<BoxPair> OverlappingBoxPairs(const std::vector<UnitBox>& a, const std::vector<UnitBox>& b, double slack) {
    std::vector<SweepBox> boxes;
    boxes.reserve(a.size() + b.size());
    AddBoxes(boxes, a, 0, slack);
    const std::size_t firstSet = boxes.size();
    AddBoxes(boxes, b, 1, slack);
    SortBoxes(boxes, firstSet);
    std::vector<BoxPair> pairs;
    Sweep(boxes, false, [&](int i, int j) { pairs.emplace_back(i, j); });
    SortInRuns(pairs.begin(), pairs.end(), std::less<BoxPair>());
    return pairs;
}

ChainBoxTree::ChainBoxTree(const std::vector<UnitBox>& boxes, double slack) : boxes_(&boxes), slack_(slack) {
    runs_ = (boxes.size() + kRun - 1) / kRun;
    while (leaves_ < runs_) leaves_ *= 2;
    nodes_.assign(2 * leaves_, Box{});
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box b = BoxOf(i);
        if (!b.valid) continue;
        Box& leaf = nodes_[leaves_ + i / kRun];
        if (!leaf.valid) {
            leaf = b;
            continue;
        }
        leaf.zlo = std::min(leaf.zlo, b.zlo);
        leaf.zhi = std::max(leaf.zhi, b.zhi);
        leaf.xlo = std::min(leaf.xlo, b.xlo);
        leaf.xhi = std::max(leaf.xhi, b.xhi);
    }
    for (std::size_t k = leaves_; k-- > 1;) {
        const Box& l = nodes_[2 * k];
        const Box& r = nodes_[2 * k + 1];
        if (!l.valid || !r.valid) {
            nodes_[k] = l.valid ? l : r;
            continue;
        }
        nodes_[k] = {std::min(l.zlo, r.zlo), std::max(l.zhi, r.zhi), std::min(l.xlo, r.xlo), std::max(l.xhi, r.xhi),
                     true};
    }
}

ChainBoxTree::Box ChainBoxTree::BoxOf(std::size_t i) const {
    const UnitBox& b = (*boxes_)[i];
    if (std::isnan(b.zmin) || std::isnan(b.zmax) || std::isnan(b.xmin) || std::isnan(b.xmax)) return {};
    const SweepBox w = Widened(b, static_cast<int>(i), 0, slack_);
    return {w.zlo, w.zhi, w.xlo, w.xhi, true};
}

std::vector<BoxPair> SelfOverlappingBoxPairs(const std::vector<UnitBox>& a, double slack) {
    std::vector<SweepBox> boxes;
    boxes.reserve(a.size());
    AddBoxes(boxes, a, 0, slack);
    SortBoxes(boxes, boxes.size());
    std::vector<BoxPair> pairs;
    Sweep(boxes, true, [&](int i, int j) { pairs.emplace_back(i, j); });
    SortInRuns(pairs.begin(), pairs.end(), std::less<BoxPair>());
    return pairs;
}

}  // namespace zarvento
