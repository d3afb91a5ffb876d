// Candidate pairs of units found through their bounding boxes by a sweep along
// Z, so that pair tests over long contours cost the number of near pairs and
// not the product of the unit counts; and the partners of one unit of a chain
// at a time, for a caller that wants only the first of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zarvento {

// A unit's box in the contour order zmin, xmin, zmax, xmax.
struct UnitBox {
    double zmin = 0.0;
    double xmin = 0.0;
    double zmax = 0.0;
    double xmax = 0.0;

    // The box of the segment between two points, a line's own box.
    static UnitBox OfSegment(double z1, double x1, double z2, double x2) {
        return {std::min(z1, z2), std::min(x1, x2), std::max(z1, z2), std::max(x1, x2)};
    }
};

using BoxPair = std::pair<int, int>;

// Every pair (i, j), i from a and j from b, whose boxes overlap once each is
// widened by slack on every side; sorted by i, then j. A caller applies its
// exact test to the pairs, so the list may hold a few more than needed but
// never misses a pair whose boxes overlap.
std::vector<BoxPair> OverlappingBoxPairs(const std::vector<UnitBox>& a, const std::vector<UnitBox>& b, double slack);

// The same within one list: pairs i < j, sorted by i, then j.
std::vector<BoxPair> SelfOverlappingBoxPairs(const std::vector<UnitBox>& a, double slack);

// The boxes of a chain of units (a contour's, in its order) under a tree of
// the boxes of their runs: the partners j > i of unit i, those
// SelfOverlappingBoxPairs pairs it with, come one by one in ascending order
// at the cost of the runs of the chain that come near it, so that a caller
// that stops at the first it wants never lists the rest. (A dense face whose
// offset folds over itself for millimetres has pairs by the square of its
// units; the chain's own runs keep the tree's boxes small.) The boxes are
// read, not copied: they must outlive it.
class ChainBoxTree {
public:
    ChainBoxTree(const std::vector<UnitBox>& boxes, double slack);

    // Calls visit(j) for each partner j of unit i in ascending order until
    // it returns true; whether it did.
    template <typename Visit>
    bool FindAfter(int i, Visit&& visit) const {
        if (i < 0 || static_cast<std::size_t>(i) >= boxes_->size()) return false;
        const Box own = BoxOf(static_cast<std::size_t>(i));
        if (!own.valid) return false;
        const std::size_t first = static_cast<std::size_t>(i) + 1;
        const std::size_t run = first / kRun;
        // The rest of its own run, then the runs after it.
        for (std::size_t j = first; j < std::min(boxes_->size(), (run + 1) * kRun); ++j)
            if (Overlap(own, BoxOf(j)) && visit(static_cast<int>(j))) return true;
        return runs_ > run + 1 && Descend(1, 0, leaves_, run + 1, own, visit);
    }

private:
    struct Box {
        double zlo = 0.0, zhi = 0.0, xlo = 0.0, xhi = 0.0;
        bool valid = false;  // no coordinate of the unit's box is NaN (an empty node: none of its boxes)
    };
    static constexpr std::size_t kRun = 8;

    // Unit i's box widened by the slack, as the sweep widens it.
    Box BoxOf(std::size_t i) const;
    // The sweep's test, exactly: boxes whose sides touch overlap.
    static bool Overlap(const Box& a, const Box& b) {
        return a.valid && b.valid && !(a.zhi < b.zlo || b.zhi < a.zlo || a.xhi < b.xlo || b.xhi < a.xlo);
    }
    // The node's runs [lo, hi), those from `from` on, in order.
    template <typename Visit>
    bool Descend(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, const Box& own,
                 Visit& visit) const {
        if (hi <= from || lo >= runs_ || !Overlap(nodes_[node], own)) return false;
        if (hi - lo == 1) {
            for (std::size_t j = lo * kRun; j < std::min(boxes_->size(), hi * kRun); ++j)
                if (Overlap(own, BoxOf(j)) && visit(static_cast<int>(j))) return true;
            return false;
        }
        const std::size_t mid = lo + (hi - lo) / 2;
        return Descend(2 * node, lo, mid, from, own, visit) || Descend(2 * node + 1, mid, hi, from, own, visit);
    }

    const std::vector<UnitBox>* boxes_;
    double slack_;
    std::size_t runs_ = 0, leaves_ = 1;
    std::vector<Box> nodes_;  // node k's children are 2k and 2k + 1; the leaves, from leaves_ on, are the runs
};

}  // namespace zarvento
