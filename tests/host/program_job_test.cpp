// The main job as the program runs it: a part made and planned by scripts,
// The main job as the program runs it: a part made and planned by scripts,
// then "zarvento program". A program is written, and the job ends well, only
// when every operation that is not excluded has its moves in it: an
// operation left without them by any message (a warning too), or a path that
// as written cuts into the part, is refused with the operation's message, its
// working contour and exit code 1, and no program is written (nor an older
// one replaced). The runs that make a part from a STEP file: the import's
// refusals end the run with their own exit code, a section that fails fails
// the run, and the section's listing shows every unit.
#include "host/program_job.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/tool_model_text.h"
#include "host/document_jobs.h"
#include "host/script_run.h"
#include "host/simulation_job.h"
#include "host/statistics_job.h"
#include "host_test_support.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "platform/core/window_controls.h"
#include "platform/processes/module.h"
#include "reports/export_kit.h"
#include "test_parts.h"
#include "test_support.h"

namespace zarvento::app {
namespace {

namespace fs = std::filesystem;

// A shaft of radius 10 to z = -30 and 15 on to z = -50, roughed along Z with
// 0.5 left on it; the same with a groove 5 wide and 2 deep at z = -20 (units
// 3 to 5 of its section).
constexpr const char* kProfile =
    "LineSeg( 0,0, 0,-10, 1 );\nLineSeg( 0,-10, -30,-10, 1 );\nLineSeg( -30,-10, -30,-15, 1 );\n"
    "LineSeg( -30,-15, -50,-15, 1 );\nLineSeg( -50,-15, -50,0, 1 );\n";
constexpr const char* kGrooved =
    "LineSeg( 0,0, 0,-10, 1 );\nLineSeg( 0,-10, -20,-10, 1 );\nLineSeg( -20,-10, -20,-8, 1 );\n"
    "LineSeg( -20,-8, -25,-8, 1 );\nLineSeg( -25,-8, -25,-10, 1 );\nLineSeg( -25,-10, -30,-10, 1 );\n"
    "LineSeg( -30,-10, -30,-15, 1 );\nLineSeg( -30,-15, -50,-15, 1 );\nLineSeg( -50,-15, -50,0, 1 );\n";
// The part of a profile, its coordinate system, bar and two tools.
std::string MakePart(const std::string& profile) {
    return "lsc \"ЛСК-1\"\nprofile " + profile +
           "\n"
           "panel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" ISO_Lathe\n ok\nend\ncoordinate-system\n"
           "answer spid ok L=55 D=34 Z=2 positions=4 x0=40 z0=30 tool1=\"Резец\" model1=roughing_tool.rdp "
           "tool2=\"Канавочный\" model2=grooving_tool.rdp\nplan-data\n";
}
constexpr const char* kPlan =
    "answer turn ok name=\"Черновая\" tool=1 work=2-3 allowance=0.5 cycle.P3=1 cycle.I=2 feed=TOOL.FEED1 "
    "spin=TOOL.SPIN\ncreate 1\n";

// Moves every feed move of the roughing 1 mm towards the axis, into the part.
void PushFeedsIntoThePart(CTurn& op) {
    if (op.kind != kTurnMnogoProhod) return;
    for (const auto& frame : op.Frames())
        if (!frame->rapid) frame->Move(1.0, 0.0, 0.0);
}

// Moves the whole roughing 3 mm away from the axis: its passes stop short
// of the working contour and leave more than one cut on it, but nothing
// they do cuts in.
void LiftTheRoughingOffThePart(CTurn& op) {
    if (op.kind != kTurnMnogoProhod) return;
    for (const auto& frame : op.Frames()) frame->Move(-3.0, 0.0, 0.0);
}

// Runs of the program in a folder of their own, with the installed ISO_Lathe.
class RunFolderTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        fs::create_directories(folder.Path() / "POSTPROCESSORS");
        fs::copy_file(source / "POSTPROCESSORS" / "ISO_Lathe.py3", folder.Path() / "POSTPROCESSORS" / "ISO_Lathe.py3");
        working = std::make_unique<test::WorkingFolder>(folder.Path());
    }
    void TearDown() override {
        working.reset();
        SetModuleDirectory(std::nullopt);
        CleanStateTest::TearDown();
    }

