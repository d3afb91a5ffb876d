// Every road that writes an NC program judges it alike: the main job
// ("zarvento program"), the program panel's save and the export to TECHPLAN,
// through a post-processor of templates (ISO_Lathe) and one whose script
// makes the program (ISO_Python). A plan is written on every road or on none;
// what is written moves the same; a refused plan leaves an older file as it
// was; and the main job calculates the plan once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/tool_model_text.h"
#include "host/document_jobs.h"
#include "host/program_job.h"
#include "host/script_run.h"
#include "host_test_support.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "plan/plan.h"
#include "platform/core/code_page.h"
#include "platform/processes/module.h"
#include "post/written_program_reader.h"
#include "test_support.h"

namespace zarvento::app {
namespace {

namespace fs = std::filesystem;

// A shaft of radius 10 to z = -24, a relief of radius 8.2 on to z = -30, and
// radius 15 to z = -50: units 2 (the journal), 3 to 5 (the relief), 6 and 7.
constexpr const char* kProfile =
    "LineSeg( 0,0, 0,-10, 1 );\nLineSeg( 0,-10, -24,-10, 1 );\nLineSeg( -24,-10, -24,-8.2, 1 );\n"
    "LineSeg( -24,-8.2, -30,-8.2, 1 );\nLineSeg( -30,-8.2, -30,-10, 1 );\nLineSeg( -30,-10, -30,-15, 1 );\n"
    "LineSeg( -30,-15, -50,-15, 1 );\nLineSeg( -50,-15, -50,0, 1 );\n";

std::string MakePart(const std::string& post) {
    return "lsc \"ЛСК-1\"\nprofile shaft.profile\npart name=\"Вал\" material=\"Сталь 40Х\" density=7.85\n"
           "panel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" " +
           post +
           "\n ok\nend\ncoordinate-system\n"
           "answer spid ok L=55 D=34 Z=2 positions=4 x0=40 z0=30 tool1=\"Черновой\" model1=roughing_tool.rdp "
           "tool2=\"Чистовой\" model2=finishing_tool.rdp\nplan-data\n";
}

constexpr const char* kRoughAndFinish =
    "answer turn ok name=\"Черновая\" tool=1 work=2-6 allowance=0.5 feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 1\n"
    "answer turn ok name=\"Чистовая\" tool=2 work=2-6 direction=along feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 2\n";
// The catalog's threading tool 16ER AG60 in position 3, and an M20 x 1.5
// thread in passes along the journal, running out into the relief.
constexpr const char* kThread =
    "answer spid ok catalog=3\ndialog catalog\n  select 100 17\n  ok\nend\nplan-data\n"
    "answer turn ok name=\"Резьба\" tool=3 work=2 pitch=1.5 starts=1 depth=auto spin=600\ncreate 5\n";

// The roughing, then the finishing contour given the catalog's boring bar
// (its tree row 15) at position 3: the nose keeps to the part while the
// insert, reaching from it towards the axis, runs through the shaft.
constexpr const char* kWrongTool =
    "answer turn ok name=\"Черновая\" tool=1 work=2-6 allowance=0.5 feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 1\n"
    "answer spid ok catalog=3\ndialog catalog\n  select 100 15\n  ok\nend\nplan-data\n"
    "answer turn ok name=\"Чистовая\" tool=3 work=2-6 direction=along feed=0.1 spin=800\ncreate 2\n";

// Moves every feed move of the roughing 1 mm towards the axis, into the part.
void PushFeedsIntoThePart(CTurn& op) {
    if (op.kind != kTurnMnogoProhod) return;
    for (const auto& frame : op.Frames())
        if (!frame->rapid) frame->Move(1.0, 0.0, 0.0);
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(Cp1251ToUtf8(line));
    }
    return lines;
}

// The moves of a written program as a control runs them, a line each: the
// motion and the end point to the micrometre; moves of no length left out.
std::string MovesOf(const fs::path& file) {
    std::ostringstream out;
    for (const WrittenMove& m : ReadWrittenProgram(ReadLines(file), WrittenProgramFormat{})) {
        if (std::hypot(m.z2 - m.z1, m.x2 - m.x1) < 1e-9 || m.x2 < -500.0 || m.z2 > 500.0) continue;
        out << "G" << m.g << " Z" << std::lround(m.z2 * 1000) << " X" << std::lround(m.x2 * 1000) << "\n";
    }
    return out.str();
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramRoadsTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        previous_ = fs::current_path();
        fs::current_path(folder.Path());
        for (const char* dir : {"POSTPROCESSORS", "EXPORT", "TOOLS", "DEVICES"})
            fs::copy(test::kProgramDir / dir, dir, fs::copy_options::recursive);
        const fs::path examples = fs::path(test::FixturePath("")) / ".." / ".." / "examples" / "tools";
        for (const char* tool : {"roughing_tool", "finishing_tool"})
            ToolModelText::Convert((examples / (std::string(tool) + ".txt")).string(), std::string(tool) + ".rdp");
        std::ofstream("shaft.profile") << kProfile;
    }
    void TearDown() override {
        SetPathTamper(nullptr);
        fs::current_path(previous_);
        SetModuleDirectory(std::nullopt);
        CleanStateTest::TearDown();
    }

