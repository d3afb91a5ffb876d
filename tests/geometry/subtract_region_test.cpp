// Region subtraction: the arrangement cases, the paths that apply nothing,
// and the area balance on random stocks and figures against a polygon clipper.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "contour_fixtures.h"
#include "geometry/arc_unit.h"
#include "geometry/exception.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "geometry/scoped_eps.h"
#include "geometry/simulation_hook.h"
#include "geometry/subtract_region.h"
#include "host_fault_sweep.h"
#include "platform/core/host_faults.h"
#include "platform/core/numbers.h"
#include "platform/core/scope_guard.h"
#include "platform/drawings/document_2d.h"
#include "region_shapes.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::MakeContour;

class SubtractRegionTest : public test::CleanStateTest {};

// A 40 x 20 bar with its axis along x = 0.
constexpr std::string_view kBar =
    "LineSeg( 0,0, 40,0, 1 );\n"
    "LineSeg( 40,0, 40,-20, 1 );\n"
    "LineSeg( 40,-20, 0,-20, 1 );\n"
    "LineSeg( 0,-20, 0,0, 1 );\n";

struct Result {
    int crossings = 0;
    RemovedUnitList removed{100};
    AddedUnitList added{100};
};

Result Subtract(Contour& stock, Contour& cutter, double z, double x) {
    Result r;
    r.crossings = SubtractRegion(stock, cutter, z, x, r.removed, r.added, 0, 0);
    return r;
}

std::vector<const CUnit*> Units(const Contour& c) {
    std::vector<const CUnit*> units;
    for (int k = 0; k < c.Count(); ++k) units.push_back(c.GetUnit(k));
    return units;
}

// Orientation, rapid marks and the units' identities: what "unchanged" means.
struct Snapshot {
    explicit Snapshot(const Contour& c) : text(ContourScriptText(c)), units(Units(c)) {
        for (const CUnit* u : units) rapid.push_back(u->IsRapid);
    }
    bool operator==(const Snapshot&) const = default;
    std::string text;
    std::vector<const CUnit*> units;
    std::vector<bool> rapid;
};

TEST_F(SubtractRegionTest, CornerNotchLeavesTheChainedLShape) {
    auto stock = MakeContour(kBar);
    auto cutter = MakeContour(
        "LineSeg( 30,-25, 50,-25, 1 );\nLineSeg( 50,-25, 50,-10, 1 );\n"
        "LineSeg( 50,-10, 30,-10, 1 );\nLineSeg( 30,-10, 30,-25, 1 );\n");
    const std::vector<const CUnit*> before = Units(*stock);
    Result r = Subtract(*stock, *cutter, 10, -5);
    EXPECT_EQ(r.crossings, 2);
    EXPECT_EQ(ContourScriptText(*stock),
              "LineSeg( 0,0, 40,0, 1 );\n"
              "LineSeg( 40,0, 40,-10, 1 );\n"
              "LineSeg( 40,-10, 30,-10, 1 );\n"
              "LineSeg( 30,-10, 30,-20, 1 );\n"
              "LineSeg( 30,-20, 0,-20, 1 );\n"
              "LineSeg( 0,-20, 0,0, 1 );\n");
    EXPECT_TRUE(stock->IsClosed());
    // The split edges leave; their kept pieces and the notch's inner edges
    // come in as clones, in walk order; the untouched edges keep their identity.
    ASSERT_EQ(r.removed.Count(), 2u);
    EXPECT_EQ(r.removed[0], before[1]);
    EXPECT_EQ(r.removed[1], before[2]);
    ASSERT_EQ(r.added.Count(), 4u);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(r.added[k], stock->GetUnit(static_cast<int>(k) + 1));
    EXPECT_EQ(stock->GetUnit(0), before[0]);
    EXPECT_EQ(stock->GetUnit(5), before[3]);
    EXPECT_EQ(EPS, kDefaultEps);
}