    const fs::path source = fs::path(test::FixturePath("")) / ".." / "..";
    test::TempDir folder;
    std::unique_ptr<test::WorkingFolder> working;
};

class ProgramJobTest : public RunFolderTest {
protected:
    void SetUp() override {
        RunFolderTest::SetUp();
        for (const char* tool : {"roughing_tool", "grooving_tool"})
            ToolModelText::Convert((source / "examples" / "tools" / (std::string(tool) + ".txt")).string(),
                                   std::string(tool) + ".rdp");
        const std::string make = MakePart("shaft.profile");
        for (const auto& [name, text] : {std::pair{"shaft.profile", kProfile}, std::pair{"grooved.profile", kGrooved},
                                         std::pair{"make.zsc", make.c_str()}, std::pair{"plan.zsc", kPlan}})
            std::ofstream(name) << text;
        testing::internal::CaptureStdout();
        ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", "part.rdp", "make.zsc"}, RunScript), kExitOk);
        ASSERT_EQ(test::RunCommand({"zarvento", "run", "part.rdp", "plan.zsc"}, RunScript), kExitOk);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        SetPathTamper(nullptr);
        RunFolderTest::TearDown();
    }
};

// A copy of the document with one byte of the part's body changed, so that
// the body no longer matches its checksum; without the results kept with
// the document (the section), which a verb then derives from the body.
void DamageTheBody(const std::string& from, const std::string& to, bool dropKeptResults) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(to.c_str(), &db), SQLITE_OK);
    std::string sql =
        "UPDATE entities SET data = substr(data, 1, length(data) - 10) || x'00' || substr(data, length(data) - 8) "
        "WHERE class = 'part';";
    if (dropKeptResults) sql += "DELETE FROM derived;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A part's body found damaged when a verb first needs it ends the verb as a
// damaged document does, exit code 3; a verb that needs nothing of the body
// (the section is kept with the document under the body's checksum) does
// its work.
TEST_F(ProgramJobTest, ADamagedBodyEndsEveryVerbThatNeedsItAsADamagedDocument) {
    DamageTheBody("part.rdp", "damaged.rdp", true);
    DamageTheBody("part.rdp", "kept.rdp", false);
    std::ofstream("face.zsc") << "lsc \"ЛСК-2\" face:2\n";
    struct Case {
        std::vector<std::string> args;
        int (*verb)(int, char**);
        int expected;
    };
    const std::vector<Case> cases = {
        {{"zarvento", "program", "damaged.rdp", "-o", "damaged.nc"}, RunProgramJob, kExitDocument},
        {{"zarvento", "simulate", "damaged.rdp"}, RunSimulationJob, kExitDocument},
        {{"zarvento", "statistics", "damaged.rdp"}, RunStatisticsJob, kExitDocument},
        {{"zarvento", "setup-sheet", "kept.rdp", "-o", "kept.svg"}, RunSetupSheetJob, kExitDocument},
        {{"zarvento", "run", "--no-save", "--no-tree", "kept.rdp", "face.zsc"}, RunScript, kExitDocument},
        {{"zarvento", "program", "kept.rdp", "-o", "kept.nc"}, RunProgramJob, kExitOk},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = test::RunCommand(c.args, c.verb);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.expected) << c.args[1] << " " << c.args[2] << ": " << err;
        if (c.expected == kExitDocument) {
            EXPECT_NE(err.find("damaged"), std::string::npos) << c.args[1] << ": " << err;
        }
    }
}

