// The near-cutter engine of SubtractRegion, for a long stock: only the stock
// near the cutter enters the arrangement; the runs of stock units away from it
// are carried over as they are, and the walk crosses each such run in one go.
//
// That is what the whole arrangement gives as long as the stock away from the
// cutter meets itself only where a unit ends and the next begins, by the same
// point: a stock the subtraction has made keeps its units further apart than
// the snap reach everywhere else. Whatever else the call meets (a rapid or
// zero-length unit, ends that do not meet exactly, a walk that runs against
// the stock or comes back to a vertex it passed) goes through the whole
// arrangement instead.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/subtract_region_steps.h"

namespace zarvento::subtraction {

namespace {

// Below this many units the whole arrangement costs about as little.
constexpr int kNearCutterMinUnits = 32;

// The per-unit arrays of a near-cutter step, kept from call to call: their
// allocation and return, at the size of a long stock, cost more than the
// step itself.
struct NearScratch {
    std::vector<UnitBox> boxes;
    std::vector<char> near;
    std::vector<char> inMerge;
    std::vector<Vertex> all;
    std::vector<int> allKeys;
    std::vector<CUnit*> units;
    std::vector<UnitBox> unitBoxes;
    std::vector<int> order;
    std::vector<char> kept;
    std::vector<UnitPtr> taken;
    std::vector<UnitPtr> newUnits;
    std::vector<CUnit*> stockUnits;
};

NearScratch& TheNearScratch() {
    thread_local NearScratch scratch;
    return scratch;
}

class NearCutterSubtraction : private RunWalk {
public:
    // With takeCutter the cutter goes with the call: Apply may take its units.
    NearCutterSubtraction(Contour& stock, Contour& cutter, bool takeCutter)
        : stock_(stock),
          cutter_(cutter),
          takeCutter_(takeCutter),
          n_(stock.Count()),
          scratch_(TheNearScratch()),
          boxes_(scratch_.boxes),
          near_(scratch_.near),
          stockUnits_(scratch_.stockUnits) {}

    // The subtraction's result, or nothing when the whole arrangement has to
    // decide.
    std::optional<int> Run(double refZ, double refX, RemovedUnitList& removed, AddedUnitList& added);

private:
    // The vertices near the cutter: the merged ones with their places in the
    // whole list (stock starts, cutter starts, the cutter's end, crossings),
    // and every vertex the near units may meet, in the whole list's order.
    struct NearVertices {
        std::vector<Vertex> merged;
        std::vector<int> keys;
        std::vector<Vertex> vertices;
    };
    // Where the walk starts, and the far slot it starts on (-1 when none).
    struct WalkStart {
        Vertex vertex;
        int farStart = -1;
    };
    using UnitOrigins = std::vector<std::pair<const CUnit*, int>>;

    bool Classify();
    bool CollectVertices(const std::vector<int>& nearIndex, const IntersectPointList& crossings, NearVertices& out);
    void SplitNearUnits(const std::vector<int>& nearIndex, const std::vector<Vertex>& vertices,
                        std::vector<UnitPtr>& pieces, UnitOrigins& origins);
    WalkStart FindWalkStart(const NearVertices& near, double refZ, double refX);
    void OrderWalkItems(const UnitOrigins& origins, const std::vector<int>& nearIndex);
    CUnit* Unit(int k) const { return stockUnits_[static_cast<std::size_t>(k)]; }
    int Next(int k) const { return k + 1 == n_ ? 0 : k + 1; }
    int Prev(int k) const { return k == 0 ? n_ - 1 : k - 1; }
    CUnit* RunUnit(int slot) const override { return Unit(slot); }
    int PrevSlot(int slot) const override { return Prev(slot); }
    int NextSlot(int slot) const override { return Next(slot); }
    bool RunGoesOn(int slot) const override { return !near_[static_cast<std::size_t>(Next(slot))]; }
    int LastSlot(int first, int count) const override { return (first + count - 1) % n_; }
    void Apply(RemovedUnitList& removed, AddedUnitList& added);

