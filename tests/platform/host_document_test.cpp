// The headless host's documents: the application's collection, saving to and
// opening from a document file, and refusing files that are not documents.
#include "platform/documents/host_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"
#include "platform/core/host_named_object.h"
#include "platform/core/host_variable.h"
#include "platform/documents/document_dump.h"
#include "platform/documents/document_file.h"
#include "platform/documents/host_application.h"
#include "platform/documents/storage_record.h"
#include "platform/drawings/host_sketch.h"
#include "platform/drawings/local_coordinate_system.h"
#include "test_support.h"

namespace zarvento {
namespace {

namespace fs = std::filesystem;

// Used throughout as ErrorOf(callable): it runs the callable and gives back the HostError it
// threw, so a test can check Code(), what() and Message() in one expression.
const auto ErrorOf = test::CaughtHostError;

// Each test gets the host application and a temporary folder of its own, so saved files from one
// test never meet another's; every path a test builds goes through PathOf into that folder.
class HostDocumentTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is kept in a
        // writable std::string and passed by data() rather than c_str().
        std::string pattern = (fs::temp_directory_path() / "zarvento-doc-XXXXXX").string();
        // On failure ASSERT_NE returns from SetUp before dir and app are set, and gtest then skips
        // the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Every helper and test reaches documents through this pointer, so it must be set before
        // any of them runs.
        app = &ConnectHostApplication();
    }
    void TearDown() override {
        // The base teardown runs before the folder goes, so documents it closes are no longer
        // using files inside it.
        CleanStateTest::TearDown();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown; leftovers
        // in the system temp folder are simply ignored.
        fs::remove_all(dir, ec);
    }

    // The result is a plain string because the document API takes std::string paths; the name may
    // hold a subfolder, as in "missing/b.rdp".
    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    // Writes a record through the record layer into the active document.
    static void WriteRecord(const std::string& name, std::vector<Variant> positional) {
        StorageRecord r;
        // ASSERT_TRUE in a void function only returns from it, so a record that cannot be opened
        // fails the test, yet the caller goes on.
        ASSERT_TRUE(r.OpenWrite(name));
        for (auto& v : positional) r.AddValue(v);
    }

    // Comparing these dumps as whole strings is how the tests check that saving and reopening
    // changed nothing in the records.
    static std::string Dump(const HostDocumentPtr& d) { return DumpDocumentRecords(*d); }

    // A saved part with one record, closed again.
    std::string SavedPart(const std::string& name, int records = 1) {
        // A visible new document becomes the active one, which is where WriteRecord's records go.
        auto doc = app->Documents().Add(DocumentType::Part);
        for (int i = 0; i < records; ++i)
            WriteRecord("Zarvento.R" + std::to_string(i), {Variant::I4(i), Variant::BStr(std::string(200, 'x'))});
        const std::string path = PathOf(name);
        doc->SaveAs(path);
        // Closing here means the caller's later Open reads the file from disk instead of finding
        // this document already open by its path.
        app->Documents().Close(doc);
        return path;
    }

    // A copy of a part of the format that kept each entry in a row of its own.
    std::string FormerPart(const std::string& name) const {
        const std::string path = PathOf(name);
        // copy_file with default options fails when the target exists, so each case that uses this
        // needs a name of its own.
        fs::copy_file(test::FixturePath("documents/format2.rdp"), path);
        return path;
    }

    fs::path dir;
    // Points at the application returned by ConnectHostApplication; not owned by the fixture.
    HostApplication* app = nullptr;
};

TEST_F(HostDocumentTest, DocumentsAreCreatedFoundActivatedAndClosed) {
    auto part = app->Documents().Add(DocumentType::Part);
    // A new visible document takes over as the active one.
    EXPECT_EQ(app->ActiveDocument(), part);
    auto hidden = app->Documents().Add(DocumentType::Drawing2D, false);
    EXPECT_EQ(app->ActiveDocument(), part);  // an invisible document does not take over
    EXPECT_EQ(app->Documents().Count(), 2u);
    // An unsaved document has no file path until SaveAs gives it one.
    EXPECT_TRUE(part->FilePath().empty());

    const std::string path = PathOf("a.rdp");
    part->SaveAs(path);
    // FilePath holds the normalized form of the path it was saved to, not the string passed in.
    EXPECT_EQ(part->FilePath(), NormalizeDocumentPath(path));
    // Lookup normalizes its argument too, so a "." component in the path still finds the same
    // document.
    EXPECT_EQ(app->Documents().FindByPath((dir / "." / "a.rdp").string()), part);
    EXPECT_EQ(app->Documents().Open(path), part);  // an open document is not opened twice
    EXPECT_EQ(app->Documents().FindByPath(PathOf("b.rdp")), nullptr);

    // Activating the hidden document first shows that closing the active document clears the
    // active slot rather than moving it to another.
    app->SetActiveDocument(hidden);
    EXPECT_EQ(ActiveHostDocument(), hidden);
    EXPECT_TRUE(app->Documents().Close(hidden));
    // Closing an already closed document reports false instead of throwing.
    EXPECT_FALSE(app->Documents().Close(hidden));
    EXPECT_EQ(app->ActiveDocument(), nullptr);
    // With no active document, ActiveHostDocument throws E_POINTER_ instead of returning null.
    EXPECT_EQ(ErrorOf([] { ActiveHostDocument(); }).Code(), E_POINTER_);
    // A closed document can no longer be made active, and its members refuse with E_POINTER_.
    EXPECT_EQ(ErrorOf([&] { app->SetActiveDocument(hidden); }).Code(), E_INVALIDARG_);
    EXPECT_EQ(ErrorOf([&] { hidden->Storages(); }).Code(), E_POINTER_);

    EXPECT_STREQ(DocumentExtension(DocumentType::Part), ".rdp");
    EXPECT_STREQ(DocumentExtension(DocumentType::Assembly), ".rda");
    EXPECT_STREQ(DocumentExtension(DocumentType::Drawing2D), ".rdd");
}

