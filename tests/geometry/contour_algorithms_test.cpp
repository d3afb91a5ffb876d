// Contour algorithms: intersections, cuts, midpoints, shape checks,
// reordering and clean-up, on small script fixtures and random contours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "contour_fixtures.h"
#include "geometry/arc_unit.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "geometry/simulation_hook.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::CleanStateTest;
using test::MakeContour;

class ContourAlgorithmsTest : public CleanStateTest {};

// index1 is the unit of the contour Intersect is called on and index2 the partner's unit, as
// IntersectEveryPair assigns them.
struct Crossing {
    double z, x;
    int index1, index2;
};

// The count is asserted first so the loop never reads past the list. Coordinates are compared to
// 1e-9 and indexes exactly, in list order.
void ExpectCrossings(const IntersectPointList& list, const std::vector<Crossing>& expected) {
    ASSERT_EQ(list.Count(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(list[k].z, expected[k].z, 1e-9) << k;
        EXPECT_NEAR(list[k].x, expected[k].x, 1e-9) << k;
        EXPECT_EQ(list[k].index1, expected[k].index1) << k;
        EXPECT_EQ(list[k].index2, expected[k].index2) << k;
    }
}

// A cut point needs only its position and its unit index; the other fields keep IntersectPoint's
// defaults.
IntersectPoint At(double z, double x, int unit) {
    IntersectPoint p;
    p.z = z;
    p.x = x;
    p.index1 = unit;
    return p;
}

TEST_F(ContourAlgorithmsTest, ScriptFormRoundTrips) {
    for (std::string_view script : {test::kSteppedShaft, test::kFilleted, test::kOpenChain, test::kFigureEight})
        EXPECT_EQ(ContourScriptText(*MakeContour(script)), script);
    std::string error;
    EXPECT_EQ(ParseContourScript("LineSeg( 0,0, 1 );", &error), nullptr);
    EXPECT_EQ(error, "line 1: unknown call or wrong number of values");
    EXPECT_EQ(ParseContourScript("\n// note\nArcByPoint( 0,0, -5, 0,5, 5,0, -1, 1 );", &error), nullptr);
    EXPECT_EQ(error, "line 3: the radius must be positive");
    EXPECT_EQ(ParseContourScript("LineSeg( 0,0, 1,x, 1 );", &error), nullptr);
    // A profile with nan was once taken, and failed later without its line.
    EXPECT_EQ(ParseContourScript("LineSeg( 0,0, 1,1, 1 );\nLineSeg( 1,1, nan,1, 1 );", &error), nullptr);
    EXPECT_EQ(error, "line 2: not a call with numbers");
    EXPECT_EQ(ParseContourScript("\n\nLineSeg( 0,0, 1e300,1, 1 );", &error, 1e6), nullptr);
    EXPECT_EQ(error, "line 3: a value beyond 1000000");
    EXPECT_NE(ParseContourScript("LineSeg( 0,0, 1e300,1, 1 );"), nullptr);
}

// An empty contour's box comes back inverted, min 1e6 and max -1e6, so the first unit folded in
// replaces every side. The shaft measures 20 + 30 + 5 + 30 + 15 + 60 = 160. The filleted length
// includes a quarter arc of radius 5, 2.5π. The open chain lies inside the shaft's box, so the
// joint box equals the shaft's.
TEST_F(ContourAlgorithmsTest, BoxesAndLengths) {
    Contour empty;
    const BoundBox none = empty.GetBoundBox();
    EXPECT_EQ(none.zmin, 1e6);
    EXPECT_EQ(none.xmin, 1e6);
    EXPECT_EQ(none.zmax, -1e6);
    EXPECT_EQ(none.xmax, -1e6);
    auto shaft = MakeContour(test::kSteppedShaft);
    const BoundBox b = shaft->GetBoundBox();
    EXPECT_EQ(b.zmin, 0);
    EXPECT_EQ(b.xmin, -20);
    EXPECT_EQ(b.zmax, 60);
    EXPECT_EQ(b.xmax, 0);
    EXPECT_DOUBLE_EQ(shaft->GetLength(), 160);
    auto filleted = MakeContour(test::kFilleted);
    EXPECT_NEAR(filleted->GetLength(), 10 + 20 + 2.5 * PI + 5 + 15 + 20 + 40, 1e-9);
    auto chain = MakeContour(test::kOpenChain);
    BoundBox both;
    ContoursBoundingBox(*shaft, *chain, both);
    EXPECT_EQ(both.zmin, 0);
    EXPECT_EQ(both.xmin, -20);
    EXPECT_EQ(both.zmax, 60);
    EXPECT_EQ(both.xmax, 0);
}

// The line at x = -17 meets shaft unit 0 at z = 0 and unit 2 at z = 30, in the shaft's unit order.
// In the reverse call, both points lie on the line's single unit and come by distance from its
// start at z = 65: 5 to z = 60 first, then 65 to z = 0.
TEST_F(ContourAlgorithmsTest, IntersectRunsAlongThisContour) {
    auto shaft = MakeContour(test::kSteppedShaft);
    IntersectPointList list(5);
    shaft->Intersect(*MakeLineContour(-10, -17, 70, -17), list, true);
    ExpectCrossings(list, {{0, -17, 0, 0}, {30, -17, 2, 0}});
    // Along one unit the crossings are ordered from the unit's start.
    list.SetCountZero();
    MakeLineContour(65, -10, -5, -10)->Intersect(*shaft, list, true);
    ExpectCrossings(list, {{60, -10, 0, 4}, {0, -10, 0, 0}});
    EXPECT_NEAR(list[0].length, 5, 1e-9);
    EXPECT_NEAR(list[1].length, 65, 1e-9);
}

// The line rises 0.5 per unit of z, so it passes (30, -20), which ends shaft unit 1 and starts
// unit 2. Without the unique flag it is reported for both units; with it, only for the first.
TEST_F(ContourAlgorithmsTest, UniqueTakesASharedVertexOnce) {
    auto shaft = MakeContour(test::kSteppedShaft);
    const auto line = MakeLineContour(20, -25, 36, -17);  // through the vertex (30, -20)
    IntersectPointList all(5), unique(5);
    line->Intersect(*shaft, all, false);
    line->Intersect(*shaft, unique, true);
    ExpectCrossings(all, {{30, -20, 0, 1}, {30, -20, 0, 2}});
    ExpectCrossings(unique, {{30, -20, 0, 1}});
    // A point already in the caller's list is not found again.
    line->Intersect(*shaft, unique, true);
    EXPECT_EQ(unique.Count(), 1u);
}

// A random contour of lines and arcs scattered over a small field, so that
// many pairs cross, touch or share end points.
std::unique_ptr<Contour> RandomContour(std::mt19937& rng, int n) {
    // Every third unit (k % 3 == 2) is an arc. Its centre lies r back from the current point at
    // angle a1, so the arc starts exactly there, and it ends at angle a2. Its direction follows
    // k's parity: -1 at k = 2 and 1 at k = 5. Lines jump to a random point with z in [0, 40] and x
    // in [-40, 0].
    std::uniform_real_distribution<double> coord(0.0, 40.0), radius(0.5, 8.0), angle(0.0, 2 * PI);
    auto c = std::make_unique<Contour>();
    double z = coord(rng), x = -coord(rng);
    for (int k = 0; k < n; ++k) {
        if (k % 3 == 2) {
            const double r = radius(rng), a1 = angle(rng), a2 = angle(rng);
            const double zc = z - r * std::cos(a1), xc = x - r * std::sin(a1);
            const double z2 = zc + r * std::cos(a2), x2 = xc + r * std::sin(a2);
            c->AddUnit(std::make_unique<CArcUnit>(zc, xc, r, z, x, z2, x2, k % 2 ? 1 : -1));
            z = z2;
            x = x2;
        } else {
            const double z2 = coord(rng), x2 = -coord(rng);
            c->AddUnit(std::make_unique<CLineUnit>(z, x, z2, x2));
            z = z2;
            x = x2;
        }
    }
    return c;
}

// GetBoundBox as written out: every unit's own box folded in.
BoundBox EveryUnitBox(const Contour& c) {
    // The fold starts from the empty contour's inverted box and replaces a side only on a strict <
    // or >. A NaN therefore never enters, since every comparison with it is false, and among equal
    // zeros the first one seen keeps its sign.
    BoundBox box{1e6, 1e6, -1e6, -1e6};
    for (int i = 0; i < c.Count(); ++i) {
        BoundBox b;
        c.GetUnit(i)->GetBoundBox(b);
        for (double z : {b.zmin, b.zmax}) {
            if (z < box.zmin) box.zmin = z;
            if (z > box.zmax) box.zmax = z;
        }
        for (double x : {b.xmin, b.xmax}) {
            if (x < box.xmin) box.xmin = x;
            if (x > box.xmax) box.xmax = x;
        }
    }
    return box;
}

// Arcs within the lines' box are passed over by GetBoundBox: the box is the
// one every unit's box makes, bit for bit (the sign of a zero included), for
// arcs inside, arcs whose circle or sweep reaches past the lines, arcs alone,
// arcs without coordinates and arcs far out.
TEST_F(ContourAlgorithmsTest, BoxOfLinesAndArcsIsTheOneEveryUnitMakes) {
    // The boxes must agree exactly: NaN on the same sides, equal values with the same sign bit.
    // The arc lambda places both ends on the circle at angles a1 and a2 about the centre.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto arc = [](double zc, double xc, double r, double a1, double a2, int dir) {
        return std::make_unique<CArcUnit>(zc, xc, r, zc + r * std::cos(a1), xc + r * std::sin(a1),
                                          zc + r * std::cos(a2), xc + r * std::sin(a2), dir);
    };
    std::vector<std::pair<const char*, std::unique_ptr<Contour>>> cases;
    // The returned pointer stays valid as more cases are added, since a vector's growth moves the
    // unique_ptr but not the Contour it owns.
    const auto add = [&cases](const char* what) {
        return cases.emplace_back(what, std::make_unique<Contour>()).second.get();
    };
    Contour* inside = add("an arc inside the lines");
    inside->AddUnit(std::make_unique<CLineUnit>(0.0, -10.0, 20.0, 0.0));
    inside->AddUnit(arc(10.0, -5.0, 1.0, 0.3, 2.0, -1));
    Contour* reaching = add("arcs whose sweep reaches past the lines");
    reaching->AddUnit(std::make_unique<CLineUnit>(0.0, -10.0, 20.0, -2.0));
    reaching->AddUnit(arc(10.0, -2.5, 1.0, 0.3, 2.8, -1));
    reaching->AddUnit(arc(19.5, -5.0, 1.0, -1.0, 1.0, -1));
    Contour* circleOnly = add("an arc whose circle, not its sweep, reaches past");
    circleOnly->AddUnit(std::make_unique<CLineUnit>(0.0, -10.0, 20.0, -2.0));
    circleOnly->AddUnit(arc(10.0, -2.5, 1.0, 3.5, 5.9, -1));
    Contour* alone = add("arcs alone");
    alone->AddUnit(arc(0.0, -5.0, 2.0, 0.1, 3.0, -1));
    alone->AddUnit(arc(1.0, -4.0, 1.0, 4.0, 1.0, 1));
    // The arc runs from angle π to 1.5π about (5, -5), reaching z = 0 at its start. The two lines
    // give the same sides first as -0.0 and then as 0.0, so which sign wins depends on the order
    // of the fold.
    Contour* zeros = add("zeros of either sign");
    zeros->AddUnit(arc(5.0, -5.0, 5.0, PI, 1.5 * PI, -1));
    zeros->AddUnit(std::make_unique<CLineUnit>(-0.0, -10.0, 20.0, -0.0));
    zeros->AddUnit(std::make_unique<CLineUnit>(0.0, -10.0, 20.0, 0.0));
    // NaN stands in the arc's start, its centre or its radius, one at a time.
    Contour* noCoordinates = add("arcs without coordinates");
    noCoordinates->AddUnit(std::make_unique<CLineUnit>(0.0, -10.0, 20.0, 0.0));
    noCoordinates->AddUnit(std::make_unique<CArcUnit>(10.0, -5.0, 1.0, nan, nan, 11.0, -5.0, -1));
    noCoordinates->AddUnit(std::make_unique<CArcUnit>(nan, nan, 1.0, 10.0, -5.0, 11.0, -5.0, -1));
    noCoordinates->AddUnit(std::make_unique<CArcUnit>(10.0, -5.0, nan, 9.0, -5.0, 10.0, -4.0, -1));
    Contour* noEnds = add("an arc without ends");
    noEnds->AddUnit(std::make_unique<CLineUnit>(0.0, -10.0, 20.0, 0.0));
    noEnds->AddUnit(std::make_unique<CArcUnit>(10.0, -5.0, 1.0, nan, nan, nan, nan, -1));
    // These units lie beyond ±1e6, the values the fold starts from, on both sides, so those
    // starting values must all be replaced.
    Contour* far = add("arcs past the bounds the box starts from");
    far->AddUnit(std::make_unique<CLineUnit>(2.0e6, -10.0, 4.0e6, 0.0));
    far->AddUnit(arc(3.0e6, -5.0, 1.0, 0.3, 2.0, -1));
    far->AddUnit(std::make_unique<CLineUnit>(-4.0e6, -3.0e6, -2.0e6, -2.0e6));
    far->AddUnit(arc(-3.0e6, -2.5e6, 1.0, 0.3, 2.0, 1));
    std::mt19937 rng(5);
    for (int k = 0; k < 10; ++k) cases.emplace_back("random", RandomContour(rng, 30 + k));
    for (const auto& [what, contour] : cases) {
        SCOPED_TRACE(what);
        const BoundBox fast = contour->GetBoundBox(), slow = EveryUnitBox(*contour);
        for (const auto& [a, b] : {std::pair{fast.zmin, slow.zmin}, std::pair{fast.xmin, slow.xmin},
                                   std::pair{fast.zmax, slow.zmax}, std::pair{fast.xmax, slow.xmax}}) {
            EXPECT_EQ(std::isnan(a), std::isnan(b));
            if (!std::isnan(a)) {
                EXPECT_EQ(a, b);
                EXPECT_EQ(std::signbit(a), std::signbit(b));
            }
        }
    }
}

