// The contour object: storage, relation matrix, copies, lookups, registry.
#include "geometry/contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "contour_fixtures.h"
#include "geometry/line_unit.h"
#include "geometry/object_registry.h"
#include "platform/dialogs/selection_manager.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::CleanStateTest;
using test::MakeContour;

class ContourTest : public CleanStateTest {};

// Arguments run z then x for each end, so Line(1, 0, 2, 0) starts at z = 1, which is what StartZ
// reads back.
UnitPtr Line(double z1, double x1, double z2, double x2) { return std::make_unique<CLineUnit>(z1, x1, z2, x2); }

// Start z of every unit, to read the order at a glance.
std::vector<double> StartZ(const Contour& c) {
    std::vector<double> out;
    // The loop stays inside 0..Count()-1, so GetUnit never returns null here and the dereference
    // is always on a real unit.
    for (int k = 0; k < c.Count(); ++k) out.push_back(c.GetUnit(k)->StartPoint.z);
    return out;
}

TEST_F(ContourTest, NewContourHasDefaults) {
    Contour c;
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Colour, 6617700u);
    EXPECT_EQ(c.PairCount(), 0);
    EXPECT_EQ(c.Tag, 0);
    EXPECT_EQ(c.GetFirstUnit(), nullptr);
    EXPECT_EQ(c.GetUnit(0), nullptr);
    // Both values are preset so the test can see whether GetStartPoint writes: on an empty contour
    // it leaves them as they were.
    double x = 7, z = 8;
    c.GetStartPoint(x, z);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(z, 8);
}

TEST_F(ContourTest, SizedContourNeedsRoom) {
    // A sized contour has room reserved but holds no units; a size of 0 is refused with an
    // Exception instead.
    EXPECT_EQ(Contour::ContourSized(3)->Count(), 0);
    try {
        Contour::ContourSized(0);
        FAIL() << "no throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create array!\n(operation new failed)");
    }
}

TEST_F(ContourTest, InsertAcceptsZeroToCountOnly) {
    Contour c;
    // A null return means the contour took ownership. The three inserts build [1, 2] by appending,
    // then put 0 in front, giving {0, 1, 2}.
    EXPECT_EQ(c.InsertUnit(0, Line(1, 0, 2, 0)), nullptr);
    EXPECT_EQ(c.InsertUnit(c.Count(), Line(2, 0, 3, 0)), nullptr);  // appends
    EXPECT_EQ(c.InsertUnit(0, Line(0, 0, 1, 0)), nullptr);
    EXPECT_EQ(StartZ(c), (std::vector<double>{0, 1, 2}));
    // Refused units come back to the caller.
    UnitPtr back = c.InsertUnit(c.Count() + 1, Line(9, 0, 9, 1));
    // Position Count() + 1 = 4 lies past the append slot, so the unit is refused and handed back
    // to the caller, not dropped.
    ASSERT_NE(back, nullptr);
    // The same refused unit is offered again at -1, which is also outside 0..Count().
    back = c.InsertUnit(-1, std::move(back));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(c.Count(), 3);
    // AddUnit returns an index, and -1 for a null unit, which leaves the count unchanged.
    EXPECT_EQ(c.AddUnit(nullptr), -1);
    EXPECT_EQ(c.Count(), 3);
}

TEST_F(ContourTest, RemoveTakesTheLaterOfTwoSlotsAndIgnoresStrangers) {
    Contour c;
    c.AddUnit(Line(0, 0, 1, 0));
    c.AddUnit(Line(1, 0, 2, 0));
    CUnit* twice = c.GetUnit(1);
    c.AddUnit(Line(2, 0, 3, 0));
    // Two slots holding one pointer; the contour owns it once only, so the
    // first is released before the test ends.
    c.InsertUnit(3, UnitPtr(twice));
    CLineUnit stranger(5, 5, 6, 6);
    // RemoveUnit matches by pointer, so a unit the contour never held gives null and the count
    // stays 4.
    EXPECT_EQ(c.RemoveUnit(&stranger), nullptr);
    EXPECT_EQ(c.Count(), 4);
    // With one pointer in slots 1 and 3, the later slot 3 is removed and ownership of it comes
    // back.
    UnitPtr removed = c.RemoveUnit(twice);
    EXPECT_EQ(removed.get(), twice);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.GetUnit(1), twice);  // the earlier slot stays
    (void)removed.release();         // slot 1 still owns it
    Contour empty;
    EXPECT_EQ(empty.RemoveUnit(twice), nullptr);
}

