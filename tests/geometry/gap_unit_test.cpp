// The gap unit: the choice of the gap type, the bridge of each type, trimming
// of the neighbours, and moving the gap's ends onto its bridges.
#include "geometry/gap_unit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/complex_unit.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "test_support.h"

namespace zarvento {
namespace {

struct Seg {
    double z1, x1, z2, x2;
};

void ExpectEnds(const CUnit* unit, const Seg& s) {
    ASSERT_NE(unit, nullptr);
    EXPECT_NEAR(unit->StartPoint.z, s.z1, 1e-9);
    EXPECT_NEAR(unit->StartPoint.x, s.x1, 1e-9);
    EXPECT_NEAR(unit->EndPoint.z, s.z2, 1e-9);
    EXPECT_NEAR(unit->EndPoint.x, s.x2, 1e-9);
}

CGapUnit LineGap(const Seg& p, const Seg& n) {
    const CLineUnit prev(p.z1, p.x1, p.z2, p.x2), next(n.z1, n.x1, n.z2, n.x2);
    return CGapUnit(&prev, &next);
}

class GapUnitTest : public test::CleanStateTest {};

struct GapCase {
    const char* name;
    Seg prev, next;
    int type;
    std::optional<Seg> bridge1, bridge2;
};

TEST_F(GapUnitTest, NeighboursChooseTheGapTypeAndItsBridge) {
    const GapCase cases[] = {
        // The prolongations meet ahead of both: a corner, neither neighbour shortened.
        {"corner", {0, 5, 10, 5}, {12, 8, 12, 20}, kGapCorner, Seg{10, 5, 12, 5}, Seg{12, 5, 12, 8}},
        // They meet behind the previous unit's start: one segment.
        {"behind", {0, 5, 10, 5}, {12, 8, 22, 10}, kGapSegment, Seg{10, 5, 12, 8}, std::nullopt},
        // One carrier with a real hole ahead: one segment across the hole.
        {"collinear", {0, 5, 10, 5}, {12, 5, 20, 5}, kGapSegment, Seg{10, 5, 12, 5}, std::nullopt},
        // One carrier, the next overlapping the previous: no bridge.
        {"overlap", {0, 5, 10, 5}, {8, 5, 20, 5}, kGapNone, std::nullopt, std::nullopt},
        // Parallel carriers: one segment.
        {"parallel", {0, 5, 10, 5}, {12, 7, 20, 7}, kGapSegment, Seg{10, 5, 12, 7}, std::nullopt},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CGapUnit gap = LineGap(c.prev, c.next);
        EXPECT_EQ(gap.Kind, kUnitGap);
        EXPECT_EQ(gap.GapType, c.type);
        EXPECT_EQ(gap.SurfaceName, GapTypeText(c.type));
        EXPECT_EQ(gap.Bridge1 != nullptr, c.bridge1.has_value());
        EXPECT_EQ(gap.Bridge2 != nullptr, c.bridge2.has_value());
        if (c.bridge1) ExpectEnds(gap.Bridge1.get(), *c.bridge1);
        if (c.bridge2) ExpectEnds(gap.Bridge2.get(), *c.bridge2);
        // The constructor never trims the neighbours.
        ExpectEnds(gap.PrevUnit.get(), c.prev);
        ExpectEnds(gap.NextUnit.get(), c.next);
    }
}

// The state a calculation leaves, to compare two gaps by.
void ExpectSameGap(const CGapUnit& a, const CGapUnit& b) {
    EXPECT_EQ(a.GapType, b.GapType);
    EXPECT_EQ(a.SurfaceName, b.SurfaceName);
    ExpectEnds(&a, {b.StartPoint.z, b.StartPoint.x, b.EndPoint.z, b.EndPoint.x});
    EXPECT_EQ(a.CornerZ, b.CornerZ);
    EXPECT_EQ(a.CornerX, b.CornerX);
    for (const auto& [x, y] : {std::pair{&a.PrevUnit, &b.PrevUnit}, std::pair{&a.NextUnit, &b.NextUnit},
                               std::pair{&a.Bridge1, &b.Bridge1}, std::pair{&a.Bridge2, &b.Bridge2}}) {
        ASSERT_EQ(*x != nullptr, *y != nullptr);
        if (*x) ExpectEnds(x->get(), {(*y)->StartPoint.z, (*y)->StartPoint.x, (*y)->EndPoint.z, (*y)->EndPoint.x});
    }
}

TEST_F(GapUnitTest, CalculationFromASegmentGapMatchesSettingTheSegmentFirst) {
    const std::pair<Seg, Seg> lines[] = {
        {{0, 5, 10, 5}, {12, 8, 12, 20}}, {{0, 5, 15, 5}, {12, 8, 12, 20}}, {{0, 5, 10, 5}, {12, 8, 22, 10}},
        {{0, 5, 10, 5}, {12, 5, 20, 5}},  {{0, 5, 10, 5}, {8, 5, 20, 5}},   {{0, 5, 10, 5}, {12, 7, 20, 7}},
    };
    for (bool noTrimming : {false, true}) {
        for (const auto& [p, n] : lines) {
            CGapUnit byType = LineGap(p, n), direct = LineGap(p, n);
            byType.SetGapType(kGapSegment);
            byType.CalculateGap(noTrimming);
            direct.CalculateGapFromSegment(noTrimming);
            ExpectSameGap(direct, byType);
        }
        const CLineUnit prev(0, 0, 10, 0);
        const CArcUnit next(20, 0, 5, 20, 5, 25, 0, 1);
        CGapUnit byType(&prev, &next), direct(&prev, &next);
        byType.SetGapType(kGapSegment);
        byType.CalculateGap(noTrimming);
        direct.CalculateGapFromSegment(noTrimming);
        ExpectSameGap(direct, byType);
    }
    // Without neighbours nothing is calculated: the segment bridge stays.
    CGapUnit lone;
    lone.StartPoint.z = 1;
    lone.EndPoint.x = 2;
    lone.CalculateGapFromSegment(false);
    EXPECT_EQ(lone.GapType, kGapSegment);
    ExpectEnds(lone.Bridge1.get(), {1, 0, 0, 2});
}

TEST_F(GapUnitTest, MeetingNeighboursKeepTheGapNameAndNoBridge) {
    const CGapUnit gap = LineGap({0, 5, 10, 5}, {10, 5, 10, 20});
    EXPECT_EQ(gap.GapType, kGapNone);
    EXPECT_EQ(gap.SurfaceName, "Gap");
    EXPECT_EQ(gap.GetBridge(0), nullptr);
    EXPECT_EQ(gap.GetBridge(1), nullptr);
    EXPECT_DOUBLE_EQ(gap.GetLength(), 0.0);
    const CGapUnit bare;
    EXPECT_EQ(bare.PrevUnit, nullptr);
    EXPECT_EQ(bare.SurfaceName, "Gap");
}

TEST_F(GapUnitTest, SquareCornerTypesBridgeAlongTheAxes) {
    // S = (0, 10), E = (5, 20); the next unit passes through neither corner.
    CGapUnit gap = LineGap({-10, 10, 0, 10}, {5, 20, 5, 30});
    gap.SetGapType(kGapFromAxis);
    EXPECT_EQ(gap.SurfaceName, "Под прямым углом от оси");
    ExpectEnds(gap.Bridge1.get(), {0, 10, 0, 20});
    ExpectEnds(gap.Bridge2.get(), {0, 20, 5, 20});
    gap.SetGapType(kGapToAxis);
    EXPECT_EQ(gap.SurfaceName, "Под прямым углом к оси");
    ExpectEnds(gap.Bridge1.get(), {0, 10, 5, 10});
    ExpectEnds(gap.Bridge2.get(), {5, 10, 5, 20});
    EXPECT_DOUBLE_EQ(gap.GetLength(), 15.0);
}

TEST_F(GapUnitTest, SquareCornerOnTheNextUnitShortensIt) {
    // The next unit runs back along X = 20 through (zs, xe) = (0, 20).
    CGapUnit gap = LineGap({-10, 10, 0, 10}, {5, 20, -5, 20});
    gap.SetGapType(kGapFromAxis);
    ExpectEnds(gap.NextUnit.get(), {0, 20, -5, 20});
    ExpectEnds(&gap, {0, 10, 0, 20});
    ExpectEnds(gap.Bridge1.get(), {0, 10, 0, 20});
    EXPECT_EQ(gap.Bridge2, nullptr);
}

TEST_F(GapUnitTest, TrimmingCutsANeighbourThatPassesTheCorner) {
    CGapUnit gap = LineGap({0, 5, 15, 5}, {12, 8, 12, 20});
    ASSERT_EQ(gap.GapType, kGapCorner);
    ExpectEnds(gap.PrevUnit.get(), {0, 5, 15, 5});  // not trimmed on construction
    gap.CalculateGap(false);
    EXPECT_EQ(gap.GapType, kGapCorner);
    ExpectEnds(gap.PrevUnit.get(), {0, 5, 12, 5});
    ExpectEnds(&gap, {12, 5, 12, 8});
    EXPECT_EQ(gap.Bridge1, nullptr);  // nothing left between the end and the corner
    ExpectEnds(gap.Bridge2.get(), {12, 5, 12, 8});
}

TEST_F(GapUnitTest, CornerBridgesContinueAnArcNeighbourOnItsCircle) {
    // The line along X = 0 meets the circle about (20, 0) of radius 5 at (15, 0).
    const CLineUnit prev(0, 0, 10, 0);
    const CArcUnit next(20, 0, 5, 20, 5, 25, 0, 1);
    const CGapUnit gap(&prev, &next);
    ASSERT_EQ(gap.GapType, kGapCorner);
    EXPECT_NEAR(gap.CornerZ, 15.0, 1e-9);
    EXPECT_NEAR(gap.CornerX, 0.0, 1e-9);
    ExpectEnds(gap.Bridge1.get(), {10, 0, 15, 0});
    ASSERT_NE(gap.Bridge2, nullptr);
    EXPECT_EQ(gap.Bridge2->Kind, kUnitArc);
    EXPECT_EQ(gap.Bridge2->DirVector, 1);
    ExpectEnds(gap.Bridge2.get(), {15, 0, 20, 5});
    EXPECT_NEAR(gap.Bridge2->GetLength(), 5 * PI / 2, 1e-9);
    EXPECT_TRUE(gap.IsPointOnUnit(20 - 5 / std::sqrt(2.0), 5 / std::sqrt(2.0)));
}

TEST_F(GapUnitTest, SetBridgeBuildsACornerThroughThreePoints) {
    CGapUnit gap = LineGap({0, 5, 10, 5}, {12, 8, 12, 20});
    const CLineUnit a(10, 5, 11, 5), b(11, 5, 11, 8);
    gap.SetBridge(a, b);
    EXPECT_EQ(gap.GapType, kGapCorner);
    EXPECT_EQ(gap.CornerZ, 11);
    ExpectEnds(gap.Bridge1.get(), {10, 5, 11, 5});
    ExpectEnds(gap.Bridge2.get(), {11, 5, 11, 8});
    ExpectEnds(&gap, {10, 5, 11, 8});
}

TEST_F(GapUnitTest, MovingAnEndOntoABridgeTrimsItAndDropsItWhenEmpty) {
    CGapUnit gap = LineGap({0, 5, 10, 5}, {12, 8, 12, 20});
    gap.SetStartPoint(50, 50);  // on no bridge: nothing changes
    ExpectEnds(&gap, {10, 5, 12, 8});
    gap.SetStartPoint(11, 5);
    EXPECT_EQ(gap.GapType, kGapCorner);
    ExpectEnds(gap.Bridge1.get(), {11, 5, 12, 5});
    gap.SetStartPoint(12, 5);
    EXPECT_EQ(gap.Bridge1, nullptr);
    EXPECT_EQ(gap.GapType, kGapSegment);
    EXPECT_EQ(gap.SurfaceName, "Отрезком");
    ExpectEnds(gap.Bridge2.get(), {12, 5, 12, 8});
    EXPECT_EQ(gap.GetBridge(0), nullptr);
    EXPECT_EQ(gap.GetBridge(1), gap.Bridge2.get());
    ExpectEnds(&gap, {12, 5, 12, 8});

    CGapUnit other = LineGap({0, 5, 10, 5}, {12, 8, 12, 20});
    other.SetEndPoint(12, 5);  // the second bridge is tried first
    EXPECT_EQ(other.Bridge2, nullptr);
    EXPECT_EQ(other.GapType, kGapSegment);
    ExpectEnds(other.Bridge1.get(), {10, 5, 12, 5});
}

// A loop cut through the second bridge starts the gap there: the first
// bridge lies behind the new start and goes, or the chain would break (and
// the same for an end on the first bridge).
TEST_F(GapUnitTest, AnEndMovedOntoTheFarBridgeDropsTheNearOne) {
    CGapUnit gap = LineGap({0, 5, 10, 5}, {12, 8, 12, 20});
    gap.SetStartPoint(12, 6);
    EXPECT_EQ(gap.Bridge1, nullptr);
    EXPECT_EQ(gap.GapType, kGapSegment);
    ExpectEnds(gap.Bridge2.get(), {12, 6, 12, 8});
    ExpectEnds(&gap, {12, 6, 12, 8});

    CGapUnit other = LineGap({0, 5, 10, 5}, {12, 8, 12, 20});
    other.SetEndPoint(11, 5);
    EXPECT_EQ(other.Bridge2, nullptr);
    ExpectEnds(other.Bridge1.get(), {10, 5, 11, 5});
    ExpectEnds(&other, {10, 5, 11, 5});
}

TEST_F(GapUnitTest, CopiesLengthsBoxesAndCrossingsGoThroughTheBridges) {
    const CGapUnit gap = LineGap({0, 5, 10, 5}, {12, 8, 12, 20});
    EXPECT_EQ(gap.GetSimpleCopy(), nullptr);
    EXPECT_EQ(Messages().back(), "GetSimpleCopy 0");

    const UnitPtr clone = gap.Clone();
    const auto& copy = static_cast<const CGapUnit&>(*clone);
    EXPECT_EQ(copy.GapType, kGapCorner);
    ASSERT_NE(copy.Bridge1, nullptr);
    EXPECT_NE(copy.Bridge1.get(), gap.Bridge1.get());
    ExpectEnds(copy.Bridge2.get(), {12, 5, 12, 8});
    ExpectEnds(copy.NextUnit.get(), {12, 8, 12, 20});

    EXPECT_DOUBLE_EQ(gap.GetLength(), 5.0);
    BoundBox box;
    gap.GetBoundBox(box);
    EXPECT_DOUBLE_EQ(box.zmin, 10);
    EXPECT_DOUBLE_EQ(box.xmin, 5);
    EXPECT_DOUBLE_EQ(box.zmax, 12);
    EXPECT_DOUBLE_EQ(box.xmax, 8);

    // A line across both bridges, asked from either side.
    const CLineUnit diagonal(10, 4, 13, 7);  // crosses the first bridge at (11, 5), the second at (12, 6)
    IntersectPointList two(5);
    gap.Intersect(&diagonal, two);
    ASSERT_EQ(two.Count(), 2u);
    EXPECT_NEAR(two[0].z, 11, 1e-9);
    EXPECT_NEAR(two[1].x, 6, 1e-9);
    IntersectPointList back(5);
    diagonal.Intersect(&gap, back);
    EXPECT_EQ(back.Count(), 2u);
    IntersectPointList none(5);
    gap.Intersect(nullptr, none);
    EXPECT_TRUE(none.Empty());
}

// A gap clones exactly while neither it nor any of its neighbours and bridges
// holds drawn state (which a clone leaves behind); a contour that is going
// then hands the gap itself over, and a drawn one still as a clone.
TEST_F(GapUnitTest, AGapClonesExactlyUntilSomePartOfItIsDrawn) {
    using Part = UnitPtr CGapUnit::*;
    struct DrawnCase {
        const char* name;
        Part part;  // null: the gap itself
    };
    const DrawnCase cases[] = {{"gap", nullptr},
                               {"previous", &CGapUnit::PrevUnit},
                               {"next", &CGapUnit::NextUnit},
                               {"first bridge", &CGapUnit::Bridge1},
                               {"second bridge", &CGapUnit::Bridge2}};
    for (const DrawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CLineUnit prev(0, 5, 10, 5), next(12, 8, 12, 20);
        auto gap = std::make_unique<CGapUnit>(&prev, &next);
        ASSERT_NE(gap->Bridge2, nullptr);
        EXPECT_TRUE(gap->ClonesExactly());
        CUnit& drawn = c.part ? *((*gap).*(c.part)) : *gap;
        drawn.SetHostObjectId(9);
        EXPECT_FALSE(gap->ClonesExactly());
        drawn.SetHostObjectId(0);

        Contour contour;
        const CGapUnit* plain = gap.get();
        contour.AddUnit(std::move(gap));
        auto drawnGap = std::make_unique<CGapUnit>(&prev, &next);
        (c.part ? *((*drawnGap).*(c.part)) : *drawnGap).SetHostObjectId(9);
        const CGapUnit* drawnOne = drawnGap.get();
        contour.AddUnit(std::move(drawnGap));
        std::vector<UnitPtr> units = contour.TakeUnits();
        ASSERT_EQ(units.size(), 2u);
        EXPECT_EQ(units[0].get(), plain);
        EXPECT_NE(units[1].get(), drawnOne);
        const auto& copy = static_cast<const CGapUnit&>(*units[1]);
        EXPECT_EQ(copy.GapType, kGapCorner);
        ExpectEnds(copy.Bridge2.get(), {12, 5, 12, 8});
        EXPECT_TRUE(copy.ClonesExactly());
    }
}

TEST_F(GapUnitTest, PrintInfoListsTheTypeAndEachBridge) {
    const CGapUnit gap = LineGap({0, 5, 10, 5}, {12, 5, 20, 5});
    gap.PrintInfo();
    const std::string text = Messages().back();
    EXPECT_EQ(text.rfind("G: m=3 p=", 0), 0u) << text;
    EXPECT_NE(text.find("\n     Z1=10.0000000 X1=5.0000000  Z2=12.0000000 X2=5.0000000\n"), std::string::npos) << text;
}

TEST_F(GapUnitTest, TransformsMoveTheBridgesWithTheGap) {
    struct Case {
        const char* name;
        void (*apply)(CUnit&);
        Seg gap, bridge1, bridge2;
    };
    // The corner gap (10, 5) -> (12, 5) -> (12, 8).
    const Case cases[] = {
        {"Reverse", [](CUnit& u) { u.Reverse(); }, {12, 8, 10, 5}, {12, 8, 12, 5}, {12, 5, 10, 5}},
        {"Move", [](CUnit& u) { u.Move(1, 2); }, {11, 7, 13, 10}, {11, 7, 13, 7}, {13, 7, 13, 10}},
        {"MirrorX", [](CUnit& u) { u.MirrorX(); }, {10, -5, 12, -8}, {10, -5, 12, -5}, {12, -5, 12, -8}},
        {"MirrorZ", [](CUnit& u) { u.MirrorZ(); }, {-10, 5, -12, 8}, {-10, 5, -12, 5}, {-12, 5, -12, 8}},
        {"Rotate90", [](CUnit& u) { u.Rotate90(); }, {-5, 10, -8, 12}, {-5, 10, -5, 12}, {-5, 12, -8, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGapUnit gap = LineGap({0, 5, 10, 5}, {12, 8, 12, 20});
        c.apply(gap);
        ExpectEnds(&gap, c.gap);
        ExpectEnds(gap.Bridge1.get(), c.bridge1);
        ExpectEnds(gap.Bridge2.get(), c.bridge2);
        EXPECT_NEAR(gap.CornerZ, c.bridge1.z2, 1e-12);
        EXPECT_NEAR(gap.CornerX, c.bridge1.x2, 1e-12);
        // The neighbours still meet the gap's ends.
        EXPECT_NEAR(gap.PrevUnit->EndPoint.z, c.gap.z1, 1e-12);
        EXPECT_NEAR(gap.NextUnit->StartPoint.x, c.gap.x2, 1e-12);
    }
}

std::unique_ptr<CComplexUnit> Face(std::initializer_list<Seg> pieces) {
    auto unit = std::make_unique<CComplexUnit>();
    for (const Seg& p : pieces) unit->AddUnit(std::make_unique<CLineUnit>(p.z1, p.x1, p.z2, p.x2));
    unit->UpdateEnds();
    return unit;
}

TEST_F(GapUnitTest, ComplexNeighboursOfferTheirEndPiecesForTheCorner) {
    const auto prev = Face({{0, 0, 0, 5}, {0, 5, 10, 5}});
    const CLineUnit down(12, 8, 12, 20), behind(-2, 8, -2, 20);
    // The last piece leads on to the corner.
    const CGapUnit one(prev.get(), &down);
    EXPECT_EQ(one.GapType, kGapCorner);
    ExpectEnds(one.Bridge1.get(), {10, 5, 12, 5});
    EXPECT_EQ(one.Bridge1->Kind, kUnitLine);
    ExpectEnds(one.Bridge2.get(), {12, 5, 12, 8});
    // Both complex: a pair accepted on both sides gives the corner as well.
    const auto next = Face({{12, 8, 12, 20}, {12, 20, 20, 20}});
    const CGapUnit both(prev.get(), next.get());
    EXPECT_EQ(both.GapType, kGapCorner);
    EXPECT_NEAR(both.CornerZ, 12, 1e-12);
    EXPECT_NEAR(both.CornerX, 5, 1e-12);
    // A corner behind the last piece that lies on no piece: a segment.
    const CGapUnit back(prev.get(), &behind);
    EXPECT_EQ(back.GapType, kGapSegment);
    ExpectEnds(back.Bridge1.get(), {10, 5, -2, 8});
}

// A gap made for typing at once ends up as the plain one does after the same
// typing, also where the plain constructor's corner bridge cut a neighbour
// back; so does a gap made calculated from a segment.
TEST_F(GapUnitTest, AGapTypedAtOnceMatchesThePlainGapTypedAlike) {
    struct Pair {
        const char* name;
        std::shared_ptr<CUnit> prev, next;
    };
    auto line = [](const Seg& s) { return std::make_shared<CLineUnit>(s.z1, s.x1, s.z2, s.x2); };
    const std::shared_ptr<CUnit> face = Face({{0, 0, 0, 5}, {0, 5, 10, 5}});
    const Pair pairs[] = {
        {"corner", line({0, 5, 10, 5}), line({12, 8, 12, 20})},
        {"passing", line({0, 5, 15, 5}), line({12, 8, 12, 20})},
        {"behind", line({0, 5, 10, 5}), line({12, 8, 22, 10})},
        {"overlap", line({0, 5, 10, 5}), line({8, 5, 20, 5})},
        {"meeting", line({0, 5, 10, 5}), line({10, 5, 10, 20})},
        {"line to arc", line({0, 0, 10, 0}), std::make_shared<CArcUnit>(20, 0, 5, 20, 5, 25, 0, 1)},
        // The corner lies on the arc: its continuation runs round the circle
        // over the arc's start, and the plain constructor cuts the arc back.
        {"arc cut back", std::make_shared<CArcUnit>(0, 0, 10, 10, 0, 0, 10, -1), line({7, 8, 7, 20})},
        {"complex", face, line({12, 8, 12, 20})},
        // The corner is the previous line's start: cut back, that line is a
        // point, and the corner found again differs.
        {"line cut to a point", line({0, 5, 10, 5}), line({0, 8, 0, 20})},
    };
    const CLineUnit a(10, 5, 11, 5), b(11, 5, 11, 8);
    const std::vector<std::pair<const char*, void (*)(CGapUnit&, const CUnit&, const CUnit&)>> typings = {
        {"from segment", [](CGapUnit& g, const CUnit&, const CUnit&) { g.CalculateGapFromSegment(false); }},
        {"none", [](CGapUnit& g, const CUnit&, const CUnit&) { g.SetGapType(kGapNone); }},
        {"from axis", [](CGapUnit& g, const CUnit&, const CUnit&) { g.SetGapType(kGapFromAxis); }},
        {"to axis", [](CGapUnit& g, const CUnit&, const CUnit&) { g.SetGapType(kGapToAxis); }},
        {"segment", [](CGapUnit& g, const CUnit&, const CUnit&) { g.SetGapType(kGapSegment); }},
        {"corner", [](CGapUnit& g, const CUnit&, const CUnit&) { g.SetGapType(kGapCorner); }},
        {"bridge", [](CGapUnit& g, const CUnit& x, const CUnit& y) { g.SetBridge(x, y); }},
    };
    bool someCutBack = false;
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const CGapUnit plain(pair.prev.get(), pair.next.get());
        someCutBack = someCutBack || plain.PrevUnit->EndPoint.z != pair.prev->EndPoint.z ||
                      plain.PrevUnit->EndPoint.x != pair.prev->EndPoint.x;
        {
            CGapUnit expected(pair.prev.get(), pair.next.get());
            expected.CalculateGapFromSegment(false);
            const CGapUnit calculated(pair.prev.get(), pair.next.get(), CGapUnit::CalculatedFromSegment{});
            ExpectSameGap(calculated, expected);
        }
        for (const auto& [typing, apply] : typings) {
            SCOPED_TRACE(typing);
            CGapUnit expected(pair.prev.get(), pair.next.get());
            CGapUnit typed(pair.prev.get(), pair.next.get(), CGapUnit::TypedNext{});
            EXPECT_EQ(typed.GapType, expected.GapType);
            apply(expected, a, b);
            apply(typed, a, b);
            ExpectSameGap(typed, expected);
        }
    }
    EXPECT_TRUE(someCutBack);
}

// Neighbours for each way a gap settles: a corner ahead of both, one passed
// or crossed, one behind, overlapping or meeting units, arcs, a complex unit,
// corners that cut a neighbour back (an arc over its start, a line to a
// point) and a gap without a previous unit.
struct NeighbourPair {
    const char* name;
    std::shared_ptr<CUnit> prev, next;
};

std::vector<NeighbourPair> NeighbourPairs() {
    auto line = [](const Seg& s) { return std::make_shared<CLineUnit>(s.z1, s.x1, s.z2, s.x2); };
    return {
        {"corner", line({0, 5, 10, 5}), line({12, 8, 12, 20})},
        {"passing", line({0, 5, 15, 5}), line({12, 8, 12, 20})},
        {"crossing", line({0, 5, 15, 5}), line({12, 2, 12, 20})},
        {"behind", line({0, 5, 10, 5}), line({12, 8, 22, 10})},
        {"overlap", line({0, 5, 10, 5}), line({8, 5, 20, 5})},
        {"meeting", line({0, 5, 10, 5}), line({10, 5, 10, 20})},
        {"line to arc", line({0, 0, 10, 0}), std::make_shared<CArcUnit>(20, 0, 5, 20, 5, 25, 0, 1)},
        {"arc crossing line", std::make_shared<CArcUnit>(0, 0, 10, 10, 0, 0, 10, -1), line({2, 12, 9, 2})},
        {"arc cut back", std::make_shared<CArcUnit>(0, 0, 10, 10, 0, 0, 10, -1), line({7, 8, 7, 20})},
        {"complex", Face({{0, 0, 0, 5}, {0, 5, 10, 5}}), line({12, 8, 12, 20})},
        {"line cut to a point", line({0, 5, 10, 5}), line({0, 8, 0, 20})},
        {"no previous", nullptr, line({12, 8, 12, 20})},
    };
}

// Two units alike to the bit in what a bridge or a neighbour holds.
void ExpectSameUnit(const CUnit* x, const CUnit* y) {
    ASSERT_EQ(x != nullptr, y != nullptr);
    if (!x) return;
    EXPECT_EQ(x->Kind, y->Kind);
    EXPECT_EQ(x->SurfaceName, y->SurfaceName);
    for (const auto& [a, b] : {std::pair{&x->StartPoint, &y->StartPoint}, std::pair{&x->EndPoint, &y->EndPoint},
                               std::pair{&x->CentrePoint, &y->CentrePoint}}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a->x), std::bit_cast<std::uint64_t>(b->x));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a->y), std::bit_cast<std::uint64_t>(b->y));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a->z), std::bit_cast<std::uint64_t>(b->z));
    }
    EXPECT_EQ(x->DirVector, y->DirVector);
    EXPECT_EQ(x->IsRapid, y->IsRapid);
    EXPECT_EQ(x->IsMarked, y->IsMarked);
    EXPECT_EQ(x->SourceUnit, y->SourceUnit);
    if (x->Kind == kUnitArc && y->Kind == kUnitArc) {
        EXPECT_EQ(static_cast<const CArcUnit*>(x)->Radius, static_cast<const CArcUnit*>(y)->Radius);
    }
}