// Intersect as written out without any pruning: every pair with the box test.
void IntersectEveryPair(const Contour& a, const Contour& b, IntersectPointList& out) {
    // Two ranges overlap when either one's low end lies within the other widened by EPS.
    auto overlap = [](double a1, double a2, double b1, double b2) {
        return (a1 - EPS < b1 && b1 < a2 + EPS) || (b1 - EPS < a1 && a1 < b2 + EPS);
    };
    // For each unit of a in turn, the crossings with every b unit whose box overlaps are gathered.
    // A point already in out or already found for this unit is skipped. Each kept point is tagged
    // with both indexes and its length along a's unit, then they are sorted by that length and
    // appended. The output is ordered by a's unit, then by distance from that unit's start.
    for (int i = 0; i < a.Count(); ++i) {
        std::vector<IntersectPoint> t;
        BoundBox bi;
        a.GetUnit(i)->GetBoundBox(bi);
        for (int j = 0; j < b.Count(); ++j) {
            BoundBox bj;
            b.GetUnit(j)->GetBoundBox(bj);
            if (!overlap(bi.zmin, bi.zmax, bj.zmin, bj.zmax) || !overlap(bi.xmin, bi.xmax, bj.xmin, bj.xmax)) continue;
            IntersectPointList s(5);
            a.GetUnit(i)->Intersect(b.GetUnit(j), s);
            for (IntersectPoint p : s) {
                bool seen = false;
                for (const auto& q : out) seen = seen || IsEqualPoint(q.z, q.x, p.z, p.x);
                for (const auto& q : t) seen = seen || IsEqualPoint(q.z, q.x, p.z, p.x);
                if (seen) continue;
                p.index1 = i;
                p.index2 = j;
                p.length = a.GetUnit(i)->GetLengthToPoint(p.z, p.x);
                t.push_back(p);
            }
        }
        // An exchange sort on length. Only strictly shorter entries move forward.
        for (std::size_t p = 0; p < t.size(); ++p)
            for (std::size_t q = p + 1; q < t.size(); ++q)
                if (t[q].length < t[p].length) std::swap(t[p], t[q]);
        for (const auto& p : t) out.Add(p);
    }
}

