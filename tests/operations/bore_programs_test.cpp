// Bores through the whole chain, as a user makes them: the part turned from
// its profile, the working contour picked on its section and closed onto the
// stock by the contour builder, roughed in every strategy and finished by a
// contour pass, under both bundled post-processors. Through bores end at the
// part's back face while the bar goes on behind it into the chuck; blind
// bores step down to the bar's hole. The paths keep their passes up to the
// back face and its overrun, their ends off the bore's walls, and the offset
// of a bore's small fillets in one piece.
#include <gtest/gtest.h>
#include <functional>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogs/tool_model_text.h"
#include "geometry/arc_unit.h"
#include "operations/headless_turn_panels.h"
#include "operations/turn.h"
#include "operations/turn_mnogo_prohod.h"
#include "operations/written_program_check.h"
#include "path_checks.h"
#include "plan/command_script.h"
#include "plan/plan.h"
#include "plan/plan_panels.h"
#include "plan/spid.h"
#include "plan_host_test.h"
#include "platform/core/host_folder.h"
#include "platform/core/text_file.h"
#include "platform/documents/host_application.h"
#include "platform/processes/module.h"
#include "program_checks.h"
#include "random_profiles.h"
#include "refusal_checks.h"
#include "test_support.h"

namespace zarvento::test {
namespace {

namespace fs = std::filesystem;

// A boring bar's model: a plate 6 by 3 with its round back away from the
// nose, which lies towards the axis; its corner radius and feed are filled
// in.
std::string BoringBar(const char* radius, const char* feed) {
    return std::string("zarvento-tool-model 1\nvariable TYPE_ 12 \"Тип инструмента%\"\nvariable r ") + radius +
           " \"Радиус при вершине\"\nvariable nP 2 \"Положение вершины%\"\nvariable L 6 \"Длина пластины\"\n"
           "variable W 3 \"Ширина пластины\"\nvariable FEED1 " +
           feed +
           " \"Подача, мм/об\"\nvariable SPIN 900 \"Частота вращения, об/мин\"\n"
           "variable VCUT 160 \"Скорость резания, м/мин\"\nsketch Contour\nline 0 0 -L 0\narc -L W/2 W/2 -L 0 -L W -1\n"
           "line -L W 0 0\narc 0 -10000 10000 0 0 0 0 1\nend\n";
}

// An inside bar's model: a solid shank `width` across from its point's
// side to its back, 60 long, with a nose of 0.4.
std::string SolidBar(const std::string& width) {
    return "zarvento-tool-model 1\nvariable TYPE_ 12 \"Тип инструмента%\"\nvariable isInter 1 \"Внутренний "
           "резец%\"\nvariable r 0.4 \"Радиус при вершине\"\nvariable nP 2 \"Положение вершины%\"\n"
           "variable FEED1 0.12 \"Подача, мм/об\"\nvariable SPIN 900 \"Частота вращения, об/мин\"\n"
           "variable W " +
           width +
           " \"Ширина\"\nsketch Contour\nline 0 -r -W -r+0.6\nline -W -r+0.6 -W 60\nline -W 60 -1 60\n"
           "line -1 60 -1 4\nline -1 4 r 0\narc 0 0 r r 0 0 -r -1\nend\n";
}

// A bushing's section: a bore of radius `bore` through a part `length`
// long, 17 in radius outside with a chamfer of 1 at the front.
std::string Bushing(const std::string& bore, const std::string& length) {
    return "LineSeg( -" + length + ",-" + bore + ", 0,-" + bore + ", 1 );\nLineSeg( 0,-" + bore +
           ", 0,-16, 1 );\nLineSeg( 0,-16, -1,-17, 1 );\nLineSeg( -1,-17, -" + length + ",-17, 1 );\nLineSeg( -" +
           length + ",-17, -" + length + ",-" + bore + ", 1 );\n";
}

// A twist drill's model of the diameter, its tip 118 degrees.
std::string TwistDrill(double diameter) {
    const std::string d = FormatDouble(diameter);
    const std::string cone = FormatDouble(diameter / 2.0 / std::tan(59.0 * PI / 180.0));
    return "zarvento-tool-model 1\nvariable TYPE_ 21 \"Тип инструмента%\"\nvariable D " + d +
           " \"Диаметр сверла\"\nvariable __D 0 \"Диаметр сверла%\" = D\nvariable fi 59 \"Половина угла при "
           "вершине\"\nvariable nP 7 \"Положение вершины%\"\nvariable L 90 \"Длина рабочей части\"\n"
           "variable FEED1 0.12 \"Подача, мм/об\"\nvariable SPIN 400 \"Частота вращения, об/мин\"\n"
           "variable R 0 \"Радиус%\" = __D/2\nvariable nR 0 \"Минус радиус%\" = -__D/2\nvariable h " +
           cone +
           " \"Длина конуса%\"\nsketch Contour\nline 0 0 R h\nline R h R L\nline R L nR L\n"
           "line nR L nR h\nline nR h 0 0\nend\n";
}

// The refusals no sane bore may get: the offset of its wall in pieces, and a
// feed move (a pass, a lead) whose nose runs into the part.
constexpr const char* kSplitOffset = "Эквидистанта рабочего контура распадается на части";
constexpr const char* kFeedIntoThePart = "Траектория врезается в деталь";

// Whether a refusal is the nose's: a feed move into the part, and not by
// what else of the tool's outline reaches in (its edges or holder, which
// the paths do not yet steer by in every bore; those are counted).
bool NoseIntoThePart(const std::string& refusal) {
    if (refusal.find(kFeedIntoThePart) == std::string::npos) return false;
    for (const char* other : {"режущей кромкой", "державкой", "частью инструмента"})
        if (refusal.find(other) != std::string::npos) return false;
    return true;
}

// A refusal's kind: its first line after the heading, without the figures
// and places ("Траектория врезается в деталь на 0.740 мм режущей кромкой:
// ..." is "Траектория врезается в деталь режущей кромкой").
std::string Kind(const std::string& message) {
    std::string kind = message.substr(message.find('\n') == std::string::npos ? 0 : message.find('\n') + 1);
    for (const char* cut : {"\n", ": ", " в точке "}) kind = kind.substr(0, kind.find(cut));
    if (const std::size_t on = kind.find(" на "); on != std::string::npos) {
        const std::size_t mm = kind.find(" мм", on);
        kind.erase(on, mm == std::string::npos ? std::string::npos : mm + 5 - on);
    }
    return kind;
}

// The part of a bore in a bar of 50 bored to 12, from z = 2 back to z = -50;
// the bar goes on to z = -58, where the chuck holds it.
constexpr double kBackZ = -50.0;
constexpr const char* kBar = "L=60 D=50 d=12 Z=2";

// A blind bore of 16, 16 deep, from a bar's hole of 12 up to the part's
// front face at z = 0.
constexpr const char* kBlindBore16 =
    "LineSeg( -16,-6, -16,-8, 1 );\nLineSeg( -16,-8, 0,-8, 1 );\nLineSeg( 0,-8, 0,-16, 1 );\n"
    "LineSeg( 0,-16, -1,-17, 1 );\nLineSeg( -1,-17, -26,-17, 1 );\nLineSeg( -26,-17, -26,-6, 1 );\n"
    "LineSeg( -26,-6, -16,-6, 1 );\n";

struct BorePart {
    std::string section;  // the part's closed section in the units' script form
    bool through = false;
};

// A bore of the random features the operation suites use, from the part's
// back face (through) or from a bottom that steps down to the bar's hole
// (blind) towards the face at z = 2; the part's outside is the bar's.
BorePart RandomBorePart(std::mt19937& random, bool through) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    const std::string rim = "LineSeg( 2,-25, " + FormatDouble(kBackZ) + ",-25, 1 );\n";
    BorePart part;
    part.through = through;
    if (through) {
        ProfileWriter w{"", kBackZ, -11.0 - 5.0 * unit(random)};
        const std::string back =
            "LineSeg( " + FormatDouble(kBackZ) + ",-25, " + FormatDouble(kBackZ) + "," + FormatDouble(w.x) + ", 1 );\n";
        AddRandomBoreFeatures(w, random, 1 + static_cast<int>(random() % 6));
        part.section = back + FinishBoreMouth(w, random, "").inBar + rim;
        return part;
    }
    const double bottom = -between(15.0, 40.0);
    ProfileWriter w{"", bottom, -between(11.0, 16.0)};
    const std::string fromHole =
        "LineSeg( " + FormatDouble(bottom) + ",-6, " + FormatDouble(bottom) + "," + FormatDouble(w.x) + ", 1 );\n";
    AddRandomBoreFeatures(w, random, 1 + static_cast<int>(random() % 6));
    const std::string back = "LineSeg( " + FormatDouble(kBackZ) + ",-25, " + FormatDouble(kBackZ) +
                             ",-6, 1 );\nLineSeg( " + FormatDouble(kBackZ) + ",-6, " + FormatDouble(bottom) +
                             ",-6, 1 );\n";
    part.section = FinishBoreMouth(w, random, fromHole).inBar + rim + back;
    return part;
}

class BoreProgramsTest : public PlanHostTest {
protected:
    void SetUp() override {
        PlanHostTest::SetUp();
        InstallPostProcessors({"ISO_Lathe.py3", "ISO_Python.py3"});
        for (const auto& [name, radius, feed] :
             {std::tuple{"roughing", "0.8", "0.25"}, std::tuple{"finishing", "0.2", "0.1"}}) {
            const fs::path text = folder.Path() / (std::string(name) + ".txt");
            std::ofstream(text) << BoringBar(radius, feed);
            ToolModelText::Convert(text.string(), (folder.Path() / (std::string(name) + ".rdp")).string());
        }
        for (const int diameter : {22, 24}) {
            const fs::path text = folder.Path() / ("drill" + std::to_string(diameter) + ".txt");
            std::ofstream(text) << TwistDrill(diameter);
            ToolModelText::Convert(text.string(),
                                   (folder.Path() / ("drill" + std::to_string(diameter) + ".rdp")).string());
        }
        // The bundled catalog's boring bar with a square insert, its nose
        // ground to 0.2, and the cutting data its model lacks.
        FileReadResult bar = ReadTextFile(fs::path(FixturePath("")) / ".." / ".." / "catalog" / "TOOLS" / "Токарные" /
                                              "Расточные" / "Резец расточной.txt",
                                          TextEncoding::Utf8);
        ASSERT_TRUE(bar.ok);
        const std::string nose = "variable r 0.4 ", data =
                                                        "variable FEED1 0.1 \"Подача, мм/об\"\n"
                                                        "variable SPIN 900 \"Частота вращения, об/мин\"\n";
        ASSERT_NE(bar.text.find(nose), std::string::npos);
        bar.text.replace(bar.text.find(nose), nose.size(), "variable r 0.2 ");
        bar.text.insert(bar.text.find("variable "), data);
        std::ofstream(folder.Path() / "square.txt") << bar.text;
        ToolModelText::Convert((folder.Path() / "square.txt").string(), (folder.Path() / "square.rdp").string());
        // The same bar with the nose it comes with, 0.4.
        bar.text.replace(bar.text.find("variable r 0.2 "), nose.size(), nose);
        std::ofstream(folder.Path() / "catalog.txt") << bar.text;
        ToolModelText::Convert((folder.Path() / "catalog.txt").string(), (folder.Path() / "catalog.rdp").string());
        ToolModelText::Convert(FixturePath("tools/turning_tool.txt"), (folder.Path() / "turning.rdp").string());
    }
    void TearDown() override {
        TellOpenFaults(openFaults);
        PlanHostTest::TearDown();
    }