    // A command of the program, run with this folder as the program's (and
    // the tree control and the tamper, which the command's end puts back,
    // set again).
    int Command(std::vector<std::string> args, int (*command)(int, char**)) const {
        SetPathTamper(tamper);
        test::CommandRun run = test::RunCapturedCommand(std::move(args), command);
        lastOut = std::move(run.out);
        lastErr = std::move(run.err);
        return run.exit;
    }

    // The part planned by the scripts, in its own document; the planning
    // run ends as `exit` says.
    void Plan(const std::string& part, const std::string& post, const std::string& plan, int exit = kExitOk) {
        std::ofstream("make.zsc") << MakePart(post);
        std::ofstream("plan.zsc") << plan;
        ASSERT_EQ(Command({"zarvento", "run", "--new", part, "make.zsc"}, RunScript), kExitOk) << lastErr;
        ASSERT_EQ(Command({"zarvento", "run", part, "plan.zsc"}, RunScript), exit) << lastOut << lastErr;
    }

    // The three roads, each into a file of its own that holds an older
    // program: whether each wrote a new one, and what the panel's script and
    // the export said and how they ended.
    struct Written {
        bool verb = false, panel = false, exported = false;
        int panelExit = -1, exportExit = -1;
        std::string panelErr, exportOut;
    };
    Written WriteOnEveryRoad(const std::string& part, const std::string& name) {
        const std::string files[] = {name + "-verb.nc", name + "-panel.nc", name + "/" + name + ".nc"};
        for (const std::string& file : files) {
            fs::create_directories(fs::path(file).parent_path().empty() ? "." : fs::path(file).parent_path());
            std::ofstream(file) << "older program\n";
        }
        Command({"zarvento", "program", part, "-o", name + "-verb.nc"}, RunProgramJob);
        verbErr = lastErr;
        std::ofstream("save.zsc") << "panel program\n  answer save-file ok file=" << name
                                  << "-panel\n  press \"Сохранить в файл\"\n  ok\nend\nprogram\n";
        Written w;
        w.panelExit = Command({"zarvento", "run", "--no-save", part, "save.zsc"}, RunScript);
        w.panelErr = lastErr;
        panelOut = lastOut;
        w.exportExit = Command({"zarvento", "export", part, name + ".xml"}, RunExportJob);
        w.exportOut = lastOut + lastErr;
        exportErr = lastErr;
        w.verb = ReadAll(name + "-verb.nc") != "older program\n";
        w.panel = ReadAll(name + "-panel.nc") != "older program\n";
        w.exported = ReadAll(name + "/" + name + ".nc") != "older program\n";
        return w;
    }

    test::TempDir folder;
    fs::path previous_;
    PathTamper tamper = nullptr;
    // What the roads said on the last WriteOnEveryRoad: the main job, the
    // run that saved from the program panel (its listing of messages) and
    // the export.
    std::string verbErr, panelOut, exportErr;
    static inline std::string lastOut, lastErr;
};

