// The canned cycles of a Fanuc-T kind of control read as the control runs
// them: the roughing, finishing and threading cycles of the bundled example
// and of a shaft with ring grooves against moves recorded apart from the
// reader (tests/fixtures/post/cycles, each file saying how it was made), the
// rules those moves follow case by case, the drilling and tapping cycles,
// and the blocks the control refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/numbers.h"
#include "post/written_program_reader.h"
#include "test_support.h"

namespace zarvento {
namespace {

std::vector<std::string> Lines(const std::string& relative) {
    std::ifstream in(test::FixturePath(relative));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A recorded move: its block, motion, ends (Z and X as a diameter), an
// arc's centre and radius.
struct Recorded {
    std::string block, g;
    double z1 = 0, d1 = 0, z2 = 0, d2 = 0, cz = 0, cd = 0, r = 0;
    bool arc = false;
};

std::vector<Recorded> RecordedMoves(const std::string& relative) {
    std::vector<Recorded> out;
    for (const std::string& line : Lines(relative)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Recorded m;
        in >> m.block >> m.g >> m.z1 >> m.d1 >> m.z2 >> m.d2;
        m.arc = static_cast<bool>(in >> m.cz >> m.cd >> m.r);
        out.push_back(m);
    }
    return out;
}

std::vector<WrittenMove> ControlMoves(const std::vector<std::string>& lines, std::vector<std::string>& faults,
                                      double scale = 1.0) {
    WrittenProgramFormat format;
    format.controlCycles = true;
    format.scale = scale;
    return ReadWrittenProgram(lines, format, &faults);
}

std::string BlockNumber(const std::string& line) {
    const std::size_t n = line.find('N');
    const std::size_t end = line.find(' ', n);
    return line.substr(n, end - n);
}

std::string Motion(const WrittenMove& m) {
    const int g = m.g;
    return g == 32 ? "G32" : std::string(g < 10 ? "G0" : "G") + std::to_string(g);
}

// The reader's moves of every cycle in the blocks are the recorded ones,
// move for move, within the words' rounding.
TEST(ControlCyclesTest, TheCyclesOfTheExampleAndOfAGroovedShaftMoveAsRecorded) {
    for (const std::string name : {"stepped-shaft", "grooved-shaft"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = Lines("post/cycles/" + name + ".nc");
        std::vector<std::string> faults;
        std::vector<WrittenMove> read;
        for (const WrittenMove& m : ControlMoves(lines, faults))
            if (m.cycle != 0) read.push_back(m);
        EXPECT_TRUE(faults.empty()) << faults.front();
        const std::vector<Recorded> recorded = RecordedMoves("post/cycles/" + name + ".moves");
        ASSERT_EQ(read.size(), recorded.size());
        constexpr double kRounding = 0.001;
        for (std::size_t k = 0; k < read.size(); ++k) {
            const WrittenMove& m = read[k];
            const Recorded& e = recorded[k];
            SCOPED_TRACE("move " + std::to_string(k) + " of " + e.block);
            ASSERT_GE(m.line, 0);
            EXPECT_EQ(BlockNumber(lines[static_cast<std::size_t>(m.line)]), e.block);
            EXPECT_EQ(Motion(m), e.g);
            EXPECT_NEAR(m.z1, e.z1, kRounding);
            EXPECT_NEAR(-2 * m.x1, e.d1, kRounding);
            EXPECT_NEAR(m.z2, e.z2, kRounding);
            EXPECT_NEAR(-2 * m.x2, e.d2, kRounding);
            EXPECT_EQ(m.Arc(), e.arc);
            if (m.Arc() && e.arc) {
                EXPECT_NEAR(m.cz, e.cz, kRounding);
                EXPECT_NEAR(-2 * m.cx, e.cd, kRounding);
                EXPECT_NEAR(m.r, e.r, kRounding);
            }
        }
    }
}

// A move of LinuxCNC's canonical output (its X a radius), and the Fanuc
// block its cycle stands for.
struct Canonical {
    std::string block;
    int g = 0;  // 0 traverse, 1 feed, 2 arc
    double z1 = 0, r1 = 0, z2 = 0, r2 = 0, cz = 0, cr = 0;
};

std::vector<Canonical> CanonicalMoves(const std::string& relative) {
    std::vector<Canonical> out;
    std::string block;
    double z = 0, r = 0;
    for (const std::string& line : Lines(relative)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string args = line.substr(open + 1, close - open - 1);
        if (line.find("COMMENT(\"") != std::string::npos) {
            block = args.substr(1, args.size() - 2);
            continue;
        }
        for (char& c : args) c = c == ',' ? ' ' : c;
        std::istringstream in(args);
        Canonical m;
        m.block = block;
        m.z1 = z, m.r1 = r;
        double y = 0;
        if (line.find("ARC_FEED") != std::string::npos) {
            m.g = 2;
            in >> m.z2 >> m.r2 >> m.cz >> m.cr;
        } else {
            m.g = line.find("STRAIGHT_FEED") != std::string::npos ? 1 : 0;
            in >> m.r2 >> y >> m.z2;
        }
        z = m.z2, r = m.r2;
        out.push_back(m);
    }
    return out;
}

// The library's moves of the Fanuc blocks as canonical ones, by block.
std::vector<Canonical> LibraryMoves(const std::string& name) {
    const std::vector<std::string> lines = Lines("post/cycles/" + name + ".nc");
    std::vector<std::string> faults;
    std::vector<Canonical> out;
    for (const WrittenMove& m : ControlMoves(lines, faults)) {
        if (m.cycle == 0) continue;
        Canonical c;
        c.block = BlockNumber(lines[static_cast<std::size_t>(m.line)]);
        c.g = m.Arc() ? 2 : (m.g == 0 ? 0 : 1);
        c.z1 = m.z1, c.r1 = -m.x1, c.z2 = m.z2, c.r2 = -m.x2, c.cz = m.cz, c.cr = -m.cx;
        out.push_back(c);
    }
    EXPECT_TRUE(faults.empty()) << faults.front();
    return out;
}

std::vector<Canonical> OfBlock(const std::vector<Canonical>& moves, const std::string& block) {
    std::vector<Canonical> out;
    for (const Canonical& m : moves)
        if (m.block == block && std::hypot(m.z2 - m.z1, m.r2 - m.r1) > 1e-3) out.push_back(m);
    return out;
}

// A roughing layer: its level (a radius) and its cut along Z.
struct Layer {
    double level = 0, zFrom = 0, zTo = 0;
};

// The cuts along Z at the levels of the roughing layers (the start point's
// radius less a whole number of depths of cut), the cuts of one level that
// meet joined; the end on the start side counted at the start point's Z.
std::vector<Layer> LayersOf(const std::vector<Canonical>& moves, double z0, double r0, double depth) {
    std::vector<Layer> out;
    for (const Canonical& m : moves) {
        if (m.g != 1 || std::fabs(m.r1 - m.r2) > 1e-6) continue;
        const double k = (r0 - m.r1) / depth;
        if (k < 0.5 || std::fabs(k - std::round(k)) > 1e-3) continue;
        const double from = std::min(std::max(m.z1, m.z2), z0), to = std::min(m.z1, m.z2);
        if (!out.empty() && std::fabs(out.back().level - m.r1) < 1e-6 && std::fabs(out.back().zTo - from) < 1e-3) {
            out.back().zTo = to;
            continue;
        }
        out.push_back({m.r1, from, to});
    }
    std::sort(out.begin(), out.end(), [](const Layer& a, const Layer& b) {
        return a.level != b.level ? a.level > b.level : a.zFrom > b.zFrom;
    });
    return out;
}

// A thread pass: its depth below the crest line where it starts, where it
// starts and ends along Z, and the length along Z of its pull-out.
struct ThreadPass {
    double depth = 0, zStart = 0, zEnd = 0, pullOut = 0;
};

// The passes of a threading cycle's moves, each a run of cuts; the crest
// line's radius at z given.
template <typename Crest>
std::vector<ThreadPass> PassesOf(const std::vector<Canonical>& moves, Crest crestAt) {
    std::vector<ThreadPass> out;
    bool cutting = false;
    for (const Canonical& m : moves) {
        if (m.g == 0) {
            cutting = false;
            continue;
        }
        if (!cutting) {
            out.push_back({crestAt(m.z1) - m.r1, m.z1, m.z2, 0.0});
        } else {
            out.back().zEnd = m.z2;
            out.back().pullOut += std::fabs(m.z2 - m.z1);
        }
        cutting = true;
    }
    return out;
}

// The moves of the roughing, finishing and threading cycles of the bundled
// example and of the grooved shaft against LinuxCNC's canonical moves of the
// same cycles, recorded from its interpreter (the .ngc programs say how they
// were derived from the Fanuc blocks, the .canon files how they were
// recorded). What the two dialects share is compared within the words'
// rounding (0.001 mm); where they differ by rule, the rule stands below and
// the rest is compared.
TEST(ControlCyclesTest, TheCyclesMoveAsLinuxCncMovesThem) {
    constexpr double kRounding = 0.001;
    struct Case {
        std::string name;
        std::string roughingBlock, finishingBlock, threadingBlock;  // the blocks running the cycles
        double z0, r0, depth;                                       // the roughing's start and depth of cut
        // The thread: its start, end, root radius at the end, taper (the
        // root's radius at the start less at the end), height, the
        // finishing allowance, finishing passes, pull-out along Z, and
        // LinuxCNC's crest radius and flank angle (Q).
        double tz0, tzEnd, rootEnd, taper, height, allowance;
        int finishing;
        double pullOut, crest, flank;
    };
    const Case cases[] = {
        {"stepped-shaft", "N9", "N28", "N76", 3.5, 24, 1.5, 1.95, -36.55, 14.08, 0, 0.92, 0.02, 1, 0, 15, 30},
        {"grooved-shaft", "N9", "N35", "N42", 3.5, 23.5, 2, 3, -9, 18.8, -0.4, 1.2, 0.05, 2, 2, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Canonical> linuxcnc = CanonicalMoves("post/cycles/" + c.name + ".canon");
        const std::vector<Canonical> library = LibraryMoves(c.name);
        ASSERT_FALSE(linuxcnc.empty());

        // G71. LinuxCNC also cuts a layer at the start point's own level and
        // begins each layer at the profile's first Z (behind the start by the
        // W allowance its subroutine carries); it takes pockets in its final
        // pass, level by level, where Fanuc's type II takes them with the
        // layers; its retracts and returns differ. The levels and each
        // layer's extent along Z, pockets included, are the same.
        {
            SCOPED_TRACE("roughing");
            const std::vector<Layer> theirs = LayersOf(OfBlock(linuxcnc, c.roughingBlock), c.z0, c.r0, c.depth);
            const std::vector<Layer> ours = LayersOf(OfBlock(library, c.roughingBlock), c.z0, c.r0, c.depth);
            ASSERT_GT(theirs.size(), 3u);
            ASSERT_EQ(ours.size(), theirs.size());
            for (std::size_t k = 0; k < ours.size(); ++k) {
                SCOPED_TRACE("layer " + std::to_string(k));
                EXPECT_NEAR(ours[k].level, theirs[k].level, kRounding);
                EXPECT_NEAR(ours[k].zFrom, theirs[k].zFrom, kRounding);
                EXPECT_NEAR(ours[k].zTo, theirs[k].zTo, kRounding);
            }
        }

        // G70: the same contour, move for move, from the start point; Fanuc
        // then returns to the start, LinuxCNC stays at the profile's end.
        {
            SCOPED_TRACE("finishing");
            std::vector<Canonical> theirs = OfBlock(linuxcnc, c.finishingBlock);
            std::vector<Canonical> ours = OfBlock(library, c.finishingBlock);
            while (!ours.empty() && ours.back().g == 0) ours.pop_back();
            while (!theirs.empty() && theirs.back().g == 0) theirs.pop_back();
            // LinuxCNC stayed at the roughing's end: its way to the start point is no part of the contour.
            const auto atStart = [&](const Canonical& m) {
                return std::fabs(m.z2 - c.z0) < kRounding && std::fabs(m.r2 - c.r0) < kRounding;
            };
            if (!theirs.empty() && atStart(theirs.front())) theirs.erase(theirs.begin());
            ASSERT_EQ(ours.size(), theirs.size());
            for (std::size_t k = 0; k < ours.size(); ++k) {
                SCOPED_TRACE("move " + std::to_string(k));
                EXPECT_EQ(ours[k].g, theirs[k].g);
                EXPECT_NEAR(ours[k].z1, theirs[k].z1, kRounding);
                EXPECT_NEAR(ours[k].r1, theirs[k].r1, kRounding);
                EXPECT_NEAR(ours[k].z2, theirs[k].z2, kRounding);
                EXPECT_NEAR(ours[k].r2, theirs[k].r2, kRounding);
                if (ours[k].g == 2) {
                    EXPECT_NEAR(ours[k].cz, theirs[k].cz, kRounding);
                    EXPECT_NEAR(ours[k].cr, theirs[k].cr, kRounding);
                }
            }
        }

        // G76. Both deepen by the first cut times the square root of the
        // pass's number and start each pass moved towards the end by its
        // depth times the flank's tangent. Fanuc stops the roughing at the
        // height less the finishing allowance (a pass there, or one the
        // minimum cut deepens) and cuts its finishing passes at the full
        // height; LinuxCNC has no allowance nor minimum, and its last pass
        // at the height with its spring passes (H) counts as Fanuc's
        // finishing passes. LinuxCNC cuts no taper along the thread: depths
        // are below each one's crest line. Fanuc cuts every pass to the
        // thread's end; LinuxCNC ends pass n short of it by the height less
        // the pass's depth times the flank's tangent (the pass slides along
        // the flank as a whole). The pull-out runs as far along Z in both.
        {
            SCOPED_TRACE("threading");
            const double rootStart = c.rootEnd + c.taper;
            const auto fanucCrest = [&](double z) {
                return rootStart + (c.rootEnd - rootStart) * (z - c.tz0) / (c.tzEnd - c.tz0) + c.height;
            };
            const std::vector<ThreadPass> theirs =
                PassesOf(OfBlock(linuxcnc, c.threadingBlock), [&](double) { return c.crest; });
            const std::vector<ThreadPass> ours = PassesOf(OfBlock(library, c.threadingBlock), fanucCrest);
            const double tangent = std::tan(c.flank * PI / 180);
            std::size_t rough = 0;
            while (rough < ours.size() && ours[rough].depth < c.height - c.allowance - kRounding) ++rough;
            ASSERT_GT(rough, 3u);
            ASSERT_GE(theirs.size(), rough);
            int fullOurs = 0, fullTheirs = 0;
            for (const ThreadPass& p : ours) fullOurs += std::fabs(p.depth - c.height) < kRounding;
            for (const ThreadPass& p : theirs) fullTheirs += std::fabs(p.depth - c.height) < kRounding;
            EXPECT_EQ(fullOurs, c.finishing);
            EXPECT_EQ(fullTheirs, fullOurs);
            for (std::size_t k = 0; k < rough; ++k) {
                SCOPED_TRACE("pass " + std::to_string(k));
                EXPECT_NEAR(ours[k].depth, theirs[k].depth, kRounding);
                EXPECT_NEAR(ours[k].zStart, theirs[k].zStart, kRounding);
            }
            for (std::size_t k = 0; k < ours.size(); ++k) {
                SCOPED_TRACE("pass " + std::to_string(k));
                EXPECT_NEAR(ours[k].zStart, c.tz0 - ours[k].depth * tangent, kRounding);
                EXPECT_NEAR(ours[k].zEnd, c.tzEnd, kRounding);
                EXPECT_NEAR(ours[k].pullOut, c.pullOut, kRounding);
            }
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                SCOPED_TRACE("their pass " + std::to_string(k));
                EXPECT_NEAR(theirs[k].zStart, c.tz0 - theirs[k].depth * tangent, kRounding);
                EXPECT_NEAR(theirs[k].zEnd, c.tzEnd + (c.height - theirs[k].depth) * tangent, kRounding);
                EXPECT_NEAR(theirs[k].pullOut, c.pullOut, kRounding);
            }
        }
    }
}

// A step of 10 on the radius from the start at diameter 50 down to 30:
// its layers, the contour pass, and what the words change.
TEST(ControlCyclesTest, RoughingLayersFollowTheWords) {
    const std::vector<std::string> start{"N1 G00 X50 Z2", "N2 G71 U4 R1"};
    const auto roughing = [&](const std::string& second, const std::vector<std::string>& profile) {
        std::vector<std::string> lines = start;
        lines.push_back(second);
        lines.insert(lines.end(), profile.begin(), profile.end());
        std::vector<std::string> faults;
        std::vector<WrittenMove> moves;
        for (const WrittenMove& m : ControlMoves(lines, faults))
            if (m.cycle == 71) moves.push_back(m);
        EXPECT_TRUE(faults.empty()) << faults.front();
        return moves;
    };
    const std::vector<std::string> step{"N4 G00 X30", "N5 G01 Z-20", "N6 X50"};
    // Layers at diameters 42 and 34, each cut to z = -20, retracted by 1 at
    // 45 degrees and taken back at 1 above; then back to the start, the
    // profile at feed and back.
    std::vector<WrittenMove> moves = roughing("N3 G71 P4 Q6 U0 W0 F0.3", step);
    const double expected[][5] = {{0, 2, 50, 2, 42},  {1, 2, 42, -20, 42}, {1, -20, 42, -19, 44}, {0, -19, 44, 2, 44},
                                  {0, 2, 44, 2, 34},  {1, 2, 34, -20, 34}, {1, -20, 34, -19, 36}, {0, -19, 36, 2, 36},
                                  {0, 2, 36, 2, 50},  {0, 2, 50, 2, 30},   {1, 2, 30, -20, 30},   {1, -20, 30, -20, 50},
                                  {0, -20, 50, 2, 50}};
    ASSERT_EQ(moves.size(), std::size(expected));
    for (std::size_t k = 0; k < moves.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(moves[k].g, static_cast<int>(expected[k][0]));
        EXPECT_NEAR(moves[k].z1, expected[k][1], 1e-9);
        EXPECT_NEAR(-2 * moves[k].x1, expected[k][2], 1e-9);
        EXPECT_NEAR(moves[k].z2, expected[k][3], 1e-9);
        EXPECT_NEAR(-2 * moves[k].x2, expected[k][4], 1e-9);
        EXPECT_NEAR(moves[k].feed, 0.3, 1e-12);
        EXPECT_EQ(moves[k].line, 2);
    }
    // The allowance moves the profile: the layers stop 0.5 short of the
    // step's face and the contour pass runs 1 above the diameter.
    moves = roughing("N3 G71 P4 Q6 U2 W0.5 F0.3", step);
    EXPECT_NEAR(moves[1].z2, -19.5, 1e-9);
    bool contour = false;
    for (const WrittenMove& m : moves) contour = contour || (m.g == 1 && std::fabs(-2 * m.x1 - 32) < 1e-9);
    EXPECT_TRUE(contour);
    // A P block at feed plunges into each layer at feed.
    moves = roughing("N3 G71 P4 Q6 U0 W0 F0.3", {"N4 G01 X30", "N5 Z-20", "N6 X50"});
    EXPECT_EQ(moves[0].g, 1);
    // A pocket: type II (the P block names Z) cuts it from the deepest
    // layer cut across the way there, type I leaves it to the contour pass.
    const std::vector<std::string> pocket{"N5 G01 Z-10", "N6 X30", "N7 Z-20", "N8 X40", "N9 Z-30", "N10 X50"};
    std::vector<std::string> typeII{"N4 G00 X40 Z2"}, typeI{"N4 G00 X40"};
    typeII.insert(typeII.end(), pocket.begin(), pocket.end());
    typeI.insert(typeI.end(), pocket.begin(), pocket.end());
    const auto cutsAt = [](const std::vector<WrittenMove>& ms, double d) {
        int n = 0;
        for (const WrittenMove& m : ms) n += m.g == 1 && std::fabs(-2 * m.x1 - d) < 1e-9 && m.x1 == m.x2;
        return n;
    };
    EXPECT_EQ(cutsAt(roughing("N3 G71 P4 Q10 U0 W0 F0.3", typeII), 34), 1);
    EXPECT_EQ(cutsAt(roughing("N3 G71 P4 Q10 U0 W0 F0.3", typeI), 34), 0);
}

// A shaft faced and turned to 32 (its corner an arc), then to 42 behind z =
// -99, from the start on the bar's 44: the third layer lies on the 32 the
// arc ends at. It cuts the face's stretch up to the arc's end and stops
// there, as the others stop at the profile's rise; none runs on through the
// shoulder behind.
TEST(ControlCyclesTest, ALayerOnTheProfilesLevelStopsWhereItRises) {
    const std::vector<std::string> lines{"N1 G00 X44 Z3.5",
                                         "N2 G71 U2 R1.5",
                                         "N3 G71 P4 Q12 U1 W0.5 F0.25",
                                         "N4 G00 X-1.6",
                                         "N5 G01 Z0.5",
                                         "N6 G01 X29.4",
                                         "N7 G03 X31 Z-0.3 R0.8",
                                         "N8 G01 Z-99.5",
                                         "N9 G01 X39.4",
                                         "N10 G03 X41 Z-100.3 R0.8",
                                         "N11 G01 Z-201.5",
                                         "N12 G01 X44"};
    std::vector<std::string> faults;
    std::vector<double> ends;  // where the layer at 32 ends
    for (const WrittenMove& m : ControlMoves(lines, faults)) {
        if (m.cycle != 71 || m.g != 1 || std::fabs(m.x1 - m.x2) > 1e-9 || m.z2 > m.z1) continue;
        const double d = -2 * m.x1;
        // The shoulder stands at 42 from z = -99 on.
        if (d < 42 - 1e-6) {
            EXPECT_GE(m.z2, -99 - 1e-6) << "a cut at " << d;
        }
        if (std::fabs(d - 32) < 1e-6 && m.z1 > 3) ends.push_back(m.z2);
    }
    EXPECT_TRUE(faults.empty());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0], 0.2, 1e-6);
}

TEST(ControlCyclesTest, ThreadPassesDeepenBySquareRootsAlongOneFlank) {
    std::vector<std::string> faults;
    std::vector<WrittenMove> moves;
    for (const WrittenMove& m :
         ControlMoves({"N1 G00 X24 Z5", "N2 G76 P020060 Q100 R0.05", "N3 G76 X18 Z-20 P1000 Q400 F2"}, faults))
        if (m.cycle == 76) moves.push_back(m);
    EXPECT_TRUE(faults.empty());
    // Depths 0.4, 0.566, 0.693, 0.8, then 0.9 (0.894 would cut less than
    // 0.1), 0.95 (the height less the allowance), then twice 1: the radius
    // of each cut 10 less the depth below the crest, its start moved by the
    // depth's tan 30 degrees towards the end.
    const double depths[] = {0.4, 0.4 * std::sqrt(2.0), 0.4 * std::sqrt(3.0), 0.8, 0.9, 0.95, 1.0, 1.0};
    ASSERT_EQ(moves.size(), 4 * std::size(depths));
    for (std::size_t k = 0; k < std::size(depths); ++k) {
        SCOPED_TRACE(k);
        const WrittenMove& in = moves[4 * k];
        const WrittenMove& cut = moves[4 * k + 1];
        EXPECT_EQ(in.g, 0);
        EXPECT_NEAR(in.z2, 5 - depths[k] * std::tan(PI / 6), 1e-9);
        EXPECT_EQ(cut.g, 32);
        EXPECT_NEAR(-cut.x1, 10 - depths[k], 1e-9);
        EXPECT_NEAR(cut.z2, -20, 1e-9);
        EXPECT_NEAR(cut.feed, 2, 1e-12);
        EXPECT_NEAR(moves[4 * k + 3].z2, 5, 1e-9);
        EXPECT_NEAR(-moves[4 * k + 3].x2, 12, 1e-9);
    }
    // In inches: the height and the cuts in ten-thousandths of an inch.
    std::vector<WrittenMove> inch;
    for (const WrittenMove& m :
         ControlMoves({"N1 G00 X1 Z0.2", "N2 G76 P010060 Q40 R0.002", "N3 G76 X0.7 Z-1 P394 Q158 F0.08"}, faults, 25.4))
        if (m.cycle == 76) inch.push_back(m);
    ASSERT_GT(inch.size(), 3u);
    EXPECT_NEAR(-inch[1].x1, (0.35 + 0.0394 - 0.0158) * 25.4, 1e-9);
    EXPECT_NEAR(-inch[inch.size() - 3].x1, 0.35 * 25.4, 1e-9);
}

TEST(ControlCyclesTest, DrillingPecksAndTappingStrokes) {
    std::vector<std::string> faults;
    const std::vector<WrittenMove> drill =
        ControlMoves({"N1 G97 S800 F0.1", "N2 G00 X0 Z3", "N3 G83 Z-10 Q5000 P500", "N4 G80"}, faults);
    EXPECT_TRUE(faults.empty());
    // In 5 to z = -2, out, down to 0.254 short; in to -7, out, down; in to
    // -10, the dwell, out.
    const double path[][3] = {{1, 3, -2},     {0, -2, 3},       {0, 3, -1.746}, {1, -1.746, -7}, {0, -7, 3},
                              {0, 3, -6.746}, {1, -6.746, -10}, {4, -10, -10},  {0, -10, 3}};
    std::vector<WrittenMove> own;
    for (const WrittenMove& m : drill)
        if (m.cycle == 83) own.push_back(m);
    ASSERT_EQ(own.size(), std::size(path));
    for (std::size_t k = 0; k < own.size(); ++k) {
        EXPECT_EQ(own[k].g, static_cast<int>(path[k][0])) << k;
        EXPECT_NEAR(own[k].z1, path[k][1], 1e-9) << k;
        EXPECT_NEAR(own[k].z2, path[k][2], 1e-9) << k;
    }
    EXPECT_NEAR(own[7].dwell, 0.5, 1e-12);
    EXPECT_NEAR(own[0].feed, 0.1, 1e-12);
    const std::vector<WrittenMove> tap = ControlMoves({"N1 G00 X0 Z3", "N2 G84 Z-12 F1.25", "N3 G80"}, faults);
    ASSERT_EQ(tap.size(), 3u);
    EXPECT_EQ(tap[1].g, 1);
    EXPECT_NEAR(tap[1].z2, -12, 1e-9);
    EXPECT_NEAR(tap[2].z2, 3, 1e-9);
    EXPECT_NEAR(tap[2].feed, 1.25, 1e-12);
}

// A finishing cycle reads again the blocks its P and Q name: those that had
// comments or a carriage return are read without them, as the plain ones.
TEST(ControlCyclesTest, FinishingReadsItsProfileBlocksWithoutTheirComments) {
    const std::vector<std::string> plain{"N1 G00 X50 Z2", "N2 G00 X30", "N3 G01 Z-20 F0.2", "N4 X40 Z-25",
                                         "N5 G70 P2 Q4"};
    const std::vector<std::vector<std::string>> commented{
        {"N1 G00 X50 Z2", "N2 G00 X30 (PROFILE)", "N3 G01 (Z-5) Z-20 F0.2", "N4 X40 Z-25\r", "N5 G70 P2 Q4"},
        {"N1 G00 X50 Z2", "N2 (X10) G00 X30", "N3 G01 Z-20 F0.2\r", "N4 X40 Z-25 (END", "N5 G70 P2 Q4"},
    };
    std::vector<std::string> faults;
    const std::vector<WrittenMove> expected = ControlMoves(plain, faults);
    ASSERT_TRUE(faults.empty());
    ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const WrittenMove& m) { return m.cycle == 70; }), 0);
    for (const auto& lines : commented) {
        SCOPED_TRACE(lines[2]);
        const std::vector<WrittenMove> moves = ControlMoves(lines, faults);
        EXPECT_TRUE(faults.empty());
        ASSERT_EQ(moves.size(), expected.size());
        for (std::size_t k = 0; k < moves.size(); ++k) {
            EXPECT_EQ(moves[k].g, expected[k].g) << k;
            EXPECT_EQ(moves[k].cycle, expected[k].cycle) << k;
            EXPECT_DOUBLE_EQ(moves[k].z1, expected[k].z1) << k;
            EXPECT_DOUBLE_EQ(moves[k].x1, expected[k].x1) << k;
            EXPECT_DOUBLE_EQ(moves[k].z2, expected[k].z2) << k;
            EXPECT_DOUBLE_EQ(moves[k].x2, expected[k].x2) << k;
        }
    }
}

