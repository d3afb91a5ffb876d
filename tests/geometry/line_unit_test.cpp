// The line unit: on-segment test, intersections, offsets, sampling and texts.
#include "geometry/line_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/circle_unit.h"
#include "geometry/exception.h"
#include "geometry/primitives.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::CleanStateTest;

// Holds only the two coordinates of a point, so expected results can be written as brace lists and
// compared without the other fields of a list entry.
struct P {
    double z, x;
};

// Copies just the coordinates, in list order; the arc test uses this to compare results as a set
// rather than by position.
std::vector<P> Points(const IntersectPointList& list) {
    std::vector<P> out;
    for (const auto& p : list) out.push_back({p.z, p.x});
    return out;
}

// Asserts the count first so the indexed loop below never reads past either sequence, then
// compares point by point in order, so a right set in the wrong order fails.
void ExpectPoints(const IntersectPointList& list, const std::vector<P>& expected, double tol = 1e-9) {
    ASSERT_EQ(list.Count(), expected.size());
    for (std::uint32_t i = 0; i < list.Count(); ++i) {
        EXPECT_NEAR(list[i].z, expected[i].z, tol) << "point " << i;
        EXPECT_NEAR(list[i].x, expected[i].x, tol) << "point " << i;
    }
}

// Each test runs on the CleanStateTest fixture and adds no members of its own.
class LineUnitTest : public CleanStateTest {};

// A segment with constant X, and a zero-length one, get the same name; constant Z gets a second
// name and both coordinates changing a third. A segment from the 3D factory gets an empty name.
TEST_F(LineUnitTest, SurfaceNameFollowsTheSweptShape) {
    EXPECT_EQ(CLineUnit(0, -5, 10, -5).SurfaceName, "Цилиндр");
    EXPECT_EQ(CLineUnit(3, -5, 3, -10).SurfaceName, "Плоскость");
    EXPECT_EQ(CLineUnit(0, -5, 10, -8).SurfaceName, "Конус");
    EXPECT_EQ(CLineUnit(1, 1, 1, 1).SurfaceName, "Цилиндр");
    EXPECT_EQ(CLineUnit::CLineUnitXYZ(0, 0, 0, 1, 1, 1)->SurfaceName, "");
    // The fifth argument sets IsRapid; Kind is 'L' and DirVector defaults to 1.
    const CLineUnit line(0, -5, 10, -5, true);
    EXPECT_EQ(line.Kind, 'L');
    EXPECT_EQ(line.DirVector, 1);
    EXPECT_TRUE(line.IsRapid);
    // The simple copy drops the rapid flag.
    EXPECT_FALSE(line.GetSimpleCopy()->IsRapid);
}

TEST_F(LineUnitTest, PointOnUnitCoversTheThreeShapes) {
    struct Case {
        double z1, x1, z2, x2;  // segment
        double z, x;
        bool on;
    };
    // Points half of e off pass and points 2e off fail, so the on-segment tolerance lies between
    // them; for the oblique case, 3e straight up is about 2.68e across the line, since c is about
    // 0.894.
    const double e = 1e-6;
    // c and s are the unit direction of the oblique segment to (10, 5). Stepping 2e along it from
    // an end leaves the carrier untouched, so only the end check can reject those points.
    const double c = std::cos(std::atan2(5, 10)), s = std::sin(std::atan2(5, 10));
    const Case cases[] = {
        // parallel to the axis
        {0, 0, 10, 0, 0, 0, true},
        {0, 0, 10, 0, 10, 0, true},
        {0, 0, 10, 0, 5, 0, true},
        {0, 0, 10, 0, 5, 0.5 * e, true},
        {0, 0, 10, 0, 5, 2 * e, false},
        {0, 0, 10, 0, 10 + 2 * e, 0, false},
        {0, 0, 10, 0, 10 + 0.5 * e, 0, true},
        {0, 0, 10, 0, -2 * e, 0, false},
        // perpendicular to the axis
        {0, 0, 0, 10, 0, 0, true},
        {0, 0, 0, 10, 0, 10, true},
        {0, 0, 0, 10, 0, 5, true},
        {0, 0, 0, 10, 0, 10 + 2 * e, false},
        {0, 0, 0, 10, 2 * e, 5, false},
        // oblique
        {0, 0, 10, 5, 0, 0, true},
        {0, 0, 10, 5, 10, 5, true},
        {0, 0, 10, 5, 5, 2.5, true},
        {0, 0, 10, 5, 10 + 2 * e * c, 5 + 2 * e * s, false},
        {0, 0, 10, 5, 5, 2.5 + 3 * e, false},
        {0, 0, 10, 5, -2 * e * c, -2 * e * s, false},
    };
    for (const auto& k : cases) {
        const CLineUnit line(k.z1, k.x1, k.z2, k.x2);
        EXPECT_EQ(line.IsPointOnUnit(k.z, k.x), k.on)
            << "(" << k.z1 << "," << k.x1 << ")-(" << k.z2 << "," << k.x2 << ") at (" << k.z << "," << k.x << ")";
    }
}