TEST_F(SubtractRegionTest, DoubledEdgesAndJunctions) {
    struct Case {
        const char* what;
        std::string_view cutter;
        double z, x;
        std::string_view expected;  // the chain starts at the first stock unit kept whole
    };
    const Case cases[] = {
        {"the notch's top edge lies on the bar's: the doubled pieces are one, and the cut edge leaves",
         "LineSeg( 10,0, 10,-5, 1 );\nLineSeg( 10,-5, 20,-5, 1 );\n"
         "LineSeg( 20,-5, 20,0, 1 );\nLineSeg( 20,0, 10,0, 1 );\n",
         5, -10,
         "LineSeg( 40,0, 40,-20, 1 );\nLineSeg( 40,-20, 0,-20, 1 );\nLineSeg( 0,-20, 0,0, 1 );\n"
         "LineSeg( 0,0, 10,0, 1 );\nLineSeg( 10,0, 10,-5, 1 );\nLineSeg( 10,-5, 20,-5, 1 );\n"
         "LineSeg( 20,-5, 20,0, 1 );\nLineSeg( 20,0, 40,0, 1 );\n"},
        {"a diamond about the corner: four units meet at (35, 0), and the walk turns down its inner edge",
         "LineSeg( 40,5, 35,0, 1 );\nLineSeg( 35,0, 40,-5, 1 );\n"
         "LineSeg( 40,-5, 45,0, 1 );\nLineSeg( 45,0, 40,5, 1 );\n",
         10, -10,
         "LineSeg( 40,-20, 0,-20, 1 );\nLineSeg( 0,-20, 0,0, 1 );\nLineSeg( 0,0, 35,0, 1 );\n"
         "LineSeg( 35,0, 40,-5, 1 );\nLineSeg( 40,-5, 40,-20, 1 );\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stock = MakeContour(kBar);
        auto cutter = MakeContour(c.cutter);
        Result r = Subtract(*stock, *cutter, c.z, c.x);
        EXPECT_EQ(r.crossings, 2);
        EXPECT_EQ(ContourScriptText(*stock), c.expected);
    }
}

// A bar with a vertex on its top edge at z = `stockVertex`, and a notch
// whose left edge stands at z = `notchZ`.
std::pair<std::unique_ptr<Contour>, std::unique_ptr<Contour>> NotchedBar(const std::string& stockVertex,
                                                                         const std::string& notchZ) {
    return {MakeContour("LineSeg( 0,0, " + stockVertex + ",0, 1 );\nLineSeg( " + stockVertex +
                        ",0, 40,0, 1 );\nLineSeg( 40,0, 40,-20, 1 );\n"
                        "LineSeg( 40,-20, 0,-20, 1 );\nLineSeg( 0,-20, 0,0, 1 );\n"),
            MakeContour("LineSeg( " + notchZ + ",5, " + notchZ + ",-5, 1 );\nLineSeg( " + notchZ +
                        ",-5, 15,-5, 1 );\nLineSeg( 15,-5, 15,5, 1 );\nLineSeg( 15,5, " + notchZ + ",5, 1 );\n")};
}

TEST_F(SubtractRegionTest, CloseVerticesMergeToTheSmallerValue) {
    // A bar vertex and the crossing of the notch's edge lie 1e-7 apart; both
    // orders end with the notch edge cut at z = 5.0 exactly.
    struct Case {
        const char* stockVertex;
        const char* notchZ;
    };
    for (const Case c : {Case{"5.0000001", "5"}, Case{"5", "5.0000001"}}) {
        SCOPED_TRACE(c.stockVertex);
        auto [stock, cutter] = NotchedBar(c.stockVertex, c.notchZ);
        Result r = Subtract(*stock, *cutter, 20, -15);
        ASSERT_EQ(r.crossings, 2);
        bool found = false;
        for (const CUnit* u : r.added)
            if (u->StartPoint.x == 0.0 && u->EndPoint.x == -5.0) {
                EXPECT_EQ(u->StartPoint.z, 5.0);
                found = true;
            }
        EXPECT_TRUE(found);
        EXPECT_TRUE(stock->IsClosed());
        EXPECT_NEAR(test::ContourArea(*stock), -750.0, 1e-5);
    }
}

// The same notch with the two close vertices on either side of a border of
// the point grid's cells (multiples of 4 EPS): they still make one vertex,
// at the value of smaller magnitude.
TEST_F(SubtractRegionTest, CloseVerticesAcrossACellBorderMerge) {
    struct Case {
        const char* stockVertex;
        const char* notchZ;
        double merged;
    };
    for (const Case c : {Case{"4.9999995", "5.0000004", 4.9999995}, Case{"5.0000004", "4.9999995", 4.9999995},
                         Case{"5.0000044", "5.0000035", 5.0000035}}) {
        SCOPED_TRACE(c.stockVertex);
        auto [stock, cutter] = NotchedBar(c.stockVertex, c.notchZ);
        Result r = Subtract(*stock, *cutter, 20, -15);
        ASSERT_EQ(r.crossings, 2);
        int found = 0;
        for (const CUnit* u : r.added)
            if (u->StartPoint.x == 0.0 && u->EndPoint.x == -5.0) {
                EXPECT_DOUBLE_EQ(u->StartPoint.z, c.merged);
                ++found;
            }
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(stock->IsClosed());
        EXPECT_NEAR(test::ContourArea(*stock), -750.0, 1e-4);
    }
}

TEST_F(SubtractRegionTest, HiddenNearestVertexIsSkipped) {
    // The figure's tip (30, 0.6) is nearest to the reference point but lies
    // behind the bar's top edge; starting there would walk round the figure.
    auto stock = MakeContour(kBar);
    auto cutter =
        MakeContour("LineSeg( 30,0.6, 10,-5, 1 );\nLineSeg( 10,-5, 10,5, 1 );\nLineSeg( 10,5, 30,0.6, 1 );\n");
    Result r = Subtract(*stock, *cutter, 30, -0.5);
    EXPECT_EQ(r.crossings, 2);
    EXPECT_TRUE(stock->IsClosed());
    const double cut = 0.5 * (30.0 - 20.0 * 0.6 / 5.6 - 10.0) * 5.0;
    EXPECT_NEAR(std::fabs(test::ContourArea(*stock)), 800.0 - cut, 1e-9);
}

TEST_F(SubtractRegionTest, TinyJunctionIsResolvedAtTheFineTolerance) {
    // The notch's edge passes 5e-6 from the bar's corner: the sliver between
    // stays, and the test circle there is smaller than the fine-radius limit.
    auto stock = MakeContour(kBar);
    auto cutter = MakeContour(
        "LineSeg( 0.000005,-30, 10,-30, 1 );\nLineSeg( 10,-30, 10,-10, 1 );\n"
        "LineSeg( 10,-10, 0.000005,-10, 1 );\nLineSeg( 0.000005,-10, 0.000005,-30, 1 );\n");
    Result r = Subtract(*stock, *cutter, 20, -5);
    EXPECT_EQ(r.crossings, 2);
    EXPECT_TRUE(stock->IsClosed());
    EXPECT_EQ(stock->Count(), 8);
    EXPECT_NEAR(std::fabs(test::ContourArea(*stock)), 800.0 - (10.0 - 0.000005) * 10.0, 1e-9);
    EXPECT_EQ(EPS, kDefaultEps);
}

// Units from (kind, start, end, centre) rows as a run leaves them: lines and
// arcs, an arc the shorter way round its centre.
std::unique_ptr<Contour> Chain(const std::vector<std::array<double, 7>>& rows) {
    auto contour = std::make_unique<Contour>();
    for (const auto& [arc, z1, x1, z2, x2, zc, xc] : rows) {
        if (arc == 0.0) {
            contour->AddUnit(std::make_unique<CLineUnit>(z1, x1, z2, x2));
            continue;
        }
        for (const int sense : {1, -1}) {
            auto unit = std::make_unique<CArcUnit>(zc, xc, std::hypot(z1 - zc, x1 - xc), z1, x1, z2, x2, sense);
            if (unit->GetSweep() > PI) continue;
            contour->AddUnit(std::move(unit));
            break;
        }
    }
    return contour;
}

// A roughing tool's sweep over the corner of a bar's chamfer, where the
// passes before left units a millionth of a millimetre long: a walk among
// them can close round a sliver instead of the face that holds the
// reference point. The stock is then left as it was, one closed outline
// round the point, not cut down to the sliver.
TEST_F(SubtractRegionTest, AWalkClosingRoundASliverLeavesTheStock) {
    const auto stock = Chain({
        {0, 0.23847763109370135, -20.3, 0.23847757227017197, -21, 0, 0},
        {0, 0.23847757227017197, -21, -31.5, -21, 0, 0},
        {0, -31.5, -21, -31.5, -5, 0, 0},
        {0, -31.5, -5, 0.49999981162858376, -5, 0, 0},
        {0, 0.49999981162858376, -5, 0.49999999999470179, -5.3000630457259916, 0, 0},
        {0, 0.49999999999470179, -5.3000630457259916, 0.49999900000000075, -18.700000000000003, 0, 0},
        {0, 0.49999900000000075, -18.700000000000003, 0.49999999999921141, -19.707105986831852, 0, 0},
        {0, 0.49999999999921141, -19.707105986831852, 0.49999999858202104, -19.707108631088229, 0, 0},
        {1, 0.49999999858202104, -19.707108631088229, 0.48656062773205111, -19.720875202958911, 1.0656885829377645,
         -20.27279536412431},
        {1, 0.48656062773205111, -19.720875202958911, 0.23847763109370135, -20.3, 1.0384807890822279,
         -20.300003157988527},
    });
    const auto cutter = Chain({
        {0, -0.52720879386421504, -32.965685424949235, 12.172792206135785, -32.965685424949235, 0, 0},
        {0, 12.172792206135785, -32.965685424949235, 12.172792206135785, -20.265685424949236, 0, 0},
        {0, 12.172792206135785, -20.265685424949236, 0.27279220613578392, -20.265685424949236, 0, 0},
        {1, 0.27279220613578392, -20.265685424949236, -0.29289229386443638, -20.500000924949017, 0.2727953641243106,
         -21.065688582937764},
        {1, -0.29289229386443638, -20.500000924949017, -0.52720779386421579, -21.065685424949237, 0.2727953641243106,
         -21.065688582937764},
        {0, -0.52720779386421579, -21.065685424949237, -0.52720879386421504, -32.965685424949235, 0, 0},
        {0, 0.26568442494923883, -32.172792206135782, -0.52720879386421504, -32.965685424949235, 0, 0},
        {0, 12.965685424949239, -32.172792206135782, 12.172792206135785, -32.965685424949235, 0, 0},
        {0, 12.965685424949239, -19.472792206135782, 12.172792206135785, -20.265685424949236, 0, 0},
        {0, 0.50000092494901693, -19.707107706135563, -0.29289229386443694, -20.500000924949017, 0, 0},
        {0, 1.631376240926512, -20.838483022113056, 0.83848302211305814, -21.63137624092651, 0, 0},
        {0, 0.26568542494923808, -20.272792206135783, -0.52720779386421579, -21.065685424949237, 0, 0},
    });
    const double z = -6.4858490566, x = -13.2641509434;
    ASSERT_TRUE(stock->IsClosed());
    ASSERT_TRUE(stock->IsPointInside(z, x));
    Subtract(*stock, *cutter, z, x);
    EXPECT_TRUE(stock->IsClosed()) << ContourScriptText(*stock);
    EXPECT_TRUE(stock->IsPointInside(z, x)) << ContourScriptText(*stock);
}

TEST_F(SubtractRegionTest, FigureThatMissesOrTouchesChangesNothing) {
    for (std::string_view figure : {
             // apart from the bar
             std::string_view("LineSeg( 50,0, 60,0, 1 );\nLineSeg( 60,0, 60,-10, 1 );\nLineSeg( 60,-10, 50,0, 1 );\n"),
             // touching its corner in one point
             std::string_view("LineSeg( 40,0, 50,5, 1 );\nLineSeg( 50,5, 50,0, 1 );\nLineSeg( 50,0, 40,0.0, 1 );\n"
                              "LineSeg( 40,0, 40,0, 1 );\n"),
         }) {
        auto stock = MakeContour(kBar);
        auto cutter = MakeContour(figure);
        const Snapshot before(*stock);
        Result r = Subtract(*stock, *cutter, 10, -10);
        EXPECT_EQ(r.crossings, 0);
        EXPECT_EQ(Snapshot(*stock), before);
        EXPECT_EQ(r.removed.Count() + r.added.Count(), 0u);
        EXPECT_EQ(cutter->GetNonZeroUnitCount(), cutter->Count()) << "zero-length units leave the cutter";
    }
}

// An open chain whose units point both ways: any walk along it reverses some
// of them and then finds no way on at a free end.
constexpr std::string_view kOpenZigzag =
    "LineSeg( 0,0, 20,0, 1 );\n"
    "LineSeg( 40,0, 20,0, 1 );\n"
    "LineSeg( 40,0, 40,-20, 1 );\n"
    "LineSeg( 20,-20, 40,-20, 1 );\n";

TEST_F(SubtractRegionTest, WalkWithoutWayOnRestoresEveryUnit) {
    auto stock = MakeContour(kOpenZigzag);
    for (int k = 0; k < stock->Count(); ++k) stock->GetUnit(k)->IsRapid = true;
    auto cutter = test::SweptNose(30, -10, 50, -10, 3);
    const Snapshot stockBefore(*stock), cutterBefore(*cutter);
    Result r = Subtract(*stock, *cutter, 10, -10);
    EXPECT_EQ(r.crossings, 0);
    EXPECT_EQ(Snapshot(*stock), stockBefore);
    EXPECT_EQ(Snapshot(*cutter), cutterBefore);
    EXPECT_EQ(r.removed.Count() + r.added.Count(), 0u);
}

// A notch through the bar's top edge with a trace hanging from its floor
// towards the reference point, as a tool's sweep leaves when it starts inside
// the stock: the trace's open end is the nearest vertex, so the walk sets out
// along it, goes round the bar and comes back to the trace's other end, where
// the trace turned round is the first unit again. That is no closed outline
// (it would end 3 mm from where it began): the stock is left as it was, on
// the near-cutter way (a bar of 40 units) and on the whole-stock way.
TEST_F(SubtractRegionTest, AWalkRunningBackAlongAnOpenTraceLeavesTheStock) {
    std::string longBar = "LineSeg( 0,0, 40,0, 1 );\nLineSeg( 40,0, 40,-20, 1 );\n";
    for (int k = 0; k < 38; ++k)
        longBar += "LineSeg( " + std::to_string(40 - k) + ",-20, " + std::to_string(39 - k) + ",-20, 1 );\n";
    longBar += "LineSeg( 2,-20, 0,-20, 1 );\nLineSeg( 0,-20, 0,0, 1 );\n";
    for (const bool wholeStock : {false, true}) {
        SCOPED_TRACE(wholeStock ? "whole stock" : "near the cutter");
        SetWholeStockSubtraction(wholeStock);
        const ScopeGuard back([] { SetWholeStockSubtraction(false); });
        auto stock = MakeContour(longBar);
        ASSERT_EQ(stock->Count(), 42);
        auto cutter = MakeContour(
            "LineSeg( 18,-4, 22,-4, 1 );\nLineSeg( 22,-4, 22,5, 1 );\nLineSeg( 22,5, 18,5, 1 );\n"
            "LineSeg( 18,5, 18,-4, 1 );\nLineSeg( 20,-7, 20,-4, 1 );\n");
        const Snapshot before(*stock);
        Result r = Subtract(*stock, *cutter, 20, -10);
        EXPECT_EQ(r.crossings, 0);
        EXPECT_EQ(Snapshot(*stock), before) << ContourScriptText(*stock);
        EXPECT_EQ(r.removed.Count() + r.added.Count(), 0u);
    }
}

TEST_F(SubtractRegionTest, UnitsSharingBothEndsAreToldApartAtTheTurn) {
    // A figure of a near-full arc with a short chord, whose ends lie on the
    // bar's top edge: the arc and the edge's piece between its ends leave a
    // vertex for the same far end. A test circle through that end met both
    // there and could not order them: the walk took the arc it arrived by and
    // cut nothing. The circle of half the shortest chord parts them, and the
    // bar loses the disc below its edge.
    auto stock = MakeContour(kBar);
    auto cutter = MakeContour(
        "ArcByPoint( 20,-4, 5, 17,0, 23,0, 1, 1 );\nLineSeg( 23,0, 20,8, 1 );\nLineSeg( 20,8, 17,0, 1 );\n");
    Result result = Subtract(*stock, *cutter, 5, -10);
    EXPECT_GE(result.crossings, 2);
    const double cap = 25 * std::acos(0.8) - 4 * 3;  // of the circle above the edge
    EXPECT_NEAR(std::fabs(test::ContourArea(*stock)), 800.0 - (25 * PI - cap), 1e-9);
    EXPECT_TRUE(stock->IsClosed());
    EXPECT_EQ(EPS, kDefaultEps);
}

TEST_F(SubtractRegionTest, TwoArcsThroughTheSameEndsBoundALens) {
    // The trace of a tool's vertex (about (9, 0)) and the tool's nose at the
    // end of the move (about (10, -1)) run between the same two points, and
    // the figure's lines close the nose's side. The covered-unit pass took
    // the later arc for covering the earlier, dropped the trace, and the lens
    // between the two stayed with the bar.
    auto stock = MakeContour(kBar);
    auto cutter = MakeContour(
        "ArcByPoint( 9,0, 1, 10,0, 9,-1, -1, 1 );\nArcByPoint( 10,-1, 1, 10,0, 9,-1, 1, 1 );\n"
        "LineSeg( 9,-1, 9,5, 1 );\nLineSeg( 9,5, 10,5, 1 );\nLineSeg( 10,5, 10,0, 1 );\n");
    Result result = Subtract(*stock, *cutter, 30, -10);
    EXPECT_GE(result.crossings, 2);
    // Removed: the quarter disc the trace bounds, lens included.
    EXPECT_NEAR(std::fabs(test::ContourArea(*stock)), 800.0 - PI / 4, 1e-9);
}

TEST_F(SubtractRegionTest, NoVisibleVertexThrowsAndChangesNothing) {
    auto stock = MakeContour(kBar);
    auto cutter = MakeContour(
        "LineSeg( 30,-25, 50,-25, 1 );\nLineSeg( 50,-25, 50,-10, 1 );\nLineSeg( 50,-10, 50,-10, 1 );\n"
        "LineSeg( 50,-10, 30,-10, 1 );\nLineSeg( 30,-10, 30,-25, 1 );\n");
    const Snapshot before(*stock);
    RemovedUnitList removed(100);
    AddedUnitList added(100);
    try {
        SubtractRegion(*stock, *cutter, 2e10, 0, removed, added, 0, 0);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Не найдена ближайшая точка");
    }
    EXPECT_EQ(Snapshot(*stock), before);
    EXPECT_EQ(cutter->Count(), 4) << "the zero-length unit is gone all the same";
    EXPECT_EQ(EPS, kDefaultEps);
}

TEST_F(SubtractRegionTest, HostFailureMidWalkRestoresStockAndTolerance) {
    // With the diagnostic drawing on, a host failure at the k-th drawing call
    // throws out of the middle of the walk, after it has reversed units of
    // the (reversed) bar. Every such throw leaves the stock as it was.
    SetRegionDiagnosticRun(true);
    std::unique_ptr<Contour> stock, cutter;
    std::optional<Snapshot> before;
    RemovedUnitList removed(100);
    AddedUnitList added(100);
    int pieces = 0;
    const test::FaultSweepOptions fresh{[&] {
        stock = MakeContour(kBar);
        stock->Reverse();
        cutter = MakeContour(
            "LineSeg( 30,-25, 50,-25, 1 );\nLineSeg( 50,-25, 50,-10, 1 );\n"
            "LineSeg( 50,-10, 30,-10, 1 );\nLineSeg( 30,-10, 30,-25, 1 );\n");
        before.emplace(*stock);
        removed.RemoveAll();
        added.RemoveAll();
        pieces = 0;
    }};
    const int throws = test::FailEachCallInTurn(
        "Document2D.LineSeg", E_POINTER_,
        [&] { pieces = SubtractRegion(*stock, *cutter, 10, -5, removed, added, 3, 5); },
        [&](const test::FaultRun& run) {
            if (run.reached) {
                EXPECT_TRUE(run.thrown.has_value()) << "raised";
                EXPECT_EQ(Snapshot(*stock), *before);
                EXPECT_EQ(removed.Count() + added.Count(), 0u);
            } else {
                EXPECT_EQ(pieces, 2);
                EXPECT_EQ(stock->Count(), 6);
            }
            EXPECT_EQ(EPS, kDefaultEps);
        },
        fresh);
    // The arrangement's units, the first walk unit and each single step.
    EXPECT_GT(throws, 12);
}

TEST_F(SubtractRegionTest, ScopedEpsRestoresOnThrow) {
    try {
        ScopedEps fine(1.5e-7);
        EXPECT_EQ(EPS, 1.5e-7);
        throw Exception("x");
    } catch (const Exception&) {
    }
    EXPECT_EQ(EPS, kDefaultEps);
}

TEST_F(SubtractRegionTest, DiagnosticDrawingOnlyOnTheChosenStep) {
    auto draw = [](int stepIndex, int stepCount) {
        auto stock = MakeContour(kBar);
        auto cutter = test::SweptNose(40, -10, 40, -10, 4);
        const std::size_t before = ActiveDocument2D().Objects().size();
        RemovedUnitList removed(100);
        AddedUnitList added(100);
        EXPECT_EQ(SubtractRegion(*stock, *cutter, 10, -10, removed, added, stepIndex, stepCount), 2);
        return ActiveDocument2D().Objects().size() - before;
    };
    EXPECT_EQ(draw(3, 5), 0u);
    // The diagnostic run is the simulation's check mode.
    SimulationCheckMode = true;
    EXPECT_TRUE(RegionDiagnosticRun());
    EXPECT_EQ(draw(2, 5), 0u);
    EXPECT_TRUE(ActiveDocument2D().ViewRefreshes().empty());
    EXPECT_GT(draw(3, 5), 5u);
    // The arrangement is followed by the host's view call.
    EXPECT_EQ(ActiveDocument2D().ViewRefreshes(), std::vector<int>{2});
}

// ---------------------------------------------------------------- properties

// A random turned profile: the axis, a face, a stepped and chamfered outline
// at X < 0, the other face.
std::unique_ptr<Contour> RandomStock(std::mt19937& rng) {
    std::uniform_real_distribution<double> radius(5.0, 20.0), width(3.0, 12.0), coin(0.0, 1.0);
    auto stock = std::make_unique<Contour>();
    const int steps = 1 + static_cast<int>(rng() % 5);
    double z = 0.0, x = -radius(rng);
    stock->AddUnit(std::make_unique<CLineUnit>(0, 0, 0, x));
    for (int k = 0; k < steps; ++k) {
        const double z2 = z + width(rng);
        const double x2 = k + 1 < steps ? -radius(rng) : x;
        if (coin(rng) < 0.5) {
            stock->AddUnit(std::make_unique<CLineUnit>(z, x, z2, x));
            if (x2 != x) stock->AddUnit(std::make_unique<CLineUnit>(z2, x, z2, x2));
        } else {
            stock->AddUnit(std::make_unique<CLineUnit>(z, x, z2, x2));
        }
        z = z2;
        x = x2;
    }
    stock->AddUnit(std::make_unique<CLineUnit>(z, x, z, 0));
    stock->AddUnit(std::make_unique<CLineUnit>(z, 0, 0, 0));
    return stock;
}

std::unique_ptr<Contour> RandomFigure(std::mt19937& rng, const BoundBox& box) {
    std::uniform_real_distribution<double> pz(box.zmin - 5, box.zmax + 5), px(box.xmin - 5, box.xmax + 5), r(0.5, 6.0),
        coin(0.0, 1.0);
    if (coin(rng) < 0.7) return test::SweptNose(pz(rng), px(rng), pz(rng), px(rng), r(rng));
    // A random triangle, counter-clockwise or not.
    const double z1 = pz(rng), x1 = px(rng), z2 = pz(rng), x2 = px(rng), z3 = pz(rng), x3 = px(rng);
    auto figure = std::make_unique<Contour>();
    figure->AddUnit(std::make_unique<CLineUnit>(z1, x1, z2, x2));
    figure->AddUnit(std::make_unique<CLineUnit>(z2, x2, z3, x3));
    figure->AddUnit(std::make_unique<CLineUnit>(z3, x3, z1, x1));
    return figure;
}

// A point inside the stock and outside the figure, clear of both outlines.
bool PickReference(std::mt19937& rng, const Contour& stock, const Contour& figure, double& z, double& x) {
    const BoundBox box = stock.GetBoundBox();
    std::uniform_real_distribution<double> pz(box.zmin, box.zmax), px(box.xmin, box.xmax);
    const ClipperLib::Path stockPath = test::Flatten(stock, 1e-4), figurePath = test::Flatten(figure, 1e-4);
    for (int attempt = 0; attempt < 200; ++attempt) {
        z = pz(rng);
        x = px(rng);
        const ClipperLib::IntPoint p = test::ToClipper(z, x);
        if (ClipperLib::PointInPolygon(p, stockPath) != 1 || ClipperLib::PointInPolygon(p, figurePath) != 0) continue;
        if (stock.IsPointInside(z, x) && !figure.IsPointInside(z, x) && !figure.IsPointOnContour(z, x)) return true;
    }
    return false;
}

TEST_F(SubtractRegionTest, AreaMatchesThePolygonClipper) {
    constexpr double kChord = 1e-4;
    int applied = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        auto stock = RandomStock(rng);
        // Several figures one after the other, so that later stocks carry arcs.
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            auto figure = RandomFigure(rng, stock->GetBoundBox());
            double z = 0, x = 0;
            if (!PickReference(rng, *stock, *figure, z, x)) continue;
            const ClipperLib::Path stockPath = test::Flatten(*stock, kChord);
            const ClipperLib::Path figurePath = test::Flatten(*figure, kChord);
            const double arcs = test::ArcLength(*stock) + test::ArcLength(*figure);
            const Snapshot before(*stock);
            const double areaBefore = std::fabs(test::ContourArea(*stock));
            Result r = Subtract(*stock, *figure, z, x);
            ASSERT_EQ(EPS, kDefaultEps);
            if (r.crossings < 2) {
                EXPECT_EQ(Snapshot(*stock), before);
                continue;
            }
            ++applied;
            ASSERT_TRUE(stock->IsClosed()) << ContourScriptText(*stock);
            const double expected = test::ClipperFaceArea(stockPath, figurePath, z, x);
            const double area = std::fabs(test::ContourArea(*stock));
            EXPECT_NEAR(area, expected, kChord * arcs + 1e-5 * (1.0 + areaBefore / 100.0))
                << ContourScriptText(*stock) << "figure:\n"
                << ContourScriptText(*figure) << "ref " << z << " " << x;
            EXPECT_LE(area, areaBefore + 1e-9);
            for (int k = 0; k < stock->Count(); ++k) EXPECT_FALSE(stock->GetUnit(k)->IsZeroLength());
        }
    }
    EXPECT_GT(applied, 100);
}

