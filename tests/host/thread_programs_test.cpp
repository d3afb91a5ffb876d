// Threads as a shop posts them, through both bundled post-processors
// (ISO_Lathe: passes in G32 or its G76; ISO_Python, which has no cycle:
// passes): a stud's thread run off its back face into bar the cut-off takes
// away or into bar that stays on, a thread into a relief 3 wide with the
// run-out the operation names, an inner thread through a bore drilled on
// into the bar, and the same bore drilled blind before solid stock, which is
// refused with the reason. The catalog's insert and tools drawn by the user
// alike; every program is judged as written by the main job, and read back
// here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/tool_model_text.h"
#include "host/program_job.h"
#include "host/script_run.h"
#include "host_test_support.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "operations/turn_threading.h"
#include "platform/core/code_page.h"
#include "platform/processes/module.h"
#include "post/written_program_reader.h"
#include "test_support.h"

namespace zarvento::app {
namespace {

namespace fs = std::filesystem;

// Tools drawn by the user, seen from below with the nose centre at the
// origin: an outside threading tool (a 60 degree V about a nose of 0.1, its
// body 4 high), an inside one (the V facing the bore's wall on a bar 10 thick
// running out of the bore) and a drill of the bore's diameter.
constexpr const char* kOuterTool =
    "zarvento-tool-model 1\nvariable TYPE_ 15 \"Тип инструмента%\"\nvariable r 0.1 \"Радиус при вершине\"\n"
    "variable nP 3 \"Положение вершины%\"\nsketch Contour\nline -r/2 r*0.8660254 4 2.4\nline 4 2.4 4 -2.4\n"
    "line 4 -2.4 -r/2 -r*0.8660254\narc 0 0 r -r/2 -r*0.8660254 -r/2 r*0.8660254 -1\nend\n";
constexpr const char* kInnerTool =
    "zarvento-tool-model 1\nvariable TYPE_ 16 \"Тип инструмента%\"\nvariable isInter 1 \"Внутренний резец%\"\n"
    "variable nP 3 \"Положение вершины%\"\nvariable r 0.1 \"Радиус при вершине\"\nsketch Contour\n"
    "line r/2 r*0.8660254 -3.2641016 2\nline -3.2641016 2 -3.2641016 40\nline -3.2641016 40 -12 40\n"
    "line -12 40 -12 -2\nline -12 -2 -3.2641016 -2\nline -3.2641016 -2 r/2 -r*0.8660254\n"
    "arc 0 0 r r/2 -r*0.8660254 r/2 r*0.8660254 1\nend\n";
constexpr const char* kDrill =
    "zarvento-tool-model 1\nvariable TYPE_ 21 \"Тип инструмента%\"\nvariable nP 3 \"Положение вершины%\"\n"
    "variable __D 27.84 \"Диаметр сверла\"\nvariable fi 59 \"Угол\"\nvariable D 27.84 \"Диаметр\"\n"
    "variable L 133 \"Длина сверла\"\nvariable Lp 8.35 \"Длина заборного конуса*\" = 0.3*D\nsketch Profile\n"
    "line 0 0 Lp D/2\n"
    "line Lp D/2 L D/2\nline L D/2 L 0\nend\nbody\ntilted -90 revolve Profile\nend\n";

// The parts, as profiles (z, x with x the negated radius):
// a stud of diameter 20 and 20 long with a chamfer, its thread unit 3 and
// its back face unit 4; a stud of diameter 30 and 30 long;
const char* const kStud20 =
    "LineSeg( 0,0, 0,-9, 1 );\nLineSeg( 0,-9, -1,-10, 1 );\nLineSeg( -1,-10, -20,-10, 1 );\n"
    "LineSeg( -20,-10, -20,0, 1 );\n";
const char* const kStud30 =
    "LineSeg( 0,0, 0,-14, 1 );\nLineSeg( 0,-14, -1,-15, 1 );\nLineSeg( -1,-15, -30,-15, 1 );\n"
    "LineSeg( -30,-15, -30,0, 1 );\n";
// M20 to a relief 3 wide down to diameter 17.6 before a shoulder of diameter
// 24 and a collar of 30: units 3 the thread, 4 to 6 the relief, 10 the back face;
const char* const kRelief =
    "LineSeg( 0,0, 0,-8.5, 1 );\nLineSeg( 0,-8.5, -1.5,-10, 1 );\nLineSeg( -1.5,-10, -25,-10, 1 );\n"
    "LineSeg( -25,-10, -25,-8.8, 1 );\nLineSeg( -25,-8.8, -28,-8.8, 1 );\nLineSeg( -28,-8.8, -28,-12, 1 );\n"
    "LineSeg( -28,-12, -35,-12, 1 );\nLineSeg( -35,-12, -35,-15, 1 );\nLineSeg( -35,-15, -45,-15, 1 );\n"
    "LineSeg( -45,-15, -45,0, 1 );\n";
// the same relief before a collar of diameter 30 (and a step down to 28):
// there the insert's top, 3 to either side of its tip, meets the collar's face;
const char* const kReliefTall =
    "LineSeg( 0,0, 0,-8.5, 1 );\nLineSeg( 0,-8.5, -1.5,-10, 1 );\nLineSeg( -1.5,-10, -25,-10, 1 );\n"
    "LineSeg( -25,-10, -25,-8.8, 1 );\nLineSeg( -25,-8.8, -28,-8.8, 1 );\nLineSeg( -28,-8.8, -28,-15, 1 );\n"
    "LineSeg( -28,-15, -35,-15, 1 );\nLineSeg( -35,-15, -35,-14, 1 );\nLineSeg( -35,-14, -45,-14, 1 );\n"
    "LineSeg( -45,-14, -45,0, 1 );\n";
// a stud M20 x 2.5 threaded to its back face, turned from a bar of 30: its
// front face unit 1, the chamfer 2, the thread 3, the back face 4;
const char* const kStudM20 =
    "LineSeg( 0,0, 0,-8.5, 1 );\nLineSeg( 0,-8.5, -1.5,-10, 1 );\nLineSeg( -1.5,-10, -30,-10, 1 );\n"
    "LineSeg( -30,-10, -30,0, 1 );\n";
// a tube of diameter 10 and 20 long with a bore of 6.8, for an M8 tap in its
// bore (unit 0) and an M10 die on its outside (unit 2);
const char* const kTube =
    "LineSeg( 0,-3.4, 0,-5, 1 );\nLineSeg( 0,-5, -20,-5, 1 );\nLineSeg( -20,-5, -20,-3.4, 1 );\n"
    "LineSeg( -20,-3.4, 0,-3.4, 1 );\n";
// a bush of diameter 50 and 30 long with a bore of 27.84 for M30 x 2: unit 0
// the bore, 3 the back face.
const char* const kBush =
    "LineSeg( 0,-13.92, 0,-25, 1 );\nLineSeg( 0,-25, -30,-25, 1 );\nLineSeg( -30,-25, -30,-13.92, 1 );\n"
    "LineSeg( -30,-13.92, 0,-13.92, 1 );\n";

// The turret: 1 and 4 the user's threading tools, 5 the user's drill; from
// the catalog 2 the threading tool 16ER AG60, 3 the cut-off N151.2-300, 6
// the turning tool SSBCR and 7 the grooving tool N123G2-0300.
constexpr const char* kTurret =
    " positions=8 x0=60 z0=40 tool1=\"Резьбовой\" model1=outer.rdp tool4=\"Резьбовой внутренний\" "
    "model4=inner.rdp tool5=\"Сверло\" model5=drill.rdp\nplan-data\n"
    "answer spid ok catalog=2\ndialog catalog\n  select 100 17\n  ok\nend\nplan-data\n"
    "answer spid ok catalog=3\ndialog catalog\n  select 100 11\n  select 200 1\n  ok\nend\nplan-data\n"
    "answer spid ok catalog=6\ndialog catalog\n  select 100 13\n  select 200 1\n  ok\nend\nplan-data\n"
    "answer spid ok catalog=7\ndialog catalog\n  select 100 10\n  select 200 1\n  ok\nend\nplan-data\n";

// A chisel thread of the tool on the unit, in passes or the cycle.
std::string Thread(int tool, int work, const char* pitch, bool cycle) {
    return "answer turn ok name=\"Резьба\" tool=" + std::to_string(tool) + " work=" + std::to_string(work) +
           " pitch=" + pitch + " starts=1 depth=auto spin=500 output=" + (cycle ? "cycle" : "moves") + "\ncreate 5\n";
}

// The approach of the operation at the index, set on its strategy tab.
std::string Approach(int operation, const char* length) {
    return std::string("panel turn\n  tab \"Стратегия\"\n  set \"Подвод\" ") + length + "\n  ok\nend\nedit " +
           std::to_string(operation) + "\n";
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

// The thread cuts of a written program as a control runs them (a G76 block
// read as its deepest pass): their deepest diameter and the Z where the
// run-out ends, the furthest towards the chuck.
struct WrittenThread {
    int cuts = 0;
    double deepest = 0.0;  // the diameter
    double end = 0.0;
    bool cycle = false;
};
WrittenThread ReadThread(const fs::path& file, bool inner) {
    WrittenThread t;
    const std::vector<std::string> lines = ReadLines(file);
    for (const WrittenMove& m : ReadWrittenProgram(lines, WrittenProgramFormat{})) {
        if (m.g != 32) continue;
        const double d = -2.0 * m.x2;
        t.deepest = t.cuts == 0 ? d : (inner ? std::max(t.deepest, d) : std::min(t.deepest, d));
        t.end = t.cuts == 0 ? m.z2 : std::min(t.end, m.z2);
        ++t.cuts;
    }
    for (const std::string& line : lines) t.cycle = t.cycle || line.find(" G76 X") != std::string::npos;
    return t;
}

class ThreadProgramsTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        previous_ = fs::current_path();
        fs::current_path(folder.Path());
        for (const char* dir : {"POSTPROCESSORS", "EXPORT", "TOOLS", "DEVICES"})
            fs::copy(test::kProgramDir / dir, dir, fs::copy_options::recursive);
        for (const auto& [name, text] : {std::pair{"outer", kOuterTool}, {"inner", kInnerTool}, {"drill", kDrill}}) {
            std::ofstream(std::string(name) + ".txt") << text;
            ToolModelText::Convert(std::string(name) + ".txt", std::string(name) + ".rdp");
        }
    }
    void TearDown() override {
        fs::current_path(previous_);
        SetModuleDirectory(std::nullopt);
        CleanStateTest::TearDown();
    }

