// Runs that read a real-world kind of STEP file and take the part's section:
// a part lying along a skew axis typed to four decimals, the bodies of an
// inch assembly, a body standing beside the system's axis, and a styled file
// whose notes the run prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/script_run.h"
#include "host_test_support.h"
#include "platform/part_shape.h"
#include "platform/processes/module.h"
#include "test_parts.h"
#include "test_support.h"

namespace zarvento::app {
namespace {

namespace fs = std::filesystem;

class StepSectionRunTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        previous = fs::current_path();
        fs::current_path(folder.Path());
    }
    void TearDown() override {
        fs::current_path(previous);
        SetModuleDirectory(std::nullopt);
        CleanStateTest::TearDown();
    }
    // zarvento run --new part.rdp on the script: its exit code; what it
    // printed in `out` and `err`.
    int Run(const std::string& script) {
        std::ofstream("run.zsc") << script;
        test::CommandRun run =
            test::RunCapturedCommand({"zarvento", "run", "--new", "--replace", "part.rdp", "run.zsc"}, RunScript);
        out = std::move(run.out);
        err = std::move(run.err);
        return run.exit;
    }
    // The section the run printed, its unit lines, each place and radius to
    // 1e-6 (so that a zero 1e-13 off it reads as zero).
    std::string Section() const { return test::RoundedSection(out); }
    // The body's section under the system the line sets.
    static std::string SectionScript(const std::string& step, const std::string& lsc) {
        return step + "\n" + lsc + "\npanel lsc\n pick ЛСК-1\n ok\nend\ncoordinate-system\n";
    }

    // Three numbers as a statement's words.
    static std::string Numbers(const Point3& p) {
        char text[96];
        std::snprintf(text, sizeof text, "%.17g %.17g %.17g", p[0], p[1], p[2]);
        return text;
    }

    test::TempDir folder;
    fs::path previous;
    std::string out, err;
};

// A shaft lying along a skew axis, its system typed to four decimals (as a
// user reads them off a CAD system): the system stands on the shaft's axis,
// the run says so, and the section is the shaft's along Z.
TEST_F(StepSectionRunTest, ASkewPartTypedToFourDecimalsGivesItsSection) {
    test::SteppedShaft().WriteStep("straight.step", "Вал");
    ASSERT_EQ(Run(SectionScript("step straight.step", "lsc ЛСК-1")), kExitOk) << out << err;
    const std::string straight = Section();
    ASSERT_NE(straight.find("\n13: "), std::string::npos) << straight;

    RevolutionAxis skew;
    const double length = std::sqrt(0.53 * 0.53 + 0.257 * 0.257 + 0.8081 * 0.8081);
    skew.origin = {31.25, -12.5, 7};
    // The shaft's own axis, which the typed one misses by 5e-5 in each part.
    skew.direction = {-0.53005 / length, 0.25705 / length, 0.80805 / length};
    const double l = std::sqrt(skew.direction[0] * skew.direction[0] + skew.direction[1] * skew.direction[1] +
                               skew.direction[2] * skew.direction[2]);
    for (double& c : skew.direction) c /= l;
    skew.radial = {skew.direction[1], -skew.direction[0], 0};
    const double r = std::hypot(skew.radial[0], skew.radial[1]);
    for (double& c : skew.radial) c /= r;
    test::SteppedShaft(skew).WriteStep("skew.step", "Вал");
    char typed[160];
    std::snprintf(typed, sizeof typed, "lsc ЛСК-1 %.4f %.4f %.4f %.4f %.4f %.4f", skew.origin[0], skew.origin[1],
                  skew.origin[2], skew.direction[0], skew.direction[1], skew.direction[2]);
    ASSERT_EQ(Run(SectionScript("step skew.step", typed)), kExitOk) << out << err;
    EXPECT_NE(out.find("output: lsc ЛСК-1: its Z axis is the axis of face "), std::string::npos) << out;
    EXPECT_EQ(Section(), straight);
}

