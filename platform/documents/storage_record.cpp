// StorageRecord: reaching storage 0, opening, reading and the single write.
#include "platform/documents/storage_record.h"

#include <exception>

#include "platform/core/host_error.h"
#include "platform/documents/host_application.h"
#include "platform/documents/host_document.h"
#include "platform/documents/host_storage.h"

namespace zarvento {

StorageRecord::StorageRecord() : key_(kLibraryKey) {}

// Objects destroyed while an error unwinds from some point after OpenWrite have a higher
// std::uncaught_exceptions() than the count saved at that open. For example, with 0 in flight at
// the open and 1 now, WriteFailed runs first, and the Flush below then keeps the record marked
// unfinished.
StorageRecord::~StorageRecord() {
    // A writer left by an error on its way out wrote only part of its record.
    if (std::uncaught_exceptions() > uncaughtAtOpen_) WriteFailed();
    // The flush still hands any pending values to the open record. Only a clean write with no
    // earlier failure clears the document's mark.
    try {
        Flush();
    } catch (...) {
        // A destructor must not throw; what could not be written is lost with
        // the save that failed.
    }
}

// Storage 0 is looked up by an I4 index. Only writers pass create, so reading and Remove never add
// a storage to the document.
std::shared_ptr<HostStorage> StorageRecord::ReachStorage(bool create) {
    HostStorages& storages = ActiveHostDocument()->Storages();
    std::shared_ptr<HostStorage> storage = storages.Item(Variant::I4(0));
    if (!storage && create) storage = storages.Add(0);
    return storage;
}

// The flag stops Flush from clearing the mark. The document is re-marked only if it still exists;
// after OpenRead, writingIn_ is empty and only the flag changes.
void StorageRecord::WriteFailed() {
    writeFailed_ = true;
    if (const HostDocumentPtr document = writingIn_.lock()) document->SetRecordUnfinished(name_, true);
}

// Every read and the immediate write go through here, so with no record open they throw E_POINTER
// instead of touching a null record.
HostRecord& StorageRecord::OpenRecord() const {
    if (!record_) throw HostError(E_POINTER_, "no record is open");
    return *record_;
}

bool StorageRecord::OpenRead(const std::string& name) {
    Flush();
    // This is cleared after the flush, so the flush can still clear the mark of the record written
    // so far, while nothing done during reading can mark that document again.
    writingIn_.reset();
    std::shared_ptr<HostStorage> storage = ReachStorage(false);
    if (!storage) return false;
    // The old record is dropped before the lookup, so a name that is not found leaves no record
    // open. name_ and the read position keep their old values then.
    record_.reset();
    record_ = storage->Record(Variant::BStr(name));
    if (!record_) return false;
    readPosition_ = 0;
    name_ = name;
    return true;
}

bool StorageRecord::OpenWrite(const std::string& name) {
    Flush();
    std::shared_ptr<HostStorage> storage = ReachStorage(true);
    if (!storage) return false;
    const HostDocumentPtr document = ActiveHostDocument();
    storage->RemoveRecord(key_, Variant::BStr(name));
    // From here until the values are in, the document has lost the record.
    document->SetRecordUnfinished(name, true);
    record_.reset();
    name_ = name;
    writingIn_ = document;
    writeFailed_ = false;
    // Saving the count here lets the destructor tell an error raised after this open from one
    // already in flight when the writer was made.
    uncaughtAtOpen_ = std::uncaught_exceptions();
    record_ = storage->AddRecord(name);
    if (!record_) return false;
    try {
        // If Init throws, the failure flag keeps the document's mark set even through later
        // flushes. The error then passes on.
        record_->Init("", key_);
    } catch (...) {
        WriteFailed();
        throw;
    }
    readPosition_ = 0;
    return true;
}

bool StorageRecord::Remove(const std::string& name) {
    // Storage 0 is not created just to remove from it.
    if (std::shared_ptr<HostStorage> storage = ReachStorage(false)) storage->RemoveRecord(key_, Variant::BStr(name));
    return true;
}

Variant& StorageRecord::ReadValue(Variant& v) {
    // The read sets v whole; a read that fails leaves it Empty.
    try {
        // Once a record is open, the position is moved before the host read runs, so a read that
        // throws still skips that slot.
        OpenRecord().ReadAt(readPosition_++, v);
    } catch (...) {
        v = Variant();
        throw;
    }
    return v;
}

bool StorageRecord::ChangedToReal(VarType type, std::int32_t integer, double& real, const Variant& other) {
    switch (type) {
        case VarType::R8: return true;
        // Going through a Variant makes the result follow Variant's ToR8 rules; an I4 7 gives 7.0
        // and true. For R8, real already holds the value.
        case VarType::I4: real = Variant::I4(integer).ToR8(); return true;
        default: real = other.ToR8(); return !other.IsEmpty();
    }
}

bool StorageRecord::ChangedToInteger(VarType type, double real, std::int32_t& integer, const Variant& other) {
    switch (type) {
        case VarType::I4: return true;
        // An R8 becomes the integer Variant's ToI4 gives for it. The other cases mirror
        // ChangedToReal.
        case VarType::R8: integer = Variant::R8(real).ToI4(); return true;
        default: integer = other.ToI4(); return !other.IsEmpty();
    }
}

bool StorageRecord::ReadReal(double& real) {
    HostRecord& record = OpenRecord();
    std::int32_t integer = 0;
    Variant other;
    // The host fills only the output matching the stored type and returns that type; ChangedToReal
    // then takes the filled one.
    const VarType type = record.ReadNumberAt(readPosition_++, integer, real, other);
    return ChangedToReal(type, integer, real, other);
}

bool StorageRecord::ReadInteger(std::int32_t& integer) {
    HostRecord& record = OpenRecord();
    double real = 0.0;
    Variant other;
    const VarType type = record.ReadNumberAt(readPosition_++, integer, real, other);
    return ChangedToInteger(type, real, integer, other);
}

// InOrder's constructor is private, so this is the only way to get one.
StorageRecord::InOrder StorageRecord::ReadInOrder() { return InOrder(OpenRecord().ReadInOrder(readPosition_)); }

VarType StorageRecord::ReadObject(HostObjectPtr& object) {
    HostRecord& record = OpenRecord();
    return record.ReadObjectAt(readPosition_++, object);
}

void StorageRecord::ReadNamedValue(const std::string& key) {
    HostRecord& record = OpenRecord();
    std::string text;
    // The host read gets the key and readFlags_. The found value lands in readBuffer_ and the text
    // it fills is dropped; the read position is neither used nor moved.
    readBuffer_ = record.Read(Variant::BStr(key), readFlags_, text);
}

bool StorageRecord::AddValue(Variant& v) {
    pendingValues_.push_back(v);
    // Each value gets a name, a positional marker here, so the two lists stay index-aligned for
    // Flush.
    pendingNames_.emplace_back(HostRecord::kPositionalName);
    v = Variant();
    return true;
}

bool StorageRecord::AddValue(Variant&& v) {
    // The value is moved into a local so the lvalue overload's clearing acts on it.
    Variant moved = std::move(v);
    return AddValue(moved);
}

void StorageRecord::AddNamedValue(const std::string& key, const Variant& v) {
    pendingValues_.push_back(v);
    // Named values join the same lists, so in the single write they keep the order they were added
    // among the positional ones.
    pendingNames_.push_back(key);
}

std::int32_t StorageRecord::WriteNamedValueNow(const std::string& key, const Variant& v) {
    try {
        return OpenRecord().WriteOne(key_, v, key);
    } catch (...) {
        WriteFailed();
        throw;
    }
}

bool StorageRecord::Flush() {
    // Taken out first: whatever happens below, these values are never
    // written again into another record.
    std::vector<Variant> values = std::move(pendingValues_);
    std::vector<std::string> names = std::move(pendingNames_);
    // A moved-from vector is valid but unspecified, so the lists are cleared to be sure they are
    // empty.
    pendingValues_.clear();
    pendingNames_.clear();
    bool written = false;
    // Both lists grow together. With no record open, the values taken out are simply dropped.
    if (!values.empty() && !names.empty() && record_) {
        std::vector<Variant> nameValues;
        nameValues.reserve(names.size());
        for (auto& n : names) nameValues.push_back(Variant::BStr(std::move(n)));
        try {
            written = record_->Write(key_, Variant::Array(std::move(values)), Variant::Array(std::move(nameValues)));
        } catch (...) {
            WriteFailed();
            throw;
        }
    }
    // The record opened for writing is whole once its values are in (or it
    // was given none) and nothing on the way failed.
    if (const HostDocumentPtr document = writingIn_.lock(); document && !writeFailed_ && record_)
        document->SetRecordUnfinished(name_, false);
    return written;
}

}  // namespace zarvento
