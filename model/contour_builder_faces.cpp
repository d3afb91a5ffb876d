// CContourBuilder: the working contour from the chosen units of the part
// contour, offset and joined by gap units.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/exception.h"
#include "geometry/gap_unit.h"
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
    void SetBoth(int i, int j, int type) {
        if (!Fits(i, j)) return;
        part_.SetRelation(i, j, type);
        part_.SetRelation(j, i, type);
    }

private:
    bool Fits(int i, int j) const { return i < part_.RelationSize() && j < part_.RelationSize(); }
    Contour& part_;
};

bool Undecided(int type) { return type == kGapNone || type == kGapCorner; }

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

// Joins `gap` by the stored type of the pair, or by a straight segment the
// first time (the type the gap settles on is stored for both orders).
void ApplyJoin(CGapUnit& gap, Relations& relations, int prev, int curr, bool freshBridge) {
    const int stored = relations.Get(prev, curr);
    if (Undecided(stored)) {
        if (freshBridge) gap.CalculateGapFromSegment(false);
        relations.SetBoth(prev, curr, gap.GapType);
    } else {
        gap.SetGapType(stored);
    }
}

// The gap from `prev` to `next`, joined as ApplyJoin joins a fresh one; an
// undecided pair is calculated from a segment as the gap is made. Only the
// gap's bridges, ends and type are read later (a gap standing as the
// previous unit of the next join is read for its kind and ends), so an
// undecided one keeps no copies of its neighbours.
std::unique_ptr<CGapUnit> JoinFresh(const CUnit* prev, const CUnit& next, Relations& relations, int prevIndex,
                                    int nextIndex) {
    const int stored = relations.Get(prevIndex, nextIndex);
    if (!Undecided(stored)) {
        auto gap = std::make_unique<CGapUnit>(prev, &next, CGapUnit::TypedNext{});
        gap->SetGapType(stored);
        return gap;
    }
    auto gap = std::make_unique<CGapUnit>(prev, &next, CGapUnit::BridgesFromSegment{});
    relations.SetBoth(prevIndex, nextIndex, gap->GapType);
    return gap;
}

void Push(Contour& contour, UnitPtr unit) { contour.AddUnit(std::move(unit)); }
void Push(std::vector<UnitPtr>& units, UnitPtr unit) { units.push_back(std::move(unit)); }

// Appends the gap when it has length, starting `next` at its end.
template <class Units>
void AppendGap(Units& units, std::unique_ptr<CGapUnit> gap, CUnit& next) {
    if (gap->IsZeroLength()) return;
    next.SetStartPoint(gap->EndPoint.z, gap->EndPoint.x);
    Push(units, std::move(gap));
}

// The unit itself where a copy would only repeat it, else its copy.
UnitPtr TakeOrCopy(UnitPtr& unit) { return unit->ClonesExactly() ? std::move(unit) : unit->Clone(); }

// The joined units with every gap replaced by copies of its bridges that
// have length; the other units, fresh offsets, and the bridges of the gaps
// made here are taken over where a copy would only repeat them. Null when
// nothing is left.
std::unique_ptr<Contour> ExpandGapsTaking(std::vector<UnitPtr>& joined) {
    std::vector<UnitPtr> units;
    for (UnitPtr& unit : joined) {
        if (unit->Kind != kUnitGap) {
            units.push_back(TakeOrCopy(unit));
            continue;
        }
        auto& gap = static_cast<CGapUnit&>(*unit);
        for (UnitPtr* bridge : {&gap.Bridge1, &gap.Bridge2}) {
            if (!*bridge || (*bridge)->IsZeroLength()) continue;
            if (UnitPtr copy = TakeOrCopy(*bridge)) units.push_back(std::move(copy));
        }
    }
    joined.clear();
    if (units.empty()) return nullptr;
    auto expanded = Contour::ContourSized(static_cast<int>(units.size()));
    for (UnitPtr& unit : units) expanded->AddUnit(std::move(unit));
    return expanded;
}

}  // namespace

std::unique_ptr<Contour> CContourBuilder::CreateContourFromFaces() {
    if (!partContour) return nullptr;
    const int chosen = partContour->GetSelectedCount();
    if (chosen == 0) return nullptr;
    Relations relations(*partContour);
    const PartSlots slots(*partContour);

    std::vector<UnitPtr> joined;
    joined.reserve(static_cast<std::size_t>(2 * chosen - 1));
    int previous = -1;  // the slot of the chosen unit the contour's last unit was made from
    for (int i = 0; i < partContour->Count(); ++i) {
        const CUnit* unit = partContour->GetUnit(i);
        if (!unit->Selected) continue;
        UnitPtr offset = unit->GetOffsetUnit(isPripuskZ, PripuskZ);
        // An offset without length (a collapsed arc) is left out before it is joined.
        if (!offset || offset->IsZeroLength()) continue;
        if (joined.empty()) {
            joined.push_back(std::move(offset));
            previous = i;
            continue;
        }
        AppendGap(joined, JoinFresh(joined.back().get(), *offset, relations, previous, i), *offset);
        if (!offset->IsZeroLength()) joined.push_back(std::move(offset));
        previous = i;
    }
    if (joined.empty()) return nullptr;

    std::unique_ptr<Contour> expanded = ExpandGapsTaking(joined);
    if (!expanded) return nullptr;
    expanded->RemoveLoops();

    // Loops are cut: the bridging pieces left between two offset units become
    // one gap again, so the result keeps its joins as gap units. The offset
    // units move over; the bridging ones stay in `units` while a gap reads them.
    auto result = Contour::ContourSized(std::max(1, expanded->Count()));
    std::vector<UnitPtr> units = expanded->TakeUnits();
    expanded.reset();
    std::vector<const CUnit*> run;
    // The slot of the last offset unit's source, once looked up.
    const CUnit* lastSource = nullptr;
    int lastSlot = -1;
    for (UnitPtr& taken : units) {
        const CUnit* unit = taken.get();
        if (!unit->SourceUnit) {
            if (!result->Empty()) run.push_back(unit);  // bridging before the first offset unit is dropped
            continue;
        }
        UnitPtr copy = std::move(taken);
        if (!run.empty()) {
            const CUnit* last = result->GetLastUnit();
            auto gap = std::make_unique<CGapUnit>(last, copy.get(), CGapUnit::TypedNext{});
            const bool twoPieces = run.size() == 2;
            if (twoPieces) gap->SetBridge(*run[0], *run[1]);
            const int prevSlot = last->SourceUnit == lastSource ? lastSlot : slots.IndexOf(last->SourceUnit, "indPrev");
            lastSource = unit->SourceUnit;
            lastSlot = slots.IndexOf(lastSource, "indCurr");
            ApplyJoin(*gap, relations, prevSlot, lastSlot, !twoPieces);
            AppendGap(*result, std::move(gap), *copy);
            run.clear();
        }
        result->AddUnit(std::move(copy));
    }
    if (result->Empty()) return nullptr;
    return result;
}

}  // namespace zarvento