    // The refusals a bore's contour pass still makes past a place its tool
    // could touch: told, not failed.
    std::vector<std::string> openFaults;

    // A new part document of the section with its coordinate system under
    // the post-processor, the bar and the two boring bars; the units of its
    // section that make the bore's wall as the operations' `work` field
    // takes them, empty when the script failed. `drill` names a drill's
    // model for the third position.
    std::string MakePart(const std::string& section, const std::string& post, const std::string& bar = kBar,
                         const char* finishing = "finishing.rdp", const std::string& drill = "",
                         const std::string& fourth = "") {
        std::ofstream(folder.Path() / "part.profile") << section;
        doc = app->Documents().Add(DocumentType::Part);
        CommandScript runner(folder.Path());
        runner.Run("lsc \"ЛСК-1\"\nprofile part.profile\nanswer lsc ok lsc=\"ЛСК-1\" post=" + post +
                   "\ncoordinate-system\nanswer spid ok " + bar +
                   " positions=4 x0=60 z0=40 tool1=Черновой model1=" + (folder.Path() / "roughing.rdp").string() +
                   " tool2=Чистовой model2=" + (folder.Path() / finishing).string() +
                   (drill.empty() ? "" : " tool3=Сверло model3=" + (folder.Path() / drill).string()) +
                   (fourth.empty() ? "" : " tool4=Канавочный model4=" + (folder.Path() / fourth).string()) +
                   "\nplan-data\n");
        const Contour* part = GetSPID()->GetDetailContour();
        if (runner.CommandsFailed() != 0 || !part) return "";
        // The wall: neither the bar's outside, nor the faces out to it, nor the hole.
        int first = -1, last = -1;
        const BoundBox box = part->GetBoundBox();
        for (int i = 0; i < part->Count(); ++i) {
            const CUnit& u = *part->GetUnit(i);
            const bool outside =
                std::fabs(u.StartPoint.x - box.xmin) < 1e-6 || std::fabs(u.EndPoint.x - box.xmin) < 1e-6;
            const bool hole = std::fabs(u.StartPoint.x + 6.0) < 1e-6 && std::fabs(u.EndPoint.x + 6.0) < 1e-6;
            if (outside || hole) continue;
            if (first < 0) first = i;
            if (last >= 0 && i != last + 1) return "";
            last = i;
        }
        return first < 0 ? "" : "work=" + std::to_string(first) + "-" + std::to_string(last);
    }

    // A solid inside bar's model (SolidBar) saved as `name`.rdp, whose file
    // name it gives back for a part's fourth position.
    std::string SolidBarModel(const std::string& name, const std::string& shank) {
        std::ofstream(folder.Path() / (name + ".txt")) << SolidBar(shank);
        ToolModelText::Convert((folder.Path() / (name + ".txt")).string(), (folder.Path() / (name + ".rdp")).string());
        return name + ".rdp";
    }

    // The blind bore of 16 in a bar flush with its front face, a solid
    // inside bar of the shank (saved as `name` and the shank) in the fourth
    // position; its working contour's front face, wall and bottom are the
    // part's units 1 to 3.
    void MakeBlindBore(const std::string& name, const std::string& shank) {
        const std::string model = SolidBarModel(name + shank, shank);
        ASSERT_EQ(MakePart(kBlindBore16, "ISO_Lathe", "L=30 D=38 d=12 Z=0", "finishing.rdp", "", model), "work=1-3");
    }

    // Whether the plan's program, as written, passes the main job's check.
    static bool WrittenProgramPasses() {
        CPROGRAM program;
        program.CreateProgram();
        std::vector<std::string> lines, faults;
        program.WriteProgramText(lines);
        return CheckWrittenProgram(program, SavedText{&lines, nullptr}, faults);
    }

