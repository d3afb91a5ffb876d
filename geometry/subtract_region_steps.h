// The steps the engines of SubtractRegion share: the vertices with their grid
// and index, the split of units at them, the covered units, the start vertex,
// the turn at a vertex, the change log and the copies of boundary units; and
// the walk over far runs of the two near engines. Only they include it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/box_pairs.h"
#include "geometry/contour.h"
#include "geometry/primitives.h"
#include "geometry/run_sort.h"
#include "geometry/subtract_region.h"

namespace zarvento::subtraction {

// How far a unit's end may lie from the vertex it merged into (4 EPS): each
// point of a merged vertex lies within EPS of another.
constexpr double kSnapReach = 4e-6;

inline bool SamePoint(const Point3D& a, const Point3D& b) { return IsEqualPoint(a.z, a.x, b.z, b.x); }
inline bool SamePoint(const Point3D& a, double z, double x) { return IsEqualPoint(a.z, a.x, z, x); }

// Points in a grid of cells 4 EPS wide: the points equal within EPS to a
// point lie in the cells the square of half-width EPS about it reaches, one
// or two per axis, so a lookup reads one to four cells. The cells
// live in one open table with chains through a flat entry list, so that a
// call makes a handful of allocations however many points it holds.
class PointGrid {
public:
    explicit PointGrid(std::size_t expected) : reach_(EPS > 0.0 ? EPS : kDefaultEps), perCell_(0.25 / reach_) {
        std::size_t size = 16;
        while (size < 2 * expected) size *= 2;
        heads_.assign(size, -1);
        entries_.reserve(expected);
    }

    void Add(double z, double x, int id) {
        if (!std::isfinite(z) || !std::isfinite(x)) return;
        const std::uint64_t key = Key(Cell(z), Cell(x));
        int& head = heads_[Slot(key)];
        entries_.push_back({key, id, head});
        head = static_cast<int>(entries_.size()) - 1;
    }
    void Remove(double z, double x, int id) {
        if (!std::isfinite(z) || !std::isfinite(x)) return;
        const std::uint64_t key = Key(Cell(z), Cell(x));
        for (int e = heads_[Slot(key)]; e >= 0; e = entries_[static_cast<std::size_t>(e)].next) {
            Entry& entry = entries_[static_cast<std::size_t>(e)];
            if (entry.key == key && entry.id == id) {
                entry.id = -1;
                return;
            }
        }
    }
    // Appends the ids of the points that may lie within EPS of (z, x),
    // unsorted; an id stored at two points may come twice.
    void Near(double z, double x, std::vector<int>& out) const {
        if (!std::isfinite(z) || !std::isfinite(x)) return;
        // Only the cells the square of half-width EPS about the point reaches.
        // Rounding keeps each bound on the near side of every point within
        // EPS, and the cell of a coordinate never falls as it grows.
        const std::int64_t z1 = Cell(z - reach_), z2 = Cell(z + reach_);
        const std::int64_t x1 = Cell(x - reach_), x2 = Cell(x + reach_);
        for (std::int64_t cz = z1; cz <= z2; ++cz)
            for (std::int64_t cx = x1; cx <= x2; ++cx) {
                const std::uint64_t key = Key(cz, cx);
                for (int e = heads_[Slot(key)]; e >= 0; e = entries_[static_cast<std::size_t>(e)].next) {
                    const Entry& entry = entries_[static_cast<std::size_t>(e)];
                    if (entry.key == key && entry.id >= 0) out.push_back(entry.id);
                }
            }
    }

private:
    struct Entry {
        std::uint64_t key;
        int id;  // -1 once removed
        int next;
    };

