// The clearance check of tool paths: feed moves against the part with the
// nose circle, rapids against the part and the stock, on paths the
// operations build and on paths written move by move.
#include "operations/path_clearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dense_profiles.h"
#include "geometry/arc_unit.h"
#include "geometry/complex_unit.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "operations/turn_kontur.h"
#include "operations_test_support.h"
#include "path_checks.h"
#include "platform/core/scope_guard.h"

namespace zarvento {
namespace {

// The step of kStepProfile as a closed section: radius 20 from the face at
// z = 5 to z = -30, radius 30 on to z = -58, back along the axis.
constexpr const char* kStepSection =
    "LineSeg( 5,0, 5,-20, 1 );\nLineSeg( 5,-20, -30,-20, 1 );\nLineSeg( -30,-20, -30,-30, 1 );\n"
    "LineSeg( -30,-30, -58,-30, 1 );\nLineSeg( -58,-30, -58,0, 1 );\nLineSeg( -58,0, 5,0, 1 );\n";
// The bar of the fixture: diameter 50 from z = 2 to z = -58.
constexpr const char* kBar =
    "LineSeg( 2,0, 2,-25, 1 );\nLineSeg( 2,-25, -58,-25, 1 );\nLineSeg( -58,-25, -58,0, 1 );\n"
    "LineSeg( -58,0, 2,0, 1 );\n";

class PathClearanceTest : public test::OperationTest {
protected:
    CTurn& ContourPass() {
        runner->Clear();
        runner->Part(kStepSection);
        CTurn& op = runner->AddKind(kTurnKONTUR, test::kStepProfile);
        runner->Run();
        return op;
    }
    static std::optional<PathIntrusion> Check(const CTurn& op, const char* stockBefore = nullptr,
                                              const char* stockAfter = nullptr) {
        const ClearanceOutline part(*test::OperationRunner::Parse(kStepSection));
        std::optional<ClearanceOutline> before, after;
        if (stockBefore) before.emplace(*test::OperationRunner::Parse(stockBefore));
        if (stockAfter) after.emplace(*test::OperationRunner::Parse(stockAfter));
        return FindPathIntrusion(op, part, before ? &*before : nullptr, after ? &*after : nullptr);
    }
};

// The contour pass keeps its nose circle on the part's surface; moved 0.3
// towards the axis every feed move cuts 0.3 into it, and the check says so.
TEST_F(PathClearanceTest, ContourPassIsClearAndTheSameMovedInIsNot) {
    CTurn& op = ContourPass();
    ASSERT_EQ(op.messageText, "");
    ASSERT_EQ(test::FirstGouge(op, *test::OperationRunner::Parse(test::kStepProfile), 0.0), "");
    EXPECT_FALSE(Check(op, kBar, kStepSection));

    for (const auto& frame : op.Frames())
        if (!frame->rapid) frame->Move(0.3, 0.0, 0.0);
    const std::optional<PathIntrusion> found = Check(op, kBar, kStepSection);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->rapid);
    EXPECT_FALSE(found->intoStock);
    EXPECT_NEAR(found->depth, 0.3, 0.01);
    EXPECT_NE(found->Describe().find("Траектория врезается в деталь на 0.300 мм"), std::string::npos)
        << found->Describe();
}

// Paths written move by move with a tool of radius 0.8 at its nose centre.
TEST_F(PathClearanceTest, MovesAgainstThePartAndTheStock) {
    struct Move {
        double z1, x1, z2, x2;
        bool rapid;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
        bool found, rapid, intoStock;
    };
    const Case cases[] = {
        {"approach in front of the bar, a pass over the part, back over what it cut",
         {{10, -40, 10, -22, true}, {10, -22, -5, -22, false}, {-5, -22, -5, -23, false}, {-5, -23, 10, -23, true}},
         false,
         false,
         false},
        {"a rapid through the bar before the first cut", {{10, -23, -5, -23, true}}, true, true, true},
        {"a rapid into the part after a cut", {{10, -22, -5, -22, false}, {-5, -22, -5, -18, true}}, true, true, false},
        {"a rapid over the shoulder within the nose radius", {{-20, -30.5, -40, -30.5, true}}, true, true, false},
        {"a feed that starts deep inside the part, far from its surface",
         {{-10, -5, -20, -5, false}},
         true,
         false,
         false},
        {"a feed across the part's face", {{10, -5, -20, -5, false}}, true, false, false},
        {"a rapid into the stock the operation leaves",
         {{10, -23, -5, -23, false}, {-5, -23, -20, -23, true}},
         true,
         true,
         true},
    };
    // What the operation leaves: the part, and the bar from z = -10 to the shoulder.
    const char* left =
        "LineSeg( 5,0, 5,-20, 1 );\nLineSeg( 5,-20, -10,-20, 1 );\nLineSeg( -10,-20, -10,-25, 1 );\n"
        "LineSeg( -10,-25, -30,-25, 1 );\nLineSeg( -30,-25, -30,-30, 1 );\nLineSeg( -30,-30, -58,-30, 1 );\n"
        "LineSeg( -58,-30, -58,0, 1 );\nLineSeg( -58,0, 5,0, 1 );\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTurn& op = ContourPass();
        op.ReleaseFrames();
        for (const Move& m : c.moves) op.AddLineFrame(m.x1, m.z1, m.x2, m.z2, 0.2, m.rapid);
        const std::optional<PathIntrusion> found = Check(op, kBar, left);
        ASSERT_EQ(found.has_value(), c.found) << (found ? found->Describe() : std::string());
        if (!found) continue;
        EXPECT_EQ(found->rapid, c.rapid);
        EXPECT_EQ(found->intoStock, c.intoStock);
        EXPECT_GT(found->depth, 1e-3);
    }
}