TEST_F(ContourTest, RotateAndNeighboursAreCyclic) {
    auto c = MakeContour(test::kSteppedShaft);
    EXPECT_EQ(c->GetNextUnit(c->GetLastUnit()), c->GetFirstUnit());
    EXPECT_EQ(c->GetPrevUnit(c->GetFirstUnit()), c->GetLastUnit());
    CLineUnit same(30, -20, 30, -15);  // equal ends, another object
    // GetNextUnit matches by ends, not by address: `same` equals unit 2 in its ends, so the answer
    // is unit 3.
    EXPECT_EQ(c->GetNextUnit(&same), c->GetUnit(3));
    CLineUnit none(1, 1, 2, 2);
    EXPECT_EQ(c->GetNextUnit(&none), nullptr);
    // Making unit 4 first turns the start zs {0, 0, 30, 30, 60, 60} into {60, 60, 0, 0, 30, 30}.
    c->RotateToIndex(4);
    EXPECT_EQ(StartZ(*c), (std::vector<double>{60, 60, 0, 0, 30, 30}));
    // Index 6 equals Count() and -1 is negative; neither changes the order, as the repeated
    // expectation shows.
    c->RotateToIndex(6);
    c->RotateToIndex(-1);
    EXPECT_EQ(StartZ(*c), (std::vector<double>{60, 60, 0, 0, 30, 30}));
}

TEST_F(ContourTest, CopyHoldsClonesAndTheMatrix) {
    auto c = MakeContour(test::kOpenChain);
    c->CreateRelationMatrix();
    c->SetRelation(0, 1, 3);
    c->SetRelation(2, 1, 4);
    c->Colour = 42;
    c->Tag = 2;
    c->BasePoint.z = 5;
    auto copy = c->Clone();
    ASSERT_EQ(copy->Count(), 3);
    // Clone makes new units rather than sharing the source's pointers.
    EXPECT_NE(copy->GetUnit(0), c->GetUnit(0));
    EXPECT_EQ(copy->PairCount(), 3);
    EXPECT_EQ(copy->GetRelation(0, 1), 3);
    EXPECT_EQ(copy->GetRelation(2, 1), 4);
    // The matrix has direction: (2, 1) = 4 does not fill (1, 2), which reads 0.
    EXPECT_EQ(copy->GetRelation(1, 2), 0);
    EXPECT_EQ(copy->Colour, 42u);
    EXPECT_EQ(copy->Tag, 2);
    EXPECT_EQ(copy->BasePoint.z, 5);
    copy.reset();
    // The copy has been destroyed, yet the source's unit is still readable, so the copy owned its
    // own units.
    EXPECT_DOUBLE_EQ(c->GetUnit(2)->EndPoint.z, 20);  // the source's units live on
    // A null source gives an empty contour rather than an error.
    EXPECT_EQ(Contour::ContourCopy(nullptr)->Count(), 0);
}

// Cells set in any order, again, or back to 0 read as the last set, and are
// listed row by row.
TEST_F(ContourTest, RelationCellsReadAsTheLastSetInAnyOrder) {
    auto c = MakeContour(test::kOpenChain);
    c->CreateRelationMatrix();
    // Each row is {i, j, value}. The table overwrites (2, 2) several times, sets set cells back to
    // 0, and zeroes (0, 0), which was never set.
    const std::array<std::array<int, 3>, 11> steps = {{{2, 2, 1},
                                                       {0, 1, 3},
                                                       {2, 1, 4},
                                                       {0, 1, 0},
                                                       {2, 2, 0},
                                                       {1, 0, 5},
                                                       {2, 2, 7},
                                                       {2, 2, 8},
                                                       {0, 0, 0},
                                                       {2, 2, 0},
                                                       {0, 2, 6}}};
    // This map models the matrix, holding only the cells that are not 0.
    std::map<std::pair<int, int>, int> expected;
    for (const auto& [i, j, value] : steps) {
        c->SetRelation(i, j, value);
        if (value == 0)
            expected.erase({i, j});
        else
            expected[{i, j}] = value;
        std::map<std::pair<int, int>, int> listed;
        std::vector<std::pair<int, int>> order;
        c->ForEachRelation([&](int a, int b, int v) {
            listed[{a, b}] = v;
            order.emplace_back(a, b);
        });
        EXPECT_EQ(listed, expected) << i << " " << j << " " << value;
        // std::pair orders by row and then by column, so a sorted list means the cells came row by
        // row.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        // All nine cells are compared, including those never set, which must read 0.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                const auto cell = expected.find({a, b});
                EXPECT_EQ(c->GetRelation(a, b), cell == expected.end() ? 0 : cell->second) << a << " " << b;
            }
    }
}

