// The whole arrangement: every unit of the stock and the cutter split at every
// vertex and crossing, the walk round the face that holds the reference point,
// and its boundary applied to the stock. The near engines fall back on it.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/line_unit.h"
#include "geometry/subtract_region_steps.h"
#include "platform/core/messages.h"

namespace zarvento::subtraction {

namespace {

// Diagnostic drawing styles: the arrangement, the first walk unit, a
// single-candidate step.
constexpr int kStyleArrangement = 3;
constexpr int kStyleFirstUnit = 7;
constexpr int kStyleSingleStep = 2;

// ---------------------------------------------------------------- vertices

std::vector<Vertex> CollectVertices(const Contour& stock, const Contour& cutter, const IntersectPointList& crossings) {
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<std::size_t>(stock.Count() + cutter.Count() + 1) + crossings.Count());
    for (int k = 0; k < stock.Count(); ++k)
        vertices.push_back({stock.GetUnit(k)->StartPoint.z, stock.GetUnit(k)->StartPoint.x});
    for (int k = 0; k < cutter.Count(); ++k)
        vertices.push_back({cutter.GetUnit(k)->StartPoint.z, cutter.GetUnit(k)->StartPoint.x});
    if (const CUnit* last = cutter.GetLastUnit()) vertices.push_back({last->EndPoint.z, last->EndPoint.x});
    for (const IntersectPoint& p : crossings) vertices.push_back({p.z, p.x});
    return vertices;
}

// ---------------------------------------------------------------- walk

enum class WalkEnd { Closed, Failed };

class Walk {
public:
    Walk(const std::vector<CUnit*>& units, UnitChangeLog& log, bool draw)
        : units_(units), log_(log), draw_(draw), ends_(2 * units.size()) {
        for (std::size_t k = 0; k < units_.size(); ++k) {
            const int id = static_cast<int>(k);
            ends_.Add(units_[k]->StartPoint.z, units_[k]->StartPoint.x, id);
            ends_.Add(units_[k]->EndPoint.z, units_[k]->EndPoint.x, id);
        }
    }