// An arc of the path is measured as an arc: a quarter of radius 0.9 about the
// part's corner keeps clear of it; the three quarters the other way round
// run through the part.
TEST_F(PathClearanceTest, ArcsAreMeasuredAsArcs) {
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        CTurn& op = ContourPass();
        op.ReleaseFrames();
        // Round the part's corner at (5, -20): centre there, radius 0.8 + 0.1.
        const CArcUnit arc(5, -20, 0.9, 5, -20.9, 5.9, -20, dir);
        op.AddUnitFrame(arc, false);
        const std::optional<PathIntrusion> found = Check(op);
        EXPECT_EQ(found.has_value(), dir == 1) << (found ? found->Describe() : std::string());
    }
}

// A path the machine compensates is written along the contour itself; the
// check judges the nose where the compensation puts it and leaves the path
// as it was.
TEST_F(PathClearanceTest, APathTheMachineCompensatesIsJudgedWhereTheNoseRuns) {
    runner->Clear();
    runner->Part(kStepSection);
    CTurn& op = runner->AddKind(kTurnKONTUR, test::kStepProfile, [](CTurn& o) {
        o.DirRcorrect = 1;
        o.isCorrectRadius = false;
    });
    runner->Run();
    ASSERT_EQ(op.messageText, "");
    const std::string written = runner->Text(0);
    EXPECT_TRUE(Check(op)) << "the contour itself, taken for the nose's path, cuts in";
    EXPECT_TRUE(CheckPathClearance(op)) << op.messageText;
    EXPECT_EQ(runner->Text(0), written);
}

// A tool without a corner radius runs on the part's surface itself: along
// the surface it keeps clear, across a corner it cuts in.
TEST_F(PathClearanceTest, APointToolMayRunOnTheSurfaceButNotThroughIt) {
    CTurn& op = ContourPass();
    GetSPID()->GetTool(0)->r = 0.0;
    struct Case {
        const char* name;
        double z1, x1, z2, x2;
        bool found;
    };
    for (const Case& c :
         {Case{"along the diameter", 5, -20, -30, -20, false}, Case{"up the shoulder", -30, -20, -30, -30, false},
          Case{"across the shoulder's corner", -29, -20.5, -31, -29.5, true}}) {
        SCOPED_TRACE(c.name);
        op.ReleaseFrames();
        op.AddLineFrame(c.x1, c.z1, c.x2, c.z2, 0.2, false);
        EXPECT_EQ(Check(op).has_value(), c.found);
    }
}