    // A command of the program, run with this folder as the program's and
    // the plan tree's control registered (which the command's end puts back).
    int Command(std::vector<std::string> args, int (*command)(int, char**)) const {
        test::CommandRun run = test::RunCapturedCommand(std::move(args), command);
        lastOut = std::move(run.out);
        lastErr = std::move(run.err);
        return run.exit;
    }

    // A part of the profile with its NC system, the stock and the turret,
    // made once for each post-processor.
    std::string Part(const std::string& name, const char* profile, const std::string& stock, const std::string& post) {
        const std::string document = name + "-" + post + ".rdp";
        if (fs::exists(document)) return document;
        std::ofstream(name + ".profile") << profile;
        std::ofstream("make.zsc") << "lsc \"ЛСК-1\"\nprofile " << name
                                  << ".profile\npart name=\"Деталь\" material=\"Сталь 45\" density=7.85\n"
                                     "panel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" "
                                  << post << "\n ok\nend\ncoordinate-system\nanswer spid ok " << stock << kTurret;
        EXPECT_EQ(Command({"zarvento", "run", "--new", document, "make.zsc"}, RunScript), kExitOk) << lastErr;
        return document;
    }

    // A copy of the part planned by the script; an operation the script
    // leaves with a message (a thread without room) fails the run, which
    // still saves the plan.
    std::string Plan(const std::string& part, const std::string& name, const std::string& plan,
                     bool withMessage = false) {
        const std::string document = name + ".rdp";
        fs::copy_file(part, document, fs::copy_options::overwrite_existing);
        std::ofstream("plan.zsc") << plan;
        EXPECT_EQ(Command({"zarvento", "run", document, "plan.zsc"}, RunScript),
                  withMessage ? kExitCommandFailed : kExitOk)
            << lastErr;
        return document;
    }