TEST_F(HostDocumentTest, SaveCloseReopenKeepsEveryValueKindAndObjectReference) {
    auto doc = app->Documents().Add(DocumentType::Assembly);
    // Names, and text values further down, are non-ASCII UTF-8, so the round trip also covers
    // multibyte strings.
    auto lcs = doc->AddLocalCoordinateSystem("ЛСК:1", {1.5, -2, 3}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    auto sketch = doc->AddSketch("Эскиз:1");
    // The type 6 given here is read back through ObjectType() after reopening, as the nested
    // array's face.
    auto face = doc->AddNamedObject(6, "Грань:4");
    doc->AddVariable("HB", 210.5, "твёрдость");
    // The face sits inside an array inside an array, so object references must survive at any
    // depth of nesting.
    const Variant nested = Variant::Array(
        {Variant::I4(1), Variant::Array({Variant::BStr("a"), Variant::Dispatch(face)}), Variant(), Variant::R8(0.1)});
    {
        StorageRecord r;
        ASSERT_TRUE(r.OpenWrite("Zarvento.ALL"));
        r.WriteNamedValueNow("pLSC", Variant::Dispatch(lcs));
        r.AddValue(Variant());
        // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, and
        // negating it would give a wider type instead of the 32-bit minimum.
        r.AddValue(Variant::I4(-2147483647 - 1));
        r.AddValue(Variant::Int(2147483647));
        r.AddValue(Variant::R8(0.1));
        // Negative zero compares equal to 0.0, so its read-back is checked with signbit rather
        // than ==.
        r.AddValue(Variant::R8(-0.0));
        // NaN never equals itself, so its read-back is checked with isnan instead of EXPECT_EQ.
        r.AddValue(Variant::R8(std::nan("")));
        r.AddValue(Variant::Bool(true));
        r.AddValue(Variant::BStr("Прокат \"круг\"\n"));
        r.AddValue(Variant::BStr(""));
        r.AddValue(Variant::Dispatch(nullptr));
        r.AddValue(Variant::Array({}));
        r.AddNamedValue("nested", nested);
        r.AddNamedValue("pSourceSketch", Variant::Dispatch(sketch));
    }
    // The second storage is empty; Count() after reopening shows that an empty storage is saved
    // and read back as well.
    doc->Storages().Add(0);  // a second, empty storage
    // The dump is taken before the save so the reopened document is compared with what was in
    // memory, not with what the file held.
    const std::string before = Dump(doc);
    const std::string path = PathOf("all.rda");
    doc->SaveAs(path);
    // Closing before Open forces a real read from the file; otherwise Open would return this same
    // document.
    app->Documents().Close(doc);

    auto again = app->Documents().Open(path);
    // The reopened document is active, which is where the StorageRecord below reads from.
    EXPECT_EQ(app->ActiveDocument(), again);
    EXPECT_EQ(again->Type(), DocumentType::Assembly);
    EXPECT_EQ(Dump(again), before);
    EXPECT_EQ(again->Storages().Count(), 2u);

    StorageRecord r;
    ASSERT_TRUE(r.OpenRead("Zarvento.ALL"));
    Variant v;
    // The positional values come back in the order they were added; the named value written first
    // is not part of this sequence, since the first read gives the empty Variant.
    EXPECT_TRUE(r.ReadValue(v).IsEmpty());
    EXPECT_EQ(r.ReadValue(v), Variant::I4(-2147483647 - 1));
    EXPECT_EQ(r.ReadValue(v), Variant::Int(2147483647));
    EXPECT_EQ(r.ReadValue(v), Variant::R8(0.1));
    EXPECT_TRUE(std::signbit(r.ReadValue(v).AsR8()));
    EXPECT_TRUE(std::isnan(r.ReadValue(v).AsR8()));
    EXPECT_EQ(r.ReadValue(v), Variant::Bool(true));
    EXPECT_EQ(r.ReadValue(v), Variant::BStr("Прокат \"круг\"\n"));
    EXPECT_EQ(r.ReadValue(v), Variant::BStr(""));
    EXPECT_EQ(r.ReadValue(v), Variant::Dispatch(nullptr));
    EXPECT_EQ(r.ReadValue(v), Variant::Array({}));

    r.ReadNamedValue("pLSC");
    // A named value is fetched by ReadNamedValue and then taken from ReadBuffer.
    auto lcs2 = std::dynamic_pointer_cast<LocalCoordinateSystem>(r.ReadBuffer().AsDispatch());
    ASSERT_TRUE(lcs2);
    // The reference read from the record resolves to the reopened document's own entity with the
    // same persistent id, not to the old object.
    EXPECT_TRUE(SameHostObject(lcs2, again->FindEntity(lcs->PersistentId())));
    EXPECT_EQ(lcs2->Name(), "ЛСК:1");
    EXPECT_EQ(lcs2->Origin(), lcs->Origin());
    EXPECT_EQ(lcs2->Axes(), lcs->Axes());
    // The reopened document holds exactly one object of the coordinate-system type, so the
    // reference did not create a second copy.
    EXPECT_EQ(again->ObjectsOfType(LocalCoordinateSystem::kObjectType), std::vector<HostObjectPtr>{lcs2});

    r.ReadNamedValue("pSourceSketch");
    auto sketch2 = std::dynamic_pointer_cast<HostSketch>(r.ReadBuffer().AsDispatch());
    ASSERT_TRUE(sketch2);
    EXPECT_EQ(sketch2->PersistentId(), sketch->PersistentId());
    EXPECT_EQ(sketch2->Name(), "Эскиз:1");

    r.ReadNamedValue("nested");
    // Element 1 of the outer array is the inner array, whose element 1 is the face reference.
    const auto& inner = r.ReadBuffer().AsArray().at(1).AsArray();
    EXPECT_EQ(inner.at(1).AsDispatch()->Name(), "Грань:4");
    EXPECT_EQ(inner.at(1).AsDispatch()->ObjectType(), 6);

    auto vars = again->Variables();
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_EQ(vars[0]->Name(), "HB");
    EXPECT_EQ(vars[0]->Value(), 210.5);
    EXPECT_EQ(vars[0]->Comment(), "твёрдость");
}

TEST_F(HostDocumentTest, ReferencesToDeletedEntitiesReadBackAsNullAndIdsAreNotReused) {
    auto doc = app->Documents().Add(DocumentType::Part);
    auto kept = doc->AddSketch("kept");
    auto gone = doc->AddSketch("gone");
    // The record is written while both sketches exist, so the file holds a reference to the sketch
    // that is removed next.
    WriteRecord("Zarvento.SPID", {Variant::Dispatch(gone), Variant::Dispatch(kept)});
    EXPECT_TRUE(doc->RemoveEntity(gone));
    // Removing an entity a second time returns false rather than throwing.
    EXPECT_FALSE(doc->RemoveEntity(gone));
    const std::string path = PathOf("p.rdp");
    doc->SaveAs(path);
    app->Documents().Close(doc);

    auto again = app->Documents().Open(path);
    StorageRecord r;
    ASSERT_TRUE(r.OpenRead("Zarvento.SPID"));
    Variant v;
    // A reference to an entity removed before the save reads back as a null Dispatch, not as an
    // error.
    EXPECT_EQ(r.ReadValue(v), Variant::Dispatch(nullptr));
    EXPECT_EQ(r.ReadValue(v).AsDispatch()->Name(), "kept");
    auto fresh = again->AddSketch("new");
    // The new id lies past the removed one even after a reopening, so a saved reference to a
    // removed entity can never come to point at a new entity.
    EXPECT_GT(fresh->PersistentId(), gone->PersistentId());
    // An object of one document cannot be added to another.
    EXPECT_EQ(ErrorOf([&] { again->AddEntity(kept); }).Code(), E_INVALIDARG_);
}

// Entities are found by id whatever ids the document holds: with gaps left by
// removals, after a reopening (ids no longer 1, 2, 3, ...), and among objects
// of other documents or none that carry the same id.
TEST_F(HostDocumentTest, EntitiesAreFoundByTheirIdsAcrossGapsRemovalsAndReopening) {
    auto doc = app->Documents().Add(DocumentType::Part);
    std::vector<HostObjectPtr> made;
    // Twelve objects of type 1; the removals below leave gaps at the start, in the middle and at
    // the very end.
    for (int i = 0; i < 12; ++i) made.push_back(doc->AddNamedObject(1, "o" + std::to_string(i)));
    for (int i : {0, 3, 4, 5, 11}) ASSERT_TRUE(doc->RemoveEntity(made[static_cast<std::size_t>(i)]));
    const std::string path = PathOf("ids.rdp");
    doc->SaveAs(path);
    app->Documents().Close(doc);
    auto again = app->Documents().Open(path);
    auto stranger = std::make_shared<HostNamedObject>(1, "stranger");
    for (std::size_t i = 0; i < made.size(); ++i) {
        const std::int64_t id = made[i]->PersistentId();
        const HostObjectPtr found = again->FindEntity(id);
        // Mirrors the removal list above: indices 0, 3, 4, 5 and 11.
        const bool removed = i == 0 || (i >= 3 && i <= 5) || i == 11;
        SCOPED_TRACE(made[i]->Name());
        EXPECT_EQ(found == nullptr, removed);
        if (found) {
            EXPECT_EQ(found->Name(), made[i]->Name());
            EXPECT_EQ(found->PersistentId(), id);
            // Owns is true only for the reopened document's own object.
            EXPECT_TRUE(again->Owns(found.get()));
        }
        // The old document's object and one never added carry that id too.
        EXPECT_FALSE(again->Owns(made[i].get()));
        // The stranger takes each id in turn; Owns stays false for it, so an id alone does not
        // make an object the document's.
        stranger->SetPersistentId(id);
        EXPECT_FALSE(again->Owns(stranger.get()));
    }
    // None of these ids belongs to an entity; 2^40 goes far past any id in use.
    for (std::int64_t id : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{13}, std::int64_t{1} << 40})
        EXPECT_EQ(again->FindEntity(id), nullptr) << id;
    // Removing in the middle and adding at the end keep every other one found.
    auto seventh = again->FindEntity(made[7]->PersistentId());
    ASSERT_TRUE(again->RemoveEntity(seventh));
    auto fresh = again->AddNamedObject(1, "fresh");
    // The fresh id is greater than that of the last object made, although that object was removed
    // before the save, so its id was not handed out again.
    EXPECT_GT(fresh->PersistentId(), made.back()->PersistentId());
    EXPECT_EQ(again->FindEntity(fresh->PersistentId()), fresh);
    EXPECT_EQ(again->FindEntity(made[7]->PersistentId()), nullptr);
    // Every entity that was neither removed before the save nor removed just now is still found
    // after the middle removal and the addition.
    for (std::size_t i : {1u, 2u, 6u, 8u, 9u, 10u}) EXPECT_NE(again->FindEntity(made[i]->PersistentId()), nullptr) << i;
    std::vector<std::int64_t> order;
    for (const auto& e : again->Entities()) order.push_back(e->PersistentId());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // 12 made, minus the 5 removed before saving, minus the seventh, plus the fresh one, gives 7,
    // and Entities() lists them in rising id order.
    EXPECT_EQ(order.size(), 7u);
}

