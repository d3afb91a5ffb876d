// The operation's variables through its provider, the tool values and their
// error text, the cycle-variable text, the mean diameter and the statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "nc/manufactur_feature.h"
#include "operations_test_support.h"
#include "platform/core/text_file.h"
#include "platform/documents/settings_record.h"

namespace zarvento {
namespace {

// Fixture whose runner owns every operation added; Probe and Eval keep each test to one operation
// and one formula at a time.
class TurnVariablesTest : public test::OperationTest {
protected:
    // Adds a ProbeTurn on the step profile and sets its nToolPosition in the callback. The
    // reference stays owned by the runner. Tests below pass -1 for an operation with no tool and 5
    // for a turret position no tool was registered at.
    CTurn& Probe(int tool) {
        return runner->Add(std::make_unique<test::ProbeTurn>(), test::kStepProfile,
                           [tool](CTurn& o) { o.nToolPosition = tool; });
    }
    // A formula through the operation's provider, as cycles and templates ask.
    static double Eval(CTurn& op, const std::string& formula) {
        // -999 makes a failed CalcFormula visible as a wrong value as well as through the EXPECT,
        // which prints the provider's errorText for that formula.
        double value = -999;
        EXPECT_TRUE(op.Parameters().CalcFormula(value, formula, true)) << formula << ": " << op.Parameters().errorText;
        return value;
    }
};

TEST_F(TurnVariablesTest, NumericVariablesAnswerFromTheOperation) {
    CTurn& op = Probe(0);
    // The flags set here feed the table below: isM04 gives _SDIR 4, isVconst gives _VCON 1 and
    // naprVihod gives _FRWS 2. Run must come after them.
    op.isAutoM34 = false;
    op.isM04 = true;
    op.isVconst = true;
    op.naprVihod = 2;
    runner->Run();
    const std::pair<const char*, double> table[] = {
        {"_TPOS", 1}, {"_RCOR", 0.8}, {"_FEED", 0.15}, {"_SPIN", 500}, {"_SDIR", 4}, {"_VCUT", 180},
        {"_VCON", 1}, {"_NMIN", 200}, {"_NMAX", 2000}, {"_TIME", 60},  {"_TYPE", 0}, {"_FRWS", 2},
        {"_TOWS", 1}, {"_VREZ", 0},   {"_PRBG", 0},    {"_INDP", 0},
    };
    // Each name is evaluated as name+0, so it goes through the formula parser and the operation's
    // provider instead of GetNumericVariable directly. The streamed name identifies a failing row.
    for (const auto& [name, value] : table) EXPECT_EQ(Eval(op, std::string(name) + "+0"), value) << name;
    // An unknown name yields nullptr, not zero, which lets callers fall back to other providers.
    EXPECT_EQ(op.GetNumericVariable("_NONE"), nullptr);
    EXPECT_EQ(*op.GetStringVariable("_sNAMEOPER"), "Проба");
    EXPECT_EQ(*op.GetStringVariable("_sNAMETOOL"), "Резец проходной");
    // The TOOL. prefix reaches the same tool name as _sNAMETOOL.
    EXPECT_EQ(*op.GetStringVariable("TOOL.sName"), "Резец проходной");
}

// The names the operation answers itself.
constexpr const char* kOwnNames[] = {"_TPOS", "_TPRV", "_TNXT", "_RCOR", "_DIAM", "_FEED", "_SPIN", "_SDIR",
                                     "_VCUT", "_VCON", "_NMIN", "_NMAX", "_DEPT", "_RETR", "_FALW", "_FFED",
                                     "_FSPN", "_DMID", "_STOP", "_TIME", "_TYPE", "_FRWS", "_TOWS", "_TRAB",
                                     "_THOL", "_LRAB", "_LHOL", "_VREZ", "_PRBG", "_INDP"};

// Every name of the operation's own is answered by it, whatever else the
// formats ask first; the plan's names (asked through the operation by every
// block) are left to the plan, and a tool value still reaches the tool.
TEST_F(TurnVariablesTest, EveryOwnNameIsTheOperationsAndThePlansAreLeftToThePlan) {
    CTurn& op = Probe(0);
    runner->Run();
    // Every name in kOwnNames must come back non-null from the operation itself, not through a
    // fallback.
    for (const char* name : kOwnNames) EXPECT_NE(op.GetNumericVariable(name), nullptr) << name;
    // Plan names, near-miss spellings such as _TPO and _TPOSS, a bare coordinate letter and the
    // empty string are all declined by the operation.
    for (const char* name : {"_INCH", "M_PI", "i", "_TPO", "_TPOSS", "X", ""})
        EXPECT_EQ(op.GetNumericVariable(name), nullptr) << name;
    // _INCH is declined above yet still evaluates, so the provider falls through to the plan for
    // names the operation does not answer.
    EXPECT_EQ(Eval(op, "_INCH+0"), 0);
    EXPECT_NEAR(Eval(op, "M_PI+0"), 3.14159265, 1e-8);
    // A TOOL. name still reaches the tool from inside the operation's provider.
    EXPECT_EQ(Eval(op, "TOOL._RCOR+0"), 0.8);
}

TEST_F(TurnVariablesTest, ToolValuesAndTheirErrorText) {
    // Registers the tool at turret position 0, which Probe(0) then uses.
    ParamTool& tool = runner->Tool(0, "Резец", 0.8);
    tool.D = 12;
    tool.CorrectX = 1.5;
    tool.CorrectZ = -2;
    tool.aVariables[0].sName = "fi";
    tool.aVariables[0].dValue = 93;
    // Npv is set next to the one filled entry of aVariables, so TOOL.fi resolves to 93.
    tool.Npv = 1;
    CTurn& op = Probe(0);
    EXPECT_EQ(Eval(op, "TOOL._DIAM+0"), 12);
    // _Wx and _Wz answer CorrectX and CorrectZ: 1.5 + -2 = -0.5.
    EXPECT_EQ(Eval(op, "TOOL._Wx+TOOL._Wz"), -0.5);
    EXPECT_EQ(Eval(op, "TOOL.fi+0"), 93);
    EXPECT_EQ(Eval(op, "TOOL._EXIS+0"), 0) << "no model file";

    // errorText is cleared first, so the check sees only the text written by this one lookup.
    op.Parameters().errorText.clear();
    EXPECT_EQ(op.GetNumericVariable("TOOL.xyz"), nullptr);
    EXPECT_EQ(op.Parameters().errorText, "Инструмент не содержит параметр xyz");

    // Position -1 has no tool: the lookup fails and, unlike the case above, writes no error text.
    CTurn& none = Probe(-1);
    none.Parameters().errorText.clear();
    EXPECT_EQ(none.GetNumericVariable("TOOL._DIAM"), nullptr);
    EXPECT_EQ(none.Parameters().errorText, "") << "without a tool there is no text";
    // Position 5 was never given a tool through runner->Tool, so TOOL. lookups fail there too.
    CTurn& empty = Probe(5);
    EXPECT_EQ(empty.GetNumericVariable("TOOL._DIAM"), nullptr) << "an empty turret position";
}

TEST_F(TurnVariablesTest, NeighbouringToolsSkipInactiveOperations) {
    // Operations on tools 0 to 3. Tools are registered only for 2 and 3, and the one on 2 is
    // excluded before Run.
    CTurn& a = Probe(0);
    CTurn& b = Probe(1);
    CTurn& excluded = Probe(2);
    runner->Tool(2, "Сверло", 0);
    CTurn& d = Probe(3);
    runner->Tool(3, "Метчик", 0);
    excluded.isExclude = true;
    runner->Run();
    // Positions are reported one-based, as _TPOS was 1 for tool 0. b's previous tool is a's 1, and
    // its next skips the excluded operation (3) to reach d's 4.
    EXPECT_EQ(*b.GetNumericVariable("_TPRV"), 1);
    EXPECT_EQ(*b.GetNumericVariable("_TNXT"), 4) << "the next active tool, never this one's";
    // d's previous skips the excluded operation as well and lands on b's 2.
    EXPECT_EQ(*d.GetNumericVariable("_TPRV"), 2);
    EXPECT_EQ(*d.GetNumericVariable("_INDP"), 2);
    EXPECT_EQ(*d.GetNumericVariable("_TNXT"), 0) << "none after it: the value stays";
    // The first operation has no previous tool, so _TPRV is 0.
    EXPECT_EQ(*a.GetNumericVariable("_TPRV"), 0);
}

TEST_F(TurnVariablesTest, FramesOfAPathMadeFromCycleValuesStillReachTheOperation) {
    // The multi-pass roughing makes its moves from its turning cycle's
    // values; the frames' templates still print the operation's name and
    // the tool of the tool change.
    runner->Part(test::kStepProfile);
    // AddKind builds a real multi-pass roughing operation instead of a probe, so its frames come
    // from its turning cycle.
    CTurn& op = runner->AddKind(kTurnMnogoProhod, test::kStepProfile, [](CTurn& o) { o.sNameTurn = "Обдирка"; });
    runner->Run();
    // An empty messageText means the path was built without complaint. The frame checks below rely
    // on frames existing.
    ASSERT_EQ(op.messageText, "");
    ASSERT_FALSE(op.Frames().empty());
    for (const auto& frame : op.Frames()) {
        // Every frame, not just the first, must carry the operation's string parameters.
        const std::string* name = frame->CodeParameters()->GetStringParameter("_sNAMEOPER");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, "Обдирка");
        double position = -1, depth = -1;
        EXPECT_TRUE(frame->CodeParameters()->CalcFormula(position, "_TPOS+0", true));
        EXPECT_EQ(position, 1);
        EXPECT_TRUE(frame->CodeParameters()->CalcFormula(depth, "I+0", true));  // the cycle's own value first
        EXPECT_EQ(depth, 1.5);
    }
}

TEST_F(TurnVariablesTest, CycleVariableEntries) {
    // Each entry is name=value followed by one space. Values have at most three decimals (1.2346
    // gives 1.235) and no trailing zeros (2.0 gives 2). Negative values keep their sign. Both 0
    // and 0.0009 give an empty string, so such small values are left out of the cycle text.
    EXPECT_EQ(CTurn::CycleVariablesString("_L1", 1.5), "_L1=1.5 ");
    EXPECT_EQ(CTurn::CycleVariablesString("_L2", 2.0), "_L2=2 ");
    EXPECT_EQ(CTurn::CycleVariablesString("_Angle", 1.2346), "_Angle=1.235 ");
    EXPECT_EQ(CTurn::CycleVariablesString("_L1", -0.25), "_L1=-0.25 ");
    EXPECT_EQ(CTurn::CycleVariablesString("_L1", 0.0), "");
    EXPECT_EQ(CTurn::CycleVariablesString("_L1", 0.0009), "");
}

TEST_F(TurnVariablesTest, MeanDiameterOfTheCuttingMoves) {
    CTurn& op = Probe(0);
    runner->Run();
    // The cuts run at x -20 (35 mm) and from -20 to -30; the rapid approach counts not.
    EXPECT_DOUBLE_EQ(op.meanDiameter, (-20.0 + -25.0) / 2);
    // _DMID is read from the stored meanDiameter, so both must agree after Run.
    EXPECT_EQ(*op.GetNumericVariable("_DMID"), op.meanDiameter);
}

// Second of two operations on one tool: no tool change, S and F, M03, the
// rapid from the first's end (x -30, z -30) to (x -20, z 5), 45 mm of cuts, M01.
TEST_F(TurnVariablesTest, StatisticsFollowTheirFormulas) {
    SettingsRecord& settings = SettingsRecord::Global();
    // The global rapid speed and spindle time are changed here and appear in the auxTime formula
    // below.
    settings.rapidSpeed = 5.0;
    settings.spindleTime = 3.0;
    Probe(0);
    CTurn& op = Probe(0);
    runner->Run();
    // The rapid runs 10 in x (from -30 to -20) and 35 in z (from -30 to 5).
    const double rapid = std::hypot(35.0, 10.0);
    const PathStatistics s = op.CalcStatistics();
    EXPECT_NEAR(s.workLength, 45.0, 1e-9);
    EXPECT_NEAR(s.idleLength, rapid, 1e-9);
    // Working time is length / spindle speed / feed: 45 / 500 / 0.15 = 0.6.
    EXPECT_NEAR(s.workTime, 45.0 / 500 / 0.15, 1e-12);
    // The M03 frame's own spindle time, then the spindle on and off of the operation.
    EXPECT_NEAR(s.auxTime, rapid * 0.001 / 5.0 + 3.0 / 60 + 3.0 * 2 / 60, 1e-12);
    // CalcStatistics also stores its results on the operation, with auxTime landing in idleTime.
    EXPECT_EQ(op.workTime, s.workTime);
    EXPECT_EQ(op.idleTime, s.auxTime);
    EXPECT_EQ(op.workLength, s.workLength);
    EXPECT_EQ(op.idleLength, s.idleLength);

    // Once excluded, CalcStatistics returns zeros but does not reset what the operation stored
    // before.
    op.isExclude = true;
    const PathStatistics none = op.CalcStatistics();
    EXPECT_EQ(none.workLength, 0.0);
    EXPECT_EQ(none.auxTime, 0.0);
    EXPECT_NEAR(op.workLength, 45.0, 1e-9) << "an excluded operation keeps its results";
}

TEST_F(TurnVariablesTest, WorkingTimeAtConstantSpeedComesFromTheFrames) {
    CTurn& op = Probe(0);
    // With constant cutting speed the spindle speed varies along the path, so the working time is
    // summed from the frames. It then differs from the fixed-speed formula.
    op.isVconst = true;
    runner->Run();
    const PathStatistics s = op.CalcStatistics();
    EXPECT_GT(s.workTime, 0.0);
    EXPECT_NE(s.workTime, 45.0 / 500 / 0.15) << "not the spindle-speed formula";
}

TEST_F(TurnVariablesTest, WorkingTimeVariableCalculatesTheStatisticsWhenUnset) {
    CTurn& op = Probe(0);
    runner->Run();
    // A zero workTime counts as unset. Evaluating _TRAB then runs the statistics, which also fill
    // workLength again.
    op.workTime = 0.0;
    EXPECT_NEAR(Eval(op, "_TRAB+0"), 45.0 / 500 / 0.15, 1e-12);
    EXPECT_NEAR(op.workLength, 45.0, 1e-9);
}

TEST_F(TurnVariablesTest, ToolOffsetsMoveContourPoints) {
    ParamTool& tool = runner->Tool(0, "Резец", 0.8);
    tool.dNoseDx = 0.5;
    tool.dNoseDy = 0.3;
    tool.CorrectZ = 1.0;
    tool.CorrectX = 2.0;
    CTurn& op = Probe(0);
    op.Rtool = 0.8;
    op.isCorrectLz = op.isCorrectLx = true;
    op.CorrectLz = 0.1;
    op.CorrectLx = 0.2;
    // moved parses a single line segment that starts at z 0, x -10, runs the given member function
    // on it and returns the first unit's start as (z, x).
    auto moved = [&op](void (CTurn::*move)(Contour&) const) {
        std::unique_ptr<Contour> c = test::OperationRunner::Parse("LineSeg( 0,-10, -5,-10, 1 );");
        (op.*move)(*c);
        return std::make_pair(c->GetUnit(0)->StartPoint.z, c->GetUnit(0)->StartPoint.x);
    };
    auto [z, x] = moved(&CTurn::ApplyToolOffsets);
    // Apply: z = CorrectLz 0.1 - dNoseDx 0.5 + CorrectZ 1.0 = 0.6, and x = -10 - CorrectLx 0.2 +
    // dNoseDy 0.3 - CorrectX 2.0 = -11.9.
    EXPECT_NEAR(z, 0.1 - 0.5 + 1.0, 1e-12);
    EXPECT_NEAR(x, -10 - 0.2 + 0.3 - 2.0, 1e-12);
    std::tie(z, x) = moved(&CTurn::RemoveToolOffsets);
    // Remove flips the nose and tool correction signs but keeps the Lz/Lx terms as they were: z =
    // 0.1 + 0.5 - 1.0 = -0.4, and x = -10 - 0.2 - 0.3 + 2.0 = -8.5.
    EXPECT_NEAR(z, 0.1 + 0.5 - 1.0, 1e-12);
    EXPECT_NEAR(x, -10 - 0.2 - 0.3 + 2.0, 1e-12);
    // With isHeidenhain set, ApplyToolOffsets leaves the point where it was.
    op.isHeidenhain = true;
    std::tie(z, x) = moved(&CTurn::ApplyToolOffsets);
    EXPECT_EQ(z, 0.0);
    EXPECT_EQ(x, -10.0);
}

// The post-processor guide (docs/post-processor-descriptions.md) names every
// variable a template may use: the operation's own, the plan's and a machine
// cycle's feature, each of them answered where the guide says, and every
// name the bundled descriptions' templates use but their cycles' own
// parameters (which the guide covers as "a PARAM's name").
TEST_F(TurnVariablesTest, ThePostProcessorGuideListsEveryVariable) {
    // The repository root is taken as two levels above the fixture folder.
    const std::filesystem::path repository = std::filesystem::path(test::FixturePath("")) / ".." / "..";
    const FileReadResult guide =
        ReadTextFile(repository / "docs" / "post-processor-descriptions.md", TextEncoding::Utf8);
    ASSERT_TRUE(guide.ok);
    // A name counts as listed only when it appears wrapped in backticks, so a mention inside
    // running text is not enough.
    const auto listed = [&guide](const std::string& name) {
        return guide.text.find("`" + name + "`") != std::string::npos;
    };
    CTurn& op = Probe(0);
    runner->Run();
    for (const char* name : kOwnNames) EXPECT_TRUE(listed(name)) << name;
    // A default FeatureRecord is enough, because FindFeatureName is only asked whether each name
    // is known.
    const MANUFACTUR_FEATURE::FeatureRecord record{};
    for (const char* name :
         {"_FT",        "_FX",        "_FY",          "_FZ",           "_FD",          "_FL",
          "_FW",        "_FH",        "_FA",          "_FB",           "_FR",          "_Fd",
          "_C_N",       "_HOLE",      "_POCKET_RECT", "_POCKET_CIRC",  "_POCKET_SLOT", "_POCKET_CIRCSLOT",
          "_FACE_RECT", "_FACE_CIRC", "_FACE_SLOT",   "_FACE_CIRCSLOT"}) {
        EXPECT_NE(MANUFACTUR_FEATURE::FindFeatureName(record, name), nullptr) << name;
        EXPECT_TRUE(listed(name)) << name;
    }
    // Plan names must evaluate through the operation's provider and also be listed in the guide.
    for (const char* name : {"_INCH", "M_PI",  "_M_PI", "_M__E", "_M_RD", "_M_DR", "_NPOS", "_XTOP",
                             "_X_WS", "_ZTOP", "_Z_WS", "_DSAF", "_ZSAF", "_ST_T", "_STBT", "_MZAG",
                             "_MDET", "_DENS", "_TOSN", "_TVSP", "_NPAR", "_TPZK", "_NFIX", "_NumStr"}) {
        double value = 0.0;
        EXPECT_TRUE(op.Parameters().CalcFormula(value, name, true)) << name;
        EXPECT_TRUE(listed(name)) << name;
    }
    for (const char* name :
         {"_sNAMEOPER", "_sNAMETOOL", "_sPOST", "_sExt", "_sDATE", "_sTIME", "_sST_TYPE", "_sMEMSTR"})
        EXPECT_TRUE(listed(name)) << name;
    // The names in the bundled descriptions' statements.
    const std::regex used(R"(\b(_[A-Za-z0-9_]+|TOOL[A-Za-z0-9]*\.[A-Za-z_]+|MODEL\.[A-Za-z_]+|MTRL\.[A-Za-z_]+))");
    // declared captures the name after PARAM( (spaces allowed), so each cycle's own parameters can
    // be skipped below.
    const std::regex declared(R"(PARAM\(\s*(_[A-Za-z0-9_]+))");
    int checked = 0;
    for (const char* file : {"POSTPROCESSORS/ISO_Lathe.py3", "POSTPROCESSORS/ISO_Python.py3",
                             "POSTPROCESSORS/sample/sample.py3", "EXPORT/TECHPLAN.py3"}) {
        const FileReadResult description = ReadTextFile(repository / file, TextEncoding::Utf8);
        ASSERT_TRUE(description.ok) << file;
        // Only the text between BEGIN_MACHINE_CYCLES and END_MACHINE_CYCLES is scanned. A file
        // missing either marker is skipped, not failed.
        const std::size_t from = description.text.find("BEGIN_MACHINE_CYCLES");
        const std::size_t to = description.text.find("END_MACHINE_CYCLES");
        if (from == std::string::npos || to == std::string::npos) continue;
        const std::string statements = description.text.substr(from, to - from);
        std::set<std::string> parameters;
        for (std::sregex_iterator m(statements.begin(), statements.end(), declared), end; m != end; ++m)
            parameters.insert((*m)[1]);
        for (std::sregex_iterator m(statements.begin(), statements.end(), used), end; m != end; ++m) {
            const std::string name = (*m)[1];
            // A cycle's own parameter is skipped, because the guide covers it generally.
            if (parameters.count(name)) continue;
            EXPECT_TRUE(listed(name)) << file << ": " << name;
            ++checked;
        }
    }
    // The count guards against the regexes or markers matching nothing, which would otherwise pass
    // silently.
    EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace zarvento