// The segment runs from (10, 0) to (0, -10), so its length is sqrt(200), (5, -5) is its midpoint
// at sqrt(50), and its direction (-10, -10) is 5 PI / 4. Start angle, end angle and angle are one
// value, and the angle tolerance is 1e-6 over the length.
TEST_F(LineUnitTest, MeasuresAnglesBoxesAndMidpoints) {
    const CLineUnit line(10, 0, 0, -10);
    EXPECT_NEAR(line.GetLength(), std::sqrt(200.0), 1e-12);
    EXPECT_NEAR(line.GetLengthToPoint(5, -5), std::sqrt(50.0), 1e-12);
    EXPECT_NEAR(line.GetAngle(), 5 * PI / 4, 1e-12);
    EXPECT_EQ(line.GetStartAngle(), line.GetAngle());
    EXPECT_EQ(line.GetEndAngle(), line.GetAngle());
    EXPECT_EQ(line.GetCurvature(), 0.0);
    EXPECT_NEAR(line.GetAngleTolerance(), 1e-6 / std::sqrt(200.0), 1e-20);
    BoundBox box;
    line.GetBoundBox(box);
    EXPECT_EQ(box.zmin, 0);
    EXPECT_EQ(box.xmin, -10);
    EXPECT_EQ(box.zmax, 10);
    EXPECT_EQ(box.xmax, 0);
    // index1 and unit are preset so the test shows that GetMiddlePoint resets them to 0 and null
    // rather than keeping what the caller left.
    IntersectPoint mid;
    mid.index1 = 7;
    mid.unit = &line;
    line.GetMiddlePoint(mid);
    EXPECT_EQ(mid.z, 5);
    EXPECT_EQ(mid.x, -5);
    EXPECT_EQ(mid.index1, 0);
    EXPECT_EQ(mid.unit, nullptr);

    // From (0,0,0) to (1,2,2) the length is sqrt(1+4+4) = 3. The distance to (0,0,2) is the
    // straight distance from the start, 2, not the 4/3 a projection onto the segment would give.
    const auto space = CLineUnit::CLineUnitXYZ(0, 0, 0, 1, 2, 2);
    EXPECT_DOUBLE_EQ(space->GetLength3D(), 3.0);
    EXPECT_DOUBLE_EQ(space->GetLengthToPoint3D(0, 0, 2), 2.0);
}