    // Any cell numbering that never falls as v grows finds the same points;
    // this one is the floor of v over the width, taken without a call.
    std::int64_t Cell(double v) const {
        constexpr double kLimit = 4.0e18;
        const double c = std::clamp(v * perCell_, -kLimit, kLimit);
        const auto cell = static_cast<std::int64_t>(c);
        return static_cast<double>(cell) > c ? cell - 1 : cell;
    }
    static std::uint64_t Key(std::int64_t cz, std::int64_t cx) {
        return static_cast<std::uint64_t>(cz) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cx);
    }
    std::size_t Slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key ^ (key >> 29)) * 0xBF58476D1CE4E5B9ull >> 17) & (heads_.size() - 1);
    }

    double reach_;
    double perCell_;
    std::vector<int> heads_;
    std::vector<Entry> entries_;
};

inline void SortUnique(std::vector<int>& ids) {
    // A vertex of a chain mostly holds two ends: one unit arrives, one leaves.
    if (ids.size() == 2) {
        if (ids[0] > ids[1])
            std::swap(ids[0], ids[1]);
        else if (ids[0] == ids[1])
            ids.pop_back();
        return;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

struct Vertex {
    double z = 0.0;
    double x = 0.0;
};

// Everything the walk changes on units it does not own: each reversal and
// each cleared rapid flag, so that a call which applies nothing can undo them
// in reverse order, on the exception path as well.
class UnitChangeLog {
public:
    UnitChangeLog() = default;
    UnitChangeLog(const UnitChangeLog&) = delete;
    UnitChangeLog& operator=(const UnitChangeLog&) = delete;
    ~UnitChangeLog() {
        if (!kept_) Undo();
    }

    void Reverse(CUnit* unit) {
        entries_.push_back({unit, false, false});
        unit->Reverse();
    }
    void ClearRapid(CUnit* unit) {
        entries_.push_back({unit, true, unit->IsRapid});
        unit->IsRapid = false;
    }
    void Keep() { kept_ = true; }
    void Undo() {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->rapid)
                it->unit->IsRapid = it->wasRapid;
            else
                it->unit->Reverse();
        }
        entries_.clear();
    }

private:
    struct Entry {
        CUnit* unit;
        bool rapid;
        bool wasRapid;
    };
    std::vector<Entry> entries_;
    bool kept_ = false;
};

// ---------------------------------------------------------------- vertices

// Each vertex equal to an earlier one (the first such, duplicates included)
// is a duplicate; the earlier one keeps, coordinate by coordinate, the value
// of smaller magnitude. Earlier vertices move while the pass runs, and the
// grid follows them, so every comparison sees the values a plain scan would.
void MergeCloseVertices(std::vector<Vertex>& vertices, std::vector<int>* keys = nullptr);

// ---------------------------------------------------------------- split

// The unit's box; a line's, as its GetBoundBox makes it, without the call.
inline BoundBox BoxOf(const CUnit& unit) {
    BoundBox b;
    if (unit.Kind == kUnitLine) {
        b = {std::min(unit.StartPoint.z, unit.EndPoint.z), std::min(unit.StartPoint.x, unit.EndPoint.x),
             std::max(unit.StartPoint.z, unit.EndPoint.z), std::max(unit.StartPoint.x, unit.EndPoint.x)};
    } else {
        unit.GetBoundBox(b);
    }
    return b;
}

// The vertices sorted along Z, for the lookups by a unit's box.
class VertexIndex {
public:
    explicit VertexIndex(const std::vector<Vertex>& vertices) : vertices_(vertices) {
        order_.reserve(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i)
            if (std::isfinite(vertices[i].z) && std::isfinite(vertices[i].x)) order_.push_back(static_cast<int>(i));
        // The vertices of a contour along Z come in order of Z, or against it.
        SortInRuns(order_.begin(), order_.end(), [&](int a, int b) {
            return vertices_[static_cast<std::size_t>(a)].z < vertices_[static_cast<std::size_t>(b)].z;
        });
    }

