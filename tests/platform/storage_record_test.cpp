// StorageRecord against the headless host's documents: the record layer's
// calling order, its edge cases and the listing of what it wrote.
#include "platform/documents/storage_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"
#include "platform/documents/document_dump.h"
#include "platform/documents/document_file.h"
#include "platform/documents/host_application.h"
#include "platform/drawings/host_sketch.h"
#include "platform/drawings/local_coordinate_system.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::ErrorCodeOf;

// Each test works on a fresh Part document added to the connected host; the Record helper looks at
// what the host holds without going through StorageRecord.
class StorageRecordTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        // StorageRecord is never handed this document; the calls below work only while a document
        // is the host's active one, as the test that clears it shows.
        doc = ConnectHostApplication().Documents().Add(DocumentType::Part);
    }

    // The entries of a record of storage 0, or none when it is absent.
    std::shared_ptr<HostRecord> Record(const std::string& name) const {
        // Storage item 0 is looked up by an I4 index; a missing storage gives nullptr here, a
        // missing record whatever the storage's Record answers, which the Remove test checks is
        // falsy.
        auto storage = doc->Storages().Item(Variant::I4(0));
        return storage ? storage->Record(Variant::BStr(name)) : nullptr;
    }

    // Replaced by the test that reconnects the host, so later steps and the helper see the new
    // document.
    HostDocumentPtr doc;
};

TEST_F(StorageRecordTest, PositionalAndNamedValuesReadBackInAnyMix) {
    {
        StorageRecord r;
        ASSERT_TRUE(r.OpenWrite("Zarvento.T"));
        Variant v = Variant::I4(7);
        EXPECT_TRUE(r.AddValue(v));
        EXPECT_TRUE(v.IsEmpty());  // the caller's value is cleared
        // Named values take no position: the positional reads below find 7, 2.5 and the string at
        // indices 0, 1 and 2.
        r.AddNamedValue("Npositions", Variant::I4(8));
        r.AddValue(Variant::R8(2.5));
        r.AddValue(Variant::BStr("Прокат"));
        r.AddNamedValue("isLSC", Variant::Bool(true));
    }
    // The writer above was destroyed without a Flush and its values are read here, so destruction
    // sent what was pending.
    StorageRecord r;
    ASSERT_TRUE(r.OpenRead("Zarvento.T"));
    EXPECT_EQ(r.Name(), "Zarvento.T");
    // The named read returns nothing; it fills a buffer that ReadBuffer then answers with, so each
    // ReadNamedValue must come before its ReadBuffer.
    r.ReadNamedValue("Npositions");
    EXPECT_EQ(r.ReadBuffer(), Variant::I4(8));
    Variant v;
    EXPECT_EQ(r.ReadValue(v), Variant::I4(7));
    EXPECT_EQ(r.ReadValue(v), Variant::R8(2.5));
    r.ReadNamedValue("isLSC");  // does not move the read position
    EXPECT_EQ(r.ReadBuffer(), Variant::Bool(true));
    EXPECT_EQ(r.ReadValue(v), Variant::BStr("Прокат"));
    r.ReadNamedValue("Npositions");
    EXPECT_EQ(r.ReadBuffer(), Variant::I4(8));
    // A fourth positional read asks for index 3, which the host answers as Empty.
    EXPECT_TRUE(r.ReadValue(v).IsEmpty());
    // The position counts reads, not values found: three values plus the empty read past the end
    // give 4.
    EXPECT_EQ(r.ReadPosition(), 4);
    // An absent name raises nothing and leaves the buffer Empty, replacing the earlier true.
    r.ReadNamedValue("missing");
    EXPECT_TRUE(r.ReadBuffer().IsEmpty());
}