// Where each listed unit stood in the stock: the removed ones before the
// step, the added ones after it.
std::vector<int> Slots(const std::vector<const CUnit*>& stock, const std::vector<const CUnit*>& listed) {
    std::vector<int> slots;
    for (const CUnit* u : listed)
        slots.push_back(static_cast<int>(std::find(stock.begin(), stock.end(), u) - stock.begin()));
    return slots;
}

// Two subtractions that gave the same: crossings, stock, rapid marks, and the
// removed and added units at the same slots of their own stocks (the removed
// ones of each stock as it was before).
void AssertSameSubtraction(const Result& a, const Contour& stockA, const std::vector<const CUnit*>& beforeA,
                           const Result& b, const Contour& stockB, const std::vector<const CUnit*>& beforeB) {
    ASSERT_EQ(a.crossings, b.crossings);
    ASSERT_EQ(ContourScriptText(stockA), ContourScriptText(stockB));
    ASSERT_EQ(Snapshot(stockA).rapid, Snapshot(stockB).rapid);
    const std::vector<const CUnit*> removedA(a.removed.begin(), a.removed.end()),
        removedB(b.removed.begin(), b.removed.end());
    ASSERT_EQ(Slots(beforeA, removedA), Slots(beforeB, removedB));
    const std::vector<const CUnit*> addedA(a.added.begin(), a.added.end()), addedB(b.added.begin(), b.added.end());
    ASSERT_EQ(Slots(Units(stockA), addedA), Slots(Units(stockB), addedB));
}