TEST_F(ProgramJobTest, APathIntoThePartIsRefusedAndNoProgramWritten) {
    testing::internal::CaptureStderr();
    const int made = test::RunCommand({"zarvento", "program", "part.rdp", "-o", "good.nc"}, RunProgramJob);
    const std::string clean = testing::internal::GetCapturedStderr();
    EXPECT_EQ(made, kExitOk) << clean;
    EXPECT_TRUE(fs::exists("good.nc"));

    SetPathTamper(PushFeedsIntoThePart);
    testing::internal::CaptureStderr();
    EXPECT_EQ(test::RunCommand({"zarvento", "program", "part.rdp", "-o", "bad.nc"}, RunProgramJob), kExitCommandFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("operation 1 \"Черновая\": Ошибка:\nТраектория врезается в деталь на "), std::string::npos)
        << err;
    // What the user can change: the operation's working contour.
    EXPECT_NE(err.find(" (its working contour: units 2-3 of the part's section, work=2-3)\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("no program is written"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("bad.nc"));
}

// The main job is a batch job: it makes no window control, neither the
// plan tree (whose control is registered, as on a user's machine) nor a list
// for a script's output, whether the program is the frames' own text or the
// script's. The run that shows the plan tree makes one: the count sees it.
TEST_F(ProgramJobTest, TheMainJobMakesNoTreeAndNoListControl) {
    fs::copy_file(source / "POSTPROCESSORS" / "ISO_Python.py3", "POSTPROCESSORS/ISO_Python.py3");
    std::string scripted = MakePart("shaft.profile");
    scripted.replace(scripted.find("ISO_Lathe"), std::string("ISO_Lathe").size(), "ISO_Python");
    std::ofstream("scripted.zsc") << scripted;
    const std::size_t treesBefore = WindowControlsMade(WindowControlKind::Tree);
    ASSERT_EQ(test::RunCapturedCommand({"zarvento", "run", "--new", "scripted.rdp", "scripted.zsc"}, RunScript).exit,
              kExitOk);
    ASSERT_EQ(test::RunCapturedCommand({"zarvento", "run", "scripted.rdp", "plan.zsc"}, RunScript).exit, kExitOk);
    EXPECT_GT(WindowControlsMade(WindowControlKind::Tree), treesBefore);

    for (const char* part : {"part.rdp", "scripted.rdp"}) {
        SCOPED_TRACE(part);
        const std::size_t trees = WindowControlsMade(WindowControlKind::Tree);
        const std::size_t lists = WindowControlsMade(WindowControlKind::List);
        const test::CommandRun job =
            test::RunCapturedCommand({"zarvento", "program", part, "-o", "part.nc"}, RunProgramJob);
        ASSERT_EQ(job.exit, kExitOk) << job.err;
        EXPECT_EQ(WindowControlsMade(WindowControlKind::Tree) - trees, 0u);
        EXPECT_EQ(WindowControlsMade(WindowControlKind::List) - lists, 0u);
    }
    EXPECT_NE(test::RunCapturedCommand({"zarvento", "program", "scripted.rdp", "-o", "part.nc"}, RunProgramJob)
                  .err.find("script: ISO_Python:"),
              std::string::npos);
}

// A roughing whose passes stop short of its working contour (here lifted
// off it, as dense profiles of 95,000 segments and more once made it with
// exit 0) is no program: refused with the place and what is left there.
TEST_F(ProgramJobTest, ARoughingThatStopsShortOfItsContourIsRefused) {
    SetPathTamper(LiftTheRoughingOffThePart);
    testing::internal::CaptureStderr();
    EXPECT_EQ(test::RunCommand({"zarvento", "program", "part.rdp", "-o", "short.nc"}, RunProgramJob),
              kExitCommandFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("operation 1 \"Черновая\": Ошибка:\nПроходы не доходят до рабочего контура: у точки Z"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("no program is written"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("short.nc"));
}

// Plans whose operation is left without its moves by a message once made
// a program without them and ended well: a groove wider than its blade,
// machine-cycle parameters that do not evaluate or are missing
// (warnings), a depth of cut "1/0" that wrote "G71 U0" without a word, and a
// refused roughing that still left its file. Each fails the job, names the
// operation and its message, and leaves the older program as it was.
TEST_F(ProgramJobTest, AnOperationWithoutItsMovesFailsTheJobAndWritesNoProgram) {
    struct Case {
        const char* name;
        bool grooved;  // the part with a groove
        const char* plan;
        const char* message;
    } cases[] = {
        {"a groove wider than its blade", true,
         "answer turn ok name=\"Канавка\" tool=2 work=3-5 feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 3\n",
         "operation 1 \"Канавка\": Ошибка:\nШирина резца меньше ширины канавки"},
        {"a cycle parameter that reaches itself", false, "output=cycle cycle._DEPTH=_DEPTH+1",
         "operation 1 \"Черновая\": Ошибка:\nПараметр цикла G71 _DEPTH = _DEPTH+1 не вычисляется: Циклическая"},
        {"a cycle parameter of an unknown name", false, "output=cycle cycle._DEPTH=nosuch",
         "operation 1 \"Черновая\": Ошибка:\nПараметр цикла G71 _DEPTH = nosuch не вычисляется"},
        {"a depth of cut of 0", false, "output=cycle cycle._DEPTH=0",
         "operation 1 \"Черновая\": Предупреждение\nНе заданы обязательные параметры цикла G71:\n_DEPTH"},
        {"a negative depth of cut", false, "output=cycle cycle._DEPTH=-1",
         "operation 1 \"Черновая\": Предупреждение\nНе заданы обязательные параметры цикла G71:\n_DEPTH"},
        {"a depth of cut that divides by zero", false, "output=cycle cycle._DEPTH=1/0",
         "operation 1 \"Черновая\": Ошибка:\nПараметр цикла G71 _DEPTH = 1/0 не вычисляется: деление на ноль"},
        {"a refused roughing", false, "cycle.I=0", "operation 1 \"Черновая\": Ошибка:\n"},
    };
    std::ofstream("old.nc") << "older program\n";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string part = "case" + std::to_string(++n) + ".rdp";
        std::ofstream("case.zsc") << MakePart(c.grooved ? "grooved.profile" : "shaft.profile");
        std::ofstream("case-plan.zsc") << (c.plan[0] == 'a'
                                               ? std::string(c.plan)
                                               : "answer turn ok name=\"Черновая\" tool=1 work=2-3 allowance=0.5 " +
                                                     std::string(c.plan) +
                                                     " feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 1\n");
        testing::internal::CaptureStdout();
        ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", part, "case.zsc"}, RunScript), kExitOk);
        test::RunCommand({"zarvento", "run", part, "case-plan.zsc"}, RunScript);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        const int exit = test::RunCommand({"zarvento", "program", part, "-o", "old.nc"}, RunProgramJob);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit, kExitCommandFailed) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("no program is written"), std::string::npos) << err;
        std::ifstream old("old.nc");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "older program\n");
    }
}