    // At every end inside the bore (behind z = -0.5) the back of a bar
    // `back` from its point, mirrored across the axis, keeps 0.1 off the
    // widest cut so far: a feed move cuts up to where it ends; the hole's
    // wall at `hole` before any. Gives back the widest cut.
    static double ExpectTheBackOffTheCut(const CTurn& op, double hole, double back) {
        double cut = hole;
        for (std::size_t k = 0; k < op.Frames().size(); ++k) {
            const auto& frame = op.Frames()[k];
            if (frame->end.z > -0.5) continue;
            if (!frame->rapid) cut = std::min(cut, frame->end.x);
            EXPECT_LE(frame->end.x + back, -cut - 0.1 + 1e-6) << "frame " << k;
        }
        return cut;
    }

    // Plans the operations on the part made last, afresh.
    void Plan(const std::vector<std::string>& operations) {
        GetPLAN()->ClearTurns();
        std::string script;
        for (const std::string& op : operations) script += "answer turn ok " + op + "\n";
        CommandScript runner(folder.Path());
        runner.Run(script);
    }

    // The first message of the plan's operations, as the main job would
    // refuse the plan with it; then the main job's own verdict on the
    // program as written. Empty when it would write the program.
    std::string Refusal(WrittenPlan& written) {
        CPLAN& plan = *GetPLAN();
        for (int i = 0; i < plan.GetTurnCount(); ++i)
            if (plan.GetTurn(i)->HasMessage()) return plan.GetTurn(i)->messageText;
        written = WritePlan();
        EXPECT_TRUE(written.faults.empty()) << written.text;
        if (written.judged) return "";
        // Refused only where the tool cannot go, but for what a bore's
        // contour pass still does.
        EXPECT_EQ(PlanBuilderFault(nullptr, &openFaults), "") << written.text;
        for (int i = 0; i < plan.GetTurnCount(); ++i)
            if (plan.GetTurn(i)->HasMessage()) return plan.GetTurn(i)->messageText;
        return "refused without a message";
    }

    // The bore in the bar roughed by the square insert, then finished by it
    // both ways: the main job writes each plan and its program holds, and
    // `more` checks the plan after.
    void RoughAndFinishWithTheSquareInsert(const std::string& bore, const std::function<void()>& more = {}) {
        const std::string work = MakePart(bore, "ISO_Lathe", kBar, "square.rdp");
        ASSERT_NE(work, "");
        for (const char* direction : {"", "direction=along"}) {
            SCOPED_TRACE(*direction ? direction : "against");
            Plan({"name=Черновая tool=1 " + work + " allowance=0.5 cycle.I=2\ncreate 1",
                  "name=Чистовая tool=2 " + work + " " + direction + "\ncreate 2"});
            WrittenPlan written;
            ASSERT_EQ(Refusal(written), "");
            ExpectProgramHolds(written, 60);
            if (more) more();
        }
    }

    // What the program of a plan the main job writes must keep to: no move
    // of any operation behind the part's back face farther than the
    // overrun; read back as written, no nose circle into the part, no rapid
    // into the part or the stock still standing, no pass run on past the back
    // face into the stock there.
    void ExpectProgramHolds(const WrittenPlan& written, double barLength, double barInner = 12) {
        CPLAN& plan = *GetPLAN();
        const Contour& part = *GetSPID()->GetDetailContour();
        const auto bar = BarContour(barLength, 50, barInner, 2);
        // A machine cycle runs its layers on to the overrun past the face;
        // the passes the program spells out stop at the face.
        double overrun = 0.0;
        for (int i = 0; i < plan.GetTurnCount(); ++i) {
            const CTurn& op = dynamic_cast<const CTurn&>(*plan.GetTurn(i));
            if (op.indShema != 0) overrun = std::max(overrun, op.Perebeg);
        }
        MachiningCheck check(*bar, part, 0.05, overrun);
        for (int i = 0; i < plan.GetTurnCount(); ++i) {
            const CTurn& op = dynamic_cast<const CTurn&>(*plan.GetTurn(i));
            SCOPED_TRACE(op.sNameTurn);
            // A drill's tip runs on through a through bore's back face; what
            // it leaves is the stock the bore is machined in.
            if (op.kind == kTurnDRILL) {
                if (op.finalContour) check.Leave(*op.finalContour);
                continue;
            }
            EXPECT_EQ(FirstMoveBehindTheBackFace(op, part), "");
            std::vector<ReadMove> own;
            bool cycle = false;
            for (const ReadMove& m : written.moves) {
                if (m.op != i) continue;
                // A machine cycle's profile: the control roughs to it.
                if (m.inCycle)
                    cycle = true;
                else
                    own.push_back(m);
            }
            EXPECT_EQ(check.Run(
                          own, [&](const ReadMove&) { return NoseOf(op); }, 0.005),
                      "")
                << written.text;
            if (cycle && op.finalContour) check.Leave(*op.finalContour);
        }
    }