// Intersect against IntersectEveryPair: the same crossings in the same order,
// of the same units at the same points. Returns how many there are.
std::uint32_t ExpectIntersectAsEveryPair(const Contour& mine, const Contour& theirs) {
    // Coordinates are compared with exact equality, so the pruned search must reach the same unit
    // pairs and compute the same points. The loop stops at the shorter list so a count mismatch
    // reads past neither.
    IntersectPointList fast(10), slow(10);
    mine.Intersect(theirs, fast, true);
    IntersectEveryPair(mine, theirs, slow);
    EXPECT_EQ(fast.Count(), slow.Count());
    for (std::uint32_t k = 0; k < std::min(fast.Count(), slow.Count()); ++k) {
        EXPECT_EQ(fast[k].index1, slow[k].index1) << k;
        EXPECT_EQ(fast[k].index2, slow[k].index2) << k;
        EXPECT_EQ(fast[k].z, slow[k].z) << k;
        EXPECT_EQ(fast[k].x, slow[k].x) << k;
    }
    // Callers use the count to require that some crossings were found at all.
    return slow.Count();
}

// A crossing counts as self-intersection unless it is an end point of both units, so neighbours
// meeting at a shared vertex do not count.
bool SelfIntersectsEveryPair(const Contour& c) {
    for (int i = 0; i + 1 < c.Count(); ++i)
        for (int j = i + 1; j < c.Count(); ++j) {
            IntersectPointList s(10);
            c.GetUnit(i)->Intersect(c.GetUnit(j), s);
            for (const auto& p : s) {
                auto end = [&](const CUnit& u) {
                    return IsEqualPoint(u.StartPoint.z, u.StartPoint.x, p.z, p.x) ||
                           IsEqualPoint(u.EndPoint.z, u.EndPoint.x, p.z, p.x);
                };
                if (!end(*c.GetUnit(i)) || !end(*c.GetUnit(j))) return true;
            }
        }
    return false;
}

// Each round checks a 40-unit contour against a 30-unit one and checks self-intersection on the
// long contour and on one of 2 to 5 units. selfCrossing > 0 makes sure the random data reached the
// true case at least once.
TEST_F(ContourAlgorithmsTest, PrunedPairsGiveTheResultsOfEveryPair) {
    std::mt19937 rng(7);
    int selfCrossing = 0;
    for (int round = 0; round < 20; ++round) {
        auto a = RandomContour(rng, 40), b = RandomContour(rng, 30);
        {
            SCOPED_TRACE(round);
            ExpectIntersectAsEveryPair(*a, *b);
        }
        auto few = RandomContour(rng, 2 + round % 4);
        for (const Contour* c : {a.get(), few.get()}) {
            EXPECT_EQ(c->HasSelfIntersection(), SelfIntersectsEveryPair(*c)) << round;
            selfCrossing += c->HasSelfIntersection();
        }
    }
    EXPECT_GT(selfCrossing, 0);
}

