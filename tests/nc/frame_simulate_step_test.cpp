// What each frame kind asks of the simulation, and how a frame's path is
// drawn in sketches and in the 3D view.
#include <string>
#include <vector>

#include "nc/cadre_arc_g02.h"
#include "nc/cadre_g04.h"
#include "nc/cadre_g28.h"
#include "nc/cadre_line_g01.h"
#include "nc/cadre_m3.h"
#include "nc/cadre_m4.h"
#include "nc/cadre_m5.h"
#include "nc/cadre_name_oper.h"
#include "nc/cadre_t.h"
#include "nc/modal_state.h"
#include "nc/recording_frame_simulation.h"
#include "platform/documents/settings_record.h"
#include "platform/drawings/document_2d.h"
#include "platform/view/simulation_log.h"
#include "platform/view/view_3d_log.h"
#include "test_support.h"

namespace zarvento {
namespace {

using Actions = std::vector<std::string>;

// Each test starts from a clean state and reset modal values, runs frames against a recording
// simulation, and reads the calls that simulation logged in the shared SimulationLog.
class FrameSimulateStepTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        ResetModalState();
    }
    static SimulationLog& Log() { return SimulationLog::Instance(); }
    // Hands back the actions logged so far and empties the log, carrying the pre-calculation and
    // spindle-turning flags across the reset so the next step runs in the same mode.
    static Actions Take() {
        Actions a = Log().Actions();
        const bool pre = Log().preCalculation, turning = Log().spindleTurning;
        Log().Reset();
        Log().preCalculation = pre;
        Log().spindleTurning = turning;
        return a;
    }

    RecordingFrameSimulation simulation;
    // The address is never dereferenced here; it only has to come back unchanged as the object
    // that ChangeTool logs.
    CTurn* const operation = reinterpret_cast<CTurn*>(0x1000);  // an operation is only passed on
};

TEST_F(FrameSimulateStepTest, KindsCallTheSimulationInOrder) {
    CCadre_LineG01 line(-20, 0, -20, -10, 0.2, false);
    line.operation = operation;
    line.spindleSpeed = 800;
    line.toolNumber = 3;
    line.pointCount = 12;
    // A line returns its pointCount as the number of steps to play, here the 12 set by hand, and
    // logs SetTurn before ShowStatus.
    EXPECT_EQ(line.SimulateStep(simulation), 12);
    EXPECT_EQ(Take(), (Actions{"SetTurn", "ShowStatus"}));

    CCadre_T tool(4, 5, 3, false);
    tool.operation = operation;
    EXPECT_EQ(tool.SimulateStep(simulation), 0);
    // The two entries are read before Take clears them: ChangeTool gets the frame's first
    // argument, 4, and the operation.
    ASSERT_EQ(Log().Entries().size(), 2u);
    EXPECT_EQ(Log().Entries()[1].action, "ChangeTool");
    EXPECT_EQ(Log().Entries()[1].args, (std::vector<double>{4}));
    EXPECT_EQ(Log().Entries()[1].object, operation);
    // A tool change reports status first and then changes the tool, the reverse of a line's order,
    // and it returns 0 steps.
    EXPECT_EQ(Take(), (Actions{"ShowStatus", "ChangeTool"}));

    CCadre_G04 dwell(2);
    dwell.SimulateStep(simulation);
    EXPECT_EQ(Take(), (Actions{"ShowStatus"}));

    CCadre_NameOper name;
    // A frame that only names an operation logs nothing at all, not even a status.
    name.SimulateStep(simulation);
    EXPECT_EQ(Take(), Actions{});
}

TEST_F(FrameSimulateStepTest, StatusCarriesFeedSpeedAndTool) {
    CCadre_G04 dwell(2);
    dwell.feed = 0.25;
    dwell.spindleSpeed = 900;
    dwell.toolNumber = 2;
    dwell.SimulateStep(simulation);
    ASSERT_EQ(Log().Entries().size(), 1u);
    // The status arguments come as feed, spindle speed and tool number, in that order.
    EXPECT_EQ(Log().Entries()[0].args, (std::vector<double>{0.25, 900, 2}));
}

TEST_F(FrameSimulateStepTest, ArcKeepsTheToolEquidistantOfThePreCalculation) {
    CCadre_ArcG02 arc(-40, -10, 5, -35, -10, -40, -15, 0.2, false);
    arc.SimulateStep(simulation);
    EXPECT_EQ(Take(), (Actions{"SetTurn", "ShowStatus"}));
    // Outside the pre-calculation an arc leaves toolEquidistant empty.
    EXPECT_FALSE(arc.toolEquidistant);

    Log().preCalculation = true;
    arc.SimulateStep(simulation);
    // The centre goes as (z, x): -10 along the axis, -40 across it.
    EXPECT_EQ(Log().Entries()[1].args, (std::vector<double>{-10, -40, 5}));
    EXPECT_EQ(Take(), (Actions{"SetTurn", "CreateToolEquidistant", "ShowStatus"}));
    ASSERT_TRUE(arc.toolEquidistant);
    EXPECT_EQ(arc.toolEquidistant->Count(), 1);
    // With toolEquidistant already set, a third call skips CreateToolEquidistant and logs only
    // SetTurn and ShowStatus.
    arc.SimulateStep(simulation);  // made once
    EXPECT_EQ(Take(), (Actions{"SetTurn", "ShowStatus"}));
}