// Long tool paths take small bites out of a growing stock: each step looks
// only at the stock near the cutter. It must give exactly what the whole
// stock's arrangement gives: the same units in the same order and direction,
// the same removed and added units. Now and then a figure cuts far off, or
// cuts a piece away, so that runs of the stock are dropped or kept whole.
TEST_F(SubtractRegionTest, NearCutterStepsMatchTheWholeStock) {
    constexpr double kRefZ = 20.0, kRefX = -1.0;
    int applied = 0, longStocks = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        auto near = MakeContour(kBar);
        auto whole = MakeContour(kBar);
        // A roughing path: passes towards the chuck at random depths, each
        // with a facing move and a retract, as tool positions a random
        // distance apart.
        std::vector<std::pair<double, double>> corners;
        double depth = -20.5;
        for (int pass = 0; pass < 6; ++pass) {
            depth += 0.5 + 2.0 * unit(rng);
            const double end = 5.0 + 30.0 * unit(rng);
            corners.push_back({42.0, depth});
            corners.push_back({end, depth});
            corners.push_back({end - 1.0 * unit(rng), depth - 2.0 * unit(rng)});
            corners.push_back({42.0, -22.0});
        }
        std::vector<std::pair<double, double>> path{corners.front()};
        for (std::size_t k = 1; k < corners.size(); ++k) {
            const auto [z1, x1] = corners[k - 1];
            const auto [z2, x2] = corners[k];
            const int n = 1 + static_cast<int>(std::hypot(z2 - z1, x2 - x1) / (0.05 + 0.6 * unit(rng)));
            for (int i = 1; i <= n; ++i) path.push_back({z1 + (z2 - z1) * i / n, x1 + (x2 - x1) * i / n});
        }
        for (std::size_t k = 1; k < path.size(); ++k) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(k));
            std::unique_ptr<Contour> figure;
            if (unit(rng) < 0.03) {
                // Anywhere clear of the reference point.
                const double z = 40.0 * unit(rng), x = -20.0 + 14.0 * unit(rng);
                figure = test::SweptNose(z, x, z + 10.0 * unit(rng) - 5.0, x - 4.0 * unit(rng), 0.5 + 2.0 * unit(rng));
            } else {
                figure = test::SweptNose(path[k - 1].first, path[k - 1].second, path[k].first, path[k].second, 0.8);
            }
            auto figureCopy = figure->Clone();
            const std::vector<const CUnit*> nearBefore = Units(*near), wholeBefore = Units(*whole);
            const Result a = Subtract(*near, *figure, kRefZ, kRefX);
            const Result b = [&] {
                SetWholeStockSubtraction(true);
                const ScopeGuard back([] { SetWholeStockSubtraction(false); });
                return Subtract(*whole, *figureCopy, kRefZ, kRefX);
            }();
            ASSERT_NO_FATAL_FAILURE(AssertSameSubtraction(a, *near, nearBefore, b, *whole, wholeBefore));
            // The kept units are the very units of the stock before.
            for (int i = 0; i < near->Count(); ++i) {
                const auto at = std::find(nearBefore.begin(), nearBefore.end(), near->GetUnit(i)) - nearBefore.begin();
                const auto atWhole =
                    std::find(wholeBefore.begin(), wholeBefore.end(), whole->GetUnit(i)) - wholeBefore.begin();
                ASSERT_EQ(at, atWhole) << "unit " << i;
            }
            if (a.crossings >= 2) ++applied;
            if (near->Count() > 64) ++longStocks;
        }
    }
    EXPECT_GT(applied, 500);
    EXPECT_GT(longStocks, 500);
}

