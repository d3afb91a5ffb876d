// The main job and the simulation judge a plan with one tool: its outline
// from its model, the insert's edges and holder as well as its nose. A
// shaft's finishing contour (after roughing) given the catalog's boring bar
// keeps the nose on the part while the insert, which reaches from the nose
// towards the axis, runs through it: "zarvento program" refuses it naming
// the operation, the insert's edge and the block, and "simulate --check"
// fails on the same plan; the catalog's turning tool on the same contour is
// written and simulated clean. Blades plunge and finish a body behind a
// flange with both their corners off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bundled_catalog.h"
#include "catalogs/tool_model_text.h"
#include "host/program_job.h"
#include "host/script_run.h"
#include "host/simulation_job.h"
#include "host_test_support.h"
#include "platform/processes/module.h"
#include "post/written_program_reader.h"

namespace zarvento::app {
namespace {

namespace fs = std::filesystem;

// A shaft of radius 20 to z = -30 and 25 on to z = -100 in a bar of 54; the
// catalog's turning tool (its tree row 13) at position 1 and its boring bar
// (row 15) at position 2.
constexpr const char* kProfile =
    "LineSeg( 0,0, 0,-20, 1 );\nLineSeg( 0,-20, -30,-20, 1 );\nLineSeg( -30,-20, -30,-25, 1 );\n"
    "LineSeg( -30,-25, -100,-25, 1 );\nLineSeg( -100,-25, -100,0, 1 );\n";
constexpr const char* kMake =
    "lsc \"ЛСК-1\"\nprofile shaft.profile\n"
    "panel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" ISO_Lathe\n ok\nend\ncoordinate-system\n"
    "answer spid ok L=105 D=54 Z=2 positions=2 x0=40 z0=30\nplan-data\n"
    "answer spid ok catalog=1\ndialog catalog\n  select 100 13\n  ok\nend\nplan-data\n"
    "answer spid ok catalog=2\ndialog catalog\n  select 100 15\n  ok\nend\nplan-data\n";

// The simulation's commands run on the host the library is connected to.
class WholeToolCheckTest : public test::HostBindingTest {
protected:
    void SetUp() override {
        HostBindingTest::SetUp();
        const fs::path source = fs::path(test::FixturePath("")) / ".." / "..";
        fs::create_directories(folder.Path() / "POSTPROCESSORS");
        fs::copy_file(source / "POSTPROCESSORS" / "ISO_Lathe.py3", folder.Path() / "POSTPROCESSORS" / "ISO_Lathe.py3");
        test::InstallBundledCatalog(source / "catalog", folder.Path());
        working = std::make_unique<test::WorkingFolder>(folder.Path());
    }
    void TearDown() override {
        working.reset();
        SetModuleDirectory(std::nullopt);
        HostBindingTest::TearDown();
    }

    // The part roughed by the turning tool, 0.5 left, and finished by a
    // contour pass of the tool at the position.
    void MakePlan(const std::string& part, int tool) {
        std::ofstream("shaft.profile") << kProfile;
        std::ofstream("make.zsc") << kMake;
        std::ofstream("plan.zsc") << "answer turn ok name=\"Черновая\" tool=1 work=2-3 allowance=0.5\ncreate 1\n"
                                  << "answer turn ok name=\"Чистовая\" tool=" << tool
                                  << " work=2-3 direction=along feed=0.1 spin=1000\ncreate 2\n";
        testing::internal::CaptureStdout();
        ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", part, "make.zsc"}, RunScript), kExitOk);
        ASSERT_EQ(test::RunCommand({"zarvento", "run", part, "plan.zsc"}, RunScript), kExitOk);
        testing::internal::GetCapturedStdout();
    }

    struct Run {
        int exit = 0;
        std::string out, err;
    };
    Run Program(const std::string& part, const std::string& program) {
        Run r;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        r.exit = test::RunCommand({"zarvento", "program", part, "-o", program}, RunProgramJob);
        r.err = testing::internal::GetCapturedStderr();
        r.out = testing::internal::GetCapturedStdout();
        return r;
    }
    Run SimulationCheck(const std::string& part) {
        Connect();
        Run r;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        r.exit = test::RunCommand({"zarvento", "simulate", part, "--check"}, RunSimulationJob);
        r.err = testing::internal::GetCapturedStderr();
        r.out = testing::internal::GetCapturedStdout();
        return r;
    }

