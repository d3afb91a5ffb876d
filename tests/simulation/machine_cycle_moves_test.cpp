// Machine cycles the control runs by itself, seen through the moves it makes
// of their blocks: the simulation cuts them pass by pass, the statistics
// count them, the next operation starts from the stock they leave, and a
// cycle and the elementary moves of the same plan agree.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "geometry/contour_script.h"
#include "nc/cycle_auto.h"
#include "operations/written_program_check.h"
#include "platform/core/numbers.h"
#include "simulation_test_support.h"
#include "tests/geometry/region_shapes.h"

namespace zarvento::test {
namespace {

// A threading chisel: a 60 degree triangle with its tip at the origin, its
// body away from the axis.
constexpr const char* kChisel =
    "zarvento-tool-model 1\nvariable TYPE_ 15 \"Тип инструмента%\"\nsketch Contour\nline 0 0 5.196 3\n"
    "line 5.196 3 5.196 -3\nline 5.196 -3 0 0\nend\n";

// A stepped shaft without pockets: a chamfered face, the journal of
// diameter 30 with an M30 x 1.5 thread on its first 29 (unit 3), a chamfered
// step to 40, the collar of 44 and the back face at z = -85; in a bar of 45
// from z = 2. Units 2 to 9 are the outside from the chamfer to the collar.
constexpr const char* kPlainShaft =
    "LineSeg( 0,0, 0,-14, 1 );\nLineSeg( 0,-14, -1,-15, 1 );\nLineSeg( -1,-15, -30,-15, 1 );\n"
    "LineSeg( -30,-15, -36,-15, 1 );\nLineSeg( -36,-15, -36,-19, 1 );\nLineSeg( -36,-19, -37,-20, 1 );\n"
    "LineSeg( -37,-20, -70,-20, 1 );\nLineSeg( -70,-20, -70,-22, 1 );\nLineSeg( -70,-22, -85,-22, 1 );\n"
    "LineSeg( -85,-22, -85,0, 1 );\nLineSeg( -85,0, 0,0, 1 );\n";

// A shaft of diameter 40 with three ring grooves 4 wide and 3 deep (units
// 4 to 6, 8 to 10, 12 to 14), in a bar of 44 from z = 2.
constexpr const char* kGroovedShaft =
    "LineSeg( 0,0, 0,-19, 1 );\nLineSeg( 0,-19, -1,-20, 1 );\nLineSeg( -1,-20, -10,-20, 1 );\n"
    "LineSeg( -10,-20, -10,-18.5, 1 );\nLineSeg( -10,-18.5, -14,-18.5, 1 );\nLineSeg( -14,-18.5, -14,-20, 1 );\n"
    "LineSeg( -14,-20, -24,-20, 1 );\nLineSeg( -24,-20, -24,-18.5, 1 );\nLineSeg( -24,-18.5, -28,-18.5, 1 );\n"
    "LineSeg( -28,-18.5, -28,-20, 1 );\nLineSeg( -28,-20, -38,-20, 1 );\nLineSeg( -38,-20, -38,-18.5, 1 );\n"
    "LineSeg( -38,-18.5, -42,-18.5, 1 );\nLineSeg( -42,-18.5, -42,-20, 1 );\nLineSeg( -42,-20, -60,-20, 1 );\n"
    "LineSeg( -60,-20, -60,0, 1 );\nLineSeg( -60,0, 0,0, 1 );\n";

class MachineCycleTest : public SimulationHostTest {
protected:
    void SetUp() override {
        SimulationHostTest::SetUp();
        for (const char* tool : {"roughing_tool", "finishing_tool", "grooving_tool"})
            ToolModelText::Convert((examples / "tools" / (std::string(tool) + ".txt")).string(),
                                   std::string(tool) + ".rdp");
        std::ofstream("chisel.txt") << kChisel;
        ToolModelText::Convert("chisel.txt", "chisel.rdp");
    }
    void TearDown() override {
        Close();
        SimulationHostTest::TearDown();
    }

