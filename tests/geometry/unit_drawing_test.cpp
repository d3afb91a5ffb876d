// Units drawing themselves: 3D-view calls with their colours, the 2D document
// objects with their styles, and the frames asked of the frame factory.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/cadre_factory.h"
#include "geometry/line_unit.h"
#include "geometry/unit_colours.h"
#include "platform/documents/settings_record.h"
#include "platform/view/view_3d_log.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::CleanStateTest;

// The fixture adds nothing to CleanStateTest, yet several tests below read the view log from index
// 0 without resetting it, so they rely on each test starting with an empty log.
class UnitDrawingTest : public CleanStateTest {};

// Returns a reference to the singleton's list, so each call sees every entry recorded so far,
// including those from earlier steps of the same test.
const std::vector<View3DEntry>& ViewEntries() { return View3DLog::Instance().Entries(); }

TEST_F(UnitDrawingTest, EdgeColourPrecedence) {
    const std::uint32_t given = 0x123456, pass = 0xFFE1C8;
    struct Case {
        std::uint32_t colour;
        bool selected, rapid, marked;
        std::uint32_t drawn;
    };
    // Rows read colour passed, selected, rapid, marked, colour drawn. The pass colour survives all
    // three flags. For any other colour, selection beats rapid, rapid beats marked, and with no
    // flag set the given colour is drawn unchanged.
    const Case cases[] = {
        {pass, true, true, true, pass},       {given, true, true, true, 0x00FF00},
        {given, false, true, true, 0x0096FF}, {given, false, false, true, 0xFFFF00},
        {given, false, false, false, given},
    };
    for (const auto& c : cases) {
        // Cleared each round so the single-entry check below counts only this case's edge.
        View3DLog::Instance().Reset();
        CLineUnit line(0, -1, 10, -2, c.rapid);
        line.Selected = c.selected;
        line.IsMarked = c.marked;
        line.CreateTessellationEdge(c.colour);
        ASSERT_EQ(ViewEntries().size(), 1u);
        const auto& e = ViewEntries()[0];
        EXPECT_EQ(e.action, "CreateLine");
        // The line's four constructor coordinates reach the view in the same order.
        EXPECT_EQ(e.args, (std::vector<double>{0, -1, 10, -2}));
        EXPECT_EQ(e.kind, 1);
        // The flags are streamed so a failure names the row that broke.
        EXPECT_EQ(e.colour, c.drawn) << c.selected << c.rapid << c.marked;
    }
    // The settings are read at every call.
    SettingsRecord::Global().colours[4] = 0xABCDEF;  // colour 5: rapid moves
    CLineUnit rapid(0, 0, 1, 0, true);
    rapid.CreateTessellationEdge(given);
    // The log is not reset after the loop, so the newest entry is read with back().
    EXPECT_EQ(ViewEntries().back().colour, 0xABCDEFu);
}

TEST_F(UnitDrawingTest, FacesRememberTheirColourUnlessSelected) {
    CLineUnit line(0, -1, 10, -2);
    line.CreateTessellationFace(0x111111);
    EXPECT_EQ(line.FaceColour(), 0x111111u);
    // Selection changes only the colour sent to the view; the remembered face colour stays at the
    // last unselected call's value.
    line.Selected = true;
    line.CreateTessellationFace(0x222222);
    EXPECT_EQ(line.FaceColour(), 0x111111u);
    ASSERT_EQ(ViewEntries().size(), 2u);
    EXPECT_EQ(ViewEntries()[0].action, "CreateRevolvedLine");
    // A revolved line carries the four coordinates followed by two zeros.
    EXPECT_EQ(ViewEntries()[0].args, (std::vector<double>{0, -1, 10, -2, 0, 0}));
    EXPECT_EQ(ViewEntries()[1].colour, 0x00FF00u);
    // Both calls touch one view item, so drawing a face again redraws it rather than adding an
    // item.
    EXPECT_EQ(ViewEntries()[0].item, ViewEntries()[1].item);

    CArcUnit arc(0, -20, 10, 0, -10, 10, -20, 1);
    arc.CreateTessellationFace(0x333333);
    EXPECT_EQ(arc.FaceColour(), 0x333333u);
    const auto& e = ViewEntries().back();
    EXPECT_EQ(e.action, "CreateRevolvedArc");
    // The constructor's sense of 1 shows up as -1 at the end of the recorded arguments; the 2D arc
    // in the style test shows the same sign turn.
    EXPECT_EQ(e.args, (std::vector<double>{0, -20, 10, 0, -10, 10, -20, -1}));
    EXPECT_EQ(e.colour, 0x333333u);
}