// Being collinear is not enough: the reversed segment and the arc are both rejected. IsOverlap
// needs a shared stretch of the same kind, so a touching arc does not count.
TEST_F(LineUnitTest, SameCarrierComparesDirections) {
    const CLineUnit a(0, 0, 10, 0);
    EXPECT_TRUE(a.IsSameCarrier(CLineUnit(5, 0, 20, 0)));
    EXPECT_FALSE(a.IsSameCarrier(CLineUnit(20, 0, 5, 0)));
    EXPECT_FALSE(a.IsSameCarrier(CLineUnit(0, 0, 10, 1)));
    EXPECT_FALSE(a.IsSameCarrier(CArcUnit(0, 0, 10, 10, 0, 0, 10, -1)));
    EXPECT_TRUE(a.IsOverlap(CLineUnit(5, 0, 20, 0)));
    EXPECT_FALSE(a.IsOverlap(CLineUnit(11, 0, 20, 0)));
    EXPECT_FALSE(a.IsOverlap(CArcUnit(10, 5, 5, 10, 0, 15, 5, -1)));  // touches, other kind
    // Directions either side of +Z are close as angles though 2 PI apart as
    // numbers; the turn allowed moves the longer line's far end by EPS.
    EXPECT_TRUE(CLineUnit(0, 0, 1, -1e-8).IsSameCarrier(CLineUnit(1, -1e-8, 11, 0)));
    EXPECT_FALSE(CLineUnit(0, 0, 1, -1e-8).IsSameCarrier(CLineUnit(1, -1e-8, 101, 1e-5)));
    // A point lies on every carrier through it.
    EXPECT_TRUE(a.IsSameCarrier(CLineUnit(10, 0, 10, 0)));
}

// Lines meeting at a corner, and lines running on nearly alike, are told
// apart without their angles; the answer stays the angles' one, also near
// the allowed turn and for directions within a hair of an axis (which the
// angles take as the axis).
TEST_F(LineUnitTest, SameCarrierAgreesWithTheAnglesNearTheAllowedTurn) {
    // Reference rule: the angle difference is wrapped into [0, PI], so 0.1 and 2 PI - 0.1 differ
    // by 0.2, not 2 PI - 0.2. It is then compared with EPS over the longer length.
    auto byAngles = [](const CLineUnit& a, const CLineUnit& b) {
        const double length = std::max(a.GetLength(), b.GetLength());
        double turn = std::fabs(a.GetAngle() - b.GetAngle());
        if (turn > PI) turn = 2.0 * PI - turn;
        return turn < EPS / length;
    };
    // Bases 1e-13 either side of +Z and of the other axes exercise the wrap and directions the
    // angles round onto an axis.
    const double bases[] = {0.0, 1e-13, -1e-13, 0.3, PI / 2, PI / 2 + 1e-13, PI, 3 * PI / 2 - 1e-13, 5.9};
    const double lengths[] = {1e-4, 0.5, 7.0, 900.0};
    // Factors 0.99 and 1.01 put turns just inside and just outside the limit, 0 gives a straight
    // continuation, and the large ones give clear corners.
    const double factors[] = {0.0, 0.1, 0.24, 0.26, 0.5, 0.99, 1.01, 1.5, 2.0, 4.0, 1e3, 1e6};
    int checked = 0, apart = 0;
    for (double base : bases)
        for (double l1 : lengths)
            for (double l2 : lengths)
                for (double factor : factors)
                    for (double sign : {1.0, -1.0}) {
                        const double limit = EPS / std::max(l1, l2);
                        // Positive turns are capped at PI, a full reversal; negative ones are not
                        // capped.
                        const double turn = std::min(sign * factor * limit, PI);
                        // a runs from the origin to (z1, x1), and b starts where a ends, so each
                        // pair meets at a corner.
                        const double z1 = l1 * std::cos(base), x1 = l1 * std::sin(base);
                        const CLineUnit a(0, 0, z1, x1);
                        const CLineUnit b(z1, x1, z1 + l2 * std::cos(base + turn), x1 + l2 * std::sin(base + turn));
                        SCOPED_TRACE(::testing::Message()
                                     << "base " << base << " lengths " << l1 << ", " << l2 << " turn " << turn);
                        const bool expected = byAngles(a, b);
                        EXPECT_EQ(a.IsSameCarrier(b), expected);
                        // The swapped call is checked against the reference computed in the same
                        // order, since the longer length and the wrap are taken per pair.
                        EXPECT_EQ(b.IsSameCarrier(a), byAngles(b, a));
                        ++checked;
                        apart += expected ? 0 : 1;
                    }
    // Both answers occur among the cases.
    EXPECT_GT(apart, 0);
    // Guards against a grid whose cases all fall on one side, which would let a constant answer
    // pass.
    EXPECT_LT(apart, checked);
    // Lines pointing apart are never on one carrier.
    EXPECT_FALSE(CLineUnit(0, 0, 1, 0).IsSameCarrier(CLineUnit(1, 0, 0.5, 1e-9)));
}