TEST_F(ProgramRoadsTest, EveryRoadGivesOneVerdictAndTheSameMoves) {
    struct Case {
        const char* name;
        std::string plan;
        bool intoThePart;  // the roughing's feeds pushed into the part
        bool written;
        const char* reason;  // what the main job says of a refused plan
    } cases[] = {
        {"clean", kRoughAndFinish, false, true, ""},
        {"thread", std::string(kRoughAndFinish) + kThread, false, true, ""},
        {"cut", kRoughAndFinish, true, false, "operation 1 \"Черновая\": Ошибка:\nТраектория врезается в деталь"},
        {"wrong-tool", kWrongTool, false, false,
         "operation 2 \"Чистовая\": Ошибка:\nТраектория врезается в деталь на "},
    };
    for (const Case& c : cases) {
        std::string moves;
        for (const char* post : {"ISO_Lathe", "ISO_Python"}) {
            SCOPED_TRACE(std::string(c.name) + " " + post);
            const std::string name = std::string(c.name) + "-" + post;
            tamper = c.intoThePart ? PushFeedsIntoThePart : nullptr;
            Plan(name + ".rdp", post, c.plan);
            const Written w = WriteOnEveryRoad(name + ".rdp", name);
            EXPECT_EQ(w.verb, c.written) << lastErr;
            EXPECT_EQ(w.panel, c.written);
            EXPECT_EQ(w.exported, c.written);
            // A script whose press of the panel's save is refused fails, and
            // says why; the export too.
            EXPECT_EQ(w.panelExit, c.written ? kExitOk : kExitCommandFailed) << w.panelErr;
            EXPECT_EQ(w.exportExit, c.written ? kExitOk : kExitCommandFailed) << w.exportOut;
            if (!c.written) {
                EXPECT_NE(verbErr.find(c.reason), std::string::npos) << verbErr;
                // Every road names the operation by the same number.
                std::string said = c.reason;
                said.replace(0, std::string("operation").size(), "Обработка");
                EXPECT_NE(w.panelErr.find("zarvento: panel program, line 3: \"Сохранить в файл\" was refused: "
                                          "Программа ЧПУ не сохранена:\n" +
                                          said),
                          std::string::npos)
                    << w.panelErr;
                EXPECT_NE(w.exportOut.find(said), std::string::npos) << w.exportOut;
                continue;
            }
            // The panel's save and the export write what the main job writes.
            EXPECT_EQ(ReadAll(name + "-panel.nc"), ReadAll(name + "-verb.nc"));
            EXPECT_EQ(ReadAll(name + "/" + name + ".nc"), ReadAll(name + "-verb.nc"));
            const std::string written = MovesOf(name + "-verb.nc");
            EXPECT_FALSE(written.empty());
            // Both posts drive the machine alike.
            if (moves.empty()) {
                moves = written;
            } else {
                EXPECT_EQ(written, moves);
            }
        }
    }
}

// A script's program is read in the units it is written in and with X as
// its coding writes it: ISO_Python in inches and radii drives the machine as
// in millimetres and diameters, and is judged so (read as millimetres and
// diameters, its thread would cut 0.5 mm short and its passes deep into the
// part).
TEST_F(ProgramRoadsTest, AScriptsProgramIsJudgedInItsUnitsAndCoding) {
    Plan("python.rdp", "ISO_Python", std::string(kRoughAndFinish) + kThread);
    ASSERT_EQ(Command({"zarvento", "program", "python.rdp", "-o", "mm.nc"}, RunProgramJob), kExitOk) << lastErr;
    std::ofstream("units.zsc") << "panel program\n  set \"Единицы измерения\" дюймы\n"
                                  "  set \"Внутренняя кодировка\" ISO-RADIUS\n  ok\nend\nprogram\n";
    ASSERT_EQ(Command({"zarvento", "run", "python.rdp", "units.zsc"}, RunScript), kExitOk) << lastErr;
    ASSERT_EQ(Command({"zarvento", "program", "python.rdp", "-o", "inch.nc"}, RunProgramJob), kExitOk) << lastErr;
    EXPECT_NE(lastErr.find("coding 1, units inch"), std::string::npos) << lastErr;
    WrittenProgramFormat inches;
    inches.xMode = 2;
    inches.scale = 25.40038;
    const std::vector<WrittenMove> mm = ReadWrittenProgram(ReadLines("mm.nc"), {});
    const std::vector<WrittenMove> inch = ReadWrittenProgram(ReadLines("inch.nc"), inches);
    ASSERT_EQ(inch.size(), mm.size());
    for (std::size_t k = 0; k < mm.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(inch[k].g, mm[k].g);
        // A ten-thousandth of an inch against a thousandth of a millimetre.
        EXPECT_NEAR(inch[k].z2, mm[k].z2, 0.004);
        EXPECT_NEAR(inch[k].x2, mm[k].x2, 0.004);
    }
}