TEST(ControlCyclesTest, CyclesTheControlRefusesAreFaults) {
    const std::vector<std::vector<std::string>> programs{
        {"N1 G00 X50 Z2", "N3 G71 P4 Q5 U0 W0 F0.3", "N4 G00 X30", "N5 G01 Z-20"},
        {"N1 G00 X50 Z2", "N2 G71 U0 R1", "N3 G71 P4 Q5 U0 W0 F0.3", "N4 G00 X30", "N5 G01 Z-20"},
        {"N1 G00 X50 Z2", "N2 G71 U2 R1", "N3 G71 P4 Q6 U0 W0 F0.3", "N4 G00 X30", "N5 G01 Z-20", "N6 Z-10"},
        {"N1 G00 X50 Z2", "N2 G71 U2 R1", "N3 G71 P4 Q9 U0 W0 F0.3", "N4 G00 X30", "N5 G01 Z-20"},
        {"N1 G00 X50 Z2", "N2 G71 U0.0005 R1", "N3 G71 P4 Q5 U0 W0 F0.3", "N4 G00 X30", "N5 G01 Z-20"},
        {"N1 G00 X50 Z2", "N2 G70 P4 Q5"},
        {"N1 G00 X24 Z5", "N2 G76 X18 Z-20 P1000 Q400 F2"},
        {"N1 G00 X24 Z5", "N2 G76 P010060 Q100 R0", "N3 G76 X18 Z-20 P1000 Q0 F2"},
        {"N1 G00 X0 Z3", "N2 G83 Q5000"},
    };
    for (const auto& lines : programs) {
        SCOPED_TRACE(lines.back());
        std::vector<std::string> faults;
        ControlMoves(lines, faults);
        EXPECT_EQ(faults.size(), 1u);
    }
}