// A gap made from the two bridging pieces a corner left is, to the bit, the
// typed gap given them as its bridge, where the typing cuts a neighbour back
// too; a line piece where the bridge is a line becomes that bridge itself,
// named anew where its ends have moved into another surface.
TEST_F(GapUnitTest, AGapMadeFromItsPiecesMatchesTheTypedGapGivenTheBridge) {
    const std::vector<NeighbourPair> pairs = NeighbourPairs();
    struct Pieces {
        const char* name;
        UnitPtr (*first)();
        UnitPtr (*second)();
    };
    const Pieces pieces[] = {
        {"corner", []() -> UnitPtr { return std::make_unique<CLineUnit>(10, 5, 11, 5); },
         []() -> UnitPtr { return std::make_unique<CLineUnit>(11, 5, 11, 8); }},
        // The first piece's end moved off the axis' parallel: a cone, no longer a cylinder.
        {"moved into a cone",
         []() -> UnitPtr {
             auto piece = std::make_unique<CLineUnit>(10, 5, 11, 5);
             piece->SetEndPoint(11, 6);
             return piece;
         },
         []() -> UnitPtr {
             auto piece = std::make_unique<CLineUnit>(11, 5, 11, 8);
             piece->SetStartPoint(11, 6);
             return piece;
         }},
        {"first without length", []() -> UnitPtr { return std::make_unique<CLineUnit>(10, 5, 10, 5); },
         []() -> UnitPtr { return std::make_unique<CLineUnit>(10, 5, 11, 8); }},
        {"apart", []() -> UnitPtr { return std::make_unique<CLineUnit>(10, 5, 11, 5); },
         []() -> UnitPtr { return std::make_unique<CLineUnit>(11.5, 5, 11, 8); }},
        {"arcs", []() -> UnitPtr { return std::make_unique<CArcUnit>(10, 0, 5, 10, 5, 15, 0, -1); },
         []() -> UnitPtr { return std::make_unique<CArcUnit>(20, 0, 5, 15, 0, 20, 5, 1); }},
    };
    int taken = 0, built = 0, cutBack = 0;
    for (const NeighbourPair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        for (const Pieces& given : pieces) {
            SCOPED_TRACE(given.name);
            CGapUnit expected(pair.prev.get(), pair.next.get(), CGapUnit::TypedNext{});
            expected.SetBridge(*given.first(), *given.second());
            UnitPtr first = given.first();
            const CUnit* firstPiece = first.get();
            const CGapUnit made(pair.prev.get(), pair.next.get(), std::move(first), given.second());
            EXPECT_EQ(made.GapType, expected.GapType);
            EXPECT_EQ(made.SurfaceName, expected.SurfaceName);
            ExpectSameUnit(&made, &expected);
            EXPECT_EQ(made.CornerZ, expected.CornerZ);
            EXPECT_EQ(made.CornerX, expected.CornerX);
            for (const auto& [x, y] :
                 {std::pair{&made.PrevUnit, &expected.PrevUnit}, std::pair{&made.NextUnit, &expected.NextUnit},
                  std::pair{&made.Bridge1, &expected.Bridge1}, std::pair{&made.Bridge2, &expected.Bridge2}})
                ExpectSameUnit(x->get(), y->get());
            (made.Bridge1.get() == firstPiece ? taken : built) += made.Bridge1 ? 1 : 0;
            if (pair.prev && expected.PrevUnit && expected.PrevUnit->EndPoint.z != pair.prev->EndPoint.z) ++cutBack;
        }
    }
    // The table reaches a piece taken over, a bridge built anew and a neighbour cut back.
    EXPECT_GT(taken, 0);
    EXPECT_GT(built, 0);
    EXPECT_GT(cutBack, 0);
}