    // Indices of the vertices within the box widened by slack, in list order.
    void InBox(const BoundBox& box, double slack, std::vector<int>& out) const {
        out.clear();
        const double zlo = std::min(box.zmin, box.zmax) - slack, zhi = std::max(box.zmin, box.zmax) + slack;
        const double xlo = std::min(box.xmin, box.xmax) - slack, xhi = std::max(box.xmin, box.xmax) + slack;
        auto it = order_.begin() + static_cast<std::ptrdiff_t>(FirstAtOrBeyond(zlo));
        for (; it != order_.end() && vertices_[static_cast<std::size_t>(*it)].z <= zhi; ++it) {
            const double x = vertices_[static_cast<std::size_t>(*it)].x;
            if (x >= xlo && x <= xhi) out.push_back(*it);
        }
        // Mostly a unit's own two ends, often in order already.
        if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
    }

    // Whether vertices a and b are the only ones whose Z lies from zlo to zhi:
    // then a box of that span holds no other. False when others may lie
    // there. The first call ranks the vertices along Z.
    bool AloneAlongZ(int a, int b, double zlo, double zhi) const {
        if (rank_.empty()) {
            rank_.assign(vertices_.size(), -1);
            for (std::size_t k = 0; k < order_.size(); ++k)
                rank_[static_cast<std::size_t>(order_[k])] = static_cast<int>(k);
        }
        const int ra = rank_[static_cast<std::size_t>(a)], rb = rank_[static_cast<std::size_t>(b)];
        if (ra < 0 || rb < 0 || std::abs(ra - rb) != 1) return false;
        const auto z = [&](int rank) {
            return vertices_[static_cast<std::size_t>(order_[static_cast<std::size_t>(rank)])].z;
        };
        const int lo = std::min(ra, rb), hi = std::max(ra, rb);
        return (lo == 0 || z(lo - 1) < zlo) && (hi + 1 == static_cast<int>(order_.size()) || z(hi + 1) > zhi);
    }

private:
    // The first place in the order whose vertex lies at zlo or beyond (as
    // lower_bound finds it), looked for outwards from where the last search
    // ended: a contour's units come one after another along it.
    std::size_t FirstAtOrBeyond(double zlo) const {
        const auto below = [&](std::size_t k) { return vertices_[static_cast<std::size_t>(order_[k])].z < zlo; };
        const std::size_t n = order_.size();
        const std::size_t h = std::min(hint_, n);
        // Every place before lo is below zlo; the one sought is at most hi.
        std::size_t lo = h, hi = h;
        if (h < n && below(h)) {
            lo = hi = h + 1;
            for (std::size_t step = 1; hi < n && below(hi); step *= 2) {
                lo = hi + 1;
                hi = std::min(n, hi + step);
            }
        } else {
            for (std::size_t step = 1; lo > 0 && !below(lo - 1); step *= 2) {
                hi = lo - 1;
                lo = lo > step ? lo - step : 0;
            }
        }
        const auto it = std::lower_bound(order_.begin() + static_cast<std::ptrdiff_t>(lo),
                                         order_.begin() + static_cast<std::ptrdiff_t>(hi), zlo,
                                         [&](int a, double z) { return vertices_[static_cast<std::size_t>(a)].z < z; });
        hint_ = static_cast<std::size_t>(it - order_.begin());
        return hint_;
    }

    const std::vector<Vertex>& vertices_;
    std::vector<int> order_;
    mutable std::size_t hint_ = 0;
    mutable std::vector<int> rank_;  // each vertex's place in the order, -1 when not there
};

// Whether the vertices found by the unit's box are its own two ends, to the
// bit, and the ends lie too far apart to snap onto each other: then nothing
// cuts or moves the unit (most units of a long contour).
inline bool HoldsOnlyItsEnds(const CUnit& unit, const std::vector<Vertex>& vertices, const std::vector<int>& found) {
    if (found.size() != 2 || !(EPS > 0.0)) return false;
    const Vertex& a = vertices[static_cast<std::size_t>(found[0])];
    const Vertex& b = vertices[static_cast<std::size_t>(found[1])];
    const Point3D& s = unit.StartPoint;
    const Point3D& e = unit.EndPoint;
    const bool ends = (a.z == s.z && a.x == s.x && b.z == e.z && b.x == e.x) ||
                      (a.z == e.z && a.x == e.x && b.z == s.z && b.x == s.x);
    return ends && !(Distance(s.z, s.x, e.z, e.x) < kSnapReach);
}