    // Walks from V, leaving towards the reference point's side; the boundary
    // runs in walk order.
    WalkEnd Run(const Vertex& start, double refZ, double refX, std::vector<CUnit*>& boundary) {
        // The unit the walk arrived by, turned round to leave P. Past the
        // first step a line is copied onto the walk's own turned line (its
        // ends are all the next step reads of it) rather than cloned anew.
        UnitPtr owned = std::make_unique<CLineUnit>(start.z, start.x, refZ, refX);
        CUnit* current = owned.get();
        if (draw_) current->Draw2D(kStyleFirstUnit);
        double pz = start.z, px = start.x;
        // A closed boundary takes each elementary unit at most once.
        const std::size_t maxSteps = units_.size() + 1;
        std::vector<int> near;
        std::vector<CUnit*> candidates;
        std::vector<int> candidateIds;
        std::vector<CUnit*> reversedNow;
        std::vector<char> taken(units_.size(), 0);
        for (std::size_t step = 1; step <= maxSteps; ++step) {
            near.clear();
            ends_.Near(pz, px, near);
            SortUnique(near);
            candidates.clear();
            candidateIds.clear();
            reversedNow.clear();
            for (int id : near) {
                CUnit* u = units_[static_cast<std::size_t>(id)];
                if (SamePoint(u->EndPoint, pz, px)) {
                    // Turned round, a unit that would end where the walk came
                    // from (the one it arrived by, mostly) is no candidate and
                    // is turned back at once: it is left as it is.
                    if (SamePoint(u->StartPoint, current->EndPoint)) continue;
                    log_.Reverse(u);
                    reversedNow.push_back(u);
                }
                if (SamePoint(u->StartPoint, pz, px) && !SamePoint(u->EndPoint, current->EndPoint)) {
                    candidates.push_back(u);
                    candidateIds.push_back(id);
                }
            }
            CUnit* chosen = nullptr;
            if (candidates.size() == 1) {
                chosen = candidates.front();
                if (draw_) current->Draw2D(kStyleSingleStep);
            } else if (candidates.size() > 1) {
                chosen = TurnNext(*current, candidates);
            }
            if (!chosen) return WalkEnd::Failed;
            const auto slot = std::find(candidates.begin(), candidates.end(), chosen) - candidates.begin();
            char& once = taken[static_cast<std::size_t>(candidateIds[static_cast<std::size_t>(slot)])];
            if (once && TurnedNow(chosen, reversedNow)) return WalkEnd::Failed;
            once = 1;
            // Taking its first unit again, the walk is round: back at a
            // vertex within EPS of another within EPS of its start.
            if (!boundary.empty() && chosen == boundary.front()) {
                for (CUnit* u : reversedNow) log_.Reverse(u);
                return WalkEnd::Closed;
            }
            if (chosen->Kind == kUnitLine && !draw_) {
                turned_.StartPoint.z = chosen->EndPoint.z;
                turned_.StartPoint.x = chosen->EndPoint.x;
                turned_.EndPoint.z = chosen->StartPoint.z;
                turned_.EndPoint.x = chosen->StartPoint.x;
                current = &turned_;
            } else {
                owned = chosen->Clone();
                owned->Reverse();
                current = owned.get();
            }
            log_.ClearRapid(chosen);
            boundary.push_back(chosen);
            pz = chosen->EndPoint.z;
            px = chosen->EndPoint.x;
            for (CUnit* u : reversedNow)
                if (u != chosen) log_.Reverse(u);
            if (IsEqualPoint(pz, px, start.z, start.x)) return WalkEnd::Closed;
        }
        return WalkEnd::Failed;
    }

private:
    const std::vector<CUnit*>& units_;
    UnitChangeLog& log_;
    bool draw_;
    PointGrid ends_;
    CLineUnit turned_{0.0, 0.0, 0.0, 0.0};
};

// ---------------------------------------------------------------- apply

// The order Contour::ChainUnits gives `units` when each unit's end meets the
// start of exactly one unit: the boundary's cycle, from the unit in front.
// False when some end meets several starts; the caller then chains the
// ordinary way.
bool ChainAlongBoundary(std::vector<UnitPtr>& units) {
    const std::size_t n = units.size();
    PointGrid starts(n);
    for (std::size_t k = 0; k < n; ++k) starts.Add(units[k]->StartPoint.z, units[k]->StartPoint.x, static_cast<int>(k));
    std::vector<int> next(n, -1);
    std::vector<int> near;
    for (std::size_t k = 0; k < n; ++k) {
        near.clear();
        starts.Near(units[k]->EndPoint.z, units[k]->EndPoint.x, near);
        for (int id : near) {
            if (!SamePoint(units[static_cast<std::size_t>(id)]->StartPoint, units[k]->EndPoint)) continue;
            if (next[k] >= 0) return false;
            next[k] = id;
        }
        if (next[k] < 0) return false;
    }
    std::vector<UnitPtr> chained;
    chained.reserve(n);
    std::vector<char> used(n, 0);
    for (std::size_t k = 0, at = 0; k < n; ++k, at = static_cast<std::size_t>(next[at])) {
        if (used[at]) return false;
        used[at] = 1;
        chained.push_back(std::move(units[at]));
    }
    units = std::move(chained);
    return true;
}

// Replaces the stock's units by the boundary: stock units outside it go to
// the removed list and are destroyed, copies of the other boundary units go
// to the added list and join the stock, which is then put in chain order.
void ApplyBoundary(Contour& stock, const std::vector<CUnit*>& boundary, BoundaryCopies& copies,
                   RemovedUnitList& removed, AddedUnitList& added) {
    const UnitSlots slots(stock);
    std::vector<char> kept(static_cast<std::size_t>(stock.Count()), 0);
    std::vector<UnitPtr> clones;
    for (const CUnit* unit : boundary) {
        if (const int slot = slots.SlotOf(unit); slot >= 0) {
            kept[static_cast<std::size_t>(slot)] = 1;
            continue;
        }
        clones.push_back(copies.Of(unit));
        added.Add(clones.back().get());
    }
    for (int k = 0; k < stock.Count(); ++k)
        if (!kept[static_cast<std::size_t>(k)]) removed.Add(stock.GetUnit(k));
    // Taken from the back, each unit leaves its slot in constant time.
    std::vector<UnitPtr> units;
    units.reserve(static_cast<std::size_t>(stock.Count()) + clones.size());
    for (int k = stock.Count() - 1; k >= 0; --k) {
        UnitPtr unit = stock.RemoveUnit(stock.GetUnit(k));
        if (kept[static_cast<std::size_t>(k)]) units.push_back(std::move(unit));
    }
    std::reverse(units.begin(), units.end());
    for (UnitPtr& clone : clones) units.push_back(std::move(clone));
    const bool chained = ChainAlongBoundary(units);
    for (UnitPtr& unit : units) stock.AddUnit(std::move(unit));
    if (!chained) stock.ChainUnits();
}

// The arrangement, then the host's view call that shows it.
void DrawArrangement(const std::vector<CUnit*>& units) {
    for (CUnit* unit : units) unit->Draw2D(kStyleArrangement);
    ActiveDocument2D().RefreshView(2);
}

}  // namespace