// An operation whose working contour takes the line along the axis (unit 0
// of the section, which lies on no face) has lost its contour's link to the
// part: the run that made it says so and fails, and the main job on the
// document it saved says the same and writes no program, rather than
// reading the choice back without that unit and cutting what is left. The
// units chosen anew in its panel mend it.
TEST_F(ProgramJobTest, AWorkingContourThatLostItsLinkFailsTheRunAndTheProgramAlike) {
    std::string plan = kPlan;
    plan.replace(plan.find("work=2-3"), 8, "work=0-3");
    std::ofstream("lost.zsc") << plan;
    std::ofstream("mended.zsc") << "answer turn ok work=2-3\nedit 0\n";
    const std::string lost = "Потеряна связь контура обработки с опорной поверхностью";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", "lost.rdp", "make.zsc"}, RunScript), kExitOk);
    EXPECT_EQ(test::RunCommand({"zarvento", "run", "lost.rdp", "lost.zsc"}, RunScript), kExitCommandFailed);
    const std::string ran = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(ran.find("operation 1 \"Черновая\" ends with a message: " + lost), std::string::npos) << ran;
    testing::internal::CaptureStderr();
    EXPECT_EQ(test::RunCommand({"zarvento", "program", "lost.rdp", "-o", "lost.nc"}, RunProgramJob),
              kExitCommandFailed);
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find("operation 1 \"Черновая\": " + lost), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists("lost.nc"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(test::RunCommand({"zarvento", "run", "lost.rdp", "mended.zsc"}, RunScript), kExitOk);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(test::RunCommand({"zarvento", "program", "lost.rdp", "-o", "lost.nc"}, RunProgramJob), kExitOk);
    EXPECT_TRUE(fs::exists("lost.nc"));
}

// What is judged is the program as written, not the path computed: a
// description that prints X to a tenth writes a finishing pass on a
// diameter of 20.04 as X20, 0.02 into the part, and the program is refused
// though the path itself keeps to the part.
TEST_F(ProgramJobTest, AProgramThatAsWrittenCutsIntoThePartIsRefused) {
    std::ifstream lathe("POSTPROCESSORS/ISO_Lathe.py3");
    std::string description(std::istreambuf_iterator<char>(lathe), {});
    const std::string fine = "%m=%6.3m";
    ASSERT_NE(description.find(fine), std::string::npos);
    description.replace(description.find(fine), fine.size(), "%m=%6.1m");
    std::ofstream("POSTPROCESSORS/ISO_Coarse.py3") << description;
    std::ofstream("thin.profile") << "LineSeg( 0,0, 0,-10.02, 1 );\nLineSeg( 0,-10.02, -30,-10.02, 1 );\n"
                                     "LineSeg( -30,-10.02, -30,-15, 1 );\nLineSeg( -30,-15, -50,-15, 1 );\n"
                                     "LineSeg( -50,-15, -50,0, 1 );\n";
    const std::string finish =
        "answer turn ok name=\"Чистовая\" tool=1 work=2-2 direction=along feed=TOOL.FEED1 spin=TOOL.SPIN\n"
        "create 2\n";
    for (const char* post : {"ISO_Lathe", "ISO_Coarse"}) {
        SCOPED_TRACE(post);
        std::string make = MakePart("thin.profile");
        make.replace(make.find("ISO_Lathe"), 9, post);
        std::ofstream("thin.zsc") << make;
        std::ofstream("thin-plan.zsc") << finish;
        const std::string part = std::string(post) + ".rdp", program = std::string(post) + ".nc";
        testing::internal::CaptureStdout();
        ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", part, "thin.zsc"}, RunScript), kExitOk);
        ASSERT_EQ(test::RunCommand({"zarvento", "run", part, "thin-plan.zsc"}, RunScript), kExitOk);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        const int exit = test::RunCommand({"zarvento", "program", part, "-o", program}, RunProgramJob);
        const std::string err = testing::internal::GetCapturedStderr();
        if (std::string(post) == "ISO_Lathe") {
            EXPECT_EQ(exit, kExitOk) << err;
            EXPECT_TRUE(fs::exists(program));
        } else {
            EXPECT_EQ(exit, kExitCommandFailed) << err;
            EXPECT_NE(err.find("operation 1 \"Чистовая\": Ошибка:\nТраектория врезается в деталь на 0.02"),
                      std::string::npos)
                << err;
            EXPECT_NE(err.find("D20.000 (N9 G01 Z-30"), std::string::npos) << err;
            EXPECT_FALSE(fs::exists(program));
        }
    }
}

// A description listing 1,000,000,000 turret positions once made the job
// grow to 6.3 GB and end in an abort, no word said; 20,000,000 wrote a
// program of 1.27 GB. The job is refused at once, the statement named, and
// the older program stays.
TEST_F(ProgramJobTest, AHugeRepetitionCountIsRefusedNamingItsStatement) {
    std::string description;
    {
        std::ifstream lathe("POSTPROCESSORS/ISO_Lathe.py3");
        description.assign(std::istreambuf_iterator<char>(lathe), {});
    }
    const std::string positions = "PRINT_TBL(_NPOS,";
    ASSERT_NE(description.find(positions), std::string::npos);
    description.replace(description.find(positions), positions.size(), "PRINT_TBL(1000000000,");
    std::ofstream("POSTPROCESSORS/ISO_Lathe.py3", std::ios::trunc) << description;
    std::ofstream("part.nc") << "older program\n";
    testing::internal::CaptureStderr();
    const int exit = test::RunCommand({"zarvento", "program", "part.rdp", "-o", "part.nc"}, RunProgramJob);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, kExitCommandFailed) << err;
    EXPECT_NE(err.find("Число повторений 1000000000 больше 10000 в операторе\n"
                       "PRINT_TBL(1000000000, (T%02.0f %T), i, TOOLi.sName)"),
              std::string::npos)
        << err;
    std::ifstream older("part.nc");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older program\n");
}

