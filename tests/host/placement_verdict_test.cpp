// One part, one program: a turned body lying along the model's X, Y or Z
// axis or along a skew one, its coordinate system set up on that axis, gets
// the same section, the same NC program byte for byte and the same verdict
// from the main job and from the simulation's check. The bodies are random
// shafts whose shoulders have cones, torus fillets and B-spline transitions
// (faces the section takes as chains of lines and arcs), made and written as
// STEP by the host's modelling in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/tool_model_text.h"
#include "host/program_job.h"
#include "host/script_run.h"
#include "host/simulation_job.h"
#include "host_test_support.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "platform/part_shape.h"
#include "platform/processes/module.h"
#include "test_support.h"

namespace zarvento::app {
namespace {

namespace fs = std::filesystem;

// A random shaft's meridian (z along the axis from the chuck's end at 0 to
// the free end at `length`, r the radius), its steps rising towards the
// chuck: a chamfer or a round at the free end, then each shoulder a plain
// face, a cone, a face with a torus fillet at its foot or a B-spline run.
struct Shaft {
    std::vector<MeridianPiece> meridian;
    double length = 0.0;
    double radius = 0.0;  // the largest
};

Shaft RandomShaft(std::mt19937& random) {
    // Sizes on a half-millimetre grid: no figure of the program lies on a
    // rounding boundary of its three decimals.
    const auto half = [&](int lo, int hi) { return 0.5 * std::uniform_int_distribution<int>(2 * lo, 2 * hi)(random); };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Shaft s;
    const int steps = 2 + pick(3);
    std::vector<double> radii{half(5, 9)};
    for (int k = 1; k < steps; ++k) radii.push_back(radii.back() + half(2, 5));
    std::vector<double> lengths;
    for (int k = 0; k < steps; ++k) lengths.push_back(half(12, 20));
    for (const double l : lengths) s.length += l;
    s.radius = radii.back();
    const double sq = std::sqrt(0.5);
    std::vector<MeridianPiece>& m = s.meridian;
    double z = s.length;
    // The free end: its face, then a chamfer or a round.
    const double c = half(1, 2);
    m.push_back(MeridianPiece::Segment(z, 0, z, radii[0] - c));
    if (pick(2) == 0)
        m.push_back(MeridianPiece::Segment(z, radii[0] - c, z - c, radii[0]));
    else
        m.push_back(MeridianPiece::Arc(z, radii[0] - c, z - c + c * sq, radii[0] - c + c * sq, z - c, radii[0]));
    double at = z - c;
    for (int k = 0; k + 1 < steps; ++k) {
        z -= lengths[static_cast<std::size_t>(k)];
        const double r = radii[static_cast<std::size_t>(k)], next = radii[static_cast<std::size_t>(k) + 1];
        switch (pick(4)) {
            case 0:  // a plain shoulder
                m.push_back(MeridianPiece::Segment(at, r, z, r));
                m.push_back(MeridianPiece::Segment(z, r, z, next));
                at = z;
                break;
            case 1: {  // a cone
                const double w = half(2, 5);
                m.push_back(MeridianPiece::Segment(at, r, z + w, r));
                m.push_back(MeridianPiece::Segment(z + w, r, z, next));
                at = z;
                break;
            }
            case 2: {  // a torus fillet at the shoulder's foot
                const double f = 0.5 * std::uniform_int_distribution<int>(2, 3)(random);
                m.push_back(MeridianPiece::Segment(at, r, z + f, r));
                m.push_back(MeridianPiece::Arc(z + f, r, z + f - f * sq, r + f - f * sq, z, r + f));
                m.push_back(MeridianPiece::Segment(z, r + f, z, next));
                at = z;
                break;
            }
            default: {  // a B-spline run from one diameter to the next
                const double w = half(4, 8);
                m.push_back(MeridianPiece::Segment(at, r, z + w, r));
                m.push_back(MeridianPiece::Spline({{z + w, r}, {z + 2 * w / 3, r}, {z + w / 3, next}, {z, next}}));
                at = z;
                break;
            }
        }
    }
    m.push_back(MeridianPiece::Segment(at, radii.back(), 0, radii.back()));
    m.push_back(MeridianPiece::Segment(0, radii.back(), 0, 0));
    return s;
}

// Where a body lies: its axis's origin (the chuck's end) and direction.
struct Placement {
    const char* name;
    Point3 origin, direction, radial;
};

Point3 Unit(Point3 v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

// A unit vector square to `d`.
Point3 Square(Point3 d) {
    const Point3 a = std::fabs(d[2]) < 0.9 ? Point3{0, 0, 1} : Point3{1, 0, 0};
    return Unit({d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]});
}

std::vector<Placement> Placements() {
    std::vector<Placement> out{{"Z", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                               {"X", {12.5, -3, 7}, {1, 0, 0}, {0, 1, 0}},
                               {"-Y", {-4, 30, 2.5}, {0, -1, 0}, {0, 0, 1}}};
    for (const Point3 d : {Unit({-0.53, 0.257, 0.8081}), Unit({0.3, -0.6, -0.74})})
        out.push_back({"skew", {4.769739, 18.653126, 25.657698}, d, Square(d)});
    return out;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PlacementVerdictTest : public test::HostBindingTest {
protected:
    void SetUp() override {
        HostBindingTest::SetUp();
        working = std::make_unique<test::WorkingFolder>(folder.Path());
        for (const char* dir : {"POSTPROCESSORS", "EXPORT", "TOOLS", "DEVICES"})
            fs::copy(test::kProgramDir / dir, dir, fs::copy_options::recursive);
        const fs::path examples = fs::path(test::FixturePath("")) / ".." / ".." / "examples" / "tools";
        for (const char* tool : {"roughing_tool", "finishing_tool"})
            ToolModelText::Convert((examples / (std::string(tool) + ".txt")).string(), std::string(tool) + ".rdp");
    }
    void TearDown() override {
        working.reset();
        SetModuleDirectory(std::nullopt);
        HostBindingTest::TearDown();
    }

    using Run = test::CommandRun;
    // A command of the program, the path tamper set again for it (the
    // command's end puts it back).
    Run Command(std::vector<std::string> args, int (*command)(int, char**)) {
        SetPathTamper(tamper);
        Run r = test::RunCapturedCommand(std::move(args), command);
        SetPathTamper(nullptr);
        return r;
    }

    // The simulation's check of the document, run on the host the library
    // is connected to.
    Run Simulate(const std::string& part) {
        Connect();
        return Command({"zarvento", "simulate", part, "--check"}, RunSimulationJob);
    }

    // The shaft placed, set up on its axis (its origin at the free end) in a
    // bar, planned with a roughing and a finishing contour over its outside.
    // The section the run printed is kept in `section`.
    Run Plan(const Shaft& shaft, const Placement& p, const std::string& part) {
        RevolutionAxis axis;
        axis.origin = p.origin;
        axis.direction = p.direction;
        axis.radial = p.radial;
        PartShape::Revolve(shaft.meridian, axis).WriteStep("part.step", "Вал");
        char lsc[256];
        const Point3& o = p.origin;
        const Point3& d = p.direction;
        const double l = shaft.length;
        std::snprintf(lsc, sizeof lsc, "lsc ЛСК-1 %.17g %.17g %.17g %.17g %.17g %.17g", o[0] + l * d[0],
                      o[1] + l * d[1], o[2] + l * d[2], d[0], d[1], d[2]);
        std::ostringstream make;
        make << "step part.step\n"
             << lsc << "\npart name=\"Вал\"\n"
             << "panel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" ISO_Lathe\n ok\nend\n"
             << "coordinate-system\n"
             << "answer spid ok L=" << l + 5 << " D=" << 2 * shaft.radius + 4
             << " Z=2 positions=4 x0=" << 2 * shaft.radius + 30
             << " z0=30 tool1=\"Черновой\" model1=roughing_tool.rdp tool2=\"Чистовой\" "
             << "model2=finishing_tool.rdp\nplan-data\nsynchronize\n";
        std::ofstream("make.zsc") << make.str();
        Run made = Command({"zarvento", "run", "--new", "--replace", part, "make.zsc"}, RunScript);
        if (made.exit != kExitOk) return made;
        section = SectionOf(made.out);
        // The outside: from the unit after the face to the one before the back face.
        const int last = UnitCount(made.out) - 2;
        std::ostringstream plan;
        plan << "answer turn ok name=\"Черновая\" tool=1 work=2-" << last
             << " allowance=0.5 feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 1\n"
             << "answer turn ok name=\"Чистовая\" tool=2 work=2-" << last
             << " direction=along feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 2\n";
        std::ofstream("plan.zsc") << plan.str();
        return Command({"zarvento", "run", part, "plan.zsc"}, RunScript);
    }

    // The "== section" lines of a run's output, each figure to 1e-6.
    static std::string SectionOf(const std::string& out) { return test::RoundedSection(out); }
    static int UnitCount(const std::string& out) {
        int count = 0;
        std::istringstream lines(SectionOf(out));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') ++count;
        return count;
    }

    std::unique_ptr<test::WorkingFolder> working;
    std::string section;
    PathTamper tamper = nullptr;
};

// The units a notice of the operation names (its "звено N" and "звенья A-B").
std::vector<int> NoticeUnits(const std::string& err, const std::string& operation) {
    std::vector<int> units;
    const std::string marker = "notice: " + operation + ": ";
    for (std::size_t at = err.find(marker); at != std::string::npos; at = err.find(marker, at + 1)) {
        const std::string line = err.substr(at, err.find('\n', at) - at);
        for (std::size_t u = line.find("звен"); u != std::string::npos; u = line.find("звен", u + 1)) {
            const std::size_t digits = line.find_first_of("0123456789", u);
            char* end = nullptr;
            const long first = std::strtol(line.c_str() + digits, &end, 10);
            long last = first;
            if (*end == '-') last = std::strtol(end + 1, nullptr, 10);
            for (long k = first; k <= last; ++k) units.push_back(static_cast<int>(k));
        }
    }
    return units;
}

// The simulation check's leftovers in an operation's working contour that
// no notice of that operation names, a line each. The simulation removes
// the tool's sweep to its accuracy (0.01 mm, its arcs as chords), and the
// notice tells what is left beyond that accuracy: a leftover within twice
// it may be the simulation's own.
constexpr double kSimulationResolution = 0.021;
std::string UntoldLeftovers(const std::string& checked, const std::string& err) {
    std::string untold;
    std::istringstream lines(checked);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t owner = line.find(" left in the working contour of ");
        if (line.rfind("part unit ", 0) != 0 || owner == std::string::npos) continue;
        const int unit = std::atoi(line.c_str() + std::string("part unit ").size());
        if (std::strtod(line.c_str() + line.find(": ") + 2, nullptr) < kSimulationResolution) continue;
        const std::string operation = line.substr(owner + std::string(" left in the working contour of ").size());
        const std::vector<int> named = NoticeUnits(err, operation);
        if (std::find(named.begin(), named.end(), unit) == named.end()) untold += line + "\n";
    }
    return untold;
}

// What a placement gave: the section, the program's exit and text (or its
// messages), the simulation check's exit and its lines.
struct Verdict {
    std::string section;
    int program = 0;
    std::string text;
    int check = 0;
    std::string checked;
};

TEST_F(PlacementVerdictTest, AShaftAlongAnyAxisGetsOneProgramAndOneVerdict) {
    std::mt19937 random(20261214);
    const std::vector<Placement> placements = Placements();
    for (int n = 0; n < 16; ++n) {
        const Shaft shaft = RandomShaft(random);
        SCOPED_TRACE("shaft " + std::to_string(n));
        std::vector<Verdict> verdicts;
        for (std::size_t k = 0; k < placements.size(); ++k) {
            const Placement& p = placements[k];
            SCOPED_TRACE(std::string("placement ") + p.name + " " + std::to_string(k));
            // One document's name: the program's first line is its name.
            const std::string part = "part.rdp";
            const Run planned = Plan(shaft, p, part);
            ASSERT_EQ(planned.exit, kExitOk) << planned.out << planned.err;
            Verdict v;
            v.section = section;
            const std::string nc = "part.nc";
            fs::remove(nc);
            const Run program = Command({"zarvento", "program", part, "-o", nc}, RunProgramJob);
            v.program = program.exit;
            v.text = program.exit == kExitOk ? ReadAll(nc) : program.err;
            const Run check = Simulate(part);
            v.check = check.exit;
            v.checked = check.out;
            if (!verdicts.empty()) {
                const Verdict& z = verdicts.front();
                EXPECT_EQ(v.section, z.section);
                EXPECT_EQ(v.program, z.program) << v.text << "\nalong Z:\n" << z.text;
                EXPECT_EQ(v.text, z.text);
                EXPECT_EQ(v.check, z.check) << v.checked << "\nalong Z:\n" << z.checked;
            }
            // The main job and the simulation agree: a program written is
            // simulated without a cut into the part.
            if (v.program == kExitOk) {
                EXPECT_EQ(v.checked.find("cut into the part"), std::string::npos) << v.checked;
                // Material left on the part is told: by a notice of the
                // operation whose working contour holds the unit.
                EXPECT_EQ(UntoldLeftovers(v.checked, program.err), "") << program.err << "\n" << v.checked;
            }
            verdicts.push_back(std::move(v));
        }
        EXPECT_EQ(verdicts.front().program, kExitOk) << verdicts.front().text;
    }
}

// How far the finishing pass's longest move along Z is pushed into the part.
double pushedBy = 0.0;

void PushLongestFinishingMove(CTurn& op) {
    if (op.kind != kTurnKONTUR) return;
    CCadreISO* longest = nullptr;
    double length = 0.0;
    for (const auto& frame : op.Frames()) {
        if (frame->rapid) continue;
        StepArray<CUnit*> units(4);
        frame->AddPathUnits(units);
        for (std::uint32_t u = 0; u < units.Count(); ++u) {
            const CUnit& unit = *units[u];
            if (unit.Kind != kUnitLine || std::fabs(unit.StartPoint.x - unit.EndPoint.x) > 1e-9) continue;
            if (const double l = std::fabs(unit.EndPoint.z - unit.StartPoint.z); l > length) {
                length = l;
                longest = frame.get();
            }
        }
    }
    if (longest) longest->Move(pushedBy, 0.0, 0.0);
}

// The deepest figure the text gives before `after` ("0.650 mm cut into the
// part") or after `before` ("врезается в деталь на 0.641").
double DeepestBefore(const std::string& text, const std::string& after) {
    double deepest = 0.0;
    for (std::size_t at = text.find(after); at != std::string::npos; at = text.find(after, at + 1)) {
        const std::size_t start = text.find_last_of(' ', at - 1);
        deepest = std::max(deepest, std::strtod(text.c_str() + start + 1, nullptr));
    }
    return deepest;
}
double DeepestAfter(const std::string& text, const std::string& before) {
    double deepest = 0.0;
    for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1))
        deepest = std::max(deepest, std::strtod(text.c_str() + at + before.size(), nullptr));
    return deepest;
}

// One move of a finishing pass pushed into the part: the main job refuses
// it for as deep a cut as the simulation's check finds in the part, to the
// simulation's accuracy, whatever the part's shape there.
TEST_F(PlacementVerdictTest, TheCheckAndTheSimulationTellOneDepth) {
    std::mt19937 random(1214);
    const Placement along = Placements().front();
    for (int n = 0; n < 12; ++n) {
        const Shaft shaft = RandomShaft(random);
        pushedBy = 0.05 + 0.05 * static_cast<double>(random() % 16);
        SCOPED_TRACE("shaft " + std::to_string(n) + ", pushed in by " + std::to_string(pushedBy));
        ASSERT_EQ(Plan(shaft, along, "part.rdp").exit, kExitOk);
        tamper = PushLongestFinishingMove;
        const Run program = Command({"zarvento", "program", "part.rdp", "-o", "part.nc"}, RunProgramJob);
        const Run check = Simulate("part.rdp");
        tamper = nullptr;
        ASSERT_NE(program.exit, kExitOk);
        const double refused = DeepestAfter(program.err, "врезается в деталь на ");
        const double cut = DeepestBefore(check.out, " mm cut into the part");
        EXPECT_NE(check.exit, kExitOk) << check.out;
        EXPECT_NEAR(refused, cut, 0.011) << program.err << "\n" << check.out << check.err;
        EXPECT_NEAR(refused, pushedBy, 0.011) << program.err;
    }
}

// A flanged bush: a flange of 60 by 12 at the free end, a body of 40
// behind it, roughed and finished over its face, the flange, the flange's
// back face and the body. The roughing runs along the flange and leaves the
// body; the finishing cannot climb the back face, which faces the chuck.
// The run and the program go through, and each operation says what it
// leaves, on which units and what would take it; the simulation's check
// names the operation each leftover belongs to.
TEST_F(PlacementVerdictTest, AFlangedBushIsWrittenWithNoticesOfWhatIsLeft) {
    std::ofstream("bush.profile") << "LineSeg( 0,0, 0,-30, 1 );\nLineSeg( 0,-30, -12,-30, 1 );\n"
                                     "LineSeg( -12,-30, -12,-20, 1 );\nLineSeg( -12,-20, -60,-20, 1 );\n"
                                     "LineSeg( -60,-20, -60,0, 1 );\nLineSeg( -60,0, 0,0, 1 );\n";
    std::ofstream("make.zsc")
        << "lsc \"ЛСК-1\"\nprofile bush.profile\npanel lsc\n pick ЛСК-1\n set \"Система ЧПУ (постпроцессор)\" "
           "ISO_Lathe\n ok\nend\ncoordinate-system\nanswer spid ok L=65 D=64 Z=2 positions=4 x0=80 z0=40 "
           "tool1=\"Черновой\" model1=roughing_tool.rdp tool2=\"Чистовой\" model2=finishing_tool.rdp\nplan-data\n";
    std::ofstream("plan.zsc")
        << "answer turn ok name=\"Черновая\" tool=1 work=1-4 allowance=0.5 feed=TOOL.FEED1 spin=TOOL.SPIN\ncreate 1\n"
           "answer turn ok name=\"Чистовая\" tool=2 work=1-4 direction=along feed=TOOL.FEED1 spin=TOOL.SPIN\n"
           "create 2\n";
    ASSERT_EQ(Command({"zarvento", "run", "--new", "--replace", "bush.rdp", "make.zsc"}, RunScript).exit, kExitOk);
    const Run run = Command({"zarvento", "run", "bush.rdp", "plan.zsc"}, RunScript);
    EXPECT_EQ(run.exit, kExitOk) << run.out << run.err;
    EXPECT_NE(run.out.find("\"Чистовая\" notice: Обработка оставляет материал на рабочем контуре: звенья 3-4"),
              std::string::npos)
        << run.out;
    const Run program = Command({"zarvento", "program", "bush.rdp", "-o", "bush.nc"}, RunProgramJob);
    ASSERT_EQ(program.exit, kExitOk) << program.err;
    EXPECT_TRUE(fs::exists("bush.nc"));
    for (const char* operation : {"operation 1 \"Черновая\"", "operation 2 \"Чистовая\""}) {
        const std::vector<int> units = NoticeUnits(program.err, operation);
        EXPECT_NE(std::find(units.begin(), units.end(), 4), units.end()) << operation << "\n" << program.err;
    }
    // The roughing leaves the body whole: 10 mm over its allowance.
    EXPECT_NE(program.err.find("звенья 3-4 - до 10.000 мм"), std::string::npos) << program.err;
    EXPECT_NE(program.err.find("со второго установа"), std::string::npos) << program.err;
    const Run check = Simulate("bush.rdp");
    EXPECT_NE(check.out.find("part unit 3: "), std::string::npos) << check.out;
    EXPECT_EQ(UntoldLeftovers(check.out, program.err), "") << program.err << "\n" << check.out;
}

}  // namespace
}  // namespace zarvento::app