// Words no program means, which a fuzzer found once (a G76 packing more
// digits than any number holds), read to faults or moves and nothing worse.
TEST(ControlCyclesTest, AbsurdWordsAreReadWithoutHarm) {
    const std::vector<std::vector<std::string>> programs{
        {"N1 G00 X24 Z5", "N2 G76 P" + std::string(74, '2') + " Q50 R0.02", "N3 G76 X18 Z-20 P1000 Q400 F2"},
        {"N1 G00 X24 Z5", "N2 G71 U1 R1", "N3 G71 P1e300 Q-1e300 U0 W0 F0.3", "N4 G00 X30"},
        {"N1 G00 X1e300 Z5", "N2 G71 U1 R1", "N3 G71 P4 Q5 U0 W0 F0.3", "N4 G00 X30", "N5 G01 Z-1e300"},
        {"N1 G00 X0 Z1e300", "N2 G83 Z-1e300 Q1 P1"},
        {"N1 G00 X24 Z1e300", "N2 G76 P010060 Q50 R0", "N3 G76 X18 Z-1e300 P1000 Q400 F2"},
    };
    for (const auto& lines : programs) {
        SCOPED_TRACE(lines.back());
        for (const double scale : {1.0, 25.4}) {
            std::vector<std::string> faults;
            ControlMoves(lines, faults, scale);
        }
    }
}

}  // namespace
}  // namespace zarvento