// Only points on both segments are returned. A collinear overlap yields no points rather than a
// shared stretch, while touching ends and an end on the other's interior each yield one.
TEST_F(LineUnitTest, IntersectionsAreFilteredToBothUnits) {
    struct Case {
        const char* name;
        CLineUnit other;
        std::vector<P> expected;
    };
    const CLineUnit self(0, 0, 10, 0);
    const Case cases[] = {
        {"crossing", CLineUnit(5, -5, 5, 5), {{5, 0}}},
        {"carriers cross beyond the end", CLineUnit(15, -5, 15, 5), {}},
        {"parallel", CLineUnit(0, 1, 10, 1), {}},
        {"collinear overlap", CLineUnit(5, 0, 15, 0), {}},
        {"end meets start", CLineUnit(10, 0, 10, 5), {{10, 0}}},
        {"end of the other on the interior", CLineUnit(5, 0, 5, 5), {{5, 0}}},
    };
    for (const auto& c : cases) {
        IntersectPointList list;
        self.Intersect(&c.other, list);
        SCOPED_TRACE(c.name);
        ExpectPoints(list, c.expected);
    }
}

TEST_F(LineUnitTest, IntersectsArcsWithTangencyAndFilteringButNotCircles) {
    // Upper half circle of radius 10, counter-clockwise from (10, 0) to (-10, 0).
    const CArcUnit upper(0, 0, 10, 10, 0, -10, 0, -1);
    // This arc joins (0, 10) and (10, 0) with direction 1, so of the two crossings of x = 5 only
    // the one at positive z lies on it.
    const CArcUnit quarter(0, 0, 10, 0, 10, 10, 0, 1);
    // A line x = 5 meets radius 10 at z = plus or minus sqrt(100 - 25).
    const double h = std::sqrt(75.0);
    struct Case {
        const char* name;
        CLineUnit line;
        const CArcUnit* arc;
        std::vector<P> expected;
    };
    const Case cases[] = {
        {"tangent", CLineUnit(-10, 10, 10, 10), &upper, {{0, 10}}},
        {"two crossings", CLineUnit(-20, 5, 20, 5), &upper, {{h, 5}, {-h, 5}}},
        {"the later one off the arc", CLineUnit(-20, 5, 20, 5), &quarter, {{h, 5}}},
        {"the earlier one off the arc", CLineUnit(20, 5, -20, 5), &quarter, {{h, 5}}},
        {"off the segment", CLineUnit(-20, 5, -15, 5), &upper, {}},
        {"the carrier misses", CLineUnit(-20, 11, 20, 11), &upper, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IntersectPointList list;
        c.line.Intersect(c.arc, list);
        // The primitive's order is kept; compare as a set of at most two.
        auto got = Points(list);
        // The count must match exactly. Each expected point is then searched for anywhere among
        // the results, so the order of the two crossings is free.
        ASSERT_EQ(got.size(), c.expected.size());
        for (const auto& e : c.expected) {
            bool found = false;
            for (const auto& g : got) found |= std::fabs(g.z - e.z) < 1e-9 && std::fabs(g.x - e.x) < 1e-9;
            EXPECT_TRUE(found) << e.z << "," << e.x;
        }
    }

    // A line does not intersect a full circle, while the circle does intersect
    // the line: region subtraction puts the circle first for that reason.
    const CCircleUnit circle(0, 0, 10, 1);
    // This line crosses the full circle at (-10, 0) and (10, 0).
    const CLineUnit through(-20, 0, 20, 0);
    IntersectPointList fromLine, fromCircle;
    through.Intersect(&circle, fromLine);
    circle.Intersect(&through, fromCircle);
    EXPECT_EQ(fromLine.Count(), 0u);
    EXPECT_EQ(fromCircle.Count(), 2u);

    IntersectPointList none;
    // A null other unit leaves the list empty without throwing.
    through.Intersect(nullptr, none);
    EXPECT_EQ(none.Count(), 0u);
}

// With true the offset moves a quarter turn from the travel direction, from +Z toward +X: +Z
// travel lands on +X and -X travel lands on +Z. DirVector -1 does not flip this and is copied to
// the offset.
TEST_F(LineUnitTest, OffsetLiesLeftOfTravelWithExtensions) {
    CLineUnit line(0, 0, 10, 0);
    line.DirVector = -1;
    // The offset refers back to line through SourceUnit.
    auto offset = line.GetOffsetUnit(true, 2);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->Kind, 'L');
    EXPECT_NEAR(offset->StartPoint.z, 0, 1e-12);
    EXPECT_NEAR(offset->StartPoint.x, 2, 1e-12);
    EXPECT_NEAR(offset->EndPoint.z, 10, 1e-12);
    EXPECT_NEAR(offset->EndPoint.x, 2, 1e-12);
    EXPECT_EQ(offset->SourceUnit, &line);
    EXPECT_EQ(offset->DirVector, -1);
    EXPECT_EQ(offset->SurfaceName, "");

    // Here the offset lands at the stored -3, not the 2 passed in. The start extension moves the
    // start back to z = -1 and the end extension moves the end on to z = 14.
    line.SetOffsetDistance(-3);
    line.SetStartExtension(1);
    line.SetEndExtension(4);
    offset = line.GetOffsetUnit(false, 2);
    EXPECT_NEAR(offset->StartPoint.z, -1, 1e-12);
    EXPECT_NEAR(offset->StartPoint.x, -3, 1e-12);
    EXPECT_NEAR(offset->EndPoint.z, 14, 1e-12);
    EXPECT_NEAR(offset->EndPoint.x, -3, 1e-12);

    // Travelling down -X, the left is -Z.
    const CLineUnit down(5, 0, 5, -10);
    // Start z is 5 + 1; the offset keeps the original X range, so the end is still at x = -10.
    offset = down.GetOffsetUnit(true, 1);
    EXPECT_NEAR(offset->StartPoint.z, 6, 1e-12);
    EXPECT_NEAR(offset->EndPoint.x, -10, 1e-12);
}

