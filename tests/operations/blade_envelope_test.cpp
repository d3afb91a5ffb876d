// A blade's room along a chain of the part: the corner the program drives
// keeps off the material widened along Z by the span to the other corner,
// and the blade reaches the material with the valleys narrower than the span
// bridged. Chains are (z, x), x the negative radius; the material lies
// towards the axis but where a case says otherwise.
#include "operations/blade_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "geometry/circle_unit.h"
#include "geometry/contour.h"
#include "geometry/contour_script.h"

namespace zarvento {
namespace {

std::unique_ptr<Contour> Chain(const std::string& text) {
    std::unique_ptr<Contour> c = ParseContourScript(text);
    EXPECT_TRUE(c && !c->Empty()) << text;
    return c;
}

std::string Text(const Contour* c) { return c ? ContourScriptText(*c) : std::string("null"); }

// The same chain within a thousandth, unit by unit.
void ExpectChain(const Contour* got, const std::string& expected) {
    ASSERT_NE(got, nullptr);
    const std::unique_ptr<Contour> want = ParseContourScript(expected);
    ASSERT_EQ(got->Count(), want->Count()) << Text(got);
    for (int i = 0; i < got->Count(); ++i) {
        const CUnit& a = *got->GetUnit(i);
        const CUnit& b = *want->GetUnit(i);
        EXPECT_EQ(a.Kind, b.Kind) << i << "\n" << Text(got);
        for (const auto& [p, q] : {std::pair{a.StartPoint, b.StartPoint}, {a.EndPoint, b.EndPoint}}) {
            EXPECT_NEAR(p.z, q.z, 1e-3) << i << "\n" << Text(got);
            EXPECT_NEAR(p.x, q.x, 1e-3) << i << "\n" << Text(got);
        }
    }
}

struct Case {
    const char* name;
    const char* chain;
    double span;
    bool towardsAxis;
    const char* widened;
    const char* reached;  // null: the chain itself
};

TEST(BladeEnvelopeTest, TheDrivenCornerKeepsTheOtherOffTheMaterial) {
    const Case cases[] = {
        // A flange's back face down to a body, on to the part's end and out:
        // the corner comes down the span behind the face, the other on it.
        {"a wall facing the chuck",
         "LineSeg( -12,-31, -12,-20, 1 );\nLineSeg( -12,-20, -60,-20, 1 );\n"
         "LineSeg( -60,-20, -60,-32, 1 );\n",
         2.6, true,
         "LineSeg( -14.6,-31, -14.6,-20, 1 );\nLineSeg( -14.6,-20, -60,-20, 1 );\nLineSeg( -60,-20, -60,-32, 1 );\n",
         nullptr},
        // The same run the other way round: the widening keeps its order.
        {"the wall run from the end",
         "LineSeg( -60,-32, -60,-20, 1 );\nLineSeg( -60,-20, -12,-20, 1 );\n"
         "LineSeg( -12,-20, -12,-31, 1 );\n",
         2.6, true,
         "LineSeg( -60,-32, -60,-20, 1 );\nLineSeg( -60,-20, -14.6,-20, 1 );\nLineSeg( -14.6,-20, -14.6,-31, 1 );\n",
         "LineSeg( -60,-32, -60,-20, 1 );\nLineSeg( -60,-20, -12,-20, 1 );\nLineSeg( -12,-20, -12,-31, 1 );\n"},
        // A face turned towards +Z is the driven corner's alone.
        {"a step up facing the face",
         "LineSeg( 0,-15, -10,-15, 1 );\nLineSeg( -10,-15, -10,-25, 1 );\n"
         "LineSeg( -10,-25, -30,-25, 1 );\n",
         2.6, true, "LineSeg( 0,-15, -10,-15, 1 );\nLineSeg( -10,-15, -10,-25, 1 );\nLineSeg( -10,-25, -30,-25, 1 );\n",
         nullptr},
        // A groove wider than the span: down its far wall, along, up the other.
        {"a wide groove",
         "LineSeg( 0,-25, -10,-25, 1 );\nLineSeg( -10,-25, -10,-20, 1 );\n"
         "LineSeg( -10,-20, -16,-20, 1 );\nLineSeg( -16,-20, -16,-25, 1 );\n"
         "LineSeg( -16,-25, -30,-25, 1 );\n",
         2.6, true,
         "LineSeg( 0,-25, -12.6,-25, 1 );\nLineSeg( -12.6,-25, -12.6,-20, 1 );\nLineSeg( -12.6,-20, -16,-20, 1 );\n"
         "LineSeg( -16,-20, -16,-25, 1 );\nLineSeg( -16,-25, -30,-25, 1 );\n",
         nullptr},
        // Narrower than the span: bridged, and left as the blade leaves it.
        {"a narrow groove",
         "LineSeg( 0,-25, -10,-25, 1 );\nLineSeg( -10,-25, -10,-20, 1 );\n"
         "LineSeg( -10,-20, -12,-20, 1 );\nLineSeg( -12,-20, -12,-25, 1 );\n"
         "LineSeg( -12,-25, -30,-25, 1 );\n",
         2.6, true, "LineSeg( 0,-25, -30,-25, 1 );\n", "LineSeg( 0,-25, -30,-25, 1 );\n"},
        // A chamfer falling towards the chuck is followed by the far corner.
        {"a chamfer down",
         "LineSeg( 0,-25, -5,-25, 1 );\nLineSeg( -5,-25, -10,-20, 1 );\n"
         "LineSeg( -10,-20, -30,-20, 1 );\n",
         2, true, "LineSeg( 0,-25, -7,-25, 1 );\nLineSeg( -7,-25, -12,-20, 1 );\nLineSeg( -12,-20, -30,-20, 1 );\n",
         nullptr},
        // A V narrower than the span at its top: the edge stops where the
        // flanks stand the span apart.
        {"a V",
         "LineSeg( 0,-25, -10,-25, 1 );\nLineSeg( -10,-25, -12,-23, 1 );\nLineSeg( -12,-23, -14,-25, 1 );\n"
         "LineSeg( -14,-25, -30,-25, 1 );\n",
         2, true,
         "LineSeg( 0,-25, -12,-25, 1 );\nLineSeg( -12,-25, -13,-24, 1 );\nLineSeg( -13,-24, -14,-25, 1 );\n"
         "LineSeg( -14,-25, -30,-25, 1 );\n",
         "LineSeg( 0,-25, -10,-25, 1 );\nLineSeg( -10,-25, -11,-24, 1 );\nLineSeg( -11,-24, -13,-24, 1 );\n"
         "LineSeg( -13,-24, -14,-25, 1 );\nLineSeg( -14,-25, -30,-25, 1 );\n"},
        // The chain ends down a back face: past it lies no part, and the far
        // corner comes down the face, the driven one past it.
        {"a back face at the end", "LineSeg( 0,-20, -30,-20, 1 );\nLineSeg( -30,-20, -30,0, 1 );\n", 2.6, true,
         "LineSeg( 0,-20, -32.6,-20, 1 );\nLineSeg( -32.6,-20, -32.6,0, 1 );\n", nullptr},
        // Down a face to a floor the chain ends on: the driven corner runs
        // the floor to its end, or where the floor is shorter than the span,
        // the far corner does, the driven one past the end.
        {"a floor to the end", "LineSeg( -12,-31, -12,-20, 1 );\nLineSeg( -12,-20, -60,-20, 1 );\n", 2.6, true,
         "LineSeg( -14.6,-31, -14.6,-20, 1 );\nLineSeg( -14.6,-20, -60,-20, 1 );\n", nullptr},
        {"a floor shorter than the span at the end",
         "LineSeg( 0,-25, -10,-25, 1 );\nLineSeg( -10,-25, -10,-20, 1 );\nLineSeg( -10,-20, -11,-20, 1 );\n", 2.6, true,
         "LineSeg( 0,-25, -12.6,-25, 1 );\nLineSeg( -12.6,-25, -12.6,-20, 1 );\nLineSeg( -12.6,-20, -13.6,-20, 1 );\n",
         nullptr},
        // The far corner towards -Z: the face turned towards +Z is widened.
        {"the far corner behind",
         "LineSeg( 0,-15, -10,-15, 1 );\nLineSeg( -10,-15, -10,-25, 1 );\n"
         "LineSeg( -10,-25, -30,-25, 1 );\n",
         -2.6, true,
         "LineSeg( 0,-15, -7.4,-15, 1 );\nLineSeg( -7.4,-15, -7.4,-25, 1 );\nLineSeg( -7.4,-25, -30,-25, 1 );\n",
         nullptr},
        // A bore opening out behind a narrower one (the material away from
        // the axis): the step's face turned towards -Z stands the span off.
        {"a bore opening out",
         "LineSeg( 0,-5, -10,-5, 1 );\nLineSeg( -10,-5, -10,-10, 1 );\n"
         "LineSeg( -10,-10, -30,-10, 1 );\n",
         2.6, false,
         "LineSeg( 0,-5, -12.6,-5, 1 );\nLineSeg( -12.6,-5, -12.6,-10, 1 );\nLineSeg( -12.6,-10, -30,-10, 1 );\n",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Contour> chain = Chain(c.chain);
        const std::optional<BladeRoom> room = BladeRoomAlong(*chain, c.span, c.towardsAxis);
        ASSERT_TRUE(room);
        ExpectChain(room->path.get(), c.widened);
        ExpectChain(room->reached.get(), c.reached ? c.reached : c.chain);
    }
}

// An arc's top is the edge's too: a collar rounded over narrower than the
// span keeps the corner at its top's height the span behind it.
TEST(BladeEnvelopeTest, AnArcsTopHoldsTheEdge) {
    const std::unique_ptr<Contour> chain = Chain(
        "LineSeg( 0,-20, -10,-20, 1 );\nArcByPoint( -11,-20, 1, -10,-20, -12,-20, -1, 1 );\n"
        "LineSeg( -12,-20, -30,-20, 1 );\n");
    const std::optional<BladeRoom> room = BladeRoomAlong(*chain, 2.0, true);
    ASSERT_TRUE(room);
    const Contour* widened = room->path.get();
    const BoundBox box = widened->GetBoundBox();
    EXPECT_NEAR(box.xmin, -21.0, 1e-6) << Text(widened);
    // At Z-12 the far corner stands over the top at Z-11... down at Z-13,
    // over the arc's end.
    bool top = false;
    for (int i = 0; i < widened->Count(); ++i) {
        const CUnit& u = *widened->GetUnit(i);
        if (u.Kind == 'L' && std::fabs(u.StartPoint.x + 21.0) < 1e-6 && std::fabs(u.EndPoint.x + 21.0) < 1e-6)
            top = std::fabs(u.StartPoint.z + 11.0) < 1e-6 && std::fabs(u.EndPoint.z + 13.0) < 1e-6;
    }
    EXPECT_TRUE(top) << Text(widened);
}

// No span widens nothing, nor does a chain of another unit.
TEST(BladeEnvelopeTest, NothingToWiden) {
    const std::unique_ptr<Contour> chain = Chain("LineSeg( 0,-20, -30,-20, 1 );\n");
    EXPECT_FALSE(BladeRoomAlong(*chain, 0.0, true));
    Contour circle;
    circle.AddUnit(std::make_unique<CCircleUnit>(0.0, -20.0, 5.0, 1));
    EXPECT_FALSE(BladeRoomAlong(circle, 2.6, true));
}

}  // namespace
}  // namespace zarvento