// A cutter the caller gives up hands its units over to the stock instead of
// copies: the stock, its units' directions and marks, the removed and the
// added lists are those of a kept cutter, on both the near-cutter and the
// whole-stock way. The added units are the cutter's own, except a unit whose
// copy would drop its drawn state (a face colour here), which is still copied.
TEST_F(SubtractRegionTest, GivenUpCutterHandsItsUnitsOver) {
    constexpr double kRefZ = 20.0, kRefX = -1.0;
    for (const bool wholeStock : {false, true}) {
        SetWholeStockSubtraction(wholeStock);
        const ScopeGuard back([] { SetWholeStockSubtraction(false); });
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        auto kept = MakeContour(kBar);
        auto given = MakeContour(kBar);
        // Two passes towards the chuck, as nose positions.
        std::vector<std::pair<double, double>> path;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i <= 60; ++i)
                path.push_back({42.0 - 0.5 * i - 0.2 * unit(rng), -19.0 + 1.5 * pass - 0.3 * unit(rng)});
        int applied = 0, handedOver = 0, drawnCopied = 0;
        for (std::size_t k = 1; k < path.size(); ++k) {
            SCOPED_TRACE("whole " + std::to_string(wholeStock) + " step " + std::to_string(k));
            auto figure = test::SweptNose(path[k - 1].first, path[k - 1].second, path[k].first, path[k].second, 0.8);
            auto keptFigure = figure->Clone();
            const bool drawn = k % 3 == 0;
            if (drawn)
                for (int i = 0; i < figure->Count(); ++i) figure->GetUnit(i)->SetFaceColour(0x00FF00);
            const std::vector<const CUnit*> figureUnits = Units(*figure);
            const std::vector<const CUnit*> keptBefore = Units(*kept), givenBefore = Units(*given);
            const Result a = Subtract(*kept, *keptFigure, kRefZ, kRefX);
            Result b;
            b.crossings = SubtractRegion(*given, std::move(figure), kRefZ, kRefX, b.removed, b.added, 0, 0);
            ASSERT_NO_FATAL_FAILURE(AssertSameSubtraction(a, *kept, keptBefore, b, *given, givenBefore));
            const std::vector<const CUnit*> addedB(b.added.begin(), b.added.end());
            for (const CUnit* added : addedB) {
                if (std::find(figureUnits.begin(), figureUnits.end(), added) == figureUnits.end()) continue;
                EXPECT_FALSE(drawn) << "a unit with drawn state is copied";
                ++handedOver;
            }
            if (drawn && !addedB.empty()) ++drawnCopied;
            if (a.crossings >= 2) ++applied;
        }
        EXPECT_GT(applied, 60);
        EXPECT_GT(handedOver, 40);
        EXPECT_GT(drawnCopied, 10);
    }
}

