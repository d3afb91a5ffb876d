// The unit base: transforms and their inverses, split at points, orientation
// by the coordinate system, host objects, selection and gap partners.
#include "geometry/unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "geometry/arc_unit.h"
#include "geometry/circle_unit.h"
#include "geometry/exception.h"
#include "geometry/line_unit.h"
#include "geometry/lsc_transform.h"
#include "geometry/primitives.h"
#include "platform/core/host_error.h"
#include "platform/dialogs/selection_manager.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::CleanStateTest;

class UnitTest : public CleanStateTest {};

// Compares start, end and centre: z and x within 1e-12 because the transforms compute them, y
// exactly because no plane transform here should touch it, and DirVector exactly.
void ExpectSameGeometry(const CUnit& a, const CUnit& b, const char* what) {
    const Point3D* pa[] = {&a.StartPoint, &a.EndPoint, &a.CentrePoint};
    const Point3D* pb[] = {&b.StartPoint, &b.EndPoint, &b.CentrePoint};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pa[i]->z, pb[i]->z, 1e-12) << what << " point " << i;
        EXPECT_NEAR(pa[i]->x, pb[i]->x, 1e-12) << what << " point " << i;
        EXPECT_EQ(pa[i]->y, pb[i]->y) << what << " point " << i;
    }
    EXPECT_EQ(a.DirVector, b.DirVector) << what;
}

// Random lines, arcs and circles; arcs are built on their circle.
std::vector<UnitPtr> RandomUnits(std::mt19937& rng, int n) {
    // Coordinates lie within ±100 and radii between 0.5 and 50; angles cover a whole turn.
    std::uniform_real_distribution<double> coord(-100, 100), radius(0.5, 50), angle(0, 2 * PI);
    std::vector<UnitPtr> units;
    for (int i = 0; i < n; ++i) {
        // The sense alternates in blocks of three, so indices 0 to 2 get -1 and 3 to 5 get 1, and
        // each kind is built with both senses.
        const int dir = (i / 3) % 2 ? 1 : -1;
        // i % 3 cycles line, arc, circle, so 60 units give 20 of each.
        switch (i % 3) {
            case 0: units.push_back(std::make_unique<CLineUnit>(coord(rng), coord(rng), coord(rng), coord(rng))); break;
            case 1: {
                const double zc = coord(rng), xc = coord(rng), r = radius(rng), a1 = angle(rng), a2 = angle(rng);
                // Both ends are placed on the circle of the random centre and radius, so the arc
                // agrees with its centre up to rounding.
                units.push_back(std::make_unique<CArcUnit>(zc, xc, r, zc + r * std::cos(a1), xc + r * std::sin(a1),
                                                           zc + r * std::cos(a2), xc + r * std::sin(a2), dir));
                break;
            }
            default: units.push_back(std::make_unique<CCircleUnit>(coord(rng), coord(rng), radius(rng), dir)); break;
        }
    }
    return units;
}

TEST_F(UnitTest, TransformsUndoThemselves) {
    // A fixed seed makes every run draw the same units.
    std::mt19937 rng(20261209);
    for (const auto& unit : RandomUnits(rng, 60)) {
        struct Case {
            const char* name;
            int times;
            void (*apply)(CUnit&);
        };
        // times is how often a transform must run to come back: four quarter turns for Rotate90
        // and two for each of the others.
        const Case cases[] = {
            {"Reverse", 2, [](CUnit& u) { u.Reverse(); }},
            {"Rotate90", 4, [](CUnit& u) { u.Rotate90(); }},
            {"MirrorZ", 2, [](CUnit& u) { u.MirrorZ(); }},
            {"MirrorX", 2, [](CUnit& u) { u.MirrorX(); }},
            {"InvertX", 2, [](CUnit& u) { u.InvertX(); }},
            {"InvertDirection", 2, [](CUnit& u) { u.InvertDirection(); }},
        };
        for (const auto& c : cases) {
            // Each case works on a fresh clone so the original stays the reference.
            auto copy = unit->Clone();
            for (int k = 0; k < c.times; ++k) c.apply(*copy);
            ExpectSameGeometry(*copy, *unit, c.name);
        }
    }
}

