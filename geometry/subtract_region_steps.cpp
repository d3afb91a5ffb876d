// The shared steps' bodies: merging vertices, splitting units, dropping
// covered ones, the start vertex, the turn at a vertex, the far runs' walk
// and the order a near engine applies its boundary in.
#include "geometry/subtract_region_steps.h"

#include "geometry/exception.h"
#include "geometry/line_unit.h"

namespace zarvento::subtraction {

namespace {

// Units leaving a vertex within this angle (radians) of each other leave in
// one direction; curvatures within this of each other are one bend.
constexpr double kTangentAngle = 1e-5;
constexpr double kSameBend = 1e-9;
// Vertices at or beyond this distance are never taken as the start.
constexpr double kFarDistance = 1e10;

}  // namespace

// ---------------------------------------------------------------- vertices

void MergeCloseVertices(std::vector<Vertex>& vertices, std::vector<int>* keys) {
    PointGrid grid(vertices.size() + vertices.size() / 4);
    std::vector<char> duplicate(vertices.size(), 0);
    std::vector<int> near;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Vertex& v = vertices[i];
        near.clear();
        grid.Near(v.z, v.x, near);
        int first = -1;
        for (int k : near) {
            const Vertex& w = vertices[static_cast<std::size_t>(k)];
            if ((first < 0 || k < first) && IsEqualPoint(w.z, w.x, v.z, v.x)) first = k;
        }
        if (first >= 0) {
            duplicate[i] = 1;
            Vertex& w = vertices[static_cast<std::size_t>(first)];
            const Vertex merged{std::fabs(v.z) < std::fabs(w.z) ? v.z : w.z,
                                std::fabs(v.x) < std::fabs(w.x) ? v.x : w.x};
            if (merged.z != w.z || merged.x != w.x) {
                grid.Remove(w.z, w.x, first);
                w = merged;
                grid.Add(w.z, w.x, first);
            }
        }
        grid.Add(v.z, v.x, static_cast<int>(i));
    }
    std::size_t k = 0;
    std::erase_if(vertices, [&](const Vertex&) { return duplicate[k++] != 0; });
    if (keys) {
        k = 0;
        std::erase_if(*keys, [&](int) { return duplicate[k++] != 0; });
    }
}

// ---------------------------------------------------------------- split

namespace {

// Whether the vertex lies on the unit, or within the snapping reach of it: a
// crossing found on a unit merges with a vertex within EPS of it into the
// coordinates of smaller magnitude, which may leave it just over EPS off that
// unit (a tool edge drawn 1e-6 askew passing a stock corner). Not at the
// unit's ends, which the caller handles.
bool CutsUnit(const CUnit& unit, const Vertex& v) {
    if (unit.IsPointOnUnit(v.z, v.x, 0)) return true;
    if (unit.Kind == kUnitLine) {
        const double dz = unit.EndPoint.z - unit.StartPoint.z, dx = unit.EndPoint.x - unit.StartPoint.x;
        const double length = std::hypot(dz, dx);
        if (!(length > 2.0 * kSnapReach)) return false;
        const double along = ((v.z - unit.StartPoint.z) * dz + (v.x - unit.StartPoint.x) * dx) / length;
        return along > kSnapReach && along < length - kSnapReach &&
               DistPointLine(v.z, v.x, unit.StartPoint.z, unit.StartPoint.x, unit.EndPoint.z, unit.EndPoint.x, length) <
                   kSnapReach;
    }
    if (unit.Kind == kUnitArc) {
        const double r = static_cast<const CArcUnit&>(unit).Radius;
        const double d = Distance(v.z, v.x, unit.CentrePoint.z, unit.CentrePoint.x);
        if (!(d > 0.0) || !(std::fabs(d - r) < kSnapReach)) return false;
        // Taken radially onto the arc, the point must lie on it, away from its ends.
        const double z = unit.CentrePoint.z + (v.z - unit.CentrePoint.z) * r / d;
        const double x = unit.CentrePoint.x + (v.x - unit.CentrePoint.x) * r / d;
        return unit.IsPointOnUnit(z, x, 0) && Distance(z, x, unit.StartPoint.z, unit.StartPoint.x) >= kSnapReach &&
               Distance(z, x, unit.EndPoint.z, unit.EndPoint.x) >= kSnapReach;
    }
    return false;
}

}  // namespace

