// The tap and die operation: the strokes of both hands with the spindle
// started and reversed only where it must be, the machine-cycle stroke, the
// tool choice, the frames that remove no material, the cycle-variable text
// and the record values; and the stroke's front kept out of the part and
// out of stock still standing by the program's check.
#include <gtest/gtest.h>

#include "kind_test_support.h"
#include "nc/cycle_auto.h"
#include "operations/checked_program.h"
#include "operations/path_clearance.h"
#include "operations/turn_plashka.h"
#include "operations_test_support.h"
#include "platform/documents/storage_record.h"
#include "program_checks.h"

namespace zarvento {
namespace {

// An M8 thread in a bore of radius 4 from z = -15 out past the face.
constexpr const char* kThread = "LineSeg( -15,-4, 5,-4, 1 );\n";
constexpr const char* kThreadReversed = "LineSeg( 5,-4, -15,-4, 1 );\n";

class TapDieTest : public test::OperationTest {
protected:
    void SetUp() override {
        test::OperationTest::SetUp();
        test::KindTool(*runner, 3, CTurnPLASHKA::kTapKind, {{"D", 8.0}});
        test::KindTool(*runner, 4, CTurnPLASHKA::kDieKind, {});
    }
    // An operation on tool 0 running the spindle the given way.
    void Before(bool reversed) {
        runner->Add(std::make_unique<test::ProbeTurn>(), test::kStepProfile, [reversed](CTurn& o) {
            o.nToolPosition = 0;
            o.isAutoTool = false;
            o.isAutoM34 = false;
            o.isM04 = reversed;
        });
    }
    CTurnPLASHKA& Tap(bool left, const char* thread = kThread, const std::function<void(CTurnPLASHKA&)>& setup = {}) {
        CTurn& op = runner->AddKind(kTurnPLASHKA, thread, [&](CTurn& o) {
            o.indNapr = left;
            o.isAutoM34 = false;
            if (setup) setup(dynamic_cast<CTurnPLASHKA&>(o));
        });
        runner->Run();
        return dynamic_cast<CTurnPLASHKA&>(op);
    }
};

constexpr const char* kOpening = "T4\nS100 F1.5\nG00  X0 Z6\n";
constexpr const char* kClosing = "G00  X200 Z100\nM01\n";

TEST_F(TapDieTest, StrokesStartAndReverseTheSpindleOnlyWhereTheyMust) {
    struct Case {
        const char* name;
        int before;  // -1 none, 0 an M03 operation, 1 an M04 operation
        bool left;
        const char* stroke;
    };
    const Case cases[] = {
        {"right hand first in the plan", -1, false, "M03\nG01  Z-16\nM04\nG01  Z6\nM03\n"},
        {"right hand after M03", 0, false, "G01  Z-16\nM04\nG01  Z6\nM03\n"},
        {"right hand after M04", 1, false, "M03\nG01  Z-16\nM04\nG01  Z6\nM03\n"},
        {"left hand first in the plan", -1, true, "M04\nG01  Z-16\nM03\nG01  Z6\n"},
        {"left hand after M03", 0, true, "M04\nG01  Z-16\nM03\nG01  Z6\n"},
        {"left hand after M04", 1, true, "G01  Z-16\nM03\nG01  Z6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->Clear();
        if (c.before >= 0) Before(c.before == 1);
        CTurnPLASHKA& op = Tap(c.left);
        ASSERT_FALSE(op.HasMessage()) << op.messageText;
        EXPECT_EQ(op.nToolPosition, 3) << "a tap for a thread running towards the face";
        std::string expected = std::string(kOpening) + c.stroke + kClosing;
        EXPECT_EQ(runner->Text(c.before >= 0 ? 1 : 0), expected);
        EXPECT_FALSE(op.isM04) << "every stroke ends turning forward";
    }
}

TEST_F(TapDieTest, TheStrokeStaysOnTheAxisWhicheverWayTheContourRunsAndRemovesNothing) {
    CTurnPLASHKA& forward = Tap(false);
    const std::vector<test::Move> a = test::Moves(forward);
    runner->Clear();
    CTurnPLASHKA& backward = Tap(false, kThreadReversed);
    EXPECT_EQ(backward.nToolPosition, 4) << "a contour towards -Z takes a die";
    const std::vector<test::Move> b = test::Moves(backward);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].z1, b[i].z1);
        EXPECT_EQ(a[i].z2, b[i].z2);
    }
    for (std::size_t i = 1; i + 1 < b.size(); ++i) {
        EXPECT_EQ(b[i].x1, 0.0);
        EXPECT_EQ(b[i].x2, 0.0);
        EXPECT_GE(b[i].z2, -16.0) << "no deeper than the overrun";
    }
    // The closing frames come after the marking; every frame before them is marked unless rapid.
    const auto& frames = backward.Frames();
    ASSERT_EQ(test::FrameKindName(*frames.back()), "M1");
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_EQ(frames[i]->noMaterial, frames[i]->rapid ? 0 : 1);
}

