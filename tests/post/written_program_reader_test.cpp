// The reader of programs as written, which the main job checks programs
// with and the tests read them with: modal motion, the X conventions and the
// units, arcs by R or by I and K in the sense their letter has as printed,
// returns to the reference point, thread cuts, machine cycles, and blocks no
// control could read.
#include "post/written_program_reader.h"
#include "nc/frame_text_format.h"
#include "platform/core/numbers.h"
#include "platform/core/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zarvento {
namespace {

struct Case {
    const char* name;
    int xMode;
    double scale;
    std::vector<std::string> blocks;
    // The last move: its kind, start and end in (z, x), x the negated radius.
    int g;
    double z1, x1, z2, x2;
    int count;  // moves read
};

TEST(WrittenProgramReaderTest, AThreadingCyclesDeepestPassIsAThreadCut) {
    std::vector<std::string> faults;
    const std::vector<WrittenMove> moves =
        ReadWrittenProgram({"G00 X22 Z1.5", "G76 X18.16 Z-26.55 P920 Q367 F1.5", "G00 X40"}, {}, &faults);
    EXPECT_TRUE(faults.empty());
    ASSERT_EQ(moves.size(), 6u);
    EXPECT_EQ(moves[2].g, 32);
    EXPECT_DOUBLE_EQ(moves[2].z1, 1.5);
    EXPECT_DOUBLE_EQ(moves[2].z2, -26.55);
    EXPECT_DOUBLE_EQ(moves[2].x2, -9.08);
    // The cycle ends where it began.
    EXPECT_DOUBLE_EQ(moves[5].z1, 1.5);
    EXPECT_DOUBLE_EQ(moves[5].x1, -11);
}

TEST(WrittenProgramReaderTest, BlocksAreReadAsAControlReadsThem) {
    const Case cases[] = {
        {"a rapid, then a modal feed", 0, 1.0, {"N1 G00 X40 Z5", "N2 Z-30"}, 0, 5, -20, -30, -20, 2},
        {"feed after rapid", 0, 1.0, {"G00 X40 Z5", "G01 X30 F0.2"}, 1, 5, -20, 5, -15, 2},
        {"radius in -X", 1, 1.0, {"G00 X-20 Z5", "G01 X-15"}, 1, 5, -20, 5, -15, 2},
        {"radius in +X", 2, 1.0, {"G00 X20 Z5", "G01 X15"}, 1, 5, -20, 5, -15, 2},
        {"inches", 0, 25.4, {"G00 X2 Z1"}, 0, 0, 0, 25.4, -25.4, 1},
        {"comments are no words", 0, 1.0, {"(X100 Z100) G00 X40 (Z7) Z5"}, 0, 0, 0, 5, -20, 1},
        // A block saved with a carriage return, and one without comments, read whole.
        {"a comment left open, a carriage return",
         0,
         1.0,
         {"G00 X40 Z5\r", "G01 Z-30 (X100 Z100\r"},
         1,
         5,
         -20,
         -30,
         -20,
         2},
        {"a block without comments", 0, 1.0, {"G00 X40 Z5", "G01 Z-30 F0.2"}, 1, 5, -20, -30, -20, 2},
        {"blocks without a move", 0, 1.0, {"G00 G40 G80", "M03", "G97 S500 F0.2", "G00 X40 Z5"}, 0, 0, 0, 5, -20, 1},
        {"a thread cut", 0, 1.0, {"G00 X20 Z5", "G32 Z-20 F1.5"}, 32, 5, -10, -20, -10, 2},
        // Read as its deepest pass: in, along the thread, out, and back.
        {"a threading cycle",
         0,
         1.0,
         {"G00 X22 Z1.5", "G76 P010060 Q50 R0.02", "G76 X18.16 Z-26.55 P920 Q367 F1.5"},
         0,
         -26.55,
         -11,
         1.5,
         -11,
         5},
        {"a return to the reference on X",
         0,
         1.0,
         {"G00 X40 Z5", "G28 U0", "G00 Z-3"},
         0,
         5,
         -WrittenProgramReader::kReference,
         -3,
         -WrittenProgramReader::kReference,
         2},
        // Letters are read in either case.
        {"lower case, a return to the reference on Z",
         0,
         1.0,
         {"g00 x40 z5", "g28 w0", "g01 x30 f0.2"},
         1,
         WrittenProgramReader::kReference,
         -20,
         WrittenProgramReader::kReference,
         -15,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenProgramFormat format;
        format.xMode = c.xMode;
        format.scale = c.scale;
        std::vector<std::string> faults;
        const std::vector<WrittenMove> moves = ReadWrittenProgram(c.blocks, format, &faults);
        EXPECT_TRUE(faults.empty());
        ASSERT_EQ(static_cast<int>(moves.size()), c.count);
        const WrittenMove& m = moves.back();
        EXPECT_EQ(m.g, c.g);
        EXPECT_NEAR(m.z1, c.z1, 1e-12);
        EXPECT_NEAR(m.x1, c.x1, 1e-12);
        EXPECT_NEAR(m.z2, c.z2, 1e-12);
        EXPECT_NEAR(m.x2, c.x2, 1e-12);
        EXPECT_EQ(m.line, static_cast<int>(c.blocks.size()) - 1);
    }
}

// The spindle speed in force goes with every move: the S word of a G97 or
// G96 block (its mode named), of a plain block, never G50's limit; a
// finishing cycle's moves take the speed of the block before it. An S word
// that is no number is passed over, as before it was read; a cutting speed
// in an inch program is read from feet a minute.
TEST(WrittenProgramReaderTest, MovesCarryTheSpindleSpeedInForce) {
    struct SpeedCase {
        const char* name;
        std::vector<std::string> blocks;
        double speed;
        int mode;
        double scale = 1.0;
    };
    const SpeedCase cases[] = {
        {"none yet", {"G00 X40 Z5"}, 0.0, 0},
        {"G97", {"G97 S1200 F0.25", "G00 X40 Z5"}, 1200.0, 97},
        {"G96 after its limit", {"G50 S2500", "G96 S180", "G01 X40 Z5 F0.2"}, 180.0, 96},
        {"a limit after G96", {"G96 S180", "G50 S2500", "G01 X40 Z5 F0.2"}, 180.0, 96},
        {"a plain S keeps the mode", {"G96 S180", "S200", "G01 X40 Z5 F0.2"}, 200.0, 96},
        {"an S that is no number", {"G97 S800", "SPINDLE", "G00 X40 Z5"}, 800.0, 97},
        {"a finishing cycle",
         {"N1 G97 S500 F0.25", "N2 G00 X40 Z5", "N3 G01 Z-30", "N4 G00 X50", "G97 S1800 F0.1", "G70 P2 Q4"},
         1800.0,
         97},
        // Under G20 a cutting speed is in feet a minute.
        {"G96 in inches", {"G20", "G96 S591", "G01 X2 Z0.2 F0.01"}, 591 * 0.3048, 96, 25.4},
        {"G97 in inches", {"G20", "G97 S800", "G01 X2 Z0.2 F0.01"}, 800.0, 97, 25.4},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenProgramFormat format;
        format.controlCycles = true;
        format.scale = c.scale;
        std::vector<std::string> faults;
        const std::vector<WrittenMove> moves = ReadWrittenProgram(c.blocks, format, &faults);
        EXPECT_TRUE(faults.empty());
        ASSERT_FALSE(moves.empty());
        EXPECT_NEAR(moves.back().speed, c.speed, 1e-9);
        EXPECT_EQ(moves.back().speedMode, c.mode);
    }
}

// A quarter of a circle of radius 5 about (z, radius) = (0, 10), from
// (5, 10) to (0, 15): counter-clockwise with Z right and the radius up, G03
// as printed in diameter or in +X, G02 printed in -X; by R and by I, K.
TEST(WrittenProgramReaderTest, ArcsTakeTheirCentreAndSenseAsPrinted) {
    struct ArcCase {
        int xMode;
        const char* start;
        const char* arc;
    } cases[] = {
        {0, "G00 X20 Z5", "G03 X30 Z0 R5"},       {0, "G00 X20 Z5", "G03 X30 Z0 I0 K-5"},
        {2, "G00 X10 Z5", "G03 X15 Z0 R5"},       {1, "G00 X-10 Z5", "G02 X-15 Z0 R5"},
        {1, "G00 X-10 Z5", "G02 X-15 Z0 I0 K-5"},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.arc);
        WrittenProgramFormat format;
        format.xMode = c.xMode;
        const std::vector<WrittenMove> moves = ReadWrittenProgram({c.start, c.arc}, format);
        ASSERT_EQ(moves.size(), 2u);
        const WrittenMove& m = moves.back();
        EXPECT_TRUE(m.Arc());
        EXPECT_NEAR(m.cz, 0.0, 1e-9);
        EXPECT_NEAR(m.cx, -10.0, 1e-9);
        EXPECT_NEAR(m.r, 5.0, 1e-9);
        // Counter-clockwise with the radius up is clockwise in (z, x).
        EXPECT_NEAR(m.sweep, -PI / 2, 1e-9);
    }
}

// After a machine cycle's profile the control stands where the cycle began;
// a return to the reference point that names no axis leaves the position
// unknown until a block names one.
TEST(WrittenProgramReaderTest, CyclesAndReturnsToAnUnknownPoint) {
    WrittenProgramReader reader(WrittenProgramFormat{});
    std::vector<WrittenMove> moves;
    reader.Read("G00 X40 Z5", 0, moves);
    reader.BeginCycle();
    reader.Read("G71 U1.5 R0.5", 1, moves);
    reader.Read("G01 X20 Z-30", 2, moves);
    reader.EndCycle();
    reader.Read("G00 Z10", 3, moves);
    reader.Read("G28", 4, moves);
    reader.Read("G00 X50", 5, moves);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_TRUE(moves[1].inCycle);
    EXPECT_FALSE(moves[2].inCycle);
    EXPECT_EQ(moves[2].z1, 5.0);
    EXPECT_EQ(moves[2].x1, -20.0);
    EXPECT_TRUE(moves[2].fromKnownPoint);
    EXPECT_FALSE(moves[3].fromKnownPoint);
    EXPECT_TRUE(reader.Faults().empty());
}

TEST(WrittenProgramReaderTest, BlocksNoControlReadsAreFaults) {
    for (const char* block : {"G01 X? Z5", "G01 X1.2.3", "G02 X30 Z0", "G02 X60 Z0 R1"}) {
        SCOPED_TRACE(block);
        std::vector<std::string> faults;
        ReadWrittenProgram({"G00 X20 Z5", block}, WrittenProgramFormat{}, &faults);
        EXPECT_EQ(faults.size(), 1u);
    }
}

// A block that moves under a G word whose meaning the reader does not know
// is a fault naming the word, not a move of the modal motion; so is a word
// that changes how every later block reads. A dwell moves nothing, whatever
// its words.
TEST(WrittenProgramReaderTest, MovesUnderUnknownWordsAreFaultsByName) {
    const struct {
        const char* block;
        const char* named;  // empty: read, no fault
        std::size_t moves;
    } cases[] = {
        {"G33 X18 Z-20 K1.5", "G33", 1},
        {"G33.1 Z-20 K1.25", "G33.1", 1},
        {"G50 X100 Z100", "G50", 1},
        {"G91", "G91", 1},
        {"G53 G00 X200", "G53", 1},
        {"G04 X1.5", "", 1},
        {"G04 P500", "", 1},
        {"G90 G40 G01 X18 Z-20", "", 2},
        {"G50 S2000", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        std::vector<std::string> faults;
        const std::vector<WrittenMove> moves =
            ReadWrittenProgram({"G00 X20 Z5", c.block}, WrittenProgramFormat{}, &faults);
        EXPECT_EQ(moves.size(), c.moves);
        if (*c.named == '\0') {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults.front().find(std::string(c.named) + ", which the program's check cannot read: " + c.block),
                  std::string::npos)
            << faults.front();
    }
}

// A description that writes its control's own thread pass (G33 ... K) and
// dwell has them read as a thread cut at its lead and as a dwell.
TEST(WrittenProgramReaderTest, TheDescriptionsOwnThreadAndDwellWordsAreRead) {
    WrittenProgramFormat format;
    format.threadCode = 33;
    format.threadLead = 'K';
    format.dwellCode = 4;
    std::vector<std::string> faults;
    const std::vector<WrittenMove> moves = ReadWrittenProgram(
        {"G00 X20 Z5", "G01 X18.2 F0.1", "G33 Z-20 K1.5", "G4 P0.5", "G00 X24", "G32 Z5 F2"}, format, &faults);
    EXPECT_TRUE(faults.empty());
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(moves[2].g, 32);
    EXPECT_DOUBLE_EQ(moves[2].feed, 1.5);
    EXPECT_DOUBLE_EQ(moves[2].z2, -20.0);
    EXPECT_EQ(moves[3].g, 0);
    // The Fanuc-T word is read still.
    EXPECT_EQ(moves[4].g, 32);
    EXPECT_DOUBLE_EQ(moves[4].feed, 2.0);
}

// A word's number is read as ParseDouble reads it, the plain decimals
// without it: every text gives the value (to the bit) or the fault the
// general reading gives, whatever stands around the word.
TEST(WrittenProgramReaderTest, WordNumbersReadAsTheGeneralConversion) {
    std::istringstream numbers(
        "5 -5 +5 +-5 -+5 1. .5 -.5 0.1 -0 0 -0. 007.250 1e3 1.2.3 . - + 1.5x 0x10 nan 123456789012345 "
        "1234567890123456 1.000000001 1.0000000001 12345678901234567890123 99999999999999.9");
    const std::pair<const char*, const char*> forms[] = {{"G01 Z", ""}, {"G01\tz", "\tF0.2"}, {"N7 G01 X20 Z", " M08"}};
    for (std::string text; numbers >> text;) {
        double expected = 0.0;
        const std::string plain = text.front() == '+' ? text.substr(1) : text;
        const bool readable = ReadPlainDecimal(plain, expected) || ParseDouble(text, expected);
        for (const auto& [before, after] : forms) {
            const std::string block = before + text + after;
            SCOPED_TRACE(block);
            std::vector<std::string> faults;
            const std::vector<WrittenMove> moves = ReadWrittenProgram({"G00 X40 Z5", block}, {}, &faults);
            if (!readable) {
                EXPECT_EQ(faults.size(), 1u);
                continue;
            }
            EXPECT_TRUE(faults.empty());
            ASSERT_EQ(moves.size(), 2u);
            EXPECT_EQ(std::signbit(moves[1].z2), std::signbit(expected));
            EXPECT_EQ(moves[1].z2, expected);
        }
    }
}

}  // namespace
}  // namespace zarvento