// A part turned or moved off the model's axes once listed its section with
// the rounding left by the turn: "D-1.42109e-14", "Z4.44089e-16", "Z-0". The
// numbers are written as the NC words are, so the listing of such a part is
// the straight part's, character for character.
TEST_F(StepSectionRunTest, ASectionOffTheModelsAxesListsNoRoundingNoise) {
    test::SteppedShaft().WriteStep("straight.step", "Вал");
    ASSERT_EQ(Run(SectionScript("step straight.step", "lsc ЛСК-1")), kExitOk) << out << err;
    const auto listed = [this] {
        const std::size_t from = out.find("== section\n"), to = out.find("== plan\n");
        return from == std::string::npos || to == std::string::npos ? std::string() : out.substr(from, to - from);
    };
    const std::string straight = listed();
    ASSERT_NE(straight.find("\n13: "), std::string::npos) << straight;

    RevolutionAxis reversed;  // along -Z, its free end at z = 0
    reversed.direction = {0, 0, -1};
    RevolutionAxis skew;
    skew.origin = {12.5, -7.25, 3};
    skew.direction = {-0.6, 0.0, 0.8};
    skew.radial = {0.0, 1.0, 0.0};
    const struct {
        const char* name;
        RevolutionAxis axis;
    } parts[] = {{"reversed", reversed}, {"skew", skew}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        test::SteppedShaft(part.axis).WriteStep("turned.step", "Вал");
        char lsc[200];
        std::snprintf(lsc, sizeof lsc, "lsc ЛСК-1 %.17g %.17g %.17g %.17g %.17g %.17g", part.axis.origin[0],
                      part.axis.origin[1], part.axis.origin[2], part.axis.direction[0], part.axis.direction[1],
                      part.axis.direction[2]);
        ASSERT_EQ(Run(SectionScript("step turned.step", lsc)), kExitOk) << out << err;
        const std::string section = listed();
        EXPECT_EQ(section, straight);
        EXPECT_EQ(section.find("e-"), std::string::npos) << section;
        EXPECT_EQ(section.find("-0 "), std::string::npos) << section;
        EXPECT_EQ(section.find("-0,"), std::string::npos) << section;
    }
}