// Reading a value as a number or a reference answers as reading the value
// and changing it: the same number to the bit, the same object, the same
// error, the same end, one step on; and so does reading the values in order
// (a named value among them is passed over).
TEST_F(StorageRecordTest, NumberReadsAnswerAsTheValueReadAndChanged) {
    auto lcs = doc->AddLocalCoordinateSystem("ЛСК:1", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Thirteen values across types: numeric and non-numeric strings, Empty, a double beyond the I4
    // range, the largest I4, a live and a null dispatch, and a very small double.
    const std::vector<Variant> stored = {
        Variant::R8(-0.1),       Variant::I4(-7),        Variant::Int(12),  Variant::Bool(true),
        Variant::BStr("2.5"),    Variant::BStr("abc"),   Variant(),         Variant::R8(3e9),
        Variant::I4(2147483647), Variant::Dispatch(lcs), Variant::R8(-2.5), Variant::Dispatch(nullptr),
        Variant::R8(1e-300)};
    {
        StorageRecord r;
        ASSERT_TRUE(r.OpenWrite("Zarvento.N"));
        for (std::size_t k = 0; k < stored.size(); ++k) {
            Variant v = stored[k];
            r.AddValue(v);
            // A named value lands between indices 4 and 5; the in-order reader must step over it,
            // while positional reads never see it.
            if (k == 4) r.AddNamedValue("between", Variant::I4(99));
        }
    }
    // One read's outcome: the host error code if it threw, else whether a value was there and the
    // exact bits (a double via bit_cast, an int32 through uint32 so negative values match), or for
    // objects the VarType and the object got.
    struct Answer {
        std::optional<HRESULT> code;
        std::uint64_t bits = 0;
        bool present = false;
        HostObjectPtr object;
        bool operator==(const Answer&) const = default;
    };
    enum class As { Real, Integer, Object };
    for (const As as : {As::Real, As::Integer, As::Object}) {
        const bool real = as == As::Real;
        SCOPED_TRACE(static_cast<int>(as));
        // Three readers of one record, each with its own position, so the plain, typed and
        // in-order reads advance apart.
        StorageRecord byVariant;
        StorageRecord byNumber;
        StorageRecord inOrder;
        ASSERT_TRUE(byVariant.OpenRead("Zarvento.N"));
        ASSERT_TRUE(byNumber.OpenRead("Zarvento.N"));
        ASSERT_TRUE(inOrder.OpenRead("Zarvento.N"));
        // Taken while inOrder is at position 0, so it starts at the first value.
        StorageRecord::InOrder values = inOrder.ReadInOrder();
        // The read as a number or a reference of either reader.
        const auto readBy = [&](auto& reader) {
            Answer got;
            try {
                double r = 0.0;
                std::int32_t i = 0;
                if (as == As::Object) {
                    // Seeded with a live object, so the read must replace or clear it: left alone
                    // it would differ from the expected null for every value that is not that
                    // dispatch.
                    got.object = lcs;  // replaced by the read
                    const VarType type = reader.ReadObject(got.object);
                    got.present = type != VarType::Empty;
                    got.bits = static_cast<std::uint64_t>(type);
                } else {
                    got.present = real ? reader.ReadReal(r) : reader.ReadInteger(i);
                    got.bits = real ? std::bit_cast<std::uint64_t>(r) : static_cast<std::uint32_t>(i);
                }
            } catch (const HostError& e) {
                got.code = e.Code();
            }
            return got;
        };
        // Two reads past the end.
        for (std::size_t k = 0; k < stored.size() + 2; ++k) {
            SCOPED_TRACE(k);
            Answer expected;
            Variant v;
            try {
                // The reference answer is a plain ReadValue followed by the Variant's own ToR8 or
                // ToI4; an error from either becomes the expected code.
                byVariant.ReadValue(v);
                expected.present = !v.IsEmpty();
                if (as == As::Object) {
                    expected.bits = static_cast<std::uint64_t>(v.Type());
                    if (v.Type() == VarType::Dispatch) expected.object = v.AsDispatch();
                } else {
                    expected.bits =
                        real ? std::bit_cast<std::uint64_t>(v.ToR8()) : static_cast<std::uint32_t>(v.ToI4());
                }
            } catch (const HostError& e) {
                expected.code = e.Code();
            }
            // Braced initialisers run left to right, so the typed reader reads before the in-order
            // one on every pass.
            const std::pair<const char*, Answer> answers[] = {{"by number", readBy(byNumber)},
                                                              {"in order", readBy(values)}};
            for (auto [reader, got] : answers) {
                SCOPED_TRACE(reader);
                if (got.code) got.present = expected.present;  // not reached by a read that fails
                EXPECT_EQ(got, expected) << (expected.code ? *expected.code : 0) << " " << expected.bits;
            }
            // Even a read that throws must move the typed reader on as far as the plain one moved.
            EXPECT_EQ(byNumber.ReadPosition(), byVariant.ReadPosition());
        }
    }
    StorageRecord closed;
    double r = 0.0;
    std::int32_t i = 0;
    EXPECT_EQ(ErrorCodeOf([&] { closed.ReadReal(r); }), E_POINTER_);
    EXPECT_EQ(ErrorCodeOf([&] { closed.ReadInteger(i); }), E_POINTER_);
    HostObjectPtr object;
    EXPECT_EQ(ErrorCodeOf([&] { closed.ReadObject(object); }), E_POINTER_);
    EXPECT_EQ(ErrorCodeOf([&] { closed.ReadInOrder(); }), E_POINTER_);
    // A closed record reports position 0 without raising.
    EXPECT_EQ(closed.ReadPosition(), 0);
    // Reading in order starts at the read position and leaves it there.
    StorageRecord later;
    ASSERT_TRUE(later.OpenRead("Zarvento.N"));
    // Reads index 0 (-0.1) and moves the position to 1, so the in-order reader made next starts at
    // index 1.
    later.ReadReal(r);
    StorageRecord::InOrder values = later.ReadInOrder();
    values.ReadInteger(i);
    EXPECT_EQ(i, -7);
    // The in-order read took index 1 through its own cursor; the record's position stays at 1.
    EXPECT_EQ(later.ReadPosition(), 1);
}

TEST_F(StorageRecordTest, DumpListsRecordsWithPositionalNamesAndKinds) {
    auto lcs = doc->AddLocalCoordinateSystem("ЛСК:1", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    {
        StorageRecord r;
        ASSERT_TRUE(r.OpenWrite("Zarvento.LSC"));
        r.AddValue(Variant::BStr("Fanuc"));
        // Sent to the host at once, while the other two values wait for the destructor, so the
        // dump lists pLSC first.
        r.WriteNamedValueNow("pLSC", Variant::Dispatch(lcs));
        r.AddNamedValue("isLSC", Variant::Bool(true));
    }
    {
        StorageRecord r;
        ASSERT_TRUE(r.OpenWrite("Zarvento.PLAN"));
        r.AddValue(Variant::I4(2));
        r.AddValue(Variant::Int(3));
        r.AddNamedValue("Xmax", Variant::R8(-12.5));
    }
    // Positional entries are listed under a one-blank name with their VarType; the dispatch line
    // carries the object's name.
    EXPECT_EQ(DumpDocumentRecords(*doc),
              "storage 0\n"
              "record \"Zarvento.LSC\"\n"
              "  \"pLSC\" DISPATCH #1 ЛСК:1\n"
              "  \" \" BSTR \"Fanuc\"\n"
              "  \"isLSC\" BOOL true\n"
              "record \"Zarvento.PLAN\"\n"
              "  \" \" I4 2\n"
              "  \" \" INT 3\n"
              "  \"Xmax\" R8 -12.5\n");
}

TEST_F(StorageRecordTest, SavingNothingLeavesAnEmptyRecordInPlaceOfTheOld) {
    {
        StorageRecord r;
        r.OpenWrite("Zarvento.T");
        r.AddValue(Variant::I4(1));
    }
    {
        StorageRecord r;
        // Opening for write with nothing added still leaves a record, empty, where the old one
        // holding 1 was.
        ASSERT_TRUE(r.OpenWrite("Zarvento.T"));
    }
    auto rec = Record("Zarvento.T");
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->Entries().empty());
    EXPECT_EQ(rec->LibraryKey(), StorageRecord::kLibraryKey);
}

TEST_F(StorageRecordTest, RemoveDeletesAndReturnsTrueEvenWhenNothingIsThere) {
    StorageRecord r;
    // Removing a record that never existed still answers true.
    EXPECT_TRUE(r.Remove("Zarvento.None"));
    EXPECT_EQ(doc->Storages().Count(), 0u);  // removing creates no storage
    r.OpenWrite("Zarvento.T");
    // Removes the record this writer has open for write; a second removal of the same name answers
    // true again.
    EXPECT_TRUE(r.Remove("Zarvento.T"));
    EXPECT_FALSE(Record("Zarvento.T"));
    EXPECT_TRUE(r.Remove("Zarvento.T"));
}

TEST_F(StorageRecordTest, OnlyOpenWriteCreatesStorageItemZero) {
    StorageRecord r;
    // A read of an absent record fails without creating storage 0; only the write-open below
    // creates it, and a second one reuses it.
    EXPECT_FALSE(r.OpenRead("Zarvento.T"));
    EXPECT_EQ(doc->Storages().Count(), 0u);
    EXPECT_TRUE(r.OpenWrite("Zarvento.T"));
    EXPECT_EQ(doc->Storages().Count(), 1u);
    EXPECT_TRUE(r.OpenWrite("Zarvento.U"));
    EXPECT_EQ(doc->Storages().Count(), 1u);
}

TEST_F(StorageRecordTest, WriteNamedValueNowBypassesThePendingLists) {
    auto sketch = doc->AddSketch("Эскиз:1");
    {
        StorageRecord r;
        ASSERT_TRUE(r.OpenWrite("Zarvento.SPID"));
        // The immediate write answers 1 for this single value and puts nothing in either pending
        // list.
        EXPECT_EQ(r.WriteNamedValueNow("pSourceSketch", Variant::Dispatch(sketch)), 1);
        EXPECT_TRUE(r.PendingValues().empty());
        EXPECT_TRUE(r.PendingNames().empty());
        // Flush answers false when it had nothing pending to send.
        EXPECT_FALSE(r.Flush());  // nothing pending: nothing sent
        ASSERT_EQ(Record("Zarvento.SPID")->Entries().size(), 1u);
    }
    // The destructor sends nothing either.
    const auto& entries = Record("Zarvento.SPID")->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "pSourceSketch");
    EXPECT_TRUE(SameHostObject(entries[0].value.AsDispatch(), sketch));
}