// A thread's lead in a program in inches keeps six decimals: at four, the
// M20 x 1.5 thread's lead (0.059055 in) would be written F0.0591, 1.50114 mm,
// an error that grows with every turn. Both posts, the passes as G32 moves
// and ISO_Lathe's G76 cycle.
TEST_F(ProgramRoadsTest, AThreadsLeadInInchesKeepsSixDecimals) {
    struct Case {
        const char* post;
        const char* output;  // the thread's output, passes or the cycle
        const char* code;
    };
    for (const Case& c : {Case{"ISO_Lathe", "", " G32 "}, Case{"ISO_Lathe", " output=cycle", " G76 X"},
                          Case{"ISO_Python", "", " G32 "}}) {
        SCOPED_TRACE(std::string(c.post) + c.code);
        std::string thread = kThread;
        thread.insert(thread.find(" pitch="), c.output);
        const std::string part = std::string("lead-") + c.post + (*c.output ? "-cycle" : "") + ".rdp";
        // The face turned as well: the cycle's rapid to its first pass runs
        // down in front of it, the insert's edge over the stock left there.
        std::string rough = kRoughAndFinish;
        for (std::size_t at; (at = rough.find("work=2-6")) != std::string::npos;) rough.replace(at, 8, "work=1-6");
        Plan(part, c.post, rough + thread);
        std::ofstream("inch.zsc") << "panel program\n  set \"Единицы измерения\" дюймы\n  ok\nend\nprogram\n";
        ASSERT_EQ(Command({"zarvento", "run", part, "inch.zsc"}, RunScript), kExitOk) << lastErr;
        ASSERT_EQ(Command({"zarvento", "program", part, "-o", "lead.nc"}, RunProgramJob), kExitOk) << lastErr;
        int leads = 0;
        for (const std::string& line : ReadLines("lead.nc")) {
            if (line.find(c.code) == std::string::npos) continue;
            const std::size_t f = line.find(" F");
            ASSERT_NE(f, std::string::npos) << line;
            EXPECT_NEAR(std::stod(line.substr(f + 2)) * 25.4, 1.5, 1e-5) << line;
            ++leads;
        }
        EXPECT_GT(leads, 0);
    }
}

// A roughing at a constant cutting speed of 180 m/min up to 2500 rpm, and
// its finishing pass at 220 m/min: both posts write each speed after its
// spindle limit, G50 S2500 then G96 S180, and in a program in inches the
// speed in feet a minute, as the control reads it under G20 (180 m/min is
// 591 ft/min, 220 is 722); the limit is rpm either way.
TEST_F(ProgramRoadsTest, AConstantCuttingSpeedIsWrittenAfterItsLimitAndInFeetAMinuteInInches) {
    const std::string speeds =
        std::string(kRoughAndFinish) +
        "panel turn\n  tab \"Режимы резания\"\n  set \"Vпост\" on\n  set \"Скорость резания, V, м/мин\" 180\n"
        "  set \"Верхняя граница частоты вращения шпинделя, Nmax, об/мин\" 2500\n  ok\nend\nedit 0\n"
        "panel turn\n  tab \"Режимы резания\"\n  set \"Vпост\" on\n  set \"Скорость резания, V, м/мин\" 220\n"
        "  set \"Верхняя граница частоты вращения шпинделя, Nmax, об/мин\" 2500\n  ok\nend\nedit 1\n";
    for (const char* post : {"ISO_Lathe", "ISO_Python"}) {
        SCOPED_TRACE(post);
        const std::string part = std::string("speed-") + post + ".rdp";
        Plan(part, post, speeds);
        for (const bool inch : {false, true}) {
            SCOPED_TRACE(inch ? "inches" : "millimetres");
            if (inch) {
                std::ofstream("inch.zsc") << "panel program\n  set \"Единицы измерения\" дюймы\n  ok\nend\nprogram\n";
                ASSERT_EQ(Command({"zarvento", "run", part, "inch.zsc"}, RunScript), kExitOk) << lastErr;
            }
            ASSERT_EQ(Command({"zarvento", "program", part, "-o", "speed.nc"}, RunProgramJob), kExitOk) << lastErr;
            std::vector<std::string> speedBlocks;
            for (const std::string& line : ReadLines("speed.nc")) {
                for (const char* code : {" G50 ", " G96 "})
                    if (const std::size_t at = line.find(code); at != std::string::npos)
                        speedBlocks.push_back(line.substr(at + 1));
            }
            const std::vector<std::string> expected =
                inch ? std::vector<std::string>{"G50 S2500", "G96 S591", "G50 S2500", "G96 S722"}
                     : std::vector<std::string>{"G50 S2500", "G96 S180", "G50 S2500", "G96 S220"};
            EXPECT_EQ(speedBlocks, expected);
        }
    }
}