TEST_F(UnitTest, TransformedArcsKeepTheirShape) {
    // A mirrored, rotated or reversed arc still runs over the image of its own sweep.
    std::mt19937 rng(7);
    for (const auto& unit : RandomUnits(rng, 60)) {
        // Only arcs are checked; the lines and circles from the same generator are skipped.
        if (unit->Kind != 'A') continue;
        IntersectPoint mid;
        unit->GetMiddlePoint(mid);
        struct Case {
            const char* name;
            void (*apply)(CUnit&);
            double (*z)(double, double);
            double (*x)(double, double);
        };
        // Each case pairs a transform with where it must send the old midpoint (z, x). Reverse
        // keeps it, Rotate90 sends it to (-x, z), MirrorZ negates z, MirrorX negates x, and
        // Move(3, -4) adds 3 to z and -4 to x.
        const Case cases[] = {
            {"Reverse", [](CUnit& u) { u.Reverse(); }, [](double z, double) { return z; },
             [](double, double x) { return x; }},
            {"Rotate90", [](CUnit& u) { u.Rotate90(); }, [](double, double x) { return -x; },
             [](double z, double) { return z; }},
            {"MirrorZ", [](CUnit& u) { u.MirrorZ(); }, [](double z, double) { return -z; },
             [](double, double x) { return x; }},
            {"MirrorX", [](CUnit& u) { u.MirrorX(); }, [](double z, double) { return z; },
             [](double, double x) { return -x; }},
            {"Move", [](CUnit& u) { u.Move(3, -4); }, [](double z, double) { return z + 3; },
             [](double, double x) { return x - 4; }},
        };
        for (const auto& c : cases) {
            auto copy = unit->Clone();
            c.apply(*copy);
            // Length and midpoint allow 1e-7 for rounding in the transformed arc.
            EXPECT_NEAR(copy->GetLength(), unit->GetLength(), 1e-7) << c.name;
            IntersectPoint m;
            copy->GetMiddlePoint(m);
            EXPECT_NEAR(m.z, c.z(mid.z, mid.x), 1e-7) << c.name;
            EXPECT_NEAR(m.x, c.x(mid.z, mid.x), 1e-7) << c.name;
        }
    }
}

TEST_F(UnitTest, BaseTransformValues) {
    CLineUnit line(1, 2, 3, 4);
    line.DirVector = 5;
    line.Reverse();
    EXPECT_EQ(line.StartPoint.z, 3);
    EXPECT_EQ(line.EndPoint.x, 2);
    EXPECT_EQ(line.DirVector, 1);  // anything but 1 becomes 1
    line.Reverse();
    // After the first Reverse the sense is 1, so a second one turns it to -1.
    EXPECT_EQ(line.DirVector, -1);
    // A quarter turn sends the start (z 1, x 2) to (z -2, x 1) and leaves the sense alone.
    line.Rotate90();
    EXPECT_EQ(line.StartPoint.z, -2);
    EXPECT_EQ(line.StartPoint.x, 1);
    EXPECT_EQ(line.DirVector, -1);
    line.Move(1, 1);
    EXPECT_EQ(line.StartPoint.z, -1);
    EXPECT_EQ(line.CentrePoint.x, 1);
    // Move3D shifts y as well as z and x, and the plane setters below leave that y of 2 in place.
    line.Move3D(1, 2, 3);
    EXPECT_EQ(line.StartPoint.x, 3);
    EXPECT_EQ(line.StartPoint.y, 2);
    EXPECT_EQ(line.StartPoint.z, 2);
    line.SetStartPoint(7, 8);
    line.SetEndPoint(7, 8 + 0.5e-6);
    // The ends are 0.5e-6 apart, inside the zero-length tolerance.
    EXPECT_TRUE(line.IsZeroLength());
    EXPECT_EQ(line.StartPoint.y, 2);
}