// On a full disk a setup sheet once left 0 to 4 KB of its SVG and said only
// "cannot write s.svg", and a new export left its folder and its XML. Each
// writer says why it could not write, and leaves nothing of its own (an
// older sheet as it was).
TEST_F(ProgramJobTest, AFullDiskLeavesNoPieceOfASheetOrAKitAndSaysWhy) {
    fs::create_directories("EXPORT");
    fs::copy_file(source / "EXPORT" / "TECHPLAN.py3", "EXPORT/TECHPLAN.py3");
    std::ofstream("s.svg") << "older sheet\n";
    int sheet = 0, kit = 0;
    std::string words;
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const test::FileSizeLimit full(16 << 10);
        sheet = test::RunCommand({"zarvento", "setup-sheet", "part.rdp", "-o", "s.svg"}, RunSetupSheetJob);
        kit = test::RunCommand({"zarvento", "export", "part.rdp", "n.xml"}, RunExportJob);
        words = testing::internal::GetCapturedStderr();
        words += testing::internal::GetCapturedStdout();
    }
    EXPECT_NE(sheet, kExitOk) << words;
    EXPECT_NE(kit, kExitOk) << words;
    // The sheet's picture, written first, is the first file too large.
    EXPECT_NE(words.find("Rastr.tif: File too large"), std::string::npos) << words;
    EXPECT_NE(words.find("Rastr.tif: File too large", words.find("Rastr.tif: File too large") + 1), std::string::npos)
        << words;
    std::ifstream older("s.svg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older sheet\n");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(".")) left.push_back(e.path().filename().string());
    for (const std::string& name : left) {
        EXPECT_EQ(name.find("s.svg."), std::string::npos) << name;
        EXPECT_EQ(name.rfind("n", 0), std::string::npos) << name;
    }
}