// The sample description (POSTPROCESSORS/sample), copied in under a name of
// the user's own as its notes say, is a working post-processor: through its
// templates and its script it writes a program the main job accepts, whose
// moves, the thread's G32 passes among them, are ISO_Lathe's.
TEST_F(ProgramRoadsTest, TheSampleDescriptionCopiedInWritesWhatIsoLatheWrites) {
    fs::copy_file("POSTPROCESSORS/sample/sample.py3", "POSTPROCESSORS/MyLathe.py3");
    // A copy for a control that wants "%" first, as its notes say.
    std::string sample = ReadAll("POSTPROCESSORS/sample/sample.py3");
    const std::string choice = "\nPERCENT_FIRST = False\n";
    ASSERT_NE(sample.find(choice), std::string::npos);
    sample.replace(sample.find(choice), choice.size(), "\nPERCENT_FIRST = True\n");
    std::ofstream("POSTPROCESSORS/MyLinuxCnc.py3", std::ios::binary) << sample;
    std::string moves;
    for (const char* post : {"ISO_Lathe", "MyLathe", "MyLinuxCnc"}) {
        SCOPED_TRACE(post);
        const std::string name = std::string("sample-") + post;
        Plan(name + ".rdp", post, std::string(kRoughAndFinish) + kThread);
        ASSERT_EQ(Command({"zarvento", "program", name + ".rdp", "-o", name + ".nc"}, RunProgramJob), kExitOk)
            << lastErr;
        const std::string text = ReadAll(name + ".nc");
        // Every field of the templates is filled: the only "%" are the
        // program's start and end. The program begins with the part's name
        // through the Comm template, unless the script takes it from the "%".
        EXPECT_EQ(std::count(text.begin(), text.end(), '%'), 2) << text;
        EXPECT_EQ(text.rfind(std::string(post) == "MyLinuxCnc" ? "%\r\n" : "(sample-", 0), 0u) << text;
        EXPECT_NE(text.find("G32 "), std::string::npos) << text;
        if (moves.empty()) {
            moves = MovesOf(name + ".nc");
            ASSERT_FALSE(moves.empty());
        } else {
            EXPECT_EQ(MovesOf(name + ".nc"), moves);
        }
    }
    EXPECT_NE(lastErr.find("script: OK!"), std::string::npos) << lastErr;
}

// An operation that asks for a machine cycle of a post-processor without
// one is made of elementary moves, and the main job says so once.
TEST_F(ProgramRoadsTest, ACycleThePostProcessorLacksIsNoticedOnce) {
    Plan("cycle.rdp", "ISO_Python",
         "answer turn ok name=\"Черновая\" tool=1 work=2-6 allowance=0.5 output=cycle feed=TOOL.FEED1 "
         "spin=TOOL.SPIN\ncreate 1\n"
         "answer turn ok name=\"Черновая 2\" tool=1 work=2-6 allowance=0.2 output=cycle feed=TOOL.FEED1 "
         "spin=TOOL.SPIN\ncreate 1\n");
    ASSERT_EQ(Command({"zarvento", "program", "cycle.rdp", "-o", "cycle.nc"}, RunProgramJob), kExitOk) << lastErr;
    const std::string notice = "Обработки приняты в элементарных перемещениях";
    const std::size_t at = lastErr.find(notice);
    ASSERT_NE(at, std::string::npos) << lastErr;
    EXPECT_EQ(lastErr.find(notice, at + 1), std::string::npos) << lastErr;
    EXPECT_NE(lastErr.find("ISO_Python не содержит машинного цикла"), std::string::npos) << lastErr;
    EXPECT_EQ(ReadAll("cycle.nc").find("G71"), std::string::npos);
}

