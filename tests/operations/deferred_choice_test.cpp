// DeferredChoice: a choice that shares the part's contour until it is needed
// behaves, loads and saves exactly as a copy made at once does.
#include "operations/deferred_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "platform/core/host_named_object.h"
#include "platform/documents/host_application.h"
#include "test_support.h"

namespace zarvento {
namespace {

// Fixture giving each test a new part document with six named objects and a six-unit contour that
// every DeferredChoice here starts by sharing.
class DeferredChoiceTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        doc = ConnectHostApplication().Documents().Add(DocumentType::Part);
        // Objects are named by index so that faces[i] can be attached to unit i below and named in
        // records by the test.
        for (int i = 0; i < 6; ++i) faces.push_back(doc->AddNamedObject(6, "Грань:" + std::to_string(i)));
        // Five units on faces 0-4 and one without an object, selected; a gap
        // type already chosen on the part's own matrix.
        auto contour = std::make_shared<Contour>();
        for (int i = 0; i < 6; ++i) {
            // Each unit runs from i to i + 1 along the same line, so the six units join end to
            // end.
            auto unit = std::make_unique<CLineUnit>(i, 0, i + 1, 0);
            if (i < 5) unit->AddObject(faces[static_cast<std::size_t>(i)]);
            contour->AddUnit(std::move(unit));
        }
        contour->GetUnit(5)->Selected = true;
        // The matrix must exist before SetRelation writes its cell (0,1).
        contour->CreateRelationMatrix();
        contour->SetRelation(0, 1, 2);
        part = contour;
    }

    // Every unit's flag and offsets, the matrix's size and its cells.
    static std::string State(const Contour& c) {
        std::string text = std::to_string(c.Count()) + " units, matrix " + std::to_string(c.RelationSize()) + ":";
        for (int i = 0; i < c.Count(); ++i) {
            const CUnit& u = *c.GetUnit(i);
            text += " " + std::to_string(u.Selected) + "/" + std::to_string(u.OffsetDistance()) + "/" +
                    std::to_string(u.StartExtension()) + "/" + std::to_string(u.EndExtension());
        }
        c.ForEachRelation([&](int i, int j, int v) {
            text += " (" + std::to_string(i) + "," + std::to_string(j) + ")=" + std::to_string(v);
        });
        return text;
    }

    HostDocumentPtr doc;
    std::vector<HostObjectPtr> faces;
    std::shared_ptr<const Contour> part;
};

// One step done to both choices: a record loaded, a change through the
// choice, or the choice replaced by its copy.
struct Step {
    enum Kind { kLoad, kEdit, kCopy } kind;
    // An empty vector makes the load step ask for a name that was never written.
    std::vector<Variant> record;  // kLoad: the record's values; none: no record
    std::function<void(Contour&)> edit;
};

Step Load(std::vector<Variant> record) { return {Step::kLoad, std::move(record), nullptr}; }
Step Edit(std::function<void(Contour&)> edit) { return {Step::kEdit, {}, std::move(edit)}; }
Step CopyIt() { return {Step::kCopy, {}, nullptr}; }

void SelectUnit(Contour& c, int i, double offset) {
    c.GetUnit(i)->Selected = true;
    c.GetUnit(i)->SetOffsetDistance(offset);
}