void SplitUnit(CUnit* unit, const std::vector<Vertex>& vertices, const VertexIndex& index, std::vector<int>& scratch,
               std::vector<CUnit*>& elementary, std::vector<UnitPtr>& pieces) {
    // A point on the unit lies within EPS of it, so within EPS of its box.
    index.InBox(BoxOf(*unit), std::max(2.0 * EPS, kSnapReach), scratch);
    if (HoldsOnlyItsEnds(*unit, vertices, scratch)) {
        elementary.push_back(unit);
        return;
    }
    struct Cut {
        double length;
        const Vertex* vertex;
    };
    std::vector<Cut> cuts;
    // The unit's ends move onto the vertices they merged into: points each
    // within EPS of the next make one vertex, and every unit meeting there
    // must end at the same point for the walk to pass it.
    Vertex first{unit->StartPoint.z, unit->StartPoint.x}, last{unit->EndPoint.z, unit->EndPoint.x};
    double firstGap = kSnapReach, lastGap = kSnapReach;
    for (int k : scratch) {
        const Vertex& v = vertices[static_cast<std::size_t>(k)];
        const double toStart = Distance(unit->StartPoint.z, unit->StartPoint.x, v.z, v.x);
        const double toEnd = Distance(unit->EndPoint.z, unit->EndPoint.x, v.z, v.x);
        if (toStart < firstGap) firstGap = toStart, first = v;
        if (toEnd < lastGap) lastGap = toEnd, last = v;
        if (SamePoint(unit->StartPoint, v.z, v.x) || SamePoint(unit->EndPoint, v.z, v.x)) continue;
        if (!CutsUnit(*unit, v)) continue;
        cuts.push_back({unit->GetLengthToPoint(v.z, v.x), &v});
    }
    const bool snapped = first.z != unit->StartPoint.z || first.x != unit->StartPoint.x || last.z != unit->EndPoint.z ||
                         last.x != unit->EndPoint.x;
    if (cuts.empty() && !snapped) {
        elementary.push_back(unit);
        return;
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.length < b.length; });
    double z = first.z, x = first.x;
    for (const Cut& cut : cuts) {
        if (IsEqualPoint(cut.vertex->z, cut.vertex->x, z, x)) continue;
        if (UnitPtr piece = unit->CloneWithEnds(z, x, cut.vertex->z, cut.vertex->x)) {
            elementary.push_back(piece.get());
            pieces.push_back(std::move(piece));
        }
        z = cut.vertex->z;
        x = cut.vertex->x;
    }
    if (IsEqualPoint(last.z, last.x, z, x) && !cuts.empty()) return;
    if (UnitPtr piece = unit->CloneWithEnds(z, x, last.z, last.x)) {
        elementary.push_back(piece.get());
        pieces.push_back(std::move(piece));
    }
}

// ---------------------------------------------------------------- covered units

std::vector<UnitBox> BoxesOf(const std::vector<CUnit*>& units) {
    std::vector<UnitBox> boxes;
    boxes.reserve(units.size());
    for (const CUnit* unit : units) {
        const BoundBox b = BoxOf(*unit);
        boxes.push_back({b.zmin, b.xmin, b.zmax, b.xmax});
    }
    return boxes;
}

namespace {

// `outer` is of the same kind and holds both end points of `inner`, and its
// middle too: two arcs of different circles through the same two points (the
// nose of a tool at the end of a move and the trace of a vertex of it) bound
// a lens, and neither covers the other.
bool Covers(const CUnit& outer, const CUnit& inner) {
    if (outer.Kind != inner.Kind || !outer.IsPointOnUnit(inner.StartPoint.z, inner.StartPoint.x, 0) ||
        !outer.IsPointOnUnit(inner.EndPoint.z, inner.EndPoint.x, 0))
        return false;
    if (inner.Kind == kUnitLine) return true;
    IntersectPoint middle;
    inner.GetMiddlePoint(middle);
    return outer.IsPointOnUnit(middle.z, middle.x, 0);
}

}  // namespace