// A contour of a unit or a few against a long one, either way round, and
// rays along either axis (each makes its own order of the box tests), find
// what every pair finds.
TEST_F(ContourAlgorithmsTest, ShortProbesAndPartnersGiveTheResultsOfEveryPair) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(0.0, 40.0);
    int found = 0;
    for (int round = 0; round < 20; ++round) {
        auto a = RandomContour(rng, 40);
        const double z = coord(rng), x = -coord(rng);
        std::vector<std::unique_ptr<Contour>> probes;
        probes.push_back(RandomContour(rng, 1 + round % 4));
        probes.push_back(MakeLineContour(z, x, z - 100.0, x));
        probes.push_back(MakeLineContour(z, 10.0, z, -100.0));
        // A unit's end on the ray: the slack of the box tests decides.
        const CUnit& unit = *a->GetUnit(round % a->Count());
        // The far end is raised by half an EPS, so the unit's end lies on the line only within the
        // box tests' slack.
        probes.push_back(MakeLineContour(unit.EndPoint.z + 50.0, unit.EndPoint.x, unit.EndPoint.z - 50.0,
                                         unit.EndPoint.x + 0.5 * EPS));
        for (const auto& probe : probes) {
            for (const auto& [mine, theirs] : {std::pair{probe.get(), a.get()}, std::pair{a.get(), probe.get()}}) {
                SCOPED_TRACE(round);
                found += static_cast<int>(ExpectIntersectAsEveryPair(*mine, *theirs));
            }
        }
    }
    EXPECT_GT(found, 0);
}

// Arcs of a long contour against a unit or a few: the partner passes through
// an arc's circle but wide of the arc, touches the arc where it is farthest
// along an axis (its box's edge) to within the slack, or crosses it; one
// arc lies far out past the values GetBoundBox starts from.
TEST_F(ContourAlgorithmsTest, ArcsAgainstAFewUnitsGiveTheResultsOfEveryPair) {
    // The ends of each arc lie at (zc ± c30, -18) and its top at (zc, -16). Each line runs at x =
    // -18 from this arc's left end to the next arc's right end.
    auto arcs = std::make_unique<Contour>();
    // Arcs round (10k, -20), radius 4, from 30 to 150 degrees over their top
    // at x = -16 (their ends lie lower), joined by lines; a short arc wide of
    // its circle's box; a far arc.
    const double c30 = 4.0 * std::cos(PI / 6.0), s30 = 4.0 * std::sin(PI / 6.0);
    for (int k = 0; k < 8; ++k) {
        const double zc = 10.0 * k, xc = -20.0;
        arcs->AddUnit(std::make_unique<CArcUnit>(zc, xc, 4.0, zc + c30, xc + s30, zc - c30, xc + s30, -1));
        arcs->AddUnit(std::make_unique<CLineUnit>(zc - c30, xc + s30, zc + 10.0 + c30, xc + s30));
    }
    // This arc of radius 6 about (100, -20) spans only z ≈ 105.5 to 105.9, while its circle's box
    // reaches down to z = 94, so the probe at z = 94.5 enters the circle's box but misses the arc.
    const double a1 = 0.2, a2 = 0.4;
    arcs->AddUnit(std::make_unique<CArcUnit>(100.0, -20.0, 6.0, 100.0 + 6.0 * std::cos(a1), -20.0 + 6.0 * std::sin(a1),
                                             100.0 + 6.0 * std::cos(a2), -20.0 + 6.0 * std::sin(a2), -1));
    // This arc runs from (3e6 + 2, -20) to (3e6, -18), far past the ±1e6 the box fold starts from.
    arcs->AddUnit(std::make_unique<CArcUnit>(3.0e6, -20.0, 2.0, 3.0e6 + 2.0, -20.0, 3.0e6, -18.0, -1));
    struct Case {
        const char* what;
        double z1, x1, z2, x2;
    };
    for (const Case c : {Case{"through the circle, wide of the short arc", 94.5, -30.0, 94.5, -10.0},
                         Case{"on an arc's top", -10.0, -16.0 + 0.5 * EPS, 200.0, -16.0 + 0.5 * EPS},
                         Case{"just over an arc's top", 25.0, -16.0 - 3.0 * EPS, 35.0, -16.0 - 3.0 * EPS},
                         Case{"across the arcs", -10.0, -17.0, 200.0, -17.0},
                         Case{"along the far arc's start", 2.5e6, -20.0, 3.5e6, -20.0},
                         Case{"between the clamped box and the far arc", 1.5e6, -30.0, 1.5e6, -10.0}}) {
        SCOPED_TRACE(c.what);
        auto probe = MakeLineContour(c.z1, c.x1, c.z2, c.x2);
        // few is the same line plus a second unit from its end, so each case runs with a one-unit
        // and a two-unit partner, both ways round.
        auto few = MakeLineContour(c.z1, c.x1, c.z2, c.x2);
        few->AddUnit(std::make_unique<CLineUnit>(c.z2, c.x2, c.z2 + 1.0, c.x2 - 1.0));
        for (const Contour* partner : {probe.get(), few.get()}) {
            ExpectIntersectAsEveryPair(*arcs, *partner);
            ExpectIntersectAsEveryPair(*partner, *arcs);
        }
    }
    // The line at x = -17 crosses each of the eight arcs twice.
    EXPECT_GT(ExpectIntersectAsEveryPair(*arcs, *MakeLineContour(-10.0, -17.0, 200.0, -17.0)), 8u);
    // A stock's outline with rounded corners, eight units, across the arcs.
    Contour stock;
    // A rounded rectangle over z -5 to 95 and x -30 to -17 with corners of radius 2. Its edge at x
    // = -17 crosses the arcs.
    const double z0 = -5.0, z1 = 95.0, x0 = -30.0, x1 = -17.0, r = 2.0;
    stock.AddUnit(std::make_unique<CLineUnit>(z0 + r, x0, z1 - r, x0));
    stock.AddUnit(std::make_unique<CArcUnit>(z1 - r, x0 + r, r, z1 - r, x0, z1, x0 + r, -1));
    stock.AddUnit(std::make_unique<CLineUnit>(z1, x0 + r, z1, x1 - r));
    stock.AddUnit(std::make_unique<CArcUnit>(z1 - r, x1 - r, r, z1, x1 - r, z1 - r, x1, -1));
    stock.AddUnit(std::make_unique<CLineUnit>(z1 - r, x1, z0 + r, x1));
    stock.AddUnit(std::make_unique<CArcUnit>(z0 + r, x1 - r, r, z0 + r, x1, z0, x1 - r, -1));
    stock.AddUnit(std::make_unique<CLineUnit>(z0, x1 - r, z0, x0 + r));
    stock.AddUnit(std::make_unique<CArcUnit>(z0 + r, x0 + r, r, z0, x0 + r, z0 + r, x0, -1));
    EXPECT_GT(ExpectIntersectAsEveryPair(*arcs, stock), 8u);
    EXPECT_GT(ExpectIntersectAsEveryPair(stock, *arcs), 8u);
}