    // The main job's program of the plan; its exit code.
    int Program(const std::string& document, const std::string& program) {
        fs::remove(program);
        return Command({"zarvento", "program", document, "-o", program}, RunProgramJob);
    }

    test::TempDir folder;
    fs::path previous_;
    mutable std::string lastOut, lastErr;
};

TEST_F(ThreadProgramsTest, ThreadsRunningOffThePartAreWrittenAndBlindOnesRefused) {
    struct Case {
        std::string name;
        std::string part;  // the part's document for the post
        std::string plan;
        bool inner = false;
        double root = 0.0;    // the thread's root diameter
        double back = 0.0;    // where the thread line ends: the run-out lies past it
        std::string refusal;  // empty: written
    };
    for (const std::string post : {"ISO_Lathe", "ISO_Python"}) {
        const std::string stud20 = Part("stud20", kStud20, "L=40 D=20 Z=1", post);
        const std::string stud30 = Part("stud30", kStud30, "L=50 D=30 Z=1", post);
        const std::string bush = Part("bush", kBush, "L=50 D=52 Z=1", post);
        const std::string cutOff = "answer turn ok name=\"Отрезка\" tool=3 work=4 feed=0.05 spin=800\ncreate 7\n";
        const auto drilled = [](int depth) {
            return "answer turn ok name=\"Сверление\" tool=5 work=0 hole=base depth=" + std::to_string(depth) +
                   " feed=0.1 spin=300\ncreate 4\n";
        };
        const std::string bushCutOff = "answer turn ok name=\"Отрезка\" tool=3 work=3 feed=0.05 spin=600\ncreate 7\n";
        std::vector<Case> cases;
        for (const bool cycle : {false, true}) {
            const std::string form = cycle ? " G76" : " passes";
            // The cycle's passes start further along by tan 30 degrees of
            // their depth, the insert's leading flank with them: its start
            // lies far enough off the bar's end for them to come in clear.
            const auto clear = [cycle](int operation) { return cycle ? Approach(operation, "5") : std::string(); };
            for (const int tool : {1, 2}) {
                const std::string by = tool == 1 ? ", drawn tool" : ", catalog tool";
                cases.push_back({"M20x1.5 off the back face" + by + form, stud20,
                                 Thread(tool, 3, "1.5", cycle) + clear(0) + cutOff, false, 18.16, -20.0, ""});
                cases.push_back({"M30x2 off the back face" + by + form, stud30,
                                 Thread(tool, 3, "2", cycle) + clear(0) + cutOff, false, 27.546, -30.0, ""});
                // No cut-off in the plan: the bar of the thread's diameter
                // stays on behind the part, and the run-out's groove in it
                // goes when the part is parted off later.
                cases.push_back({"M20x1.5 off the back face into bar that stays" + by + form, stud20,
                                 Thread(tool, 3, "1.5", cycle) + clear(0), false, 18.16, -20.0, ""});
            }
            cases.push_back({"inner M30x2 through a bore drilled on into the bar" + form, bush,
                             drilled(36) + Thread(4, 0, "2", cycle) + clear(1) + bushCutOff, true, 30.294, -30.0, ""});
            cases.push_back({"inner M30x2 drilled blind before solid stock" + form, bush,
                             drilled(31) + Thread(4, 0, "2", cycle) + bushCutOff, true, 30.294, -30.0,
                             CTurnTHREADING::kRunOutIntoStock});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", " + post);
            const std::string document = Plan(c.part, "plan", c.plan, !c.refusal.empty());
            const int exit = Program(document, "plan.nc");
            if (!c.refusal.empty()) {
                EXPECT_NE(exit, kExitOk);
                EXPECT_FALSE(fs::exists("plan.nc"));
                // The operation, the reason and where.
                EXPECT_NE(lastErr.find("\"Резьба\": Предупреждение\n" + c.refusal), std::string::npos) << lastErr;
                EXPECT_NE(lastErr.find(" у Z-3"), std::string::npos) << lastErr;
                continue;
            }
            ASSERT_EQ(exit, kExitOk) << lastErr;
            const WrittenThread t = ReadThread("plan.nc", c.inner);
            ASSERT_GT(t.cuts, 0);
            EXPECT_NEAR(t.deepest, c.root, 0.002);
            // The run-out of 3 runs past the thread's end, less than a
            // millimetre on for the nose and the flank infeed.
            EXPECT_LE(t.end, c.back - 3.0 + 0.001);
            EXPECT_GE(t.end, c.back - 4.0);
            EXPECT_EQ(t.cycle, post == "ISO_Lathe" && c.name.find("G76") != std::string::npos);
        }
    }
}