std::vector<UnitBox> DropCovered(std::vector<CUnit*>& units) {
    std::vector<UnitBox> boxes = BoxesOf(units);
    const std::vector<BoxPair> pairs = SelfOverlappingBoxPairs(boxes, 2.0 * EPS);
    std::vector<char> dropped(units.size(), 0);
    for (const BoxPair& pair : pairs) {
        const auto i = static_cast<std::size_t>(pair.first), j = static_cast<std::size_t>(pair.second);
        if (!dropped[i] && Covers(*units[j], *units[i])) dropped[i] = 1;
    }
    std::vector<char> droppedLater(units.size(), 0);
    for (const BoxPair& pair : pairs) {
        const auto i = static_cast<std::size_t>(pair.first), j = static_cast<std::size_t>(pair.second);
        if (dropped[i] || dropped[j]) continue;
        if (!droppedLater[j] && Covers(*units[i], *units[j])) droppedLater[j] = 1;
    }
    const auto drop = [&](std::size_t k) { return dropped[k] != 0 || droppedLater[k] != 0; };
    std::size_t k = 0;
    std::erase_if(units, [&](const CUnit*) { return drop(k++); });
    k = 0;
    std::erase_if(boxes, [&](const UnitBox&) { return drop(k++); });
    return boxes;
}

// ---------------------------------------------------------------- start vertex

namespace {

// Whether a crossing of the sight line from the reference point to the
// vertex, other than the vertex itself, lies on one of the units.
bool IsHidden(const std::vector<CUnit*>& units, const std::vector<UnitBox>& boxes, double refZ, double refX,
              const Vertex& v, IntersectPointList& scratch) {
    const CLineUnit sight(refZ, refX, v.z, v.x);
    const double slack = 2.0 * EPS;
    const double zlo = std::min(refZ, v.z) - slack, zhi = std::max(refZ, v.z) + slack;
    const double xlo = std::min(refX, v.x) - slack, xhi = std::max(refX, v.x) + slack;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const UnitBox& b = boxes[k];
        if (std::max(b.zmin, b.zmax) < zlo || std::min(b.zmin, b.zmax) > zhi || std::max(b.xmin, b.xmax) < xlo ||
            std::min(b.xmin, b.xmax) > xhi)
            continue;
        scratch.SetCountZero();
        sight.Intersect(units[k], scratch);
        for (const IntersectPoint& p : scratch)
            if (sight.IsPointOnUnit(p.z, p.x, 0) && !IsEqualPoint(p.z, p.x, v.z, v.x)) return true;
    }
    return false;
}

}  // namespace

std::size_t FindStartVertex(const std::vector<Vertex>& vertices, const std::vector<CUnit*>& units,
                            const std::vector<UnitBox>& boxes, double refZ, double refX) {
    struct Ranked {
        double distance;
        std::size_t index;
    };
    // Kept from call to call: a long stock would otherwise cost an
    // allocation of its size, and the return of it to the system, each step.
    // Filled through a plain pointer: each use of the thread's own variable
    // in the loop would look its address up again.
    thread_local std::vector<Ranked> ranked;
    ranked.resize(vertices.size());
    Ranked* const slots = ranked.data();
    std::size_t count = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const double d = Distance(vertices[i].z, vertices[i].x, refZ, refX);
        if (d < kFarDistance) slots[count++] = {d, i};
    }
    ranked.resize(count);
    // Strictly nearer wins, so of equally near vertices the first in the list
    // comes first. A heap hands them out nearest first: usually the first
    // one is seen, and the rest need no order.
    const auto farther = [](const Ranked& a, const Ranked& b) {
        return a.distance > b.distance || (a.distance == b.distance && a.index > b.index);
    };
    std::make_heap(ranked.begin(), ranked.end(), farther);
    IntersectPointList scratch(10);
    while (!ranked.empty()) {
        std::pop_heap(ranked.begin(), ranked.end(), farther);
        const std::size_t index = ranked.back().index;
        ranked.pop_back();
        if (!IsHidden(units, boxes, refZ, refX, vertices[index], scratch)) return index;
    }
    throw Exception("Не найдена ближайшая точка");
}

// ---------------------------------------------------------------- walk

