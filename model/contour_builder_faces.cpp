// CContourBuilder: the working contour from the chosen units of the part
// contour, offset and joined by gap units.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/exception.h"
#include "geometry/gap_unit.h"
#include "geometry/primitives.h"
#include "model/contour_builder.h"

namespace zarvento {

namespace {

// The relation matrix of the part contour, read and written within its
// built size (a matrix built for fewer units than the contour now holds has
// no cell for the new ones: undecided, and nothing is kept).
class Relations {
public:
    explicit Relations(Contour& part) : part_(part) {
        if (part_.RelationSize() == 0) part_.CreateRelationMatrix();
    }
    int Get(int i, int j) const { return Fits(i, j) ? part_.GetRelation(i, j) : kGapNone; }
    // Sets both orders of the pair whose cell (i, j) holds `held`, as Get
    // read it; a cell that holds the type already is left as it is.
    void SetBoth(int i, int j, int held, int type) {
        if (!Fits(i, j)) return;
        if (held != type) part_.SetRelation(i, j, type);
        if (part_.GetRelation(j, i) != type) part_.SetRelation(j, i, type);
    }

private:
    bool Fits(int i, int j) const { return i < part_.RelationSize() && j < part_.RelationSize(); }
    Contour& part_;
};

bool Undecided(int type) { return type == kGapNone || type == kGapCorner; }

// Whether the bridge crosses one of the part's units `first` to `last`
// between its own ends: it runs into the part there.
bool CrossesAny(const CUnit* bridge, const Contour& part, int first, int last) {
    if (!bridge || bridge->IsZeroLength()) return false;
    IntersectPointList crossings(4);
    for (int k = first; k <= last; ++k) bridge->Intersect(part.GetUnit(k), crossings);
    const Point3D &a = bridge->StartPoint, &b = bridge->EndPoint;
    for (const IntersectPoint& p : crossings)
        if (!IsEqualPoint(p.z, p.x, a.z, a.x) && !IsEqualPoint(p.z, p.x, b.z, b.x)) return true;
    return false;
}

// A join that skips units of the part (an undercut left out of the working
// contour, units `prev` and `next` its neighbours) meets the neighbours'
// prolongations at a corner; where the skipped units rise over that corner
// (the undercut's fillet running up into the face after it), the corner's
// bridges would cut through them, and the straight segment between the
// neighbours bridges over the skipped units instead, leaving them as they
// stand. A segment that crosses them as well keeps the corner. Only the
// skipped units are asked: they are what lies between the neighbours.
void KeepOffTheSkipped(CGapUnit& gap, const Contour& part, int prev, int next) {
    if (next <= prev + 1 || gap.GapType != kGapCorner) return;
    const auto cuts = [&](const CGapUnit& g) {
        return CrossesAny(g.Bridge1.get(), part, prev + 1, next - 1) ||
               CrossesAny(g.Bridge2.get(), part, prev + 1, next - 1);
    };
    if (!cuts(gap)) return;
    gap.SetGapType(kGapSegment);
    if (cuts(gap)) gap.SetGapType(kGapCorner);
}

// The slots of the part contour's units, looked up once per join rather than
// by a scan of the contour each time.
class PartSlots {
public:
    explicit PartSlots(const Contour& part) {
        slots_.reserve(static_cast<std::size_t>(part.Count()));
        // The first slot holding a unit, as Contour::IndexOf gives it.
        for (int k = part.Count() - 1; k >= 0; --k) slots_[part.GetUnit(k)] = k;
    }
    int IndexOf(const CUnit* unit, const char* what) const {
        const auto found = unit ? slots_.find(unit) : slots_.end();
        if (found == slots_.end()) throw Exception(std::string(what) + "=-1");
        return found->second;
    }

private:
    std::unordered_map<const CUnit*, int> slots_;
};

// The slots of the chosen units whose offsets went into the contour, in the
// order the offsets were made. The joins ask for them in that order, so a
// cursor finds each without a lookup; a unit asked for out of that order, or
// not noted, is looked up among all the part's units.
class SourceSlots {
public:
    explicit SourceSlots(const Contour& part) : part_(part) {}
    void Note(const CUnit* source, int slot) { noted_.emplace_back(source, slot); }
    int IndexOf(const CUnit* unit, const char* what) {
        while (next_ < noted_.size() && noted_[next_].first != unit) ++next_;
        if (next_ < noted_.size()) return noted_[next_].second;
        if (!all_) all_.emplace(part_);
        return all_->IndexOf(unit, what);
    }

private:
    const Contour& part_;
    std::vector<std::pair<const CUnit*, int>> noted_;
    std::size_t next_ = 0;
    std::optional<PartSlots> all_;
};

// Joins `gap` by the stored type of the pair, or by a straight segment the
// first time (the type the gap settles on is stored for both orders).
void ApplyJoin(CGapUnit& gap, Relations& relations, int prev, int curr, bool freshBridge, const Contour& part) {
    const int stored = relations.Get(prev, curr);
    if (Undecided(stored)) {
        if (freshBridge) {
            gap.CalculateGapFromSegment(false);
            KeepOffTheSkipped(gap, part, prev, curr);
        }
        relations.SetBoth(prev, curr, stored, gap.GapType);
    } else {
        gap.SetGapType(stored);
    }
}

// Makes in `gap` the gap from `prev` to `next`, joined as ApplyJoin joins a
// fresh one; an undecided pair is calculated from a segment as the gap is
// made. Only the gap's bridges, ends and type are read later (a gap standing
// as the previous unit of the next join is read for its kind and ends), so an
// undecided one keeps no copies of its neighbours.
void JoinFresh(std::optional<CGapUnit>& gap, const CUnit* prev, const CUnit& next, Relations& relations, int prevIndex,
               int nextIndex, const Contour& part) {
    const int stored = relations.Get(prevIndex, nextIndex);
    if (!Undecided(stored)) {
        gap.emplace(prev, &next, CGapUnit::TypedNext{});
        gap->SetGapType(stored);
        return;
    }
    gap.emplace(prev, &next, CGapUnit::BridgesFromSegment{});
    KeepOffTheSkipped(*gap, part, prevIndex, nextIndex);
    relations.SetBoth(prevIndex, nextIndex, stored, gap->GapType);
}

// Moves the gap's bridges that have length to the end of `pieces`.
void TakeBridges(std::vector<UnitPtr>& pieces, CGapUnit& gap) {
    for (UnitPtr* bridge : {&gap.Bridge1, &gap.Bridge2})
        if (*bridge && !(*bridge)->IsZeroLength()) pieces.push_back(std::move(*bridge));
}

// Appends the gap when it has length, starting `next` at its end.
void AppendGap(Contour& contour, std::unique_ptr<CGapUnit> gap, CUnit& next) {
    if (gap->IsZeroLength()) return;
    next.SetStartPoint(gap->EndPoint.z, gap->EndPoint.x);
    contour.AddUnit(std::move(gap));
}

// The unit itself where a copy would only repeat it, else its copy.
UnitPtr TakeOrCopy(UnitPtr& unit) { return unit->ClonesExactly() ? std::move(unit) : unit->Clone(); }

// The pieces as one contour, each piece that a copy would only repeat taken
// over and any other copied; null when there are none.
std::unique_ptr<Contour> ContourTaking(std::vector<UnitPtr>& pieces) {
    for (UnitPtr& piece : pieces) piece = TakeOrCopy(piece);
    std::erase(pieces, nullptr);
    if (pieces.empty()) return nullptr;
    auto contour = Contour::ContourSized(static_cast<int>(pieces.size()));
    contour->SwapUnits(pieces);
    return contour;
}

// The offset units of the chosen units with the bridges of the gaps between
// them, in order; empty when no offset has length. A gap is made in place and
// its bridges move over once it is made, unless the offset after it has
// collapsed onto its end: then it stands as the previous unit of the next
// join, and its bridges move over once that join has read it.
std::vector<UnitPtr> OffsetPieces(const Contour& part, int chosen, bool useGiven, double distance, Relations& relations,
                                  SourceSlots& slots) {
    std::vector<UnitPtr> pieces;
    pieces.reserve(static_cast<std::size_t>(3 * chosen));
    std::optional<CGapUnit> gaps[2];
    CGapUnit* standing = nullptr;
    int standingSlot = 0;
    const CUnit* from = nullptr;  // the unit the next join starts from
    int previous = -1;            // the slot of the chosen unit the contour's last unit was made from
    for (int i = 0; i < part.Count(); ++i) {
        const CUnit* unit = part.GetUnit(i);
        if (!unit->Selected) continue;
        UnitPtr offset = unit->GetOffsetUnit(useGiven, distance);
        // An offset without length (a collapsed arc) is left out before it is joined.
        if (!offset || offset->IsZeroLength()) continue;
        bool hasLength = true;  // as just tested, until a join moves its start
        if (from) {
            // The slot the standing gap (if any) does not hold.
            const int slot = standing ? 1 - standingSlot : 0;
            std::optional<CGapUnit>& gap = gaps[slot];
            JoinFresh(gap, from, *offset, relations, previous, i, part);
            if (standing) TakeBridges(pieces, *standing);
            standing = nullptr;
            if (!gap->IsZeroLength()) {
                offset->SetStartPoint(gap->EndPoint.z, gap->EndPoint.x);
                hasLength = !offset->IsZeroLength();
                if (!hasLength) {
                    standing = &*gap;
                    standingSlot = slot;
                    from = standing;
                } else {
                    TakeBridges(pieces, *gap);
                }
            }
        }
        if (hasLength) {
            if (offset->SourceUnit == unit) slots.Note(unit, i);
            pieces.push_back(std::move(offset));
            from = pieces.back().get();
        }
        previous = i;
    }
    if (standing) TakeBridges(pieces, *standing);
    return pieces;
}

}  // namespace

std::unique_ptr<Contour> CContourBuilder::CreateContourFromFaces() {
    if (!partContour) return nullptr;
    const int chosen = partContour->GetSelectedCount();
    if (chosen == 0) return nullptr;
    Relations relations(*partContour);
    SourceSlots slots(*partContour);

    std::vector<UnitPtr> pieces = OffsetPieces(*partContour, chosen, isPripuskZ, PripuskZ, relations, slots);
    if (pieces.empty()) return nullptr;

    std::unique_ptr<Contour> expanded = ContourTaking(pieces);
    if (!expanded) return nullptr;
    // The offset units in their order, to tell afterwards where the cut took
    // some of them away.
    std::vector<const CUnit*> offsets;
    for (int i = 0; i < expanded->Count(); ++i)
        if (const CUnit* unit = expanded->GetUnit(i); unit->SourceUnit) offsets.push_back(unit);
    expanded->RemoveLoops();

    // Loops are cut: the bridging pieces left between two neighbouring
    // offset units become their gap again, so the result keeps its joins as
    // gap units. The offset units move over, and so do a corner's two
    // bridging pieces, into its gap; any other run of them is left behind,
    // its gap calculated afresh. Where the cut took offset units away
    // between two that stay (a dense face whose offset folds over itself
    // for millimetres, and only its joins' pieces remain on the outside),
    // the pieces between are the offset there and move over as they are: a
    // gap calculated afresh between units that far apart would stand off
    // the face by anything.
    auto result = Contour::ContourSized(std::max(1, expanded->Count()));
    std::vector<UnitPtr> units = expanded->TakeUnits();
    expanded.reset();
    std::vector<UnitPtr*> run;
    // The slot of the last offset unit's source, once looked up.
    const CUnit* lastSource = nullptr;
    int lastSlot = -1;
    // Where the last offset unit kept stood among the offset units.
    std::size_t kept = 0;
    for (UnitPtr& taken : units) {
        const CUnit* unit = taken.get();
        if (!unit->SourceUnit) {
            if (!result->Empty()) run.push_back(&taken);  // bridging before the first offset unit is dropped
            continue;
        }
        // The cut keeps the offset units' order: the next one kept is found
        // from the last one on.
        std::size_t at = result->Empty() ? 0 : kept + 1;
        while (at < offsets.size() && offsets[at] != unit) ++at;
        const bool apart = !result->Empty() && at != kept + 1;
        kept = at;
        UnitPtr copy = std::move(taken);
        if (apart) {
            for (UnitPtr* piece : run) result->AddUnit(std::move(*piece));
            run.clear();
        }
        if (!run.empty()) {
            const CUnit* last = result->GetLastUnit();
            const bool twoPieces = run.size() == 2;
            auto gap = twoPieces ? std::make_unique<CGapUnit>(last, copy.get(), std::move(*run[0]), std::move(*run[1]))
                                 : std::make_unique<CGapUnit>(last, copy.get(), CGapUnit::TypedNext{});
            const int prevSlot = last->SourceUnit == lastSource ? lastSlot : slots.IndexOf(last->SourceUnit, "indPrev");
            lastSource = unit->SourceUnit;
            lastSlot = slots.IndexOf(lastSource, "indCurr");
            ApplyJoin(*gap, relations, prevSlot, lastSlot, !twoPieces, *partContour);
            AppendGap(*result, std::move(gap), *copy);
            run.clear();
        }
        result->AddUnit(std::move(copy));
    }
    if (result->Empty()) return nullptr;
    return result;
}

}  // namespace zarvento