TEST_F(StorageRecordTest, EveryPositionalValueIsNamedWithOneBlank) {
    StorageRecord r;
    r.OpenWrite("Zarvento.T");
    r.AddValue(Variant::I4(1));
    r.AddNamedValue("k", Variant::I4(2));
    r.AddValue(Variant::I4(3));
    // Names run parallel to values, in the order they were added, with a single blank standing for
    // each positional value.
    EXPECT_EQ(r.PendingNames(), (std::vector<std::string>{" ", "k", " "}));
    EXPECT_EQ(r.PendingValues().size(), r.PendingNames().size());
}

TEST_F(StorageRecordTest, CallsThatNeedAnOpenRecordRaiseEPointer) {
    StorageRecord r;
    Variant v = Variant::I4(5);
    // The output Variant is cleared before the error is raised, so the caller never keeps its old
    // value.
    EXPECT_EQ(ErrorCodeOf([&] { r.ReadValue(v); }), E_POINTER_);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(ErrorCodeOf([&] { r.ReadNamedValue("k"); }), E_POINTER_);
    EXPECT_EQ(ErrorCodeOf([&] { r.WriteNamedValueNow("k", Variant::I4(1)); }), E_POINTER_);
    // A read that finds no record leaves none open.
    r.OpenWrite("Zarvento.T");
    EXPECT_FALSE(r.OpenRead("Zarvento.None"));
    EXPECT_EQ(ErrorCodeOf([&] { r.ReadNamedValue("k"); }), E_POINTER_);
}

