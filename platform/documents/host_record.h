// One record of a document storage: a library key and an ordered list of
// entries, each a name (" " for a positional value) and a Variant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/variant.h"

namespace zarvento {

struct RecordEntry {
    std::string name;
    Variant value;
};

class HostRecord {
public:
    // The name that marks a positional value.
    static constexpr const char* kPositionalName = " ";

    explicit HostRecord(std::string name, std::string libraryKey = {})
        : name_(std::move(name)), libraryKey_(std::move(libraryKey)) {}

    const std::string& Name() const { return name_; }
    const std::string& LibraryKey() const { return libraryKey_; }
    // The entries in their order, made afresh for each call.
    std::vector<RecordEntry> Entries() const;
    std::size_t EntryCount() const { return slots_.size(); }
    const std::string& EntryName(std::size_t i) const { return NameOf(slots_[i]); }
    Variant EntryValue(std::size_t i) const { return ValueOf(slots_[i]); }

    // Binds the record to a library key; the text is not used. Returns 1.
    std::int32_t Init(const std::string& text, const std::string& libraryKey);

    // Reads by position (an I4 or INT index counting positional values only)
    // or by name (a BSTR; the last entry of that name wins). A missing
    // position or name reads as Empty with flags 0; a found one sets flags 1
    // and text to the entry's name.
    Variant Read(const Variant& which, std::int32_t& flags, std::string& text) const;
    // The read by position alone, into `value` (Empty for a missing
    // position, then false): what a reader walking the values in order asks,
    // without an index Variant or the entry's name made for each value.
    bool ReadAt(std::int32_t position, Variant& value) const;
    // The read by position for a reader that takes numbers: an I4 value is
    // given in `integer` and an R8 one in `real` as they are held, without a
    // Variant made for them; any other value goes whole into `other` (Empty
    // past the last position). Returns the type read.
    VarType ReadNumberAt(std::int32_t position, std::int32_t& integer, double& real, Variant& other) const;
    // The read by position for a reader that takes a reference: a reference
    // entry's object (null for none) is given in `object` as it is held,
    // without a Variant made for it; any other value leaves `object` null.
    // Returns the type read (Empty past the last position).
    VarType ReadObjectAt(std::int32_t position, HostObjectPtr& object) const;

    // Reads the positional values in order from one position on, each by a
    // step from the one before: a long record read without a host call for
    // each value (the host's check is made once, as the cursor is made). Each
    // read gives what the read by position above gives. The record is not
    // changed while a cursor reads it.
    class Cursor {
    public:
        VarType NextNumber(std::int32_t& integer, double& real, Variant& other) {
            return record_->NumberIn(record_->PositionalSlot(position_++), integer, real, other);
        }
        VarType NextObject(HostObjectPtr& object) {
            return record_->ObjectIn(record_->PositionalSlot(position_++), object);
        }
        bool NextValue(Variant& value) { return record_->ValueIn(record_->PositionalSlot(position_++), value); }

    private:
        friend class HostRecord;
        Cursor(const HostRecord& record, std::int32_t position) : record_(&record), position_(position) {}
        const HostRecord* record_;
        std::int32_t position_;
    };
    Cursor ReadInOrder(std::int32_t position) const;

    // Appends one entry at once; returns 1, or 0 when the record has left its
    // storage (the write then reaches no document).
    std::int32_t WriteOne(const std::string& libraryKey, const Variant& value, const std::string& name);

    // Appends the entries of two parallel arrays (values, names as BSTR).
    // False when the record has left its storage.
    bool Write(const std::string& libraryKey, const Variant& values, const Variant& names);