// A gap made only for its bridges reads the callers' units in place: it
// leaves them as they were, keeps no neighbours and takes no name, but its
// type, ends, corner and bridges are to the bit those of the gap calculated
// from a segment, where the calculation cuts a neighbour back too.
TEST_F(GapUnitTest, AGapMadeForItsBridgesMatchesTheCalculatedGapToTheBit) {
    const std::vector<NeighbourPair> pairs = NeighbourPairs();
    auto same = [](const CUnit* x, const CUnit* y) {
        ASSERT_EQ(x != nullptr, y != nullptr);
        if (!x) return;
        EXPECT_EQ(x->Kind, y->Kind);
        EXPECT_EQ(x->StartPoint.z, y->StartPoint.z);
        EXPECT_EQ(x->StartPoint.x, y->StartPoint.x);
        EXPECT_EQ(x->EndPoint.z, y->EndPoint.z);
        EXPECT_EQ(x->EndPoint.x, y->EndPoint.x);
        EXPECT_EQ(x->CentrePoint.z, y->CentrePoint.z);
        EXPECT_EQ(x->CentrePoint.x, y->CentrePoint.x);
        EXPECT_EQ(x->DirVector, y->DirVector);
    };
    int cutBack = 0, closed = 0;
    for (const NeighbourPair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const std::unique_ptr<CUnit> prevBefore = pair.prev ? pair.prev->Clone() : nullptr;
        const std::unique_ptr<CUnit> nextBefore = pair.next->Clone();
        const CGapUnit expected(pair.prev.get(), pair.next.get(), CGapUnit::CalculatedFromSegment{});
        const CGapUnit bridges(pair.prev.get(), pair.next.get(), CGapUnit::BridgesFromSegment{});
        EXPECT_EQ(bridges.GapType, expected.GapType);
        same(&bridges, &expected);
        EXPECT_EQ(bridges.CornerZ, expected.CornerZ);
        EXPECT_EQ(bridges.CornerX, expected.CornerX);
        same(bridges.Bridge1.get(), expected.Bridge1.get());
        same(bridges.Bridge2.get(), expected.Bridge2.get());
        EXPECT_EQ(bridges.PrevUnit, nullptr);
        EXPECT_EQ(bridges.NextUnit, nullptr);
        EXPECT_TRUE(bridges.SurfaceName.empty());
        if (pair.prev) same(pair.prev.get(), prevBefore.get());
        same(pair.next.get(), nextBefore.get());
        if (expected.PrevUnit && pair.prev &&
            (expected.PrevUnit->EndPoint.z != pair.prev->EndPoint.z ||
             expected.PrevUnit->EndPoint.x != pair.prev->EndPoint.x))
            ++cutBack;
        if (expected.GapType == kGapNone) ++closed;
    }
    // The table reaches both the neighbour cut back and the gap closed at the corner.
    EXPECT_GE(cutBack, 2);
    EXPECT_GE(closed, 1);
}

}  // namespace
}  // namespace zarvento
