// Contours holding gap and complex units: the simplified copies and cuts
// through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contour_fixtures.h"
#include "geometry/complex_unit.h"
#include "geometry/contour.h"
#include "geometry/gap_unit.h"
#include "geometry/line_unit.h"
#include "platform/core/host_object.h"
#include "test_support.h"

namespace zarvento {
namespace {

std::unique_ptr<CComplexUnit> TwoStep(double z, double x) {
    auto unit = std::make_unique<CComplexUnit>();
    unit->AddUnit(std::make_unique<CLineUnit>(z, x, z, x + 5));
    unit->AddUnit(std::make_unique<CLineUnit>(z, x + 5, z + 10, x + 5));
    unit->UpdateEnds();
    return unit;
}

// A line, a collinear gap bridged by one segment, a line, a complex unit of
// two pieces and a corner gap of two bridges.
class MixedContourTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        auto a = std::make_unique<CLineUnit>(0, 0, 10, 0);
        auto b = std::make_unique<CLineUnit>(12, 0, 20, 0);
        auto gap = std::make_unique<CGapUnit>(a.get(), b.get());
        const CLineUnit tail(32, 8, 32, 20);
        auto complex = TwoStep(20, 0);  // (20, 0) to (30, 5)
        auto corner = std::make_unique<CGapUnit>(complex->SubUnit(1), &tail);
        contour.AddUnit(std::move(a));
        contour.AddUnit(std::move(gap));
        contour.AddUnit(std::move(b));
        contour.AddUnit(std::move(complex));
        contour.AddUnit(std::move(corner));
    }

    Contour contour;
};

TEST_F(MixedContourTest, SimplifiedCopiesExpandGapsComplexUnitsOrBoth) {
    ASSERT_EQ(contour.GetUnit(1)->GetBridge(0) != nullptr, true);
    ASSERT_EQ(contour.GetUnit(4)->GetBridge(1) != nullptr, true);

    const auto simple = contour.GetSimpleContour();
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(simple->Count(), 7);  // line, bridge, line, two pieces, two bridges
    const char kinds[] = {'L', 'L', 'L', 'L', 'L', 'L', 'L'};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(simple->GetUnit(i)->Kind, kinds[i]);
    EXPECT_TRUE(simple->GetUnit(3)->FromComplex);
    EXPECT_TRUE(simple->GetUnit(4)->FromComplex);
    EXPECT_FALSE(simple->GetUnit(1)->FromComplex);
    EXPECT_FALSE(simple->HasBreaks());

    const auto gapsOut = contour.ExpandGaps();
    ASSERT_NE(gapsOut, nullptr);
    ASSERT_EQ(gapsOut->Count(), 6);
    EXPECT_EQ(gapsOut->GetUnit(3)->Kind, kUnitComplex);

    const auto complexOut = contour.ExpandComplex();
    ASSERT_NE(complexOut, nullptr);
    ASSERT_EQ(complexOut->Count(), 4);  // gaps left out
    EXPECT_EQ(complexOut->GetUnit(2)->StartPoint.z, 20);
    EXPECT_EQ(complexOut->GetUnit(3)->EndPoint.z, 30);

    Contour plain;
    plain.AddUnit(std::make_unique<CLineUnit>(0, 0, 1, 0));
    plain.AddUnit(TwoStep(1, 0));
    static_cast<CComplexUnit*>(plain.GetUnit(1))->SetEndPoint(1, 3);  // one piece left
    EXPECT_EQ(plain.ExpandComplex(), nullptr);                        // nothing to expand when each counts once
}

TEST_F(MixedContourTest, SimpleCopiesLeaveOutDegeneratePiecesAndEmptyGaps) {
    Contour c;
    auto face = std::make_unique<CComplexUnit>();
    face->AddUnit(std::make_unique<CLineUnit>(0, 0, 5, 0));
    face->AddUnit(std::make_unique<CLineUnit>(5, 0, 5, 0));
    face->UpdateEnds();
    c.AddUnit(std::move(face));
    c.AddUnit(std::make_unique<CGapUnit>());  // no neighbours, no bridge
    const auto simple = c.GetSimpleContour();
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->Count(), 1);
}