// A blind hole of diameter 8, 15 deep with a flat bottom, in a part of
// diameter 40 and 40 long from the face at z = 0; the same hole through it;
// an M10 stud 20 long before a collar of diameter 20, 15 long (its bar
// stands for one turned down to the thread: the collar is not cut).
constexpr const char* kBlindHole =
    "LineSeg( 0,-4, 0,-20, 1 );\nLineSeg( 0,-20, -40,-20, 1 );\nLineSeg( -40,-20, -40,0, 1 );\n"
    "LineSeg( -40,0, -15,0, 1 );\nLineSeg( -15,0, -15,-4, 1 );\nLineSeg( -15,-4, 0,-4, 1 );\n";
constexpr const char* kThroughHole =
    "LineSeg( 0,-4, 0,-20, 1 );\nLineSeg( 0,-20, -40,-20, 1 );\nLineSeg( -40,-20, -40,-4, 1 );\n"
    "LineSeg( -40,-4, 0,-4, 1 );\n";
constexpr const char* kStud =
    "LineSeg( 0,0, 0,-5, 1 );\nLineSeg( 0,-5, -20,-5, 1 );\nLineSeg( -20,-5, -20,-10, 1 );\n"
    "LineSeg( -20,-10, -35,-10, 1 );\nLineSeg( -35,-10, -35,0, 1 );\nLineSeg( -35,0, 0,0, 1 );\n";