    // The part of the profile (its faces in the units' text form) in its bar,
    // with four tools: roughing, finishing, grooving and threading.
    void MakePart(const std::string& profile, const std::string& bar) {
        Close();
        BodyOfProfile(*ParseContourScript(profile)).WriteStep("part.step", "part");
        part = app->Documents().Add(DocumentType::Part);
        Run("lsc \"ЛСК-1\"\nstep part.step\npart name=\"Деталь\" material=\"Сталь 40Х\" density=7.85\n"
            "panel lsc\n  set \"Система координат ЧПУ\" \"ЛСК-1\"\n  set \"Система ЧПУ (постпроцессор)\" ISO_Lathe\n"
            "  ok\nend\ncoordinate-system\nanswer spid ok " +
            bar +
            " positions=4 x0=60 z0=40 tool1=\"Черновой\" model1=roughing_tool.rdp tool2=\"Чистовой\" "
            "model2=finishing_tool.rdp tool3=\"Канавочный\" model3=grooving_tool.rdp tool4=\"Резьбовой\" "
            "model4=chisel.rdp\nplan-data\n");
    }
    void Close() {
        if (!part) return;
        app->Documents().Close(part);
        part.reset();
        DeletePLAN();
        DeleteSPID();
    }
    void Run(const std::string& script) {
        CommandScript runner(folder.Path());
        runner.Run(script);
        ASSERT_EQ(runner.CommandsFailed(), 0) << script;
    }
    static CTurn& Op(int i) { return dynamic_cast<CTurn&>(*GetPLAN()->GetTurn(i)); }