// An inner thread from the face of a bush whose bar was sawn flush with it,
// its approach 1 long, the tool's home far out (x0 1000, so that a straight
// rapid to the start drops steeply onto the face): the drawn tool's bar
// reaches 2 ahead of its nose, below it. Before the first cut the tool
// crosses the axis's direction only in front of the bar's reach (it comes to
// the start's level there and moves in along Z), and the program as written
// passes the check in passes under both posts. ISO_Lathe's G76 starts every
// pass further along by tan 30 degrees of its depth and goes in to it at
// rapid: from 1 off the face the deeper passes take the insert's leading
// flank into the face's corner on the way in, which the check refuses at the
// G76 block (the simulation finds the rapid cut there too); from 3 off it they come in clear.
TEST_F(ThreadProgramsTest, AnInnerThreadComesToItsStartAlongTheBore) {
    const auto drilled =
        "answer turn ok name=\"Сверление\" tool=5 work=0 hole=base depth=36 feed=0.1 spin=300\n"
        "create 4\n";
    const std::string home = "answer spid ok x0=1000\nplan-data\n";
    const std::string cutOff = "answer turn ok name=\"Отрезка\" tool=3 work=3 feed=0.05 spin=600\ncreate 7\n";
    struct Case {
        const char* post;
        bool cycle;
        const char* approach;
        bool written;
    };
    const Case cases[] = {{"ISO_Lathe", false, "1", true},
                          {"ISO_Lathe", true, "1", false},
                          {"ISO_Lathe", true, "3", true},
                          {"ISO_Python", false, "1", true},
                          {"ISO_Python", true, "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.post) + (c.cycle ? ", G76" : ", passes") + ", approach " + c.approach);
        const std::string bush = Part("bush-flush", kBush, "L=50 D=52 Z=0", c.post);
        const std::string document =
            Plan(bush, "bore-thread", home + drilled + Thread(4, 0, "2", c.cycle) + Approach(1, c.approach) + cutOff);
        if (!c.written) {
            EXPECT_NE(Program(document, "bore-thread.nc"), kExitOk);
            EXPECT_NE(lastErr.find("\"Резьба\": Ошибка:\nУскоренное перемещение врезается в деталь на "),
                      std::string::npos)
                << lastErr;
            EXPECT_NE(lastErr.find(" G76 X30.294 Z-33.1 "), std::string::npos) << lastErr;
            continue;
        }
        ASSERT_EQ(Program(document, "bore-thread.nc"), kExitOk) << lastErr;
        const WrittenThread t = ReadThread("bore-thread.nc", true);
        ASSERT_GT(t.cuts, 0);
        EXPECT_NEAR(t.deepest, 30.294, 0.002);
        EXPECT_EQ(t.cycle, c.cycle && std::string(c.post) == "ISO_Lathe");
        // The thread tool's rapids before its first cut change X only
        // where its bar stands clear of the face at Z0.
        for (const WrittenMove& m : ReadWrittenProgram(ReadLines("bore-thread.nc"), WrittenProgramFormat{})) {
            if (m.tool / 100 != 4) continue;
            if (m.g == 32 || m.cycle != 0) break;
            if (m.Rapid() && std::fabs(m.x2 - m.x1) > 1e-6) {
                EXPECT_GE(std::min(m.z1, m.z2), 2.0) << "Z" << m.z1 << " to Z" << m.z2;
            }
        }
    }
}

// A thread into a relief 3 wide before a shoulder: the default run-out of 3
// takes the insert into the shoulder; the operation names the longest
// run-out that fits (before the low shoulder, what the V at the shoulder's
// height leaves; before the tall one, none with the catalog's insert), and
// with it the thread is written: the retract out of the groove the last pass
// cut at the relief's edge cuts nothing.
TEST_F(ThreadProgramsTest, AThreadIntoAReliefIsWrittenWithTheRunOutTheWarningNames) {
    const std::string before =
        "answer turn ok name=\"Черновая\" tool=6 work=1-9 allowance=0.3 feed=0.25 spin=1500\ncreate 1\n"
        "answer turn ok name=\"Чистовая\" tool=6 work=1-9 direction=along feed=0.1 spin=2000\ncreate 2\n"
        "answer turn ok name=\"Канавка\" tool=7 work=5 feed=0.05 spin=800\ncreate 3\n";
    const std::string cutOff = "answer turn ok name=\"Отрезка\" tool=3 work=10 feed=0.05 spin=800\ncreate 7\n";
    struct Case {
        const char* name;
        const char* profile;
        int tool;
        double least, most;  // the run-out the operation names
    };
    const Case cases[] = {{"shoulder 24, catalog tool", kRelief, 2, 1.0, 1.5},
                          {"shoulder 24, drawn tool", kRelief, 1, 1.0, 2.0},
                          {"shoulder 30, catalog tool", kReliefTall, 2, 0.0, 0.1},
                          {"shoulder 30, drawn tool", kReliefTall, 1, 0.3, 1.0}};
    for (const std::string post : {"ISO_Lathe", "ISO_Python"}) {
        for (const Case& c : cases) {
            const std::string part =
                Part(c.profile == kRelief ? "relief" : "relief-tall", c.profile, "L=55 D=32 Z=1", post);
            for (const bool cycle : {false, true}) {
                SCOPED_TRACE(post + ", " + c.name + (cycle ? ", G76" : ", passes"));
                const std::string document =
                    Plan(part, "relief", before + Thread(c.tool, 3, "1.5", cycle) + cutOff, true);
                ASSERT_NE(Program(document, "relief.nc"), kExitOk);
                const std::string warning =
                    std::string("\"Резьба\": Предупреждение\n") + CTurnTHREADING::kRunOutIntoPart;
                ASSERT_NE(lastErr.find(warning), std::string::npos) << lastErr;
                // "... Наибольший перебег <L> мм"
                const std::string mark = CTurnTHREADING::kLongestRunOut;
                const std::size_t at = lastErr.find(mark);
                ASSERT_NE(at, std::string::npos) << lastErr;
                const std::string longest =
                    lastErr.substr(at + mark.size(), lastErr.find(" мм", at) - at - mark.size());
                const double runOut = std::stod(longest);
                EXPECT_GE(runOut, c.least) << lastErr;
                EXPECT_LE(runOut, c.most) << lastErr;

                std::ofstream("run-out.zsc")
                    << "panel turn\n  tab \"Стратегия\"\n  set \"Перебег\" " << longest << "\n  ok\nend\nedit 3\n";
                ASSERT_EQ(Command({"zarvento", "run", document, "run-out.zsc"}, RunScript), kExitOk) << lastErr;
                ASSERT_EQ(Program(document, "relief.nc"), kExitOk) << lastErr;
                const WrittenThread t = ReadThread("relief.nc", false);
                ASSERT_GT(t.cuts, 0);
                EXPECT_NEAR(t.deepest, 18.16, 0.002);
                // Into the relief by the run-out (the nose's offset on).
                EXPECT_LE(t.end, -25.0 - runOut + 0.001);
                EXPECT_GE(t.end, -25.0 - runOut - 0.2);
                EXPECT_EQ(t.cycle, cycle && post == "ISO_Lathe");
            }
        }
    }
}

// A stud threaded to its back face on a bar thicker than the thread: the
// roughing and the finishing run the thread's diameter on past the back face
// over the cut-off's width (3), which goes anyway, so the run-out lies in
// turned stock. The catalog's insert, whose body reaches 3 back from its nose
// above the crest, fits no run-out into that stretch: the default one is
// refused at the face beyond it with the longest that fits, and with that the
// thread is written, the roughing turned no further than the stretch. Without
// the cut-off the turning stops at the back face, and the bar behind it, not
// turned down, stands across the crest line like a shoulder: even no run-out
// is refused, as the program's check would refuse the last pass.
TEST_F(ThreadProgramsTest, AStudThreadedToItsEndHasItsRunOutTurnedBeforeTheCutOff) {
    const std::string part = Part("stud-m20", kStudM20, "L=100 D=30 Z=1", "ISO_Lathe");
    const std::string turned =
        "answer turn ok name=\"Черновая\" tool=6 work=1-3 allowance=0.3 feed=0.25 spin=1500\ncreate 1\n"
        "answer turn ok name=\"Чистовая\" tool=6 work=1-3 direction=along feed=0.1 spin=2000\ncreate 2\n" +
        Thread(2, 3, "2.5", false);
    const std::string cutOff = "answer turn ok name=\"Отрезка\" tool=3 work=4 feed=0.05 spin=800\ncreate 7\n";
    const std::string noRunOut = "panel turn\n  tab \"Стратегия\"\n  set \"Перебег\" 0\n  ok\nend\nedit 2\n";
    struct Case {
        const char* name;
        std::string plan;
        std::string refusal;  // empty: written
    };
    const std::string longest = std::string(". ") + CTurnTHREADING::kLongestRunOut + "0 мм";
    const Case cases[] = {
        {"the default run-out", turned + cutOff,
         std::string(CTurnTHREADING::kRunOutIntoStock) + "3 мм у Z-33 D27.224" + longest},
        {"a run-out of 0.5",
         turned + cutOff + "panel turn\n  tab \"Стратегия\"\n  set \"Перебег\" 0.5\n  ok\nend\nedit 2\n",
         std::string(CTurnTHREADING::kRunOutIntoStock) + "0.5 мм у Z-33 D27.224" + longest},
        {"the longest run-out named", turned + cutOff + noRunOut, ""},
        {"no cut-off", turned + noRunOut, std::string(CTurnTHREADING::kRunOutIntoStock) + "2.2 мм у Z-33 D27.224"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = Plan(part, "stud", c.plan, !c.refusal.empty());
        const int exit = Program(document, "stud.nc");
        if (!c.refusal.empty()) {
            EXPECT_NE(exit, kExitOk);
            EXPECT_FALSE(fs::exists("stud.nc"));
            EXPECT_NE(lastErr.find("\"Резьба\": Предупреждение\n" + c.refusal), std::string::npos) << lastErr;
            continue;
        }
        ASSERT_EQ(exit, kExitOk) << lastErr;
        const WrittenThread t = ReadThread("stud.nc", false);
        ASSERT_GT(t.cuts, 0);
        EXPECT_NEAR(t.deepest, 16.932, 0.002);
        EXPECT_LE(t.end, -30.0 + 0.001);
        EXPECT_GE(t.end, -30.2);
        // The turning reaches the cut-off's far side and no further.
        double furthest = 0.0;
        for (const WrittenMove& m : ReadWrittenProgram(ReadLines("stud.nc"), WrittenProgramFormat{}))
            if (m.g == 1 && m.tool / 100 == 6) furthest = std::min(furthest, m.z2);
        EXPECT_NEAR(furthest, -33.0, 0.001);
    }
}

// The same stud, its thread given no run-out before the cut-off is appended
// last: the cut-off once calculated only the thread again, and the roughing
// and the finishing kept the paths they had before it, stopped at the back
// face. The program the run writes from its panel then turned short of the
// stretch the cut-off takes, where the main job's, which calculates the
// plan anew, ran on over it: both are now the same program.
TEST_F(ThreadProgramsTest, ACutOffAppendedLastGivesTheRunThePathsTheMainJobWrites) {
    const std::string part = Part("stud-m20", kStudM20, "L=100 D=30 Z=1", "ISO_Lathe");
    const std::string plan =
        "answer turn ok name=\"Черновая\" tool=6 work=1-3 allowance=0.3 feed=0.25 spin=1500\ncreate 1\n"
        "answer turn ok name=\"Чистовая\" tool=6 work=1-3 direction=along feed=0.1 spin=2000\ncreate 2\n" +
        Thread(2, 3, "2.5", false) + "panel turn\n  tab \"Стратегия\"\n  set \"Перебег\" 0\n  ok\nend\nedit 2\n" +
        "answer turn ok name=\"Отрезка\" tool=3 work=4 feed=0.05 spin=800\ncreate 7\n"
        "panel program\n  answer save-file ok file=in-run\n  press \"Сохранить в файл\"\n  ok\nend\nprogram\n";
    const std::string document = Plan(part, "stud", plan);
    ASSERT_TRUE(fs::exists("in-run.nc")) << lastOut;
    ASSERT_EQ(Program(document, "stud.nc"), kExitOk) << lastErr;
    EXPECT_EQ(ReadLines("in-run.nc"), ReadLines("stud.nc"));
    double furthest = 0.0;
    for (const WrittenMove& m : ReadWrittenProgram(ReadLines("in-run.nc"), WrittenProgramFormat{}))
        if (m.g == 1 && m.tool / 100 == 6) furthest = std::min(furthest, m.z2);
    EXPECT_NEAR(furthest, -33.0, 0.001);
}

// A tap and a die of the catalog, whose bodies stand wider than the hole
// and the diameter they thread, on a tube from a bar of its size: their
// strokes cut the thread into surfaces that are there, whichever post writes
// them (a script's text, read back without the frames, as much as the
// frames' own).
TEST_F(ThreadProgramsTest, ATapAndADieOfTheCatalogAreWrittenThroughBothPosts) {
    const std::string plan =
        "answer spid ok positions=10 catalog=9\ndialog catalog\n  select 100 3\n  select 200 1\n  ok\nend\n"
        "plan-data\nanswer spid ok catalog=10\ndialog catalog\n  select 100 4\n  select 200 1\n  ok\nend\n"
        "plan-data\nanswer turn ok name=\"Метчик\" tool=9 work=0 pitch=1.25 spin=200\ncreate 6\n"
        "answer turn ok name=\"Плашка\" tool=10 work=2 pitch=1.5 spin=100\ncreate 6\n";
    for (const std::string post : {"ISO_Lathe", "ISO_Python"}) {
        SCOPED_TRACE(post);
        const std::string document = Plan(Part("tube", kTube, "L=40 D=10 d=6.8 Z=0", post), "tube", plan);
        ASSERT_EQ(Program(document, "tube.nc"), kExitOk) << lastErr;
        int strokes = 0;
        for (const WrittenMove& m : ReadWrittenProgram(ReadLines("tube.nc"), WrittenProgramFormat{}))
            if (m.g == 1 && m.x1 == 0.0 && m.x2 == 0.0 && std::fabs(m.z2 + 21.0) < 0.001) ++strokes;
        EXPECT_EQ(strokes, 2) << lastOut;
    }
}

// Without a synchronisation code in the description, the passes keep to one
// helix by stopping the spindle after every cut and starting it again before
// the next, as when that is chosen by hand; the program is written and
// judged as written.
TEST_F(ThreadProgramsTest, WithoutASynchronisationCodeTheSpindleStopsForEveryPass) {
    {
        std::ifstream in("POSTPROCESSORS/ISO_Lathe.py3", std::ios::binary);
        std::ofstream out("POSTPROCESSORS/ISO_NoSync.py3", std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (line.find("CODE_SYNCHRON_NULLSPINDEL") == std::string::npos) out << line << "\n";
    }
    const std::string cutOff = "answer turn ok name=\"Отрезка\" tool=3 work=4 feed=0.05 spin=800\ncreate 7\n";
    for (const char* post : {"ISO_NoSync", "ISO_Lathe"}) {
        SCOPED_TRACE(post);
        const std::string part = Part("stud20", kStud20, "L=40 D=20 Z=1", post);
        const std::string document = Plan(part, "sync", Thread(2, 3, "1.5", false) + cutOff);
        ASSERT_EQ(Program(document, "sync.nc"), kExitOk) << lastErr;
        const WrittenThread t = ReadThread("sync.nc", false);
        ASSERT_EQ(t.cuts, 4);
        EXPECT_NEAR(t.deepest, 18.16, 0.002);
        // The spindle stops after every cut (and at the program's end) and
        // starts before every cut but the first, which the operation's start gives.
        int stops = 0, starts = 0;
        for (const std::string& line : ReadLines("sync.nc")) {
            stops += line.find("M05") != std::string::npos ? 1 : 0;
            starts += line.find("M03") != std::string::npos ? 1 : 0;
        }
        const bool stopped = std::string(post) == "ISO_NoSync";
        EXPECT_EQ(stops, stopped ? t.cuts + 1 : 1);
        // The thread's and the cut-off's starts.
        EXPECT_EQ(starts, stopped ? t.cuts + 1 : 2);
    }
}
// A description for a control that cuts a thread pass with G33 and takes
// the lead as K (as LinuxCNC's does): the program's check reads its passes
// as thread passes, so a sane thread is written as through ISO_Lathe, and
// one pushed 0.5 mm past its depth is refused by both.
TEST_F(ThreadProgramsTest, ADescriptionsOwnThreadWordsAreReadAsThreadPasses) {
    std::ifstream in("POSTPROCESSORS/ISO_Lathe.py3", std::ios::binary);
    std::string description((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [fanuc, own] :
         {std::pair{"G32 X%m Z%m F%f", "G33 X%m Z%m K%f"}, {"G32 X%7.4m Z%7.4m F%8.6f", "G33 X%7.4m Z%7.4m K%8.6f"}}) {
        const std::size_t at = description.find(fanuc);
        ASSERT_NE(at, std::string::npos) << fanuc;
        description.replace(at, std::string(fanuc).size(), own);
    }
    std::ofstream("POSTPROCESSORS/G33_Lathe.py3", std::ios::binary) << description;
    const std::string cutOff = "answer turn ok name=\"Отрезка\" tool=3 work=4 feed=0.05 spin=800\ncreate 7\n";
    // Thread passes 0.5 mm deeper than the operation makes them.
    const auto deeper = [](CTurn& op) {
        if (op.kind != kTurnTHREADING) return;
        for (const auto& frame : op.Frames())
            if (!frame->rapid && frame->feedIsStep) frame->Move(0.5, 0.0, 0.0);
    };
    for (const char* post : {"ISO_Lathe", "G33_Lathe"}) {
        SCOPED_TRACE(post);
        const std::string stud = Part("stud20", kStud20, "L=40 D=20 Z=1", post);
        const std::string document = Plan(stud, "g33", Thread(2, 3, "1.5", false) + cutOff);
        ASSERT_EQ(Program(document, "g33.nc"), kExitOk) << lastErr;
        const std::vector<std::string> lines = ReadLines("g33.nc");
        const bool own = std::string(post) == "G33_Lathe";
        const auto pass = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.find(own ? " G33 " : " G32 ") != l.npos; });
        ASSERT_NE(pass, lines.end());
        EXPECT_NE(pass->find(own ? " K1.5" : " F1.5"), std::string::npos) << *pass;

        SetPathTamper(deeper);
        const int exit = Program(document, "g33.nc");
        SetPathTamper(nullptr);
        EXPECT_NE(exit, kExitOk);
        EXPECT_NE(lastErr.find("Траектория врезается в деталь на "), std::string::npos) << lastErr;
        EXPECT_FALSE(fs::exists("g33.nc"));
    }
}

// The machine cycle steps along Z before every repetition, the first one
// too; the program is judged where the cycle cuts it.
TEST_F(ThreadProgramsTest, TheCycleOfOneRepetitionIsShiftedByTheStep) {
    const std::string part = Part("stud20", kStud20, "L=40 D=20 Z=1", "ISO_Lathe");
    const std::string cutOff = "answer turn ok name=\"Отрезка\" tool=3 work=4 feed=0.05 spin=800\ncreate 7\n";
    // The approach longer than the step: the shifted cycle still starts off
    // the bar, with room for its passes' flank infeed.
    const std::string step =
        "panel turn\n  tab \"Стратегия\"\n  set \"Подвод\" 6\n  set \"Шаг повтора по Z\" -2\n  ok\nend\nedit 0\n";
    for (const bool cycle : {false, true}) {
        SCOPED_TRACE(cycle ? "G76" : "passes");
        const std::string document = Plan(part, "step", Thread(1, 3, "1.5", cycle) + cutOff + step);
        ASSERT_EQ(Program(document, "step.nc"), kExitOk) << lastErr;
        const WrittenThread t = ReadThread("step.nc", false);
        ASSERT_GT(t.cuts, 0);
        EXPECT_EQ(t.cycle, cycle);
        // The run-out's end past the back face: 3 and the nose, 2 more in the cycle.
        EXPECT_NEAR(t.end, cycle ? -25.1 : -23.1, 0.001);
    }
}

}  // namespace
}  // namespace zarvento::app
