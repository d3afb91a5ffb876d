// The random suites' classifier of refusals (refusal_checks.h): a move into
// a place the tool cannot stand touching is the tool's limit; a move past a
// place it could stand touching is the builder's fault.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "operations_test_support.h"
#include "path_checks.h"
#include "plan/spid.h"
#include "program_checks.h"
#include "refusal_checks.h"

namespace zarvento {
namespace {

// A shaft of 20 with a slot 0.6 wide down to 14, a groove 4 wide down to 14
// and a pocket 2.5 wide down to 16.
constexpr const char* kShaft =
    "LineSeg( 0,0, 0,-10, 1 );\nLineSeg( 0,-10, -10,-10, 1 );\nLineSeg( -10,-10, -10,-7, 1 );\n"
    "LineSeg( -10,-7, -10.6,-7, 1 );\nLineSeg( -10.6,-7, -10.6,-10, 1 );\nLineSeg( -10.6,-10, -20,-10, 1 );\n"
    "LineSeg( -20,-10, -20,-7, 1 );\nLineSeg( -20,-7, -24,-7, 1 );\nLineSeg( -24,-7, -24,-10, 1 );\n"
    "LineSeg( -24,-10, -30,-10, 1 );\nLineSeg( -30,-10, -30,-8, 1 );\nLineSeg( -30,-8, -32.5,-8, 1 );\n"
    "LineSeg( -32.5,-8, -32.5,-10, 1 );\nLineSeg( -32.5,-10, -40,-10, 1 );\nLineSeg( -40,-10, -40,-30, 1 );\n";

class RefusalChecksTest : public test::OperationTest {};

// Each refused move given by where it takes the nose's centre (0.4), with
// the tool's nose alone or an insert whose +Z edge leaves the nose at 60
// degrees from X: a builder's fault or not.
TEST_F(RefusalChecksTest, AMovePastAPlaceTheToolCouldTouchIsTheBuildersFault) {
    struct Case {
        const char* name;
        bool insert;
        double z1, x1, z2, x2;  // the nose's centre
        bool fault;
    } cases[] = {
        {"the nose down a slot narrower than it", false, -10.3, -12, -10.3, -7.2, false},
        {"the nose along the diameter 0.3 deep", false, -14, -10.1, -18, -10.1, true},
        {"the nose plunged 1.5 below a groove's bottom", false, -22, -12, -22, -5.9, true},
        {"the insert down a pocket its trailing edge cannot enter", true, -32.1, -12, -32.1, -8.3, false},
        {"the insert along the diameter 0.3 deep", true, -14, -10.1, -18, -10.1, true},
        {"the insert plunged 1.5 into a diameter", true, -26, -12, -26, -8.9, true},
    };
    ParamTool& tool = runner->Tool(1, "Резец чистовой", 0.4);
    tool.nP = 3;
    tool.UpdateTipPosition();
    const std::unique_ptr<Contour> part = test::ClosedPart(*test::OperationRunner::Parse(kShaft), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool.isNoContour = !c.insert;
        tool.pContour = c.insert ? test::InsertOutline(tool, 60.0) : nullptr;
        ASSERT_TRUE(!c.insert || tool.pContour);
        runner->Clear();
        runner->Part(kShaft);
        CTurn& op = runner->AddKind(kTurnKONTUR, kShaft, [](CTurn& o) {
            o.nToolPosition = 1;
            o.isAutoTool = false;
        });
        runner->Run();
        const auto [shiftZ, shiftX] = op.ToolCorrectionShift(tool);
        const double dz = tool.dNoseDx + shiftZ, dx = -tool.dNoseDy + shiftX;
        PathIntrusion in;
        in.z1 = c.z1 - dz, in.x1 = c.x1 - dx, in.z2 = c.z2 - dz, in.x2 = c.x2 - dx;
        in.depth = 0.3;
        op.intrusion = std::make_shared<const PathIntrusion>(in);
        op.messageText = CTurn::ErrorMessage(in.Describe());
        const std::string fault = test::BuilderFault(op, *part);
        EXPECT_EQ(!fault.empty(), c.fault) << fault;
    }
}

// A refusal for the stock is the builder's route, and an operation refused
// for anything but a move is not classified.
TEST_F(RefusalChecksTest, ARefusalForTheStockIsTheBuildersAndOtherMessagesAreNone) {
    runner->Part(kShaft);
    CTurn& op = runner->AddKind(kTurnKONTUR, kShaft, [](CTurn& o) {
        o.nToolPosition = 1;
        o.isAutoTool = false;
    });
    runner->Run();
    const std::unique_ptr<Contour> part = test::ClosedPart(*test::OperationRunner::Parse(kShaft), false);
    PathIntrusion in;
    in.rapid = true;
    in.intoStock = true;
    in.z1 = 5, in.x1 = -30, in.z2 = -5, in.x2 = -30, in.depth = 1.0;
    op.intrusion = std::make_shared<const PathIntrusion>(in);
    op.messageText = CTurn::ErrorMessage(in.Describe());
    EXPECT_NE(test::BuilderFault(op, *part), "");
    op.messageText = CTurn::ErrorMessage("Контур нельзя обработать в циклах G71");
    EXPECT_EQ(test::BuilderFault(op, *part), "");
}

}  // namespace
}  // namespace zarvento