// A contour that is going hands its plain units over: the copy reads as a
// copy would, while a unit with drawn state (which a clone leaves behind)
// still comes over as a clone.
TEST_F(ContourTest, CopyTakingReadsAsACopyAndHandsPlainUnitsOver) {
    auto c = MakeContour(test::kOpenChain);
    c->AddUnit(Line(20, -10, 30, -10));
    c->CreateRelationMatrix();
    c->SetRelation(2, 1, 4);
    c->Colour = 42;
    c->Tag = 2;
    c->BasePoint.z = 5;
    // The Selected flag must survive the handover. The host object id on unit 2 gives it drawn
    // state, so that unit is cloned instead of taken.
    c->GetUnit(1)->Selected = true;
    c->GetUnit(2)->SetHostObjectId(7);
    const CUnit* plain = c->GetUnit(0);
    const CUnit* drawn = c->GetUnit(2);
    // A snapshot made before c is moved away, to compare the result against.
    const Contour expected(*c);

    auto taken = Contour::CopyTaking(std::move(c));
    ASSERT_EQ(taken->Count(), expected.Count());
    // The plain unit moves across unchanged, at the same address.
    EXPECT_EQ(taken->GetUnit(0), plain);
    EXPECT_NE(taken->GetUnit(2), drawn);
    // The clone does not carry the drawn state: its host object id is 0.
    EXPECT_EQ(taken->GetUnit(2)->HostObjectId(), 0);
    EXPECT_TRUE(taken->GetUnit(1)->Selected);
    for (int k = 0; k < expected.Count(); ++k)
        EXPECT_DOUBLE_EQ(taken->GetUnit(k)->EndPoint.z, expected.GetUnit(k)->EndPoint.z);
    // The matrix was built for three units; the result's matrix is sized for all four.
    EXPECT_EQ(taken->RelationSize(), 4);
    EXPECT_EQ(taken->GetRelation(2, 1), 4);
    EXPECT_EQ(taken->Colour, 42u);
    EXPECT_EQ(taken->Tag, 2);
    EXPECT_EQ(taken->BasePoint.z, 5);
    EXPECT_EQ(Contour::CopyTaking(nullptr)->Count(), 0);

    // TakeUnits moves every unit out and leaves the contour empty; unit 0 is still the original
    // object.
    std::vector<UnitPtr> units = taken->TakeUnits();
    EXPECT_TRUE(taken->Empty());
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0].get(), plain);
}

// A matrix built before units were added is smaller than the contour: a copy
// takes the cells that exist and leaves the new ones 0 instead of throwing.
TEST_F(ContourTest, CopyOfAStaleMatrixTakesOnlyItsCells) {
    auto c = MakeContour(test::kOpenChain);
    c->CreateRelationMatrix();
    c->SetRelation(2, 0, 1);
    c->AddUnit(Line(20, -10, 30, -10));
    Contour copy(*c);
    // The copy's matrix is sized for four units while PairCount stays at the three it was built
    // for. The old cell (2, 0) keeps its value, and the new cell (3, 3) reads 0 without throwing.
    EXPECT_EQ(copy.RelationSize(), 4);
    EXPECT_EQ(copy.PairCount(), 3);
    EXPECT_EQ(copy.GetRelation(2, 0), 1);
    EXPECT_EQ(copy.GetRelation(3, 3), 0);
}