    // What the plan machines: each operation's time, the stock each hands
    // on, the stock the simulation leaves, and the program as written.
    struct Outcome {
        std::vector<double> minutes;
        std::vector<std::unique_ptr<Contour>> handedOn;
        std::unique_ptr<Contour> simulated;
        std::vector<std::string> lines;
        int points = 0;
    };
    Outcome Machine() {
        Outcome out;
        CPLAN& plan = *GetPLAN();
        for (int i = 0; i < plan.GetTurnCount(); ++i) {
            CTurn& op = Op(i);
            EXPECT_FALSE(op.HasMessage()) << i << ": " << op.messageText;
            const PathStatistics s = op.CalcStatistics();
            EXPECT_EQ(s.count, 0) << i << ": every cycle has its moves";
            out.minutes.push_back(s.workTime + s.auxTime);
            out.handedOn.push_back(op.finalContour ? op.finalContour->Clone() : nullptr);
        }
        GetSPID()->CreateContourTool(CSPID::kAllPositions);
        CPROGRAM program;
        program.CreateProgram();
        program.WriteProgramText(out.lines);
        CSimulation pre;
        pre.SetFrames(program.frames);
        pre.SetSpeedFactor(CSimulation::kPreCalculationSpeed);
        pre.CalculateAllFrames();
        out.simulated = pre.Stock()->Clone();
        out.points = pre.PointCount();
        return out;
    }
};

// The area two closed outlines do not share.
double AreaApart(const Contour& a, const Contour& b) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(Flatten(a, 1e-3), ClipperLib::ptSubject, true);
    clipper.AddPath(Flatten(b, 1e-3), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctXor, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const auto& polygon : result) area += std::fabs(ClipperLib::Area(polygon));
    return area / (kClipperScale * kClipperScale);
}

// The deepest the stock goes towards the axis along z in [z1, z2]: the
// least radius of its units there.
double LeastRadius(const Contour& stock, double z1, double z2) {
    double least = 1e9;
    for (int k = 0; k < stock.Count(); ++k) {
        const CUnit& u = *stock.GetUnit(k);
        for (const Point3D& p : {u.StartPoint, u.EndPoint})
            if (p.z > z1 && p.z < z2 && -p.x > 1e-6) least = std::min(least, -p.x);
    }
    return least;
}

// Roughing (to 0.5 on the profile, then finished along it), the finishing
// contour and an M30 x 1.5 thread, in elementary moves and as ISO_Lathe's
// G71/G70 and G76: the same layers (2 deep, the cycle's start on the bar,
// the overrun the operation's own) and the same thread passes (three roughing
// and one finishing). Each operation and the plan take the same time
// within 5 %; the simulation leaves the same stock, the thread's teeth
// where the passes' start sets them (the cycle's infeed along one flank,
// the moves' along both) to the same root; and the roughing hands on what
// it cuts: the cycle the stock its simulation leaves, the elementary moves
// the part's outline, apart from it by what the nose of radius 0.8 leaves
// in the two inner corners.
TEST_F(MachineCycleTest, ACycleAndTheElementaryMovesOfOnePlanAgree) {
    Outcome outcome[2], turned[2];
    for (int k = 0; k < 2; ++k) {
        const std::string output = k == 0 ? "moves" : "cycle";
        SCOPED_TRACE(output);
        const std::string turning =
            "answer turn ok name=\"Черновой\" tool=1 work=2-9 allowance=0.5 cycle.I=2 "
            "cycle.P4=0.5 output=" +
            output +
            "\ncreate 1\nanswer turn ok name=\"Чистовой\" tool=2 work=2-9 "
            "direction=along\ncreate 2\n";
        MakePart(kPlainShaft, "L=90 D=45 Z=2");
        Run(turning);
        GetPLAN()->DiagnosticRaschetPath();
        turned[k] = Machine();
        MakePart(kPlainShaft, "L=90 D=45 Z=2");
        Run(turning + "answer turn ok name=\"Резьба\" tool=4 work=3 pitch=1.5 output=" + output +
            (k == 1 ? " cycle._PASSES=3" : "") + "\ncreate 5\n");
        GetPLAN()->DiagnosticRaschetPath();
        outcome[k] = Machine();
        if (HasFailure()) return;
    }
    const Outcome &moves = outcome[0], &cycle = outcome[1];
    // The program has the cycles it was asked for.
    std::string text;
    for (const std::string& line : cycle.lines) text += line + "\n";
    EXPECT_NE(text.find(" G71 P"), std::string::npos) << text;
    EXPECT_NE(text.find(" G70 P"), std::string::npos) << text;
    EXPECT_NE(text.find(" G76 X"), std::string::npos) << text;

    double movesTotal = 0.0, cycleTotal = 0.0;
    for (std::size_t i = 0; i < moves.minutes.size(); ++i) {
        EXPECT_NEAR(cycle.minutes[i], moves.minutes[i], 0.05 * moves.minutes[i]) << "operation " << i;
        movesTotal += moves.minutes[i];
        cycleTotal += cycle.minutes[i];
    }
    EXPECT_NEAR(cycleTotal, movesTotal, 0.05 * movesTotal);

    EXPECT_LT(AreaApart(*turned[0].simulated, *turned[1].simulated), 0.01)
        << ContourScriptText(*turned[1].simulated) << "\n"
        << ContourScriptText(*turned[0].simulated);
    // The thread: the same root, and the same stock cut but for where its
    // teeth stand.
    EXPECT_NEAR(LeastRadius(*cycle.simulated, -29.0, -1.0), 14.08, 0.001) << ContourScriptText(*cycle.simulated);
    EXPECT_NEAR(LeastRadius(*moves.simulated, -29.0, -1.0), 14.08, 0.001) << ContourScriptText(*moves.simulated);
    EXPECT_NEAR(std::fabs(ContourArea(*cycle.simulated)), std::fabs(ContourArea(*moves.simulated)), 0.5);

    // The cycle's roughing hands on what its simulation leaves after it.
    const Contour& roughed = *cycle.handedOn[0];
    MakePart(kPlainShaft, "L=90 D=45 Z=2");
    Run("answer turn ok name=\"Черновой\" tool=1 work=2-9 allowance=0.5 cycle.I=2 cycle.P4=0.5 output=cycle\n"
        "create 1\n");
    GetPLAN()->DiagnosticRaschetPath();
    const Outcome alone = Machine();
    EXPECT_LT(AreaApart(roughed, *alone.simulated), 0.01) << ContourScriptText(roughed);
    const double corner = 0.8 * 0.8 * (1.0 - zarvento::PI / 4.0);
    EXPECT_LT(AreaApart(roughed, *moves.handedOn[0]), 2 * corner + 0.01) << ContourScriptText(*moves.handedOn[0]);
}

// The roughing's finishing pass at a feed and speed of its own (0.1 mm a
// revolution, at 800 rpm or at a constant 220 m/min): the G70 after the
// G97 or G96 block that sets them is timed at them, as its elementary pass
// is, and the roughing takes the same time either way within 5 %.
TEST_F(MachineCycleTest, AFinishingCycleIsTimedAtItsOwnFeedAndSpeed) {
    struct Case {
        const char* name;
        bool constantSpeed;
        const char* speed;
    };
    for (const Case& c : {Case{"spindle speed", false, "800"}, Case{"cutting speed", true, "220"}}) {
        SCOPED_TRACE(c.name);
        double minutes[2] = {0.0, 0.0};
        for (int k = 0; k < 2; ++k) {
            const std::string output = k == 0 ? "moves" : "cycle";
            SCOPED_TRACE(output);
            MakePart(kPlainShaft, "L=90 D=45 Z=2");
            Run("answer turn ok name=\"Черновой\" tool=1 work=2-9 allowance=0.5 cycle.I=2 cycle.P4=0.5 cycle.P5=" +
                std::string(c.speed) + " cycle.P6=0.1 output=" + output + "\ncreate 1\n");
            CTurn& op = Op(0);
            op.isVconst = c.constantSpeed;
            op.Vconst = 150.0;
            op.Nmax = 3000.0;
            GetPLAN()->DiagnosticRaschetPath();
            const Outcome o = Machine();
            if (HasFailure()) return;
            minutes[k] = o.minutes[0];
            if (k == 1) {
                std::string text;
                for (const std::string& line : o.lines) text += line + "\n";
                EXPECT_NE(text.find(std::string(c.constantSpeed ? " G96 S" : " G97 S") + c.speed + " F0.1"),
                          std::string::npos)
                    << text;
                EXPECT_NE(text.find(" G70 P"), std::string::npos) << text;
            }
        }
        EXPECT_NEAR(minutes[1], minutes[0], 0.05 * minutes[0]);
    }
}

// The roughing cycle of a shaft with ring grooves too narrow for its
// insert (a type II plunge would take the insert's edge into each groove's
// far wall) bridges them and leaves them to the blade: the next operation
// starts from the stock the tool leaves, and that stock is the one the
// simulation leaves. Its moves are cut one by one, each named by the block
// that runs it, and the program as written passes its check.
TEST_F(MachineCycleTest, TheStockAfterARoughingCycleIsWhatItsMovesLeave) {
    MakePart(kGroovedShaft, "L=64 D=44 Z=2");
    Run("answer turn ok name=\"Черновой\" tool=1 work=2-15 cycle.I=2 output=cycle\ncreate 1\n");
    const Outcome o = Machine();
    ASSERT_FALSE(HasFailure());
    const Contour& left = *o.handedOn[0];
    EXPECT_LT(AreaApart(left, *o.simulated), 0.01);
    // Every groove stands whole under the bridge, and the diameter 40
    // beside it is cut.
    for (const double wall : {-10.0, -24.0, -38.0}) {
        SCOPED_TRACE(wall);
        EXPECT_TRUE(left.IsPointInside(wall - 2.0, -19.0)) << ContourScriptText(left);
        EXPECT_FALSE(left.IsPointInside(wall - 2.0, -20.5)) << ContourScriptText(left);
        EXPECT_TRUE(left.IsPointInside(wall - 4.0 + 0.1, -18.6)) << ContourScriptText(left);
    }

    // Pass by pass: more points than the cycle's one frame, and every move
    // named by the G71 block, as the program writes it.
    EXPECT_GT(o.points, 10);
    const CCycle_Auto* cycle = nullptr;
    for (const auto& frame : Op(0).Frames())
        if (const auto* c = dynamic_cast<const CCycle_Auto*>(frame.get())) cycle = c;
    ASSERT_NE(cycle, nullptr);
    ASSERT_FALSE(cycle->SubFrames().empty());
    std::string g71;
    for (const std::string& line : o.lines)
        if (line.find(" G71 P") != std::string::npos) g71 = line.substr(line.find('N'));
    ASSERT_EQ(g71.rfind("N", 0), 0u) << g71;
    for (const CCadreISO* move : cycle->SubFrames()) EXPECT_EQ(move->frameNumber, std::stoi(g71.substr(1))) << g71;

    // The check of the program as written reads the same moves off the
    // blocks as the program writes them (within their rounding).
    CPROGRAM program;
    program.CreateProgram();
    std::vector<std::string> lines;
    program.WriteProgramText(lines);
    std::vector<WrittenMove> read;
    for (const OperationMoves& own : ReadOperationMoves(program, lines))
        for (const WrittenMove& m : own.moves)
            if (m.cycle == 71) read.push_back(m);
    ASSERT_EQ(read.size(), cycle->SubFrames().size());
    for (std::size_t k = 0; k < read.size(); ++k) {
        const CCadreISO& move = *cycle->SubFrames()[k];
        EXPECT_NEAR(read[k].z2, move.end.z, 0.001) << k;
        EXPECT_NEAR(read[k].x2, move.end.x, 0.001) << k;
        EXPECT_EQ(read[k].Rapid(), move.rapid != 0) << k;
    }
    // No move of the control's takes the insert into a groove's far wall.
    std::vector<std::string> faults;
    EXPECT_TRUE(CheckWrittenProgram(program, lines, faults)) << Op(0).messageText;
}

// The grooves of that shaft cut by a blade as wide as they are, after the
// roughing cycle: each groove operation finds the material the cycle left
// in its corners (the plan believes no groove cut) and plunges through them,
// and the part's grooves come out whole.
TEST_F(MachineCycleTest, GroovesAfterARoughingCycleCutTheCornersItLeft) {
    MakePart(kGroovedShaft, "L=64 D=44 Z=2");
    Run("answer turn ok name=\"Черновой\" tool=1 work=2-15 cycle.I=2 output=cycle\ncreate 1\n"
        "answer turn ok name=\"Канавка 1\" tool=3 work=4-6\ncreate 3\n"
        "answer turn ok name=\"Канавка 2\" tool=3 work=8-10\ncreate 3\n"
        "answer turn ok name=\"Канавка 3\" tool=3 work=12-14\ncreate 3\n");
    const Outcome o = Machine();
    ASSERT_FALSE(HasFailure());
    for (const double wall : {-10.0, -24.0, -38.0}) {
        SCOPED_TRACE(wall);
        EXPECT_FALSE(o.simulated->IsPointInside(wall - 0.1, -18.6)) << ContourScriptText(*o.simulated);
        EXPECT_FALSE(o.simulated->IsPointInside(wall - 3.9, -18.6)) << ContourScriptText(*o.simulated);
    }
}

// A flanged sleeve in a bar bored to 16: the bore of 24 (unit 0), the face
// with a 1 x 45 chamfer to the outside of 40 (units 1 to 3), the flange of
// 60 (units 4 and 5). Rounding the face's edge into the chamfer, the
// control's contour pass of the roughing cycle grazed the stock's corner
// and left a notch of its nose 1e-4 long there; the bore's roughing after
// it offset that stock by its nose's radius, the offset did not close over
// the notch and was tried nearer and nearer: its passes stood 0.27 off the
// stock they were spaced from and its approach 0.27 short of the face.
TEST_F(MachineCycleTest, TheStockARoughingCycleHandsOnHasNoSliverForTheNextOffset) {
    constexpr const char* kSleeve =
        "LineSeg( 0,-12, 0,-19, 1 );\nLineSeg( 0,-19, -1,-20, 1 );\nLineSeg( -1,-20, -35,-20, 1 );\n"
        "LineSeg( -35,-20, -35,-30, 1 );\nLineSeg( -35,-30, -45,-30, 1 );\nLineSeg( -45,-30, -45,-12, 1 );\n"
        "LineSeg( -45,-12, 0,-12, 1 );\n";
    std::ofstream("boring.txt") << "zarvento-tool-model 1\nvariable TYPE_ 12 \"Тип инструмента%\"\nvariable r 0.4 "
                                   "\"Радиус при вершине\"\nvariable nP 2 \"Положение вершины%\"\n"
                                   "variable isInter 1 \"Внутренний резец%\"\nsketch Contour\nline 0 0 -6 0\n"
                                   "arc -6 1.5 1.5 -6 0 -6 3 -1\nline -6 3 0 0\nend\n";
    ToolModelText::Convert("boring.txt", "boring.rdp");
    MakePart(kSleeve, "L=100 D=63 d=16 Z=1");
    Run("answer spid ok tool4=\"Расточной\" model4=boring.rdp\nplan-data\n"
        "answer turn ok name=\"Черновой\" tool=1 work=1-5 allowance=0.3 cycle.I=1.5 output=cycle\ncreate 1\n"
        "answer turn ok name=\"Расточка\" tool=4 work=0 allowance=0.3 cycle.I=1.5\ncreate 1\n");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Op(0).finalContour);
    const Contour& left = *Op(0).finalContour;
    for (int k = 0; k < left.Count(); ++k)
        EXPECT_GE(left.GetUnit(k)->GetLength(), 0.001) << k << "\n" << ContourScriptText(left);
    // The bore's roughing comes in 1.5 before the face left at 0.3.
    ASSERT_FALSE(Op(1).HasMessage()) << Op(1).messageText;
    double startZ = 0.0;
    for (const auto& frame : Op(1).Frames()) {
        if (frame->kindLetter != 'L') continue;
        if (!frame->rapid) break;
        startZ = frame->end.z;
    }
    EXPECT_NEAR(startZ, 1.8, 1e-3);
}

}  // namespace
}  // namespace zarvento::test
