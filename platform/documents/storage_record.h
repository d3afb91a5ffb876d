// StorageRecord: one named record of the library in storage 0 of the active
// document, opened for reading (positional values in order, named values by
// key) or for writing (values collected and handed to the host in one call).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/variant.h"
#include "platform/documents/host_record.h"

namespace zarvento {

class HostDocument;
class HostStorage;

class StorageRecord {
public:
    // The key under which every record of the library lives.
    static constexpr const char* kLibraryKey = "5S7R9G.Zarvento.01";

    StorageRecord();
    StorageRecord(const StorageRecord&) = delete;
    StorageRecord& operator=(const StorageRecord&) = delete;
    // Flushes the pending values; a host error there is swallowed, since the
    // destructor also runs while another error passes.
    ~StorageRecord();

    // Opening first writes the values still pending for the record open so
    // far, so they never land in the record opened next.
    bool OpenRead(const std::string& name);
    // The record is taken out and made anew: until its values are written
    // whole (the flush, at the latest when the object goes), the document
    // holds it as unfinished and refuses to be saved.
    bool OpenWrite(const std::string& name);
    // Deletes the record; true in every case that returns.
    bool Remove(const std::string& name);

    // The next positional value into v (Empty when the record has none
    // there); E_POINTER with no record open.
    Variant& ReadValue(Variant& v);
    // The next positional value taken as a real or an integer: one held as
    // such is given as it is, without a Variant made for it; any other is
    // changed as Variant's ToR8 or ToI4 changes it (a HostError when it
    // cannot be, Empty's own number past the record's end). False when the
    // value read was Empty.
    bool ReadReal(double& real);
    bool ReadInteger(std::int32_t& integer);
    // The next positional value taken as a reference: one held as such is
    // given in `object` (null for none) without a Variant made for it; any
    // other leaves `object` null. Returns the type of the value read (Empty
    // past the record's end); E_POINTER with no record open.
    VarType ReadObject(HostObjectPtr& object);
    // The positional values from the read position on, read in order by one
    // host read for them all, where each read above makes one of its own:
    // what a reader of a long record takes. Its reads give what those above
    // give. E_POINTER with no record open; the record's read position stays
    // where it is, and the record must stay open while it reads.
    class InOrder {
    public:
        Variant& ReadValue(Variant& v) {
            cursor_.NextValue(v);
            return v;
        }
        bool ReadReal(double& real) {
            std::int32_t integer = 0;
            const VarType type = cursor_.NextNumber(integer, real, other_);
            return type == VarType::R8 || ChangedToReal(type, integer, real, other_);
        }
        bool ReadInteger(std::int32_t& integer) {
            double real = 0.0;
            const VarType type = cursor_.NextNumber(integer, real, other_);
            return type == VarType::I4 || ChangedToInteger(type, real, integer, other_);
        }
        VarType ReadObject(HostObjectPtr& object) { return cursor_.NextObject(object); }

    private:
        friend class StorageRecord;
        explicit InOrder(HostRecord::Cursor cursor) : cursor_(cursor) {}
        HostRecord::Cursor cursor_;
        Variant other_;
    };
    InOrder ReadInOrder();

    // The value stored under the key, into the read buffer (Empty when
    // absent); E_POINTER with no record open.
    void ReadNamedValue(const std::string& key);
    const Variant& ReadBuffer() const { return readBuffer_; }
    std::int32_t ReadFlags() const { return readFlags_; }

    // Appends a positional value and clears the caller's one.
    bool AddValue(Variant& v);
    bool AddValue(Variant&& v);
    void AddNamedValue(const std::string& key, const Variant& v);
    // Hands one named value to the open record at once, outside the pending
    // lists (object references are written this way); E_POINTER with no
    // record open.
    std::int32_t WriteNamedValueNow(const std::string& key, const Variant& v);

    // Writes the pending values to the open record in one call and empties
    // the lists. False, writing nothing, when there is nothing pending or no
    // record is open.
    bool Flush();

    const std::string& Name() const { return name_; }
    std::int32_t ReadPosition() const { return readPosition_; }
    const std::vector<Variant>& PendingValues() const { return pendingValues_; }
    const std::vector<std::string>& PendingNames() const { return pendingNames_; }

private:
    // A number read as a real (an integer), of the type given: as it is when
    // held as one, an integer (a real) as Variant changes it, any other
    // value as Variant's ToR8 (ToI4) changes it, Empty's own number past the
    // record's end. False when the value read was Empty.
    static bool ChangedToReal(VarType type, std::int32_t integer, double& real, const Variant& other);
    static bool ChangedToInteger(VarType type, double real, std::int32_t& integer, const Variant& other);
    // Storage 0 of the active document; null when it does not exist and
    // `create` is false.
    static std::shared_ptr<HostStorage> ReachStorage(bool create);
    HostRecord& OpenRecord() const;
    // A step of writing the open record failed: the document keeps it
    // unfinished.
    void WriteFailed();

    // The document of a record opened for writing, until it is written
    // whole; a failure on the way leaves it marked unfinished there.
    std::weak_ptr<HostDocument> writingIn_;
    bool writeFailed_ = false;
    int uncaughtAtOpen_ = 0;
    std::shared_ptr<HostRecord> record_;
    const std::string key_;
    std::int32_t readFlags_ = 0;
    Variant readBuffer_;
    std::int32_t readPosition_ = 0;
    std::string name_;
    std::vector<Variant> pendingValues_;
    std::vector<std::string> pendingNames_;
};

}  // namespace zarvento