// A zigzag of lines along Z in `stretches` stretches, each turning back half
// a step short and a little nearer the axis, so that it crosses the one
// before: its boxes come in the order of their Z, in the reverse one, or in a
// few stretches of either.
std::unique_ptr<Contour> Zigzag(int n, int stretches, double step, double x0) {
    // per is the number of units in each stretch, rounded up: 60 units in 3 stretches give per =
    // 20. At each stretch boundary step changes sign and that unit goes only half a step. Within a
    // stretch x alternates between x0 + 1.5 and x0, and every later stretch is lowered by 0.1.
    auto c = std::make_unique<Contour>();
    const int per = (n + stretches - 1) / stretches;
    double z = 0.0, x = x0;
    for (int k = 0; k < n; ++k) {
        const bool turn = k > 0 && k % per == 0;
        if (turn) step = -step;
        const double z2 = z + (turn ? 0.5 * step : step), x2 = x0 + (k % 2 == 0 ? 1.5 : 0.0) - 0.1 * (k / per);
        c->AddUnit(std::make_unique<CLineUnit>(z, x, z2, x2));
        z = z2;
        x = x2;
    }
    return c;
}

// Long contours whose boxes come in order, reversed, in a few stretches or
// in more than a few, against each other and against one to four units.
TEST_F(ContourAlgorithmsTest, OrderedAndShortContoursGiveTheResultsOfEveryPair) {
    struct Case {
        int n, stretches;
        double step;
        int otherN, otherStretches;
        double otherStep;
    };
    // A stretch count of 1 gives boxes in z order. A negative step reverses that order. 3 or 20
    // stretches mix runs of both. The second contour ranges from 1 to 50 units.
    for (const Case c : {Case{60, 1, 1.0, 50, 1, 1.0}, Case{60, 1, -1.0, 50, 1, -1.0}, Case{60, 3, 1.0, 50, 2, 1.0},
                         Case{80, 20, 1.0, 40, 1, 1.0}, Case{60, 1, 1.0, 1, 1, 40.0}, Case{60, 3, -1.0, 3, 1, -9.0},
                         Case{60, 1, 1.0, 4, 2, 11.0}}) {
        SCOPED_TRACE(testing::Message() << c.n << "/" << c.stretches << " against " << c.otherN);
        auto a = Zigzag(c.n, c.stretches, c.step, -10.0), b = Zigzag(c.otherN, c.otherStretches, c.otherStep, -9.7);
        // b starts at x0 = -9.7 and is moved half a step along z, so its slopes cross a's.
        b->Move(0.5, 0.0);  // half a step along: the zigzags cross
        for (const auto& [first, second] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}})
            EXPECT_GT(ExpectIntersectAsEveryPair(*first, *second), 0u);
        // A single stretch never turns back, so the zigzag crosses itself exactly when there is
        // more than one stretch.
        EXPECT_EQ(a->HasSelfIntersection(), c.stretches > 1);
        EXPECT_EQ(a->HasSelfIntersection(), SelfIntersectsEveryPair(*a));
    }
}

// The shaft's units run (0,0)-(0,-20), then to (30,-20), (30,-15), (60,-15), (60,0) and back to
// (0,0). A cut from unit 4 to unit 1 therefore wraps past unit 5 through unit 0. Equal end points
// give nullptr, and two points in order on one unit give a single piece.
TEST_F(ContourAlgorithmsTest, CutPartCyclicWrapsPastTheLastUnit) {
    auto shaft = MakeContour(test::kSteppedShaft);
    auto piece = shaft->CutPartCyclic(At(60, -5, 4), At(10, -20, 1));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(ContourScriptText(*piece),
              "LineSeg( 60,-5, 60,0, 1 );\nLineSeg( 60,0, 0,0, 1 );\nLineSeg( 0,0, 0,-20, 1 );\n"
              "LineSeg( 0,-20, 10,-20, 1 );\n");
    EXPECT_EQ(shaft->CutPartCyclic(At(60, -5, 4), At(60, -5, 4)), nullptr);
    auto same = shaft->CutPartCyclic(At(5, -20, 1), At(25, -20, 1));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(ContourScriptText(*same), "LineSeg( 5,-20, 25,-20, 1 );\n");
    // p2 behind p1 on one unit: the cyclic piece runs round the whole contour.
    auto round = shaft->CutPartCyclic(At(25, -20, 1), At(5, -20, 1));
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->Count(), 7);
    // The piece goes from z = 25 round the whole shaft to z = 5 on the same unit: 7 pieces, 160
    // less the 20 between the two points.
    EXPECT_NEAR(round->GetLength(), 160 - 20, 1e-9);
    EXPECT_TRUE(round->HasBreaks() == false);
    // From a vertex: the empty first piece is dropped.
    auto fromVertex = shaft->CutPartCyclic(At(30, -20, 1), At(45, -15, 3));
    ASSERT_NE(fromVertex, nullptr);
    EXPECT_EQ(ContourScriptText(*fromVertex), "LineSeg( 30,-20, 30,-15, 1 );\nLineSeg( 30,-15, 45,-15, 1 );\n");
    EXPECT_EQ(shaft->CutPartCyclic(At(1, 1, 9), At(2, 2, 0)), nullptr);  // a bad index
}

