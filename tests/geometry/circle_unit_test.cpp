// The circle unit: on-circle tolerance, intersections, signed lengths, box.
#include "geometry/circle_unit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/arc_unit.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::CleanStateTest;

class CircleUnitTest : public CleanStateTest {};

// The constructor arguments (2, -3, 4, -1, true) come back as centre (2, -3), radius 4, direction
// -1 and the rapid flag. Clone carries fields set after construction (ArcType 2, IsMarked), while
// GetSimpleCopy gives a non-rapid circle whose ArcType is back to 1.
TEST_F(CircleUnitTest, FieldsAndCopies) {
    CCircleUnit circle(2, -3, 4, -1, true);
    EXPECT_EQ(circle.Kind, 'C');
    EXPECT_EQ(circle.ArcType, 1);
    EXPECT_EQ(circle.SurfaceName, "");
    EXPECT_EQ(circle.StartPoint.z, 0);
    circle.ArcType = 2;
    circle.IsMarked = true;
    auto clone = circle.Clone();
    const auto* c = static_cast<const CCircleUnit*>(clone.get());
    EXPECT_EQ(c->Radius, 4);
    EXPECT_EQ(c->ArcType, 2);
    EXPECT_EQ(c->DirVector, -1);
    EXPECT_TRUE(c->IsRapid);
    EXPECT_TRUE(c->IsMarked);
    EXPECT_EQ(c->CentrePoint.x, -3);
    auto simple = circle.GetSimpleCopy();
    EXPECT_FALSE(simple->IsRapid);
    EXPECT_EQ(static_cast<const CCircleUnit*>(simple.get())->ArcType, 1);
    EXPECT_EQ(simple->Kind, 'C');
}

// Centre (1, 1), radius 5: a point 0.5e-6 outside the circle counts as on it and one 2e-6 outside
// does not, so the tolerance lies between the two; the centre itself is never on the circle.
TEST_F(CircleUnitTest, OnCircleWithinEps) {
    const CCircleUnit circle(1, 1, 5, 1);
    EXPECT_TRUE(circle.IsPointOnUnit(6 + 0.5e-6, 1));
    EXPECT_FALSE(circle.IsPointOnUnit(6 + 2e-6, 1));
    EXPECT_TRUE(circle.IsPointOnUnit(1, -4));
    EXPECT_FALSE(circle.IsPointOnUnit(1, 1));
}

// Each partner's count is checked against a circle of radius 5 at the origin. The line from the
// centre to (10, 0) leaves the circle once, at (5, 0), and a circle partner yields no points here.
TEST_F(CircleUnitTest, IntersectionsTable) {
    const CCircleUnit circle(0, 0, 5, 1);
    struct Case {
        const char* name;
        std::unique_ptr<CUnit> other;
        std::uint32_t count;
    };
    Case cases[] = {
        {"line through the centre", std::make_unique<CLineUnit>(-10, 0, 10, 0), 2},
        {"tangent line", std::make_unique<CLineUnit>(-10, 5, 10, 5), 1},
        {"line ending inside", std::make_unique<CLineUnit>(0, 0, 10, 0), 1},
        {"line missing", std::make_unique<CLineUnit>(-10, 6, 10, 6), 0},
        {"arc crossing twice", std::make_unique<CArcUnit>(5, 0, 5, 10, 0, 5, -5, -1), 2},
        {"arc crossing once", std::make_unique<CArcUnit>(5, 0, 5, 10, 0, 0, 0, 1), 1},
        {"another circle", std::make_unique<CCircleUnit>(5, 0, 5, 1), 0},
        {"null partner", nullptr, 0},
    };
    // A null partner gives an empty list, so the inner loop that dereferences c.other never runs
    // for it.
    for (auto& c : cases) {
        IntersectPointList list;
        circle.Intersect(c.other.get(), list);
        EXPECT_EQ(list.Count(), c.count) << c.name;
        for (const auto& p : list) {
            EXPECT_TRUE(circle.IsPointOnUnit(p.z, p.x)) << c.name;
            EXPECT_TRUE(c.other->IsPointOnUnit(p.z, p.x)) << c.name;
        }
    }
}

// Lengths run from polar angle zero and take their sign from DirVector: a quarter of the 4π
// circumference is π, negative for direction 1 and positive for -1, and the half turn to (-2, 0)
// is 2π. The 3D call drops y, so (0, 9, -2) is the planar point (-2, 0).
TEST_F(CircleUnitTest, LengthsAreSignedFromPolarAngleZero) {
    const CCircleUnit cw(0, 0, 2, 1);
    const CCircleUnit ccw(0, 0, 2, -1);
    EXPECT_DOUBLE_EQ(cw.GetLength(), 4 * PI);
    EXPECT_DOUBLE_EQ(cw.GetLength3D(), 4 * PI);
    EXPECT_DOUBLE_EQ(cw.GetLengthToPoint(0, 2), -PI);
    EXPECT_DOUBLE_EQ(ccw.GetLengthToPoint(0, 2), PI);
    EXPECT_DOUBLE_EQ(ccw.GetLengthToPoint(-2, 0), 2 * PI);
    EXPECT_DOUBLE_EQ(ccw.GetLengthToPoint3D(0, 9, -2), 2 * PI);  // turning plane: (z, x) of (x, y, z)

    // GetMidPoint on a circle ignores both points and zeroes the output, index1 included.
    IntersectPoint mid;
    mid.z = mid.x = 3;
    mid.index1 = 4;
    cw.GetMidPoint(mid, 2, 0, -2, 0);
    EXPECT_EQ(mid.z, 0);
    EXPECT_EQ(mid.x, 0);
    EXPECT_EQ(mid.index1, 0);

    // The box is the centre ±radius: centre (1, -3) and radius 2 give z from -1 to 3 and x from -5
    // to -1.
    BoundBox box;
    CCircleUnit(1, -3, 2, 1).GetBoundBox(box);
    EXPECT_EQ(box.zmin, -1);
    EXPECT_EQ(box.xmin, -5);
    EXPECT_EQ(box.zmax, 3);
    EXPECT_EQ(box.xmax, -1);
}

// Every drawing and output call is a no-op for a circle: nothing reaches the active document, no
// points are added to the list, and PrintInfo posts a single empty message.
TEST_F(CircleUnitTest, IsNeverDrawnAndMakesNoFrame) {
    CCircleUnit circle(0, 0, 2, 1);
    circle.CreateTessellationEdge(0x11);
    circle.CreateTessellationFace(0x11);
    EXPECT_EQ(circle.Draw2D(1), 0);
    EXPECT_EQ(circle.Edge(), nullptr);
    EXPECT_EQ(circle.Face(), nullptr);
    EXPECT_TRUE(ActiveDocument2D().Objects().empty());
    EXPECT_EQ(circle.CreateCadre(), nullptr);
    EXPECT_EQ(circle.GetScriptText(), "");
    EXPECT_EQ(circle.GetStartAngle(), 0.0);
    EXPECT_EQ(circle.GetCurvature(), 0.0);
    IntersectPointList list;
    circle.GetPointsByStep(list, 1, 0);
    circle.GetNearestPoint(5, 5, list, 0);
    EXPECT_EQ(list.Count(), 0u);
    circle.PrintInfo();
    EXPECT_EQ(Messages(), std::vector<std::string>{""});
}

}  // namespace
}  // namespace zarvento