TEST_F(UnitDrawingTest, ArcEdgeIsItsPolyline) {
    CArcUnit arc(0, 0, 10, 0, 10, 10, 0, 1);
    arc.IsMarked = true;
    arc.CreateTessellationEdge(0x010101);
    arc.CreateTessellationEdge(0x010101);  // the polyline is rebuilt, not appended to
    // One entry per call, with only the marked flag set, so the marked colour is expected.
    ASSERT_EQ(ViewEntries().size(), 2u);
    const auto& e = ViewEntries()[1];
    EXPECT_EQ(e.action, "CreatePolyline");
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.colour, 0xFFFF00u);
    // The 30 values are 15 (z, x) pairs running from the arc's start (0, 10) to its end (10, 0);
    // had the second call appended to the first list, it would be longer.
    ASSERT_EQ(e.args.size(), 30u);
    EXPECT_EQ(e.args[0], 0);
    EXPECT_EQ(e.args[1], 10);
    EXPECT_EQ(e.args[28], 10);
    EXPECT_EQ(e.args[29], 0);
}

TEST_F(UnitDrawingTest, ClearShowAndHideReachTheDrawables) {
    CLineUnit line(0, 0, 1, 0);
    line.ClearTessellationEdge();
    line.ShowTessellation();
    line.HideTessellation();
    EXPECT_TRUE(ViewEntries().empty());  // nothing drawn yet

    line.CreateTessellationEdge(1);
    line.CreateTessellationFace(2);
    line.HideTessellation();
    line.ShowTessellation();
    line.ClearTessellationFace();
    line.ClearTessellationEdge();
    // Hide and Show each reach both drawables, the edge before the face, while each Clear erases
    // only its own drawable.
    EXPECT_EQ(View3DLog::Instance().Actions(), (std::vector<std::string>{"CreateLine", "CreateRevolvedLine", "Hide",
                                                                         "Hide", "Show", "Show", "Erase", "Erase"}));
    const int edge = ViewEntries()[0].item, face = ViewEntries()[1].item;
    EXPECT_NE(edge, face);
    EXPECT_EQ(ViewEntries()[2].item, edge);  // the edge first, then the face
    EXPECT_EQ(ViewEntries()[3].item, face);
    // Entry 6 is the first Erase, which comes from ClearTessellationFace, so it names the face.
    EXPECT_EQ(ViewEntries()[6].item, face);
    EXPECT_FALSE(View3DLog::Instance().IsDrawn(edge));
    line.CreateTessellationEdge(1);  // still usable after Erase
    // The old edge id is visible again, so the re-created edge is drawn under the same item.
    EXPECT_TRUE(View3DLog::Instance().IsVisible(edge));
}

// A factory whose edges only count CreateLine and CreatePolyline calls in its public lines field,
// and which hands out no face drawable.
class CountingDrawables final : public UnitDrawableFactory {
public:
    class Edge final : public UnitEdgeDrawable {
    public:
        // Keeps a reference to the factory's counter, so every edge must be gone before its
        // factory is.
        explicit Edge(int& n) : n_(n) {}
        void SetKind(int) override {}
        void CreateLine(double, double, double, double, std::uint32_t) override { ++n_; }
        void CreatePolyline(const IntersectPointList&, std::uint32_t) override { ++n_; }
        void Erase() override {}
        void Show() override {}
        void Hide() override {}

    private:
        int& n_;
    };
    std::unique_ptr<UnitEdgeDrawable> CreateEdge() override { return std::make_unique<Edge>(lines); }
    // This null face is what sends faces back to the recording view in the test below.
    std::unique_ptr<UnitFaceDrawable> CreateFace() override { return nullptr; }
    int lines = 0;
};

TEST_F(UnitDrawingTest, ARegisteredFactoryTakesOverTheView) {
    CountingDrawables factory;
    // Registration is global; it is undone below before the factory leaves scope.
    SetUnitDrawableFactory(&factory);
    CLineUnit line(0, 0, 1, 0);
    line.CreateTessellationEdge(1);
    line.CreateTessellationFace(1);  // a factory without faces: the recording view stands in
    SetUnitDrawableFactory(nullptr);
    EXPECT_EQ(factory.lines, 1);
    // The edge went to the counter, so the log holds only the face.
    ASSERT_EQ(ViewEntries().size(), 1u);
    EXPECT_EQ(ViewEntries()[0].action, "CreateRevolvedLine");
}