// ---------------------------------------------------------------- long cutters

// A corner of a long cutter, and whether the run from it to the next corner
// is wavy.
struct Corner {
    double z, x;
    bool wavy;
};

// A closed cutter through the corners, each run cut into units about `step`
// long. Along a wavy run every other vertex stands `wave` to its left, or the
// units bow that far as arcs. Units meet end to start to the bit.
std::unique_ptr<Contour> LongCutter(const std::vector<Corner>& corners, double step, double wave, bool arcs) {
    auto cutter = std::make_unique<Contour>();
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const Corner& a = corners[c];
        const Corner& b = corners[(c + 1) % corners.size()];
        const double length = std::hypot(b.z - a.z, b.x - a.x);
        const double nz = -(b.x - a.x) / length, nx = (b.z - a.z) / length;  // left of the run
        const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            const double off = a.wavy && !arcs && i % 2 == 1 && i < n ? wave : 0.0;
            points.push_back(i == n ? std::pair{b.z, b.x}
                                    : std::pair{a.z + (b.z - a.z) * t + nz * off, a.x + (b.x - a.x) * t + nx * off});
        }
        for (int i = 0; i < n; ++i) {
            const auto [z1, x1] = points[static_cast<std::size_t>(i)];
            const auto [z2, x2] = points[static_cast<std::size_t>(i) + 1];
            if (!a.wavy || !arcs) {
                cutter->AddUnit(std::make_unique<CLineUnit>(z1, x1, z2, x2));
                continue;
            }
            // An arc through both ends whose middle stands `wave` off the chord.
            const double half = 0.5 * std::hypot(z2 - z1, x2 - x1);
            const double r = (half * half + wave * wave) / (2.0 * wave);
            const double zc = 0.5 * (z1 + z2) - nz * (r - wave), xc = 0.5 * (x1 + x2) - nx * (r - wave);
            for (const int sense : {1, -1}) {
                auto unit = std::make_unique<CArcUnit>(zc, xc, r, z1, x1, z2, x2, sense);
                if (unit->GetSweep() > PI) continue;
                cutter->AddUnit(std::move(unit));
                break;
            }
        }
    }
    return cutter;
}

