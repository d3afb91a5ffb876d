// Contour storage: lifecycle, unit slots, the relation matrix, lookups and the
// for-each operations.
#include "geometry/contour.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "geometry/object_registry.h"
#include "geometry/primitives.h"

namespace zarvento {

namespace {

// The host object type of the 2D objects SelectBetween accepts.
constexpr int kSelectableObjectType = 6;

// Both ends must match in (z, x) within IsEqualPoint's tolerance, so a unit and its reversed copy
// do not count as the same.
bool SameEnds(const CUnit& a, const CUnit& b) {
    return IsEqualPoint(a.StartPoint.z, a.StartPoint.x, b.StartPoint.z, b.StartPoint.x) &&
           IsEqualPoint(a.EndPoint.z, a.EndPoint.x, b.EndPoint.z, b.EndPoint.x);
}

// Calls one unit operation on every unit, in order.
template <typename R, typename... Params, typename... Args>
void ForEachUnit(std::vector<UnitPtr>& units, R (CUnit::*op)(Params...), Args... args) {
    // The extra arguments are taken by value and passed to every unit in turn; the units run in
    // slot order.
    for (UnitPtr& unit : units) ((*unit).*op)(args...);
}

}  // namespace

// The address is registered for the object's whole life, which is why the class deletes
// assignment.
Contour::Contour() { RegisterObject(nullptr, this); }

Contour::Contour(const Contour& source) {
    // Registration comes before Copy, so the new address is known to the registry before any unit
    // is cloned into it.
    RegisterObject(nullptr, this);
    Copy(source);
}

// The units are released while the contour is still registered; only then is the address
// unregistered.
Contour::~Contour() {
    units_.clear();
    UnregisterObject(nullptr, this);
}

std::unique_ptr<Contour> Contour::ContourSized(int n) {
    // Zero or a negative count throws; a positive one only reserves room, and the contour still
    // has zero units.
    if (n <= 0) throw Exception("Cannot create array!\n(operation new failed)");
    auto contour = std::make_unique<Contour>();
    contour->units_.reserve(static_cast<std::size_t>(n));
    return contour;
}

std::unique_ptr<Contour> Contour::ContourCopy(const Contour* source) {
    // A null source gives an empty contour rather than null, so the caller always receives an
    // object.
    return source ? std::make_unique<Contour>(*source) : std::make_unique<Contour>();
}

std::unique_ptr<Contour> Contour::Clone() const { return std::make_unique<Contour>(*this); }

std::unique_ptr<Contour> Contour::CopyTaking(std::unique_ptr<Contour> source) {
    auto copy = std::make_unique<Contour>();
    if (!source) return copy;
    // The units go in before CopyFields, because CreateRelationMatrix sizes the matrix by this
    // contour's unit count. The source keeps its matrix size, so the cells still come across.
    copy->units_ = source->TakeUnits();
    copy->CopyFields(*source);
    return copy;
}

std::vector<UnitPtr> Contour::TakeUnits() {
    std::vector<UnitPtr> taken = std::move(units_);
    // A moved-from vector is valid but its contents are unspecified; clearing it leaves the source
    // definitely empty.
    units_.clear();
    for (UnitPtr& unit : taken)
        if (!unit->ClonesExactly()) unit = unit->Clone();
    return taken;
}

// Copy appends and clears nothing, so every caller starts it on an empty contour: the constructor,
// or CopyInPlace after its reset.
void Contour::Copy(const Contour& source) {
    units_.reserve(source.units_.size());
    for (const UnitPtr& unit : source.units_) units_.push_back(unit->Clone());
    CopyFields(source);
}

void Contour::CopyInPlace(const Contour& source) {
    // Copying onto itself would clear the very units it is about to read, so it returns first.
    if (&source == this) return;
    units_.clear();
    // With no cells and pairCount_ at 0, a source without a matrix leaves none behind, as a new
    // contour would have.
    relations_.reset();
    relationSize_ = 0;
    pairCount_ = 0;
    Copy(source);
}

void Contour::CopyFields(const Contour& source) {
    // A source whose pair count is 0 passes on no matrix cells at all.
    if (source.pairCount_ != 0) {
        CreateRelationMatrix();
        // The source matrix may be older than its units: only the cells it
        // really has are copied, the others stay 0.
        const int n = std::min(RelationSize(), source.RelationSize());
        source.ForEachRelation([&](int i, int j, int gapType) {
            if (i < n && j < n) Relations().Set(i, j, gapType);
        });
        // The source's pair count replaces the one CreateRelationMatrix computed from this
        // contour's units.
        pairCount_ = source.pairCount_;
    }
    BasePoint = source.BasePoint;
    Colour = source.Colour;
    Tag = source.Tag;
    lostSelections_ = source.lostSelections_;
}

void Contour::AppendCopy(const Contour& other) {
    // Appending a contour to itself would push into the vector being iterated, so it is refused.
    if (&other == this) return;
    units_.reserve(units_.size() + other.units_.size());
    // Each clone goes through AddUnit, so a null clone is refused rather than stored.
    for (const UnitPtr& unit : other.units_) AddUnit(unit->Clone());
}

UnitPtr Contour::InsertUnit(int i, UnitPtr unit) {
    // On refusal the unit is moved back out unchanged, so ownership stays with the caller.
    if (!unit || i < 0 || i > Count()) return unit;
    units_.insert(units_.begin() + i, std::move(unit));
    // Null means the contour now owns the unit.
    return nullptr;
}

int Contour::SlotOf(const CUnit* unit) const {
    // The scan runs from the end, so a unit stored twice is found in its last slot. IndexOf finds
    // the first.
    for (int k = Count() - 1; k >= 0; --k)
        if (units_[static_cast<std::size_t>(k)].get() == unit) return k;
    return -1;
}

UnitPtr Contour::RemoveUnit(const CUnit* unit) {
    if (!unit) return nullptr;
    const int k = SlotOf(unit);
    if (k < 0) return nullptr;
    UnitPtr taken = std::move(units_[static_cast<std::size_t>(k)]);
    // The matrix is not touched, so its cells keep their old indices after the erase.
    units_.erase(units_.begin() + k);
    return taken;
}

// The returned pointer is a temporary, so the unit is destroyed at the end of the statement.
void Contour::DeleteUnit(const CUnit* unit) { RemoveUnit(unit); }

void Contour::RotateToIndex(int i) {
    if (i <= 0 || i >= Count()) return;
    // For example, Count 5 and i = 2 give the order 2, 3, 4, 0, 1. Index 0 is skipped because it
    // would change nothing.
    std::rotate(units_.begin(), units_.begin() + i, units_.end());
}

void Contour::CreateRelationMatrix() {
    const int n = Count();
    if (n == 0) return;
    // The product is formed in 64 bits to avoid int overflow; 4 units give 4 · 3 / 2 = 6 pairs.
    pairCount_ = static_cast<std::int64_t>(n) * (n - 1) / 2;
    relationSize_ = n;
    // Dropping the cells makes every one read 0; Relations() makes them again on the first
    // non-zero Set.
    relations_.reset();
}

void Contour::RelationCellFault(int i, int j) const {
    // The matrix was rows of cells, and its index checks say so still: a row
    // took 16 bytes, a cell 4. The row is checked first.
    const bool badRow = i < 0 || i >= relationSize_;
    char text[128];
    std::snprintf(text, sizeof text, "Invalid index of array\ni=%d N=%d\nSize of struct=%d", badRow ? i : j,
                  relationSize_, badRow ? 16 : 4);
    throw Exception(text);
}

int Contour::IndexOf(const CUnit* unit) const {
    for (int k = 0; k < Count(); ++k)
        if (units_[static_cast<std::size_t>(k)].get() == unit) return k;
    return -1;
}

CUnit* Contour::FindUnitByObject(const HostObjectPtr& hostObject) const {
    if (!hostObject) return nullptr;
    for (const UnitPtr& unit : units_)
        if (unit->HasObject(hostObject)) return unit.get();
    return nullptr;
}

// Null object entries count towards the size but are skipped when filling, so the table is at
// least half empty.
UnitsByObject::UnitsByObject(const Contour& contour) {
    std::size_t objects = 0;
    for (int k = 0; k < contour.Count(); ++k)
        objects += static_cast<std::size_t>(contour.GetUnit(k)->HostObjects.Size());
    if (objects == 0) return;
    // A power of two, so that the hash's high bits pick the slot.
    int bits = 1;
    while ((std::size_t{1} << bits) < 2 * objects) ++bits;
    shift_ = 64 - bits;
    slots_.resize(std::size_t{1} << bits);
    const std::size_t mask = slots_.size() - 1;
    for (int k = 0; k < contour.Count(); ++k) {
        CUnit* unit = contour.GetUnit(k);
        for (int i = 0; i < unit->HostObjects.Size(); ++i) {
            const HostObject* object = unit->HostObjects[i].get();
            if (!object) continue;
            // The first unit holding an object keeps it.
            std::size_t at = HomeOf(object);
            // Probing stops at an empty slot or at the same object, and is bounded by the table
            // size.
            for (std::size_t probe = 0; probe < mask && slots_[at].object && slots_[at].object != object; ++probe)
                at = (at + 1) & mask;
            // A slot already holding this object is kept, so a later unit never overrides the
            // first.
            if (!slots_[at].object) slots_[at] = {object, unit};
        }
    }
}

// It is only called once the constructor has set shift_ from the table size, so the result lies
// within the slots.
std::size_t UnitsByObject::HomeOf(const HostObject* object) const {
    // Fibonacci hashing: the address times 2^64 over the golden ratio.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) * 0x9E3779B97F4A7C15ull) >> shift_);
}

CUnit* UnitsByObject::Find(const HostObjectPtr& hostObject) const {
    if (!hostObject || slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    // The table is never more than half full: a probe ends at the object or
    // at an empty slot long before it has gone round.
    std::size_t at = HomeOf(hostObject.get());
    for (std::size_t probe = 0; probe < slots_.size(); ++probe, at = (at + 1) & mask) {
        // The object is matched by address, just as HasObject matches it in FindUnitByObject.
        if (slots_[at].object == hostObject.get()) return slots_[at].unit;
        if (!slots_[at].object) return nullptr;
    }
    return nullptr;
}

CUnit* Contour::GetNextUnit(const CUnit* unit) const {
    if (!unit) return nullptr;
    // Units are matched by their end points, not by address, so an equal unit from another contour
    // finds its place here. A match in the last slot wraps to unit 0.
    for (int k = 0; k < Count(); ++k)
        if (SameEnds(*GetUnit(k), *unit)) return GetUnit(k + 1 < Count() ? k + 1 : 0);
    return nullptr;
}

CUnit* Contour::GetPrevUnit(const CUnit* unit) const {
    if (!unit) return nullptr;
    // A match at slot 0 wraps to the last unit.
    for (int k = 0; k < Count(); ++k)
        if (SameEnds(*GetUnit(k), *unit)) return GetUnit(k > 0 ? k - 1 : Count() - 1);
    return nullptr;
}

CUnit* Contour::GetSelectedUnit(int n) const {
    if (n < 0) return nullptr;
    for (const UnitPtr& unit : units_)
        if (unit->Selected && n-- == 0) return unit.get();
    return nullptr;
}

int Contour::GetSelectedCount() const {
    return static_cast<int>(std::count_if(units_.begin(), units_.end(), [](const UnitPtr& u) { return u->Selected; }));
}

bool Contour::HasSelectedUnitWithoutObject() const {
    // Lost selections answer true before any unit is examined.
    return lostSelections_ > 0 || std::any_of(units_.begin(), units_.end(),
                                              [](const UnitPtr& u) { return u->Selected && !u->GetSourceObject(0); });
}

// Gaps whose type is still 0 join nothing and are not listed; the gap type is
// read through the gap unit once it exists, until then every gap counts.
CUnit* Contour::GetGapUnit(int n) const {
    if (n < 0) return nullptr;
    for (const UnitPtr& unit : units_)
        if (unit->Kind == kUnitGap && n-- == 0) return unit.get();
    return nullptr;
}

int Contour::GetGapCount() const {
    return static_cast<int>(
        std::count_if(units_.begin(), units_.end(), [](const UnitPtr& u) { return u->Kind == kUnitGap; }));
}

int Contour::GetNonZeroUnitCount() const {
    // A unit counts only when IsZeroLength reports it as having length.
    return static_cast<int>(
        std::count_if(units_.begin(), units_.end(), [](const UnitPtr& u) { return !u->IsZeroLength(); }));
}

void Contour::GetStartPoint(double& x, double& z) const {
    // On an empty contour the outputs are not written, so the caller's values remain.
    if (const CUnit* first = GetFirstUnit()) {
        x = first->StartPoint.x;
        z = first->StartPoint.z;
    }
}

void Contour::GetEndPoint(double& x, double& z) const {
    if (const CUnit* last = GetLastUnit()) {
        x = last->EndPoint.x;
        z = last->EndPoint.z;
    }
}

void Contour::SelectBetween(const HostObjectPtr& hostObject1, const HostObjectPtr& hostObject2) {
    if (!hostObject1 || !hostObject2) return;
    if (hostObject1->ObjectType() != kSelectableObjectType || hostObject2->ObjectType() != kSelectableObjectType)
        return;
    // If neither object is held by a unit, FindUnitByObject gives null and IndexOf gives -1, so
    // the selection is skipped.
    int a = IndexOf(FindUnitByObject(hostObject1));
    int b = IndexOf(FindUnitByObject(hostObject2));
    if (a < 0 || b < 0) return;
    // The swap makes the range independent of argument order. Equal or adjacent indices select
    // nothing.
    if (a > b) std::swap(a, b);
    for (int k = a + 1; k < b; ++k) GetUnit(k)->Select();
}

void Contour::CreateTessellationEdges(std::uint32_t colour) {
    ForEachUnit(units_, &CUnit::CreateTessellationEdge, colour);
}
void Contour::ClearTessellationEdges() { ForEachUnit(units_, &CUnit::ClearTessellationEdge); }
void Contour::CreateTessellationFaces(std::uint32_t colour) {
    ForEachUnit(units_, &CUnit::CreateTessellationFace, colour);
}
void Contour::ClearTessellationFaces() { ForEachUnit(units_, &CUnit::ClearTessellationFace); }
void Contour::Draw2D(int style) { ForEachUnit(units_, &CUnit::Draw2D, style); }
void Contour::SelectAll() { ForEachUnit(units_, &CUnit::Select); }
void Contour::DeselectAll() {
    // Resetting lostSelections_ here means a fresh choice no longer counts stored selections that
    // were lost.
    lostSelections_ = 0;
    ForEachUnit(units_, &CUnit::Deselect);
}
void Contour::DeselectGaps() {
    // Only the unit flags change; lostSelections_ stays as it was.
    for (UnitPtr& unit : units_)
        if (unit->Kind == kUnitGap) unit->Deselect();
}
void Contour::ShowTessellation() { ForEachUnit(units_, &CUnit::ShowTessellation); }
void Contour::HideTessellation() { ForEachUnit(units_, &CUnit::HideTessellation); }
void Contour::ShowSelection() { ForEachUnit(units_, &CUnit::ShowSelection); }
void Contour::HideSelection() { ForEachUnit(units_, &CUnit::HideSelection); }
// Note the (dz, dx) order here against Move3D's (dx, dy, dz).
void Contour::Move(double dz, double dx) { ForEachUnit(units_, &CUnit::Move, dz, dx); }
void Contour::Move3D(double dx, double dy, double dz) { ForEachUnit(units_, &CUnit::Move3D, dx, dy, dz); }
void Contour::MoveTo(double z, double x) {
    // For example, BasePoint (10, 5) moved to (12, 3) moves every unit by (2, -2). Move leaves
    // BasePoint alone, so it is set afterwards.
    Move(z - BasePoint.z, x - BasePoint.x);
    BasePoint.z = z;
    BasePoint.x = x;
}
void Contour::MirrorX() { ForEachUnit(units_, &CUnit::MirrorX); }
void Contour::MirrorZ() { ForEachUnit(units_, &CUnit::MirrorZ); }
void Contour::Rotate90() { ForEachUnit(units_, &CUnit::Rotate90); }
void Contour::InvertDirection() { ForEachUnit(units_, &CUnit::InvertDirection); }

}  // namespace zarvento
