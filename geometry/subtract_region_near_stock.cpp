// The near-stock engine of SubtractRegion, the near-cutter one's mirror for a
// short stock and a long cutter (a working contour of thousands of units
// against a bar's outline): only the cutter near the stock enters the
// arrangement.
//
// A cutter unit whose box keeps beyond the margin from every stock unit, and
// whose box holds no vertex but its own two ends, passes through the whole
// arrangement untouched: no crossing or vertex cuts it, its ends merge with
// nothing, it covers nothing and nothing covers it, and at each of its ends
// the walk meets it and its neighbour only. Runs of such units that are not
// rapid (stretches) are carried as whole chains, and the walk crosses one in a
// go when it enters at its first unit. The vertices near the stock are merged
// as the whole list merges them: those within half the margin of a stock
// unit's box, which merging moves by an eighth of the margin at most, while
// every other vertex lies beyond three quarters of it and meets no other
// vertex. Whatever else the call meets (a cutter whose units do not meet end
// to start exactly, a vertex between those bands, a near unit passing by a far
// vertex, a stretch taken against the cutter's direction, a boundary that does
// not chain along the walk) goes through the whole arrangement instead.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/subtract_region_steps.h"
#include "platform/core/process_state.h"

namespace zarvento {

namespace subtraction {

namespace {

// Below this many cutter units the whole arrangement costs about as little;
// above this many stock units each cutter unit would be held against too
// many boxes.
constexpr int kNearStockMinCutterUnits = 32;
constexpr int kNearStockMaxStockUnits = 32;

int nearStockSubtractions = 0;

ZARVENTO_STATE_RESET { nearStockSubtractions = 0; }

class NearStockSubtraction : private RunWalk {
public:
    // With takeCutter the cutter goes with the call: Apply may take its units.
    NearStockSubtraction(Contour& stock, Contour& cutter, bool takeCutter)
        : stock_(stock), cutter_(cutter), takeCutter_(takeCutter), n_(stock.Count()), m_(cutter.Count()) {}

    // The subtraction's result, or nothing when the whole arrangement has to
    // decide.
    std::optional<int> Run(double refZ, double refX, RemovedUnitList& removed, AddedUnitList& added);

private:
    // The place of a cutter vertex: near the stock (merged with the stock's
    // vertices and the crossings), far (left as it is), or far and a later
    // copy, to the bit, of an earlier cutter vertex (merged into it).
    enum class Place : char { Near, Far, FarCopy };

    bool FindStretches();
    bool CollectVertices(const IntersectPointList& crossings);
    bool SplitNearUnits(std::vector<UnitPtr>& pieces);
    std::size_t FindWalkStart(double refZ, double refX, int& farStart);
    void OrderWalkItems();
    bool Far(int j) const { return j >= 0 && j < m_ && far_[static_cast<std::size_t>(j)] != 0; }
    CUnit* Cut(int j) const { return cutterUnits_[static_cast<std::size_t>(j)]; }
    CUnit* RunUnit(int slot) const override { return Cut(slot); }
    int PrevSlot(int slot) const override { return slot - 1; }
    int NextSlot(int slot) const override { return slot + 1; }
    bool RunGoesOn(int slot) const override { return Far(slot + 1); }
    int LastSlot(int first, int count) const override { return first + count - 1; }
    std::vector<CUnit*> BoundaryUnits() const;
    void Apply(RemovedUnitList& removed, AddedUnitList& added);

    Contour& stock_;
    Contour& cutter_;
    const bool takeCutter_;
    const int n_;
    const int m_;
    double margin_ = 0.0;
    std::vector<UnitBox> stockBoxes_;
    std::vector<CUnit*> cutterUnits_;   // the cutter's units by slot, as the call found them
    std::vector<UnitBox> cutterBoxes_;  // rough boxes of the far units
    std::vector<char> far_;
    int farCount_ = 0;
    // The cutter's vertices as the whole list holds them: its units' starts
    // and the last unit's end.
    std::vector<Vertex> cutterVertices_;
    std::optional<VertexIndex> cutterIndex_;
    std::vector<Place> places_;
    std::vector<int> nearCutter_;