TEST_F(TapDieTest, TheWrittenStrokesFrontKeepsOutOfThePartAndOutOfStockStanding) {
    const std::unique_ptr<CPostProcessor> lathe = test::InstalledLathe();
    // The die of outer diameter 30 for the thread of diameter 10.
    test::KindTool(*runner, 4, CTurnPLASHKA::kDieKind, {{"D", 10.0}, {"Do", 30.0}});
    struct Case {
        const char* name;
        const char* part;
        double stockOuter;  // the bar's diameter: 10 where the stud was turned, 44 never turned
        double stockBore;   // the bar's hole: 8 drilled, 0 never drilled
        const char* thread;
        double overrun;
        // What the check finds, when the program is refused: into the stock
        // (else the part), how deep, and the move's end and block as written
        // where the stroke is the one refused.
        bool refused;
        bool intoStock;
        double depth;
        double z2;
        const char* block;
    };
    const Case cases[] = {
        {"blind hole tapped 1 mm past its bottom", kBlindHole, 44, 8, "LineSeg( -15,-4, 0,-4, 1 );\n", 1, true, false,
         1.0, -16.0, "N8 G01 Z-16 F1.5"},
        {"blind hole tapped to its bottom", kBlindHole, 44, 8, "LineSeg( -15,-4, 0,-4, 1 );\n", 0, false, false, 0, 0,
         nullptr},
        {"through hole tapped 1 mm on into the bar the cut-off frees", kThroughHole, 44, 8,
         "LineSeg( -40,-4, 0,-4, 1 );\n", 1, false, false, 0, 0, nullptr},
        {"hole never drilled", kBlindHole, 44, 0, "LineSeg( -15,-4, 0,-4, 1 );\n", 0, true, true, 15.0, 0, nullptr},
        {"die driven 1 mm into the collar", kStud, 10, 0, "LineSeg( 0,-5, -20,-5, 1 );\n", 1, true, false, 1.0, -21.0,
         "N8 G01 Z-21 F1.5"},
        {"die stopped at the collar", kStud, 10, 0, "LineSeg( 0,-5, -20,-5, 1 );\n", 0, false, false, 0, 0, nullptr},
        {"die run onto bar never turned down", kStud, 44, 0, "LineSeg( 0,-5, -20,-5, 1 );\n", 0, true, true, 20.0, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->Clear();
        runner->Bar(60, c.stockOuter, c.stockBore, 0).InnerPoint(-30, -8).Part(c.part);
        CTurn& op = runner->AddKind(kTurnPLASHKA, c.thread, [&](CTurn& o) {
            o.isAutoM34 = false;
            o.Perebeg = c.overrun;
        });
        runner->Run();
        ASSERT_FALSE(op.HasMessage()) << op.messageText;
        const test::WrittenPlan written = test::WritePlan();
        EXPECT_TRUE(written.faults.empty());
        EXPECT_EQ(written.judged, !c.refused) << written.text;
        if (!c.refused) {
            EXPECT_FALSE(op.HasMessage()) << op.messageText;
            continue;
        }
        ASSERT_NE(op.intrusion, nullptr) << op.messageText;
        const PathIntrusion& found = *op.intrusion;
        EXPECT_EQ(found.intoStock, c.intoStock);
        EXPECT_FALSE(found.rapid);
        EXPECT_NEAR(found.depth, c.depth, 1e-3);
        if (c.block) {
            EXPECT_EQ(found.block, c.block);
            EXPECT_NEAR(found.z1, 1.0, 1e-3);
            EXPECT_NEAR(found.z2, c.z2, 1e-3);
            EXPECT_NEAR(found.x1, 0.0, 1e-3);
            EXPECT_NEAR(found.x2, 0.0, 1e-3);
        }
        // The program's verdict has the operation's fault as that intrusion.
        CPROGRAM program;
        program.CreateProgram();
        std::vector<std::string> lines;
        program.WriteProgramText(lines);
        const ProgramVerdict verdict = JudgeProgram(program, lines, nullptr);
        const ProgramFault* fault = verdict.Find(ProgramFaultKind::Intrusion);
        ASSERT_NE(fault, nullptr) << verdict.Text();
        EXPECT_EQ(fault->op, &op);
        EXPECT_EQ(fault->intrusion, op.intrusion);
        EXPECT_EQ(fault->Text(), op.messageText);
    }
}

TEST_F(TapDieTest, AShortContourTakesADie) {
    CTurnPLASHKA& op = Tap(false, "LineSeg( 0,-4, 2,-4, 1 );\n");
    EXPECT_EQ(op.nToolPosition, 4) << "not longer than approach plus overrun";
    EXPECT_EQ(op.threadDiameter, 0.0);
    runner->Clear();
    EXPECT_EQ(Tap(false).threadDiameter, 8.0);
}

TEST_F(TapDieTest, MachineCycleStrokeIsOneFrameFollowedByM03) {
    CPostProcessor post("Станок", "");
    auto tapping = std::make_unique<CCycle_Auto>();
    tapping->SetType("Threading_Tap_Die");
    tapping->SetGCode("G84");
    post.AddCycleDefinition(std::move(tapping));
    Before(true);
    CTurnPLASHKA& op = Tap(true, kThread, [&](CTurnPLASHKA& o) {
        o.SetPostProcessorData(&post);
        o.indShema = 1;
    });
    ASSERT_FALSE(op.HasMessage()) << op.messageText;
    const auto& frames = op.Frames();
    auto it = std::find_if(frames.begin(), frames.end(),
                           [](const auto& f) { return dynamic_cast<const CCycle_Auto*>(f.get()) != nullptr; });
    ASSERT_NE(it, frames.end());
    const auto& cycle = dynamic_cast<const CCycle_Auto&>(**it);
    EXPECT_EQ(cycle.start.z, 6.0);
    EXPECT_EQ(cycle.end.z, 6.0);
    EXPECT_EQ(cycle.cycleVariables, "_FEED=1.5 _NTHREADS=1 _LEFT=1 _L1=1 _L2=1 ");
    ASSERT_TRUE(cycle.workContour);
    EXPECT_EQ(cycle.workContour->Count(), 2);
    EXPECT_EQ(cycle.workContour->GetUnit(0)->EndPoint.z, -16.0);
    ASSERT_NE(it + 1, frames.end());
    EXPECT_EQ(test::FrameKindName(**(it + 1)), "M3");
    EXPECT_NE(test::FrameKindName(**(it - 1)), "M4") << "the operation before left the spindle reversed";
    EXPECT_FALSE(op.isM04);
}

TEST_F(TapDieTest, CycleVariablesAndRecordValues) {
    CTurnPLASHKA op;
    std::string text;
    op.GetCycleVariables(text);
    EXPECT_EQ(text, "_FEED=1.5 _NTHREADS=1 _L1=1 _L2=1 ");
    op.Spod = 0;
    op.Nzahod = 0;
    op.Vrezanie = 0;
    op.Perebeg = 0;
    text.clear();
    op.GetCycleVariables(text);
    EXPECT_EQ(text, "_L1=0 _L2=0 ");

    CTurnPLASHKA saved;
    saved.Step = 1.25;
    saved.isAutoStep = false;
    saved.Nzahod = 2;
    saved.threadDiameter = 10.0;
    {
        StorageRecord record;
        ASSERT_TRUE(record.OpenWrite("Zarvento.Turn.4"));
        EXPECT_TRUE(saved.SaveKindValues(record));
        EXPECT_EQ(record.PendingNames(), (std::vector<std::string>{"Step", "isAutoStep", "Nzahod"}));
    }
    CTurnPLASHKA loaded;
    StorageRecord record;
    ASSERT_TRUE(record.OpenRead("Zarvento.Turn.4"));
    EXPECT_TRUE(loaded.LoadKindValues(record));
    EXPECT_EQ(loaded.Step, 1.25);
    EXPECT_FALSE(loaded.isAutoStep);
    EXPECT_EQ(loaded.Nzahod, 2);
    EXPECT_EQ(loaded.threadDiameter, 0.0) << "the diameter belongs to the tool choice";
    loaded = saved;
    EXPECT_EQ(loaded.Nzahod, 2);
    EXPECT_EQ(loaded.threadDiameter, 0.0) << "nor is it copied";
}

}  // namespace
}  // namespace zarvento