// The export, killed at any moment, leaves its kit old or new, each whole
// (a hundred kills during an export onto an older kit once left five kits
// with the XML and the model new, the program and three sketches old). A
// kill after the new kit was committed leaves its note, and what the next
// export does first finishes it; what a kill before left is taken away
// then. Slow: up to a hundred exports of the program, each killed at a
// moment of its run.
class ExportKillSlowTest : public ProgramJobTest {
protected:
    // The program's export of part.rdp into the kit, as a process of its own.
    static pid_t StartExport() {
        const std::string program = (test::kProgramDir / "zarvento").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(program.c_str(), "zarvento", "export", "part.rdp", "kit/k.xml", nullptr);
            ::_exit(127);
        }
        return pid;
    }
    static int Wait(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }
    // The kit's folder as the older export left it.
    void Restore() const {
        fs::remove_all("kit");
        fs::copy("old", "kit", fs::copy_options::recursive);
    }
    // What the next export does before anything else.
    static void TidyAsTheNextExport() {
        ExportKit kit(fs::absolute("kit/k.xml"), fs::absolute("kit/k"));
        EXPECT_EQ(kit.Open(), "");
    }
    // The kit's files; the plan's sketch names the picture it was drawn from
    // in the session folder of its run, which is told apart by its GUID.
    static std::map<std::string, std::string> Kit(const fs::path& folder) {
        static const std::regex session("NC_\\{[0-9A-F-]{36}\\}");
        std::map<std::string, std::string> kit = test::FolderTree(folder);
        for (auto& [name, bytes] : kit) bytes = std::regex_replace(bytes, session, "NC_{session}");
        return kit;
    }
};