// A nearest point exists only where the foot of the perpendicular falls within the segment, so
// (15, 3) and (-1, -1) give none. The passed index is stored in index1.
TEST_F(LineUnitTest, NearestAndFarthestPoints) {
    const CLineUnit line(0, 0, 10, 0);
    struct Case {
        double z, x;
        std::vector<P> nearest;
    };
    const Case cases[] = {
        {5, 3, {{5, 0}}}, {5, -3, {{5, 0}}}, {3, 0, {{3, 0}}}, {15, 3, {}}, {-1, -1, {}},
    };
    for (const auto& c : cases) {
        IntersectPointList list;
        line.GetNearestPoint(c.z, c.x, list, 9);
        ExpectPoints(list, c.nearest);
        for (const auto& p : list) EXPECT_EQ(p.index1, 9);
    }
    // The list is appended to across calls, not cleared. (2, 1) is farthest from the end, (8, 0)
    // from the start, and the tie at (5, 1) goes to the end.
    IntersectPointList far;
    line.GetFarthestPoint(2, 1, far, 4);
    line.GetFarthestPoint(8, 0, far, 4);
    line.GetFarthestPoint(5, 1, far, 4);  // equally far: the end
    ExpectPoints(far, {{10, 0}, {0, 0}, {10, 0}});
    EXPECT_EQ(far[0].index1, 4);
}