// The matrix of a contour holds only the cells that are not 0: a cell set
// back to 0 is gone, and the cells come row by row.
TEST_F(ContourTest, MatrixHoldsItsNonZeroCellsRowByRow) {
    auto c = MakeContour(test::kSteppedShaft);
    c->CreateRelationMatrix();
    c->SetRelation(4, 3, 2);
    c->SetRelation(1, 4, 3);
    c->SetRelation(1, 2, 1);
    // Setting (1, 2) back to 0 removes the cell, so only (1, 4) and (4, 3) are listed, in row
    // order although they were set in the other order.
    c->SetRelation(1, 2, 0);
    std::vector<std::array<int, 3>> cells;
    c->ForEachRelation([&](int i, int j, int v) { cells.push_back({i, j, v}); });
    EXPECT_EQ(cells, (std::vector<std::array<int, 3>>{{1, 4, 3}, {4, 3, 2}}));
    EXPECT_EQ(c->GetRelation(1, 2), 0);
    // Built again, the matrix starts empty.
    c->CreateRelationMatrix();
    cells.clear();
    c->ForEachRelation([&](int i, int j, int v) { cells.push_back({i, j, v}); });
    EXPECT_TRUE(cells.empty());
}

TEST_F(ContourTest, MatrixCellsOutsideTheBuiltSizeThrow) {
    Contour empty;
    // An empty contour builds a matrix with no pairs.
    empty.CreateRelationMatrix();
    EXPECT_EQ(empty.PairCount(), 0);
    auto c = MakeContour(test::kOpenChain);
    c->CreateRelationMatrix();
    try {
        c->GetRelation(3, 0);
        FAIL() << "no throw";
    } catch (const Exception& e) {
        // The message gives the bad index and N. Reads report 16 as the struct size and writes 4,
        // so each expectation also pins which call threw.
        EXPECT_EQ(e.Message(), "Invalid index of array\ni=3 N=3\nSize of struct=16");
    }
    try {
        c->SetRelation(0, -1, 2);
        FAIL() << "no throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid index of array\ni=-1 N=3\nSize of struct=4");
    }
}

TEST_F(ContourTest, MoveToMovesOnlyByTheChangeOfBasePoint) {
    auto c = MakeContour(test::kOpenChain);
    c->MoveTo(5, -1);
    c->MoveTo(5, -1);
    EXPECT_DOUBLE_EQ(c->GetUnit(0)->StartPoint.z, 5);
    EXPECT_DOUBLE_EQ(c->GetUnit(0)->StartPoint.x, -1);
    double x = 0, z = 0;
    c->GetEndPoint(x, z);
    EXPECT_DOUBLE_EQ(z, 25);
    EXPECT_DOUBLE_EQ(x, -11);
}

TEST_F(ContourTest, AppendCopyOfItselfChangesNothing) {
    auto c = MakeContour(test::kOpenChain);
    // Appending a contour to itself adds nothing, while appending it to another contour gives 3 +
    // 3 units.
    c->AppendCopy(*c);
    EXPECT_EQ(c->Count(), 3);
    auto d = MakeContour(test::kOpenChain);
    d->AppendCopy(*c);
    EXPECT_EQ(d->Count(), 6);
}

TEST_F(ContourTest, EveryContourIsRegisteredForItsLife) {
    const std::size_t before = RegisteredObjectCount();
    {
        auto c = MakeContour(test::kOpenChain);
        auto copy = c->Clone();
        EXPECT_TRUE(IsObjectRegistered(c.get()));
        EXPECT_TRUE(IsObjectRegistered(copy.get()));
        // Both the original and its clone are registered. Leaving the scope destroys both, and the
        // count returns to where it started.
        EXPECT_EQ(RegisteredObjectCount(), before + 2);
    }
    EXPECT_EQ(RegisteredObjectCount(), before);
    EXPECT_TRUE(Messages().empty());
}

class TypedObject : public HostObject {
public:
    // The object type is fixed at construction, so tests can offer type 6 or the other type 1.
    explicit TypedObject(int type) : type_(type) {}
    int ObjectType() const override { return type_; }

private:
    int type_;
};