    HostDocumentPtr doc;
};

// How a bore is machined: the roughing's fields, and the contour pass after
// it (none, against or along its working contour).
struct Strategy {
    const char* name;
    const char* roughing;
    const char* finishing;
};
const Strategy kStrategies[] = {
    {"longitudinal, contour pass against", "cycle.P3=1", ""},
    {"facing, contour pass along", "cycle.P3=2", "direction=along"},
    {"along the profile", "cycle.P3=3", nullptr},
    {"with plan angles, contour pass along", "cycle.P3=1 cycle.P7=1", "direction=along"},
    {"the machine cycle, contour pass against", "cycle.P3=1 output=cycle", ""},
    {"longitudinal with its own finishing pass", "cycle.P3=1 cycle.P4=0.5", nullptr},
};

// A bushing from a tube of 50 bored to 20 and 80 long: a bore of 30
// through the part, whose back face stands at z = -50 while the tube goes
// on to z = -78 into the chuck. Its passes ran on to the tube's end (`G01
// Z-78` for a part ending at Z-50, the finishing pass from the tube's end);
// now every strategy stops at the back face and its overrun, under both
// post-processors.
TEST_F(BoreProgramsTest, ABushingsBoreIsNotMachinedBehindThePart) {
    const std::string bushing =
        "LineSeg( -50,-15, -50,-24, 1 );\nLineSeg( -50,-24, 0,-24, 1 );\nLineSeg( 0,-24, 0,-15, 1 );\n"
        "LineSeg( 0,-15, -50,-15, 1 );\n";
    for (const char* post : {"ISO_Lathe", "ISO_Python"}) {
        SCOPED_TRACE(post);
        const std::string work = MakePart(bushing, post, "L=80 D=50 d=20 Z=2");
        ASSERT_EQ(work, "work=0-0");
        for (const Strategy& s : kStrategies) {
            SCOPED_TRACE(s.name);
            std::vector<std::string> operations = {"name=Черновая tool=1 work=0 allowance=0.5 cycle.I=2 " +
                                                   std::string(s.roughing) + "\ncreate 1"};
            if (s.finishing)
                operations.push_back("name=Чистовая tool=2 work=0 " + std::string(s.finishing) + "\ncreate 2");
            Plan(operations);
            WrittenPlan written;
            ASSERT_EQ(Refusal(written), "");
            ExpectProgramHolds(written, 80, 20);
            // The roughing's passes (or its machine cycle's profile) reach the face.
            double deepest = 0.0;
            for (const ReadMove& m : written.moves)
                if (m.op == 0) deepest = std::min({deepest, m.z1, m.z2});
            EXPECT_LT(deepest, -50.0 + 1e-3);
        }
        app->Documents().Close(doc);
        DeletePLAN();
        DeleteSPID();
    }
}

// The bushing's bore finished by a contour pass either way, in every mode
// of its lead-out. Along -Z the lead-out ran on past the back face into the
// tube behind it, and away from the axis into the tube's end before the
// face, and left through the tube at rapid, which the main job refused
// ("Ускоренное перемещение врезается в заготовку на 0.200 мм"); now a
// lead-out keeps off what the pass leaves standing.
TEST_F(BoreProgramsTest, ABushingsFinishingPassLeavesOffTheTubeInEveryLeadOutMode) {
    const std::string bushing =
        "LineSeg( -50,-15, -50,-24, 1 );\nLineSeg( -50,-24, 0,-24, 1 );\nLineSeg( 0,-24, 0,-15, 1 );\n"
        "LineSeg( 0,-15, -50,-15, 1 );\n";
    ASSERT_EQ(MakePart(bushing, "ISO_Lathe", "L=80 D=50 d=20 Z=2"), "work=0-0");
    for (const char* direction : {"direction=against", "direction=along"}) {
        for (int mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(std::string(direction) + ", lead-out mode " + std::to_string(mode));
            Plan({"name=Черновая tool=1 work=0 allowance=0.5 cycle.I=2\ncreate 1",
                  "name=Чистовая tool=2 work=0 " + std::string(direction) + "\ncreate 2"});
            dynamic_cast<CTurn&>(*GetPLAN()->GetTurn(1)).PerebegSposob = mode;
            GetPLAN()->DiagnosticRaschetPath();
            WrittenPlan written;
            ASSERT_EQ(Refusal(written), "");
            ExpectProgramHolds(written, 80, 20);
        }
    }
}

// A working contour of two units in a bore: the round on the edge of a
// step and the step's face out to the wider bore before it. The face's end
// was carried on across the axis, through the wall of the wider bore out
// to the bar's outside, and the passes and the contour pass's lead-out
// followed it (4 to 6 mm into the wall). It leaves along the bore's axis.
TEST_F(BoreProgramsTest, AStepsFaceLeavesAlongTheBoresAxis) {
    const std::string stepped =
        "LineSeg( -50,-25, -50,-6, 1 );\nLineSeg( -50,-6, -30,-6, 1 );\nLineSeg( -30,-6, -30,-15, 1 );\n"
        "LineSeg( -30,-15, -13.5,-15, 1 );\nArcByPoint( -13.5,-16.5, 1.5, -13.5,-15, -12,-16.5, -1, 1 );\n"
        "LineSeg( -12,-16.5, -12,-18, 1 );\nLineSeg( -12,-18, 2,-18, 1 );\nLineSeg( 2,-18, 2,-25, 1 );\n"
        "LineSeg( 2,-25, -50,-25, 1 );\n";
    ASSERT_NE(MakePart(stepped, "ISO_Lathe"), "");
    // The round and the face on the part's section.
    const Contour& part = *GetSPID()->GetDetailContour();
    int round = -1;
    for (int i = 0; i < part.Count(); ++i)
        if (part.GetUnit(i)->Kind == kUnitArc) round = i;
    ASSERT_GE(round, 0);
    const CUnit& next = *part.GetUnit((round + 1) % part.Count());
    const int face = std::fabs(next.StartPoint.z - next.EndPoint.z) < 1e-6 ? round + 1 : round - 1;
    const std::string work =
        "work=" + std::to_string(std::min(round, face)) + "-" + std::to_string(std::max(round, face));
    for (const Strategy& s : kStrategies) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> operations = {"name=Черновая tool=1 " + work + " allowance=0.5 cycle.I=2 " +
                                               std::string(s.roughing) + "\ncreate 1"};
        if (s.finishing)
            operations.push_back("name=Чистовая tool=2 " + work + " " + std::string(s.finishing) + "\ncreate 2");
        Plan(operations);
        WrittenPlan written;
        const std::string refusal = Refusal(written);
        // The machine cycle takes no profile that turns back along Z.
        if (refusal.find("Контур нельзя обработать в циклах G71") != std::string::npos) continue;
        ASSERT_FALSE(NoseIntoThePart(refusal)) << refusal;
        if (!refusal.empty()) continue;
        ExpectProgramHolds(written, 60);
    }
}

// A working contour of two units at the bottom of a recess (the first bore
// the random test makes): a fillet and the face of a step out to the wider
// bore, whose end meets a bulge of its wall ahead along the axis. Neither
// way on across nor along the axis keeps off the part; the end was carried
// on through the wall to the bar's outside, and the passes cut into the
// part. It leaves over the bulge, towards the axis.
TEST_F(BoreProgramsTest, AStepsFaceInARecessLeavesOverTheBulgeAhead) {
    std::mt19937 random(7607);
    const BorePart bore = RandomBorePart(random, true);
    ASSERT_NE(MakePart(bore.section, "ISO_Lathe"), "");
    const Contour& part = *GetSPID()->GetDetailContour();
    ASSERT_GT(part.Count(), 10);
    const CUnit& fillet = *part.GetUnit(9);
    const CUnit& face = *part.GetUnit(10);
    ASSERT_EQ(fillet.Kind, kUnitArc);
    ASSERT_NEAR(static_cast<const CArcUnit&>(fillet).Radius, 1.166, 1e-3);
    ASSERT_NEAR(face.StartPoint.z, face.EndPoint.z, 1e-9);
    for (const Strategy& s : kStrategies) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> operations = {"name=Черновая tool=1 work=9-10 allowance=0.5 cycle.I=2 " +
                                               std::string(s.roughing) + "\ncreate 1"};
        if (s.finishing)
            operations.push_back("name=Чистовая tool=2 work=9-10 " + std::string(s.finishing) + "\ncreate 2");
        Plan(operations);
        WrittenPlan written;
        const std::string refusal = Refusal(written);
        if (refusal.find("Контур нельзя обработать в циклах G71") != std::string::npos) continue;
        ASSERT_FALSE(NoseIntoThePart(refusal)) << refusal;
        if (!refusal.empty()) continue;
        ExpectProgramHolds(written, 60);
    }
}

// A bore through the part with two bulges and a hollow in its wall and a
// step towards the axis (one of the random ones), finished with a square
// insert whose trailing edge runs along the pass: taken for an outside
// tool's, the step towards the axis was a drop behind the nose, bridged at
// the pass's level, and the pass against the contour ran on through the step
// 1.2 mm deep (along it, its round cut 0.05 mm into the edge). There the
// step is stock in front of the nose; only a widening is bridged.
TEST_F(BoreProgramsTest, ASquareInsertBridgesNoStepTowardsTheAxis) {
    const std::string bore =
        "LineSeg( -50,-25, -50,-12.3332308, 1 );\nLineSeg( -50,-12.3332308, -45.2482296,-12.3332308, 1 );\n"
        "ArcByPoint( -42.6498744,-10.0842232, 3.4364932, -45.2482296,-12.3332308, -40.0515192,-12.3332308, 1, 1 );\n"
        "LineSeg( -40.0515192,-12.3332308, -36.4568791,-12.3332308, 1 );\n"
        "ArcByPoint( -34.5370971,-12.036193, 1.9426257, -36.4568791,-12.3332308, -32.617315,-12.3332308, 1, 1 );\n"
        "LineSeg( -32.617315,-12.3332308, -30.8947662,-12.3332308, 1 );\n"
        "ArcByPoint( -30.8947662,-12.5069606, 0.1737298, -30.8947662,-12.3332308, -30.7210364,-12.5069606, -1, 1 "
        ");\n"
        "LineSeg( -30.7210364,-12.5069606, -30.7210364,-13.5344204, 1 );\n"
        "LineSeg( -30.7210364,-13.5344204, -25.9147412,-13.5344204, 1 );\n"
        "ArcByPoint( -24.7603088,-12.2702878, 1.711942, -25.9147412,-13.5344204, -23.6058764,-13.5344204, 1, 1 );\n"
        "LineSeg( -23.6058764,-13.5344204, 2,-13.5344204, 1 );\nLineSeg( 2,-13.5344204, 2,-25, 1 );\n"
        "LineSeg( 2,-25, -50,-25, 1 );\n";
    RoughAndFinishWithTheSquareInsert(bore);
}