bool HoldsReference(const std::vector<CUnit*>& boundary, double refZ, double refX) {
    if (boundary.empty()) return false;
    // Without such slivers the walk closes round its face: the test, a copy
    // of the whole boundary, is spared.
    constexpr double kSliver = 1e-3;
    const bool slivers = std::any_of(boundary.begin(), boundary.end(), [](const CUnit* u) {
        return std::fabs(u->EndPoint.z - u->StartPoint.z) < kSliver &&
               std::fabs(u->EndPoint.x - u->StartPoint.x) < kSliver;
    });
    if (!slivers) return true;
    Contour loop;
    for (std::size_t k = 0; k < boundary.size(); ++k) {
        const CUnit& unit = *boundary[k];
        const CUnit& next = *boundary[(k + 1) % boundary.size()];
        if (!IsEqualPoint(unit.EndPoint.z, unit.EndPoint.x, next.StartPoint.z, next.StartPoint.x)) return false;
        loop.AddUnit(unit.Clone());
    }
    return loop.IsPointInside(refZ, refX);
}

CUnit* TurnNext(const CUnit& current, const std::vector<CUnit*>& candidates) {
    struct Leaving {
        double angle;
        double bend;   // the curvature, positive to the left
        double slack;  // how far the angle may be off for ends within EPS
    };
    auto leaving = [](const CUnit& u) {
        if (u.Kind != kUnitArc) return Leaving{u.GetStartAngle(), 0.0, 0.0};
        const double r = static_cast<const CArcUnit&>(u).Radius;
        return Leaving{u.GetStartAngle(), (u.DirVector == 1 ? -1.0 : 1.0) / r, 2 * EPS / r};
    };
    const Leaving back = leaving(current);
    // How far counter-clockwise from the arriving unit a unit leaves: its
    // angle, and its bend against the arriving unit's when they leave
    // alike (a unit bending less lies just clockwise of it, a whole turn
    // round).
    struct Rank {
        double turn;
        double bend;
        double slack;
    };
    CUnit* chosen = nullptr;
    Rank best{0.0, 0.0, 0.0};
    for (CUnit* u : candidates) {
        const Leaving l = leaving(*u);
        double turn = std::remainder(l.angle - back.angle, 2 * PI);
        if (turn < 0.0) turn += 2 * PI;
        const double tangent = kTangentAngle + l.slack + back.slack;
        if (turn < tangent || turn > 2 * PI - tangent) {
            const double apart = l.bend - back.bend;
            if (std::fabs(apart) <= kSameBend) continue;
            turn = apart > 0.0 ? 0.0 : 2 * PI;
        }
        const Rank rank{turn, l.bend, l.slack};
        const double alike = kTangentAngle + rank.slack + best.slack;
        const bool first = !chosen || rank.turn < best.turn - alike ||
                           (std::fabs(rank.turn - best.turn) <= alike && rank.bend < best.bend);
        if (first) {
            chosen = u;
            best = rank;
        }
    }
    return chosen;
}

// ---------------------------------------------------------------- apply

BoundaryCopies::~BoundaryCopies() {
    if (units_.empty()) return;
    std::erase(units_, nullptr);
    cutter_.SwapUnits(units_);
}

UnitPtr BoundaryCopies::Of(const CUnit* unit) {
    if (const std::size_t j = SlotOf(unit); j < units_.size() && unit->ClonesExactly()) return std::move(units_[j]);
    return unit->Clone();
}

// The cutter's slot of the unit, or past the end. The boundary mostly runs
// along the cutter one way or the other: the slots next to the last one
// found are tried first. Off them (where the boundary joins the cutter,
// or at a unit of the stock) the first few lookups scan the cutter, the
// rest use an index of it built once.
std::size_t BoundaryCopies::SlotOf(const CUnit* unit) {
    constexpr int kScansBeforeIndex = 8;
    const std::size_t none = units_.size();
    if (units_.empty()) return none;
    for (const std::size_t j : {last_ + 1, last_ - 1})
        if (j < units_.size() && units_[j].get() == unit) return last_ = j;
    if (scans_ < kScansBeforeIndex) {
        ++scans_;
        for (std::size_t j = 0; j < units_.size(); ++j)
            if (units_[j].get() == unit) return last_ = j;
        return none;
    }
    if (!index_) index_.emplace(units_);
    const int slot = index_->SlotOf(unit);
    if (slot < 0 || units_[static_cast<std::size_t>(slot)].get() != unit) return none;
    return last_ = static_cast<std::size_t>(slot);
}

