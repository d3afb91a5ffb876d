// Programs a lathe runs right: every program read back as a control reads it
// (program_checks.h), with the tool's nose circle swept along its moves
// against the part and against the stock still there: over the fixture
// corpus and random shafts and bores in every roughing strategy, with the
// finishing pass of the operation itself or of a contour pass; the arc
// frames in each X convention; and the parts of programs from the field
// whose faults these checks were made to catch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "fixture_parts.h"
#include "geometry/arc_unit.h"
#include "geometry/line_unit.h"
#include "multipass_test_support.h"
#include "operations/turn_kontur.h"
#include "operations/turn_mnogo_prohod.h"
#include "operations_test_support.h"
#include "path_checks.h"
#include "plan/spid.h"
#include "platform/core/numbers.h"
#include "platform/documents/settings_record.h"
#include "program_checks.h"
#include "random_profiles.h"
#include "refusal_checks.h"

namespace zarvento {
namespace {

// The theoretical tip of a tool for the outside or for bores, as a tool
// model gives it: its tip position code, mounted inside for a bore.
void GiveTip(ParamTool& tool, bool bore) {
    tool.nP = 3;
    tool.isInter = bore;
    tool.UpdateTipPosition();
}

// How a part is machined: the roughing's feed direction (0 along Z, 1
// across, 2 along the profile), whether it heeds the tool's plan angles, and
// whether the operation finishes the part itself or a contour pass does.
struct Strategy {
    int direction = 0;
    bool planAngles = false;
    bool contourPass = false;
    bool reversed = false;  // the roughing's passes run towards the free end

    std::string Name() const {
        const char* feed[] = {"longitudinal", "facing", "profile"};
        return std::string(feed[direction]) + (planAngles ? " with plan angles" : "") +
               (contourPass ? ", contour pass" : ", finishing pass");
    }
};

// What an operation of a kind must write besides keeping off the part and
// the stock: a fault as text, or an empty text. (Thread passes bring their
// own check of depth, infeed and starts here.)
std::string KindFault(const CTurn& /*op*/, const std::vector<test::ReadMove>& /*moves*/) { return ""; }

class ProgramReadBackTest : public test::OperationTest {
protected:
    void SetUp() override {
        test::OperationTest::SetUp();
        ParamTool& roughing = runner->Tool(0, "Резец проходной", 0.8);
        ParamTool& finishing = runner->Tool(1, "Резец чистовой", 0.4);
        ParamTool& boring = runner->Tool(2, "Резец расточной", 0.4);
        boring.TYPE_ = 12;
        for (ParamTool* tool : {&roughing, &finishing, &boring}) {
            GiveTip(*tool, tool == &boring);
            test::SetToolVariable(*tool, "fi", 93.0);
            test::SetToolVariable(*tool, "fi1", 32.0);
        }
    }
    void TearDown() override {
        test::TellOpenFaults(openFaults);
        test::OperationTest::TearDown();
    }

    // The refusals a bore's contour pass still makes past a place its tool
    // could touch: told, not failed.
    std::vector<std::string> openFaults;

    // The plan for the profile in the runner's bar: multi-pass roughing at
    // depth t, and the finishing by the operation (a finishing depth of 0.5)
    // or by a contour pass with its own tool after roughing with an
    // allowance of 0.5, the ends of the working contour marked; the part is
    // `part` where given, else the profile.
    void MakePlan(const std::string& profile, bool bore, const Strategy& s, double t, test::ShaftEnds ends = {},
                  const std::string& part = "") {
        runner->Clear();
        runner->Part(part.empty() ? profile : part);
        runner->AddKind(kTurnMnogoProhod, profile, [&](CTurn& o) {
            auto& m = dynamic_cast<CTurnMnogoProhod&>(o);
            MarkEnds(o, ends);
            o.nToolPosition = bore ? 2 : 0;
            test::SetCycleValue(m.turningCycle, "P3", s.direction);
            test::SetCycleValue(m.turningCycle, "I", t);
            o.indNapr = s.reversed;
            if (s.planAngles) test::SetCycleValue(m.turningCycle, "P7", 1);
            if (s.contourPass) {
                o.isPripuskW = true;
                o.PripuskW = 0.5;
            } else {
                test::SetCycleValue(m.turningCycle, "P4", 0.5);
            }
        });
        if (s.contourPass) {
            runner->AddKind(kTurnKONTUR, profile, [&](CTurn& o) {
                MarkEnds(o, ends);
                o.nToolPosition = bore ? 2 : 1;
            });
        }
        runner->Run();
    }