// Splits the unit at the vertices that lie on it away from its ends. Adds the
// unit itself, or its pieces (also kept in `pieces`), to the elementary units.
void SplitUnit(CUnit* unit, const std::vector<Vertex>& vertices, const VertexIndex& index, std::vector<int>& scratch,
               std::vector<CUnit*>& elementary, std::vector<UnitPtr>& pieces);

// ---------------------------------------------------------------- covered units

// The units' boxes; a line's, as its GetBoundBox makes it.
std::vector<UnitBox> BoxesOf(const std::vector<CUnit*>& units);

// Two passes: a unit covered by a later unit is dropped, then, of the units
// left, one covered by an earlier unit; all units of a pass take part in its
// comparisons until it is over. The second pass looks at the first's pairs
// whose units are both left: the pairs of the units left, in the same order.
// Returns the boxes of the units left.
std::vector<UnitBox> DropCovered(std::vector<CUnit*>& units);

// ---------------------------------------------------------------- start vertex

// The index of the nearest vertex that can be seen from the reference point;
// throws when there is none. boxes hold the units (they may be larger).
std::size_t FindStartVertex(const std::vector<Vertex>& vertices, const std::vector<CUnit*>& units,
                            const std::vector<UnitBox>& boxes, double refZ, double refX);

// ---------------------------------------------------------------- walk

// Whether a walk's boundary is one closed chain round the reference point:
// among units a millionth of a millimetre long, a walk can close round a
// sliver of its own instead of the face it set out round.
bool HoldsReference(const std::vector<CUnit*>& boundary, double refZ, double refX);

// Whether the unit chosen at a vertex was turned round there. A unit the
// walk has taken before and now takes turned round is one it runs back
// along: a unit with an open end (a trace of the figure ending inside the
// face) walked out and back. Such a walk goes round no face, not even when
// the unit is the first it took; taking the first unit again as it was
// taken closes the walk.
inline bool TurnedNow(const CUnit* chosen, const std::vector<CUnit*>& reversedNow) {
    return std::find(reversedNow.begin(), reversedNow.end(), chosen) != reversedNow.end();
}

// Of several units leaving P, the first one counter-clockwise about P
// from the arriving unit (turned to leave P). Units leave P in the order
// of their directions there; units that leave in one direction part by
// their bends, the one that bends further to the left lying counter-
// clockwise of the other, however near P the order is looked at. Null
// when only the arriving unit itself (or one lying along it) is left:
// the walk cannot go on.
CUnit* TurnNext(const CUnit& current, const std::vector<CUnit*>& candidates);

// ---------------------------------------------------------------- apply

// Units by identity, with their slots: the stock's for the lookups of the
// boundary's units (the stock the whole arrangement takes is the short one),
// a cutter's for handing its units over.
class UnitSlots {
public:
    explicit UnitSlots(const Contour& stock) {
        slots_.reserve(static_cast<std::size_t>(stock.Count()));
        for (int k = 0; k < stock.Count(); ++k) slots_.push_back({stock.GetUnit(k), k});
        Sort();
    }
    explicit UnitSlots(const std::vector<UnitPtr>& units) {
        slots_.reserve(units.size());
        for (std::size_t k = 0; k < units.size(); ++k) slots_.push_back({units[k].get(), static_cast<int>(k)});
        Sort();
    }
    // The unit's slot; -1 when it is none of the units.
    int SlotOf(const CUnit* unit) const {
        const auto it = std::lower_bound(slots_.begin(), slots_.end(), unit,
                                         [](const Slot& a, const CUnit* u) { return Before(a.unit, u); });
        return it != slots_.end() && it->unit == unit ? it->slot : -1;
    }

private:
    struct Slot {
        const CUnit* unit;
        int slot;
    };
    static bool Before(const CUnit* a, const CUnit* b) { return std::less<const CUnit*>()(a, b); }
    void Sort() {
        std::sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) { return Before(a.unit, b.unit); });
    }
    std::vector<Slot> slots_;
};