    std::unique_ptr<test::WorkingFolder> working;
};

TEST_F(WholeToolCheckTest, ABoringBarOnAnOutsideContourIsRefusedWhereTheSimulationFails) {
    MakePlan("bar.rdp", 2);
    if (HasFailure()) return;
    const Run program = Program("bar.rdp", "bar.nc");
    EXPECT_EQ(program.exit, kExitCommandFailed) << program.err;
    EXPECT_NE(program.err.find("operation 2 \"Чистовая\": Ошибка:\nТраектория врезается в деталь на "),
              std::string::npos)
        << program.err;
    EXPECT_NE(program.err.find(" мм режущей кромкой: перемещение из Z"), std::string::npos) << program.err;
    EXPECT_NE(program.err.find(" (N"), std::string::npos) << "the block as written: " << program.err;
    EXPECT_NE(program.err.find("no program is written"), std::string::npos) << program.err;
    EXPECT_FALSE(fs::exists("bar.nc"));

    const Run simulation = SimulationCheck("bar.rdp");
    EXPECT_EQ(simulation.exit, kExitCommandFailed) << simulation.out << simulation.err;
    EXPECT_NE(simulation.out.find(" cut into the part"), std::string::npos) << simulation.out << simulation.err;

    // The turning tool on the same contour: both let it pass.
    MakePlan("turning.rdp", 1);
    if (HasFailure()) return;
    const Run turning = Program("turning.rdp", "turning.nc");
    EXPECT_EQ(turning.exit, kExitOk) << turning.err;
    EXPECT_TRUE(fs::exists("turning.nc"));
    const Run clean = SimulationCheck("turning.rdp");
    EXPECT_EQ(clean.exit, kExitOk) << clean.out << clean.err;
    EXPECT_EQ(clean.out.find(" cut into the part"), std::string::npos) << clean.out;
}

// The catalog's centre drills on a bush's face, to depths their cones reach
// past the pilot the hole is drawn with: the drill leaves the hole along its
// own way in, which its plunge cleared, and the program is written and
// simulated clean.
TEST_F(WholeToolCheckTest, ACatalogCentreDrillLeavesTheHoleItDrilled) {
    struct Case {
        int size;
        double depth;
    };
    for (const Case c : {Case{1, 4.0}, Case{2, 6.0}}) {
        SCOPED_TRACE(c.size);
        const std::string part = "centre" + std::to_string(c.size) + ".rdp";
        std::ofstream("shaft.profile") << "LineSeg( 0,-8, 0,-20, 1 );\nLineSeg( 0,-20, -30,-20, 1 );\n"
                                          "LineSeg( -30,-20, -30,-8, 1 );\nLineSeg( -30,-8, 0,-8, 1 );\n";
        std::ofstream("make.zsc") << kMake;
        std::ofstream("centre.zsc") << "answer spid ok positions=3 catalog=3\ndialog catalog\n  select 100 7\n"
                                    << "  select 200 " << c.size << "\n  ok\nend\nplan-data\n"
                                    << "answer turn ok name=\"Центровка\" tool=3 hole=centring depth=" << c.depth
                                    << " feed=0.05 spin=1200\ncreate 4\n";
        testing::internal::CaptureStdout();
        ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", part, "make.zsc"}, RunScript), kExitOk);
        ASSERT_EQ(test::RunCommand({"zarvento", "run", part, "centre.zsc"}, RunScript), kExitOk);
        testing::internal::GetCapturedStdout();
        const Run program = Program(part, "centre.nc");
        EXPECT_EQ(program.exit, kExitOk) << program.err;
        const Run simulation = SimulationCheck(part);
        EXPECT_EQ(simulation.exit, kExitOk) << simulation.out << simulation.err;
    }
}

// A flange 60 across and 12 long at the bar's free end and a body of 40
// behind it: blades plunge the region behind the flange (a multi-pass groove,
// 0.3 left) and finish its back face and the body (a contour pass), the
// catalog's blade 3 wide and the examples' 4 wide, either way along. One
// plunge stands against the flange's face, so that no band is left at its
// foot (the plunges' blades cover the body up to 0.3 off the face); the
// finishing pass runs the body up to where the blade's far corner meets the
// face and climbs it there, and nothing of the blade enters the flange: the
// program is written and simulated clean.
TEST_F(WholeToolCheckTest, BladesPlungeAndFinishTheBodyBehindAFlange) {
    std::ofstream("flange.profile") << "LineSeg( 0,0, 0,-30, 1 );\nLineSeg( 0,-30, -12,-30, 1 );\n"
                                       "LineSeg( -12,-30, -12,-20, 1 );\nLineSeg( -12,-20, -60,-20, 1 );\n"
                                       "LineSeg( -60,-20, -60,0, 1 );\n";
    ToolModelText::Convert(
        (fs::path(test::FixturePath("")) / ".." / ".." / "examples" / "tools" / "grooving_tool.txt").string(),
        "grooving.rdp");
    std::ofstream("make.zsc") << "lsc \"ЛСК-1\"\nprofile flange.profile\n"
                                 "panel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" ISO_Lathe\n ok\nend\n"
                                 "coordinate-system\nanswer spid ok L=100 D=62 Z=1 positions=2 x0=60 z0=40 "
                                 "tool2=\"Резец канавочный\" model2=grooving.rdp\nplan-data\n"
                                 "answer spid ok catalog=1\ndialog catalog\n  select 100 10\n  select 200 1\n  ok\n"
                                 "end\nplan-data\n";
    struct Case {
        int tool;
        double width;
        const char* direction;
    };
    for (const Case c : {Case{1, 3.0, "against"}, Case{1, 3.0, "along"}, Case{2, 4.0, "against"}}) {
        SCOPED_TRACE(testing::Message() << "blade " << c.width << ", " << c.direction);
        const std::string part = "flange" + std::to_string(c.tool) + c.direction + ".rdp";
        std::ofstream("plan.zsc") << "answer turn ok name=\"Врезание\" tool=" << c.tool
                                  << " work=2-4 allowance=0.3 strategy=groove direction=" << c.direction
                                  << " feed=0.05 spin=800\ncreate 1\n"
                                  << "answer turn ok name=\"Чистовая\" tool=" << c.tool
                                  << " work=3-4 direction=" << c.direction << " feed=0.05 spin=800\ncreate 2\n";
        testing::internal::CaptureStdout();
        ASSERT_EQ(test::RunCommand({"zarvento", "run", "--new", part, "make.zsc"}, RunScript), kExitOk);
        ASSERT_EQ(test::RunCommand({"zarvento", "run", part, "plan.zsc"}, RunScript), kExitOk);
        testing::internal::GetCapturedStdout();
        const Run program = Program(part, "flange.nc");
        ASSERT_EQ(program.exit, kExitOk) << program.err;

        std::vector<std::string> lines;
        std::ifstream in("flange.nc");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // The plunges (feed moves towards the axis) of the groove, the
        // blade's tip at its corner towards -Z, and the finishing pass's
        // moves along the body (radius 20).
        std::vector<std::pair<double, double>> plunges;  // Z and the radius reached
        double bodyEnd = -1e9;
        for (const WrittenMove& m : ReadWrittenProgram(lines, WrittenProgramFormat{})) {
            if (m.g != 1) continue;
            if (std::fabs(m.z1 - m.z2) < 1e-9 && m.x2 > m.x1 + 1e-9) plunges.push_back({m.z1, -m.x2});
            if (std::fabs(m.x1 + 20.0) < 1e-6 && std::fabs(m.x2 + 20.0) < 1e-6)
                bodyEnd = std::max(bodyEnd, std::max(m.z1, m.z2));
        }
        // Down to the body's allowance, side by side up to the face's.
        std::vector<double> deep;
        for (const auto& [z, radius] : plunges)
            if (std::fabs(radius - 20.3) < 1e-6) deep.push_back(z);
        ASSERT_FALSE(deep.empty()) << program.out;
        std::sort(deep.begin(), deep.end());
        for (std::size_t k = 1; k < deep.size(); ++k) EXPECT_LE(deep[k] - deep[k - 1], c.width + 1e-6) << deep[k];
        EXPECT_NEAR(deep.back() + c.width, -12.3, 1e-3);
        EXPECT_NEAR(bodyEnd + c.width, -12.0, 1e-3);

        const Run simulation = SimulationCheck(part);
        EXPECT_EQ(simulation.exit, kExitOk) << simulation.out << simulation.err;
    }
}

// The turning tool's model gone from the catalog: the nose alone is judged,
// and the program says which file it misses, once, as the simulation does.
TEST_F(WholeToolCheckTest, AToolWhoseModelIsGoneIsJudgedByItsNoseAndTheFileIsNamed) {
    MakePlan("gone.rdp", 1);
    if (HasFailure()) return;
    const fs::path model = folder.Path() / "TOOLS" / "Токарные" / "Проходные" / "Резец проходной SSBCR.rdp";
    ASSERT_TRUE(fs::remove(model));
    const Run program = Program("gone.rdp", "gone.nc");
    EXPECT_EQ(program.exit, kExitOk) << program.err;
    const std::string said = "Не найден файл\n" + model.string();
    const std::size_t at = program.err.find(said);
    EXPECT_NE(at, std::string::npos) << program.err;
    EXPECT_EQ(program.err.find(said, at + 1), std::string::npos) << "said once: " << program.err;
}

}  // namespace
}  // namespace zarvento::app
