// The reach of a roughing's passes, as the main job judges it: over random
// shafts and bores in every roughing strategy the passes come within one
// depth of cut of the working contour wherever the nose fits and the stock
// stands thicker; passes cut short of it are found, with the place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "multipass_test_support.h"
#include "operations/path_clearance.h"
#include "operations/roughing_reach.h"
#include "operations/turn_mnogo_prohod.h"
#include "operations_test_support.h"
#include "path_checks.h"
#include "plan/spid.h"
#include "random_profiles.h"

namespace zarvento {
namespace {

class RoughingReachTest : public test::OperationTest {
protected:
    void SetUp() override {
        test::OperationTest::SetUp();
        ParamTool& boring = runner->Tool(2, "Резец расточной", 0.4);
        boring.TYPE_ = 12;
        boring.nP = 3;
        boring.isInter = true;
        boring.UpdateTipPosition();
        for (int i = 0; i < 3; ++i) {
            test::SetToolVariable(*GetSPID()->GetTool(i), "fi", 93.0);
            test::SetToolVariable(*GetSPID()->GetTool(i), "fi1", 32.0);
        }
    }

    // A roughing of the profile (0.5 left on it) in feed direction `direction`
    // (0 along Z, 1 across, 2 along the profile) at depth t, with the plan
    // angles heeded or not, its clean-up pass or its own finishing pass.
    CTurn& Rough(const std::string& profile, bool bore, int direction, double t, bool planAngles, int finish,
                 test::ShaftEnds ends = {}) {
        runner->Clear();
        runner->Part(profile);
        CTurn& op = runner->AddKind(kTurnMnogoProhod, profile, [&](CTurn& o) {
            auto& m = dynamic_cast<CTurnMnogoProhod&>(o);
            o.tableWorkContour->GetFirstUnit()->IsMarked = ends.face;
            o.tableWorkContour->GetLastUnit()->IsMarked = ends.chuck;
            o.isAutoTool = false;
            o.nToolPosition = bore ? 2 : 0;
            o.isPripuskW = true;
            o.PripuskW = 0.5;
            test::SetCycleValue(m.turningCycle, "P3", direction);
            test::SetCycleValue(m.turningCycle, "I", t);
            if (planAngles) test::SetCycleValue(m.turningCycle, "P7", 1);
            m.isZachistka = finish == 1;
            if (finish == 2) test::SetCycleValue(m.turningCycle, "P4", 0.5);
        });
        runner->Run();
        return op;
    }