// The arrangement of the whole stock and the cutter.
int SubtractWholeStock(Contour& stock, Contour& cutter, bool takeCutter, double refZ, double refX,
                       RemovedUnitList& removed, AddedUnitList& added, bool draw) {
    // 2. Crossings.
    IntersectPointList crossings(100);
    stock.Intersect(cutter, crossings, true);
    if (crossings.Count() < 2) return 0;
    const int crossingCount = static_cast<int>(crossings.Count());

    // 3-4. Vertices, close ones merged.
    std::vector<Vertex> vertices = CollectVertices(stock, cutter, crossings);
    MergeCloseVertices(vertices);

    // 5-6. Elementary units: every unit split at the vertices on it.
    std::vector<UnitPtr> pieces;
    std::vector<CUnit*> elementary;
    elementary.reserve(static_cast<std::size_t>(stock.Count() + cutter.Count()) + 2 * vertices.size());
    {
        const VertexIndex index(vertices);
        std::vector<int> scratch;
        for (int k = 0; k < stock.Count(); ++k)
            SplitUnit(stock.GetUnit(k), vertices, index, scratch, elementary, pieces);
        for (int k = 0; k < cutter.Count(); ++k)
            SplitUnit(cutter.GetUnit(k), vertices, index, scratch, elementary, pieces);
    }
    std::erase_if(elementary, [](const CUnit* unit) { return unit->IsZeroLength(); });

    // 7. Doubled and covered units collapse.
    const std::vector<UnitBox> boxes = DropCovered(elementary);

    // 8.
    if (elementary.empty()) HostTextOutput("AllUnits.MaxIndex()+1<1");
    if (draw) DrawArrangement(elementary);

    // 9. Start vertex.
    const Vertex start = vertices[FindStartVertex(vertices, elementary, boxes, refZ, refX)];

    // 10. Walk. The log is declared after the pieces, so that it undoes its
    // changes while they still exist.
    UnitChangeLog log;
    std::vector<CUnit*> boundary;
    Walk walk(elementary, log, draw);
    if (walk.Run(start, refZ, refX, boundary) != WalkEnd::Closed) return 0;
    if (!HoldsReference(boundary, refZ, refX)) return 0;

    // 11. Apply.
    log.Keep();
    BoundaryCopies copies(cutter, takeCutter);
    ApplyBoundary(stock, boundary, copies, removed, added);
    return crossingCount;
}

}  // namespace zarvento::subtraction