    // Used by the storage and the document file.
    void Detach() { attached_ = false; }
    bool Attached() const { return attached_; }
    void LoadEntry(std::string_view name, Variant value) { Append(name, std::move(value)); }
    // An I4, INT or BOOL (0 or 1) entry, or an R8 one, loaded as the file
    // holds it, without a Variant made and taken apart for it.
    void LoadInteger(std::string_view name, VarType type, std::int32_t value);
    void LoadReal(std::string_view name, double value);
    // A reference entry (null for none), loaded without a Variant made for it.
    void LoadObject(std::string_view name, HostObjectPtr object);
    // The same two loads for a positional entry (the name's check made by
    // the caller), inline: a long record is a list of positional numbers,
    // and the file's reader loads them one after another.
    void LoadPositionalInteger(VarType type, std::int32_t value) {
        TakePositional(slots_.size());
        PushInteger(Slot{}, type, value);
    }
    void LoadPositionalReal(double value) {
        TakePositional(slots_.size());
        PushReal(Slot{}, value);
    }
    // Room for `count` entries more, taken at once by a reader that can
    // tell about how many are coming.
    void ReserveEntries(std::size_t count) { slots_.reserve(slots_.size() + count); }
    // The record read whole: its lists take no more room than they hold.
    void LoadFinished();

private:
    // An entry as the record keeps it: its name by number, and a number, a
    // flag or nothing in place; a text, an array or a reference lies beside
    // the entries and the slot holds its place there. A record of a dense
    // part holds a hundred thousand numbers: so kept, each takes a sixth of
    // what a name and a Variant would.
    struct Slot {
        union {
            std::int32_t integer;
            double real;
            std::uint32_t at;
        } value{};
        std::uint32_t name = 0;
        VarType type = VarType::Empty;
    };

    void CheckKey(const std::string& libraryKey) const;
    void Append(std::string_view name, Variant value);
    // The slot of the entry about to be appended, its name taken in; the
    // caller sets its value and appends it at once.
    Slot NamedSlot(std::string_view name);
    // Appends the slot made for an entry with its value: a Bool as 0 or 1.
    void PushInteger(Slot slot, VarType type, std::int32_t value) {
        slot.type = type;
        slot.value.integer = type == VarType::Bool ? (value != 0 ? 1 : 0) : value;
        slots_.push_back(slot);
    }
    void PushReal(Slot slot, double value) {
        slot.type = VarType::R8;
        slot.value.real = value;
        slots_.push_back(slot);
    }
    // Counts the entry about to be appended at `at` among the positional ones.
    void TakePositional(std::size_t at) {
        if (at == leadingPositional_)
            ++leadingPositional_;
        else
            positional_.push_back(at);
        lastPositional_ = at;
    }
    // The slot of the position-th positional value; null past the last.
    const Slot* PositionalSlot(std::int32_t position) const {
        if (position < 0 || static_cast<std::size_t>(position) >= PositionalCount()) return nullptr;
        const auto n = static_cast<std::size_t>(position);
        return &slots_[n < leadingPositional_ ? n : positional_[n - leadingPositional_]];
    }
    // The reads of one positional value (null: past the last), as the reads
    // by position give them.
    VarType NumberIn(const Slot* slot, std::int32_t& integer, double& real, Variant& other) const {
        if (slot && slot->type == VarType::I4) {
            integer = slot->value.integer;
            return VarType::I4;
        }
        if (slot && slot->type == VarType::R8) {
            real = slot->value.real;
            return VarType::R8;
        }
        return OtherIn(slot, other);
    }
    // A value neither I4 nor R8, whole into `other`.
    VarType OtherIn(const Slot* slot, Variant& other) const;
    VarType ObjectIn(const Slot* slot, HostObjectPtr& object) const;
    bool ValueIn(const Slot* slot, Variant& value) const;
    const std::string& NameOf(const Slot& slot) const;
    Variant ValueOf(const Slot& slot) const;
    std::size_t PositionalCount() const { return leadingPositional_ + positional_.size(); }

    std::string name_;
    std::string libraryKey_;
    std::vector<Slot> slots_;
    // The values a slot does not hold, and the names of named entries
    // (slot name n > 0 is names_[n - 1]).
    std::vector<Variant> others_;
    std::vector<HostObjectPtr> objects_;
    std::vector<std::string> names_;
    // Indexes into slots_, so that reading a whole record stays linear.
    // The positional values that open the record are the first entries
    // themselves and need no index; a long list of values (the common
    // record) so keeps no second list beside it.
    std::size_t leadingPositional_ = 0;
    std::vector<std::size_t> positional_;
    std::size_t lastPositional_ = 0;
    // For each name but the positional one: its number and its last entry.
    struct Named {
        std::uint32_t name;
        std::size_t last;
    };
    std::unordered_map<std::string, Named> byName_;
    bool attached_ = true;
};

}  // namespace zarvento
