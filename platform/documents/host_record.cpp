// HostRecord: positional and named reads, single and array writes.
#include "platform/documents/host_record.h"

#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"

namespace zarvento {

// Stores the key that every later write must present; the text argument is ignored and the result
// is always 1.
std::int32_t HostRecord::Init(const std::string& /*text*/, const std::string& libraryKey) {
    HostFaults::Check("HostRecord.Init");
    libraryKey_ = libraryKey;
    return 1;
}

// Every write calls this before touching the lists, so a write with another key throws
// E_INVALIDARG and appends nothing.
void HostRecord::CheckKey(const std::string& libraryKey) const {
    if (libraryKey != libraryKey_)
        throw HostError(E_INVALIDARG_,
                        "record \"" + name_ + "\" does not belong to library key \"" + libraryKey + "\"");
}

namespace {

// The number of an entry's name, taken in at its first entry; `at` becomes
// the name's last entry. Kept out of line: the loads that inline the
// positional case, nearly every entry of a long record, stay small.
template <class ByName, class Names>
[[gnu::noinline]] std::uint32_t TakeName(ByName& byName, Names& names, std::string_view name, std::size_t at) {
    // The number is names.size() + 1 because 0 stands for the positional name in NameOf. For
    // example, the first named entry "a" at slot 3 gets number 1, with names_[0] = "a" and last =
    // 3. A later "a" at slot 7 keeps number 1 and only moves last to 7.
    const auto [it, added] = byName.try_emplace(
        std::string(name), typename ByName::mapped_type{static_cast<std::uint32_t>(names.size() + 1), at});
    if (added)
        names.emplace_back(name);
    else
        it->second.last = at;
    return it->second.name;
}

}  // namespace

// `at` is the index the new slot will take, so the caller must push this slot next, with no other
// slot appended between. A positional name leaves slot.name at 0.
[[gnu::always_inline]] inline HostRecord::Slot HostRecord::NamedSlot(std::string_view name) {
    const std::size_t at = slots_.size();
    Slot slot;
    if (name == kPositionalName) {
        TakePositional(at);
    } else {
        slot.name = TakeName(byName_, names_, name, at);
    }
    return slot;
}

void HostRecord::LoadInteger(std::string_view name, VarType type, std::int32_t value) {
    PushInteger(NamedSlot(name), type, value);
}

void HostRecord::LoadReal(std::string_view name, double value) { PushReal(NamedSlot(name), value); }

// A null object still takes a place in objects_ and reads back as a Dispatch entry holding null.
void HostRecord::LoadObject(std::string_view name, HostObjectPtr object) {
    Slot slot = NamedSlot(name);
    slot.type = VarType::Dispatch;
    slot.value.at = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(std::move(object));
    slots_.push_back(slot);
}

void HostRecord::LoadFinished() {
    // The lists grew by doubling as the entries came; a long record would
    // otherwise keep up to half of its room unused as long as it lives.
    slots_.shrink_to_fit();
    objects_.shrink_to_fit();
}

// Integers and flags go into the slot itself. A reference goes into objects_ and any other value
// (text, array) into others_, with slot.value.at holding its index there.
void HostRecord::Append(std::string_view name, Variant value) {
    Slot slot = NamedSlot(name);
    slot.type = value.Type();
    switch (value.Type()) {
        case VarType::Empty: break;
        case VarType::I4:
        // An Int keeps its own type tag but is stored through AsI4, so ValueOf returns it as Int
        // again.
        case VarType::Int: slot.value.integer = value.AsI4(); break;
        case VarType::Bool: slot.value.integer = value.AsBool() ? 1 : 0; break;
        case VarType::R8: slot.value.real = value.AsR8(); break;
        case VarType::Dispatch:
            slot.value.at = static_cast<std::uint32_t>(objects_.size());
            objects_.push_back(value.AsDispatch());
            break;
        default:
            slot.value.at = static_cast<std::uint32_t>(others_.size());
            others_.push_back(std::move(value));
            break;
    }
    slots_.push_back(slot);
}

// Slot name 0 is the positional name, and n > 0 is names_[n - 1].
const std::string& HostRecord::NameOf(const Slot& slot) const {
    static const std::string positional(kPositionalName);
    return slot.name == 0 ? positional : names_[slot.name - 1];
}

// Rebuilds a Variant from the slot's type tag. Each case reads the union member that Append or the
// loads wrote for that type.
Variant HostRecord::ValueOf(const Slot& slot) const {
    switch (slot.type) {
        case VarType::Empty: return Variant();
        case VarType::I4: return Variant::I4(slot.value.integer);
        case VarType::Int: return Variant::Int(slot.value.integer);
        case VarType::Bool: return Variant::Bool(slot.value.integer != 0);
        case VarType::R8: return Variant::R8(slot.value.real);
        case VarType::Dispatch: return Variant::Dispatch(objects_[slot.value.at]);
        default: return others_[slot.value.at];
    }
}

std::vector<RecordEntry> HostRecord::Entries() const {
    std::vector<RecordEntry> entries;
    entries.reserve(slots_.size());
    for (const Slot& slot : slots_) entries.push_back({NameOf(slot), ValueOf(slot)});
    return entries;
}

VarType HostRecord::OtherIn(const Slot* slot, Variant& other) const {
    other = slot ? ValueOf(*slot) : Variant();
    return slot ? slot->type : VarType::Empty;
}

// Any other type clears `object` but still returns that type, so a caller can tell a non-reference
// entry from a read past the end (Empty).
VarType HostRecord::ObjectIn(const Slot* slot, HostObjectPtr& object) const {
    if (slot && slot->type == VarType::Dispatch)
        object = objects_[slot->value.at];
    else
        object.reset();
    return slot ? slot->type : VarType::Empty;
}

// The result tells whether the position existed, because an existing Empty entry also reads as
// Empty.
bool HostRecord::ValueIn(const Slot* slot, Variant& value) const {
    value = slot ? ValueOf(*slot) : Variant();
    return slot != nullptr;
}

bool HostRecord::ReadAt(std::int32_t position, Variant& value) const {
    HostFaults::Check("HostRecord.Read");
    return ValueIn(PositionalSlot(position), value);
}

VarType HostRecord::ReadNumberAt(std::int32_t position, std::int32_t& integer, double& real, Variant& other) const {
    HostFaults::Check("HostRecord.Read");
    return NumberIn(PositionalSlot(position), integer, real, other);
}

VarType HostRecord::ReadObjectAt(std::int32_t position, HostObjectPtr& object) const {
    HostFaults::Check("HostRecord.Read");
    return ObjectIn(PositionalSlot(position), object);
}

HostRecord::Cursor HostRecord::ReadInOrder(std::int32_t position) const {
    HostFaults::Check("HostRecord.Read");
    return Cursor(*this, position);
}

// Flags and text are reset first, so a miss returns Empty with flags 0 and empty text. An index
// counts positional entries only: in [pos 10, "w" 2, pos 20], index 1 reads 20 with text " ".
Variant HostRecord::Read(const Variant& which, std::int32_t& flags, std::string& text) const {
    HostFaults::Check("HostRecord.Read");
    flags = 0;
    text.clear();
    if (which.Type() == VarType::I4 || which.Type() == VarType::Int) {
        const Slot* slot = PositionalSlot(which.AsI4());
        if (!slot) return Variant();
        flags = 1;
        text = NameOf(*slot);
        return ValueOf(*slot);
    }
    if (which.Type() == VarType::BStr) {
        const std::string& name = which.AsBStr();
        std::size_t at = 0;
        // lastPositional_ is still 0 before any positional entry exists, hence the count check
        // before using it.
        if (name == kPositionalName) {
            if (PositionalCount() == 0) return Variant();
            at = lastPositional_;
        } else {
            auto it = byName_.find(name);
            if (it == byName_.end()) return Variant();
            at = it->second.last;
        }
        const Slot& slot = slots_[at];
        flags = 1;
        text = NameOf(slot);
        return ValueOf(slot);
    }
    // Any index that is neither integer nor BSTR is refused instead of read as a miss.
    throw HostError(E_INVALIDARG_,
                    std::string("a record is read by index or name, not by ") + VarTypeName(which.Type()));
}

std::int32_t HostRecord::WriteOne(const std::string& libraryKey, const Variant& value, const std::string& name) {
    HostFaults::Check("HostRecord.WriteOne");
    // The key is checked before the attachment, so a wrong key throws even on a detached record.
    CheckKey(libraryKey);
    if (!attached_) return 0;
    Append(name, value);
    return 1;
}

bool HostRecord::Write(const std::string& libraryKey, const Variant& values, const Variant& names) {
    HostFaults::Check("HostRecord.Write");
    CheckKey(libraryKey);
    const auto& v = values.AsArray();
    // Both arrays must have the same length, value i being paired with name i.
    const auto& n = names.AsArray();
    if (v.size() != n.size())
        throw HostError(E_INVALIDARG_, "record \"" + name_ + "\": " + std::to_string(v.size()) + " values but " +
                                           std::to_string(n.size()) + " names");
    // Check every name before appending anything, so a bad array adds nothing.
    for (const auto& name : n) (void)name.AsBStr();
    // Reached only after every check has passed, so a detached record refuses a well-formed write
    // without throwing.
    if (!attached_) return false;
    // The whole batch is reserved at once, so slots_ grows at most once per write.
    slots_.reserve(slots_.size() + v.size());
    for (std::size_t i = 0; i < v.size(); ++i) Append(n[i].AsBStr(), v[i]);
    return true;
}

}  // namespace zarvento