    // The whole list merged (stock starts, cutter vertices, crossings), with
    // each entry's place in the list before merging; and the entries near
    // units may meet, in the same order.
    std::vector<Vertex> vertices_;
    std::vector<int> keys_;
    std::vector<Vertex> nearVertices_;

    std::vector<CUnit*> elementary_;
    std::vector<std::pair<const CUnit*, int>> origins_;  // sorted by unit
};

bool NearStockSubtraction::FindStretches() {
    if (n_ == 0 || n_ > kNearStockMaxStockUnits || m_ < kNearStockMinCutterUnits || !(EPS > 0.0)) return false;
    margin_ = std::max(kNearMargin, kNearMarginInEps * EPS);
    UnitBox all{};
    stockBoxes_.resize(static_cast<std::size_t>(n_));
    std::vector<UnitBox> windows(static_cast<std::size_t>(n_));
    for (int k = 0; k < n_; ++k) {
        UnitBox& b = stockBoxes_[static_cast<std::size_t>(k)];
        if (!RoughUnitBox(*stock_.GetUnit(k), b)) return false;
        const UnitBox w = windows[static_cast<std::size_t>(k)] = Grown(b, margin_);
        all = k == 0 ? w
                     : UnitBox{std::min(all.zmin, w.zmin), std::min(all.xmin, w.xmin), std::max(all.zmax, w.zmax),
                               std::max(all.xmax, w.xmax)};
    }
    cutterUnits_.resize(static_cast<std::size_t>(m_));
    for (int j = 0; j < m_; ++j) cutterUnits_[static_cast<std::size_t>(j)] = cutter_.GetUnit(j);
    // Each unit ends where the next begins, to the bit: then every end of a
    // cutter unit is one of the listed vertices.
    for (int j = 0; j + 1 < m_; ++j)
        if (Cut(j)->EndPoint.z != Cut(j + 1)->StartPoint.z || Cut(j)->EndPoint.x != Cut(j + 1)->StartPoint.x)
            return false;
    cutterVertices_.resize(static_cast<std::size_t>(m_) + 1);
    for (int j = 0; j < m_; ++j)
        cutterVertices_[static_cast<std::size_t>(j)] = {Cut(j)->StartPoint.z, Cut(j)->StartPoint.x};
    cutterVertices_.back() = {Cut(m_ - 1)->EndPoint.z, Cut(m_ - 1)->EndPoint.x};
    cutterIndex_.emplace(cutterVertices_);

    // Far from the stock by the boxes, then alone among the vertices as the
    // split finds them.
    far_.assign(static_cast<std::size_t>(m_), 0);
    cutterBoxes_.resize(static_cast<std::size_t>(m_));
    farCount_ = 0;
    const double slack = std::max(2.0 * EPS, kSnapReach);
    std::vector<int> found;
    for (int j = 0; j < m_; ++j) {
        const CUnit& unit = *Cut(j);
        UnitBox& b = cutterBoxes_[static_cast<std::size_t>(j)];
        if (unit.IsRapid || !RoughUnitBox(unit, b)) continue;
        if (Meets(b, all) && std::any_of(windows.begin(), windows.end(), [&](const UnitBox& w) { return Meets(b, w); }))
            continue;
        // The vertices the split finds by the unit's box: along a contour
        // that runs on along Z its two ends alone lie in the box's span, and
        // they are the unit's ends to the bit.
        const BoundBox box = BoxOf(unit);
        if (cutterIndex_->AloneAlongZ(j, j + 1, std::min(box.zmin, box.zmax) - slack,
                                      std::max(box.zmin, box.zmax) + slack)) {
            if (Distance(unit.StartPoint.z, unit.StartPoint.x, unit.EndPoint.z, unit.EndPoint.x) < kSnapReach) continue;
        } else {
            cutterIndex_->InBox(box, slack, found);
            if (!HoldsOnlyItsEnds(unit, cutterVertices_, found)) continue;
        }
        far_[static_cast<std::size_t>(j)] = 1;
        ++farCount_;
    }
    return farCount_ > 0;
}

bool NearStockSubtraction::CollectVertices(const IntersectPointList& crossings) {
    // Near: within half the margin of a stock unit's box; far: beyond three
    // quarters of it. A far unit's ends lie beyond the whole margin.
    const double nearReach = margin_ / 2, farReach = 3 * margin_ / 4;
    const auto within = [&](const Vertex& v, double by) {
        return std::any_of(stockBoxes_.begin(), stockBoxes_.end(),
                           [&](const UnitBox& s) { return Holds(Grown(s, by), v.z, v.x); });
    };
    std::vector<Vertex> merged;
    std::vector<int> keys;
    for (int k = 0; k < n_; ++k) {
        merged.push_back({stock_.GetUnit(k)->StartPoint.z, stock_.GetUnit(k)->StartPoint.x});
        keys.push_back(k);
    }
    places_.assign(cutterVertices_.size(), Place::Far);
    for (int i = 0; i <= m_; ++i) {
        if (Far(i) || Far(i - 1)) continue;
        const Vertex& v = cutterVertices_[static_cast<std::size_t>(i)];
        if (within(v, nearReach)) {
            places_[static_cast<std::size_t>(i)] = Place::Near;
            merged.push_back(v);
            keys.push_back(n_ + i);
        } else if (within(v, farReach)) {
            return false;
        }
    }
    for (std::size_t c = 0; c < crossings.Count(); ++c) {
        const Vertex v{crossings[c].z, crossings[c].x};
        if (!within(v, nearReach)) return false;
        merged.push_back(v);
        keys.push_back(n_ + m_ + 1 + static_cast<int>(c));
    }
    // Each merge moves a vertex within the box of its group, which grows by
    // at most EPS a coordinate per vertex joining it.
    if (static_cast<double>(merged.size()) * 2.0 * EPS > margin_ / 8) return false;
    MergeCloseVertices(merged, &keys);

    // A far vertex of near units only merges with nothing, or is a copy to
    // the bit of an earlier cutter vertex (a closed cutter's two ends). The
    // ends of far units were found alone already.
    std::vector<int> found;
    for (int i = 0; i <= m_; ++i) {
        if (places_[static_cast<std::size_t>(i)] != Place::Far || Far(i) || Far(i - 1)) continue;
        const Vertex& v = cutterVertices_[static_cast<std::size_t>(i)];
        cutterIndex_->InBox({v.z, v.x, v.z, v.x}, 2.0 * EPS, found);
        for (int f : found) {
            const Vertex& w = cutterVertices_[static_cast<std::size_t>(f)];
            if (f == i || !IsEqualPoint(w.z, w.x, v.z, v.x)) continue;
            if (w.z != v.z || w.x != v.x) return false;
            if (f < i) places_[static_cast<std::size_t>(i)] = Place::FarCopy;
        }
    }

    // The whole list merged, and the part of it near units may meet: the
    // near entries and the far ends of near cutter units.
    std::vector<char> nearEnd(cutterVertices_.size(), 0);
    for (int j : nearCutter_) nearEnd[static_cast<std::size_t>(j)] = nearEnd[static_cast<std::size_t>(j) + 1] = 1;
    vertices_.reserve(merged.size() + cutterVertices_.size());
    keys_.reserve(vertices_.capacity());
    std::size_t a = 0;
    const auto takeMergedBefore = [&](int key) {
        for (; a < merged.size() && keys[a] < key; ++a) {
            vertices_.push_back(merged[a]);
            keys_.push_back(keys[a]);
            nearVertices_.push_back(merged[a]);
        }
    };
    for (int i = 0; i <= m_; ++i) {
        if (places_[static_cast<std::size_t>(i)] != Place::Far) continue;
        takeMergedBefore(n_ + i);
        vertices_.push_back(cutterVertices_[static_cast<std::size_t>(i)]);
        keys_.push_back(n_ + i);
        if (nearEnd[static_cast<std::size_t>(i)]) nearVertices_.push_back(cutterVertices_[static_cast<std::size_t>(i)]);
    }
    takeMergedBefore(n_ + m_ + 1 + static_cast<int>(crossings.Count()));
    return true;
}

// Whether the point lies within `reach` of the line, or of the arc's circle;
// true for other kinds.
bool WithinReach(const CUnit& unit, const Vertex& v, double reach) {
    const Point3D& a = unit.StartPoint;
    const Point3D& b = unit.EndPoint;
    if (unit.Kind == kUnitLine) {
        const double dz = b.z - a.z, dx = b.x - a.x;
        const double length2 = dz * dz + dx * dx;
        const double t = length2 > 0.0 ? std::clamp(((v.z - a.z) * dz + (v.x - a.x) * dx) / length2, 0.0, 1.0) : 0.0;
        return Distance(v.z, v.x, a.z + t * dz, a.x + t * dx) < reach;
    }
    if (unit.Kind == kUnitArc) {
        const double r = static_cast<const CArcUnit&>(unit).Radius;
        return std::fabs(Distance(v.z, v.x, unit.CentrePoint.z, unit.CentrePoint.x) - r) < reach;
    }
    return true;
}

bool NearStockSubtraction::SplitNearUnits(std::vector<UnitPtr>& pieces) {
    // A far vertex that is none of a near unit's ends keeps clear of it: it
    // neither cuts the unit nor takes an end of it, and no piece of the unit
    // can cover a far unit or be covered by one. The pieces keep within the
    // snapping reach of the unit.
    std::vector<int> found;
    for (int j : nearCutter_) {
        const CUnit& unit = *Cut(j);
        cutterIndex_->InBox(BoxOf(unit), 4.0 * kSnapReach, found);
        for (int f : found) {
            if (places_[static_cast<std::size_t>(f)] == Place::Near) continue;
            const Vertex& v = cutterVertices_[static_cast<std::size_t>(f)];
            const bool own = (v.z == unit.StartPoint.z && v.x == unit.StartPoint.x) ||
                             (v.z == unit.EndPoint.z && v.x == unit.EndPoint.x);
            if (!own && WithinReach(unit, v, 3.0 * kSnapReach)) return false;
        }
    }
    const VertexIndex index(nearVertices_);
    std::vector<int> scratch;
    auto split = [&](CUnit* unit, int origin) {
        const std::size_t from = elementary_.size();
        SplitUnit(unit, nearVertices_, index, scratch, elementary_, pieces);
        for (std::size_t i = from; i < elementary_.size(); ++i) origins_.emplace_back(elementary_[i], origin);
    };
    for (int k = 0; k < n_; ++k) split(stock_.GetUnit(k), k);
    for (int j : nearCutter_) split(Cut(j), n_ + j);
    std::erase_if(elementary_, [](const CUnit* unit) { return unit->IsZeroLength(); });
    DropCovered(elementary_);
    std::sort(origins_.begin(), origins_.end());
    return true;
}

// The start vertex, from every vertex and unit of the whole arrangement;
// farStart is the far unit it starts when it lies inside a stretch, else -1.
std::size_t NearStockSubtraction::FindWalkStart(double refZ, double refX, int& farStart) {
    std::vector<CUnit*> units(elementary_.size() + static_cast<std::size_t>(farCount_));
    std::vector<UnitBox> boxes = BoxesOf(elementary_);
    boxes.resize(units.size());
    std::copy(elementary_.begin(), elementary_.end(), units.begin());
    for (std::size_t j = 0, at = elementary_.size(); j < far_.size(); ++j)
        if (far_[j]) {
            units[at] = cutterUnits_[j];
            boxes[at++] = cutterBoxes_[j];
        }
    const std::size_t index = FindStartVertex(vertices_, units, boxes, refZ, refX);
    const int i = keys_[index] - n_;
    farStart = i > 0 && i < m_ && Far(i) && Far(i - 1) ? i : -1;
    return index;
}

void NearStockSubtraction::OrderWalkItems() {
    // What the walk meets: the arrangement's units and the far units at the
    // ends of each stretch.
    std::vector<RunEnd> runEnds;
    for (int j = 0; j < m_; ++j)
        if (Far(j) && (!Far(j - 1) || !Far(j + 1))) runEnds.push_back({n_ + j, Cut(j), j});
    OrderItems(elementary_, origins_, runEnds);
    maxSteps_ = elementary_.size() + static_cast<std::size_t>(farCount_) + 1;
}

// The boundary's units in walk order.
std::vector<CUnit*> NearStockSubtraction::BoundaryUnits() const {
    std::vector<CUnit*> units;
    for (const Segment& s : boundary_) {
        if (s.unit) {
            units.push_back(s.unit);
            continue;
        }
        for (int i = 0; i < s.count; ++i) units.push_back(Cut(s.first + i));
    }
    return units;
}

// ApplyBoundary for the boundary of segments: the same removed and added
// lists, and the same chain order, from the kept stock unit in the lowest
// slot (or else the walk's first unit).
void NearStockSubtraction::Apply(RemovedUnitList& removed, AddedUnitList& added) {
    std::vector<CUnit*> stockUnits(static_cast<std::size_t>(n_));
    for (int k = 0; k < n_; ++k) stockUnits[static_cast<std::size_t>(k)] = stock_.GetUnit(k);
    std::size_t count = 0;
    for (const Segment& s : boundary_) count += s.unit ? 1 : static_cast<std::size_t>(s.count);
    std::vector<int> order;  // a stock slot, or -1 - the index of a clone
    order.reserve(count);
    std::vector<UnitPtr> clones;
    clones.reserve(count);
    BoundaryCopies copies(cutter_, takeCutter_);
    const auto addCopy = [&](const CUnit* unit) {
        clones.push_back(copies.Of(unit));
        added.Add(clones.back().get());
        order.push_back(-1 - static_cast<int>(clones.size() - 1));
    };
    for (const Segment& s : boundary_) {
        if (!s.unit) {
            // A stretch: cutter units, none of them the stock's.
            for (int i = 0; i < s.count; ++i) addCopy(Cut(s.first + i));
            continue;
        }
        const auto it = std::find(stockUnits.begin(), stockUnits.end(), s.unit);
        if (it != stockUnits.end())
            order.push_back(static_cast<int>(it - stockUnits.begin()));
        else
            addCopy(s.unit);
    }
    std::vector<char> kept;
    std::vector<UnitPtr> taken, units;
    ApplyOrder(stock_, stockUnits, order, clones, removed, kept, taken, units);
}

std::optional<int> NearStockSubtraction::Run(double refZ, double refX, RemovedUnitList& removed, AddedUnitList& added) {
    if (!FindStretches()) return std::nullopt;
    for (int j = 0; j < m_; ++j)
        if (!Far(j)) nearCutter_.push_back(j);

    // Crossings: the far units' boxes miss the stock's by the margin.
    IntersectPointList crossings(100);
    stock_.IntersectUnits(cutter_, nearCutter_, crossings, true);
    if (crossings.Count() < 2) return 0;
    const int crossingCount = static_cast<int>(crossings.Count());

    if (!CollectVertices(crossings)) return std::nullopt;
    std::vector<UnitPtr> pieces;
    if (!SplitNearUnits(pieces)) return std::nullopt;
    int farStart = -1;
    const Vertex start = vertices_[FindWalkStart(refZ, refX, farStart)];
    OrderWalkItems();

    // The log is declared after the pieces, so that it undoes its changes
    // while they still exist.
    UnitChangeLog log;
    const NearWalkEnd end = Walk(start, farStart, refZ, refX, log);
    if (end == NearWalkEnd::Unsupported) return std::nullopt;
    if (end == NearWalkEnd::Failed) return 0;
    if (!HoldsReference(BoundaryUnits(), refZ, refX)) return 0;
    if (!ChainsAlongBoundary()) return std::nullopt;
    log.Keep();
    Apply(removed, added);
    ++nearStockSubtractions;
    return crossingCount;
}

}  // namespace

std::optional<int> SubtractNearStock(Contour& stock, Contour& cutter, bool takeCutter, double refZ, double refX,
                                     RemovedUnitList& removed, AddedUnitList& added) {
    NearStockSubtraction near(stock, cutter, takeCutter);
    return near.Run(refZ, refX, removed, added);
}

}  // namespace subtraction

int NearStockSubtractionCount() { return subtraction::nearStockSubtractions; }

}  // namespace zarvento