// A round hollow in a bore's wall, one arc between two edges at the wall's
// diameter, finished with the square insert both ways: its edge along the
// axis trails the nose one way and leads it the other, so the pass may not
// dip into the hollow at all. The trim kept the arc whole (the edge's line
// from the hollow's edge meets the circle again at its other edge), and the
// pass rounding the edge brought the edge 0.15 mm into the wall behind. It
// bridges the hollow at the wall's diameter and is written.
TEST_F(BoreProgramsTest, ASquareInsertBridgesARoundHollowAtTheWallsDiameter) {
    const std::string bore =
        "LineSeg( -50,-25, -50,-15, 1 );\nLineSeg( -50,-15, -32,-15, 1 );\n"
        "ArcByPoint( -30,-13.5, 2.5, -32,-15, -28,-15, 1, 1 );\nLineSeg( -28,-15, 2,-15, 1 );\n"
        "LineSeg( 2,-15, 2,-25, 1 );\nLineSeg( 2,-25, -50,-25, 1 );\n";
    RoughAndFinishWithTheSquareInsert(bore, [] {
        // No move of the contour pass over the hollow ends deeper than the wall.
        const CTurn& finishing = dynamic_cast<const CTurn&>(*GetPLAN()->GetTurn(1));
        for (const auto& frame : finishing.Frames()) {
            if (frame && frame->end.z < -27.0 && frame->end.z > -33.0) {
                EXPECT_GE(frame->end.x, -15.0 - 1e-6) << frame->end.z;
            }
        }
    });
}

// The bore of an inner thread: a chamfer at its mouth, the thread's land,
// the relief groove wider than the land and the bore behind it, finished
// with the catalog's boring bar at the nose it comes with. Its trailing edge,
// read off the bar's body, runs along the pass but for the rounding of the
// outline's points, and that rounding took the bore for an outside part:
// the chamfer (a step towards the axis) was bridged at the mouth's diameter
// and the pass ran 1 mm deep along the whole land into the groove. It
// follows the chamfer and the land and bridges the groove at the land's
// diameter.
TEST_F(BoreProgramsTest, TheCatalogsBoringBarKeepsToAThreadsLand) {
    const std::string bore =
        "LineSeg( -50,-14, -50,-25, 1 );\nLineSeg( -50,-25, 0,-25, 1 );\nLineSeg( 0,-25, 0,-16.2, 1 );\n"
        "LineSeg( 0,-16.2, -1,-15.2, 1 );\nLineSeg( -1,-15.2, -10,-15.2, 1 );\nLineSeg( -10,-15.2, -10,-16.5, 1 );\n"
        "LineSeg( -10,-16.5, -13,-16.5, 1 );\nLineSeg( -13,-16.5, -13,-14, 1 );\nLineSeg( -13,-14, -50,-14, 1 );\n";
    const std::string work = MakePart(bore, "ISO_Lathe", kBar, "catalog.rdp");
    ASSERT_NE(work, "");
    Plan({"name=Черновая tool=1 " + work + " allowance=0.3 cycle.I=2\ncreate 1",
          "name=Чистовая tool=2 " + work + " feed=0.1 spin=900\ncreate 2"});
    WrittenPlan written;
    const std::string refusal = Refusal(written);
    ASSERT_FALSE(NoseIntoThePart(refusal)) << refusal;
    ASSERT_FALSE(written.moves.empty()) << refusal;
    ExpectProgramHolds(written, 60);
}