// A file's entities taken whole make the document that loading them one by
// one makes; ids that do not rise strictly, or a document that holds
// entities already, leave the list to that loading.
TEST_F(HostDocumentTest, EntitiesTakenWholeMatchThoseLoadedOneByOne) {
    const struct {
        const char* what;
        std::vector<std::int64_t> ids;
        // When set, each document already holds one entity before the list is offered, which must
        // make TakeEntitiesInOrder decline.
        bool docHoldsOne;
        // What TakeEntitiesInOrder is expected to return for this case.
        bool taken;
    } cases[] = {
        {"rising ids", {1, 2, 3, 4}, false, true},
        {"rising ids with gaps", {2, 5, 9, 40}, false, true},
        {"no entities", {}, false, true},
        {"one id twice", {1, 2, 2, 3}, false, false},
        {"ids out of order", {3, 1, 2}, false, false},
        {"a document holding one", {7, 8}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<HostObjectPtr> list;
        for (std::int64_t id : c.ids) {
            list.push_back(std::make_shared<HostNamedObject>(1, "o" + std::to_string(id)));
            // The ids are set before taking, because taking and loading keep the ids the objects
            // already carry.
            list.back()->SetPersistentId(id);
        }
        // These documents are built directly, not through the application, so neither of them is
        // in its collection.
        HostDocument whole(DocumentType::Part), oneByOne(DocumentType::Part);
        if (c.docHoldsOne) {
            whole.AddNamedObject(1, "there");
            oneByOne.AddNamedObject(1, "there");
        }
        // A copy is passed because a successful take leaves the given list empty, while the
        // original list is still needed for the one-by-one loading.
        std::vector<HostObjectPtr> given = list;
        EXPECT_EQ(whole.TakeEntitiesInOrder(given), c.taken);
        if (!c.taken) {
            EXPECT_EQ(given, list);  // left as it was
            continue;
        }
        // On success the whole list has moved into the document.
        EXPECT_TRUE(given.empty());
        // The reference document is built by loading each entity on its own, in file order.
        for (const HostObjectPtr& obj : list) oneByOne.LoadEntity(obj);
        EXPECT_EQ(whole.Entities(), oneByOne.Entities());
        // NextId must agree too, so an id given out after either way of loading is the same.
        EXPECT_EQ(whole.NextId(), oneByOne.NextId());
        for (const HostObjectPtr& obj : list) EXPECT_EQ(whole.FindEntity(obj->PersistentId()), obj);
        // An entity added afterwards takes the next id, as after the loading.
        EXPECT_EQ(whole.AddNamedObject(1, "added")->PersistentId(),
                  oneByOne.AddNamedObject(1, "added")->PersistentId());
    }
}

// A save that fails at any step leaves the previous file whole and readable,
// the document's own file name unchanged and no temporary file behind.
TEST_F(HostDocumentTest, AFailedSaveLeavesThePreviousFileIntact) {
    // The named fault points, one per save step, that HostFaults can make fail.
    const char* steps[] = {"HostDocument.Save", "DocumentFile.WriteEntity", "DocumentFile.WriteRecord",
                           "DocumentFile.Replace"};
    const std::string path = PathOf("keep.rdp");
    auto doc = app->Documents().Add(DocumentType::Part);
    doc->AddSketch("s");
    // This record is in the saved file; the two written after the save exist only in memory, so
    // any failed save would change the file if it touched it.
    WriteRecord("Zarvento.OLD", {Variant::I4(1)});
    doc->SaveAs(path);
    const std::string saved = Dump(doc);
    WriteRecord("Zarvento.NEW1", {Variant::I4(2)});
    WriteRecord("Zarvento.NEW2", {Variant::I4(3)});

    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // Fail at the second record, so part of the new content is already written.
        HostFaults::Arm(step, STG_E_WRITEFAULT_, std::string(step) == "DocumentFile.WriteRecord" ? 1 : 0);
        EXPECT_EQ(ErrorOf([&] { doc->Save(); }).Code(), STG_E_WRITEFAULT_);
        // Armed anew so that the SaveAs to another path fails at the same step.
        HostFaults::Arm(step, STG_E_WRITEFAULT_, std::string(step) == "DocumentFile.WriteRecord" ? 1 : 0);
        EXPECT_EQ(ErrorOf([&] { doc->SaveAs(PathOf("other.rdp")); }).Code(), STG_E_WRITEFAULT_);
        // A failed SaveAs leaves the document's own file path as it was.
        EXPECT_EQ(doc->FilePath(), NormalizeDocumentPath(path));
        EXPECT_FALSE(fs::exists(PathOf("other.rdp")));
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
        // Neither other.rdp nor any temporary file is left in the folder; keep.rdp is the only
        // file.
        EXPECT_EQ(files, std::vector<std::string>{"keep.rdp"});
        // Reading the file straight from disk shows it still holds exactly what the first save
        // wrote.
        EXPECT_EQ(Dump(DocumentFile::Read(path)), saved);
    }
    // A temporary file left by a save that was cut off does not stand in the way.
    std::ofstream(path + ".saving") << "half a document";
    // A file already sitting at the temporary name does not stop the save.
    doc->Save();
    EXPECT_EQ(Dump(DocumentFile::Read(path)), Dump(doc));
    EXPECT_FALSE(fs::exists(path + ".saving"));
}