// ---------------------------------------------------------------- near runs

// Goes on along the far run from slot k, whose unit the walk has just
// chosen, to the vertex at the run's end.
NearWalkEnd RunWalk::TakeRun(int k, const Vertex& start) {
    Segment run{nullptr, k, 0};
    for (;;) {
        CUnit* unit = RunUnit(k);
        if (run.count > 0) {
            if (++step_ > maxSteps_) return NearWalkEnd::Failed;
            if (unit == front_) {
                boundary_.push_back(run);
                return NearWalkEnd::Closed;
            }
        }
        if (!front_) front_ = unit;
        ++run.count;
        pz_ = unit->EndPoint.z;
        px_ = unit->EndPoint.x;
        if (IsEqualPoint(pz_, px_, start.z, start.x)) {
            boundary_.push_back(run);
            return NearWalkEnd::Closed;
        }
        if (!RunGoesOn(k)) break;
        k = NextSlot(k);
    }
    boundary_.push_back(run);
    current_ = RunUnit(k)->Clone();
    current_->Reverse();
    return NearWalkEnd::Going;
}

NearWalkEnd RunWalk::Walk(const Vertex& start, int farStart, double refZ, double refX, UnitChangeLog& log) {
    current_ = std::make_unique<CLineUnit>(start.z, start.x, refZ, refX);
    pz_ = start.z;
    px_ = start.x;
    std::vector<int> near;
    std::vector<CUnit*> met;
    std::vector<CUnit*> candidates;
    std::vector<CUnit*> reversedNow;
    // The units met at the vertex: those ending there turn round (logged),
    // those leaving there (but not back to where the walk came from) are the
    // candidates; then the chosen one, null when none.
    auto choose = [&]() -> CUnit* {
        candidates.clear();
        reversedNow.clear();
        for (CUnit* u : met) {
            if (SamePoint(u->EndPoint, pz_, px_)) {
                log.Reverse(u);
                reversedNow.push_back(u);
            }
            if (SamePoint(u->StartPoint, pz_, px_) && !SamePoint(u->EndPoint, current_->EndPoint))
                candidates.push_back(u);
        }
        if (candidates.size() == 1) return candidates.front();
        return candidates.size() > 1 ? TurnNext(*current_, candidates) : nullptr;
    };
    auto turnBackOthers = [&](const CUnit* chosen) {
        for (CUnit* u : reversedNow)
            if (u != chosen) log.Reverse(u);
    };

    PointGrid ends(2 * items_.size());
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const int id = static_cast<int>(k);
        ends.Add(items_[k]->StartPoint.z, items_[k]->StartPoint.x, id);
        ends.Add(items_[k]->EndPoint.z, items_[k]->EndPoint.x, id);
    }

    step_ = 0;
    if (farStart >= 0) {
        // Inside a far run: the two units meeting there, in slot order.
        step_ = 1;
        const int before = PrevSlot(farStart);
        met.clear();
        met.push_back(RunUnit(std::min(before, farStart)));
        met.push_back(RunUnit(std::max(before, farStart)));
        CUnit* chosen = choose();
        if (!chosen) return NearWalkEnd::Failed;
        if (chosen != RunUnit(farStart)) return NearWalkEnd::Unsupported;
        log.ClearRapid(chosen);
        turnBackOthers(chosen);
        const NearWalkEnd end = TakeRun(farStart, start);
        if (end != NearWalkEnd::Going) return end;
    }
    std::vector<char> taken(items_.size(), 0);
    for (;;) {
        if (++step_ > maxSteps_) return NearWalkEnd::Failed;
        near.clear();
        ends.Near(pz_, px_, near);
        SortUnique(near);
        met.clear();
        for (int id : near) met.push_back(items_[static_cast<std::size_t>(id)]);
        CUnit* chosen = choose();
        if (!chosen) return NearWalkEnd::Failed;
        const auto metAt = std::find(met.begin(), met.end(), chosen) - met.begin();
        char& once = taken[static_cast<std::size_t>(near[static_cast<std::size_t>(metAt)])];
        if (once && TurnedNow(chosen, reversedNow)) return NearWalkEnd::Failed;
        once = 1;
        if (front_ && chosen == front_) {
            for (CUnit* u : reversedNow) log.Reverse(u);
            return NearWalkEnd::Closed;
        }
        const int slot = RunSlotOf(chosen);
        log.ClearRapid(chosen);
        if (slot >= 0) {
            // A far run, entered at its first unit as it runs; a run taken
            // against its direction is left to the whole arrangement.
            if (TurnedNow(chosen, reversedNow)) return NearWalkEnd::Unsupported;
            turnBackOthers(chosen);
            const NearWalkEnd end = TakeRun(slot, start);
            if (end != NearWalkEnd::Going) return end;
            continue;
        }
        current_ = chosen->Clone();
        current_->Reverse();
        boundary_.push_back({chosen, 0, 0});
        if (!front_) front_ = chosen;
        pz_ = chosen->EndPoint.z;
        px_ = chosen->EndPoint.x;
        turnBackOthers(chosen);
        if (IsEqualPoint(pz_, px_, start.z, start.x)) return NearWalkEnd::Closed;
    }
}