// A part whose back face has a chamfer at both its edges, the outside's and
// the bore's, in a tube that goes on behind it into the chuck. Each
// contour, prolonged along its chamfer, crosses the face's plane inside the
// ring the face makes; the side of the part was read as if off it, so the
// outside took the part for a bore and closed its contour down to the axis
// (the contour pass plunged there through the tube behind the face, the
// roughing ran on along the tube to its end), and the bore took it for an
// outside part. Both stop at the face and leave it on their own side.
TEST_F(BoreProgramsTest, AChamferAtTheBackFaceStopsThePassesThere) {
    const std::string part =
        "LineSeg( -50,-14.5, -50,-23.5, 1 );\nLineSeg( -50,-23.5, -49.5,-24, 1 );\nLineSeg( -49.5,-24, 0,-24, 1 );\n"
        "LineSeg( 0,-24, 0,-14, 1 );\nLineSeg( 0,-14, -49.5,-14, 1 );\nLineSeg( -49.5,-14, -50,-14.5, 1 );\n";
    struct Case {
        const char* name;
        double z, x;                 // where the chamfer's wall starts, along the part's section
        const char *rough, *finish;  // the tools' positions
        double side;                 // -1: outside, the passes stay away from the axis; 1: the bore, towards it
    };
    const Case cases[] = {{"the outside", -49.5, -24, "tool=4", "tool=4", -1.0},
                          {"the bore", -49.5, -14, "tool=1", "tool=2", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePart(part, "ISO_Lathe", kBar, "finishing.rdp", "", "turning.rdp");
        const Contour* section = GetSPID()->GetDetailContour();
        ASSERT_NE(section, nullptr);
        // The wall and its chamfer, one after the other in the section.
        int wall = -1, chamfer = -1;
        for (int i = 0; i < section->Count(); ++i) {
            const CUnit& u = *section->GetUnit(i);
            const bool atChamfer = std::fabs(u.StartPoint.z - c.z) < 1e-6 && std::fabs(u.StartPoint.x - c.x) < 1e-6;
            const bool toChamfer = std::fabs(u.EndPoint.z - c.z) < 1e-6 && std::fabs(u.EndPoint.x - c.x) < 1e-6;
            if (std::fabs(u.StartPoint.x - u.EndPoint.x) < 1e-6 && (atChamfer || toChamfer)) wall = i;
            if (std::fabs(u.StartPoint.x - u.EndPoint.x) > 1e-6 && std::fabs(u.StartPoint.z - u.EndPoint.z) > 1e-6 &&
                (atChamfer || toChamfer))
                chamfer = i;
        }
        ASSERT_GE(wall, 0);
        ASSERT_EQ(std::abs(wall - chamfer), 1);
        const std::string work =
            "work=" + std::to_string(std::min(wall, chamfer)) + "-" + std::to_string(std::max(wall, chamfer));
        Plan({"name=Черновая " + std::string(c.rough) + " " + work + " allowance=0.3 cycle.I=2\ncreate 1",
              "name=Чистовая " + std::string(c.finish) + " " + work + " feed=0.1 spin=900\ncreate 2"});
        WrittenPlan written;
        const std::string refusal = Refusal(written);
        ASSERT_FALSE(NoseIntoThePart(refusal)) << refusal;
        ASSERT_FALSE(written.moves.empty()) << refusal;
        ExpectProgramHolds(written, 60);
        // Behind the face no feed move goes across the face's ring.
        for (const ReadMove& m : written.moves) {
            if (m.g == 0 || m.z2 >= kBackZ - 1e-3) continue;
            EXPECT_LE(c.side * (c.x - m.x2), 1.0 + 1e-3) << m.line << "\n" << written.text;
        }
        app->Documents().Close(doc);
        DeletePLAN();
        DeleteSPID();
    }
}

// A bore drilled in solid bar and then bored, its back face at z = -50
// with the bar going on to z = -58: a drill of 22 leaves the wall of 24 in
// the stock (it took the bore's own, and roughing found nothing to cut),
// and the passes end at the back face. The boring ran on to the bar's end
// (the working contour, ending where the drilled hole's tip began, was not
// prolonged onto the stock and stopped at the face, but carried on through
// the bar by the region), and the contour pass found no way out of its
// overrun past the face. A drill of the bore's own size leaves nothing to
// rough; the contour pass still ends at the face.
TEST_F(BoreProgramsTest, ABoreDrilledInSolidBarIsBoredUpToTheBackFace) {
    const std::string straight =
        "LineSeg( -50,-12, -50,-24, 1 );\nLineSeg( -50,-24, 0,-24, 1 );\nLineSeg( 0,-24, 0,-12, 1 );\n"
        "LineSeg( 0,-12, -50,-12, 1 );\n";
    const std::string stepped =
        "LineSeg( -50,-12, -50,-24, 1 );\nLineSeg( -50,-24, 0,-24, 1 );\nLineSeg( 0,-24, 0,-15, 1 );\n"
        "LineSeg( 0,-15, -30,-15, 1 );\nLineSeg( -30,-15, -30,-12, 1 );\nLineSeg( -30,-12, -50,-12, 1 );\n";
    struct Case {
        const char* name;
        const std::string& section;
        const char* drill;
        bool roughing;
    };
    const Case cases[] = {
        {"a straight bore drilled to 22, roughed and finished", straight, "drill22.rdp", true},
        {"a straight bore drilled to 22, finished", straight, "drill22.rdp", false},
        {"a stepped bore drilled to 22, roughed and finished", stepped, "drill22.rdp", true},
        {"a straight bore drilled to its own size, finished", straight, "drill24.rdp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = MakePart(c.section, "ISO_Lathe", "L=60 D=50 Z=2", "finishing.rdp", c.drill);
        ASSERT_NE(work, "");
        // The drill follows the bore's narrowest wall, at the back.
        const Contour& part = *GetSPID()->GetDetailContour();
        int narrowest = -1;
        for (int i = 0; i < part.Count(); ++i) {
            const CUnit& u = *part.GetUnit(i);
            if (std::fabs(u.StartPoint.x + 12.0) < 1e-6 && std::fabs(u.EndPoint.x + 12.0) < 1e-6) narrowest = i;
        }
        ASSERT_GE(narrowest, 0);
        std::vector<std::string> operations = {"name=Сверление tool=3 work=" + std::to_string(narrowest) +
                                               " feed=0.12 spin=400\ncreate 4"};
        if (c.roughing) operations.push_back("name=Черновая tool=1 " + work + " allowance=0.2 cycle.P3=1\ncreate 1");
        operations.push_back("name=Чистовая tool=2 " + work + "\ncreate 2");
        Plan(operations);
        WrittenPlan written;
        ASSERT_EQ(Refusal(written), "");
        // What the drill leaves: its own hole, the rest of the wall beyond.
        const CTurn& drilling = dynamic_cast<const CTurn&>(*GetPLAN()->GetTurn(0));
        ASSERT_TRUE(drilling.finalContour);
        const bool narrower = std::string(c.drill) == "drill22.rdp";
        EXPECT_FALSE(drilling.finalContour->IsPointInside(-45.0, -10.5));
        EXPECT_EQ(drilling.finalContour->IsPointInside(-45.0, -11.5), narrower);
        ExpectProgramHolds(written, 60, 0);
        // The boring reaches the back face.
        for (int op = 1; op < GetPLAN()->GetTurnCount(); ++op) {
            double deepest = 0.0;
            for (const ReadMove& m : written.moves)
                if (m.op == op) deepest = std::min({deepest, m.z1, m.z2});
            EXPECT_LT(deepest, -50.0 + 1e-3) << op;
        }
        app->Documents().Close(doc);
        DeletePLAN();
        DeleteSPID();
    }
}

// A grooving tool for bores: a blade 3 wide with corners of 0.2, its front
// edge facing the bore's wall, its nose towards the chuck.
constexpr const char* kInnerGroovingTool =
    "zarvento-tool-model 1\nvariable TYPE_ 13 \"Тип инструмента%\"\nvariable nP 2 \"Положение вершины%\"\n"
    "variable isInter 1 \"Внутренний резец%\"\nvariable width 3 \"Ширина пластины\"\n"
    "variable r 0.2 \"Радиус при вершине\"\nvariable Ld 8 \"Глубина врезания\"\n"
    "variable FEED1 0.05 \"Подача, мм/об\"\nvariable SPIN 600 \"Частота вращения, об/мин\"\n"
    "sketch Contour\nline r 0 r width-2*r\narc 0 width-2*r r r width-2*r 0 width-r 1\n"
    "line 0 width-r r-Ld width-r\nline r-Ld width-r r-Ld -r\nline r-Ld -r 0 -r\narc 0 0 r 0 -r r 0 1\nend\n";

// A sleeve drilled from solid bar and bored to 24, with a groove of 28 and 3
// wide inside the bore, machined in a machinist's order: drilling, roughing,
// the finishing pass, then the groove. The finishing bar's insert is drawn
// with a sharp corner at its nose's centre, its trailing edge 27 degrees off
// the radius: 1 mm down into the groove it is 2 mm wide, and the pass ran
// down the groove's wall as its nose alone would, its edge 0.47 mm into the
// wall behind it, and cleared the groove, so that the groove found no stock.
// The pass leaves the wall along the edge; the blade plunges the whole groove
// to its bottom.
TEST_F(BoreProgramsTest, AGrooveInTheBoreAfterTheFinishingPassIsPlungedWhole) {
    std::ofstream(folder.Path() / "groove.txt") << kInnerGroovingTool;
    ToolModelText::Convert((folder.Path() / "groove.txt").string(), (folder.Path() / "groove.rdp").string());
    std::ofstream(folder.Path() / "drill20.txt") << TwistDrill(20);
    ToolModelText::Convert((folder.Path() / "drill20.txt").string(), (folder.Path() / "drill20.rdp").string());
    const std::string sleeve =
        "LineSeg( -50,-12, -50,-20, 1 );\nLineSeg( -50,-20, 0,-20, 1 );\nLineSeg( 0,-20, 0,-12, 1 );\n"
        "LineSeg( 0,-12, -15,-12, 1 );\nLineSeg( -15,-12, -15,-14, 1 );\nLineSeg( -15,-14, -18,-14, 1 );\n"
        "LineSeg( -18,-14, -18,-12, 1 );\nLineSeg( -18,-12, -50,-12, 1 );\n";
    struct Case {
        const char* name;
        const char* finishing;  // the contour pass's direction
        const char* groove;     // the groove's tool: chosen automatically, or given
    };
    const Case cases[] = {
        {"against the contour, the tool chosen", "", ""},
        {"along the contour, the tool chosen", "direction=along", ""},
        {"against the contour, the grooving tool given", "", "tool=4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work =
            MakePart(sleeve, "ISO_Lathe", "L=60 D=40 Z=2", "finishing.rdp", "drill20.rdp", "groove.rdp");
        ASSERT_EQ(work, "work=0-4");
        // The bore's units from the back: the wall, the groove's wall, its bottom.
        const Contour& part = *GetSPID()->GetDetailContour();
        ASSERT_NEAR(part.GetUnit(2)->StartPoint.x, -14.0, 1e-9);
        ASSERT_NEAR(part.GetUnit(2)->EndPoint.x, -14.0, 1e-9);
        Plan({"name=Сверление tool=3 work=0 feed=0.12 spin=400\ncreate 4",
              "name=Черновая tool=1 " + work + " allowance=0.3 cycle.P3=1 cycle.I=1\ncreate 1",
              "name=Чистовая tool=2 " + work + " " + c.finishing + "\ncreate 2",
              "name=Канавка work=2 dwell=0.3 " + std::string(c.groove) + "\ncreate 3"});
        WrittenPlan written;
        ASSERT_EQ(Refusal(written), "");
        ExpectProgramHolds(written, 60, 0);
        // The blade plunges square to the axis at the groove's wall towards
        // the chuck (its nose's side), down to the bottom.
        bool plunged = false;
        for (const ReadMove& m : written.moves)
            if (m.op == 3 && m.g == 1 && std::fabs(m.z1 - m.z2) < 1e-9)
                plunged = plunged || (std::fabs(m.z2 + 18.0) < 1e-3 && std::fabs(m.x2 + 14.0) < 1e-3);
        EXPECT_TRUE(plunged) << written.text;
        app->Documents().Close(doc);
        DeletePLAN();
        DeleteSPID();
    }
}

// A bar 9 thick boring a bush's bore of diameter 10 from the bar's hole of
// 6: its side towards the axis passes the axis and reaches the bore's other
// side, no path can keep it off there. The program is refused for it as the
// frames wrote it and as a post-processor's script gives it back, whose
// blocks name no frame that says the operation machines inside.
TEST_F(BoreProgramsTest, ABarPastTheAxisIsRefusedInTheFramesTextAndInAScriptsText) {
    const std::string bushing = Bushing("5", "21");
    std::ofstream(folder.Path() / "wide.txt") << SolidBar("9");
    ToolModelText::Convert((folder.Path() / "wide.txt").string(), (folder.Path() / "wide.rdp").string());
    // The bore's wall is unit 0.
    ASSERT_NE(MakePart(bushing, "ISO_Lathe", "L=41 D=38 d=6 Z=1", "finishing.rdp", "", "wide.rdp"), "");
    for (const bool script : {false, true}) {
        SCOPED_TRACE(script ? "the script's text" : "the frames' text");
        Plan({"name=Черновая tool=4 work=0 allowance=0.3 feed=0.15 spin=800\ncreate 1"});
        CTurn& op = dynamic_cast<CTurn&>(*GetPLAN()->GetTurn(0));
        ASSERT_EQ(op.messageText, "");
        CPROGRAM program;
        program.CreateProgram();
        std::vector<std::string> lines, faults;
        program.WriteProgramText(lines);
        EXPECT_FALSE(CheckWrittenProgram(program, SavedText{&lines, script ? &lines : nullptr}, faults));
        EXPECT_NE(op.messageText.find(" мм частью инструмента за осью шпинделя: "), std::string::npos)
            << op.messageText;
    }
}

// A bore of 14 roughed from a hole of 6 by a bar 7.4 from its point to its
// back (a shank of 7 and its nose), or by one of 5.4. After the first pass
// the bore is only 9 across: the way back from it may not bring the point
// nearer the axis than keeps the bar's back, past the axis, off the bore as
// cut so far. The narrow bar returns out at the clearance from the hole's
// old wall as before; the wide one stays at its retract, where the path
// took it to the axis side of the hole's old wall and the program was
// refused. Both programs are written and pass their check.
TEST_F(BoreProgramsTest, ABarNearlyAsWideAsTheBoreReturnsWithItsBackOffTheWall) {
    const std::string bushing = Bushing("7", "26");
    struct Case {
        const char* width;
        double firstReturnX;  // where the way back from the first pass runs
    };
    for (const Case& c : {Case{"7", -3.0}, Case{"5", -1.5}}) {
        SCOPED_TRACE(std::string("bar ") + c.width);
        // From the point to the back: the plate and the nose's radius.
        const double width = std::stod(c.width) + 0.4;
        const std::string model = SolidBarModel(std::string("bar") + c.width, c.width);
        ASSERT_NE(MakePart(bushing, "ISO_Python", "L=46 D=38 d=6 Z=1", "finishing.rdp", "", model), "");
        Plan({"name=Черновая tool=4 work=0 allowance=0.3 feed=0.15 spin=800\ncreate 1"});
        CTurn& op = dynamic_cast<CTurn&>(*GetPLAN()->GetTurn(0));
        ASSERT_EQ(op.messageText, "");
        // Inside the bore every end keeps the bar's back, mirrored across
        // the axis, off the widest cut made so far (the hole's wall at first).
        double cut = -3.0;
        bool firstReturnSeen = false;
        for (std::size_t k = 0; k < op.Frames().size(); ++k) {
            const auto& frame = op.Frames()[k];
            if (frame->end.z < -0.5) {
                EXPECT_LE(frame->end.x + width, -cut + 1e-6) << "frame " << k;
            }
            if (!frame->rapid) cut = std::min(cut, frame->end.x);
            if (!firstReturnSeen && !frame->rapid && frame->end.z < -20.0) {
                // The retract after it, then the way back.
                ASSERT_LT(k + 2, op.Frames().size());
                const auto& back = op.Frames()[k + 2];
                const double x = back->rapid && back->end.z < -0.5 ? back->end.x : op.Frames()[k + 1]->end.x;
                EXPECT_NEAR(x, c.firstReturnX, 1e-6);
                firstReturnSeen = true;
            }
        }
        EXPECT_TRUE(firstReturnSeen);
        EXPECT_TRUE(WrittenProgramPasses()) << op.messageText;
        EXPECT_EQ(op.messageText, "");
    }
}

// A blind bore of 16, 16 deep, from the bar's hole of 12, roughed by a bar
// 13.2 from its point to its back (a shank of 12.8 and its nose), or by one
// of 9.4: one pass, then the clean-up pass along the wall and down the
// bottom, on towards the axis by its overrun. For the wide bar both the lift
// after the pass and the clean-up pass's way out went back to the start
// level, which put its back, mirrored across the axis, into the wall just
// cut, and the program was refused. Now both stop where the back keeps off
// the widest cut and leave along the bore; the narrow bar's path is as before.
TEST_F(BoreProgramsTest, TheCleanUpPassLeavesABlindBoreWithTheBarsBackOffTheWall) {
    const std::string section =
        "LineSeg( -16,-6, -16,-8, 1 );\nLineSeg( -16,-8, 0,-8, 1 );\nLineSeg( 0,-8, 0,-16, 1 );\n"
        "LineSeg( 0,-16, -1,-17, 1 );\nLineSeg( -1,-17, -26,-17, 1 );\nLineSeg( -26,-17, -26,-6, 1 );\n"
        "LineSeg( -26,-6, -16,-6, 1 );\n";
    struct Case {
        const char* shank;
        double nearest;  // the nearest the point comes to the axis inside the bore
    };
    for (const Case& c : {Case{"12.8", -5.3}, Case{"9", -4.5}}) {
        SCOPED_TRACE(std::string("shank ") + c.shank);
        const double back = std::stod(c.shank) + 0.4;
        const std::string model = SolidBarModel(std::string("blind") + c.shank, c.shank);
        ASSERT_NE(MakePart(section, "ISO_Lathe", "L=31 D=38 d=12 Z=1", "finishing.rdp", "", model), "");
        // The bottom and the wall.
        Plan({"name=Черновая tool=4 work=0-1 allowance=0.3 feed=0.15 spin=800\ncreate 1"});
        CTurn& op = dynamic_cast<CTurn&>(*GetPLAN()->GetTurn(0));
        ASSERT_EQ(op.messageText, "");
        // The widest cut is the wall of 16 the clean-up pass leaves.
        EXPECT_NEAR(ExpectTheBackOffTheCut(op, -6.0, back), -8.0, 1e-6);
        double nearest = -1e9;
        for (const auto& frame : op.Frames())
            if (frame->end.z < -0.5) nearest = std::max(nearest, frame->end.x);
        EXPECT_NEAR(nearest, c.nearest, 1e-6);
        EXPECT_TRUE(WrittenProgramPasses()) << op.messageText;
        EXPECT_EQ(op.messageText, "");
    }
}

// The blind bore of 16 above, roughed and then finished by a contour pass
// with the same bar: along the wall and down the bottom towards the axis,
// on by its lead-out. The wide bar's run down the bottom went on to the
// lead-out's end, which put its back, mirrored across the axis, 1.5 into the
// wall just finished, and the return dragged it out through the wall; the
// check passed it, as it followed the mirrored bar for roughing alone. Now
// the run stops where the back keeps 0.1 off the wall, and the bar leaves
// along the bore from there; the narrow bar's path is as before.
TEST_F(BoreProgramsTest, TheFinishingPassLeavesABlindBoreWithTheBarsBackOffTheWall) {
    struct Case {
        const char* shank;
        double nearest;  // the nearest the point comes to the axis inside the bore
    };
    for (const Case& c : {Case{"12.8", -5.3}, Case{"9", -4.9}}) {
        SCOPED_TRACE(std::string("shank ") + c.shank);
        ASSERT_NO_FATAL_FAILURE(MakeBlindBore("finish", c.shank));
        // The roughing takes the wall and the bottom, the pass finishes them.
        Plan({"name=Черновая tool=4 work=0-1 allowance=0.3 feed=0.15 spin=800\ncreate 1",
              "name=Чистовая tool=4 work=2-3\ncreate 2"});
        CTurn& op = dynamic_cast<CTurn&>(*GetPLAN()->GetTurn(1));
        ASSERT_EQ(op.messageText, "");
        // From the roughed bore of 15.4 to the wall of 16, with the bar's
        // back, from its point the shank and its nose.
        EXPECT_NEAR(ExpectTheBackOffTheCut(op, -7.7, std::stod(c.shank) + 0.4), -8.0, 1e-6);
        double nearest = -1e9;
        std::size_t last = 0;
        for (std::size_t k = 0; k < op.Frames().size(); ++k) {
            const auto& frame = op.Frames()[k];
            if (frame->end.z < -0.5) nearest = std::max(nearest, frame->end.x);
            if (!frame->rapid && frame->end.z < -0.5) last = k;
        }
        EXPECT_NEAR(nearest, c.nearest, 1e-6);
        // Out of the bore along its axis first.
        ASSERT_LT(last + 1, op.Frames().size());
        EXPECT_NEAR(op.Frames()[last + 1]->end.x, op.Frames()[last]->end.x, 1e-6);
        EXPECT_GT(op.Frames()[last + 1]->end.z, -0.5);
        EXPECT_TRUE(WrittenProgramPasses()) << op.messageText;
        EXPECT_EQ(op.messageText, "");
    }
}

// The blind bore of 16 above finished from the bar's hole of 12 by a
// contour pass alone: a bar 16.4 from its point to its back stands past the
// axis in the wall of 16 along the whole bore, no path keeps it off there
// and its run down the bottom is not held back; the program check refuses
// the pass for its part past the axis, which it did not follow for a
// contour pass. One of 9.4 passes.
TEST_F(BoreProgramsTest, AFinishingPassWithTheBarPastTheAxisInTheWallIsRefused) {
    struct Case {
        const char* shank;
        bool passes;
    };
    for (const Case& c : {Case{"16", false}, Case{"9", true}}) {
        SCOPED_TRACE(std::string("shank ") + c.shank);
        ASSERT_NO_FATAL_FAILURE(MakeBlindBore("across", c.shank));
        Plan({"name=Чистовая tool=4 work=2-3\ncreate 2"});
        CTurn& op = dynamic_cast<CTurn&>(*GetPLAN()->GetTurn(0));
        ASSERT_EQ(op.messageText, "");
        EXPECT_EQ(WrittenProgramPasses(), c.passes) << op.messageText;
        EXPECT_EQ(op.messageText.find(" мм частью инструмента за осью шпинделя: ") != std::string::npos, !c.passes)
            << op.messageText;
    }
}

// The bore of 14 through a bushing whose bar is no longer than the part:
// its wall alone is the working side, roughed in equal passes from the
// hole of 6. A bar 7.4 from its point to its back retracts and returns from
// each pass no nearer the axis than keeps its back, mirrored across the
// axis, off the bore that pass cut (its retract put the back into that bore,
// and the program was refused); one of 5.4 returns at the clearance as before.
TEST_F(BoreProgramsTest, EqualPassesReturnWithTheBarsBackOffTheWall) {
    struct Case {
        const char* shank;
        double firstReturnX;  // where the way back from the first pass runs
    };
    // The first of three passes of 3.7 / 3 cuts the bore to 3 + 1.2333.
    for (const Case& c : {Case{"7", 3.0 + 3.7 / 3.0 - 7.5}, Case{"5", -1.5}}) {
        SCOPED_TRACE(std::string("shank ") + c.shank);
        const double back = std::stod(c.shank) + 0.4;
        const std::string model = SolidBarModel(std::string("equal") + c.shank, c.shank);
        ASSERT_NE(MakePart(Bushing("7", "26"), "ISO_Python", "L=27 D=38 d=6 Z=1", "finishing.rdp", "", model), "");
        Plan({"name=Черновая tool=4 work=0 allowance=0.3 feed=0.15 spin=800\ncreate 1"});
        auto& op = dynamic_cast<CTurnMnogoProhod&>(*GetPLAN()->GetTurn(0));
        ASSERT_EQ(op.messageText, "");
        EXPECT_TRUE(op.OnePieceAlongPass);
        EXPECT_NEAR(ExpectTheBackOffTheCut(op, -3.0, back), -6.7, 1e-6);
        // The first way out of the bore, after the first pass.
        bool cutting = false;
        double firstReturnX = 0.0;
        for (const auto& frame : op.Frames()) {
            cutting = cutting || (!frame->rapid && frame->end.z < -0.5);
            if (cutting && frame->end.z > -0.5) {
                firstReturnX = frame->end.x;
                break;
            }
        }
        EXPECT_NEAR(firstReturnX, c.firstReturnX, 1e-6);
        EXPECT_TRUE(WrittenProgramPasses()) << op.messageText;
        EXPECT_EQ(op.messageText, "");
    }
}

// Random bores through the part and blind ones, under both bundled
// post-processors, roughed in every strategy at a random depth and finished
// by a contour pass with a nose of 0.2 (a round bar's, or the catalog's
// square insert's). The refusals are counted by their
// message: none is the offset of the bore's wall falling into pieces or a
// feed move into the part. Every program the main job writes keeps its
// moves up to the part's back face and its overrun and off the part.
TEST_F(BoreProgramsTest, RandomBoresStopAtTheBackFaceAndKeepTheirWalls) {
    const int bores = kSanitizedBuild ? 2 : 10;
    std::mt19937 random(7607);
    std::uniform_real_distribution<double> depth(1.0, 3.0);
    std::map<std::string, int> refusals;
    int plans = 0;
    for (int run = 0; run < bores; ++run) {
        const BorePart bore = RandomBorePart(random, run % 2 == 0);
        const std::string t = FormatDouble(std::round(depth(random) * 10.0) / 10.0);
        for (const char* post : {"ISO_Lathe", "ISO_Python"}) {
            SCOPED_TRACE("run " + std::to_string(run) + ", " + post + ", depth " + t + "\n" + bore.section);
            // Every other bore is finished with the catalog's square insert.
            const std::string work = MakePart(bore.section, post, kBar, run % 4 < 2 ? "square.rdp" : "finishing.rdp");
            ASSERT_NE(work, "");
            for (const Strategy& s : kStrategies) {
                SCOPED_TRACE(s.name);
                std::vector<std::string> operations = {"name=Черновая tool=1 " + work + " allowance=0.5 cycle.I=" + t +
                                                       " " + s.roughing + "\ncreate 1"};
                if (s.finishing)
                    operations.push_back("name=Чистовая tool=2 " + work + " " + s.finishing + "\ncreate 2");
                Plan(operations);
                ++plans;
                WrittenPlan written;
                const std::string refusal = Refusal(written);
                if (!refusal.empty()) {
                    ++refusals[Kind(refusal)];
                    EXPECT_EQ(refusal.find(kSplitOffset), std::string::npos) << refusal;
                    EXPECT_FALSE(NoseIntoThePart(refusal)) << refusal;
                    continue;
                }
                ExpectProgramHolds(written, 60);
            }
            app->Documents().Close(doc);
            DeletePLAN();
            DeleteSPID();
        }
    }
    std::string tally;
    int refused = 0;
    for (const auto& [message, count] : refusals) {
        tally += std::to_string(count) + " x " + message + "\n";
        refused += count;
    }
    RecordProperty("refusals", tally);
    std::printf("%d of %d plans refused\n%s", refused, plans, tally.c_str());
}

}  // namespace
}  // namespace zarvento::test