TEST_F(ExportKillSlowTest, AKilledExportLeavesTheKitOldOrNewAndWhole) {
    // The older kit: a part of another profile, exported first.
    fs::create_directories("EXPORT");
    fs::copy_file(source / "EXPORT" / "TECHPLAN.py3", "EXPORT/TECHPLAN.py3");
    std::ofstream("other.zsc") << MakePart("grooved.profile");
    testing::internal::CaptureStdout();
    ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", "other.rdp", "other.zsc"}, RunScript), kExitOk);
    ASSERT_EQ(test::RunCommand({"zarvento", "run", "other.rdp", "plan.zsc"}, RunScript), kExitOk);
    fs::create_directories("old");
    ASSERT_EQ(test::RunCommand({"zarvento", "export", "other.rdp", "old/k.xml"}, RunExportJob), kExitOk);
    testing::internal::GetCapturedStdout();
    const std::map<std::string, std::string> old = Kit("old");
    // The new kit, as an export that runs to its end leaves it.
    Restore();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(StartExport()), 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    const std::map<std::string, std::string> made = Kit("kit");
    ASSERT_NE(made, old);

    // Half the kills at any moment of the run, half about its end, where
    // the kit is committed and moved into place.
    const std::int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    std::mt19937 random(112);
    std::uniform_int_distribution<std::int64_t> anyMoment(0, us * 11 / 10), aboutTheEnd(us * 85 / 100, us * 105 / 100);
    int kept = 0, replaced = 0, finished = 0;
    // A hundred kills, or as many as fit in three minutes on a slow build.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (int kill = 0; kill < 100 && std::chrono::steady_clock::now() < until; ++kill) {
        Restore();
        const pid_t pid = StartExport();
        const std::int64_t at = kill % 2 == 0 ? anyMoment(random) : aboutTheEnd(random);
        std::this_thread::sleep_for(std::chrono::microseconds(at));
        ::kill(pid, SIGKILL);
        Wait(pid);
        const bool noted = fs::exists("kit/k.xml" + std::string(ExportKit::kNoteSuffix));
        TidyAsTheNextExport();
        const std::map<std::string, std::string> now = Kit("kit");
        if (now == old)
            ++kept;
        else if (now == made)
            ++(noted ? finished : replaced);
        else
            ADD_FAILURE() << "a kill " << at << " us into the export left a mixed kit";
    }
    std::cout << "kits left old " << kept << ", new " << replaced << ", new once finished " << finished << "\n";
}

// "-o link.nc", a link into the machine's shared folder, once became a file
// of its own while the machine kept the old program; a protected program
// read "cannot write out.nc: cannot write ...".
TEST_F(ProgramJobTest, TheProgramGoesWhereALinkLeadsAndARefusalSaysItOnce) {
    fs::create_directory("machine");
    std::ofstream("machine/part.nc") << "old program";
    fs::create_symlink("machine/part.nc", "link.nc");
    testing::internal::CaptureStderr();
    const int made = test::RunCommand({"zarvento", "program", "part.rdp", "-o", "link.nc"}, RunProgramJob);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(made, kExitOk) << err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("link.nc")));
    std::ifstream program("machine/part.nc");
    std::string first;
    std::getline(program, first);
    EXPECT_NE(first, "old program");
    EXPECT_FALSE(first.empty());

    fs::permissions("machine/part.nc", fs::perms::owner_read);
    testing::internal::CaptureStderr();
    EXPECT_EQ(test::RunCommand({"zarvento", "program", "part.rdp", "-o", "link.nc"}, RunProgramJob),
              kExitCommandFailed);
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find("zarvento: cannot write the NC program: \""), std::string::npos) << refused;
    EXPECT_NE(refused.find("machine/part.nc\" is write-protected and is left as it is"), std::string::npos) << refused;
}