// Returns 2 with the end point when the line's angle plus 1000 EPS exceeds the limit, otherwise 1
// with the start point. Flat: 0.0009 still gives the end and 0.0011 gives the start.
TEST_F(LineUnitTest, PointAtAngleUsesAThousandEps) {
    const CLineUnit flat(0, 0, 10, 0);
    double z = -1, x = -1;
    EXPECT_EQ(flat.GetPointAtAngle(0.0, z, x), 2);
    EXPECT_EQ(z, 10);
    EXPECT_EQ(flat.GetPointAtAngle(0.0009, z, x), 2);
    EXPECT_EQ(flat.GetPointAtAngle(0.0011, z, x), 1);
    EXPECT_EQ(z, 0);
    const CLineUnit up(0, 0, 0, 10);
    EXPECT_EQ(up.GetPointAtAngle(PI / 2 + 0.0005, z, x), 2);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(up.GetPointAtAngle(PI / 2 + 0.002, z, x), 1);
    EXPECT_EQ(x, 0);
}

// The point at an angle agrees with the line's angle plus a thousand EPS
// against the limit, for directions in every quadrant, next to the axes and
// the quadrants' borders, and limits at and about the borders.
TEST_F(LineUnitTest, PointAtAngleAgreesWithTheAngleOfTheDirection) {
    // Nudges of half and twice EPS squared skew the end below resolution, to test directions
    // within a hair of an axis.
    const double tiny = EPS * EPS;
    const double bases[] = {0.0, 1e-15,          1e-9,         0.4,       PI / 2 - 1e-9, PI / 2,     PI / 2 + 1e-15,
                            2.0, PI - 1e-12,     PI,           PI + 1e-9, 4.0,           3 * PI / 2, 3 * PI / 2 + 1e-12,
                            5.5, 2 * PI - 1e-15, 2 * PI - 1e-9};
    const double reach = 1000 * EPS;
    // -1 is always passed and 7 never, and for NaN the comparison is false, so 1 is expected.
    std::vector<double> limits = {-1.0, 7.0, std::nan("")};
    // Around each quadrant border the offsets straddle exactly -reach, testing the strict
    // comparison at its edge.
    for (int q = 0; q <= 4; ++q)
        for (double d : {-1e-3, -reach, -reach - 1e-12, -1e-12, 0.0, 1e-12, 1e-6, 1e-3})
            limits.push_back(q * (PI / 2) + d);
    for (double l : {0.3, 1.0, 2.5, 4.2, 5.9}) limits.push_back(l);
    for (double base : bases)
        for (double length : {1e-5, 1.0, 300.0})
            for (double nudge : {0.0, tiny / 2, 2 * tiny}) {
                const double z1 = 3.0, x1 = -2.0;
                const double z2 = z1 + length * std::cos(base) + nudge, x2 = x1 + length * std::sin(base) - nudge;
                const CLineUnit line(z1, x1, z2, x2);
                for (double limit : limits) {
                    const int expected = AngleOfVector(z1, x1, z2, x2) + reach > limit ? 2 : 1;
                    double z = 0, x = 0;
                    EXPECT_EQ(line.GetPointAtAngle(limit, z, x), expected)
                        << "base " << base << " length " << length << " nudge " << nudge << " limit " << limit;
                    // Exact equality: the result is a copied endpoint, with no arithmetic.
                    EXPECT_EQ(z, expected == 2 ? z2 : z1);
                    EXPECT_EQ(x, expected == 2 ? x2 : x1);
                }
            }
}