TEST_F(UnitTest, SplitAtPointsSortsAndChains) {
    const CLineUnit line(0, 0, 10, 0, true);
    IntersectPointList points;
    // The points are unsorted and include both ends of the line and a point 0.5e-6 past 3.
    for (double z : {7.0, 0.0, 3.0, 10.0, 3.0 + 0.5e-6}) points.Add({z, 0});
    UnitList pieces(1);
    // The list is sorted in place. The end points and the near-duplicate of 3 add no pieces, which
    // leaves 0 to 3, 3 to 7 and 7 to 10.
    line.SplitAtPoints(pieces, points);
    EXPECT_EQ(points[0].z, 0);
    EXPECT_EQ(points[4].z, 10);
    ASSERT_EQ(pieces.Count(), 3u);
    const double ends[][2] = {{0, 3}, {3, 7}, {7, 10}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->StartPoint.z, ends[i][0]);
        EXPECT_EQ(pieces[i]->EndPoint.z, ends[i][1]);
        // Each piece keeps its source's rapid flag and line kind.
        EXPECT_TRUE(pieces[i]->IsRapid);
        EXPECT_EQ(pieces[i]->Kind, 'L');
    }
    EXPECT_EQ(line.StartPoint.z, 0);
    EXPECT_EQ(line.EndPoint.z, 10);

    // An arc splits along its sense; the last piece reaches its end.
    const CArcUnit arc(0, 0, 10, 0, 10, 10, 0, 1);
    // r = 10 / sqrt(2) puts the point at 45 degrees on the radius-10 circle, halfway along the
    // quarter arc from (0, 10) to (10, 0).
    const double r = 10 / std::sqrt(2.0);
    IntersectPointList onArc;
    onArc.Add({r, r});
    UnitList arcs;
    arc.SplitAtPoints(arcs, onArc);
    ASSERT_EQ(arcs.Count(), 2u);
    EXPECT_NEAR(arcs[0]->GetLength() + arcs[1]->GetLength(), arc.GetLength(), 1e-9);
    EXPECT_EQ(arcs[1]->EndPoint.z, 10);

    IntersectPointList none;
    UnitList whole;
    // With no points, the whole arc comes back as one piece.
    arc.SplitAtPoints(whole, none);
    ASSERT_EQ(whole.Count(), 1u);
    EXPECT_NEAR(whole[0]->GetLength(), arc.GetLength(), 1e-12);
}

TEST_F(UnitTest, OrientByLscFourCases) {
    struct Case {
        double refX, refVectorX, startZ, endZ;
        bool reversed;
    };
    const Case cases[] = {
        {5, 0, 10, 0, true},    // part side running towards -Z: turned round
        {5, 0, 0, 10, false},   // part side already towards +Z
        {-5, 0, 0, 10, true},   // other side running towards +Z: turned round
        {-5, 0, 10, 0, false},  // other side already towards -Z
        {5, 1, 10, 0, false},   // the reference vector forbids it
    };
    for (const auto& c : cases) {
        CLineUnit line(c.startZ, -1, c.endZ, -1);
        // The reference point's x of 5 or -5 picks the side, and a reference vector x of 1 in the
        // last row prevents the turn.
        line.SetRefPoint({c.refX, 0, 0});
        line.SetRefVector({c.refVectorX, 0, 0});
        line.OrientByLSC();
        // A turn is detected by the start z no longer being the one given.
        EXPECT_EQ(line.StartPoint.z != c.startZ, c.reversed) << c.refX << " " << c.startZ;
    }
    // The reference point is converted into the coordinate system, and an x
    // on the axis takes the y.
    LscTransform::Global().originX = 10;
    CLineUnit line(10, -1, 0, -1);
    line.SetRefPoint({10, 5, 0});
    line.OrientByLSC();
    EXPECT_EQ(line.RefPoint().x, 5);
    EXPECT_EQ(line.StartPoint.z, 0);
}

