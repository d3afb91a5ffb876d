// The whole tool's sweep along a path measures a piece of the outline only
// when it may have come near the material since it was last measured: on
// every move of random outlines run along random paths about random parts
// and bars, up to the first that reaches in, it finds what measuring every
// piece at both ends and along the traces of its points finds, mirrored
// across the axis or not, and tells the same depth.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "multipass_test_support.h"
#include "operations/tool_sweep.h"
#include "operations/turn_kontur.h"
#include "operations/turn_mnogo_prohod.h"
#include "operations_test_support.h"
#include "plan/plan.h"
#include "platform/core/numbers.h"
#include "program_checks.h"
#include "random_profiles.h"

namespace zarvento {
namespace {

// A random tool outline about its nose centre at the origin (x the negated
// radius, so +x runs towards the axis): a star-shaped polygon of five to
// nine corners round a point above and behind the nose, kept behind it and
// above it, one of its sides now and then an arc bulging out, reaching down
// to the nose's circle.
std::unique_ptr<Contour> RandomOutline(std::mt19937& random, double r) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    const Point2D centre{between(1.0, 4.0), -between(1.5, 5.0)};
    const int corners = 5 + static_cast<int>(random() % 5);
    std::vector<Point2D> points;
    // The corner nearest the nose first: the outline runs through its tip.
    const double tipAngle = std::atan2(r - centre.y, -centre.x);
    points.push_back({0.0, r});
    for (int k = 1; k < corners; ++k) {
        const double a = tipAngle + 2.0 * PI * (k + between(-0.3, 0.3)) / corners;
        // Behind the nose and above it, as a tool for the outside stands.
        double reach = between(1.5, 7.0);
        if (std::cos(a) < 0.0) reach = std::min(reach, (centre.x + 0.3) / -std::cos(a));
        if (std::sin(a) > 0.0) reach = std::min(reach, (0.3 - centre.y) / std::sin(a));
        points.push_back({centre.x + reach * std::cos(a), centre.y + reach * std::sin(a)});
    }
    auto outline = std::make_unique<Contour>();
    for (int k = 0; k < corners; ++k) {
        const Point2D a = points[static_cast<std::size_t>(k)];
        const Point2D b = points[static_cast<std::size_t>((k + 1) % corners)];
        const double chord = Dist(a, b);
        if (random() % 4 == 0 && chord > 0.5) {
            // An arc over the side, its centre on the polygon's side of it.
            const double radius = chord * between(0.6, 2.0);
            const double h = std::sqrt(radius * radius - chord * chord / 4.0);
            const Point2D mid{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
            const Point2D n{-(b.y - a.y) / chord, (b.x - a.x) / chord};
            const double side = (centre.x - mid.x) * n.x + (centre.y - mid.y) * n.y > 0.0 ? 1.0 : -1.0;
            const Point2D c{mid.x + side * h * n.x, mid.y + side * h * n.y};
            for (const int sense : {1, -1}) {
                auto arc = std::make_unique<CArcUnit>(c.x, c.y, radius, a.x, a.y, b.x, b.y, sense);
                if (arc->GetSweep() > PI) continue;
                outline->AddUnit(std::move(arc));
                break;
            }
            continue;
        }
        outline->AddUnit(std::make_unique<CLineUnit>(a.x, a.y, b.x, b.y));
    }
    return outline;
}

// The theoretical tip of a tool for the outside, as a tool model gives it.
void GiveTip(ParamTool& tool) {
    tool.nP = 3;
    tool.UpdateTipPosition();
}

class ToolSweepTest : public test::OperationTest {
protected:
    void SetUp() override {
        test::OperationTest::SetUp();
        for (ParamTool* tool : {&runner->Tool(0, "Резец проходной", 0.8), &runner->Tool(1, "Резец чистовой", 0.4)}) {
            GiveTip(*tool);
            test::SetToolVariable(*tool, "fi", 93.0);
            test::SetToolVariable(*tool, "fi1", 32.0);
        }
    }
    // The moves of a roughing (in the direction given, 0.5 left) and a
    // contour pass of the profile in the runner's bar.
    struct Path {
        std::vector<ClearanceMove> moves;
        Point2D nose;  // the nose centre from the programmed point
        double r = 0.0;
    };
    std::vector<Path> PlanMoves(const std::string& profile, int direction) {
        runner->Clear();
        runner->Bar(60, 50, 0.0, 2).InnerPoint(-10, -3);
        runner->Part(profile);
        runner->AddKind(kTurnMnogoProhod, profile, [&](CTurn& o) {
            o.nToolPosition = 0;
            o.isAutoTool = false;
            o.isPripuskW = true;
            o.PripuskW = 0.5;
            test::SetCycleValue(dynamic_cast<CTurnMnogoProhod&>(o).turningCycle, "P3", direction);
        });
        runner->AddKind(kTurnKONTUR, profile, [&](CTurn& o) {
            o.nToolPosition = 1;
            o.isAutoTool = false;
        });
        runner->Run();
        std::vector<Path> paths;
        for (int i = 0; i < GetPLAN()->GetTurnCount(); ++i) {
            const CTurn& op = runner->Operation(i);
            const ParamTool& tool = *op.GetTool();
            paths.push_back({ComputedMoves(op), {tool.dNoseDx, -tool.dNoseDy}, tool.r});
        }
        return paths;
    }
};

TEST_F(ToolSweepTest, TheSweepFindsWhatMeasuringEveryPieceOnEveryMoveFinds) {
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr double kTolerance = 0.01;
    int moves = 0, reaches = 0;
    for (int run = 0; run < 120; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const test::RandomProfile profile = test::RandomShaftProfile(random, {false, false});
        const auto part = test::ClosedPart(*test::OperationRunner::Parse(profile.inBar), false);
        const auto bar = test::BarContour(60, 50, 0.0, 2);
        const ClearanceOutline partOutline(*part), barOutline(*bar);
        for (const Path& path : PlanMoves(profile.text, run % 3)) {
            const auto outline = RandomOutline(random, path.r);
            outline->Move(path.nose.x, path.nose.y);
            ToolSweep::Setup setup;
            setup.nose = path.nose;
            setup.r = path.r;
            setup.tolerance = kTolerance;
            setup.acrossAxis = run % 4 == 3;
            ToolSweep sweep(*outline, setup);
            ASSERT_FALSE(sweep.Empty());
            const int onPart = sweep.Follow(partOutline), onBar = sweep.Follow(barOutline);
            // The check ends at the first move that reaches in: a tool wholly
            // inside the material after it stands farther off its outline
            // than any piece is measured.
            bool reached[2] = {false, false};
            for (const ClearanceMove& m : path.moves) {
                const Curve2D& move = m.piece;
                // The bar at rapid only: a feed move cuts it.
                for (const int target : {onPart, onBar}) {
                    if (reached[target] || (target == onBar && !m.rapid)) continue;
                    const std::optional<OutlineReach> whole = sweep.ReachMeasuredWhole(target, move);
                    const std::optional<OutlineReach> found = sweep.Reach(target, move);
                    ++moves;
                    if (whole && whole->depth > kTolerance + 1e-3) {
                        EXPECT_TRUE(found.has_value())
                            << "missed " << whole->depth << " on the move to (" << move.b.x << ", " << move.b.y << ")";
                    }
                    if (!found) continue;
                    ++reaches;
                    reached[target] = true;
                    ASSERT_TRUE(whole.has_value());
                    EXPECT_NEAR(found->depth, whole->depth, 1e-3);
                    EXPECT_EQ(found->part, whole->part);
                }
                sweep.Advance(move, move.Length());
            }
        }
    }
    // The paths reach in on many runs, after a good many moves clear.
    EXPECT_GT(reaches, 20);
    EXPECT_GT(moves, 20 * reaches);
}

}  // namespace
}  // namespace zarvento