TEST_F(StorageRecordTest, NoApplicationOrNoActiveDocumentRaisesEPointer) {
    const std::function<void(StorageRecord&)> calls[] = {
        [](StorageRecord& r) { r.OpenRead("Zarvento.T"); },
        [](StorageRecord& r) { r.OpenWrite("Zarvento.T"); },
        [](StorageRecord& r) { r.Remove("Zarvento.T"); },
    };
    for (const auto& call : calls) {
        StorageRecord r;
        // First only the active document is cleared, then the application is disconnected, so both
        // failure paths are tried for each call.
        HostApplicationObject()->SetActiveDocument(nullptr);
        EXPECT_EQ(ErrorCodeOf([&] { call(r); }), E_POINTER_);
        DisconnectHostApplication();
        EXPECT_EQ(ErrorCodeOf([&] { call(r); }), E_POINTER_);
        // Reconnects and adds a document so the next call starts from a working host.
        doc = ConnectHostApplication().Documents().Add(DocumentType::Part);
    }
}

TEST_F(StorageRecordTest, AFailingHostCallReachesTheCaller) {
    // The next AddRecord call fails with E_OUTOFMEMORY_, which OpenWrite passes up unchanged.
    HostFaults::Arm("HostStorage.AddRecord", E_OUTOFMEMORY_);
    StorageRecord r;
    EXPECT_EQ(ErrorCodeOf([&] { r.OpenWrite("Zarvento.T"); }), E_OUTOFMEMORY_);
    // The failed open leaves no record open, so later calls raise E_POINTER_ instead of reaching
    // the host.
    EXPECT_EQ(ErrorCodeOf([&] { r.WriteNamedValueNow("k", Variant::I4(1)); }), E_POINTER_);
}