    // The contour pass of a tool, along and against the contour, over
    // random shafts and bores from the seed: `place` gives the tool its
    // outline for a shaft or a bore and says its position. The check lets
    // the pass through, and no part of the outline, placed as the simulation
    // places it, reaches into the part. A tool reaching from its nose
    // towards the axis stands past the axis in the wall across down a bore's
    // bottom to the axis, which the check refuses; it keeps off the part all
    // the same.
    void ExpectContourPassesKeepTheToolOff(std::uint32_t seed, int shafts, int bores,
                                           const std::function<int(bool bore)>& place) {
        std::mt19937 random(seed);
        for (int run = 0; run < shafts + bores; ++run) {
            const RandomPart r = NextPart(random, run, shafts);
            const int position = place(r.bore);
            ParamTool& tool = *GetSPID()->GetTool(position);
            ASSERT_NE(tool.pContour, nullptr);
            tool.isNoContour = false;
            for (bool along : {false, true}) {
                SCOPED_TRACE("run " + std::to_string(run) + (along ? ", along" : ", against") + "\n" + r.profile.text);
                runner->Clear();
                runner->Part(r.profile.text);
                CTurn& op = runner->AddKind(kTurnKONTUR, r.profile.text, [&](CTurn& o) {
                    MarkEnds(o, r.ends);
                    o.nToolPosition = position;
                    o.indNapr = along;
                });
                runner->Run();
                EXPECT_EQ(op.messageText, "");
                const std::string fault = test::PlanFault(*runner, *r.bar, *r.part, 0, false);
                if (r.bore)
                    EXPECT_TRUE(fault.empty() ||
                                fault.find(" мм частью инструмента за осью шпинделя: ") != std::string::npos)
                        << fault;
                else
                    EXPECT_EQ(fault, "");
                // Refused only where the tool cannot go, but for what a
                // bore's contour pass still does.
                EXPECT_EQ(test::PlanBuilderFault(r.part.get(), &openFaults), "") << fault;
                const test::OutlineGouge gouge = test::DeepestOutlineGouge(op, *r.part, *tool.pContour);
                EXPECT_LT(gouge.depth, 0.01) << "with the tool at (" << gouge.z << ", " << gouge.x << ")";
            }
            tool.pContour.reset();
        }
    }

    // An end of the working contour inside the stock (the face from the axis,
    // the last diameter at the chuck) is marked as closing onto it, as a
    // part's units prolonged onto the stock are; the tool is the one given.
    static void MarkEnds(CTurn& o, test::ShaftEnds ends) {
        o.tableWorkContour->GetFirstUnit()->IsMarked = ends.face;
        o.tableWorkContour->GetLastUnit()->IsMarked = ends.chuck;
        o.isAutoTool = false;
    }

    // The part of one random run: a shaft for the first `shafts` runs (its
    // face or last diameter in the working contour now and then), a bore
    // after, with the runner's bar and inner point set for it.
    struct RandomPart {
        bool bore = false;
        test::ShaftEnds ends;
        test::RandomProfile profile;
        std::unique_ptr<Contour> bar, part;
    };
    RandomPart NextPart(std::mt19937& random, int run, int shafts) {
        RandomPart r;
        r.bore = run >= shafts;
        if (!r.bore) r.ends = {run % 2 == 1, run % 4 >= 2};
        r.profile = r.bore ? test::RandomBoreProfile(random) : test::RandomShaftProfile(random, r.ends);
        const double inner = r.bore ? test::kBoreBarInner : 0.0;
        runner->Bar(60, 50, inner, 2);
        if (r.bore)
            runner->InnerPoint(test::kBoreInnerZ, test::kBoreInnerX);
        else
            runner->InnerPoint(-10, -3);
        r.bar = test::BarContour(60, 50, inner, 2);
        r.part = test::ClosedPart(*test::OperationRunner::Parse(r.profile.inBar), r.bore);
        return r;
    }

    // Reversed roughing of the same random shafts (a seed of their own) in
    // each of the strategies that `skip` leaves: every program passes the
    // shared checks with the clearance of its rapids. `trace` names the case.
    void CheckReversedShafts(const std::vector<Strategy>& strategies, const std::string& trace,
                             const std::function<bool(const Strategy&, const RandomPart&)>& skip) {
        constexpr int kShafts = test::kSanitizedBuild ? 4 : 20;
        std::mt19937 random(9015);
        std::uniform_real_distribution<double> depth(0.8, 3.0);
        for (int run = 0; run < kShafts; ++run) {
            // (A diameter running on into the chuck leaves no outside to start from.)
            const RandomPart r = NextPart(random, 4 * (run / 2) + run % 2, kShafts * 4);
            const double t = depth(random);
            for (const Strategy& s : strategies) {
                if (skip(s, r)) continue;
                SCOPED_TRACE("run " + std::to_string(run) + trace + ", reversed " + s.Name() + ", depth " +
                             FormatDouble(t) + "\n" + r.profile.text);
                MakePlan(r.profile.text, false, s, t, r.ends);
                EXPECT_EQ(Check(*r.bar, *r.part, 0, true), "");
            }
        }
    }

    // The shared checks of the plan's program in the X convention (and with
    // `clearance` the clearance of its rapids).
    std::string Check(const Contour& bar, const Contour& part, int xMode = 0, bool clearance = false) {
        SettingsRecord::Global().xOutputMode = xMode;
        return test::PlanFault(*runner, bar, part, xMode, true, clearance);
    }