// A write-protected document was replaced by a save and came back with
// another mode; a new document took an existing one's place unasked; a save
// went over a file another program had saved since it was read.
TEST_F(HostDocumentTest, SavesKeepTheModeRefuseProtectedFilesAndNeverOverwriteAnotherSave) {
    namespace perms = std::filesystem;
    const std::string path = PathOf("mode.rdp");
    auto doc = app->Documents().Add(DocumentType::Part);
    doc->SaveAs(path);
    // The mode is set to owner read-write and group read so it can be checked after the save
    // replaces the file.
    fs::permissions(path, perms::perms::owner_read | perms::perms::owner_write | perms::perms::group_read);
    doc->AddSketch("s");
    doc->Save();
    // The replaced file carries the mode the old one had, not a fresh default.
    EXPECT_EQ(fs::status(path).permissions(),
              perms::perms::owner_read | perms::perms::owner_write | perms::perms::group_read);

    // With write permission gone the file counts as write-protected.
    fs::permissions(path, perms::perms::owner_read);
    // Counts entities by reading the file from disk, so it shows whether a save reached the file.
    auto entities = [&] { return DocumentFile::Read(path)->Entities().size(); };
    const std::size_t before = entities();
    doc->AddSketch("t");
    const HostError protectedFile = ErrorOf([&] { doc->Save(); });
    EXPECT_EQ(protectedFile.Code(), STG_E_ACCESSDENIED_);
    EXPECT_NE(std::string(protectedFile.what()).find("write-protected"), std::string::npos) << protectedFile.what();
    EXPECT_EQ(entities(), before);
    // The refused save leaves the file's content and its mode untouched.
    EXPECT_EQ(fs::status(path).permissions(), perms::perms::owner_read);
    // Write permission comes back so the saves below are not refused for the mode.
    fs::permissions(path, perms::perms::owner_read | perms::perms::owner_write);

    // A new document does not take the place of an existing file unless told to.
    auto fresh = app->Documents().Add(DocumentType::Part);
    // The second argument false refuses to replace an existing file; a path that an open document
    // already holds is refused as E_INVALIDARG_.
    EXPECT_EQ(ErrorOf([&] { fresh->SaveAs(PathOf("mode.rdp"), false); }).Code(), E_INVALIDARG_)
        << "the open document's own file";
    // An existing file that no open document holds is refused with STG_E_FILEALREADYEXISTS_.
    EXPECT_EQ(ErrorOf([&] { fresh->SaveAs(SavedPart("other.rdp"), false); }).Code(), STG_E_FILEALREADYEXISTS_);
    fresh->SaveAs(PathOf("new.rdp"), false);
    EXPECT_TRUE(DocumentFile::IsDocumentFile(PathOf("new.rdp")));

    // Another program saves the document meanwhile: its save stays, ours is refused.
    auto other = DocumentFile::Read(path);
    other->AddSketch("theirs");
    DocumentFile::Write(*other, path);
    const std::size_t theirs = entities();
    const HostError changed = ErrorOf([&] { doc->Save(); });
    // The document notices that the file changed since its own last save and refuses, so the other
    // program's entities stay in the file.
    EXPECT_EQ(changed.Code(), STG_E_WRITEFAULT_);
    EXPECT_NE(std::string(changed.what()).find("changed by another program"), std::string::npos) << changed.what();
    EXPECT_EQ(entities(), theirs);
    // Saved elsewhere, the document is free again.
    doc->SaveAs(PathOf("mine.rdp"));
    // After a SaveAs to a file nobody else has written, a plain Save goes through again.
    doc->Save();

    // Only our own files pass for documents.
    std::ofstream(PathOf("text.rdp")) << "SQLite format 3";
    EXPECT_FALSE(DocumentFile::IsDocumentFile(PathOf("text.rdp")));
    EXPECT_FALSE(DocumentFile::IsDocumentFile(dir.string()));
    EXPECT_FALSE(DocumentFile::IsDocumentFile(PathOf("none.rdp")));
}