    Contour& stock_;
    Contour& cutter_;
    const bool takeCutter_;
    const int n_;
    UnitBox cutterBox_{};
    double margin_ = 0.0;
    NearScratch& scratch_;
    std::vector<UnitBox>& boxes_;
    std::vector<char>& near_;
    std::vector<CUnit*>& stockUnits_;  // the stock's units by slot, as the call found them
    int nearCount_ = 0;

    // The arrangement near the cutter; the walk meets its units and the far
    // stock units next to it.
    std::vector<CUnit*> elementary_;
    std::vector<std::pair<const CUnit*, int>> nearSlots_;  // sorted by unit
};

bool NearCutterSubtraction::Classify() {
    UnitBox box{};
    for (int j = 0; j < cutter_.Count(); ++j) {
        UnitBox b;
        if (!RoughUnitBox(*cutter_.GetUnit(j), b)) return false;
        box = j == 0 ? b
                     : UnitBox{std::min(box.zmin, b.zmin), std::min(box.xmin, b.xmin), std::max(box.zmax, b.zmax),
                               std::max(box.xmax, b.xmax)};
    }
    cutterBox_ = box;
    margin_ = std::max(kNearMargin, kNearMarginInEps * EPS);
    const UnitBox window = Grown(box, margin_);
    stockUnits_.clear();
    for (int k = 0; k < n_; ++k) stockUnits_.push_back(stock_.GetUnit(k));
    boxes_.resize(static_cast<std::size_t>(n_));
    near_.assign(static_cast<std::size_t>(n_), 0);
    nearCount_ = 0;
    for (int k = 0; k < n_; ++k) {
        const CUnit& unit = *Unit(k);
        const CUnit& next = *Unit(Next(k));
        if (unit.IsRapid || unit.IsZeroLength() || unit.EndPoint.z != next.StartPoint.z ||
            unit.EndPoint.x != next.StartPoint.x || !RoughUnitBox(unit, boxes_[static_cast<std::size_t>(k)]))
            return false;
        if (Meets(boxes_[static_cast<std::size_t>(k)], window)) {
            near_[static_cast<std::size_t>(k)] = 1;
            ++nearCount_;
        }
    }
    return nearCount_ < n_;
}

std::optional<int> NearCutterSubtraction::Run(double refZ, double refX, RemovedUnitList& removed,
                                              AddedUnitList& added) {
    if (n_ < kNearCutterMinUnits || cutter_.Count() == 0 || !Classify()) return std::nullopt;

    // Crossings: the far units' boxes miss the cutter's by the margin.
    Contour nearStock;
    std::vector<int> nearIndex;
    for (int k = 0; k < n_; ++k) {
        if (!near_[static_cast<std::size_t>(k)]) continue;
        if (!Unit(k)->ClonesExactly()) return std::nullopt;
        nearStock.AddUnit(Unit(k)->Clone());
        nearIndex.push_back(k);
    }
    IntersectPointList crossings(100);
    nearStock.Intersect(cutter_, crossings, true);
    if (crossings.Count() < 2) return 0;
    const int crossingCount = static_cast<int>(crossings.Count());

    NearVertices near;
    if (!CollectVertices(nearIndex, crossings, near)) return std::nullopt;
    std::vector<UnitPtr> pieces;
    UnitOrigins origins;
    SplitNearUnits(nearIndex, near.vertices, pieces, origins);
    const WalkStart start = FindWalkStart(near, refZ, refX);
    OrderWalkItems(origins, nearIndex);

    // The log is declared after the pieces, so that it undoes its changes
    // while they still exist.
    UnitChangeLog log;
    const NearWalkEnd end = Walk(start.vertex, start.farStart, refZ, refX, log);
    if (end == NearWalkEnd::Unsupported) return std::nullopt;
    if (end == NearWalkEnd::Failed) return 0;
    if (!ChainsAlongBoundary()) return std::nullopt;
    log.Keep();
    Apply(removed, added);
    return crossingCount;
}

bool NearCutterSubtraction::CollectVertices(const std::vector<int>& nearIndex, const IntersectPointList& crossings,
                                            NearVertices& out) {
    // Vertices near the cutter, merged; the keys are their places in the
    // whole list (stock starts, cutter starts, the cutter's end, crossings).
    const UnitBox core = Grown(cutterBox_, margin_ / 4);
    const UnitBox reach = Grown(cutterBox_, margin_ / 2);
    std::vector<Vertex>& merged = out.merged;
    std::vector<int>& keys = out.keys;
    std::vector<char>& inMerge = scratch_.inMerge;
    inMerge.assign(static_cast<std::size_t>(n_), 0);
    for (int k : nearIndex) {
        const Point3D& p = Unit(k)->StartPoint;
        if (!Holds(reach, p.z, p.x)) continue;
        inMerge[static_cast<std::size_t>(k)] = 1;
        merged.push_back({p.z, p.x});
        keys.push_back(k);
    }
    {
        const std::size_t firstCutter = merged.size();
        for (int j = 0; j < cutter_.Count(); ++j)
            merged.push_back({cutter_.GetUnit(j)->StartPoint.z, cutter_.GetUnit(j)->StartPoint.x});
        if (const CUnit* last = cutter_.GetLastUnit()) merged.push_back({last->EndPoint.z, last->EndPoint.x});
        for (const IntersectPoint& p : crossings) merged.push_back({p.z, p.x});
        for (std::size_t i = firstCutter; i < merged.size(); ++i) {
            if (!Holds(core, merged[i].z, merged[i].x)) return false;
            keys.push_back(n_ + static_cast<int>(i - firstCutter));
        }
    }
    MergeCloseVertices(merged, &keys);
    for (const Vertex& v : merged)
        if (!Holds(reach, v.z, v.x)) return false;

    // The vertices the near units may meet: the merged ones and the ends of
    // the near units, in the order of the whole list.
    std::vector<std::pair<int, Vertex>> keyed;
    for (std::size_t i = 0; i < merged.size(); ++i) keyed.emplace_back(keys[i], merged[i]);
    for (int k : nearIndex)
        for (int s : {k, Next(k)})
            if (!inMerge[static_cast<std::size_t>(s)])
                keyed.emplace_back(s, Vertex{Unit(s)->StartPoint.z, Unit(s)->StartPoint.x});
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keyed.erase(
        std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        keyed.end());
    out.vertices.reserve(keyed.size());
    for (const auto& entry : keyed) out.vertices.push_back(entry.second);
    return true;
}

void NearCutterSubtraction::SplitNearUnits(const std::vector<int>& nearIndex, const std::vector<Vertex>& vertices,
                                           std::vector<UnitPtr>& pieces, UnitOrigins& origins) {
    // Elementary units near the cutter, each with the slot it comes from.
    {
        const VertexIndex index(vertices);
        std::vector<int> scratch;
        auto split = [&](CUnit* unit, int origin) {
            const std::size_t from = elementary_.size();
            SplitUnit(unit, vertices, index, scratch, elementary_, pieces);
            for (std::size_t i = from; i < elementary_.size(); ++i) origins.emplace_back(elementary_[i], origin);
        };
        for (int k : nearIndex) split(Unit(k), k);
        for (int j = 0; j < cutter_.Count(); ++j) split(cutter_.GetUnit(j), n_ + j);
    }
    std::erase_if(elementary_, [](const CUnit* unit) { return unit->IsZeroLength(); });
    DropCovered(elementary_);
    std::sort(origins.begin(), origins.end());
}

NearCutterSubtraction::WalkStart NearCutterSubtraction::FindWalkStart(const NearVertices& near, double refZ,
                                                                      double refX) {
    // The start vertex, from every vertex and unit of the whole arrangement.
    std::vector<Vertex>& all = scratch_.all;
    std::vector<int>& allKeys = scratch_.allKeys;
    const std::vector<char>& inMerge = scratch_.inMerge;
    all.clear();
    allKeys.clear();
    all.reserve(static_cast<std::size_t>(n_) + near.merged.size());
    allKeys.reserve(all.capacity());
    std::size_t m = 0;
    for (int k = 0; k < n_; ++k) {
        if (inMerge[static_cast<std::size_t>(k)]) {
            while (m < near.keys.size() && near.keys[m] < k) ++m;
            if (m < near.keys.size() && near.keys[m] == k) {
                all.push_back(near.merged[m]);
                allKeys.push_back(k);
            }
            continue;
        }
        all.push_back({Unit(k)->StartPoint.z, Unit(k)->StartPoint.x});
        allKeys.push_back(k);
    }
    for (std::size_t i = 0; i < near.keys.size(); ++i)
        if (near.keys[i] >= n_) {
            all.push_back(near.merged[i]);
            allKeys.push_back(near.keys[i]);
        }
    std::vector<CUnit*>& units = scratch_.units;
    std::vector<UnitBox>& unitBoxes = scratch_.unitBoxes;
    units.assign(elementary_.begin(), elementary_.end());
    unitBoxes.clear();
    for (const UnitBox& box : BoxesOf(elementary_)) unitBoxes.push_back(box);
    for (int k = 0; k < n_; ++k)
        if (!near_[static_cast<std::size_t>(k)]) {
            units.push_back(Unit(k));
            unitBoxes.push_back(boxes_[static_cast<std::size_t>(k)]);
        }
    const std::size_t startIndex = FindStartVertex(all, units, unitBoxes, refZ, refX);
    const int startKey = allKeys[startIndex];
    const bool onFarRun =
        startKey < n_ && !near_[static_cast<std::size_t>(startKey)] && !near_[static_cast<std::size_t>(Prev(startKey))];
    return {all[startIndex], onFarRun ? startKey : -1};
}

void NearCutterSubtraction::OrderWalkItems(const UnitOrigins& origins, const std::vector<int>& nearIndex) {
    // What the walk meets: the arrangement's units and the far units at the
    // ends of each run.
    std::vector<RunEnd> runEnds;
    for (int k = 0; k < n_; ++k)
        if (!near_[static_cast<std::size_t>(k)] &&
            (near_[static_cast<std::size_t>(Prev(k))] || near_[static_cast<std::size_t>(Next(k))]))
            runEnds.push_back({k, Unit(k), k});
    OrderItems(elementary_, origins, runEnds);
    for (int k : nearIndex) nearSlots_.emplace_back(Unit(k), k);
    std::sort(nearSlots_.begin(), nearSlots_.end());
    maxSteps_ = elementary_.size() + static_cast<std::size_t>(n_ - nearCount_) + 1;
}

// ApplyBoundary for the boundary of segments: the same removed and added
// lists, and the same chain order, from the kept stock unit in the lowest
// slot (or else the walk's first unit).
void NearCutterSubtraction::Apply(RemovedUnitList& removed, AddedUnitList& added) {
    std::vector<int>& order = scratch_.order;  // a stock slot, or -1 - the index of a clone
    order.clear();
    order.reserve(static_cast<std::size_t>(n_));
    BoundaryCopies copies(cutter_, takeCutter_);
    std::vector<UnitPtr> clones;
    for (const Segment& s : boundary_) {
        if (!s.unit) {
            for (int i = 0, k = s.first; i < s.count; ++i, k = Next(k)) order.push_back(k);
            continue;
        }
        const auto it =
            std::lower_bound(nearSlots_.begin(), nearSlots_.end(), std::pair<const CUnit*, int>(s.unit, -1));
        if (it != nearSlots_.end() && it->first == s.unit) {
            order.push_back(it->second);
            continue;
        }
        clones.push_back(copies.Of(s.unit));
        added.Add(clones.back().get());
        order.push_back(-1 - static_cast<int>(clones.size() - 1));
    }
    ApplyOrder(stock_, stockUnits_, order, clones, removed, scratch_.kept, scratch_.taken, scratch_.newUnits);
}

}  // namespace

std::optional<int> SubtractNearCutter(Contour& stock, Contour& cutter, bool takeCutter, double refZ, double refX,
                                      RemovedUnitList& removed, AddedUnitList& added) {
    NearCutterSubtraction near(stock, cutter, takeCutter);
    return near.Run(refZ, refX, removed, added);
}

}  // namespace zarvento::subtraction