// CutPart copies each unit's FromComplex flag. Shaft unit 2 becomes piece 1 of the cut from unit 1
// to unit 3.
TEST_F(ContourAlgorithmsTest, CutPartDoesNotWrapAndKeepsTheComplexMarker) {
    auto shaft = MakeContour(test::kSteppedShaft);
    shaft->GetUnit(2)->FromComplex = true;
    auto piece = shaft->CutPart(At(10, -20, 1), At(45, -15, 3));
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->Count(), 3);
    EXPECT_TRUE(piece->GetUnit(1)->FromComplex);
    EXPECT_FALSE(piece->GetUnit(0)->FromComplex);
    EXPECT_DOUBLE_EQ(piece->GetUnit(2)->EndPoint.z, 45);
    // Backwards: only the two end pieces, which do not join.
    auto back = shaft->CutPart(At(45, -15, 3), At(10, -20, 1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count(), 2);
}

// GetMidPoint gives (1.5, 0), the middle of the first and longer unit. A length past the contour's
// 4, or an empty contour, leaves zeros.
TEST_F(ContourAlgorithmsTest, MidPoints) {
    auto c = MakeContour("LineSeg( 0,0, 3,0, 1 );\nLineSeg( 3,0, 4,0, 1 );\n");
    IntersectPoint out;
    c->GetMidPoint(out);
    EXPECT_DOUBLE_EQ(out.z, 1.5);
    EXPECT_DOUBLE_EQ(out.x, 0);
    c->GetUnitMidPointAtLength(out, 10);
    EXPECT_EQ(out.z, 0);
    Contour().GetMidPoint(out);
    EXPECT_EQ(out.z, 0);
    // p1 at the junction goes to the later unit, p2 to the earlier one.
    c->GetMidPointBetween(out, At(3, 0, 0), At(4, 0, 1));
    EXPECT_DOUBLE_EQ(out.z, 3.5);
    c->GetMidPointBetween(out, At(1, 0, 0), At(3.5, 0, 1));
    EXPECT_DOUBLE_EQ(out.z, 3);  // different units: the end of p1's unit
    EXPECT_EQ(out.index1, 0);
    auto filleted = MakeContour(test::kFilleted);
    filleted->GetMidPointBetween(out, At(20, -10, 2), At(25, -15, 2));
    // The filleted arc runs from (20, -10) to (25, -15) about (20, -15), so its midpoint lies at
    // 45 degrees.
    EXPECT_NEAR(out.z, 20 + 5 * std::cos(PI / 4), 1e-9);
    EXPECT_NEAR(out.x, -15 + 5 * std::sin(PI / 4), 1e-9);
}

// Each script's expected closed, breaks and self-crossing flags. A contour ending on the middle of
// its first unit is not closed but does cross itself. An empty contour is not closed.
TEST_F(ContourAlgorithmsTest, ShapeChecks) {
    struct Case {
        std::string_view script;
        bool closed, breaks, selfCrossing;
    };
    const Case cases[] = {
        {test::kSteppedShaft, true, false, false},
        {test::kFilleted, true, false, false},
        {test::kOpenChain, false, false, false},
        {test::kFigureEight, true, false, true},
        {"LineSeg( 0,0, 1,0, 1 );\nLineSeg( 2,0, 3,0, 1 );\n", false, true, false},
        // Lines only: the last one ends on the middle of the first.
        {"LineSeg( 0,0, 2,0, 1 );\nLineSeg( 2,0, 2,1, 1 );\nLineSeg( 2,1, 1,1, 1 );\nLineSeg( 1,1, 1,0, 1 );\n", false,
         false, true},
        // Lines crossing in the middle of both, away from their ends.
        {"LineSeg( 0,0, 2,2, 1 );\nLineSeg( 2,2, 2,0, 1 );\nLineSeg( 2,0, 0,2, 1 );\n", false, false, true},
    };
    for (const Case& c : cases) {
        auto contour = MakeContour(c.script);
        EXPECT_EQ(contour->IsClosed(), c.closed) << c.script;
        EXPECT_EQ(contour->HasBreaks(), c.breaks) << c.script;
        EXPECT_EQ(contour->HasSelfIntersection(), c.selfCrossing) << c.script;
    }
    EXPECT_FALSE(Contour().IsClosed());
}

// Reverse keeps the same unit objects and flips them: of the seven units, index 2 becomes index 6
// − 2 = 4 and its DirVector becomes -1. A second Reverse restores the script text exactly.
TEST_F(ContourAlgorithmsTest, ReverseKeepsTheUnitsAndTwiceRestores) {
    auto c = MakeContour(test::kFilleted);
    const std::string before = ContourScriptText(*c);
    CUnit* arc = c->GetUnit(2);
    c->Reverse();
    EXPECT_EQ(c->GetUnit(4), arc);
    EXPECT_EQ(arc->DirVector, -1);
    EXPECT_TRUE(c->IsClosed());
    EXPECT_DOUBLE_EQ(c->GetFirstUnit()->StartPoint.z, 0);
    EXPECT_DOUBLE_EQ(c->GetFirstUnit()->EndPoint.z, 40);
    c->Reverse();
    EXPECT_EQ(ContourScriptText(*c), before);
}

TEST_F(ContourAlgorithmsTest, ShiftStartAndChain) {
    auto rect = MakeContour(
        "LineSeg( 10,-10, 0,-10, 1 );\nLineSeg( 0,-10, 0,0, 1 );\nLineSeg( 0,0, 10,0, 1 );\n"
        "LineSeg( 10,0, 10,-10, 1 );\n");
    // The rectangle keeps its order but is rotated to start at (0, 0), the only corner with both
    // the least z and the greatest x.
    rect->ShiftStartToExtreme();
    EXPECT_EQ(ContourScriptText(*rect),
              "LineSeg( 0,0, 10,0, 1 );\nLineSeg( 10,0, 10,-10, 1 );\nLineSeg( 10,-10, 0,-10, 1 );\n"
              "LineSeg( 0,-10, 0,0, 1 );\n");
    auto shuffled =
        MakeContour("LineSeg( 0,0, 10,0, 1 );\nLineSeg( 10,-10, 20,-10, 1 );\nLineSeg( 10,0, 10,-10, 1 );\n");
    // ChainUnits reorders the units so each starts where the previous one ends, giving the open
    // chain fixture.
    shuffled->ChainUnits();
    EXPECT_EQ(ContourScriptText(*shuffled), test::kOpenChain);
}

// The figure eight is cut back to a closed triangle without self-crossing, while the shaft, which
// has no loops, comes back unchanged.
TEST_F(ContourAlgorithmsTest, RemoveLoopsCutsTheFigureEight) {
    auto c = MakeContour(test::kFigureEight);
    c->RemoveLoops();
    EXPECT_EQ(ContourScriptText(*c), "LineSeg( 0,0, 10,0, 1 );\nLineSeg( 10,0, 5,-5, 1 );\nLineSeg( 5,-5, 0,0, 1 );\n");
    EXPECT_TRUE(c->IsClosed());
    EXPECT_FALSE(c->HasSelfIntersection());
    auto shaft = MakeContour(test::kSteppedShaft);
    shaft->RemoveLoops();
    EXPECT_EQ(ContourScriptText(*shaft), test::kSteppedShaft);
}