// The post-processor's roughing cycle has no depth for grooves: a multi-pass
// groove asked of it is plunged in elementary moves, the same as without
// it, on every road that writes the program, and the main job says so.
TEST_F(ProgramRoadsTest, AMultiPassGrooveAskedAsACycleIsPlungedWithTheNotice) {
    constexpr const char* kBlade =
        "answer spid ok catalog=3\ndialog catalog\n  select 100 10\n  select 200 1\n  ok\nend\nplan-data\n";
    std::string moves;
    for (const char* post : {"ISO_Lathe", "ISO_Python"})
        for (const char* output : {"moves", "cycle"}) {
            SCOPED_TRACE(std::string(post) + ", " + output);
            const std::string name = std::string("groove-") + post + "-" + output;
            Plan(name + ".rdp", post,
                 std::string(kBlade) + "answer turn ok name=\"Канавка\" tool=3 work=3-5 strategy=groove output=" +
                     output + " feed=0.05 spin=500\ncreate 1\n");
            const Written w = WriteOnEveryRoad(name + ".rdp", name);
            ASSERT_TRUE(w.verb && w.panel && w.exported) << verbErr;
            EXPECT_EQ(verbErr.find(std::string(post) + " не содержит машинного цикла") != std::string::npos,
                      std::string(output) == "cycle")
                << verbErr;
            for (const std::string& file : {name + "-verb.nc", name + "-panel.nc", name + "/" + name + ".nc"}) {
                SCOPED_TRACE(file);
                EXPECT_EQ(ReadAll(file).find("G71"), std::string::npos);
                if (moves.empty())
                    moves = MovesOf(file);
                else
                    EXPECT_EQ(MovesOf(file), moves);
            }
        }
    EXPECT_FALSE(moves.empty());
}

// The main job calculates the plan once: the synchronisation's calculation
// is the only whole one. A finishing pass the machine compensates (G42) is
// judged as calculated, then calculated alone without its offset for the
// program, and the program has it as G42; the job ends there, so it is not
// calculated again with its offset.
TEST_F(ProgramRoadsTest, TheMainJobCalculatesThePlanOnce) {
    Plan("once.rdp", "ISO_Lathe", kRoughAndFinish);
    for (const bool compensated : {false, true}) {
        SCOPED_TRACE(compensated ? "G42" : "no G42");
        if (compensated) {
            std::ofstream("g42.zsc") << "panel turn\n  set \"Коррекция на станке\" G42\n  ok\nend\nedit 1\n";
            ASSERT_EQ(Command({"zarvento", "run", "once.rdp", "g42.zsc"}, RunScript), kExitOk) << lastErr;
        }
        const CPLAN::CalculationCounts before = CPLAN::Calculations();
        ASSERT_EQ(Command({"zarvento", "program", "once.rdp", "-o", "once.nc"}, RunProgramJob), kExitOk) << lastErr;
        const CPLAN::CalculationCounts& after = CPLAN::Calculations();
        EXPECT_EQ(after.plans - before.plans, 1);
        EXPECT_EQ(after.singleTurns - before.singleTurns, compensated ? 1 : 0);
        EXPECT_EQ(ReadAll("once.nc").find(" G42\r\n") != std::string::npos, compensated);
    }
}

// A bush 50 long with a bore of 20 through it (unit 0, from Z-50 to Z0), in
// the bar of 55 faced by 2, which ends at Z-53 where the chuck holds it; a
// drill of 18 for position 3, its point 5.408 long.
constexpr const char* kBush =
    "LineSeg( 0,-10, 0,-15, 1 );\nLineSeg( 0,-15, -50,-15, 1 );\nLineSeg( -50,-15, -50,-10, 1 );\n"
    "LineSeg( -50,-10, 0,-10, 1 );\n";
constexpr const char* kDrill =
    "zarvento-tool-model 1\nvariable TYPE_ 21 \"Тип инструмента%\"\nvariable nP 3 \"Положение вершины%\"\n"
    "variable __D 18 \"Диаметр сверла\"\nvariable fi 59 \"Угол\"\nvariable D 18 \"Диаметр\"\n"
    "variable L 120 \"Длина сверла\"\nvariable Lp 5.408 \"Длина заборного конуса*\" = 0.3*D\n"
    "sketch Profile\nline 0 0 Lp D/2\nline Lp D/2 L D/2\nline L D/2 L 0\nend\nbody\ntilted -90 revolve Profile\nend\n";