// A route is held to what the tool meets at its ends: where the path puts
// the nose into the part (a pass moved in, a profile deeper than the part's),
// the route to that point is no fault of its own, but a route that reaches
// deeper on the way, or crosses the part away from its ends, is.
TEST(RouteReachTest, TheNoseAtARoutesEndsIsThePathsAndTheRestOfTheRouteIsMeasured) {
    struct Case {
        const char* name;
        const char* outline;
        double r;
        const char* route;
        bool found;
    };
    const Case cases[] = {
        {"down to a point whose nose is 0.2 in", kStepSection, 0.8, "LineSeg( -10,-40, -10,-20.6, 1 );\n", false},
        {"the same point along the part, the nose deeper on the way", kStepSection, 0.8,
         "LineSeg( 20,-19, -10,-19, 1 );\nLineSeg( -10,-19, -10,-20.6, 1 );\n", true},
        {"across a profile to a point just past it", test::kStepProfile, 0.4, "LineSeg( 3.9,-40, 3.9,-19.9, 1 );\n",
         false},
        {"across the profile far from that point", test::kStepProfile, 0.4,
         "LineSeg( -10,-40, -10,-19.9, 1 );\nLineSeg( -10,-19.9, 3.9,-19.9, 1 );\n", true},
        {"clear ends, through the part", kStepSection, 0.8, "LineSeg( 20,-10, -40,-40, 1 );\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClearanceOutline outline(*test::OperationRunner::Parse(c.outline));
        EXPECT_EQ(RouteReach(*test::OperationRunner::Parse(c.route), 0.0, 0.0, c.r, outline, 1e-3).has_value(),
                  c.found);
    }
}

// A route of short units along the part's radius-20 surface, its offset off
// it running from one value through another to a third (the route's ends
// clear): where it first comes nearer than the nose's radius is the unit
// that measured on its own finds so, to the same depth, however seldom the
// check measures on the way.
TEST(RouteReachTest, ShortUnitsReachInWhereEachMeasuredAloneDoes) {
    struct Case {
        const char* name;
        double from, through, to;  // offsets off the surface
        int units;                 // each way
        double along;              // the route's length along Z
    };
    const Case cases[] = {
        {"closing in slowly", 1.3, 0.6, 1.3, 200, 25.0},
        {"closing in steeply", 1.3, 0.2, 1.3, 20, 2.0},
        {"closing in in long units", 1.3, 0.2, 1.3, 10, 25.0},
        {"straight down onto the surface", 1.3, 0.5, 1.3, 40, 0.02},
        {"straight down in other steps", 1.25, 0.5, 1.25, 33, 0.02},
        {"down to a hair within the clearance and out", 1.2, 0.7989, 1.2, 150, 25.0},
        {"down to a hair off the clearance and out", 1.2, 0.7991, 1.2, 150, 25.0},
        {"keeping just clear", 0.8005, 0.8005, 0.8005, 150, 25.0},
    };
    constexpr double r = 0.8, tolerance = 1e-3;
    const ClearanceOutline outline(*test::OperationRunner::Parse(kStepSection));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string route;
        std::optional<double> measured;
        const int n = 2 * c.units;
        const auto at = [&](int k) {
            const double offset = k <= c.units ? c.from + (c.through - c.from) * k / c.units
                                               : c.through + (c.to - c.through) * (k - c.units) / c.units;
            return Point2D{-c.along * k / n, -20.0 - offset};
        };
        for (int k = 0; k < n; ++k) {
            const Point2D a = at(k), b = at(k + 1);
            char unit[128];
            std::snprintf(unit, sizeof unit, "LineSeg( %.9f,%.9f, %.9f,%.9f, 1 );\n", a.x, a.y, b.x, b.y);
            route += unit;
            // The unit as the route's contour gives it back, measured alone.
            const auto contour = test::OperationRunner::Parse(unit);
            const Curve2D piece = PieceOf(*contour->GetUnit(0), 0.0, 0.0);
            if (const double d = outline.Distance(piece, r - tolerance); !measured && d < r - tolerance)
                measured = std::max(r - d, outline.Depth(piece, r));
        }
        const std::optional<double> found =
            RouteReach(*test::OperationRunner::Parse(route), 0.0, 0.0, r, outline, tolerance);
        ASSERT_EQ(found.has_value(), measured.has_value());
        if (found) {
            EXPECT_EQ(*found, *measured);
        }
    }
}