// Values appended before a second open belong to the record they were
// appended for, not to the one opened next.
TEST_F(StorageRecordTest, PendingValuesStayWithTheirRecordAcrossOpens) {
    {
        StorageRecord r;
        r.OpenWrite("Zarvento.A");
        r.AddValue(Variant::I4(1));
        // Opening B leaves nothing pending; the dump below shows A's 1 went to A.
        r.OpenWrite("Zarvento.B");
        EXPECT_TRUE(r.PendingValues().empty());
        r.AddValue(Variant::I4(2));
        // B's pending 2 still reaches B after this read-open, and the read finds A's value already
        // stored.
        r.OpenRead("Zarvento.A");
        Variant v;
        EXPECT_EQ(r.ReadValue(v), Variant::I4(1));
    }
    EXPECT_EQ(DumpDocumentRecords(*doc),
              "storage 0\n"
              "record \"Zarvento.A\"\n"
              "  \" \" I4 1\n"
              "record \"Zarvento.B\"\n"
              "  \" \" I4 2\n");
    // An explicit flush writes once; the destructor does not repeat it.
    {
        StorageRecord r;
        r.OpenWrite("Zarvento.C");
        r.AddValue(Variant::I4(3));
        // True when pending values were sent, then false with nothing left; the count below shows
        // the destructor added nothing.
        EXPECT_TRUE(r.Flush());
        EXPECT_FALSE(r.Flush());
    }
    EXPECT_EQ(Record("Zarvento.C")->Entries().size(), 1u);
}

TEST_F(StorageRecordTest, DestructorSwallowsAFailedWriteButFlushReportsIt) {
    {
        StorageRecord r;
        r.OpenWrite("Zarvento.T");
        r.AddValue(Variant::I4(1));
        // Arms a failure of the next record write, which Flush passes to the caller.
        HostFaults::Arm("HostRecord.Write", E_FAIL_);
        EXPECT_EQ(ErrorCodeOf([&] { r.Flush(); }), E_FAIL_);
        r.AddValue(Variant::I4(2));
        // Armed again so the destructor's own write fails; the scope must still close without an
        // exception.
        HostFaults::Arm("HostRecord.Write", E_FAIL_);
    }  // must not throw
    // Neither the flushed write nor the destructor's write reached the host.
    EXPECT_TRUE(Record("Zarvento.T")->Entries().empty());
}