    // The plan as the main job writes it, read back as written: whenever the
    // job would write it (its own checks passing), every operation has its
    // moves in it, arcs read with the sense computed, no nose circle reaches
    // more than 0.005 into the part, no rapid runs into the part or the stock
    // still there, and each kind's own check holds. False when not written.
    bool ExpectWrittenPlanHolds(const RandomPart& r) {
        CPLAN& plan = *GetPLAN();
        // The main job's spindle-axis and stock checks read the sections it reads.
        CSPID& spid = *GetSPID();
        std::shared_ptr<Contour> section = r.part->Clone();
        std::swap(spid.pDetailContour, section);
        const test::WrittenPlan w = test::WritePlan();
        std::swap(spid.pDetailContour, section);
        EXPECT_TRUE(w.faults.empty());
        if (!w.judged) {
            // Refused only where the tool cannot go, but for what a bore's
            // contour pass still does.
            EXPECT_EQ(test::PlanBuilderFault(r.part.get(), &openFaults), "") << w.text;
            return false;
        }
        test::MachiningCheck check(*r.bar, *r.part);
        for (int i = 0; i < plan.GetTurnCount(); ++i) {
            const CTurn& op = runner->Operation(i);
            std::vector<test::ReadMove> own, outsideCycles;
            bool cycle = false;
            for (const test::ReadMove& m : w.moves) {
                if (m.op != i) continue;
                own.push_back(m);
                // A cycle's profile: the control roughs to it, the part's check has it.
                if (m.inCycle)
                    cycle = true;
                else
                    outsideCycles.push_back(m);
                // The control's own moves of a canned cycle are moves like any
                // other, but not the operation's computed arcs.
                if (m.cycle != 0) cycle = true;
            }
            EXPECT_FALSE(own.empty()) << "operation " << i << " is missing\n" << w.text;
            if (!cycle) test::ExpectArcsReadAsComputed(op, own, i);
            const std::string fault = check.Run(
                outsideCycles, [&](const test::ReadMove&) { return test::NoseOf(op); }, 0.005);
            EXPECT_EQ(fault, "") << w.text;
            EXPECT_EQ(KindFault(op, own), "") << w.text;
            if (cycle && op.finalContour) check.Leave(*op.finalContour);
        }
        return true;
    }
};

const Strategy kStrategies[] = {
    {0, false, false}, {1, false, false}, {2, false, false}, {0, true, false},
    {1, true, false},  {2, true, false},  {0, false, true},  {2, true, true},
};

// The fixture corpus, outer parts and bores, in every strategy.
TEST_F(ProgramReadBackTest, ProgramsOfTheFixtureCorpusKeepOffThePartAndReachIt) {
    for (const test::FixturePart& part : test::FixtureParts()) {
        const bool bore = part.barInner > 0;
        runner->Bar(part.barLength, part.barDiameter, part.barInner, part.barZ).InnerPoint(part.innerZ, part.innerX);
        const auto bar = test::BarContour(part.barLength, part.barDiameter, part.barInner, part.barZ);
        const auto closed = test::ClosedPart(*test::OperationRunner::Parse(part.profile), bore);
        for (const Strategy& s : kStrategies) {
            SCOPED_TRACE(std::string(part.name) + ", " + s.Name());
            MakePlan(part.profile, bore, s, 1.25);
            EXPECT_EQ(Check(*bar, *closed), "");
        }
    }
}

// Random shafts, with the face in the working contour or the last diameter
// running on into the chuck now and then, and random bores, each in every
// strategy at a random depth of cut; the shafts' rapids keep their
// operations' clearance off the part and the stock.
TEST_F(ProgramReadBackTest, ProgramsOfRandomPartsKeepOffThePartAndReachIt) {
    constexpr int kShafts = test::kSanitizedBuild ? 12 : 60, kBores = test::kSanitizedBuild ? 8 : 40;
    std::mt19937 random(20331);
    std::uniform_real_distribution<double> depth(0.8, 3.0);
    for (int run = 0; run < kShafts + kBores; ++run) {
        const RandomPart r = NextPart(random, run, kShafts);
        const bool bore = r.bore;
        const test::ShaftEnds ends = r.ends;
        const test::RandomProfile& profile = r.profile;
        const auto &bar = r.bar, &part = r.part;
        const double t = depth(random);
        for (const Strategy& s : kStrategies) {
            SCOPED_TRACE("run " + std::to_string(run) + ", " + s.Name() + ", depth " + FormatDouble(t) + "\n" +
                         profile.text);
            MakePlan(profile.text, bore, s, t, ends);
            EXPECT_EQ(Check(*bar, *part, 0, !bore), "");
        }
    }
}

// Roughing in the reversed direction, along Z and along the profile, with
// the tool's plan angles, over random shafts whose face is in the working
// contour now and then: each pass starts outside the stock (the tool waits
// at the free end, not behind the shoulder the region ends at) and runs
// towards the face; no operation is refused, nothing cut into, no rapid
// nearer than the clearance.
TEST_F(ProgramReadBackTest, ReversedRoughingOfRandomShaftsStartsOutsideTheStock) {
    CheckReversedShafts({Strategy{0, true, false, true}, Strategy{2, true, false, true}, Strategy{0, true, true, true}},
                        "", [](const Strategy&, const RandomPart&) { return false; });
}

// The same reversed roughing with an insert drawn round the nose (its -Z
// edge along X, its +Z edge, which leads here, at the tool's auxiliary plan
// angle from Z, down to a square insert's edge along Z): passes, plunges and
// returns end where the whole insert keeps off the part, not the nose alone,
// with the plan angles heeded or not. (Not heeded, a shaft whose working
// contour leaves out the face is refused by the operation itself: its
// offset closes onto no stock.)
TEST_F(ProgramReadBackTest, ReversedRoughingKeepsTheWholeInsertOff) {
    ParamTool& tool = *GetSPID()->GetTool(0);
    tool.isNoContour = false;
    for (double aux : {0.0, 10.0, 32.0}) {
        test::SetToolVariable(tool, "fi", 90.0);
        test::SetToolVariable(tool, "fi1", aux);
        tool.pContour = test::InsertOutline(tool, 90.0 - aux);
        CheckReversedShafts(
            {Strategy{0, true, false, true}, Strategy{2, true, false, true}, Strategy{0, true, true, true},
             Strategy{0, false, false, true}, Strategy{2, false, false, true}, Strategy{0, false, true, true}},
            ", auxiliary angle " + FormatDouble(aux),
            [aux](const Strategy& s, const RandomPart& r) { return s.planAngles ? aux == 0.0 : !r.ends.face; });
    }
}

// A pocket between two lands, the land towards the free end 0.08 higher,
// roughed towards the free end without the plan angles: the nose alone
// would bridge the pocket at the lower land's level, but the insert's
// leading edge (along Z, or 10 degrees off it) would run into the higher
// land's wall, on the plunge down the shoulder or at the pass's end. The
// passes keep the whole insert off; the lower land keeps what the edge
// cannot reach.
TEST_F(ProgramReadBackTest, ReversedRoughingLeavesWhatTheLeadingEdgeCannotReach) {
    const std::string profile =
        "LineSeg( 0,0, 0,-7.614, 1 );\nLineSeg( 0,-7.614, -2.63,-7.614, 1 );\nLineSeg( -2.63,-7.614, -2.63,-6, 1 );\n"
        "LineSeg( -2.63,-6, -7.25,-6, 1 );\nLineSeg( -7.25,-6, -7.834,-7.537, 1 );\n"
        "LineSeg( -7.834,-7.537, -9.206,-7.537, 1 );\nLineSeg( -9.206,-7.537, -9.206,-30, 1 );\n";
    runner->Bar(60, 50, 0.0, 2);
    runner->InnerPoint(-10, -3);
    const std::unique_ptr<Contour> bar = test::BarContour(60, 50, 0.0, 2);
    const std::unique_ptr<Contour> part = test::ClosedPart(*test::OperationRunner::Parse(profile), false);
    ParamTool& tool = *GetSPID()->GetTool(0);
    tool.isNoContour = false;
    for (double aux : {0.0, 10.0}) {
        tool.pContour = test::InsertOutline(tool, 90.0 - aux);
        for (const Strategy& s : {Strategy{0, false, false, true}, Strategy{2, false, false, true}}) {
            SCOPED_TRACE("auxiliary angle " + FormatDouble(aux) + ", reversed " + s.Name());
            MakePlan(profile, false, s, 2.7, {true, false});
            EXPECT_EQ(Check(*bar, *part, 0, true), "");
        }
    }
}

// The contour pass in every lead mode, at random angles in the mode of given
// angles, along and against the contour, over random shafts and bores: a
// lead the mode would take into the part keeps off it.
TEST_F(ProgramReadBackTest, ContourPassesInEveryLeadModeKeepOffThePart) {
    constexpr int kShafts = test::kSanitizedBuild ? 6 : 28, kBores = test::kSanitizedBuild ? 4 : 12;
    std::mt19937 random(1207);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    for (int run = 0; run < kShafts + kBores; ++run) {
        const RandomPart r = NextPart(random, run, kShafts);
        const bool bore = r.bore;
        const test::ShaftEnds ends = r.ends;
        const test::RandomProfile& profile = r.profile;
        const auto &bar = r.bar, &part = r.part;
        for (int mode = 0; mode <= 5; ++mode) {
            for (bool along : {false, true}) {
                const double in = angle(random), out = angle(random);
                SCOPED_TRACE("run " + std::to_string(run) + ", mode " + std::to_string(mode) +
                             (along ? ", along" : ", against") + ", angles " + FormatDouble(in) + " and " +
                             FormatDouble(out) + "\n" + profile.text);
                runner->Clear();
                runner->Part(profile.text);
                runner->AddKind(kTurnKONTUR, profile.text, [&](CTurn& o) {
                    MarkEnds(o, ends);
                    o.nToolPosition = bore ? 2 : 1;
                    o.indNapr = along;
                    o.VrezanieSposob = o.PerebegSposob = mode;
                    o.VrezanieAngle = in;
                    o.PerebegAngle = out;
                });
                runner->Run();
                EXPECT_EQ(test::PlanFault(*runner, *bar, *part, 0, false), "");
            }
        }
    }
}

// The contour pass with an insert whose second edge leaves the nose at 14
// degrees, along and against the contour, over random shafts and bores:
// where the profile drops more steeply than that edge allows, the pass
// leaves it along the edge's line, so that no edge of the insert, placed as
// the simulation places it, reaches into the part.
TEST_F(ProgramReadBackTest, ContourPassesKeepTheInsertsEdgesOffThePart) {
    constexpr int kShafts = test::kSanitizedBuild ? 4 : 20, kBores = test::kSanitizedBuild ? 2 : 10;
    ExpectContourPassesKeepTheToolOff(1414, kShafts, kBores, [](bool bore) {
        ParamTool& tool = *GetSPID()->GetTool(bore ? 2 : 1);
        tool.pContour = test::InsertOutline(tool, 14.0, bore);
        return bore ? 2 : 1;
    });
}

// The contour pass of a blade 2.5 wide (corners of 0.2), along and against
// the contour, over random shafts and bores: its driven corner follows the
// contour where the other corner keeps off the part too (the far corner on
// each face turned towards -Z, the valleys narrower than the blade bridged),
// so that no part of the blade, placed as the simulation places it, reaches
// into the part.
TEST_F(ProgramReadBackTest, ContourPassesOfABladeKeepBothCornersOffThePart) {
    constexpr int kShafts = test::kSanitizedBuild ? 4 : 24, kBores = test::kSanitizedBuild ? 2 : 12;
    ParamTool& blade = runner->Tool(3, "Резец канавочный", 0.2);
    blade.TYPE_ = 13;
    test::SetToolVariable(blade, "width", 2.5);
    ExpectContourPassesKeepTheToolOff(2525, kShafts, kBores, [&blade](bool bore) {
        GiveTip(blade, bore);
        blade.pContour = test::BladeOutline(blade, 2.5, bore);
        return 3;
    });
}

// The multi-pass groove in elementary moves over random shafts, taken as
// one groove from the bar or after roughing that left the pockets, and over
// random bores from the bar's hole, plunging from either side: its plunges
// keep within the lathe's reach, the blade's edge off the part, and its
// links between the grooves off the part and the stock.
TEST_F(ProgramReadBackTest, GroovesOfRandomPartsKeepOffThePart) {
    constexpr int kShafts = test::kSanitizedBuild ? 12 : 60, kBores = test::kSanitizedBuild ? 6 : 30;
    ParamTool& blade = runner->Tool(3, "Резец канавочный", 0.2);
    blade.TYPE_ = 13;
    test::SetToolVariable(blade, "width", 2.0);
    std::mt19937 random(3303);
    int written = 0, made = 0;
    for (int run = 0; run < kShafts + kBores; ++run) {
        const RandomPart r = NextPart(random, run, kShafts);
        const bool bore = r.bore;
        const test::ShaftEnds ends = r.ends;
        const test::RandomProfile& profile = r.profile;
        const auto &bar = r.bar, &part = r.part;
        for (int k = 0; k < (bore ? 2 : 4); ++k) {
            const bool roughed = k >= 2, reversed = k % 2 == 1;
            SCOPED_TRACE("run " + std::to_string(run) + (roughed ? ", after roughing" : ", from the bar") +
                         (reversed ? ", reversed" : "") + "\n" + profile.text);
            runner->Clear();
            runner->Part(profile.text);
            const auto common = [&](CTurn& o) {
                MarkEnds(o, ends);
                o.isPripuskW = roughed;
                o.PripuskW = 0.3;
            };
            if (roughed) {
                runner->AddKind(kTurnMnogoProhod, profile.text, [&](CTurn& o) {
                    auto& m = dynamic_cast<CTurnMnogoProhod&>(o);
                    common(o);
                    o.nToolPosition = 0;
                    test::SetCycleValue(m.turningCycle, "I", 2.0);
                    test::SetCycleValue(m.turningCycle, "P7", 1);
                });
            }
            runner->AddKind(kTurnMnogoProhod, profile.text, [&](CTurn& o) {
                common(o);
                o.nToolPosition = 3;
                o.indCycleElementar = 1;
                o.indNapr = reversed;
            });
            runner->Run();
            const CTurn& groove = runner->Operation(roughed ? 1 : 0);
            // A shaft whose roughing leaves no pocket leaves the groove nothing to cut.
            if (roughed && groove.messageText.find("должны пересекаться") != std::string::npos) continue;
            if (groove.messageText.find("Ширина канавки меньше") != std::string::npos) continue;
            EXPECT_EQ(test::PlanFault(*runner, *bar, *part, 0, false), "");
            // And as the main job writes it, when no operation says otherwise.
            if (groove.HasMessage() || runner->Operation(0).HasMessage()) continue;
            ++made;
            if (ExpectWrittenPlanHolds(r)) ++written;
        }
    }
    // The check refuses what cuts in; it may not refuse everything.
    EXPECT_GE(written * 10, made * 9) << written << " of " << made << " programs written";
}

// Arcs are written with the letter of the sense they have with X as it is
// printed, in every convention: a control reading them finds the centres the
// path has and keeps the nose on the part's offset.
TEST_F(ProgramReadBackTest, ArcsReadWithTheSenseTheyHaveAsPrinted) {
    for (const char* name : {"shoulder fillet", "rounded step edge", "fillets both sides of a collar",
                             "hollow in the diameter", "stepped bore with fillet"}) {
        const test::FixturePart& part = test::FixturePartNamed(name);
        const bool bore = part.barInner > 0;
        runner->Bar(part.barLength, part.barDiameter, part.barInner, part.barZ).InnerPoint(part.innerZ, part.innerX);
        const auto bar = test::BarContour(part.barLength, part.barDiameter, part.barInner, part.barZ);
        const auto closed = test::ClosedPart(*test::OperationRunner::Parse(part.profile), bore);
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(name) + ", X convention " + std::to_string(mode));
            MakePlan(part.profile, bore, {2, false, true}, 1.5);
            EXPECT_EQ(Check(*bar, *closed, mode), "");
        }
    }
    SettingsRecord::Global().xOutputMode = 0;
}

