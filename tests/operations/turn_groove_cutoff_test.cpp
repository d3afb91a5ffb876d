// The single-plunge groove and the cut-off: plunges by direction and
// binding, the width limit, the dwell, the tool's binding; the cut-off's
// chamfer, refusals, reduced-feed stretch, passes and the Z of the cut; and
// the record values of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kind_test_support.h"
#include "model/contour_builder_zagotovka.h"
#include "nc/cadre_f.h"
#include "nc/cadre_g04.h"
#include "operations/kind_support.h"
#include "operations/turn_kanavka.h"
#include "operations/turn_otrezka.h"
#include "operations_test_support.h"
#include "plan/spid.h"
#include "platform/core/numbers.h"
#include "platform/core/variant.h"
#include "platform/documents/storage_record.h"

namespace zarvento {
namespace {

// An outer groove 4 wide and 3 deep into the bar's surface (radius 25),
// as its region pair: the groove side and the stock side between the crossings.
constexpr const char* kGroove =
    "LineSeg( -10,-25, -10,-22, 1 );\nLineSeg( -10,-22, -14,-22, 1 );\nLineSeg( -14,-22, -14,-25, 1 );\n";
constexpr const char* kGrooveStock = "LineSeg( -14,-25, -10,-25, 1 );\n";
// The same groove in a bore of radius 10, 2 deep, running towards +Z.
constexpr const char* kBoreGroove =
    "LineSeg( -14,-10, -14,-12, 1 );\nLineSeg( -14,-12, -10,-12, 1 );\nLineSeg( -10,-12, -10,-10, 1 );\n";
// A face groove at the face z = 0 between the radii 10 and 14, 3 deep.
constexpr const char* kFaceGroove =
    "LineSeg( 0,-10, -3,-10, 1 );\nLineSeg( -3,-10, -3,-14, 1 );\nLineSeg( -3,-14, 0,-14, 1 );\n";
constexpr const char* kFaceGrooveStock = "LineSeg( 0,-14, 0,-10, 1 );\n";

class GrooveTest : public test::OperationTest {
protected:
    // The groove's own frames for a region pair, from an operation of the plan.
    CTurnKANAVKA& Groove(const std::string& region, const std::string& stock,
                         const std::function<void(CTurnKANAVKA&)>& setup = {}, bool* ok = nullptr) {
        auto& g = dynamic_cast<CTurnKANAVKA&>(runner->AddKind(kTurnKANAVKA, test::kStepProfile));
        g.isSilent = true;
        if (setup) setup(g);
        const bool made = g.CutGroove(*test::OperationRunner::Parse(region), *test::OperationRunner::Parse(stock));
        if (ok) *ok = made;
        return g;
    }
    static std::vector<test::Move> Plunges(const CTurn& op) {
        std::vector<test::Move> moves = test::Moves(op);
        // Between the approach and the retract.
        return std::vector<test::Move>(moves.begin() + 1, moves.end() - 1);
    }
};

TEST_F(GrooveTest, GoldenFramesOfAnOuterGrooveThroughTheRunner) {
    test::KindTool(*runner, 2, CTurnKANAVKA::kGroovingToolKind, {{"width", 4.0}});
    // The groove's walls run out past the bar, so its region is the groove itself.
    const char* profile =
        "LineSeg( -10,-26, -10,-22, 1 );\nLineSeg( -10,-22, -14,-22, 1 );\nLineSeg( -14,-22, -14,-26, 1 );\n";
    CTurn& g = runner->AddKind(kTurnKANAVKA, profile, [](CTurn& o) { dynamic_cast<CTurnKANAVKA&>(o).Pause = 0.5; });
    runner->Run();
    EXPECT_EQ(g.nToolPosition, 2);
    EXPECT_EQ(g.calc.depthOfCut, 4.0) << "the tool's width";
    EXPECT_EQ(runner->Text(0),
              "T3\nS500 F0.05\nM03\nG00  X52 Z-14\nG01  X44\nG04  P0.5\nG00  X52\nG00  X200 Z100\nM01\n");
}

TEST_F(GrooveTest, PlungeByDirectionAndBinding) {
    struct Case {
        const char* name;
        const char* region;
        const char* stock;
        bool face;
        int binding;
        test::Move plunge;
    };
    const Case cases[] = {
        {"outer, binding 0: the groove end of smaller Z", kGroove, kGrooveStock, false, 0, {false, -26, -14, -22, -14}},
        {"outer, binding 1: the other end", kGroove, kGrooveStock, false, 1, {false, -26, -10, -22, -10}},
        {"face, binding 0", kFaceGroove, kFaceGrooveStock, true, 0, {false, -14, 1, -14, -3}},
        {"face, binding 1: the middle", kFaceGroove, kFaceGrooveStock, true, 1, {false, -12, 1, -12, -3}},
        {"face, binding 2", kFaceGroove, kFaceGrooveStock, true, 2, {false, -10, 1, -10, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->Clear();
        bool ok = false;
        CTurnKANAVKA& g = Groove(
            c.region, c.stock,
            [&](CTurnKANAVKA& o) {
                o.indNapr = c.face;
                o.indPrivaz = c.binding;
            },
            &ok);
        ASSERT_TRUE(ok);
        const std::vector<test::Move> moves = Plunges(g);
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_FALSE(moves[0].rapid);
        EXPECT_EQ(moves[0].x1, c.plunge.x1);
        EXPECT_EQ(moves[0].z1, c.plunge.z1);
        EXPECT_EQ(moves[0].x2, c.plunge.x2);
        EXPECT_EQ(moves[0].z2, c.plunge.z2);
        EXPECT_TRUE(moves[1].rapid) << "out by the same line";
        EXPECT_EQ(moves[1].x2, c.plunge.x1);
        EXPECT_EQ(moves[1].z2, c.plunge.z1);
    }
}

TEST_F(GrooveTest, ThePlungeStaysInsideTheRegion) {
    // An inner groove running the other way: the plunge goes outwards.
    const char* inner =
        "LineSeg( -14,-10, -14,-12, 1 );\nLineSeg( -14,-12, -10,-12, 1 );\nLineSeg( -10,-12, -10,-10, 1 );\n";
    const char* stock = "LineSeg( -10,-10, -14,-10, 1 );\n";
    for (int binding : {0, 1}) {
        runner->Clear();
        CTurnKANAVKA& g = Groove(inner, stock, [&](CTurnKANAVKA& o) { o.indPrivaz = binding; });
        const test::Move cut = Plunges(g).front();
        EXPECT_EQ(cut.x2, -12.0) << "the bottom, never beyond";
        EXPECT_GE(cut.z2, -14.0);
        EXPECT_LE(cut.z2, -10.0);
        EXPECT_EQ(cut.x1, -10.0 + 1.0) << "the approach length inside the bore";
    }
}

TEST_F(GrooveTest, WidthLimitDwellAndBindingFromTheTool) {
    auto narrow = [](const char* width) {
        return std::string("LineSeg( -10,-25, -10,-22, 1 );\nLineSeg( -10,-22, ") + width + ",-22, 1 );\nLineSeg( " +
               width + ",-22, " + width + ",-25, 1 );\n";
    };
    bool ok = false;
    Groove(narrow("-10.1"), kGrooveStock, {}, &ok);
    EXPECT_TRUE(ok) << "0.1 itself is wide enough";
    runner->Clear();
    CTurnKANAVKA& refused = Groove(narrow("-10.0999"), kGrooveStock, {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(refused.messageText, "Ошибка:\nШирина канавки должна быть больше 0.1 мм");

    for (double pause : {0.01, 0.011}) {
        runner->Clear();
        CTurnKANAVKA& g = Groove(kGroove, kGrooveStock, [&](CTurnKANAVKA& o) { o.Pause = pause; });
        const bool dwells = std::any_of(g.Frames().begin(), g.Frames().end(),
                                        [](const auto& f) { return dynamic_cast<const CCadre_G04*>(f.get()); });
        EXPECT_EQ(dwells, pause > 0.01) << pause;
    }

    for (const auto& [base, binding] : {std::pair{1.996, 2}, std::pair{0.99, 1}}) {
        runner->Clear();
        test::KindTool(*runner, 2, CTurnKANAVKA::kGroovingToolKind, {{"base", base}});
        CTurnKANAVKA& g = Groove(kGroove, kGrooveStock, [](CTurnKANAVKA& o) { o.nToolPosition = 2; });
        EXPECT_EQ(g.indPrivaz, binding);
        EXPECT_TRUE(g.isPrivazFromTool);
    }
}

TEST_F(GrooveTest, ToolChoicePrefersGroovingToolsAndRecordValuesRoundTrip) {
    test::KindTool(*runner, 3, CTurnKANAVKA::kCutOffToolKind, {});
    CTurnKANAVKA g;
    g.SetupTool();
    EXPECT_EQ(g.nToolPosition, 3);
    test::KindTool(*runner, 5, CTurnKANAVKA::kGroovingToolKind, {});
    g.SetupTool();
    EXPECT_EQ(g.nToolPosition, 5);

    g.indPrivaz = 2;
    g.Pause = 1.25;
    g.indNapr = true;
    {
        StorageRecord record;
        ASSERT_TRUE(record.OpenWrite("Zarvento.Turn.1"));
        g.SaveKindValues(record);
        EXPECT_EQ(record.PendingNames(), (std::vector<std::string>{"indPrivaz", "Pause"}));
    }
    CTurnKANAVKA loaded;
    loaded.indNapr = true;
    StorageRecord record;
    ASSERT_TRUE(record.OpenRead("Zarvento.Turn.1"));
    loaded.LoadKindValues(record);
    EXPECT_EQ(loaded.indPrivaz, 2);
    EXPECT_EQ(loaded.Pause, 1.25);
    EXPECT_EQ(loaded.GrooveBuilder().grooveDirection, 1);
}

// The tool chosen automatically: of the grooving tools a blade for the
// groove's side (a bar for bores in a bore), and of those the first whose
// blade is as wide as the groove, else the first of them; cut-off tools only
// when the turret has no grooving tool.
TEST_F(GrooveTest, TheAutomaticChoiceTakesTheFirstBladeThatFitsTheGroove) {
    struct Blade {
        int position, kind;
        double width;  // none when 0
        bool adapt;
        bool inner = false;  // a bar for bores
    };
    struct Case {
        const char* name;
        bool face;
        std::vector<Blade> blades;
        int chosen;
        bool inBore = false;
    };
    constexpr int g = CTurnKANAVKA::kGroovingToolKind, c = CTurnKANAVKA::kCutOffToolKind;
    const Case cases[] = {
        {"the fitting blade after a wider one", false, {{2, g, 5.0, false}, {4, g, 4.0, false}}, 4},
        {"the fitting blade after a narrower one", false, {{2, g, 3.0, false}, {4, g, 4.0, false}}, 4},
        {"the first fits anyway", false, {{2, g, 4.0, false}, {4, g, 4.0, false}}, 2},
        {"none fits: the first", false, {{2, g, 3.0, false}, {4, g, 5.0, false}}, 2},
        {"a blade without a width is passed", false, {{2, g, 0.0, false}, {4, g, 4.0, false}}, 4},
        {"an adaptive tool fits", false, {{2, g, 3.0, true}, {4, g, 4.0, false}}, 2},
        {"a fitting cut-off tool does not displace a grooving tool",
         false,
         {{2, c, 4.0, false}, {4, g, 3.0, false}},
         4},
        {"cut-off tools alone: the fitting one", false, {{2, c, 3.0, false}, {4, c, 4.0, false}}, 4},
        {"a face groove is as wide across the axis", true, {{2, g, 3.0, false}, {4, g, 4.0, false}}, 4},
        {"a face groove takes a blade of either side", true, {{2, g, 4.0, false, true}, {4, g, 4.0, false}}, 2},
        {"on the outside: an outer blade before a bar for bores that fits",
         false,
         {{2, g, 4.0, false, true}, {4, g, 3.0, false}},
         4},
        {"in a bore: the bar for bores after an outer blade that fits",
         false,
         {{2, g, 4.0, false}, {4, g, 4.0, false, true}},
         4,
         true},
        {"in a bore: of the bars for bores the one that fits",
         false,
         {{2, g, 3.0, false, true}, {3, g, 4.0, false}, {4, g, 4.0, false, true}},
         4,
         true},
        {"in a bore: a bar for bores too narrow before an outer blade that fits",
         false,
         {{2, g, 4.0, false}, {4, g, 3.0, false, true}},
         4,
         true},
        {"in a bore with outer blades alone: the one that fits",
         false,
         {{2, g, 3.0, false}, {4, g, 4.0, false}},
         4,
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int position = 2; position < 6; ++position) test::KindTool(*runner, position, 10, {});
        for (const Blade& b : k.blades) {
            ParamTool& tool = b.width > 0.0 ? test::KindTool(*runner, b.position, b.kind, {{"width", b.width}})
                                            : test::KindTool(*runner, b.position, b.kind, {});
            tool.Adapt = b.adapt;
            tool.isInter = b.inner;
        }
        CTurnKANAVKA op;
        op.indNapr = k.face;
        op.workContour = test::OperationRunner::Parse(k.face ? kFaceGroove : k.inBore ? kBoreGroove : kGroove);
        EXPECT_EQ(op.IsInnerGroove(), k.inBore);
        op.SetupTool();
        EXPECT_EQ(op.nToolPosition, k.chosen);
    }
}

// The stock the operations start from, as the plan's stock contour.
void PlanStock(const std::string& script) {
    CContourBuilderZagotovka& stock = GetSPID()->stockBuilder;
    stock.buildMethod = CContourBuilderZagotovka::kFromFile;
    stock.SetFileName("stock.rdp");
    stock.SetStockContour(test::OperationRunner::Parse(script));
}

// The bar turned to the part's outline: radius 25 from the face to z = -10,
// then `groove` to z = -14, then `rest` to the back at z = -58.
std::string TurnedBar(const std::string& groove, const std::string& rest) {
    return "LineSeg( -58,0, 2,0, 1 );\nLineSeg( 2,0, 2,-25, 1 );\nLineSeg( 2,-25, -10,-25, 1 );\n" + groove + rest +
           "LineSeg( -58,-25, -58,0, 1 );\n";
}

// A groove after the finishing pass: the stock left in it is a sliver at a
// wall, or at both (pieces the blade spans); the blade plunges where it would into the whole groove,
// to its bottom, from off the stock.
TEST_F(GrooveTest, AfterTheFinishingPassTheBladePlungesIntoTheWholeGroove) {
    const std::string bar = "LineSeg( -14,-25, -58,-25, 1 );\n";
    const std::string solid = TurnedBar("LineSeg( -10,-25, -14,-25, 1 );\n", bar);
    const char* walls =
        "LineSeg( -10,-26, -10,-22, 1 );\nLineSeg( -10,-22, -14,-22, 1 );\nLineSeg( -14,-22, -14,-26, 1 );\n";
    struct Case {
        const char* name;
        const char* work;
        std::string before;  // the stock where the groove is cut whole
        std::string after;   // the stock the finishing pass leaves
        int binding;
    };
    const Case cases[] = {
        {"a sliver at the +Z wall", walls, solid,
         TurnedBar(
             "LineSeg( -10,-25, -11,-22, 1 );\nLineSeg( -11,-22, -14,-22, 1 );\nLineSeg( -14,-22, -14,-25, 1 );\n",
             bar),
         0},
        {"a sliver at the -Z wall, binding 1", walls, solid,
         TurnedBar(
             "LineSeg( -10,-25, -10,-22, 1 );\nLineSeg( -10,-22, -13,-22, 1 );\nLineSeg( -13,-22, -14,-25, 1 );\n",
             bar),
         1},
        {"slivers at both walls", walls, solid,
         TurnedBar("LineSeg( -10,-25, -10.5,-22, 1 );\nLineSeg( -10.5,-22, -13.5,-22, 1 );\n"
                   "LineSeg( -13.5,-22, -14,-25, 1 );\n",
                   bar),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<test::Move> plunges[2];
        for (int stage = 0; stage < 2; ++stage) {
            runner->Clear();
            PlanStock(stage == 0 ? c.before : c.after);
            test::KindTool(*runner, 2, CTurnKANAVKA::kGroovingToolKind, {{"width", 4.0}}).r = 0.2;
            CTurn& g = runner->AddKind(kTurnKANAVKA, c.work, [&](CTurn& o) {
                o.nToolPosition = 2;
                dynamic_cast<CTurnKANAVKA&>(o).indPrivaz = c.binding;
            });
            runner->Run();
            EXPECT_FALSE(g.HasMessage()) << g.messageText;
            plunges[stage] = test::Cuts(g);
        }
        ASSERT_EQ(plunges[0].size(), 1u);
        ASSERT_EQ(plunges[1].size(), 1u);
        const test::Move &whole = plunges[0][0], &after = plunges[1][0];
        EXPECT_NEAR(after.z1, whole.z1, 1e-9) << "the same place";
        EXPECT_NEAR(after.z2, whole.z2, 1e-9);
        EXPECT_NEAR(after.x2, whole.x2, 1e-9) << "to the groove's bottom";
        EXPECT_LE(after.x1, -25.0 - 0.999) << "from off the stock";
    }
}

// The stock a finishing edge 32 degrees off the axis leaves, a wedge from
// one wall's top across the whole bottom, may give a region that reaches a
// little past the room the nose leaves at a wall: the blade still plunges
// into the groove between its walls. A region as wide as the room is the
// groove already.
TEST_F(GrooveTest, ARegionReachingPastTheNoseRoomIsTheWholeGroove) {
    test::KindTool(*runner, 2, CTurnKANAVKA::kGroovingToolKind, {{"width", 4.0}}).r = 0.2;
    CTurnKANAVKA op;
    op.nToolPosition = 2;
    op.workContour = test::OperationRunner::Parse(kGroove);
    // A region of the width from the +Z wall's room into the groove.
    const auto whole = [&](double width) {
        const std::string to = FormatDouble(-10.2 - width);
        return op.WholeGroove(
            *test::OperationRunner::Parse("LineSeg( -10.2,-25, -10.2,-22.2, 1 );\nLineSeg( -10.2,-22.2, " + to +
                                          ",-22.2, 1 );\nLineSeg( " + to + ",-22.2, " + to + ",-25, 1 );\n"));
    };
    const auto width = [](const Contour& c) {
        return std::fabs(c.GetLastUnit()->EndPoint.z - c.GetFirstUnit()->StartPoint.z);
    };
    const std::unique_ptr<Contour> sliver = whole(1.0);
    ASSERT_TRUE(sliver) << "a sliver at a wall";
    const double room = width(*sliver);
    EXPECT_GT(room, 3.0);
    EXPECT_LE(room, 4.0);
    EXPECT_FALSE(whole(room)) << "as wide as the room: the groove already";
    for (const double past : {0.0144, 0.3}) {
        const std::unique_ptr<Contour> groove = whole(room + past);
        ASSERT_TRUE(groove) << past;
        EXPECT_NEAR(width(*groove), room, 1e-9) << "the room between the walls";
    }
}

// The cut-off face of the part at z = -40, from the bar's surface to the axis.
constexpr const char* kFace = "LineSeg( -40,-25, -40,0, 1 );\n";

class CutOffTest : public test::OperationTest {
protected:
    CTurnOTREZKA& CutOff(const std::function<void(CTurnOTREZKA&)>& setup = {}, const char* face = kFace) {
        CTurn& op = runner->AddKind(kTurnOTREZKA, face, [&](CTurn& o) {
            auto& c = dynamic_cast<CTurnOTREZKA&>(o);
            c.isSilent = true;
            if (setup) setup(c);
        });
        runner->Run();
        return dynamic_cast<CTurnOTREZKA&>(op);
    }
    static void Set(CTurnOTREZKA& c, const char* name, double value) {
        SetCycleText(c.cycle, name, FormatDouble(value));
    }
};

TEST_F(CutOffTest, GoldenFramesOfOnePassWithTheReducedFeedStretch) {
    test::KindTool(*runner, 3, CTurnOTREZKA::kCutOffToolKind, {{"width", 3.0}});
    // x0 = -26, the end 0.5 past the axis; the last S + overrun = 2 at half the feed.
    CTurnOTREZKA& c = CutOff();
    ASSERT_FALSE(c.HasMessage()) << c.messageText;
    EXPECT_EQ(runner->Text(0),
              "T4\nS500 F0.05\nM03\nG00  X52 Z-43\n"
              "G01  X3\nF0.025\nG01  X-1\nG00  X52\n"
              "G00  X200 Z100\nM01\n");
    EXPECT_EQ(c.Width, 3.0) << "taken from the tool";
    EXPECT_EQ(c.cycle.FindParam("B")->kind, 'R');
    EXPECT_EQ(c.cycle.FindParam("P")->kind, 'i');
    EXPECT_EQ(c.calc.depthOfCut, 3.0);
}

TEST_F(CutOffTest, NoReducedStretchWhenItDoesNotFit) {
    test::KindTool(*runner, 3, CTurnOTREZKA::kCutOffToolKind, {});
    struct Case {
        const char* name;
        double s, kf;
    };
    // The cut is 26.5 long; a stretch of 26 grows by the overrun to 26.5 and
    // would leave the passes nothing (or less than nothing).
    const Case cases[] = {{"full feed factor", 1.5, 1.0}, {"too long", 26.2, 0.5}, {"no length", 0.0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->Clear();
        CTurnOTREZKA& op = CutOff([&](CTurnOTREZKA& o) {
            Set(o, "S", c.s);
            Set(o, "KF", c.kf);
        });
        ASSERT_FALSE(op.HasMessage()) << op.messageText;
        EXPECT_FALSE(std::any_of(op.Frames().begin(), op.Frames().end(),
                                 [](const auto& f) { return dynamic_cast<const CCadre_F*>(f.get()); }));
        const std::vector<test::Move> cuts = test::Cuts(op);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0].x1, -26.0);
        EXPECT_EQ(cuts[0].x2, 0.5);
    }
}

// The minutes the written program's feed moves take: each G01 at the S and
// F words last written before or on its line.
double WrittenCutTime(const std::string& text) {
    double speed = 0.0, feed = 0.0, x = 0.0, z = 0.0, minutes = 0.0;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        const auto word = [&](char letter, double& value) {
            const std::size_t at = line.find(letter);
            if (at != std::string::npos) value = std::stod(line.substr(at + 1));
        };
        double nx = x, nz = z;
        word('S', speed);
        word('F', feed);
        word('X', nx);
        word('Z', nz);
        if (line.rfind("G01", 0) == 0) minutes += std::hypot((nx - x) / 2, nz - z) / speed / feed;
        x = nx;
        z = nz;
    }
    return minutes;
}

// The papers time the cut at the feeds the program writes: the stretch near
// the axis at its reduced feed, every pass before it at the operation's.
TEST_F(CutOffTest, TheStatisticsTimeEachMoveAtTheFeedWritten) {
    test::KindTool(*runner, 3, CTurnOTREZKA::kCutOffToolKind, {});
    struct Case {
        const char* name;
        double passes, s, kf;
        double length, minutes;  // at S500, F0.05
    };
    const Case cases[] = {
        // 24.5 at F0.05, then the stretch of 1.5 and the overrun 0.5 at F0.025.
        {"one pass and the stretch", 1, 1.5, 0.5, 26.5, 24.5 / 500 / 0.05 + 2.0 / 500 / 0.025},
        {"a longer stretch at a fifth", 1, 5.5, 0.2, 26.5, 20.5 / 500 / 0.05 + 6.0 / 500 / 0.01},
        // Two passes come back 1.5 short of where the one before ended.
        {"three passes and the stretch", 3, 1.5, 0.5, 29.5, 27.5 / 500 / 0.05 + 2.0 / 500 / 0.025},
        {"no reduced feed", 1, 1.5, 1.0, 26.5, 26.5 / 500 / 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->Clear();
        CTurnOTREZKA& op = CutOff([&](CTurnOTREZKA& o) {
            Set(o, "N", c.passes);
            Set(o, "S", c.s);
            Set(o, "KF", c.kf);
        });
        ASSERT_FALSE(op.HasMessage()) << op.messageText;
        const std::string text = runner->Text(0);
        const PathStatistics s = op.CalcStatistics();
        EXPECT_NEAR(s.workLength, c.length, 1e-9);
        EXPECT_NEAR(s.workTime, c.minutes, 1e-9);
        EXPECT_NEAR(s.workTime, WrittenCutTime(text), 1e-9) << text;
        EXPECT_NEAR(op.workTime, c.minutes, 1e-9);
    }
}

TEST_F(CutOffTest, ChamferMovesAndItsRefusals) {
    test::KindTool(*runner, 3, CTurnOTREZKA::kCutOffToolKind, {});
    struct Case {
        const char* name;
        double size, angle;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {"angle 5", 1.0, 5.0, nullptr},
        {"angle 85", 1.0, 85.0, nullptr},
        {"angle 4.99", 1.0, 4.99, "Угол фаски должен быть от 5 до 85 градусов"},
        {"angle 85.01", 1.0, 85.01, "Угол фаски должен быть от 5 до 85 градусов"},
        {"size -1e-7 is none", -1e-7, 0.0, nullptr},
        {"size -0.01", -0.01, 45.0, "Размер фаски должен иметь положительное значение"},
        {"longer than the cut", 26.6, 45.0, "Размер фаски не должен быть больше длины отрезки"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->Clear();
        CTurnOTREZKA& op = CutOff([&](CTurnOTREZKA& o) {
            Set(o, "faska", c.size);
            Set(o, "angle", c.angle);
            Set(o, "S", 0.0);
        });
        if (c.message) {
            EXPECT_EQ(op.messageText, std::string("Ошибка:\n") + c.message);
            EXPECT_TRUE(op.Frames().empty());
        } else {
            EXPECT_FALSE(op.HasMessage()) << op.messageText;
            EXPECT_FALSE(op.Frames().empty());
        }
    }
    runner->Clear();
    CTurnOTREZKA& op = CutOff([&](CTurnOTREZKA& o) {
        Set(o, "faska", 2.0);
        Set(o, "angle", 45.0);
        Set(o, "S", 0.0);
    });
    const std::vector<test::Move> m = test::Moves(op);
    ASSERT_EQ(m.size(), 9u);
    // x0 = -26, xa = -26 + 1 + 2 = -23, d = 2 / cos 45 + 1.
    const double d = 2.0 / std::cos(PI / 4) + 1.0;
    EXPECT_FALSE(m[1].rapid);
    EXPECT_EQ(m[1].x2, -23.0);
    EXPECT_TRUE(m[2].rapid);
    EXPECT_EQ(m[2].x2, -26.0);
    EXPECT_TRUE(m[3].rapid);
    EXPECT_NEAR(m[3].x2, -23.0 - d * std::cos(PI / 4), 1e-12);
    EXPECT_NEAR(m[3].z2, -40.0 + d * std::sin(PI / 4), 1e-12);
    EXPECT_FALSE(m[4].rapid);
    EXPECT_EQ(m[4].x2, -23.0);
    EXPECT_EQ(m[4].z2, -40.0);
    EXPECT_TRUE(m[5].rapid);
    EXPECT_EQ(m[5].x2, -24.0);
    EXPECT_EQ(m[6].x1, -24.0) << "the cut starts at the chamfer's X";
    EXPECT_EQ(m[8].x1, -26.0) << "the retract leaves from the approach X";
}

TEST_F(CutOffTest, PassesShrinkAndEndAtTheOverrunWithoutPassingTheRegion) {
    test::KindTool(*runner, 3, CTurnOTREZKA::kCutOffToolKind, {});
    for (int removal : {0, 1}) {
        runner->Clear();
        CTurnOTREZKA& op = CutOff([&](CTurnOTREZKA& o) {
            Set(o, "N", 3);
            o.cycle.FindParam("T")->intValue = removal;
            Set(o, "K", 0.85);
            Set(o, "L", removal ? 1.5 : 0.0);
        });
        ASSERT_FALSE(op.HasMessage()) << op.messageText;
        const std::vector<test::Move> cuts = test::Cuts(op);
        ASSERT_EQ(cuts.size(), 4u) << "three passes and the stretch";
        EXPECT_EQ(cuts.back().x2, 0.5) << "the overrun past the axis exactly";
        if (!removal) {
            for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(cuts[i].x1, cuts[i - 1].x2) << "no retract between passes";
        }
        const double first = cuts[0].x2 - cuts[0].x1;
        EXPECT_NEAR((cuts[1].x2 - cuts[0].x2) / first, 0.85, 1e-9);
        const std::vector<test::Move> moves = test::Moves(op);
        for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
            EXPECT_LE(std::max(moves[i].x1, moves[i].x2), 0.5);
            EXPECT_EQ(moves[i].z2, -40.0) << "on the face";
        }
    }
}

TEST_F(CutOffTest, TheCutMovesByTheWidthBySpindleDirectionAndBinding) {
    struct Case {
        bool m04;
        int binding;
        double z;
    };
    const Case cases[] = {{false, 0, -43.0}, {false, 1, -40.0}, {true, 0, -40.0}, {true, 1, -43.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m04 ? "M04" : "M03") + ", binding " + std::to_string(c.binding));
        runner->Clear();
        test::KindTool(*runner, 3, CTurnOTREZKA::kCutOffToolKind, {{"width", 3.0}, {"base", c.binding}});
        CTurnOTREZKA& op = CutOff([&](CTurnOTREZKA& o) {
            o.isAutoM34 = false;
            o.isM04 = c.m04;
        });
        EXPECT_EQ(op.indPrivaz, c.binding);
        EXPECT_EQ(test::Cuts(op).front().z1, c.z);
        EXPECT_EQ(test::Moves(op).back().z1, c.z) << "the retract leaves from the cut";
    }
}

TEST_F(CutOffTest, RefusedPassPlansLeaveNoFramesAndRecordValuesRoundTrip) {
    test::KindTool(*runner, 3, CTurnOTREZKA::kCutOffToolKind, {});
    for (const auto& [n, message] : {std::pair{0, "Число проходов должно быть больше нуля"},
                                     std::pair{10001, "Число проходов не должно превышать 10000"}}) {
        runner->Clear();
        const int passes = n;
        CTurnOTREZKA& op = CutOff([&](CTurnOTREZKA& o) { Set(o, "N", passes); });
        EXPECT_EQ(op.messageText, std::string("Ошибка:\n") + message);
        EXPECT_TRUE(op.Frames().empty());
    }

    CTurnOTREZKA saved;
    saved.Width = 4.5;
    saved.indPrivaz = 1;
    saved.Pause = 0.75;
    {
        StorageRecord record;
        ASSERT_TRUE(record.OpenWrite("Zarvento.Turn.2"));
        saved.SaveKindValues(record);
        EXPECT_EQ(record.PendingNames(), (std::vector<std::string>{"Width", "indPrivaz", "Pause"}));
    }
    CTurnOTREZKA loaded;
    StorageRecord record;
    ASSERT_TRUE(record.OpenRead("Zarvento.Turn.2"));
    loaded.LoadKindValues(record);
    EXPECT_EQ(loaded.Width, 4.5);
    EXPECT_EQ(loaded.indPrivaz, 1);
    EXPECT_EQ(loaded.Pause, 0.75);
}

}  // namespace
}  // namespace zarvento