// Each case runs the same steps on a copy made at once and on a choice that shares the part, then
// requires both to report, save and look alike.
TEST_F(DeferredChoiceTest, ASharedChoiceLoadsEditsAndSavesAsACopiedOne) {
    const Variant end = Variant::I4(777);
    const std::vector<Variant> nothing = {Variant::I4(6), Variant::I4(0), Variant::I4(0), end, end};
    const std::vector<Variant> units = {Variant::I4(6),
                                        Variant::I4(1),
                                        Variant::Dispatch(faces[2]),
                                        Variant::R8(0.5),
                                        Variant::R8(1.0),
                                        Variant::R8(-1.0),
                                        Variant::I4(0),
                                        end,
                                        end};
    const std::vector<Variant> cells = {
        Variant::I4(6), Variant::I4(0), Variant::I4(1), Variant::I4(3), Variant::I4(4), Variant::I4(2), end, end};
    const std::vector<Variant> stranger = {Variant::I4(6),
                                           Variant::I4(1),
                                           Variant::Dispatch(faces[5]),
                                           Variant::R8(0.5),
                                           Variant::R8(0.0),
                                           Variant::R8(0.0),
                                           Variant::I4(0),
                                           end,
                                           end};
    const auto select3 = [](Contour& c) { SelectUnit(c, 3, 0.25); };
    const auto gap = [](Contour& c) { c.SetRelation(2, 1, 5); };
    // name, steps, whether the choice is still shared at the end
    const std::vector<std::tuple<const char*, std::vector<Step>, bool>> cases = {
        {"never touched", {}, true},
        {"no record", {Load({})}, true},
        {"a record that selects nothing", {Load(nothing)}, true},
        {"a record naming a face the part lacks", {Load(stranger)}, false},
        {"selects nothing, then a unit chosen", {Load(nothing), Edit(select3)}, false},
        {"selects nothing twice, then a gap chosen", {Load(nothing), Load(nothing), Edit(gap)}, false},
        {"a record that selects a unit", {Load(units)}, false},
        {"a record of gap types only", {Load(cells)}, false},
        {"selects nothing, then gap types", {Load(nothing), Load(cells)}, false},
        {"copied while shared, then edited", {Load(nothing), CopyIt(), Edit(select3), Load(units)}, false},
        {"copied while shared", {CopyIt(), Load(nothing), CopyIt()}, true},
        {"edited, then copied and loaded", {Edit(gap), CopyIt(), Load(nothing), Load(units)}, false},
    };
    for (const auto& [name, steps, shared] : cases) {
        SCOPED_TRACE(name);
        // A fresh pair per case, so no case sees another's edits or copies.
        auto copied = std::make_unique<Contour>(*part);
        DeferredChoice choice = DeferredChoice::Of(part);
        const Contour* address = choice.get();
        for (const Step& step : steps) {
            switch (step.kind) {
                case Step::kLoad:
                    if (step.record.empty()) {
                        EXPECT_FALSE(copied->Load("Missing"));
                        // A failed load changes nothing and keeps the choice shared, as in the "no
                        // record" case.
                        EXPECT_FALSE(choice.Load("Missing"));
                        break;
                    }
                    // Both loads read the same stored values, so any difference later comes from
                    // the choice itself.
                    test::WriteRecordValues("Choice", step.record);
                    EXPECT_TRUE(copied->Load("Choice"));
                    EXPECT_TRUE(choice.Load("Choice"));
                    break;
                case Step::kEdit:
                    step.edit(*copied);
                    step.edit(*choice);
                    break;
                case Step::kCopy:
                    copied = Contour::ContourCopy(copied.get());
                    // Copying a shared choice gives one that still shares, as the "copied while
                    // shared" case expects; the pointer is taken again because the choice was
                    // replaced.
                    choice = choice.Copy();
                    address = choice.get();
                    break;
            }
        }
        EXPECT_EQ(choice.Deferred(), shared);
        // Must give the copied contour's answer whether or not the choice still shares.
        EXPECT_EQ(choice.HasSelectedUnitWithoutObject(), copied->HasSelectedUnitWithoutObject());
        ASSERT_TRUE(copied->Save("Copied"));
        ASSERT_TRUE(choice->Save("Shared"));
        EXPECT_EQ(test::RecordValues("Shared"), test::RecordValues("Copied"));
        EXPECT_EQ(State(*choice), State(*copied));
        EXPECT_EQ(choice.get(), address) << "the copy is made where the choice stands";
        EXPECT_FALSE(choice.Deferred());
    }
    EXPECT_EQ(State(*part), State(Contour(*part))) << "the part's contour is left as it was";
    EXPECT_TRUE(part->GetUnit(5)->Selected);
    EXPECT_FALSE(part->GetUnit(3)->Selected);
}

// Setting a contour or clearing the choice drops the part, and a cleared choice still copies to an
// empty contour rather than null.
TEST_F(DeferredChoiceTest, ChoicesSetOrClearedDropThePartAndNoneCopiesAsAnEmptyContour) {
    DeferredChoice choice = DeferredChoice::Of(part);
    choice = std::make_unique<Contour>();
    EXPECT_FALSE(choice.Deferred());
    EXPECT_TRUE(choice->Empty()) << "a contour set is kept as it is";
    choice.reset();
    EXPECT_EQ(choice, nullptr);
    // With nothing held, loading fails and no unit can be reported selected.
    EXPECT_FALSE(choice.Load("Choice"));
    EXPECT_FALSE(choice.HasSelectedUnitWithoutObject());
    // Copying a null choice yields a non-null empty contour.
    const DeferredChoice copy = choice.Copy();
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_TRUE(copy->Empty());
}

}  // namespace
}  // namespace zarvento