// The least Z the moves of a written program reach.
double DeepestZ(const fs::path& file) {
    double deepest = 0.0;
    for (const WrittenMove& m : ReadWrittenProgram(ReadLines(file), WrittenProgramFormat{}))
        deepest = std::min({deepest, m.z1, m.z2});
    return deepest;
}

// The drill's depth and base count from the bore's end at Z0: 45 deep from
// there takes the point to Z-50.408, into the bar behind the part, and is
// written; from 5 further in the point would run 2.408 past the bar's end
// into the chuck, and no road writes it, in moves or as the G83 cycle.
TEST_F(ProgramRoadsTest, ADrillRunningPastTheBarsEndIsRefusedOnEveryRoad) {
    std::ofstream("shaft.profile") << kBush;
    std::ofstream("drill.txt") << kDrill;
    ToolModelText::Convert("drill.txt", "drill.rdp");
    struct Case {
        const char* zbase;
        double point;  // where the drill's point gets to
        bool written;
    };
    for (const Case c : {Case{"0", -50.408, true}, Case{"-5", -55.408, false}})
        for (const char* post : {"ISO_Lathe", "ISO_Python"})
            for (const char* output : {"moves", "cycle"}) {
                SCOPED_TRACE(std::string("zbase ") + c.zbase + ", " + post + ", " + output);
                const std::string name = std::string("drill") + c.zbase + "-" + post + "-" + output;
                Plan(name + ".rdp", post,
                     std::string("answer spid ok tool3=\"Сверло\" model3=drill.rdp\nplan-data\n"
                                 "answer turn ok name=\"Сверление\" tool=3 work=0 hole=base depth=45 zbase=") +
                         c.zbase + " output=" + output + " feed=0.1 spin=300\ncreate 4\n");
                const Written w = WriteOnEveryRoad(name + ".rdp", name);
                EXPECT_EQ(w.verb, c.written) << verbErr;
                EXPECT_EQ(w.panel, c.written);
                EXPECT_EQ(w.exported, c.written);
                if (c.written) {
                    EXPECT_NEAR(DeepestZ(name + "-verb.nc"), c.point, 0.001);
                    continue;
                }
                // The operation, how far past, where the point gets to and the stock's end.
                EXPECT_NE(verbErr.find("operation 1 \"Сверление\": Ошибка:\nИнструмент выходит за вылет заготовки к "
                                       "патрону на 2.408 мм: доходит до Z-55.408 при торце заготовки Z-53.000"),
                          std::string::npos)
                    << verbErr;
            }
}

// An operation whose tool the automatic choice finds none for (no blade
// for a multi-pass groove, no cut-off tool or drill on the turret) was
// calculated for a tool of no size and written as T0000; now no road writes
// it, and each names the operation with the panel's warning as its error:
// the main job, the program panel's refused save and the export. The run
// that made it says so in its summary; a drill without a tool has the
// warning as its calculation's error, which fails the run.
TEST_F(ProgramRoadsTest, AnOperationWithoutAToolIsRefusedOnEveryRoad) {
    struct Case {
        const char* name;
        const char* plan;
        const char* listed;  // how the planning run's summary lists it
        int exit;            // and how that run ends
    } cases[] = {
        {"Канавка", "answer turn ok name=\"Канавка\" work=3-5 strategy=groove feed=0.05 spin=500\ncreate 1\n",
         " is written by no program: ", kExitOk},
        {"Отрезка", "answer turn ok name=\"Отрезка\" work=8 feed=0.05 spin=500\ncreate 7\n",
         " is written by no program: ", kExitOk},
        {"Сверление",
         "answer turn ok name=\"Сверление\" hole=base depth=20 zbase=0 diameter=10 feed=0.1 spin=300\ncreate 4\n",
         " ends with a message: Ошибка: ", kExitCommandFailed},
    };
    for (const Case& c : cases)
        for (const char* post : {"ISO_Lathe", "ISO_Python"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + post);
            const std::string name = std::string("tool-") + post + "-" + std::to_string(&c - cases);
            Plan(name + ".rdp", post, std::string(kRoughAndFinish) + c.plan, c.exit);
            const std::string label = "operation 3 \"" + std::string(c.name) + "\"";
            // The panel warned as the run made it, and the summary says it again.
            EXPECT_NE(lastOut.find(std::string("box [Orbisel]: ") + CTurn::kNoAutoTool), std::string::npos) << lastOut;
            EXPECT_NE(lastOut.find("== " + label + c.listed + CTurn::kNoAutoTool + "\n"), std::string::npos) << lastOut;
            const Written w = WriteOnEveryRoad(name + ".rdp", name);
            EXPECT_FALSE(w.verb);
            EXPECT_FALSE(w.panel);
            EXPECT_FALSE(w.exported);
            EXPECT_NE(verbErr.find(label + ": Ошибка:\n" + CTurn::kNoAutoTool), std::string::npos) << verbErr;
            EXPECT_EQ(verbErr.find("\"Черновая\": Ошибка"), std::string::npos) << verbErr;
            const std::string refused = "Обработка 3 \"" + std::string(c.name) + "\": Ошибка:\n" + CTurn::kNoAutoTool;
            EXPECT_NE(w.panelErr.find(refused), std::string::npos) << w.panelErr;
            EXPECT_NE(w.exportOut.find(refused), std::string::npos) << w.exportOut;
        }
}