// Mode 1 gives evenly spaced points including both ends. Mode 0 steps from the start, leaving out
// the start, at 3, 6 and 9, then adds the end.
TEST_F(LineUnitTest, PointsByStepInBothModes) {
    const CLineUnit line(0, 0, 10, 0);
    IntersectPointList even;
    line.GetPointsByStep(even, 3, 1);
    ExpectPoints(even, {{0, 0}, {5, 0}, {10, 0}});
    IntersectPointList every;
    line.GetPointsByStep(every, 3, 0);
    ExpectPoints(every, {{3, 0}, {6, 0}, {9, 0}, {10, 0}});
    for (const auto& p : every) {
        EXPECT_EQ(p.unit, &line);
        EXPECT_EQ(p.index1, 0);
    }
    // The steep axis decides; a short segment gives only its end.
    const CLineUnit steep(0, 0, 1, -4);
    IntersectPointList s;
    // The step is half the length sqrt(17), giving the midpoint and then the end.
    steep.GetPointsByStep(s, std::sqrt(17.0) / 2, 0);
    ExpectPoints(s, {{0.5, -2}, {1, -4}});
    IntersectPointList shortOne;
    CLineUnit(0, 0, 1, 0).GetPointsByStep(shortOne, 3, 0);
    ExpectPoints(shortOne, {{1, 0}});
    IntersectPointList twoAtLeast;
    // Even with the step longer than the segment, mode 1 still gives both ends.
    CLineUnit(0, 0, 1, 0).GetPointsByStep(twoAtLeast, 3, 1);
    ExpectPoints(twoAtLeast, {{0, 0}, {1, 0}});
}

// Only Y changes, from 0 to 6. Step 2 gives y = 2, 4 and 6 in mode 0; in mode 1 it gives three
// evenly spaced points, with 3 in the middle.
TEST_F(LineUnitTest, PointsByStep3DPreferZThenXThenY) {
    const auto line = CLineUnit::CLineUnitXYZ(1, 0, 2, 1, 6, 2);  // along Y only
    UnitPoint3DList every;
    line->GetPointsByStep3D(every, 2, 0);
    ASSERT_EQ(every.Count(), 3u);
    EXPECT_DOUBLE_EQ(every[0].y, 2);
    EXPECT_DOUBLE_EQ(every[1].y, 4);
    EXPECT_DOUBLE_EQ(every[2].y, 6);
    EXPECT_EQ(every[2].x, 1);
    EXPECT_EQ(every[2].z, 2);
    EXPECT_EQ(every[0].unit, line.get());
    EXPECT_EQ(every[0].flag, 0);
    UnitPoint3DList even;
    line->GetPointsByStep3D(even, 2, 1);
    ASSERT_EQ(even.Count(), 3u);
    EXPECT_DOUBLE_EQ(even[1].y, 3);
}

// Zero, negative, NaN and very small steps all throw in both modes, and nothing is appended before
// the throw.
TEST_F(LineUnitTest, AStepThatCannotEndIsRefused) {
    const CLineUnit line(0, 0, 10, 0);
    IntersectPointList list;
    for (double step : {0.0, -1.0, std::nan(""), 1e-9}) {
        EXPECT_THROW(line.GetPointsByStep(list, step, 0), Exception) << step;
        EXPECT_THROW(line.GetPointsByStep(list, step, 1), Exception) << step;
    }
    EXPECT_EQ(list.Count(), 0u);
}

// The script text keeps the shortest form, -1e-07, and ends with the direction 1. PrintInfo writes
// one TextOutput entry with seven decimals, so -1e-7 prints as -0.0000001.
TEST_F(LineUnitTest, ScriptAndInfoTexts) {
    const CLineUnit line(0, -12.5, 10.25, -1e-7);
    EXPECT_EQ(line.GetScriptText(), "LineSeg( 0,-12.5, 10.25,-1e-07, 1 );\n");
    line.PrintInfo();
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].role, MessageRole::TextOutput);
    EXPECT_EQ(Entries()[0].text, "L Z1=0.0000000 X1=-12.5000000  Z2=10.2500000 X2=-0.0000001\n");
}

}  // namespace
}  // namespace zarvento