// A journal of radius 12 with a groove 0.5 deep in it and a fillet into a
// collar, the face or the fillet joining it a hair off its line as a
// section's units do: a pass that turned the journal runs on along its
// diameter from beyond the face. Only where the piece runs inside the part
// does it reach in, wherever the probe that tells the side runs along the
// diameter; a point beyond the face on the diameter's line lies outside.
TEST(ClearanceOutlineTest, APieceRunningOnAlongADiameterFromBeyondTheFaceIsNotInside) {
    const auto section = [](const char* face, const char* fillet) {
        return std::string("LineSeg( -40,0, 0,0, 1 );\nLineSeg( 0,0, 0,") + face +
               ", 1 );\nLineSeg( 0,-12, -4,-12, 1 );\nLineSeg( -4,-12, -4,-11.5, 1 );\n"
               "LineSeg( -4,-11.5, -6,-11.5, 1 );\nLineSeg( -6,-11.5, -6,-12, 1 );\nLineSeg( -6,-12, -18,-12, 1 );\n"
               "ArcByPoint( -18,-14, 2, -18," +
               fillet +
               ", -20,-14, 1, 1 );\nLineSeg( -20,-14, -20,-18, 1 );\nLineSeg( -20,-18, -40,-18, 1 );\n"
               "LineSeg( -40,-18, -40,0, 1 );\n";
    };
    const struct {
        const char* name;
        std::string section;
    } cases[] = {
        {"exact", section("-12", "-12")},
        {"the face's end a hair towards the axis", section("-11.999999999999998", "-12")},
        {"the face's end a hair away from the axis", section("-12.000000000000002", "-12")},
        {"the fillet's end a hair towards the axis", section("-12", "-11.999999999999998")},
        {"the fillet's end a hair away from the axis", section("-12", "-12.000000000000002")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClearanceOutline outline(*test::OperationRunner::Parse(c.section));
        // Along the diameter, from beyond the face to short of the fillet.
        EXPECT_LT(outline.InsideDepth(Curve2D::Line({1.0644, -12}, {-16.9356, -12})), 1e-6);
        // 0.3 into the journal all along.
        EXPECT_NEAR(outline.InsideDepth(Curve2D::Line({-1, -11.7}, {-3, -11.7})), 0.3, 1e-6);
        // A point on the diameter's line 2 beyond the face, and 0.3 inside.
        EXPECT_NEAR(outline.Depth(Curve2D::Line({2, -12}, {2, -12}), 0.0), -2.0, 1e-6);
        EXPECT_NEAR(outline.Depth(Curve2D::Line({-2, -11.7}, {-2, -11.7}), 0.0), 0.3, 1e-6);
    }
}

// A face of the part made of a chain of lines and arcs (a torus fillet, a
// B-spline face) is one complex unit of the section: the outline is its
// chain's, not a gap. With the fillet left out, a point beside the collar
// was taken for material wherever the ray that tells the side crossed the
// step face alone: a tool edge climbing that face, a hair off it, was then
// "cut in" by its whole height over the collar.
TEST(ClearanceOutlineTest, AComplexUnitsChainBoundsTheOutline) {
    // The pin's step: the face at z = -25 from radius 4 to 7.5, the collar to
    // z = -27.5, a fillet of four chords to radius 7 at z = -28.
    const auto section = [](double dz, bool complex) {
        auto c = std::make_unique<Contour>();
        const auto line = [&](double z1, double x1, double z2, double x2) {
            return std::make_unique<CLineUnit>(z1 + dz, x1, z2 + dz, x2);
        };
        c->AddUnit(line(0, 0, 0, -4));
        c->AddUnit(line(0, -4, -25, -4));
        c->AddUnit(line(-25, -4, -25, -7.5));
        c->AddUnit(line(-25, -7.5, -27.5, -7.5));
        const double chord[5][2] = {{-27.5, -7.5}, {-27.7, -7.45}, {-27.85, -7.35}, {-27.95, -7.2}, {-28, -7}};
        auto fillet = std::make_unique<CComplexUnit>();
        for (int k = 0; k < 4; ++k) {
            auto piece = line(chord[k][0], chord[k][1], chord[k + 1][0], chord[k + 1][1]);
            if (complex)
                fillet->AddUnit(std::move(piece));
            else
                c->AddUnit(std::move(piece));
        }
        if (complex) {
            fillet->UpdateEnds();
            c->AddUnit(std::move(fillet));
        }
        c->AddUnit(line(-28, -7, -28, 0));
        c->AddUnit(line(-28, 0, 0, 0));
        return c;
    };
    for (const double dz : {0.0, -1.2e-4, 1.2e-4}) {
        SCOPED_TRACE(dz);
        const ClearanceOutline chained(*section(dz, true));
        const ClearanceOutline inline_(*section(dz, false));
        ASSERT_EQ(chained.Pieces().size(), inline_.Pieces().size());
        EXPECT_TRUE(chained.Closed());
        // Over the collar, beside the step face: no material.
        EXPECT_FALSE(chained.Inside({-25.5, -7.7}));
        EXPECT_FALSE(chained.Inside({-24, -7.2}));
        EXPECT_TRUE(chained.Inside({-27.8, -7.1}));
        // An edge along the step face, from the journal up past the collar.
        EXPECT_LT(chained.InsideDepth(Curve2D::Line({-25, -5.52}, {-25, -8.62})), 1e-3);
    }
}

// A search told it has found enough (a distance below `enough`) may stop
// early: it must answer below `enough` exactly when the whole search does,
// and the whole search's distance when that is not below it. Points and
// pieces (long ones are searched a stretch at a time) near and far from a
// dense outline, against thresholds below, at and above their distances.
TEST(ClearanceOutlineTest, ASearchThatStopsAtEnoughAnswersAsTheWholeSearch) {
    const test::DenseProfile shaft = test::DenseProfileOf(test::DenseForm::WavyShaft, 400, 9);
    const ClearanceOutline outline(*test::OperationRunner::Parse(shaft.script));
    std::vector<Curve2D> probes;
    for (int k = 0; k <= 40; ++k) {
        const double z = -2.5 * k;
        for (double x : {-8.0, -12.0, -20.0, -27.5, -31.0}) probes.push_back(Curve2D::Line({z, x}, {z, x}));
        probes.push_back(Curve2D::Line({z, -40.0}, {z + 1.5, -20.0}));
        probes.push_back(Curve2D::Line({z, -29.0}, {z - 60.0, -29.5}));
    }
    int stopped = 0;
    for (const Curve2D& probe : probes) {
        for (double within : {0.5, 3.3, 40.0}) {
            const double whole = outline.Distance(probe, within);
            for (double enough : {0.01, 0.4, whole, whole + 1e-9, 2.0, within}) {
                const double quick = outline.Distance(probe, within, enough);
                ASSERT_EQ(quick < enough, whole < enough) << within << " " << enough;
                if (whole < enough)
                    stopped += quick != whole;
                else
                    ASSERT_EQ(quick, whole);
            }
        }
    }
    // Some searches did stop before the least distance.
    EXPECT_GT(stopped, 0);
}

// The indexed search finds what measuring every piece of the outline finds:
// the least distance when it is below `within`, else `within`. Points and
// short and long pieces near, on and far from a dense outline whose cells
// hold many pieces each.
TEST(ClearanceOutlineTest, TheSearchFindsTheLeastDistanceOfAllPieces) {
    const test::DenseProfile shaft = test::DenseProfileOf(test::DenseForm::WavyShaft, 400, 9);
    const ClearanceOutline outline(*test::OperationRunner::Parse(shaft.script));
    std::vector<Curve2D> probes;
    for (int k = 0; k <= 20; ++k) {
        const double z = -5.0 * k;
        for (double x : {-10.0, -20.0, -27.0, -30.0}) probes.push_back(Curve2D::Line({z, x}, {z, x}));
        probes.push_back(Curve2D::Line({z, -35.0}, {z + 0.7, -26.0}));
        probes.push_back(Curve2D::Line({z, -28.5}, {z - 70.0, -29.0}));
    }
    for (const Curve2D& probe : probes) {
        double least = std::numeric_limits<double>::infinity();
        for (const Curve2D& piece : outline.Pieces()) least = std::min(least, CurveDistance(probe, piece));
        for (double within : {0.3, 2.0, 50.0}) {
            const double found = outline.Distance(probe, within);
            if (least < within)
                EXPECT_NEAR(found, least, 1e-12) << probe.a.x << " " << probe.a.y << " " << within;
            else
                EXPECT_EQ(found, within) << probe.a.x << " " << probe.a.y << " " << within;
        }
    }
}

// Long lines and points along each side of the outline's box, just within
// and just past the search's reach of it, and far off, find what measuring
// every piece finds: their searches reach past the index's first and last
// cells, and a long line off the box answers without its stretches.
TEST(ClearanceOutlineTest, TheSearchAlongTheOutlinesEdgesFindsWhatEveryPieceGives) {
    const test::DenseProfile shaft = test::DenseProfileOf(test::DenseForm::WavyShaft, 400, 9);
    const ClearanceOutline outline(*test::OperationRunner::Parse(shaft.script));
    const Box2D b = outline.Bounds();
    const double within = 1.5;
    std::vector<Curve2D> probes;
    for (double off : {0.0, within - 1e-3, within + 1e-3, 3.0 * within, 400.0}) {
        // Long lines along the four sides, each a little longer than its side.
        probes.push_back(Curve2D::Line({b.xmin - 5.0, b.ymin - off}, {b.xmax + 5.0, b.ymin - off}));
        probes.push_back(Curve2D::Line({b.xmax + 5.0, b.ymax + off}, {b.xmin - 5.0, b.ymax + off}));
        probes.push_back(Curve2D::Line({b.xmin - off, b.ymin - 5.0}, {b.xmin - off, b.ymax + 5.0}));
        probes.push_back(Curve2D::Line({b.xmax + off, b.ymax + 5.0}, {b.xmax + off, b.ymin - 5.0}));
        // A point off each corner, and a long line from far off to the corner.
        for (const Point2D corner : {Point2D{b.xmin - off, b.ymin - off}, Point2D{b.xmax + off, b.ymax + off}}) {
            probes.push_back(Curve2D::Line(corner, corner));
            probes.push_back(Curve2D::Line({corner.x - 90.0, corner.y + 70.0}, corner));
        }
    }
    for (const Curve2D& probe : probes) {
        double least = std::numeric_limits<double>::infinity();
        for (const Curve2D& piece : outline.Pieces()) least = std::min(least, CurveDistance(probe, piece));
        const double found = outline.Distance(probe, within);
        if (least < within)
            EXPECT_NEAR(found, least, 1e-12) << probe.a.x << " " << probe.a.y << " " << probe.b.x << " " << probe.b.y;
        else
            EXPECT_EQ(found, within) << probe.a.x << " " << probe.a.y << " " << probe.b.x << " " << probe.b.y;
    }
}

// Whether the outline comes nearer a point, searched from the point's cells
// outwards and from a piece found before, answers as the search of every
// cell within the distance does: points near and far from a dense outline,
// distances about theirs, none, a NaN and one past any index; hints that
// name a piece near, one far and none at all.
TEST(ClearanceOutlineTest, ASearchFromThePointOutwardsAnswersAsTheWholeSearch) {
    const test::DenseProfile shaft = test::DenseProfileOf(test::DenseForm::WavyShaft, 400, 9);
    const ClearanceOutline outline(*test::OperationRunner::Parse(shaft.script));
    int hint = -1;
    int nearer = 0, farther = 0;
    for (int k = 0; k <= 200; ++k) {
        const double z = -0.5 * k;
        for (double x : {-8.0, -12.0, -20.0, -27.5, -31.0, -45.0}) {
            const Point2D p{z, x};
            const double least = outline.Distance(Curve2D::Line(p, p), 1e6);
            for (double d : {least, least + 1e-9, 0.3, 2.9, 7.0, 0.0, -1.0, std::nan(""), 1e13}) {
                const bool whole = outline.Distance(Curve2D::Line(p, p), d, d) < d;
                ASSERT_EQ(outline.ComesNearer(p, d), whole) << z << " " << x << " " << d;
                int bogus = static_cast<int>(outline.Pieces().size()) + 3;
                ASSERT_EQ(outline.ComesNearer(p, d, &bogus), whole) << z << " " << x << " " << d;
                ASSERT_EQ(outline.ComesNearer(p, d, &hint), whole) << z << " " << x << " " << d;
                (whole ? nearer : farther) += 1;
            }
        }
    }
    EXPECT_GT(nearer, 1000);
    EXPECT_GT(farther, 1000);
}

// The least distance of a point, searched from the point's cells outwards,
// is the one the search of every cell within the bound finds: points near
// and far from a dense outline, inside and outside it, bounds about their
// distance, beyond the whole outline, none and one past any index.
TEST(ClearanceOutlineTest, ThePointDistanceSearchedOutwardsIsTheWholeSearch) {
    const test::DenseProfile shaft = test::DenseProfileOf(test::DenseForm::WavyShaft, 400, 9);
    const ClearanceOutline outline(*test::OperationRunner::Parse(shaft.script));
    int below = 0, bounded = 0;
    for (int k = 0; k <= 200; ++k) {
        const double z = 5.0 - 0.55 * k;
        for (double x : {-0.5, -8.0, -12.0, -20.0, -27.5, -31.0, -45.0, -80.0}) {
            const Point2D p{z, x};
            const double least = outline.Distance(Curve2D::Line(p, p), 1e6);
            for (double within : {least, least + 1e-9, 0.3, 2.9, 7.0, 100.0, 1e6, 0.0, -1.0, 1e13}) {
                const double whole = outline.Distance(Curve2D::Line(p, p), within);
                ASSERT_EQ(outline.NearestDistance(p, within), whole) << z << " " << x << " " << within;
                (whole < within ? below : bounded) += 1;
            }
        }
    }
    EXPECT_GT(below, 2000);
    EXPECT_GT(bounded, 2000);
}

// The boxes near a box are those of the pieces a search of the whole outline
// finds within the slack, and a piece inside a box with none near measures
// the whole reach it is asked for: what the tool's sweep relies on to leave
// far pieces unmeasured. A search over more cells or finding more boxes than
// allowed says it is incomplete.
TEST(ClearanceOutlineTest, TheBoxesNearABoxAreThoseWithinItsSlack) {
    const test::DenseProfile shaft = test::DenseProfileOf(test::DenseForm::WavyShaft, 400, 9);
    const ClearanceOutline outline(*test::OperationRunner::Parse(shaft.script));
    int empty = 0, crowded = 0;
    std::vector<Box2D> near;
    for (int k = 0; k <= 40; ++k) {
        const double z = -2.5 * k;
        for (double x : {-8.0, -12.0, -20.0, -27.5, -31.0, -45.0}) {
            for (const double slack : {0.0, 1.0, 3.0}) {
                const Box2D box{z, x, z + 1.5, x + 0.75};
                ASSERT_TRUE(outline.BoxesNear(box, slack, 1L << 30, outline.Pieces().size(), near));
                std::size_t within = 0;
                for (const Curve2D& piece : outline.Pieces()) within += piece.Box().Overlaps(box, slack) ? 1 : 0;
                ASSERT_EQ(near.size(), within) << z << " " << x << " " << slack;
                if (near.empty()) {
                    ++empty;
                    for (const Curve2D& probe : {Curve2D::Line({box.xmin, box.ymin}, {box.xmax, box.ymax}),
                                                 Curve2D::Line({box.xmax, box.ymin}, {box.xmax, box.ymin})})
                        EXPECT_EQ(outline.Distance(probe, slack), slack);
                } else if (near.size() > 1) {
                    ++crowded;
                    EXPECT_FALSE(outline.BoxesNear(box, slack, 1L << 30, near.size() - 1, near));
                }
            }
        }
    }
    EXPECT_GT(empty, 0);
    EXPECT_GT(crowded, 0);
    // The whole outline's box takes every cell of the index.
    EXPECT_FALSE(outline.BoxesNear(outline.Bounds(), 0.0, 1, outline.Pieces().size(), near));
}

// Units handed over are cut into the pieces a copy of them gives: lines
// alone kept as they are, arcs cut at their top and bottom, and whether
// they close told the same way.
TEST(ClearanceOutlineTest, UnitsHandedOverMakeThePiecesTheirCopyMakes) {
    const auto line = [](double z1, double x1, double z2, double x2) { return Curve2D::Line({z1, x1}, {z2, x2}); };
    const std::vector<std::vector<Curve2D>> cases = {
        {},
        {line(0, 0, -5, -1)},
        {line(0, -10, -20, -10), line(-20, -10, -20, -15), line(-20, -15, 0, -15), line(0, -15, 0, -10)},
        {line(0, -10, -20, -10), line(-20, -10, -20, -15)},
        {line(0, -10, -10, -10), Curve2D::Arc({-15, -10}, 5, 0.0, PI), line(-20, -10, -30, -10)},
        {Curve2D::Arc({0, 0}, 3, 0.25, 2.0 * PI)},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const ClearanceOutline::Monotone copied = ClearanceOutline::MonotonePieces(cases[k]);
        std::vector<Curve2D> units = cases[k];
        const ClearanceOutline::Monotone taken = ClearanceOutline::MonotonePieces(std::move(units));
        EXPECT_EQ(taken.closed, copied.closed) << k;
        ASSERT_EQ(taken.pieces.size(), copied.pieces.size()) << k;
        for (std::size_t i = 0; i < copied.pieces.size(); ++i) {
            const Curve2D &a = taken.pieces[i], &b = copied.pieces[i];
            EXPECT_TRUE(a.arc == b.arc && a.a.x == b.a.x && a.a.y == b.a.y && a.b.x == b.b.x && a.b.y == b.b.y &&
                        a.c.x == b.c.x && a.c.y == b.c.y && a.r == b.r && a.a0 == b.a0 && a.sweep == b.sweep)
                << k << " " << i;
        }
        const ClearanceOutline outline{std::vector<Curve2D>(cases[k])};
        EXPECT_EQ(outline.Pieces().size(), copied.pieces.size()) << k;
        EXPECT_EQ(outline.Closed(), copied.closed) << k;
    }
}

// The index of a contour is shared by callers asking for the same units,
// whatever contour holds them, and made anew once the contour has moved:
// the moved outline answers for where it stands now.
TEST(ClearanceOutlineTest, ASharedOutlineIsIndexedAnewWhenItsContourChanges) {
    const auto section = test::OperationRunner::Parse(kStepSection);
    const std::shared_ptr<const ClearanceOutline> first = SharedOutline(*section);
    EXPECT_EQ(SharedOutline(*section), first);
    EXPECT_EQ(SharedOutline(*test::OperationRunner::Parse(kStepSection)), first);
    const Curve2D probe = Curve2D::Line({-10.0, -22.0}, {-10.0, -22.0});
    EXPECT_NEAR(first->Distance(probe, 10.0), 2.0, 1e-9);

    section->Move(0.0, -1.5);
    const std::shared_ptr<const ClearanceOutline> moved = SharedOutline(*section);
    EXPECT_NE(moved, first);
    EXPECT_NEAR(moved->Distance(probe, 10.0), 0.5, 1e-9);
    EXPECT_NEAR(moved->Bounds().ymin, first->Bounds().ymin - 1.5, 1e-9);
    // The first is still known for a contour that has its units.
    EXPECT_EQ(SharedOutline(*test::OperationRunner::Parse(kStepSection)), first);
}

// An outline of lines alone is known again by its pieces: the same lines
// (a zero's sign aside, which makes the same pieces) find it, a line moved
// or an arc between the same ends makes another.
TEST(ClearanceOutlineTest, AnOutlineOfLinesIsKnownByItsPieces) {
    const auto section = test::OperationRunner::Parse(kStepSection);
    const std::shared_ptr<const ClearanceOutline> first = SharedOutline(*section);
    const auto signed0 = test::OperationRunner::Parse(kStepSection);
    CUnit* last = signed0->GetLastUnit();
    ASSERT_EQ(last->EndPoint.x, 0.0);
    last->EndPoint.x = -0.0;
    EXPECT_EQ(SharedOutline(*signed0), first);
    const auto moved = test::OperationRunner::Parse(kStepSection);
    moved->GetUnit(2)->EndPoint.z += 1e-9;
    EXPECT_NE(SharedOutline(*moved), first);
    const std::string arced = std::string(kStepSection)
                                  .replace(std::string(kStepSection).rfind("LineSeg"), std::string::npos,
                                           "ArcByPoint( -26.5,0, 31.5, -58,0, 5,0, 1, 1 );\n");
    const auto bowed = test::OperationRunner::Parse(arced.c_str());
    ASSERT_EQ(bowed->GetLastUnit()->Kind, kUnitArc);
    EXPECT_NE(SharedOutline(*bowed), first);
    EXPECT_EQ(SharedOutline(*test::OperationRunner::Parse(kStepSection)), first);
}

// An arc turned the other way between the same ends about the same centre
// is another outline: the other half of the circle.
TEST(ClearanceOutlineTest, ASharedOutlineTellsAnArcTurnedTheOtherWay) {
    constexpr const char* kHalfDisc = "ArcByPoint( 0,0, 10, 10,0, -10,0, 1, 1 );\nLineSeg( -10,0, 10,0, 1 );\n";
    const auto disc = test::OperationRunner::Parse(kHalfDisc);
    const std::shared_ptr<const ClearanceOutline> first = SharedOutline(*disc);
    EXPECT_EQ(SharedOutline(*test::OperationRunner::Parse(kHalfDisc)), first);
    CUnit* arc = disc->GetUnit(0);
    ASSERT_TRUE(arc && arc->Kind == kUnitArc);
    arc->DirVector = static_cast<std::int16_t>(-arc->DirVector);
    const std::shared_ptr<const ClearanceOutline> turned = SharedOutline(*disc);
    EXPECT_NE(turned, first);
    EXPECT_NEAR(turned->Bounds().ymin, -first->Bounds().ymax, 1e-9);
    EXPECT_NEAR(turned->Bounds().ymax, -first->Bounds().ymin, 1e-9);
}

// Units that make no piece (a point of a line) do not tell outlines apart,
// whichever contour was indexed first; a unit changed at the far end does.
TEST(ClearanceOutlineTest, ASharedOutlineIsKnownPastUnitsThatMakeNoPiece) {
    const auto plain = test::OperationRunner::Parse(kStepSection);
    const auto dotted = test::OperationRunner::Parse(kStepSection);
    const double z = dotted->GetLastUnit()->EndPoint.z, x = dotted->GetLastUnit()->EndPoint.x;
    dotted->AddUnit(std::make_unique<CLineUnit>(z, x, z, x));
    ASSERT_EQ(dotted->Count(), plain->Count() + 1);
    const std::shared_ptr<const ClearanceOutline> first = SharedOutline(*dotted);
    EXPECT_EQ(SharedOutline(*plain), first);
    EXPECT_EQ(SharedOutline(*dotted), first);
    dotted->GetUnit(dotted->Count() - 2)->EndPoint.x += 0.25;
    EXPECT_NE(SharedOutline(*dotted), first);
    EXPECT_EQ(SharedOutline(*plain), first);
}

// Whether a short unit makes a piece depends on EPS: an outline indexed
// under one EPS is not handed out for the same units under another that
// drops one of them.
TEST(ClearanceOutlineTest, ASharedOutlineIsIndexedAnewUnderAnotherEps) {
    const auto dotted = test::OperationRunner::Parse(kStepSection);
    const double z = dotted->GetLastUnit()->EndPoint.z, x = dotted->GetLastUnit()->EndPoint.x;
    dotted->AddUnit(std::make_unique<CLineUnit>(z, x, z + 0.01, x));
    const std::shared_ptr<const ClearanceOutline> first = SharedOutline(*dotted);
    ASSERT_EQ(first->Pieces().size(), 7u);
    const double eps = EPS;
    const ScopeGuard restore([eps] { EPS = eps; });
    EPS = 0.1;
    const std::shared_ptr<const ClearanceOutline> coarse = SharedOutline(*dotted);
    EXPECT_NE(coarse, first);
    EXPECT_EQ(coarse->Pieces().size(), 6u);
    EPS = eps;
    EXPECT_EQ(SharedOutline(*dotted), first);
}

}  // namespace
}  // namespace zarvento