TEST_F(FrameSimulateStepTest, SpindleFramesTurnTheFixturesOutsideThePreCalculation) {
    CCadre_M3 m3;
    CCadre_M4 m4;
    CCadre_M5 m5;
    m3.SimulateStep(simulation);
    // Starting the spindle from rest sets the turning flag, rotates the fixtures and redraws the
    // part view before the status.
    EXPECT_EQ(Take(), (Actions{"SetSpindleTurning", "SetGadgetsRotated", "RedrawPartView", "ShowStatus"}));
    EXPECT_TRUE(Log().spindleTurning);
    m4.SimulateStep(simulation);  // already turning
    // M4 changes nothing when the spindle already turns, so only the status is logged.
    EXPECT_EQ(Take(), (Actions{"ShowStatus"}));
    m5.SimulateStep(simulation);
    EXPECT_EQ(Take(), (Actions{"SetSpindleTurning", "SetGadgetsRotated", "RedrawPartView", "ShowStatus"}));
    EXPECT_FALSE(Log().spindleTurning);
    m5.SimulateStep(simulation);  // already stopped
    EXPECT_EQ(Take(), (Actions{"ShowStatus"}));

    Log().preCalculation = true;
    m4.SimulateStep(simulation);
    // In the pre-calculation a spindle frame logs only its status: the flag stays false and the
    // part view is never redrawn.
    EXPECT_EQ(Take(), (Actions{"ShowStatus"}));
    EXPECT_FALSE(Log().spindleTurning);
    EXPECT_EQ(Log().partViewRedraws, 0);
}

TEST_F(FrameSimulateStepTest, PathFigureIsOneUnitByTheFrameKind) {
    CCadre_LineG01 rapid(-20, 0, -20, -10, 0, true);
    CCadre_G28 home;
    home.start = FramePoint{-20, 0, -10};
    home.end = FramePoint{-60, 0, 50};
    CCadre_ArcG02 cw(-40, -10, 5, -35, -10, -40, -15, 0.2, false);
    // Running the loop twice checks that a second CreatePathFigure replaces the unit instead of
    // adding one, so each path still holds exactly one unit.
    for (int pass = 0; pass < 2; ++pass) {  // a second call replaces the unit
        rapid.CreatePathFigure();
        home.CreatePathFigure();
        cw.CreatePathFigure();
    }
    ASSERT_EQ(rapid.Path().Count(), 1);
    EXPECT_TRUE(rapid.Path().GetUnit(0)->IsRapid);
    ASSERT_EQ(home.Path().Count(), 1);
    EXPECT_TRUE(home.Path().GetUnit(0)->IsRapid);  // rapid whatever the frame's flag
    EXPECT_EQ(home.Path().GetUnit(0)->EndPoint.z, 50);
    ASSERT_EQ(cw.Path().Count(), 1);
    EXPECT_EQ(cw.Path().GetUnit(0)->Kind, kUnitArc);
    // A G02 arc gets DirVector 1.
    EXPECT_EQ(cw.Path().GetUnit(0)->DirVector, 1);
    EXPECT_EQ(cw.Path().Colour, kDefaultContourColour);
}

TEST_F(FrameSimulateStepTest, PathIsDrawnInThePathColourAndHiddenFramesStayOutOfSketches) {
    SettingsRecord::Global().colours[3] = 0x445566;
    CCadre_LineG01 cut(-20, 0, -20, -10, 0.2, false);
    cut.CreatePathFigure();
    // The 3D line is drawn in colours[3]; the item number it gets is kept so that hiding, showing
    // and erasing can be checked on the same item.
    cut.DrawPath();
    const auto& entries = View3DLog::Instance().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "CreateLine");
    EXPECT_EQ(entries[0].colour, 0x445566u);
    const int item = entries[0].item;
    cut.HidePath();
    EXPECT_FALSE(View3DLog::Instance().IsVisible(item));
    cut.ShowPath();
    EXPECT_TRUE(View3DLog::Instance().IsVisible(item));
    cut.SelectPath();
    EXPECT_TRUE(cut.Path().GetUnit(0)->Selected);
    cut.DeselectPath();
    EXPECT_FALSE(cut.Path().GetUnit(0)->Selected);
    cut.ErasePath();
    EXPECT_FALSE(View3DLog::Instance().IsDrawn(item));

    Document2D& sketch = ActiveDocument2D();
    const std::size_t before = sketch.Objects().size();
    // In a sketch the path becomes one object with line style 2.
    cut.DrawPath2D();
    ASSERT_EQ(sketch.Objects().size(), before + 1);
    EXPECT_EQ(sketch.Objects().back().line.style, 2);
    cut.hidden = 1;
    // Once hidden is set, DrawPath2D adds no object, so the count stays at before + 1.
    cut.DrawPath2D();
    EXPECT_EQ(sketch.Objects().size(), before + 1);
}

}  // namespace
}  // namespace zarvento