// The copies of boundary units that join the stock. A cutter that goes with
// the call hands over each of its own units the boundary takes whole, where a
// copy would only repeat it; pieces, a unit met twice and units whose copy
// would differ are copied as ever. What is not taken stays in the cutter.
class BoundaryCopies {
public:
    BoundaryCopies(Contour& cutter, bool take) : cutter_(cutter) {
        if (take) cutter_.SwapUnits(units_);
    }
    BoundaryCopies(const BoundaryCopies&) = delete;
    BoundaryCopies& operator=(const BoundaryCopies&) = delete;
    ~BoundaryCopies();

    // The unit itself when the cutter hands it over, else a copy of it.
    UnitPtr Of(const CUnit* unit);

private:
    std::size_t SlotOf(const CUnit* unit);

    Contour& cutter_;
    std::vector<UnitPtr> units_;
    std::optional<UnitSlots> index_;
    std::size_t last_ = static_cast<std::size_t>(-1);
    int scans_ = 0;
};

// ---------------------------------------------------------------- near runs

// How far beyond the other contour's box a unit still counts as near (the
// stock near the cutter, the cutter near the stock): far more than the
// tolerances of the arrangement (a few EPS).
constexpr double kNearMargin = 1e-2;
constexpr double kNearMarginInEps = 1e4;

inline UnitBox Grown(const UnitBox& box, double by) {
    return {box.zmin - by, box.xmin - by, box.zmax + by, box.xmax + by};
}
inline bool Meets(const UnitBox& a, const UnitBox& b) {
    return a.zmin <= b.zmax && b.zmin <= a.zmax && a.xmin <= b.xmax && b.xmin <= a.xmax;
}
inline bool Holds(const UnitBox& box, double z, double x) {
    return z >= box.zmin && z <= box.zmax && x >= box.xmin && x <= box.xmax;
}

// A box holding the unit, from its ends (an arc: from its circle), widened by
// EPS against rounding; false for kinds other than lines and arcs.
inline bool RoughUnitBox(const CUnit& unit, UnitBox& box) {
    const Point3D& a = unit.StartPoint;
    const Point3D& b = unit.EndPoint;
    if (unit.Kind == kUnitLine) {
        box = UnitBox::OfSegment(a.z, a.x, b.z, b.x);
    } else if (unit.Kind == kUnitArc) {
        const auto& arc = static_cast<const CArcUnit&>(unit);
        const double r = std::fabs(arc.Radius);
        box = {arc.CentrePoint.z - r, arc.CentrePoint.x - r, arc.CentrePoint.z + r, arc.CentrePoint.x + r};
    } else {
        return false;
    }
    box = Grown(box, EPS);
    return std::isfinite(box.zmin) && std::isfinite(box.xmin) && std::isfinite(box.zmax) && std::isfinite(box.xmax);
}

// Where the boundary goes: a unit of the arrangement, or `count` units of a
// far run from slot `first` on when unit is null (stock slots, cyclically;
// or cutter slots).
struct Segment {
    CUnit* unit = nullptr;
    int first = 0;
    int count = 0;
};

// Going: the walk stands at a vertex of the arrangement and goes on.
enum class NearWalkEnd { Going, Closed, Failed, Unsupported };

// The walk of the whole arrangement, step for step, over the units of the
// arrangement near the other contour and the far runs carried over whole
// (runs of stock units, or stretches of cutter units), each crossed in one
// go: inside a run each vertex has the arriving unit and the next one only,
// so the walk takes the next one. The subclass says where the runs lie and
// fills the items, in the order the whole arrangement would hold them.
class RunWalk {
protected:
    RunWalk() = default;
    RunWalk(const RunWalk&) = delete;
    RunWalk& operator=(const RunWalk&) = delete;
    ~RunWalk() = default;

    // The far unit in a run's slot; the slot before it and after it, and
    // whether the unit after it is far as well.
    virtual CUnit* RunUnit(int slot) const = 0;
    virtual int PrevSlot(int slot) const = 0;
    virtual int NextSlot(int slot) const = 0;
    virtual bool RunGoesOn(int slot) const = 0;
    // The slot of the last of `count` run units from `first` on.
    virtual int LastSlot(int first, int count) const = 0;