// A body of an AP203 assembly in inches, chosen by its product's name, turns
// as the same body written alone; a body standing 127 mm beside the system's
// axis is refused, saying so, instead of turning into a ring.
TEST_F(StepSectionRunTest, TheBodiesOfAnInchAssemblyTurnAsAloneOrAreRefusedBesideTheAxis) {
    const std::string assembly = test::FixturePath("step/inch-assembly.step");
    ASSERT_EQ(Run(SectionScript("step " + test::FixturePath("step/inch-rod.step"), "lsc ЛСК-1")), kExitOk)
        << out << err;
    const std::string alone = Section();
    ASSERT_NE(alone.find("\n3: "), std::string::npos) << alone;
    for (const char* body : {"ROD", "1"}) {
        SCOPED_TRACE(body);
        ASSERT_EQ(Run(SectionScript("step " + assembly + " " + body, "lsc ЛСК-1")), kExitOk) << out << err;
        EXPECT_EQ(Section(), alone);
    }
    // The system set before the bolt is read: the section refuses it.
    EXPECT_EQ(Run("lsc ЛСК-1\n" + SectionScript("step " + assembly + " BOLT", "")), kExitCommandFailed) << out << err;
    EXPECT_NE(out.find("Деталь не содержит поверхностей вращения, совпадающих с осью Z ЛСК: ось вращения грани "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("параллельна ей и отстоит от неё на 127.000 мм"), std::string::npos) << out;
    EXPECT_EQ(Section(), "== section\n");
    // Set after it, the statement does: a refused command, no misread line.
    EXPECT_EQ(Run(SectionScript("step " + assembly + " BOLT", "lsc ЛСК-1")), kExitCommandFailed) << out << err;
    EXPECT_NE(err.find("lsc ЛСК-1: no face of the part turns about this axis; the nearest axis of revolution, of "
                       "face 1, lies 0.0000° and 127.0000 mm from it"),
              std::string::npos)
        << err;
}

// An assembly in inches places its bodies off the origin along X and Y: a
// pin with a flat and a hole across it along X (the flat facing the
// system's X) and a shaft with a hole across it along Y. Each, on the axis
// of its face 2 (a cylinder) or on its axis typed, turns as the same body
// written alone along Z: the section applies the placement its faces carry
// once, as the coordinate system does. (Applied twice, the pin's meridian
// stood off its cylinder and the section dug to the axis at the hole.)
TEST_F(StepSectionRunTest, TheBodiesOfAnInchAssemblyAlongXAndYTurnAsAlone) {
    const PartShape::Component bodies[] = {
        {"PIN", test::PinWithFlatAndCrossHole(), {25.4, 50.8, 76.2}, {1, 0, 0}, {0, 1, 0}},
        {"BOLT", test::ShaftWithCrossHole(), {127, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    PartShape::WriteStepAssembly("inch.step", "ASSEMBLY", {bodies[0], bodies[1]}, PartShape::LengthUnit::Inch);
    std::ifstream written("inch.step");
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find("CONVERSION_BASED_UNIT('INCH'"), std::string::npos);
    for (const PartShape::Component& body : bodies) {
        SCOPED_TRACE(body.name);
        body.shape.WriteStep("alone.step", body.name);
        for (const auto& [alone, placed] :
             {std::pair<std::string, std::string>{"lsc ЛСК-1 face:2", "lsc ЛСК-1 face:2"},
              {"lsc ЛСК-1", "lsc ЛСК-1 " + Numbers(body.offset) + " " + Numbers(body.z)}}) {
            SCOPED_TRACE(placed);
            ASSERT_EQ(Run(SectionScript("step alone.step", alone)), kExitOk) << out << err;
            const std::string section = Section();
            ASSERT_NE(section.find("\n3: "), std::string::npos) << section;
            ASSERT_EQ(Run(SectionScript("step inch.step " + body.name, placed)), kExitOk) << out << err;
            EXPECT_EQ(Section(), section);
        }
    }
}

// A journal lying along X with a keyway milled into it from below: the
// default system (along Z) stands on no face's axis, and its refusal names
// the axis the journal is turned about, not that of a keyway's rounded end
// (the nearest of all, along Z, about which the section does not close).
// The system put on the face named gives the journal's section, the keyway
// no recess of it: that of the plain journal.
TEST_F(StepSectionRunTest, TheAxisADefaultSystemsRefusalNamesGivesTheSection) {
    std::string sections[2];
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed);
        const PartShape journal = keyed ? test::JournalWithKeyway() : test::PlainJournal();
        journal.Rotated({0, 0, 0}, {0, 1, 0}, 90).WriteStep("journal.step", "Вал");
        ASSERT_EQ(Run(SectionScript("step journal.step", "lsc ЛСК-1")), kExitCommandFailed) << out << err;
        const std::string named = "the nearest axis of revolution, of face ";
        const std::size_t at = err.find(named);
        ASSERT_NE(at, std::string::npos) << err;
        const std::string face = err.substr(at + named.size(), err.find(',', at + named.size()) - at - named.size());
        EXPECT_NE(err.find("of face " + face + ", lies 90.0000° and 0.0000 mm from it"), std::string::npos) << err;
        ASSERT_EQ(Run(SectionScript("step journal.step", "lsc ЛСК-1 face:" + face)), kExitOk) << out << err;
        sections[keyed] = Section();
        EXPECT_NE(sections[keyed].find("\n3: "), std::string::npos) << sections[keyed];
    }
    EXPECT_EQ(sections[1], sections[0]);
}

// The notes of the styles a file's reader skipped are printed by the run as
// the host's text output.
TEST_F(StepSectionRunTest, TheRunPrintsTheNotesOfWhatTheImportSkipped) {
    ASSERT_EQ(Run("step " + test::FixturePath("step/styled-roller.step") + "\n"), kExitOk) << out << err;
    EXPECT_NE(out.find("output: import \""), std::string::npos) << out;
    EXPECT_NE(out.find("styled-roller.step\": entity #82 (FILL_AREA_STYLE) cannot be read and is skipped"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace zarvento::app
