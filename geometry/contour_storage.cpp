// Contour storage: the user's choice over a contour (selected units with their
// offsets, gap types of the relation matrix) as one document record.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/contour.h"
#include "platform/core/host_error.h"
#include "platform/core/interface_transfer.h"
#include "platform/documents/storage_record.h"

namespace zarvento {

namespace {

// Closes every record of this format.
constexpr std::int32_t kRecordEnd = 777;

// The next positional value; Empty once the record has no more.
Variant Next(StorageRecord::InOrder& values) {
    Variant v;
    values.ReadValue(v);
    return v;
}

// The next value as a number: taken as it is when it is one already (nearly
// every value of the record), else changed as the host does.
double NextReal(StorageRecord::InOrder& values) {
    double real = 0.0;
    values.ReadReal(real);
    return real;
}
std::int32_t NextInteger(StorageRecord::InOrder& values) {
    std::int32_t integer = 0;
    values.ReadInteger(integer);
    return integer;
}

}  // namespace

bool Contour::Save(const std::string& recordName) const {
    // Every host query runs before the record is opened: opening replaces the
    // old record, and a query that fails must not leave half a record behind.
    std::vector<Variant> values;
    values.push_back(Variant::I4(Count()));
    values.push_back(Variant::I4(GetSelectedCount() + lostSelections_));
    for (const UnitPtr& unit : units_) {
        if (!unit->Selected) continue;
        const HostObjectPtr storable = TransferInterface(unit->GetSourceObject(0), 2, 0);
        values.push_back(Variant::Dispatch(QueryHostInterfaceOrNull(storable, kStoredObjectInterface)));
        values.push_back(Variant::R8(unit->OffsetDistance()));
        values.push_back(Variant::R8(unit->StartExtension()));
        values.push_back(Variant::R8(unit->EndExtension()));
    }
    // The units a loaded record named and no unit answered stay named, as a
    // unit without an object is: by no object.
    for (int k = 0; k < lostSelections_; ++k) {
        values.push_back(Variant::Dispatch(nullptr));
        for (int v = 0; v < 3; ++v) values.push_back(Variant::R8(0.0));
    }
    // Cells past the contour (units removed since the matrix was built) are
    // not written; they come row by row.
    const int n = std::min(Count(), RelationSize());
    std::vector<Variant> cells;
    ForEachRelation([&](int i, int j, int v) {
        if (i >= n || j >= n) return;
        cells.push_back(Variant::I4(i));
        cells.push_back(Variant::I4(j));
        cells.push_back(Variant::I4(v));
    });
    values.push_back(Variant::I4(static_cast<std::int32_t>(cells.size() / 3)));
    values.insert(values.end(), cells.begin(), cells.end());
    values.push_back(Variant::I4(kRecordEnd));
    values.push_back(Variant::I4(kRecordEnd));

    StorageRecord record;
    if (!record.OpenWrite(recordName)) return false;
    for (Variant& v : values) record.AddValue(v);
    return true;
}

bool Contour::Load(const std::string& recordName) {
    return LoadChoice(
        recordName, [this]() -> Contour& { return *this; }, nullptr);
}

bool Contour::LoadChoice(const std::string& recordName, const std::function<Contour&()>& target,
                         const std::function<void()>& rebuildMatrix) {
    StorageRecord record;
    if (!record.OpenRead(recordName)) return false;
    // Asked for once the record needs it, or at once when the matrix cannot
    // be rebuilt without it.
    Contour* contour = rebuildMatrix ? nullptr : &target();
    auto reached = [&]() -> Contour& {
        if (!contour) contour = &target();
        return *contour;
    };
    // The values one after another, as they were written.
    StorageRecord::InOrder values = record.ReadInOrder();
    Next(values);  // the unit count of the saved contour: units are matched by object
    const std::int32_t selected = NextInteger(values);
    // The index is made for the first stored object: a record that selects
    // nothing needs none.
    std::optional<UnitsByObject> units;
    // A stored count past the record's end stops at the end.
    for (std::int32_t k = 0; k < selected; ++k) {
        // The stored object is taken as the record holds it: any value that
        // is no reference selects nothing.
        HostObjectPtr stored;
        if (values.ReadObject(stored) == VarType::Empty) break;
        HostObjectPtr object;
        if (stored) object = QueryHostInterfaceOrNull(stored, kStoredObjectInterface);
        const double offset = NextReal(values);
        const double startExtension = NextReal(values);
        const double endExtension = NextReal(values);
        const HostObjectPtr live = QueryHostInterfaceOrNull(TransferInterface(object, 3, 105), kLiveObjectInterface);
        // A selected unit the contour has none for (no object was stored, or
        // the object no longer belongs to this contour) selects nothing, and
        // the choice keeps that it lost one: it is not the choice made.
        if (!live) {
            ++reached().lostSelections_;
            continue;
        }
        if (!units) units.emplace(reached());
        CUnit* unit = units->Find(live);
        if (!unit) {
            ++reached().lostSelections_;
            continue;
        }
        unit->Selected = true;
        unit->SetOffsetDistance(offset);
        unit->SetStartExtension(startExtension);
        unit->SetEndExtension(endExtension);
    }
    const std::int32_t cellCount = NextInteger(values);
    int n = 0;
    if (contour) {
        contour->CreateRelationMatrix();
        n = std::min(contour->Count(), contour->RelationSize());
    } else {
        rebuildMatrix();
    }
    for (std::int32_t k = 0; k < cellCount; ++k) {
        std::int32_t cell[3];
        try {
            bool ended = false;
            for (std::int32_t& c : cell) ended = !values.ReadInteger(c) || ended;
            if (ended) break;
        } catch (const HostError&) {
            break;  // a value that is no integer ends the cells
        }
        // The contour asked for now gets the matrix it would have had.
        if (!contour) {
            reached();
            n = std::min(contour->Count(), contour->RelationSize());
        }
        const auto [i, j, value] = cell;
        if (i < 0 || j < 0 || i >= n || j >= n) continue;
        contour->SetRelation(i, j, value);
    }
    Next(values);
    Next(values);
    return true;
}

}  // namespace zarvento