TEST_F(ContourTest, SelectBetweenSelectsTheUnitsStrictlyBetween) {
    SetHostSelectionManager(std::make_shared<SelectionManager>());
    auto c = MakeContour(test::kSteppedShaft);
    auto a = std::make_shared<TypedObject>(6), b = std::make_shared<TypedObject>(6);
    auto wrongType = std::make_shared<TypedObject>(1), loose = std::make_shared<TypedObject>(6);
    c->GetUnit(4)->AddObject(a);
    c->GetUnit(1)->AddObject(b);
    c->GetUnit(2)->AddObject(wrongType);
    c->SelectBetween(a, wrongType);
    c->SelectBetween(a, loose);
    c->SelectBetween(a, nullptr);
    // A wrong object type, an object held by no unit, and a null object each select nothing.
    EXPECT_EQ(c->GetSelectedCount(), 0);
    // `a` sits on unit 4 and `b` on unit 1; only units 2 and 3 lie strictly between, and they are
    // listed in index order.
    c->SelectBetween(a, b);
    EXPECT_EQ(c->GetSelectedCount(), 2);
    EXPECT_EQ(c->GetSelectedUnit(0), c->GetUnit(2));
    EXPECT_EQ(c->GetSelectedUnit(1), c->GetUnit(3));
    EXPECT_EQ(c->GetSelectedUnit(2), nullptr);
    // Unit 2 holds wrongType, but unit 3 holds nothing, which makes this true.
    EXPECT_TRUE(c->HasSelectedUnitWithoutObject());  // unit 3 holds no object
    EXPECT_EQ(c->FindUnitByObject(b), c->GetUnit(1));
}

// The index finds what the scan finds: the first unit holding each object.
TEST_F(ContourTest, UnitsByObjectFindTheFirstUnitHoldingEachObject) {
    auto c = MakeContour(test::kSteppedShaft);
    auto a = std::make_shared<TypedObject>(6), b = std::make_shared<TypedObject>(6);
    auto loose = std::make_shared<TypedObject>(6);
    c->GetUnit(3)->AddObject(a);
    c->GetUnit(1)->AddObject(b);
    c->GetUnit(4)->AddObject(b);
    c->GetUnit(4)->AddObject(a);
    // `a` is held by units 3 and 4, and `b` by units 1 and 4; the lowest index wins, giving 3 and
    // 1, just as the scan finds.
    const UnitsByObject index(*c);
    for (const HostObjectPtr& object : {HostObjectPtr(a), HostObjectPtr(b), HostObjectPtr(loose), HostObjectPtr()})
        EXPECT_EQ(index.Find(object), c->FindUnitByObject(object));
    EXPECT_EQ(index.Find(a), c->GetUnit(3));
    EXPECT_EQ(index.Find(b), c->GetUnit(1));
}

// A long contour whose units each hold an object of their own, some of them
// a second one too: the index still finds what the scan finds.
TEST_F(ContourTest, UnitsByObjectFindEveryObjectOfALongContour) {
    Contour c;
    std::vector<HostObjectPtr> objects;
    for (int k = 0; k < 1500; ++k) {
        c.AddUnit(std::make_unique<CLineUnit>(k, 10.0, k + 1.0, 10.0));
        objects.push_back(std::make_shared<TypedObject>(6));
        c.GetUnit(k)->AddObject(objects.back());
        // When k % 7 == 3, unit k also holds objects[k / 2], whose first holder is the earlier
        // unit k / 2. For k = 10 that is objects[5], found at unit 5.
        if (k % 7 == 3) c.GetUnit(k)->AddObject(objects[static_cast<std::size_t>(k / 2)]);
    }
    const UnitsByObject index(c);
    for (const HostObjectPtr& object : objects) EXPECT_EQ(index.Find(object), c.FindUnitByObject(object));
    EXPECT_EQ(index.Find(std::make_shared<TypedObject>(6)), nullptr);
    // An index over an empty temporary contour finds nothing for any object.
    EXPECT_EQ(UnitsByObject(Contour()).Find(objects[0]), nullptr);
}

}  // namespace
}  // namespace zarvento