TEST_F(ContourAlgorithmsTest, RemoveZeroLengthUnits) {
    auto c = MakeContour("LineSeg( 0,0, 0,0, 1 );\nLineSeg( 0,0, 5,0, 1 );\nLineSeg( 5,0, 5,0.0000001, 1 );\n");
    EXPECT_EQ(c->GetNonZeroUnitCount(), 1);
    c->RemoveZeroLengthUnits();
    EXPECT_EQ(ContourScriptText(*c), "LineSeg( 0,0, 5,0, 1 );\n");
}

// Records the units the merge passes to the simulation hook.
class RecordingSimulation : public SimulationUnitList {
public:
    bool DefersHostDeletions() const override { return true; }
    void AddChangedUnit(CUnit* unit) override { added.push_back(unit); }
    void RemoveChangedUnit(const CUnit* unit) override { removed.push_back(unit); }
    std::vector<const CUnit*> added, removed;
};

TEST_F(ContourAlgorithmsTest, MergeCollapsesOverlappingRunsWithTheirObjects) {
    auto c = MakeContour(
        "LineSeg( 0,0, 5,0, 1 );\nLineSeg( 3,0, 8,0, 1 );\nLineSeg( 6,0, 10,0, 1 );\n"
        "LineSeg( 10,0, 10,-5, 1 );\n");
    std::vector<HostObjectPtr> objects;
    for (int k = 0; k < 3; ++k) {
        objects.push_back(std::make_shared<HostObject>());
        c->GetUnit(k)->AddObject(objects.back());
    }
    const CUnit* survivor = c->GetUnit(2);
    RecordingSimulation simulation;
    SetSimulationUnitList(&simulation);
    c->MergeOverlappingUnits();
    SetSimulationUnitList(nullptr);
    EXPECT_EQ(ContourScriptText(*c), "LineSeg( 0,0, 10,0, 1 );\nLineSeg( 10,0, 10,-5, 1 );\n");
    for (const auto& o : objects) EXPECT_TRUE(c->GetUnit(0)->HasObject(o));
    EXPECT_EQ(c->GetUnit(0), survivor);
    EXPECT_EQ(simulation.added.size(), 2u);
    EXPECT_EQ(simulation.removed.size(), 2u);
}

// A unit followed by a part of itself (sketch input often holds such doubles):
// the merged unit keeps the whole length.
TEST_F(ContourAlgorithmsTest, MergeKeepsAContainingUnitWhole) {
    // The pairs are: a line then a part of it, a partial overlap, a part then the whole, two
    // abutting lines, and an arc of a circle with a part of it. A line followed by its reverse
    // stays as two units.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"LineSeg( 0,0, 10,0, 1 );\nLineSeg( 0,0, 5,0, 1 );\n", "LineSeg( 0,0, 10,0, 1 );\n"},
        {"LineSeg( 5,0, 10,0, 1 );\nLineSeg( 0,0, 7,0, 1 );\n", "LineSeg( 0,0, 10,0, 1 );\n"},
        {"LineSeg( 2,0, 5,0, 1 );\nLineSeg( 0,0, 10,0, 1 );\n", "LineSeg( 0,0, 10,0, 1 );\n"},
        {"LineSeg( 0,0, 5,0, 1 );\nLineSeg( 5,0, 10,0, 1 );\n", "LineSeg( 0,0, 10,0, 1 );\n"},
        {"ArcByPoint( 0,0, 10, -10,0, 10,0, -1, 1 );\nArcByPoint( 0,0, 10, -10,0, 0,10, -1, 1 );\n",
         "ArcByPoint( 0,0, 10, -10,0, 10,0, -1, 1 );\n"},
        {"LineSeg( 0,0, 5,0, 1 );\nLineSeg( 5,0, 0,0, 1 );\n", "LineSeg( 0,0, 5,0, 1 );\nLineSeg( 5,0, 0,0, 1 );\n"},
    };
    for (const auto& [in, out] : cases) {
        auto c = MakeContour(in);
        c->MergeOverlappingUnits();
        EXPECT_EQ(ContourScriptText(*c), out) << in;
    }
}

TEST_F(ContourAlgorithmsTest, SimplifiedCopiesOfLinesAndArcs) {
    // The leading zero-length line is dropped from the simple copy, and a contour holding only
    // that line gives nullptr. ExpandGaps clones all 8 units, the zero line included.
    // ExpandComplex gives nullptr when there is nothing complex to expand.
    auto c = MakeContour("LineSeg( 0,0, 0,0, 1 );\n" + std::string(test::kFilleted));
    auto simple = c->GetSimpleContour();
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(ContourScriptText(*simple), test::kFilleted);
    EXPECT_EQ(MakeContour("LineSeg( 0,0, 0,0, 1 );\n")->GetSimpleContour(), nullptr);
    auto gaps = c->ExpandGaps();
    ASSERT_NE(gaps, nullptr);
    EXPECT_EQ(gaps->Count(), 8);  // nothing but lines and arcs: every unit cloned
    EXPECT_EQ(c->ExpandComplex(), nullptr);
}

}  // namespace
}  // namespace zarvento

namespace zarvento {
namespace {

TEST_F(ContourAlgorithmsTest, UnitsWithoutCoordinatesTakeNoPartInPairSearches) {
    auto c = MakeContour(test::kFigureEight);
    const double nan = std::nan("");
    // Each added line has NaN for one coordinate of each end.
    for (int k = 0; k < 50; ++k) c->AddUnit(std::make_unique<CLineUnit>(nan, k, k, nan));
    EXPECT_TRUE(c->HasSelfIntersection());
    IntersectPointList list(5);
    c->Intersect(*MakeLineContour(-1, -5, 11, -5), list, true);
    // The line at x = -5 still finds its single crossing with the eight.
    EXPECT_EQ(list.Count(), 1u);
    c->RemoveLoops();  // the eight no longer closes at the last unit: units 1 and 2 go
    EXPECT_EQ(c->Count(), 52);
}

}  // namespace
}  // namespace zarvento