// A line's clone holds every field CopyFrom copies, and the drawn state
// starts empty as in a new unit.
TEST_F(UnitTest, ALineCloneHoldsWhatCopyFromCopies) {
    // Only its address is used, as the copies' source unit.
    const CLineUnit part(7, 7, 8, 8);
    CLineUnit line(1, 2, 3, 4, true);
    // The text is long enough to need storage of its own, which gives the shared-text check below
    // meaning.
    line.SurfaceName = "a surface name longer than a short string";
    line.StartPoint = {1, 2, 3};
    line.EndPoint = {4, 5, 6};
    line.CentrePoint = {7, 8, 9};
    line.SetRefVector({10, 11, 12});
    line.SetRefPoint({13, 14, 15});
    line.SetOffsetDistance(16);
    line.SetStartExtension(17);
    line.SetEndExtension(18);
    line.SourceUnit = &part;
    line.AddObject(std::make_shared<HostObject>());
    line.SetHostObjectId(19);
    line.SetFaceColour(20);
    line.SetSourceObject(std::make_shared<HostObject>());
    line.DirVector = -1;
    line.Selected = line.IsMarked = line.FromComplex = true;

    // Starts from different ends so that every copied field can be seen to change.
    CLineUnit copied(0, 0, 1, 1);
    copied.CopyFrom(line);
    const UnitPtr clone = line.Clone();
    auto same = [](const Point3D& a, const Point3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // CopyFrom and Clone are held to the same list of fields.
    for (const CUnit* u : {static_cast<const CUnit*>(&copied), static_cast<const CUnit*>(clone.get())}) {
        EXPECT_EQ(u->Kind, kUnitLine);
        EXPECT_EQ(u->SurfaceName, line.SurfaceName);
        EXPECT_TRUE(same(u->StartPoint, line.StartPoint));
        EXPECT_TRUE(same(u->EndPoint, line.EndPoint));
        EXPECT_TRUE(same(u->CentrePoint, line.CentrePoint));
        EXPECT_TRUE(same(u->RefVector(), line.RefVector()));
        EXPECT_TRUE(same(u->RefPoint(), line.RefPoint()));
        EXPECT_EQ(u->OffsetDistance(), 16);
        EXPECT_EQ(u->StartExtension(), 17);
        EXPECT_EQ(u->EndExtension(), 18);
        EXPECT_EQ(u->SourceUnit, &part);
        ASSERT_EQ(u->HostObjectCount(), 1);
        EXPECT_EQ(u->GetSourceObject(0), line.GetSourceObject(0));
        EXPECT_EQ(u->DirVector, -1);
        EXPECT_TRUE(u->Selected && u->IsRapid && u->IsMarked && u->FromComplex);
    }
    // The drawn state is not cloned: the clone has no host id, face colour or source interface,
    // even though the host object list was copied.
    EXPECT_EQ(clone->HostObjectId(), 0);
    EXPECT_EQ(clone->FaceColour(), 0u);
    EXPECT_EQ(clone->GetSourceInterface(), nullptr);
    EXPECT_TRUE(clone->ClonesExactly());

    // The name's text is shared, not copied; the reference is each unit's
    // own. Changing the original afterwards leaves the copies as they were.
    EXPECT_EQ(&clone->SurfaceName.str(), &line.SurfaceName.str());
    // The original is renamed, its reference point is moved and its name is cleared after copying;
    // the checks below show that none of this reaches the copies.
    line.SurfaceName = "another name";
    line.SetRefPoint({0, 0, 0});
    line.SurfaceName.clear();
    for (const CUnit* u : {static_cast<const CUnit*>(&copied), static_cast<const CUnit*>(clone.get())}) {
        EXPECT_EQ(u->SurfaceName, "a surface name longer than a short string");
        EXPECT_EQ(u->RefPoint().z, 15);
    }
    EXPECT_TRUE(line.SurfaceName.empty());
    // InitFields empties the name and zeroes the reference vector.
    copied.InitFields();
    EXPECT_TRUE(copied.SurfaceName.empty());
    EXPECT_EQ(copied.RefVector().x, 0);
}

// The allowance, prolongations and reference live beside the drawn state:
// copying a plain unit over one that holds them clears them and leaves its
// drawn state, a drawn unit's clone holds none of either, and a negative
// zero given as a value stays one.
TEST_F(UnitTest, CopiedValuesAndTheDrawnStateStayApart) {
    const CLineUnit plain(0, 0, 1, 1);
    CLineUnit line(1, 2, 3, 4);
    line.SetOffsetDistance(1.5);
    line.SetStartExtension(2.5);
    line.SetRefPoint({1, 2, 3});
    line.SetHostObjectId(7);
    line.SetFaceColour(9);
    // Copying a plain unit sets the allowance, the prolongation and the reference back to the
    // plain unit's zeros, while the host id 7, being drawn state, stays.
    line.CopyFrom(plain);
    EXPECT_EQ(line.OffsetDistance(), 0.0);
    EXPECT_EQ(line.StartExtension(), 0.0);
    EXPECT_EQ(line.RefPoint().z, 0.0);
    EXPECT_EQ(line.HostObjectId(), 7);

    line.SetEndExtension(4.5);
    // InitFields clears the end extension and the host id but not the face colour.
    line.InitFields();
    EXPECT_EQ(line.EndExtension(), 0.0);
    EXPECT_EQ(line.HostObjectId(), 0);
    EXPECT_EQ(line.FaceColour(), 9u) << "the colour a face was last given stays";

    const UnitPtr clone = line.Clone();
    // A clone starts with face colour 0 even though its source still holds 9.
    EXPECT_EQ(clone->FaceColour(), 0u);
    EXPECT_EQ(clone->OffsetDistance(), 0.0);

    CLineUnit signedZero(0, 0, 1, 0);
    // The sign bit of -0.0 survives both the setter and Clone.
    signedZero.SetOffsetDistance(-0.0);
    EXPECT_TRUE(std::signbit(signedZero.OffsetDistance()));
    EXPECT_TRUE(std::signbit(signedZero.Clone()->OffsetDistance()));
}

TEST_F(UnitTest, HostObjectsAreSharedByClones) {
    auto a = std::make_shared<HostObject>();
    auto b = std::make_shared<HostObject>();
    auto line = std::make_unique<CLineUnit>(0, 0, 1, 0);
    line->AddObject(a);
    line->AddObject(b);
    // a is both in the object list and the source object.
    line->SetSourceObject(a);
    line->SetHostObjectId(42);
    line->SetFaceColour(0x77);
    EXPECT_EQ(line->HostObjectCount(), 2);
    EXPECT_TRUE(line->HasObject(b));
    EXPECT_FALSE(line->HasObject(std::make_shared<HostObject>()));
    EXPECT_EQ(line->GetSourceObject(1), b);
    // Indices past either end give null rather than failing.
    EXPECT_EQ(line->GetSourceObject(2), nullptr);
    EXPECT_EQ(line->GetSourceObject(-1), nullptr);

    auto clone = line->Clone();
    EXPECT_EQ(clone->HostObjectId(), 0);
    EXPECT_EQ(clone->GetSourceInterface(), nullptr);
    EXPECT_EQ(clone->FaceColour(), 0u);
    // With the original gone, a's count of 2 is this test's pointer plus the clone's list entry.
    line.reset();
    ASSERT_EQ(clone->HostObjectCount(), 2);
    EXPECT_EQ(clone->GetSourceObject(0), a);
    EXPECT_EQ(a.use_count(), 2);

    // Copying the list onto itself appends, so 2 becomes 4; duplicates are kept.
    clone->CopyObjectsTo(*clone);
    EXPECT_EQ(clone->HostObjectCount(), 4);
    const CLineUnit empty(0, 0, 1, 0);
    // CopyFrom with an object-less unit empties the list and releases the clone's references,
    // leaving only this test's pointer to a.
    clone->CopyFrom(empty);
    EXPECT_EQ(clone->HostObjectCount(), 0);
    EXPECT_EQ(a.use_count(), 1);
}

TEST_F(UnitTest, SelectionGoesThroughTheHostManager) {
    CLineUnit line(0, 0, 1, 0);
    line.Select();  // no objects: the manager is not needed
    EXPECT_TRUE(line.Selected);
    line.Deselect();

    auto a = std::make_shared<HostObject>();
    line.AddObject(a);
    // A null entry sits beside a real object.
    line.AddObject(nullptr);
    // With an object present and no manager registered, Select throws a HostError carrying
    // E_POINTER_.
    try {
        line.Select();
        FAIL() << "no selection manager";
    } catch (const HostError& e) {
        EXPECT_EQ(e.Code(), E_POINTER_);
    }

    auto manager = std::make_shared<SelectionManager>();
    SetHostSelectionManager(manager);
    // Deselect comes first so that the next Select starts from an unselected state, whatever the
    // failed call left behind.
    line.Deselect();
    line.Select();
    EXPECT_TRUE(manager->IsSelected(a));
    line.Select();  // already selected: nothing asked
    // The repeated Select adds no call to the two made so far.
    EXPECT_EQ(manager->Calls().size(), 2u);
    // Hiding keeps Selected set while the manager drops the object; ShowSelection brings it back.
    line.HideSelection();
    EXPECT_TRUE(line.Selected);
    EXPECT_FALSE(manager->IsSelected(a));
    line.ShowSelection();
    EXPECT_TRUE(manager->IsSelected(a));
    line.Deselect();
    EXPECT_FALSE(line.Selected);
    EXPECT_FALSE(manager->IsSelected(a));
    line.ShowSelection();  // not selected: nothing shown
    line.HideSelection();
    // The hide, show and deselect add three calls; the last show and hide on an unselected unit
    // add none.
    EXPECT_EQ(manager->Calls().size(), 5u);
}

// A stand-in gap: two bridging lines and the on-unit test over both.
class FakeGap final : public CUnit {
public:
    // The bridges run from (0, 5) to (5, 5) and from (5, 5) to (5, 0), meeting at the corner (5,
    // 5).
    FakeGap() : CUnit(kUnitGap), b1(0, 5, 5, 5), b2(5, 5, 5, 0) {}
    UnitPtr Clone() const override { return std::make_unique<FakeGap>(); }
    UnitPtr GetSimpleCopy() const override { return nullptr; }
    // A point is on the gap when it lies on either bridge.
    bool IsPointOnUnit(double z, double x, int flag = 0) const override {
        return b1.IsPointOnUnit(z, x, flag) || b2.IsPointOnUnit(z, x, flag);
    }
    // Indices other than 0 and 1 give null.
    const CUnit* GetBridge(int index) const override { return index == 0 ? &b1 : index == 1 ? &b2 : nullptr; }
    double GetLength() const override { return 0; }
    double GetLength3D() const override { return 0; }
    double GetLengthToPoint(double, double) const override { return 0; }
    double GetLengthToPoint3D(double, double, double) const override { return 0; }
    void GetMidPoint(IntersectPoint& out, double, double, double, double) const override { out = {}; }
    void GetBoundBox(BoundBox& box) const override { box = {}; }
    CLineUnit b1, b2;
};

TEST_F(UnitTest, GapPartnersAreIntersectedThroughTheirBridges) {
    const FakeGap gap;
    IntersectPointList list;
    // The line z = 2 meets the first bridge at (2, 5).
    CLineUnit(2, 0, 2, 10).Intersect(&gap, list);            // crosses the first bridge
    // The line x = 2 meets the second bridge at (5, 2).
    CLineUnit(0, 2, 10, 2).Intersect(&gap, list);            // crosses the second bridge
    CLineUnit(0, 0, 10, 10).Intersect(&gap, list);           // through the corner: found on both bridges
    // The arc round (5, 5) with radius 1 runs from (4, 5) to (5, 4), with one end on each bridge.
    CArcUnit(5, 5, 1, 4, 5, 5, 4, 1).Intersect(&gap, list);  // ends on the bridges
    CCircleUnit(5, 5, 1, 1).Intersect(&gap, list);           // circles do not look at gaps
    // The count is 1 + 1, plus 2 from the corner line, plus 2 from the arc, plus 0 from the
    // circle.
    ASSERT_EQ(list.Count(), 6u);
    EXPECT_EQ(list[0].z, 2);
    EXPECT_EQ(list[0].x, 5);
    EXPECT_EQ(list[1].z, 5);
    EXPECT_EQ(list[1].x, 2);
    for (std::uint32_t i = 2; i < 4; ++i) {
        EXPECT_NEAR(list[i].z, 5, 1e-12);
        EXPECT_NEAR(list[i].x, 5, 1e-12);
    }
}

TEST_F(UnitTest, OverlapNeedsTheSameKind) {
    const CLineUnit line(0, 10, 10, 10);
    const CArcUnit arc(0, 0, 10, 0, 10, 10, 0, 1);  // starts where the line starts
    EXPECT_FALSE(line.IsOverlap(arc));
    EXPECT_FALSE(arc.IsOverlap(line));
    // This arc on the same circle runs from the 45-degree point to (10, 0), so it shares the
    // second half of the first arc.
    EXPECT_TRUE(arc.IsOverlap(CArcUnit(0, 0, 10, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 10, 0, 1)));
}

TEST_F(UnitTest, CloneWithEndsAndStepChecks) {
    const CArcUnit arc(0, 0, 10, 0, 10, 10, 0, 1);
    // From (0, 10) to the 45-degree point is an eighth of the circle: 2π·10 / 8 = 10π/4, about
    // 7.85.
    auto piece = arc.CloneWithEnds(0, 10, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0));
    EXPECT_NEAR(piece->GetLength(), 10 * PI / 4, 1e-9);
    try {
        // A step of 0 is rejected with the message checked below.
        CheckPointStep(0, 1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid step for points along a unit");
    }
    // With the same second argument, 1e-8 is rejected and 1e-7 is accepted.
    EXPECT_THROW(CheckPointStep(1e-8, 1), Exception);
    EXPECT_NO_THROW(CheckPointStep(1e-7, 1));
}

}  // namespace
}  // namespace zarvento