// A description for another kind of control: ISO_Lathe's G71 run by rules
// the program's check does not know (its TRAJECTORY no longer Fanuc-T), so
// that only its profile is checked. It is written on every road, and every
// road that speaks says once that the cycle's moves went unchecked;
// ISO_Lathe's own G71 is written without a word.
TEST_F(ProgramRoadsTest, ACycleOfAnotherControlIsWrittenWithTheNotice) {
    std::string description = ReadAll("POSTPROCESSORS/ISO_Lathe.py3");
    const std::string fanuc = "TRAJECTORY(Fanuc-T);";
    const std::size_t trajectory = description.find(fanuc, description.find("CYCLE(G71"));
    ASSERT_NE(trajectory, std::string::npos);
    description.replace(trajectory, fanuc.size(), "TRAJECTORY(Contour);");
    std::ofstream("POSTPROCESSORS/OtherLathe.py3", std::ios::binary) << description;
    for (const char* post : {"ISO_Lathe", "OtherLathe"}) {
        SCOPED_TRACE(post);
        const bool other = std::string(post) == "OtherLathe";
        const std::string name = std::string("cycle-") + post;
        Plan(name + ".rdp", post,
             "answer turn ok name=\"Черновая\" tool=1 work=2-6 allowance=0.5 output=cycle feed=TOOL.FEED1 "
             "spin=TOOL.SPIN\ncreate 1\n"
             "answer turn ok name=\"Черновая 2\" tool=1 work=7 allowance=0.5 output=cycle feed=TOOL.FEED1 "
             "spin=TOOL.SPIN\ncreate 1\n");
        const std::string said =
            "Постпроцессор " + std::string(post) + ": перемещения машинного цикла G71 не проверены";
        EXPECT_EQ(lastOut.find(said) != std::string::npos, other) << lastOut;
        // The summary of the run that made them says it of each operation.
        for (const char* operation : {"operation 1 \"Черновая\"", "operation 2 \"Черновая 2\""})
            EXPECT_EQ(lastOut.find("== " + std::string(operation) + " notice: " + said +
                                   ". Стойка выполняет цикл по своим правилам; программа проверена только по его "
                                   "контуру\n") != std::string::npos,
                      other)
                << lastOut;
        const Written w = WriteOnEveryRoad(name + ".rdp", name);
        ASSERT_TRUE(w.verb && w.panel && w.exported) << verbErr;
        EXPECT_NE(ReadAll(name + "-verb.nc").find(" G71 "), std::string::npos);
        for (const std::string* out : {&verbErr, &panelOut, &exportErr}) {
            const std::size_t at = out->find(said);
            EXPECT_EQ(at != std::string::npos, other) << *out;
            // Once, however many operations write the cycle.
            if (at != std::string::npos) {
                EXPECT_EQ(out->find(said, at + 1), std::string::npos) << *out;
            }
        }
    }
}

}  // namespace
}  // namespace zarvento::app