// A record taken out to be written anew and not written whole (a failed
// write the destructor swallowed, a failed step of the opening, a writer
// left by an error) was saved as lost, without a word: the save refuses,
// naming the record, and the file keeps it as it was, until it is written
// whole again.
TEST_F(StorageRecordTest, ARecordNotWrittenWholeKeepsTheDocumentFromBeingSaved) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "part.rdp").string();
    auto write = [](int value) {
        StorageRecord r;
        r.OpenWrite("Zarvento.T");
        r.AddValue(Variant::I4(value));
    };
    write(1);
    doc->SaveAs(path);
    // The records as first saved; each way below must leave the file equal to this.
    const std::string saved = DumpDocumentRecords(*DocumentFile::Read(path));
    const std::vector<std::function<void()>> cutShort = {
        [&] {
            HostFaults::Arm("HostRecord.Write", E_FAIL_);
            write(2);
        },
        [&] {
            HostFaults::Arm("HostRecord.Init", E_FAIL_);
            EXPECT_EQ(ErrorCodeOf([&] { write(2); }), E_FAIL_);
        },
        [&] {
            HostFaults::Arm("HostStorage.AddRecord", E_FAIL_);
            EXPECT_EQ(ErrorCodeOf([&] { write(2); }), E_FAIL_);
        },
        [&] {
            HostFaults::Arm("HostRecord.WriteOne", E_FAIL_);
            StorageRecord r;
            r.OpenWrite("Zarvento.T");
            r.AddValue(Variant::I4(2));
            EXPECT_EQ(ErrorCodeOf([&] { r.WriteNamedValueNow("k", Variant::I4(3)); }), E_FAIL_);
        },
        [&] {
            try {
                StorageRecord r;
                r.OpenWrite("Zarvento.T");
                r.AddValue(Variant::I4(2));
                // The exception leaves the scope while the writer holds the record, so its
                // destructor runs during unwinding.
                throw HostError(E_FAIL_, "the writer's own failure");
            } catch (const HostError&) {
            }
        },
    };
    for (std::size_t k = 0; k < cutShort.size(); ++k) {
        SCOPED_TRACE("way " + std::to_string(k));
        cutShort[k]();
        // Faults are cleared before saving, so the refusal comes from the record's state alone.
        HostFaults::Clear();
        const HostError refused = test::CaughtHostError([&] { doc->Save(); });
        // The save raises STG_E_WRITEFAULT_ naming the record, and the file keeps the earlier
        // save.
        EXPECT_EQ(refused.Code(), STG_E_WRITEFAULT_);
        EXPECT_NE(refused.Message().find("\"Zarvento.T\" could not be written whole"), std::string::npos)
            << refused.Message();
        EXPECT_EQ(DumpDocumentRecords(*DocumentFile::Read(path)), saved);
        // Written whole again, the record lets the document go.
        write(1);
        // Written whole with 1 again, the save goes through and the file matches the first save.
        doc->Save();
        EXPECT_EQ(DumpDocumentRecords(*DocumentFile::Read(path)), saved);
    }
}

TEST_F(StorageRecordTest, ARecordReplacedUnderAHolderNoLongerTakesItsWrites) {
    StorageRecord first;
    // first keeps the record open with a value pending while second opens the same name and
    // replaces it.
    first.OpenWrite("Zarvento.T");
    first.AddValue(Variant::I4(1));
    {
        StorageRecord second;
        second.OpenWrite("Zarvento.T");
        second.AddValue(Variant::I4(2));
    }
    // The holder of the replaced record sends nothing and answers false; only second's 2 is in the
    // host.
    EXPECT_FALSE(first.Flush());
    const auto& entries = Record("Zarvento.T")->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].value, Variant::I4(2));
}

}  // namespace
}  // namespace zarvento