// A contour pass after roughing that bridged over a pocket meets the pocket
// whole: the main job says so on a line of its own, naming the operation,
// the place and the depth, and still writes the program with the pass in it.
TEST_F(ProgramJobTest, AFinishingPassMeetingMoreThanOneCutIsReportedAndWritten) {
    std::ofstream("pocket.profile") << "LineSeg( 0,0, 0,-15, 1 );\nLineSeg( 0,-15, -10,-15, 1 );\n"
                                       "LineSeg( -10,-15, -10,-11, 1 );\nLineSeg( -10,-11, -25,-11, 1 );\n"
                                       "LineSeg( -25,-11, -25,-15, 1 );\nLineSeg( -25,-15, -40,-15, 1 );\n"
                                       "LineSeg( -40,-15, -40,0, 1 );\n";
    std::ofstream("pocket.zsc")
        << "lsc \"ЛСК-1\"\nprofile pocket.profile\n"
           "panel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" ISO_Lathe\n ok\nend\ncoordinate-system\n"
           "answer spid ok L=60 D=40 Z=2 positions=4 x0=40 z0=30 tool1=\"Черновой\" model1=roughing_tool.rdp "
           "tool2=\"Чистовой\" model2=roughing_tool.rdp\nplan-data\n"
           "answer turn ok name=\"Черновая\" tool=1 work=2-6 allowance=0.5\ncreate 1\n"
           "answer turn ok name=\"Чистовая\" tool=2 work=2-6\ncreate 2\n";
    testing::internal::CaptureStdout();
    ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", "pocket.rdp", "pocket.zsc"}, RunScript), kExitOk);
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int made = test::RunCommand({"zarvento", "program", "pocket.rdp", "-o", "pocket.nc"}, RunProgramJob);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(made, kExitOk) << err;
    EXPECT_NE(err.find("engagement: operation 2 \"Чистовая\": the finishing pass meets 4.500 mm of stock at Z-"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(", more than the 1.500 mm depth of cut of operation 1 \"Черновая\"\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("engagement: operation 1 \"Черновая\""), std::string::npos) << err;
    ASSERT_TRUE(fs::exists("pocket.nc"));
    std::ifstream written("pocket.nc");
    const std::string program((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(program.find("T0202"), std::string::npos) << "the finishing pass is in the program";
}

class PartImportRunTest : public RunFolderTest {
protected:
    // zarvento run --new part.rdp on the script; its exit code, what it printed.
    int Run(const std::string& script, std::string& out, std::string& err) {
        std::ofstream("run.zsc") << script;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = test::RunCommand({"zarvento", "run", "--new", "--replace", "part.rdp", "run.zsc"}, RunScript);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return code;
    }
};

// A refused import ends the run with exit code 5 (2 stays wrong usage) and
// the reason; the document is not saved.
TEST_F(PartImportRunTest, ARefusedImportEndsTheRunWithItsOwnExitCode) {
    std::ofstream("notes.step") << "no STEP here\n";
    std::string out, err;
    for (const char* line : {"step notes.step", "step missing.step", "step /dev/null"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(std::string(line) + "\n", out, err), kExitImport);
        EXPECT_NE(err.find("run.zsc, line 1: cannot import"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists("part.rdp"));
    }
    EXPECT_EQ(Run("step a.step b c\n", out, err), kExitUsage);
}

// A part lying along X under a system along Z has no face of rotation about
// Z: the section fails, and so does the run that set the system.
TEST_F(PartImportRunTest, ASectionThatFailsFailsTheRun) {
    RevolutionAxis alongX;
    alongX.direction = {1, 0, 0};
    alongX.radial = {0, 1, 0};
    test::SteppedShaft(alongX).WriteStep("shaft.step", "Вал");
    std::string out, err;
    const std::string make = "step shaft.step\npanel lsc\n pick ЛСК-1\n ok\nend\ncoordinate-system\n";
    EXPECT_EQ(Run("lsc ЛСК-1\n" + make, out, err), kExitCommandFailed) << out << err;
    EXPECT_NE(out.find("Деталь не содержит поверхностей вращения, совпадающих с осью Z ЛСК"), std::string::npos) << out;
    EXPECT_NE(out.find("== 1 commands, 1 failed (line 7)"), std::string::npos) << out;
    // The system along the part's axis takes it.
    EXPECT_EQ(Run("lsc ЛСК-1 0 0 0 1 0 0\n" + make, out, err), kExitOk) << out << err;
}

// A unit of a curve that is neither a line nor an arc (a turned spline's)
// is listed by its ends, in diameters, and its surface.
TEST_F(PartImportRunTest, TheSectionListsSplineUnitsByTheirEndsAndSurface) {
    test::TurnedSpline().WriteStep("spline.step", "Веретено");
    std::string out, err;
    ASSERT_EQ(Run("lsc ЛСК-1\nstep spline.step\npanel lsc\n pick ЛСК-1\n ok\nend\ncoordinate-system\n", out, err),
              kExitOk)
        << out << err;
    EXPECT_NE(out.find("\n2: curve Z40 D20 to Z0 D20, NURBS, "), std::string::npos) << out;
    EXPECT_NE(out.find(" chords\n3: line Z0 D20 to Z0 D"), std::string::npos) << out;
}

}  // namespace
}  // namespace zarvento::app