TEST_F(UnitDrawingTest, Draw2DRaisesTheStyleOfRapidUnits) {
    struct Case {
        bool rapid;
        int style, drawn;
    };
    // Rows read rapid, style asked, style drawn. A rapid unit is raised to at least 4, so 1 and 3
    // become 4 while 4 and 5 stay; a plain unit keeps the style asked.
    const Case cases[] = {{true, 1, 4}, {true, 3, 4}, {true, 4, 4}, {true, 5, 5}, {false, 1, 1}, {false, 3, 3}};
    for (const auto& c : cases) {
        CLineUnit line(1, -2, 3, -4, c.rapid);
        const Ref2D ref = line.Draw2D(c.style);
        ASSERT_NE(ref, 0);
        // Draw2D stores the reference it returns as the unit's host object id.
        EXPECT_EQ(line.HostObjectId(), ref);
        const Object2D* o = ActiveDocument2D().Find(ref);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->type, kObj2DLine);
        EXPECT_EQ(o->line.style, c.drawn) << c.rapid << " " << c.style;
        // The unit's (z, x) ends become the 2D object's (x, y) unchanged: (1, -2) to (3, -4).
        EXPECT_EQ(o->line.x1, 1);
        EXPECT_EQ(o->line.y1, -2);
        EXPECT_EQ(o->line.x2, 3);
        EXPECT_EQ(o->line.y2, -4);
    }

    // A rapid arc asked for style 2 is drawn in style 4, and its sense of 1 becomes direction -1.
    CArcUnit arc(0, -20, 10, 0, -10, 10, -20, 1, true);
    const Ref2D ref = arc.Draw2D(2);
    const Object2D* o = ActiveDocument2D().Find(ref);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(arc.HostObjectId(), ref);
    EXPECT_EQ(o->type, kObj2DArc);
    EXPECT_EQ(o->arc.direction, -1);
    EXPECT_EQ(o->arc.style, 4);
    EXPECT_EQ(o->arc.xc, 0);
    EXPECT_EQ(o->arc.yc, -20);
    EXPECT_EQ(o->arc.rad, 10);
    EXPECT_EQ(o->arc.x2, 10);
    EXPECT_EQ(o->arc.y2, -20);
}

TEST_F(UnitDrawingTest, ZeroLengthUnitsDrawNothingAndKeepTheirReference) {
    // The ends lie 0.5e-6 apart, which already counts as zero length.
    CLineUnit line(1, 1, 1, 1 + 0.5e-6);
    line.SetHostObjectId(17);
    // Nothing is drawn and 0 comes back, yet the stored id 17 is kept rather than cleared.
    EXPECT_EQ(line.Draw2D(1), 0);
    EXPECT_EQ(line.HostObjectId(), 17);
    // The arc starts and ends at (1, 0), so it too is taken as zero length rather than as a full
    // circle.
    CArcUnit arc(0, 0, 1, 1, 0, 1, 0, 1);
    EXPECT_EQ(arc.Draw2D(1), 0);
    EXPECT_TRUE(ActiveDocument2D().Objects().empty());
}

// Records each frame request's arguments and returns NoCadre(), so CreateCadre yields null even
// while this factory is registered.
class RecordingCadres final : public CadreFactory {
public:
    CadrePtr MakeLineFrame(double x1, double z1, double x2, double z2, double feed, bool rapid, int option1,
                           int option2) override {
        // Flags and options are stored as doubles so that one vector comparison checks every
        // argument.
        calls.push_back({"line", {x1, z1, x2, z2, feed, rapid ? 1.0 : 0.0, double(option1), double(option2)}});
        return NoCadre();
    }
    CadrePtr MakeArcFrame(bool clockwise, double xc, double zc, double radius, double x1, double z1, double x2,
                          double z2, double feed, bool rapid) override {
        calls.push_back({clockwise ? "G02" : "G03", {xc, zc, radius, x1, z1, x2, z2, feed, rapid ? 1.0 : 0.0}});
        return NoCadre();
    }
    struct Call {
        std::string kind;
        std::vector<double> args;
    };
    std::vector<Call> calls;
};

TEST_F(UnitDrawingTest, FramesComeFromTheRegisteredFactory) {
    CLineUnit line(1, -2, 3, -4, true);
    CArcUnit cw(0, -20, 10, 0, -10, 10, -20, 1);
    CArcUnit ccw(0, -20, 10, 10, -20, 0, -10, -1);
    EXPECT_EQ(line.CreateCadre(), nullptr);  // nothing registered yet

    RecordingCadres factory;
    SetCadreFactory(&factory);
    EXPECT_EQ(line.CreateCadre(), nullptr);
    cw.CreateCadre();
    ccw.CreateCadre();
    SetCadreFactory(nullptr);
    ASSERT_EQ(factory.calls.size(), 3u);
    EXPECT_EQ(factory.calls[0].kind, "line");
    // The line was built as (z, x) = (1, -2) to (3, -4). The factory receives x before z for each
    // end, then feed -1, rapid as 1 and both options 0.
    EXPECT_EQ(factory.calls[0].args, (std::vector<double>{-2, 1, -4, 3, -1, 1, 0, 0}));
    EXPECT_EQ(factory.calls[1].kind, "G02");
    // For the clockwise arc the factory gets centre x -20, z 0, radius 10, start x -10, z 0, end x
    // -20, z 10, then feed -1 and rapid 0. A sense of 1 picks clockwise; the -1 arc picks the
    // other kind.
    EXPECT_EQ(factory.calls[1].args, (std::vector<double>{-20, 0, 10, -10, 0, -20, 10, -1, 0}));
    EXPECT_EQ(factory.calls[2].kind, "G03");
}

}  // namespace
}  // namespace zarvento