// The merged simple copy is the simple copy merged, unit for unit: ends,
// kind, flags and host objects, in order.
void ExpectMergedSimpleCopy(const Contour& c) {
    const auto fast = c.GetSimpleMergedContour();
    auto general = c.GetSimpleContour();
    ASSERT_EQ(fast == nullptr, general == nullptr);
    if (!general) return;
    general->MergeOverlappingUnits();
    ASSERT_EQ(fast->Count(), general->Count());
    EXPECT_EQ(ContourScriptText(*fast), ContourScriptText(*general));
    for (int i = 0; i < general->Count(); ++i) {
        const CUnit& a = *fast->GetUnit(i);
        const CUnit& b = *general->GetUnit(i);
        EXPECT_EQ(a.Kind, b.Kind) << i;
        EXPECT_EQ(a.StartPoint.z, b.StartPoint.z) << i;
        EXPECT_EQ(a.StartPoint.x, b.StartPoint.x) << i;
        EXPECT_EQ(a.EndPoint.z, b.EndPoint.z) << i;
        EXPECT_EQ(a.EndPoint.x, b.EndPoint.x) << i;
        EXPECT_EQ(a.CentrePoint.z, b.CentrePoint.z) << i;
        EXPECT_EQ(a.CentrePoint.x, b.CentrePoint.x) << i;
        EXPECT_EQ(a.FromComplex, b.FromComplex) << i;
        EXPECT_EQ(a.IsRapid, b.IsRapid) << i;
        EXPECT_EQ(a.SourceUnit, b.SourceUnit) << i;
        ASSERT_EQ(a.HostObjectCount(), b.HostObjectCount()) << i;
        for (int k = 0; k < a.HostObjectCount(); ++k) EXPECT_EQ(a.GetSourceObject(k), b.GetSourceObject(k)) << i;
    }
}

TEST_F(MixedContourTest, MergedSimpleCopiesAreTheSimpleCopiesMerged) {
    SCOPED_TRACE("gaps and complex units");
    ExpectMergedSimpleCopy(contour);
    const std::string cases[] = {
        // Runs of lines on one carrier, overlapping, touching, contained.
        "LineSeg( 0,0, 5,0, 1 );\nLineSeg( 3,0, 8,0, 1 );\nLineSeg( 6,0, 10,0, 1 );\nLineSeg( 10,0, 10,-5, 1 );\n",
        "LineSeg( 0,0, 10,0, 1 );\nLineSeg( 0,0, 5,0, 1 );\nLineSeg( 5,0, 12,0, 1 );\n",
        "LineSeg( 2,0, 5,0, 1 );\nLineSeg( 0,0, 10,0, 1 );\nLineSeg( 10,0, 10,5, 1 );\nLineSeg( 10,5, 10,9, 1 );\n",
        "LineSeg( 0,0, 5,0, 1 );\nLineSeg( 5,0, 0,0, 1 );\nLineSeg( 0,0, 0,0, 1 );\nLineSeg( 0,0, -3,0, 1 );\n",
        // Arcs between lines: arcs merge with arcs only.
        "LineSeg( -10,-5, -10,0, 1 );\nArcByPoint( 0,0, 10, -10,0, 10,0, -1, 1 );\n"
        "ArcByPoint( 0,0, 10, -10,0, 0,10, -1, 1 );\nLineSeg( 10,0, 10,-5, 1 );\nLineSeg( 10,-5, 10,-8, 1 );\n",
        std::string(test::kFilleted),
        std::string(test::kSteppedShaft),
    };
    for (const std::string& script : cases) {
        SCOPED_TRACE(script);
        auto c = test::MakeContour(script);
        ExpectMergedSimpleCopy(*c);
        // The same with host objects on some units: the merged unit holds
        // its own first, then those handed on, as the merge adds them.
        for (int k = 0; k < c->Count(); k += 2) {
            c->GetUnit(k)->AddObject(std::make_shared<HostObject>());
            if (k % 4 == 0) c->GetUnit(k)->AddObject(std::make_shared<HostObject>());
        }
        ExpectMergedSimpleCopy(*c);
    }
}

TEST_F(MixedContourTest, CutsSkipGapsAndCutComplexUnitsByTheirPieces) {
    IntersectPoint p1, p2;
    p1.z = 5;
    p1.index1 = 0;
    p2.z = 25;
    p2.x = 5;
    p2.index1 = 3;
    for (const bool cyclic : {false, true}) {
        SCOPED_TRACE(cyclic);
        const auto piece = cyclic ? contour.CutPartCyclic(p1, p2) : contour.CutPart(p1, p2);
        ASSERT_NE(piece, nullptr);
        ASSERT_EQ(piece->Count(), 3);  // the gap has no copy of its own
        EXPECT_EQ(piece->GetUnit(2)->Kind, kUnitComplex);
        EXPECT_DOUBLE_EQ(piece->GetUnit(2)->GetLength(), 10.0);
        EXPECT_DOUBLE_EQ(piece->GetLength(), 5.0 + 8.0 + 10.0);
    }
}

}  // namespace
}  // namespace zarvento