namespace zarvento {
namespace {

// A stand-in gap from (10, 0) to (10, -10), bridged by two lines.
class StandInGap final : public CUnit {
public:
    // The gap runs from (10, 0) to (10, -10), and its two bridges meet at (10, -5). GetSimpleCopy
    // gives nullptr, so no geometry-only copy of it exists.
    StandInGap() : CUnit(kUnitGap), b1(10, 0, 10, -5), b2(10, -5, 10, -10) {
        StartPoint.z = EndPoint.z = 10;
        EndPoint.x = -10;
    }
    UnitPtr Clone() const override { return std::make_unique<StandInGap>(); }
    UnitPtr GetSimpleCopy() const override { return nullptr; }
    bool IsPointOnUnit(double z, double x, int flag = 0) const override {
        return b1.IsPointOnUnit(z, x, flag) || b2.IsPointOnUnit(z, x, flag);
    }
    const CUnit* GetBridge(int index) const override { return index == 0 ? &b1 : index == 1 ? &b2 : nullptr; }
    double GetLength() const override { return b1.GetLength() + b2.GetLength(); }
    double GetLength3D() const override { return GetLength(); }
    // Length along the gap is taken as -x, so (10, -5) is 5 along.
    double GetLengthToPoint(double, double x) const override { return -x; }
    double GetLengthToPoint3D(double, double, double) const override { return 0; }
    void GetMidPoint(IntersectPoint& out, double, double, double, double) const override { out = {}; }
    void GetBoundBox(BoundBox& box) const override { box = {10, -10, 10, 0}; }
    CLineUnit b1, b2;
};

// The gap joins the first line's end (10, 0) to the last line's start (10, -10).
std::unique_ptr<Contour> ChainWithGap() {
    auto c = MakeContour("LineSeg( 0,0, 10,0, 1 );\n");
    c->AddUnit(std::make_unique<StandInGap>());
    c->AddUnit(std::make_unique<CLineUnit>(10, -10, 20, -10));
    return c;
}

// Both the simple copy and ExpandGaps replace the gap with its two bridge lines.
TEST_F(ContourAlgorithmsTest, GapsGiveTheirBridges) {
    auto c = ChainWithGap();
    EXPECT_EQ(c->GetGapCount(), 1);
    EXPECT_EQ(c->GetGapUnit(0), c->GetUnit(1));
    const std::string bridged =
        "LineSeg( 0,0, 10,0, 1 );\nLineSeg( 10,0, 10,-5, 1 );\nLineSeg( 10,-5, 10,-10, 1 );\n"
        "LineSeg( 10,-10, 20,-10, 1 );\n";
    auto simple = c->GetSimpleContour();
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(ContourScriptText(*simple), bridged);
    auto expanded = c->ExpandGaps();
    ASSERT_NE(expanded, nullptr);
    EXPECT_EQ(ContourScriptText(*expanded), bridged);
    EXPECT_EQ(c->ExpandComplex(), nullptr);
}

// A gap makes no geometry-only copy: a cut across it leaves the gap out
// instead of failing.
TEST_F(ContourAlgorithmsTest, CutsSkipUnitsWithoutACopy) {
    // The cut from (5, 0) on unit 0 to (15, -10) on unit 2 keeps only the two line pieces, with a
    // break between them. A cut lying wholly on the gap gives nullptr.
    auto c = ChainWithGap();
    auto plain = c->CutPart(At(5, 0, 0), At(15, -10, 2));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ContourScriptText(*plain), "LineSeg( 5,0, 10,0, 1 );\nLineSeg( 10,-10, 15,-10, 1 );\n");
    auto cyclic = c->CutPartCyclic(At(15, -10, 2), At(5, 0, 0));
    ASSERT_NE(cyclic, nullptr);
    EXPECT_EQ(cyclic->Count(), 2);
    EXPECT_EQ(c->CutPart(At(10, -2, 1), At(10, -8, 1)), nullptr);
}

}  // namespace
}  // namespace zarvento

namespace zarvento {
namespace {

// RemoveLoops written out over every later unit, without box pruning.
void RemoveLoopsEveryPair(Contour& c) {
    // For each unmarked unit i, the first later unit j that is not its direct successor and
    // crosses it closes a loop. For i = 0, a last unit that closes the contour onto it is skipped
    // as well. The units between i and j are marked, i is cut to end at the first crossing and j
    // to start there, and the search moves on to the next i. Marked units are deleted from the
    // back so the remaining indexes stay valid.
    const int n = c.Count();
    std::vector<char> marked(static_cast<std::size_t>(n), 0);
    auto startsWhereEnds = [](const CUnit& next, const CUnit& prev) {
        return IsEqualPoint(next.StartPoint.z, next.StartPoint.x, prev.EndPoint.z, prev.EndPoint.x);
    };
    for (int i = 0; i + 1 < n; ++i) {
        if (marked[static_cast<std::size_t>(i)]) continue;
        for (int j = i + 1; j < n; ++j) {
            CUnit& a = *c.GetUnit(i);
            CUnit& b = *c.GetUnit(j);
            if (startsWhereEnds(b, a) || (i == 0 && j == n - 1 && startsWhereEnds(a, b))) continue;
            IntersectPointList s(5);
            a.Intersect(&b, s);
            if (s.Empty()) continue;
            for (int k = i + 1; k < j; ++k) marked[static_cast<std::size_t>(k)] = 1;
            a.SetEndPoint(s[0].z, s[0].x);
            b.SetStartPoint(s[0].z, s[0].x);
            break;
        }
    }
    for (int k = n - 1; k >= 0; --k)
        if (marked[static_cast<std::size_t>(k)]) c.DeleteUnit(c.GetUnit(k));
}

// Both copies must print the same script text. The count of shortened rounds, over 10 of 30, makes
// sure the loop removal actually ran on this data.
TEST_F(ContourAlgorithmsTest, PrunedRemoveLoopsMatchesEveryPair) {
    std::mt19937 rng(11);
    int shortened = 0;
    for (int round = 0; round < 30; ++round) {
        auto fast = RandomContour(rng, 5 + round);
        auto slow = fast->Clone();
        const int before = fast->Count();
        fast->RemoveLoops();
        RemoveLoopsEveryPair(*slow);
        ASSERT_EQ(ContourScriptText(*fast), ContourScriptText(*slow)) << round;
        shortened += fast->Count() < before;
    }
    EXPECT_GT(shortened, 10);
}

}  // namespace
}  // namespace zarvento