// A subtraction's result, or -1 crossings when it threw; the cutter is kept,
// or given up when `given` holds it.
Result SubtractOrThrow(Contour& stock, Contour* kept, std::unique_ptr<Contour> given, double z, double x) {
    Result r;
    try {
        r.crossings = kept ? SubtractRegion(stock, *kept, z, x, r.removed, r.added, 0, 0)
                           : SubtractRegion(stock, std::move(given), z, x, r.removed, r.added, 0, 0);
    } catch (const Exception&) {
        r.crossings = -1;
    }
    return r;
}

// A long cutter against a short stock: the stretches of it away from the
// stock are carried over whole, and the call gives exactly what the whole
// arrangement gives, the cutter's units included, with the cutter kept or
// given up, in either sense. Where the stretches are not taken on (a stretch
// walked against the cutter's direction, a vertex neither near the stock nor
// clear of it, the cutter passing within EPS of itself) the whole
// arrangement decides.
TEST_F(SubtractRegionTest, LongCutterStretchesMatchTheWholeArrangement) {
    // The 40 x 20 bar with its far top corner rounded.
    constexpr std::string_view kRoundedBar =
        "LineSeg( 0,0, 36,0, 1 );\n"
        "ArcByPoint( 36,-4, 4, 36,0, 40,-4, -1, 1 );\n"
        "LineSeg( 40,-4, 40,-20, 1 );\n"
        "LineSeg( 40,-20, 0,-20, 1 );\n"
        "LineSeg( 0,-20, 0,0, 1 );\n";
    // The cutter over the bar's top down to `depth`, its bottom run wavy.
    const auto overTop = [](double depth) {
        return std::vector<Corner>{{-5, 5, false}, {-5, depth, true}, {45, depth, false}, {45, 5, false}};
    };
    // The same with a loop inside the cutter hanging from its bottom run at
    // (20, -12); the run goes on from (backZ, -12).
    const auto withLoop = [](double backZ) {
        return std::vector<Corner>{{-5, 5, false},  {-5, -8, true},      {20, -12, false}, {22, -9, false},
                                   {18, -9, false}, {backZ, -12, false}, {45, -8, false},  {45, 5, false}};
    };
    // A box from (z1, x1) to (z2, x2), its runs at x2 and back at x1 wavy or not.
    const auto pocket = [](double z1, double x1, double z2, double x2, bool wavyOut, bool wavyBack) {
        return std::vector<Corner>{{z1, x1, false}, {z1, x2, wavyOut}, {z2, x2, false}, {z2, x1, wavyBack}};
    };
    struct Case {
        const char* what;
        std::string_view stock;
        std::vector<Corner> corners;
        double wave;
        bool arcs;
        double z, x;
        bool taken;          // the stretches are carried in at least one sense
        bool rapid = false;  // every seventh cutter unit is marked rapid
    };
    const double margin = 1e-2;
    const Case cases[] = {
        {"across both faces", kBar, overTop(-8), 0.3, false, 20, -15, true},
        {"across both faces, arcs", kBar, overTop(-8), 0.3, true, 20, -15, true},
        {"across both faces, rapid marks", kBar, overTop(-8), 0.3, false, 20, -15, true, true},
        {"across the rounded corner, arcs", kRoundedBar, overTop(-2), 0.2, true, 20, -15, true},
        {"a vertex on each face", kBar, overTop(-8), 0.0, false, 20, -15, true},
        {"a pocket whose top lies on the bar's", kBar, pocket(5, 0, 35, -10, true, false), 0.25, false, 20, -15, true},
        {"a pocket touching the bar's bottom", kBar, pocket(5, -5, 35, -20, false, true), 0.25, false, 20, -2, true},
        {"touching itself away from the bar", kBar, withLoop(20), 0.2, false, 5, -19, true},
        {"passing within EPS of itself away from the bar", kBar, withLoop(20.0000005), 0.2, false, 5, -19, false},
        {"wholly inside", kBar, pocket(5, -5, 35, -15, true, true), 0.25, true, 2, -2, false},
        {"wholly outside", kBar, pocket(50, -5, 80, -15, true, true), 0.25, false, 20, -10, false},
        {"a sliver the margin thick", kBar, overTop(-20 + margin * 1.01), 0.0, false, 20, -20 + margin / 2, true},
        {"a sliver just under the margin", kBar, overTop(-20 + margin * 0.99), 0.0, false, 20, -20 + margin / 2, true},
        {"a sliver between the bands", kBar, overTop(-20 + margin * 0.6), 0.0, false, 20, -20 + margin / 4, false},
        {"a sliver five EPS thick", kBar, overTop(-20 + 5e-6), 0.0, false, 20, -20 + 2.5e-6, true},
        {"a sliver within EPS", kBar, overTop(-20 + 5e-7), 0.0, false, 20, -20 + 2.5e-7, true},
    };
    for (const Case& c : cases) {
        bool taken = false;
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", reversed" : ""));
            const auto make = [&] {
                auto cutter = LongCutter(c.corners, 0.2, c.wave, c.arcs);
                for (int k = 3; c.rapid && k < cutter->Count(); k += 7) cutter->GetUnit(k)->IsRapid = true;
                if (reversed) cutter->Reverse();
                return cutter;
            };
            auto wholeStock = MakeContour(c.stock), nearStock = MakeContour(c.stock), givenStock = MakeContour(c.stock);
            auto wholeCutter = make(), nearCutter = make();
            ASSERT_GT(nearCutter->Count(), 100);
            const std::vector<const CUnit*> wholeBefore = Units(*wholeStock), nearBefore = Units(*nearStock),
                                            givenBefore = Units(*givenStock);
            const Result whole = [&] {
                SetWholeStockSubtraction(true);
                const ScopeGuard back([] { SetWholeStockSubtraction(false); });
                return SubtractOrThrow(*wholeStock, wholeCutter.get(), nullptr, c.z, c.x);
            }();
            const int takenBefore = NearStockSubtractionCount();
            const Result near = SubtractOrThrow(*nearStock, nearCutter.get(), nullptr, c.z, c.x);
            const Result given = SubtractOrThrow(*givenStock, nullptr, make(), c.z, c.x);
            taken = taken || NearStockSubtractionCount() > takenBefore;
            ASSERT_NO_FATAL_FAILURE(
                AssertSameSubtraction(near, *nearStock, nearBefore, whole, *wholeStock, wholeBefore));
            ASSERT_NO_FATAL_FAILURE(
                AssertSameSubtraction(given, *givenStock, givenBefore, whole, *wholeStock, wholeBefore));
            // The kept cutter as the whole arrangement leaves it: the units
            // the boundary took may have turned round.
            EXPECT_EQ(ContourScriptText(*nearCutter), ContourScriptText(*wholeCutter));
            EXPECT_EQ(Snapshot(*nearCutter).rapid, Snapshot(*wholeCutter).rapid);
        }
        EXPECT_EQ(taken, c.taken) << c.what;
    }
}

// The checks' switch to the whole arrangement and the count of near-stock
// subtractions are process state: a reset between jobs puts the near engines
// back and the count to nought.
TEST_F(SubtractRegionTest, AResetPutsTheNearEnginesBack) {
    const std::vector<Corner> overTop{{-5, 5, false}, {-5, -8, true}, {45, -8, false}, {45, 5, false}};
    const auto subtract = [&] {
        auto stock = MakeContour(kBar);
        auto cutter = LongCutter(overTop, 0.2, 0.3, false);
        return SubtractOrThrow(*stock, cutter.get(), nullptr, 20, -15).crossings;
    };
    ASSERT_GE(subtract(), 2);
    ASSERT_EQ(NearStockSubtractionCount(), 1);
    SetWholeStockSubtraction(true);
    ASSERT_GE(subtract(), 2);
    EXPECT_EQ(NearStockSubtractionCount(), 1);
    ResetProcessState();
    EXPECT_EQ(NearStockSubtractionCount(), 0);
    ASSERT_GE(subtract(), 2);
    EXPECT_EQ(NearStockSubtractionCount(), 1);
}

}  // namespace
}  // namespace zarvento