    // Walks from the start, which lies inside a run when farStart (the
    // run's unit leaving there) is 0 or more.
    NearWalkEnd Walk(const Vertex& start, int farStart, double refZ, double refX, UnitChangeLog& log);
    // Whether the boundary chains along its walk as ChainAlongBoundary finds
    // it: each segment's end meets the start of the next segment and of no
    // other. Inside a run each end meets the next unit's start alone.
    bool ChainsAlongBoundary() const;
    // A far unit at an end of a run: the slot the whole arrangement orders it
    // by, and its slot in the run.
    struct RunEnd {
        int origin;
        CUnit* unit;
        int slot;
    };
    // Fills the items in the whole arrangement's order: the arrangement's
    // units by the slot they come from (`origins`, sorted by unit), and the
    // far units at the ends of the runs.
    void OrderItems(const std::vector<CUnit*>& elementary, const std::vector<std::pair<const CUnit*, int>>& origins,
                    const std::vector<RunEnd>& runEnds);
    const CUnit& FirstOf(const Segment& s) const { return s.unit ? *s.unit : *RunUnit(s.first); }
    const CUnit& LastOf(const Segment& s) const { return s.unit ? *s.unit : *RunUnit(LastSlot(s.first, s.count)); }

    // What the walk meets: the arrangement's units and the far units at the
    // ends of each run; the far ones with their slots, sorted by unit.
    std::vector<CUnit*> items_;
    std::vector<std::pair<const CUnit*, int>> farItems_;
    std::size_t maxSteps_ = 0;
    std::vector<Segment> boundary_;

private:
    // The slot of a far item, -1 for a unit of the arrangement.
    int RunSlotOf(const CUnit* unit) const {
        const auto it = std::lower_bound(farItems_.begin(), farItems_.end(), std::pair<const CUnit*, int>(unit, -1));
        return it != farItems_.end() && it->first == unit ? it->second : -1;
    }
    NearWalkEnd TakeRun(int k, const Vertex& start);

    std::size_t step_ = 0;
    UnitPtr current_;
    double pz_ = 0.0, px_ = 0.0;
    const CUnit* front_ = nullptr;
};

// The end of ApplyBoundary for a boundary given as `order` (a stock slot, or
// -1 - the index of a clone, in walk order): the stock units left out go to
// the removed list, and the stock takes the chain from the kept stock unit
// in the lowest slot (or else the walk's first unit), as ChainAlongBoundary
// orders ApplyBoundary's units. `kept`, `taken` and `units` are scratch room; the
// stock's old units are destroyed before the call returns.
void ApplyOrder(Contour& stock, const std::vector<CUnit*>& stockUnits, std::vector<int>& order,
                std::vector<UnitPtr>& clones, RemovedUnitList& removed, std::vector<char>& kept,
                std::vector<UnitPtr>& taken, std::vector<UnitPtr>& units);

// ---------------------------------------------------------------- the engines

// Each engine takes a cutter without zero-length units and applies the new
// boundary, or leaves everything as it was, as SubtractRegion says; with
// takeCutter the cutter goes with the call and its units may join the stock.
// The near ones return nothing when the whole arrangement has to decide.
std::optional<int> SubtractNearCutter(Contour& stock, Contour& cutter, bool takeCutter, double refZ, double refX,
                                      RemovedUnitList& removed, AddedUnitList& added);
std::optional<int> SubtractNearStock(Contour& stock, Contour& cutter, bool takeCutter, double refZ, double refX,
                                     RemovedUnitList& removed, AddedUnitList& added);
// draw: the arrangement and the walk are drawn (the diagnostic run's step).
int SubtractWholeStock(Contour& stock, Contour& cutter, bool takeCutter, double refZ, double refX,
                       RemovedUnitList& removed, AddedUnitList& added, bool draw);

}  // namespace zarvento::subtraction