    // The operation's computed moves with its feed moves stopped at z:
    // what reaches deeper is cut off (passes that stop there).
    static std::vector<ClearanceMove> StoppedAt(const CTurn& op, double z) {
        std::vector<ClearanceMove> kept;
        for (ClearanceMove m : ComputedMoves(op)) {
            Curve2D& c = m.piece;
            if (!m.rapid && std::min(c.a.x, c.b.x) < z) {
                if (c.arc || std::max(c.a.x, c.b.x) <= z) continue;
                const double t = (z - c.a.x) / (c.b.x - c.a.x);
                const Point2D at{z, c.a.y + t * (c.b.y - c.a.y)};
                c = c.a.x < z ? Curve2D::Line(at, c.b) : Curve2D::Line(c.a, at);
            }
            kept.push_back(m);
        }
        return kept;
    }
};

// Random shafts and bores, each roughed in every strategy: the passes reach
// the working contour, and with the deeper half of them dropped the check
// finds stock left (on all but the few whose deeper half stands under one
// cut).
TEST_F(RoughingReachTest, RandomRoughingsReachTheirContourAndPassesCutShortAreFound) {
    const int runs = test::kSanitizedBuild ? 6 : 36;
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> depth(0.8, 3.0);
    int cut = 0, found = 0;
    for (int run = 0; run < runs; ++run) {
        const int form = run % 3;  // a shaft, a blind bore, a bore through the bar
        const test::ShaftEnds ends{run % 2 == 1, run % 4 >= 2};
        const test::RandomProfile profile = form == 0   ? test::RandomShaftProfile(random, ends)
                                            : form == 1 ? test::RandomBoreProfile(random)
                                                        : test::RandomThroughBoreProfile(random);
        const bool bore = form != 0;
        if (bore)
            runner->Bar(60, 50, test::kBoreBarInner, 2).InnerPoint(test::kBoreInnerZ, test::kBoreInnerX);
        else
            runner->Bar(60, 50, 0, 2).InnerPoint(-10, -3);
        const double t = depth(random);
        for (int direction = 0; direction < 3; ++direction) {
            for (int variant = 0; variant < 3; ++variant) {
                SCOPED_TRACE("run " + std::to_string(run) + ", direction " + std::to_string(direction) + ", variant " +
                             std::to_string(variant) + ", depth " + FormatDouble(t) + "\n" + profile.text);
                CTurn& op = Rough(profile.text, bore, direction, t, variant == 1, variant == 2 ? 2 : variant,
                                  bore ? test::ShaftEnds{form == 2, false} : ends);
                ASSERT_EQ(op.messageText, "");
                const std::optional<double> reach = RoughingReachDepth(op);
                ASSERT_TRUE(reach);
                const auto left = FindStockLeft(op, ComputedMoves(op), *reach);
                EXPECT_FALSE(left) << left->Describe();
                const BoundBox w = op.workContour->GetBoundBox(), s = op.sourceContour->GetBoundBox();
                const double middle = 0.5 * (std::max(w.zmin, s.zmin) + std::min(w.zmax, s.zmax));
                ++cut;
                if (FindStockLeft(op, StoppedAt(op, middle), *reach)) ++found;
            }
        }
    }
    EXPECT_GE(found * 10, cut * 9) << found << " of " << cut << " roughings cut short found";
}

// A shaft of diameter 20 from the face to z = -30 and 40 on, from a bar of
// 50: its passes cut short at z = -15 leave the whole diameter beyond, and
// the check says where and how much against the depth of cut, in every
// strategy.
TEST_F(RoughingReachTest, PassesCutShortSayWhereAndHowMuchIsLeft) {
    const std::string shaft =
        "LineSeg( 5,-10, 0,-10, 1 );\nLineSeg( 0,-10, -30,-10, 1 );\nLineSeg( -30,-10, -30,-20, 1 );\n"
        "LineSeg( -30,-20, -40,-20, 1 );\nLineSeg( -40,-20, -40,-30, 1 );\n";
    for (int direction = 0; direction < 3; ++direction) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        CTurn& op = Rough(shaft, false, direction, 2.0, false, 0);
        ASSERT_EQ(op.messageText, "");
        EXPECT_FALSE(FindStockLeft(op, ComputedMoves(op), 2.0));
        const auto left = FindStockLeft(op, StoppedAt(op, -15.0), 2.0);
        ASSERT_TRUE(left);
        EXPECT_LT(left->z, -15.0);
        EXPECT_GT(left->left, 2.0);
        const std::string text = left->Describe();
        EXPECT_EQ(text.rfind("Проходы не доходят до рабочего контура: у точки Z", 0), 0u) << text;
        EXPECT_NE(text.find(" мм при глубине резания 2.000 мм"), std::string::npos) << text;
    }
}

// The feed moves' centres asked point after point as the reach check asks
// them (walked from the last near one, searched one by one, through the
// index once the misses add up) answer as their outline's index does: for
// points along the passes in their order and the reverse, for roughing
// passes met one apart, for points none comes near and for scattered ones,
// at distances to the hair and out of range.
TEST(FeedCentresNearTest, AnswersAsTheOutlineIndexDoes) {
    // A wavy chain of short lines (a dense contour pass).
    std::vector<Curve2D> wavy;
    for (int k = 0; k < 400; ++k) {
        const auto at = [](int i) { return Point2D{-0.25 * i, -10.0 - 0.4 * std::sin(0.3 * i)}; };
        wavy.push_back(Curve2D::Line(at(k), at(k + 1)));
    }
    // Roughing passes: a feed along Z and its exit at 45 degrees, each pass
    // one deeper, then the rapid's way back left out.
    std::vector<Curve2D> passes;
    for (int k = 0; k < 30; ++k) {
        const double x = -30.0 + k, end = -20.0 - 0.5 * k;
        passes.push_back(Curve2D::Line({2.0, x}, {end, x}));
        passes.push_back(Curve2D::Line({end, x}, {end + 0.5, x - 0.5}));
    }
    const auto along = [](const std::vector<Curve2D>& chain, double off, bool reversed) {
        std::vector<Point2D> points;
        for (const Curve2D& c : chain) points.push_back({0.5 * (c.a.x + c.b.x), 0.5 * (c.a.y + c.b.y) + off});
        if (reversed) std::reverse(points.begin(), points.end());
        return points;
    };
    std::vector<Point2D> passEnds;
    for (int k = 29; k >= 0; --k) passEnds.push_back({-20.0 - 0.5 * k - 0.3, -30.0 + k + 0.2});
    // Points a hundredth apart along the chain drifting off it and back:
    // most are answered by the centre found near a point before them.
    std::vector<Point2D> drifting;
    for (int k = 0; k <= 2000; ++k) {
        const double z = -0.05 * k, off = 0.2 + 0.4 * std::fabs(std::sin(0.004 * k));
        drifting.push_back({z, -10.0 - 0.4 * std::sin(0.3 * z / -0.25) + off});
    }
    // Points stepping straight off a flat chain and back, where the bound
    // from the last near point is as tight as it gets.
    std::vector<Curve2D> flatChain;
    for (int k = 0; k < 40; ++k) flatChain.push_back(Curve2D::Line({-0.25 * k, 0.0}, {-0.25 * (k + 1), 0.0}));
    std::vector<Point2D> steppingOff;
    for (int k = 0; k <= 200; ++k) steppingOff.push_back({-5.0 - 0.0001 * k, 0.3 + 0.0037 * (k <= 100 ? k : 200 - k)});
    std::vector<Point2D> far(10, Point2D{50.0, 50.0});
    for (std::size_t k = 0; k < far.size(); ++k) far[k].x += static_cast<double>(k);
    std::mt19937 random(77);
    std::uniform_real_distribution<double> z(-110.0, 5.0), x(-12.0, -8.0);
    std::vector<Point2D> scattered;
    for (int k = 0; k < 300; ++k) scattered.push_back({z(random), x(random)});
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* name;
        const std::vector<Curve2D>* centres;
        std::vector<Point2D> points;
        std::vector<double> distances;  // each point asked at each
        bool indexed;                   // whether the misses had the index built
    };
    const std::vector<Curve2D> none;
    const std::vector<Case> cases = {
        {"along the chain", &wavy, along(wavy, 0.3, false), {0.35, 0.5}, false},
        {"along the chain the other way", &wavy, along(wavy, -0.3, true), {0.35, 0.5}, false},
        {"at the distance to the hair", &wavy, along(wavy, 0.0, false), {0.0, -1.0, nan}, false},
        {"passes met one apart", &passes, passEnds, {0.5, 1.0}, false},
        {"points close together drifting off and back", &wavy, drifting, {0.45, 0.6}, true},
        {"points stepping straight off and back", &flatChain, steppingOff, {0.5, 0.55}, true},
        {"far points", &wavy, far, {1.0}, true},
        {"scattered points", &wavy, scattered, {0.2, 1.5}, true},
        {"beyond any bound", &wavy, along(wavy, 0.3, false), {1e12, std::numeric_limits<double>::infinity()}, true},
        {"no centres", &none, far, {1.0, 1e12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FeedCentresNear::Line> lines;
        for (const Curve2D& piece : *c.centres) lines.push_back({piece.a, piece.b});
        FeedCentresNear walk(lines);
        const ClearanceOutline outline(*c.centres);
        int asked = 0, near = 0;
        for (const Point2D& p : c.points)
            for (const double d : c.distances) {
                const bool expected = outline.ComesNearer(p, d);
                EXPECT_EQ(walk.Nearer(p, d), expected) << "(" << p.x << ", " << p.y << ") within " << d;
                ++asked;
                near += expected ? 1 : 0;
            }
        EXPECT_EQ(walk.Indexed(), c.indexed) << near << " of " << asked << " near";
        EXPECT_EQ(walk.Count(), outline.Pieces().size());
        for (const Point2D& p : c.points) EXPECT_EQ(walk.NearestDistance(p, 1e6), outline.NearestDistance(p, 1e6));
    }
    // The point exactly as far off a line as asked is not nearer.
    FeedCentresNear flat(std::vector<FeedCentresNear::Line>{{{0.0, 0.0}, {-10.0, 0.0}}});
    EXPECT_FALSE(flat.Nearer({-5.0, 0.5}, 0.5));
    EXPECT_TRUE(flat.Nearer({-5.0, 0.5}, 0.5000001));
}

}  // namespace
}  // namespace zarvento