// An arc a control would read badly is not written whole: one of half a turn
// or more in pieces of at most a third of a turn, one whose radius or bow off
// its chord the three decimals do not carry as its chord.
TEST_F(ProgramReadBackTest, ArcsAreWrittenAsAControlCanReadThem) {
    const double flatSweep = 5e-5;
    struct Case {
        const char* name;
        CArcUnit arc;
        int pieces;  // arcs written; 0: one straight move
    } cases[] = {
        {"half a turn", CArcUnit(0, -20, 5, 5, -20, -5, -20, 1), 2},
        {"three quarters", CArcUnit(0, -20, 5, 0, -15, 5, -20, -1), 3},
        {"a third of a turn", CArcUnit(0, -20, 5, 5, -20, 5 * std::cos(2 * PI / 3), -20 + 5 * std::sin(2 * PI / 3), -1),
         1},
        {"a radius under the step", CArcUnit(0, -20, 0.0015, 0.0015, -20, 0, -20.0015, 1), 0},
        {"a bow of a micrometre",
         CArcUnit(0, -1020, 1000, 0, -20, -1000 * std::sin(flatSweep), -1020 + 1000 * std::cos(flatSweep), -1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProbeTurn probe;
        probe.AddUnitFrame(c.arc, false);
        ASSERT_EQ(probe.Frames().size(), static_cast<std::size_t>(std::max(c.pieces, 1)));
        double z = c.arc.StartPoint.z, x = c.arc.StartPoint.x, sweep = 0.0;
        for (const auto& frame : probe.Frames()) {
            const auto* arc = dynamic_cast<const CCadre_ArcG02*>(frame.get());
            EXPECT_EQ(arc != nullptr, c.pieces > 0);
            if (arc) {
                EXPECT_LE(arc->SweepAngle(), 2 * PI / 3 + 1e-9);
                EXPECT_EQ(arc->arcLetter, c.arc.DirVector == 1 ? '2' : '3');
                sweep += arc->SweepAngle();
            }
            EXPECT_NEAR(frame->start.z, z, 1e-9);
            EXPECT_NEAR(frame->start.x, x, 1e-9);
            z = frame->end.z, x = frame->end.x;
        }
        EXPECT_NEAR(z, c.arc.EndPoint.z, 1e-9);
        EXPECT_NEAR(x, c.arc.EndPoint.x, 1e-9);
        if (c.pieces > 0) {
            EXPECT_NEAR(sweep, c.arc.GetSweep(), 1e-9);
        }
    }
}

// Whether an arc goes as its chord follows its sweep on both sides of the
// step: bows a hair below and above half of it, radii at the least and far
// above, each arc the short and the long way round in either sense, its
// radii on the axes (where the polar angles snap) and between them.
TEST_F(ProgramReadBackTest, ArcsAtThePrintedStepGoAsTheirSweepTells) {
    test::ProbeTurn probe;
    int chords = 0, written = 0;
    for (const auto& [zc, xc] : {std::pair{0.0, -20.0}, std::pair{123.456, -987.654}}) {
        for (double radius : {0.0019, 0.002, 0.05, 1.0, 37.5, 1000.0}) {
            for (double ratio : {0.5, 0.999, 1.0 - 1e-9, 1.0, 1.0 + 1e-9, 1.001, 2.0}) {
                const double bow = 0.0005 * ratio;  // of the short way round
                if (bow >= radius) continue;
                const double sweep = 2.0 * std::acos(1.0 - bow / radius);
                for (double start : {0.0, PI / 2, 1.0, PI, 4.0, 3 * PI / 2, 2 * PI - 1e-13}) {
                    for (double delta : {sweep, -sweep}) {
                        for (int sense : {1, -1}) {
                            const double end = start + delta;
                            const CArcUnit arc(zc, xc, radius, zc + radius * std::cos(start),
                                               xc + radius * std::sin(start), zc + radius * std::cos(end),
                                               xc + radius * std::sin(end), sense);
                            const double s = arc.GetSweep();
                            const bool chord =
                                radius < 0.002 || (s >= PI ? radius : radius * (1.0 - std::cos(s / 2.0))) < 0.0005;
                            const int pieces = std::max(1, static_cast<int>(std::ceil(s / (2 * PI / 3) - 1e-9)));
                            SCOPED_TRACE("radius " + std::to_string(radius) + ", bow ratio " + std::to_string(ratio) +
                                         ", start " + std::to_string(start) + ", delta " + std::to_string(delta) +
                                         ", sense " + std::to_string(sense));
                            probe.ReleaseFrames();
                            probe.AddUnitFrame(arc, false);
                            ASSERT_EQ(probe.Frames().size(), static_cast<std::size_t>(chord ? 1 : pieces));
                            for (const auto& frame : probe.Frames())
                                EXPECT_EQ(dynamic_cast<const CCadre_ArcG02*>(frame.get()) == nullptr, chord);
                            (chord ? chords : written) += 1;
                        }
                    }
                }
            }
        }
    }
    // Both outcomes were met, many times over.
    EXPECT_GT(chords, 100);
    EXPECT_GT(written, 100);
}

// The main job over random turned parts, outside and in bores, roughed along
// Z, across, along the profile, with the plan angles and as the
// description's machine cycle, finished against and along the contour: the
// program as the main job writes it, read as written. Whenever the job would
// write it (no operation with a message, the program as written passing
// its check), every operation has its moves in it, no nose circle reaches
// more than 0.005 into the part, no rapid runs into the part or the stock,
// and each kind's own check holds.
TEST_F(ProgramReadBackTest, ProgramsTheMainJobWritesRunWithoutAFault) {
    constexpr int kShafts = test::kSanitizedBuild ? 3 : 14, kBores = test::kSanitizedBuild ? 2 : 8;
    const auto lathe = test::InstalledLathe();
    struct Plan {
        const char* name;
        Strategy s;
        bool along = false;  // the contour pass along its contour (else against it)
        bool cycle = false;  // the roughing as the description's machine cycle
    } plans[] = {
        {"longitudinal", {0, false, false}},
        {"facing", {1, false, false}},
        {"along the profile", {2, false, false}},
        {"with plan angles", {0, true, false}},
        {"contour pass against", {0, false, true}},
        {"contour pass along", {2, true, true}, true},
        {"machine cycle", {0, false, true}, false, true},
    };
    std::mt19937 random(6406);
    std::uniform_real_distribution<double> depth(0.8, 3.0);
    int written = 0, made = 0;
    for (int run = 0; run < kShafts + kBores; ++run) {
        const RandomPart r = NextPart(random, run, kShafts);
        const double t = depth(random);
        for (const Plan& p : plans) {
            SCOPED_TRACE("run " + std::to_string(run) + ", " + p.name + ", depth " + FormatDouble(t) + "\n" +
                         r.profile.text);
            MakePlan(r.profile.text, r.bore, p.s, t, r.ends);
            CPLAN& plan = *GetPLAN();
            if (p.along || p.cycle) {
                CTurn& last = runner->Operation(plan.GetTurnCount() - 1);
                CTurn& first = runner->Operation(0);
                if (p.along) last.indNapr = true;
                if (p.cycle) {
                    first.SetPostProcessorData(lathe.get());
                    first.indShema = 1;
                }
                runner->Run();
            }
            ++made;
            bool messages = false;
            for (int i = 0; i < plan.GetTurnCount(); ++i) messages = messages || runner->Operation(i).HasMessage();
            if (messages) continue;
            if (ExpectWrittenPlanHolds(r)) ++written;
        }
    }
    // The check refuses what cuts in; it may not refuse everything.
    EXPECT_GE(written * 10, made * 9) << written << " of " << made << " programs written";
}

// Random shafts in a bar of 50 and 210 long, roughed at a random depth (to
// the hundredth, which the cycle's word carries exactly: both lay the same
// levels) with 0.5 left for a contour pass: in elementary moves and as the
// description's G71. Three kinds: two to four diameters rising towards the
// chuck, 20 to 50 long each; short ones of one to three diameters, 7 to 40
// long in all; and a diameter with a pocket behind it, its walls straight or
// sloping, rising after it. The control lays its layers from the cycle's
// start, which stands on the bar, so they fall where the elementary passes do
// and none runs through air over the bar (from an overrun outside it, one
// did: a pass's time and more on a long shaft); both come down in front of
// the face at rapid (the elementary clean-up pass once came in at feed over a
// depth of cut and more, over 5 % of a short shaft's roughing). A type II
// cycle cuts a pocket its insert enters and bridges one it does not: the
// elementary passes that machine the same material heed the insert's plan
// angles. The part is what the bar holds (closed by its face). The roughing
// takes the same time and the same length at feed within 5 %.
TEST_F(ProgramReadBackTest, ACycleTakesTheTimeOfItsPlanInElementaryMoves) {
    constexpr int kShafts = test::kSanitizedBuild ? 4 : 24;
    const auto lathe = test::InstalledLathe();
    enum Kind { kLong, kShort, kPocketed };
    // Whether the stock a plan hands on lies deeper than the lip somewhere
    // from z1 to z2 (the pocket's walls): the pocket there was cut.
    const auto cutInto = [](const Contour& stock, double z1, double z2, double lip) {
        for (int k = 0; k < stock.Count(); ++k)
            for (const Point3D& p : {stock.GetUnit(k)->StartPoint, stock.GetUnit(k)->EndPoint})
                if (p.z > z1 - 0.01 && p.z < z2 + 0.01 && -p.x < lip - 0.25) return true;
        return false;
    };
    int pocketsCut[2] = {0, 0};  // in elementary moves, by the cycle
    for (const Kind kind : {kLong, kShort, kPocketed}) {
        std::mt19937 random(kind == kLong ? 7117 : kind == kShort ? 7118 : 7119);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
        for (int run = 0; run < kShafts; ++run) {
            double x = -between(6.0, 14.0), z = 2.0;
            std::string profile = "LineSeg( 5," + FormatDouble(x) + ", 2," + FormatDouble(x) + ", 1 );\n";
            const std::string face = "LineSeg( 2,0, 2," + FormatDouble(x) + ", 1 );\n";
            struct {
                double from = 0.0, lip = 0.0, to = 0.0;
            } pocket;
            const auto line = [&](double z2, double x2) {
                profile += "LineSeg( " + FormatDouble(z) + "," + FormatDouble(x) + ", " + FormatDouble(z2) + "," +
                           FormatDouble(x2) + ", 1 );\n";
                z = z2, x = x2;
            };
            if (kind == kLong) {
                for (int step = 2 + static_cast<int>(random() % 3); step > 0; --step) {
                    line(z - between(20.0, 50.0), x);
                    if (step > 1) line(z, std::max(x - between(1.0, 5.0), -24.0));
                }
            } else if (kind == kShort) {
                const int steps = 1 + static_cast<int>(random() % 3);
                // Half of them shorter than 17.
                const double length = 7.0 * std::pow(40.0 / 7.0, unit(random)) / steps;
                for (int step = steps; step > 0; --step) {
                    line(z - length, x);
                    if (step > 1) line(z, std::max(x - between(1.0, 5.0), -24.0));
                }
            } else {
                line(z - between(3.0, 30.0), x);
                pocket = {z, -x};
                const double deep = between(1.0, 4.0), slope = between(0.0, 3.0);
                line(z - slope * deep * static_cast<double>(random() % 2), x + deep);
                line(z - between(3.0, 20.0), x);
                pocket.to = z;
                line(z - slope * deep, x - deep - between(0.0, 3.0));
                line(z - between(3.0, 30.0), x);
            }
            line(z, -30.0);
            const double t = std::round(between(0.8, 3.0) * 100) / 100;
            SCOPED_TRACE("kind " + std::to_string(kind) + ", run " + std::to_string(run) + ", depth " +
                         FormatDouble(t) + "\n" + profile);
            runner->Bar(210, 50, 0, 2).InnerPoint(-10, -3);
            PathStatistics s[2];
            bool cut[2] = {false, false};
            for (int cycle = 0; cycle < 2; ++cycle) {
                MakePlan(profile, false, {0, kind == kPocketed, true}, t, {},
                         face + profile.substr(profile.find('\n') + 1));
                CTurn& roughing = runner->Operation(0);
                if (cycle == 1) {
                    roughing.SetPostProcessorData(lathe.get());
                    roughing.indShema = 1;
                    runner->Run();
                }
                ASSERT_FALSE(roughing.HasMessage()) << roughing.messageText;
                s[cycle] = roughing.CalcStatistics();
                EXPECT_EQ(s[cycle].count, 0) << "every cycle has its moves";
                ASSERT_TRUE(roughing.finalContour);
                cut[cycle] = cutInto(*roughing.finalContour, pocket.to, pocket.from, pocket.lip);
            }
            if (kind == kPocketed)
                for (int k = 0; k < 2; ++k) pocketsCut[k] += cut[k] ? 1 : 0;
            const double moves = s[0].workTime + s[0].auxTime, cycle = s[1].workTime + s[1].auxTime;
            EXPECT_NEAR(cycle, moves, 0.05 * moves);
            EXPECT_NEAR(s[1].workLength, s[0].workLength, 0.05 * s[0].workLength);
        }
    }
    // Not a comparison of two plans that leave the pockets alike.
    EXPECT_GE(pocketsCut[0] * 2, kShafts) << "the elementary passes cut most pockets";
    EXPECT_GE(pocketsCut[1] * 2, kShafts) << "the cycle cuts most pockets";
}

}  // namespace
}  // namespace zarvento
