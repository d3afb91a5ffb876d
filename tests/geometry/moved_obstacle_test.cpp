// The moved obstacle of a prolonging: its answers, from the units near each
// question, against those of the whole contour moved.
#include "geometry/moved_obstacle.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "contour_fixtures.h"
#include "dense_profiles.h"
#include "geometry/arc_unit.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "test_support.h"

namespace zarvento {
namespace {

class MovedObstacleTest : public test::CleanStateTest {};

// Outlines whose inside tests meet every vertex rule: level stretches the
// probe runs along, vertices the probe passes through, arcs touched at their
// top, a dense wavy section whose neighbours nearly run in line, and an
// outline that is not closed.
const std::vector<std::pair<std::string, std::string>>& Outlines() {
    static const std::vector<std::pair<std::string, std::string>> outlines = {
        {"steps",
         "LineSeg( 0,0, 0,-15, 1 );\nLineSeg( 0,-15, 30,-15, 1 );\nLineSeg( 30,-15, 30,-20, 1 );\n"
         "LineSeg( 30,-20, 60,-20, 1 );\nLineSeg( 60,-20, 60,0, 1 );\nLineSeg( 60,0, 0,0, 1 );\n"},
        {"arcs",
         "LineSeg( 0,0, 0,-10, 1 );\nArcByPoint( 5,-10, 5, 0,-10, 10,-10, 1, 1 );\n"
         "LineSeg( 10,-10, 20,-10, 1 );\nArcByPoint( 25,-10, 5, 20,-10, 30,-10, -1, 1 );\n"
         "LineSeg( 30,-10, 30,0, 1 );\nLineSeg( 30,0, 0,0, 1 );\n"},
        {"wavy section", test::DenseProfileOf(test::DenseForm::WavyShaft, 400, 3).script},
        // Its last unit's neighbour is its first, which lies away from the
        // probes through the last unit's end.
        {"open", "LineSeg( 0,-8, 10,-5, 1 );\nLineSeg( 10,-5, 10,-12, 1 );\nLineSeg( 10,-12, 25,-12, 1 );\n"},
    };
    return outlines;
}

// Points to ask about: the moved units' ends, points a hair and a step off
// them along Z (whose probes run through the end), and points spread over
// the outline's box.
std::vector<Point2D> QuestionPoints(const Contour& moved, std::mt19937& random) {
    std::vector<Point2D> points;
    for (int i = 0; i < moved.Count(); i += 1 + moved.Count() / 60)
        for (const Point3D* end : {&moved.GetUnit(i)->StartPoint, &moved.GetUnit(i)->EndPoint})
            for (double dz : {0.0, 1e-7, 0.01, 0.7, -0.7}) points.push_back({end->z + dz, end->x});
    const BoundBox box = moved.GetBoundBox();
    std::uniform_real_distribution<double> z(box.zmin - 2.0, box.zmax + 2.0), x(box.xmin - 2.0, box.xmax + 2.0);
    for (int k = 0; k < 150; ++k) points.push_back({z(random), x(random)});
    return points;
}

TEST_F(MovedObstacleTest, AnswersAsTheWholeMovedContour) {
    std::mt19937 random(20261213);
    for (const auto& [name, script] : Outlines()) {
        for (const auto& shift : {std::pair{0.0, 0.0}, std::pair{0.4, -0.25}, std::pair{-1.5, 0.8}}) {
            const double dz = shift.first, dx = shift.second;
            SCOPED_TRACE(name + " moved by " + std::to_string(dz) + ", " + std::to_string(dx));
            const std::unique_ptr<Contour> source = test::MakeContour(script);
            const auto move = [dz, dx](Contour& c) { c.Move(dz, dx); };
            const MovedObstacle obstacle(*source, move);
            const std::unique_ptr<Contour> whole = source->Clone();
            move(*whole);
            int inside = 0, met = 0;
            for (const Point2D& p : QuestionPoints(*whole, random)) {
                const bool in = whole->IsPointInside(p.x, p.y);
                EXPECT_EQ(obstacle.Inside(p.x, p.y), in) << p.x << ", " << p.y;
                inside += in ? 1 : 0;
                // A tool's circle about the point, and a segment from it.
                for (double r : {0.05, 0.6}) {
                    Contour circle;
                    circle.AddUnit(std::make_unique<CArcUnit>(p.x, p.y, r, p.x + r, p.y, p.x - r, p.y, -1));
                    circle.AddUnit(std::make_unique<CArcUnit>(p.x, p.y, r, p.x - r, p.y, p.x + r, p.y, -1));
                    IntersectPointList found(10);
                    circle.Intersect(*whole, found, false);
                    EXPECT_EQ(obstacle.Meets(circle), !found.Empty()) << p.x << ", " << p.y << " r " << r;
                    met += found.Empty() ? 0 : 1;
                }
                const auto segment = MakeLineContour(p.x, p.y, p.x - 1.3, p.y + 0.9);
                IntersectPointList found(10);
                segment->Intersect(*whole, found, false);
                EXPECT_EQ(obstacle.Meets(*segment), !found.Empty()) << p.x << ", " << p.y;
            }
            // Both answers were asked for.
            if (name != "open") {
                EXPECT_GT(inside, 0);
            }
            EXPECT_GT(met, 0);
        }
    }
}

}  // namespace
}  // namespace zarvento