void RunWalk::OrderItems(const std::vector<CUnit*>& elementary,
                         const std::vector<std::pair<const CUnit*, int>>& origins, const std::vector<RunEnd>& runEnds) {
    struct Item {
        int origin;
        std::size_t order;
        CUnit* unit;
        int slot;
    };
    std::vector<Item> items;
    items.reserve(elementary.size() + runEnds.size());
    for (std::size_t i = 0; i < elementary.size(); ++i) {
        const auto at =
            std::lower_bound(origins.begin(), origins.end(), std::pair<const CUnit*, int>(elementary[i], -1));
        items.push_back({at->second, i, elementary[i], -1});
    }
    for (const RunEnd& end : runEnds) items.push_back({end.origin, 0, end.unit, end.slot});
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.origin < b.origin || (a.origin == b.origin && a.order < b.order);
    });
    for (const Item& item : items) {
        items_.push_back(item.unit);
        if (item.slot >= 0) farItems_.emplace_back(item.unit, item.slot);
    }
    std::sort(farItems_.begin(), farItems_.end());
}

bool RunWalk::ChainsAlongBoundary() const {
    const std::size_t count = boundary_.size();
    PointGrid starts(count);
    for (std::size_t i = 0; i < count; ++i)
        starts.Add(FirstOf(boundary_[i]).StartPoint.z, FirstOf(boundary_[i]).StartPoint.x, static_cast<int>(i));
    std::vector<int> near;
    for (std::size_t i = 0; i < count; ++i) {
        const Point3D& end = LastOf(boundary_[i]).EndPoint;
        near.clear();
        starts.Near(end.z, end.x, near);
        SortUnique(near);
        int match = -1;
        for (int id : near) {
            if (!SamePoint(FirstOf(boundary_[static_cast<std::size_t>(id)]).StartPoint, end)) continue;
            if (match >= 0) return false;
            match = id;
        }
        if (match != static_cast<int>((i + 1) % count)) return false;
    }
    return true;
}

void ApplyOrder(Contour& stock, const std::vector<CUnit*>& stockUnits, std::vector<int>& order,
                std::vector<UnitPtr>& clones, RemovedUnitList& removed, std::vector<char>& kept,
                std::vector<UnitPtr>& taken, std::vector<UnitPtr>& units) {
    kept.assign(stockUnits.size(), 0);
    std::size_t front = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] < 0) continue;
        kept[static_cast<std::size_t>(order[i])] = 1;
        if (order[front] < 0 || order[i] < order[front]) front = i;
    }
    for (std::size_t k = 0; k < stockUnits.size(); ++k)
        if (!kept[k]) removed.Add(stockUnits[k]);
    std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(front), order.end());
    taken.clear();
    units.clear();
    stock.SwapUnits(taken);
    units.reserve(order.size());
    for (int code : order)
        units.push_back(code >= 0 ? std::move(taken[static_cast<std::size_t>(code)])
                                  : std::move(clones[static_cast<std::size_t>(-1 - code)]));
    stock.SwapUnits(units);
    // The removed units go now; both vectors keep their room for the next step.
    taken.clear();
    units.clear();
}

}  // namespace zarvento::subtraction