// A umask that keeps group and others out, and what it was put back after.
class ScopedUmask {
public:
    // umask returns the previous mask, which is kept so the destructor can put it back.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    // Copying is deleted so the old mask is restored exactly once.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// A new document, like every file the program makes, gets the mode the
// user's umask leaves of 0666; one it replaces keeps its own.
TEST_F(HostDocumentTest, ANewDocumentGetsTheUmasksMode) {
    // With mask 027 a new file gets 0666 & ~027 = 0640, which is owner read-write and group read,
    // as checked below.
    const ScopedUmask mask(027);
    auto doc = app->Documents().Add(DocumentType::Part);
    doc->SaveAs(PathOf("new.rdp"));
    EXPECT_EQ(fs::status(PathOf("new.rdp")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A mode differing from what the umask would give shows that the save keeps the replaced
    // file's own mode.
    fs::permissions(PathOf("new.rdp"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    doc->Save();
    EXPECT_EQ(fs::status(PathOf("new.rdp")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ::umask(0);
    // With mask 0 a new file gets all of 0666: read and write for owner, group and others.
    DocumentFile::Write(*doc, PathOf("open.rdp"));
    EXPECT_EQ(fs::status(PathOf("open.rdp")).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                                fs::perms::group_read | fs::perms::group_write |
                                                                fs::perms::others_read | fs::perms::others_write);
}

// What saves cut off by a kill left beside a document goes at its next
// save: never the file of a save under way (it holds its lock), nor another
// document's, nor a name the save would not have made.
TEST_F(HostDocumentTest, TheNextSaveRemovesWhatCutOffSavesOfTheDocumentLeft) {
    auto doc = app->Documents().Add(DocumentType::Part);
    doc->SaveAs(PathOf("part.rdp"));
    // Leftovers have the document's name, then ".saving-" and exactly sixteen lowercase hex
    // digits.
    const std::vector<std::string> leftovers = {"part.rdp.saving-0123456789abcdef", "part.rdp.saving-fedcba9876543210"};
    // Each kept name breaks the pattern in one way: a locked file, another document, a longer
    // document name, an uppercase digit, too few or too many digits; the bare ".saving" name does
    // go, as checked below.
    const std::vector<std::string> kept = {"part.rdp.saving-00000000000000ff",  // a save under way
                                           "other.rdp.saving-0123456789abcdef", "apart.rdp.saving-0123456789abcdef",
                                           "part.rdp.saving-0123456789abcdeF",  "part.rdp.saving-0123",
                                           "part.rdp.saving-0123456789abcdef0", "part.rdp.saving"};
    for (const auto& name : leftovers) std::ofstream(PathOf(name)) << "half a document";
    for (const auto& name : kept) std::ofstream(PathOf(name)) << "not ours to remove";
    // Opening the file and holding an exclusive flock on it stands in for a save still under way,
    // whose file must not be removed.
    const int underWay = ::open(PathOf(kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(underWay, 0);
    ASSERT_EQ(::flock(underWay, LOCK_EX), 0);
    // A folder with a name that fits the pattern stays.
    fs::create_directory(PathOf("part.rdp.saving-aaaaaaaaaaaaaaaa"));  // a folder is no leftover of a save
    doc->AddSketch("s");
    doc->Save();
    ::close(underWay);
    for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(PathOf(name))) << name;
    for (const auto& name : kept)
        EXPECT_EQ(fs::exists(PathOf(name)), name != "part.rdp.saving") << name;  // the old fixed name goes too
    EXPECT_TRUE(fs::is_directory(PathOf("part.rdp.saving-aaaaaaaaaaaaaaaa")));
    // The cleanup does not hinder the save itself: the file matches the document.
    EXPECT_EQ(Dump(DocumentFile::Read(PathOf("part.rdp"))), Dump(doc));
}

// A document behind links that go round says so, not that it is missing.
TEST_F(HostDocumentTest, ADocumentThatCannotBeReachedSaysWhy) {
    // a.rdp and b.rdp point at each other, so resolving either one never reaches a file.
    fs::create_symlink("b.rdp", dir / "a.rdp");
    fs::create_symlink("a.rdp", dir / "b.rdp");
    // A link whose target does not exist is reported like a missing file, not like a loop.
    fs::create_symlink("gone.rdp", dir / "dangling.rdp");
    const struct {
        std::string path;
        HRESULT code;
        std::string says;
    } cases[] = {
        {PathOf("a.rdp"), STG_E_ACCESSDENIED_, "go round"},
        {PathOf("missing.rdp"), STG_E_FILENOTFOUND_, "not found"},
        {PathOf("dangling.rdp"), STG_E_FILENOTFOUND_, "not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const HostError e = ErrorOf([&] { app->Documents().Open(c.path); });
        EXPECT_EQ(e.Code(), c.code) << e.what();
        EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        // The message names the path the caller gave, so the user sees which document could not be
        // reached.
        EXPECT_NE(e.Message().find(c.path), std::string::npos) << e.Message();
    }
}

// A document saved to a link goes where the link leads, even to a file that
// is not there yet, and the link stays; links that go round are refused.
TEST_F(HostDocumentTest, ASaveToALinkWritesWhereItLeads) {
    fs::create_directory(dir / "shared");
    // The link's target does not exist yet; the write must create it through the link.
    fs::create_symlink("shared/part.rdp", dir / "link.rdp");
    auto doc = app->Documents().Add(DocumentType::Part);
    doc->AddSketch("s");
    DocumentFile::Write(*doc, PathOf("link.rdp"));
    // The path is still a link after the write, so the write did not replace the link with a file.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.rdp")));
    EXPECT_TRUE(DocumentFile::IsDocumentFile((dir / "shared" / "part.rdp").string()));
    // A link to itself can never be resolved, so writing to it is refused with
    // STG_E_ACCESSDENIED_.
    fs::create_symlink("round.rdp", dir / "round.rdp");
    EXPECT_EQ(ErrorOf([&] { DocumentFile::Write(*doc, PathOf("round.rdp")); }).Code(), STG_E_ACCESSDENIED_);
}

TEST_F(HostDocumentTest, SavingNeedsAFileNameAnOpenDocumentAndAFreePath) {
    auto a = app->Documents().Add(DocumentType::Part);
    auto b = app->Documents().Add(DocumentType::Part);
    // A document that was never saved has no path, so Save fails with E_FAIL_.
    EXPECT_EQ(ErrorOf([&] { a->Save(); }).Code(), E_FAIL_);
    a->SaveAs(PathOf("a.rdp"));
    // Another open document's path is refused with E_INVALIDARG_.
    EXPECT_EQ(ErrorOf([&] { b->SaveAs(PathOf("a.rdp")); }).Code(), E_INVALIDARG_);
    // A path in a folder that does not exist fails as a write fault.
    EXPECT_EQ(ErrorOf([&] { b->SaveAs(PathOf("missing/b.rdp")); }).Code(), STG_E_WRITEFAULT_);
    app->Documents().Close(b);
    // A closed document refuses with E_POINTER_.
    EXPECT_EQ(ErrorOf([&] { b->SaveAs(PathOf("b.rdp")); }).Code(), E_POINTER_);
}

void ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // With sqlite3_open's default flags a missing file is created, which the "other database" case
    // relies on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it; err stays null when the statement
    // succeeds.
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    // The handle is closed before the check, so a failed statement still closes the database.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Files that are not documents, or damaged ones, are refused with a clear
// error naming the file, and the application stays as it was.
TEST_F(HostDocumentTest, ForeignAndDamagedFilesAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<std::string()> make;
        HRESULT code;
        // Text that must appear in the error, along with the path.
        const char* words;
    };
    // Each case's make builds its file inside the test folder and returns the path that Open is
    // then given.
    const Case cases[] = {
        {"missing", [&] { return PathOf("none.rdp"); }, STG_E_FILENOTFOUND_, "not found"},
        {"folder", [&] { return dir.string(); }, STG_E_ACCESSDENIED_, "is a folder"},
        {"text",
         [&] {
             // 5000 bytes of 'z', which is not a database header.
             std::ofstream(PathOf("t.rdp")) << std::string(5000, 'z');
             return PathOf("t.rdp");
         },
         STG_E_INVALIDHEADER_, "not a Zarvento document"},
        {"empty",
         [&] {
             // A file of zero bytes is refused as not a document rather than as damaged.
             std::ofstream(PathOf("e.rdp")).flush();
             return PathOf("e.rdp");
         },
         STG_E_INVALIDHEADER_, "not a Zarvento document"},
        {"other database",
         [&] {
             // A valid SQLite database without the document tables is refused as foreign, not as
             // damaged.
             ExecSql(PathOf("o.rdp"), "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
             return PathOf("o.rdp");
         },
         STG_E_INVALIDHEADER_, "not a Zarvento document"},
        {"header only",
         [&] {
             const std::string p = SavedPart("h.rdp");
             // A saved part cut down to its first 60 bytes counts as not a document, while cutting
             // it in half, as in the next case, counts as damaged.
             fs::resize_file(p, 60);
             return p;
         },
         STG_E_INVALIDHEADER_, "not a Zarvento document"},
        {"truncated",
         [&] {
             const std::string p = SavedPart("tr.rdp", 300);
             // Half of a file with 300 records loses stored data, so the error says "damaged".
             fs::resize_file(p, fs::file_size(p) / 2);
             return p;
         },
         STG_E_DOCFILECORRUPT_, "damaged"},
        {"a page overwritten",
         [&] {
             const std::string p = SavedPart("pg.rdp", 300);
             const auto size = fs::file_size(p);
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // The page size, as the file's header gives it (bytes 16 and 17,
             // big-endian; 1 for 65,536).
             unsigned char header[18] = {};
             f.read(reinterpret_cast<char*>(header), sizeof header);
             // For example bytes 0x10 and 0x00 give 16 × 256 + 0 = 4096 bytes.
             const std::size_t stated = header[16] * 256u + header[17];
             const std::size_t page = stated == 1 ? 65536 : stated;
             // Half the size rounded down to a page boundary; with pages of 4096 and a
             // 1,000,000-byte file: 500,000 / 4096 = 122, and 122 × 4096 = 499,712, so the whole
             // page from there on is overwritten.
             f.seekp(static_cast<std::streamoff>(size / 2 / page * page));
             f << std::string(page, '\xA5');
             return p;
         },
         STG_E_DOCFILECORRUPT_, "damaged"},
        {"newer version",
         [&] {
             const std::string p = SavedPart("v.rdp");
             // The version stored in the document table is raised to 99, past anything the reader
             // knows.
             ExecSql(p, "UPDATE document SET value = 99 WHERE key = 'version';");
             return p;
         },
         STG_E_INVALIDHEADER_, "newer version"},
        {"unknown value kind",
         [&] {
             const std::string p = FormerPart("k.rdp");
             // Every entry of the older-format fixture gets kind 77, which the reader does not
             // know.
             ExecSql(p, "UPDATE entries SET kind = 77;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "damaged"},
        {"value stored as the wrong kind",
         [&] {
             const std::string p = FormerPart("w.rdp");
             // The rows of kind 3 get a text value, which does not fit that kind.
             ExecSql(p, "UPDATE entries SET value = 'text' WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "damaged"},
        {"a flag that holds neither 0 nor 1",
         [&] {
             const std::string p = FormerPart("f.rdp");
             // The rows of kind 3 become kind 11 with the value 2; the error quotes "a flag holds
             // 2".
             ExecSql(p, "UPDATE entries SET kind = 11, value = 2 WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "a flag holds 2"},
        {"an integer past 32 bits",
         [&] {
             const std::string p = FormerPart("i.rdp");
             // 4294967296 is 2^32, one past the largest value 32 bits can hold.
             ExecSql(p, "UPDATE entries SET kind = 22, value = 4294967296 WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "out of range"},
        {"a real value of 4 bytes",
         [&] {
             const std::string p = FormerPart("h4.rdp");
             // A 4-byte blob under kind 5, refused because it is not 8 bytes.
             ExecSql(p, "UPDATE entries SET kind = 5, value = x'0000803F' WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "not 8 bytes"},
        {"a real value stored as an integer",
         [&] {
             const std::string p = FormerPart("ri.rdp");
             // The value stays an integer while the kind becomes 5, so the storage class does not
             // match the kind.
             ExecSql(p, "UPDATE entries SET kind = 5 WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "stored wrongly"},
        {"reference to a missing entity",
         [&] {
             const std::string p = FormerPart("r.rdp");
             // Kind 9 with the value 42; the error reports a missing entity.
             ExecSql(p, "UPDATE entries SET kind = 9, value = 42 WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "missing entity"},
        {"a reference stored as a text",
         [&] {
             const std::string p = FormerPart("rt.rdp");
             // The same id stored as text, which is refused as stored wrongly rather than looked
             // up.
             ExecSql(p, "UPDATE entries SET kind = 9, value = '42' WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "stored wrongly"},
        {"array cut short",
         [&] {
             const std::string p = FormerPart("a.rdp");
             // A 4-byte blob under kind 8192, which the reader refuses as damaged.
             ExecSql(p, "UPDATE entries SET kind = 8192, value = x'0300FFFF' WHERE kind = 3;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "damaged"},
        {"packed entries cut short",
         [&] {
             const std::string p = SavedPart("pc.rdp");
             // Each record's packed entries lose their last three bytes.
             ExecSql(p, "UPDATE records SET entries = substr(entries, 1, length(entries) - 3);");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "cut short"},
        // The packed entries below are one entry named " ": its name's length and byte, its kind, its value.
        {"a packed flag that holds neither 0 nor 1",
         [&] {
             const std::string p = SavedPart("pf.rdp");
             ExecSql(p, "UPDATE records SET entries = x'01000000200B0002000000';");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "a flag holds 2"},
        {"a packed reference to a missing entity",
         [&] {
             const std::string p = SavedPart("pr.rdp");
             // The error must name the missing entity as #42.
             ExecSql(p, "UPDATE records SET entries = x'010000002009002A00000000000000';");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "missing entity #42"},
        {"a packed value of an unknown kind",
         [&] {
             const std::string p = SavedPart("pk.rdp");
             ExecSql(p, "UPDATE records SET entries = x'01000000204D00';");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "unknown value kind 77"},
        {"a packed array longer than its bytes",
         [&] {
             const std::string p = SavedPart("pa.rdp");
             // The || joins two blobs into one entries value.
             ExecSql(p, "UPDATE records SET entries = x'01000000200020' || x'03000000FFFF';");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "a value is cut short"},
        {"a packed name longer than its bytes",
         [&] {
             const std::string p = SavedPart("pn.rdp");
             // The error names the record that SavedPart wrote, "Zarvento.R0".
             ExecSql(p, "UPDATE records SET entries = x'0900000020';");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "the entries of record \"Zarvento.R0\" are cut short"},
        {"sketch objects cut short",
         [&] {
             const std::string p = PathOf("s.rdp");
             // Added invisible, so making it does not change which document is active.
             auto doc = app->Documents().Add(DocumentType::Part, false);
             doc->AddSketch("Contour")->Objects().LineSeg(0, 0, 1, 1, 1);
             doc->SaveAs(p);
             app->Documents().Close(doc);
             // Only the sketch rows' data is cut to its first 10 bytes; all else stays valid.
             ExecSql(p, "UPDATE entities SET data = substr(data, 1, 10) WHERE class = 'sketch';");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "sketch"},
        {"a value of a missing record",
         [&] {
             const std::string p = FormerPart("m.rdp");
             // The entries of the highest-numbered record are moved to record 999, which does not
             // exist.
             ExecSql(p, "UPDATE entries SET record = 999 WHERE record = (SELECT MAX(record) FROM entries);");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "missing record"},
        {"an entity of an unknown class",
         [&] {
             const std::string p = PathOf("u.rdp");
             auto doc = app->Documents().Add(DocumentType::Part, false);
             doc->AddVariable("L", 10);
             doc->SaveAs(p);
             app->Documents().Close(doc);
             // Every entity gets a class name the reader has no loader for, and the error quotes
             // it.
             ExecSql(p, "UPDATE entities SET class = 'gizmo';");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "unknown entity class \"gizmo\""},
        {"two entities with one id",
         [&] {
             const std::string p = PathOf("twice.rdp");
             auto doc = app->Documents().Add(DocumentType::Part, false);
             doc->AddVariable("L", 10);
             doc->AddVariable("D", 20);
             doc->SaveAs(p);
             app->Documents().Close(doc);
             // A table that no longer keeps its ids apart, every row in it twice.
             ExecSql(p,
                     "CREATE TABLE kept AS SELECT * FROM entities; DROP TABLE entities;"
                     " CREATE TABLE entities(id INTEGER NOT NULL, class TEXT NOT NULL, type INTEGER NOT NULL,"
                     " name TEXT NOT NULL, text TEXT NOT NULL, data BLOB);"
                     " INSERT INTO entities SELECT * FROM kept; INSERT INTO entities SELECT * FROM kept;"
                     " DROP TABLE kept;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "two entities share the id"},
        {"derived results of another shape",
         [&] {
             const std::string p = SavedPart("dr.rdp");
             // A derived table with a different column set is refused as damaged, although a file
             // with no derived table at all is read.
             ExecSql(p, "DROP TABLE derived; CREATE TABLE derived(x);");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "damaged"},
        {"no document table",
         [&] {
             const std::string p = SavedPart("d.rdp");
             // Unlike the "other database" case, which also lacks this table, the rest of a saved
             // part stays, and the file is reported as damaged, not as foreign.
             ExecSql(p, "DROP TABLE document;");
             return p;
         },
         STG_E_DOCFILECORRUPT_, "damaged"},
    };
    // The one document that must stay open and active whatever the cases do.
    auto active = app->Documents().Add(DocumentType::Part);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        // Made active again each time because a case that adds and closes a document may leave no
        // active document.
        app->SetActiveDocument(active);
        const HostError e = ErrorOf([&] { app->Documents().Open(path); });
        EXPECT_EQ(e.Code(), c.code) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        // The refused file adds no document, and the cases' own documents were all closed.
        EXPECT_EQ(app->Documents().Count(), 1u);
        EXPECT_EQ(app->ActiveDocument(), active);
    }
}

// Entries come back each to its own record, in order, whatever the records'
// sizes and with empty records between; derived results and a file without
// their table come back too.
TEST_F(HostDocumentTest, EveryRecordGetsBackItsOwnEntriesAndDerivedResultsSurvive) {
    auto doc = app->Documents().Add(DocumentType::Part);
    // Records with no entries sit between the others, so entries cannot slide into the wrong
    // record.
    const int sizes[] = {3, 0, 1, 40, 0, 2};
    for (int i = 0; i < 6; ++i) {
        StorageRecord r;
        ASSERT_TRUE(r.OpenWrite("Zarvento.R" + std::to_string(i)));
        for (int k = 0; k < sizes[i]; ++k)
            r.AddNamedValue("v" + std::to_string(k) + std::string(k % 2 ? 20 : 0, 'n'), Variant::I4(i * 100 + k));
    }
    // The length 3 keeps the NUL bytes that a plain literal would end at, so results are stored as
    // bytes, not as C strings.
    doc->SetDerivedResult("outline", std::string("\0\1\2", 3));
    doc->SetDerivedResult("size", "40");
    const std::string before = Dump(doc);
    const std::string path = PathOf("records.rdp");
    doc->SaveAs(path);
    app->Documents().Close(doc);

    // Read straight from the file, without going through the application.
    auto again = DocumentFile::Read(path);
    EXPECT_EQ(Dump(again), before);
    EXPECT_EQ(again->DerivedResults(),
              (std::map<std::string, std::string>{{"outline", std::string("\0\1\2", 3)}, {"size", "40"}}));

    // Without the derived table the records still read back the same, and the derived results are
    // just empty.
    ExecSql(path, "DROP TABLE derived;");
    auto older = DocumentFile::Read(path);
    EXPECT_EQ(Dump(older), before);
    EXPECT_TRUE(older->DerivedResults().empty());
}

// A sketch keeps its lines and arcs and its source, a variable its
// equation; a rebuild runs the registered rebuild once per call.
TEST_F(HostDocumentTest, SketchObjectsAndVariableEquationsSurviveReopeningAndRebuildsRunTheHook) {
    auto doc = app->Documents().Add(DocumentType::Part);
    auto sketch = doc->AddSketch("Contour");
    // The arguments end in 1, and the arc's in -1 and 3; the last two are read back as its
    // direction and style.
    sketch->Objects().LineSeg(0, 0, 10, -2.5, 1);
    sketch->Objects().ArcByPoint(10, 0, 2.5, 10, -2.5, 10, 2.5, -1, 3);
    sketch->SetSource("line 0 0 L 0\n");
    doc->AddVariable("L", 10, "Длина")->SetEquation("W*2");
    doc->AddVariable("W", 5);
    const std::string path = PathOf("tool.rdp");
    doc->SaveAs(path);
    app->Documents().Close(doc);

    // The same variable now holds the reopened document, read from the file.
    doc = app->Documents().Open(path);
    auto back = doc->FindSketch("Contour");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Source(), "line 0 0 L 0\n");
    const auto& objects = back->Objects().Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].type, kObj2DLine);
    EXPECT_EQ(objects[0].line.y2, -2.5);
    EXPECT_EQ(objects[1].type, kObj2DArc);
    EXPECT_EQ(objects[1].arc.direction, -1);
    EXPECT_EQ(objects[1].arc.style, 3);
    EXPECT_EQ(objects[1].arc.y2, 2.5);
    EXPECT_EQ(doc->FindVariable("L")->Equation(), "W*2");
    // A variable saved without an equation reads back with an empty one.
    EXPECT_EQ(doc->FindVariable("W")->Equation(), "");
    EXPECT_FALSE(doc->FindSketch("Other"));

    int rebuilt = 0;
    // The handler is called on each Rebuild and recomputes L as twice W.
    SetDocumentRebuildHandler([&](HostDocument& d) {
        ++rebuilt;
        d.FindVariable("L")->SetValue(d.FindVariable("W")->Value() * 2);
    });
    // With W set to 7, the handler gives L = 7 × 2 = 14.
    doc->FindVariable("W")->SetValue(7);
    doc->Rebuild();
    // Clearing the handler keeps later tests from running this lambda, which refers to the local
    // rebuilt.
    SetDocumentRebuildHandler(nullptr);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(doc->RebuildCount(), 1);
    EXPECT_EQ(doc->FindVariable("L")->Value(), 14);
    app->Documents().Close(doc);
    // A closed document refuses Rebuild with E_POINTER_.
    EXPECT_EQ(ErrorOf([&] { doc->Rebuild(); }).Code(), E_POINTER_);
}

}  // namespace
}  // namespace zarvento
