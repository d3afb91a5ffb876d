// The operation's sketch.
#include "reports/turn_sketch.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "catalogs/param_tool.h"
#include "geometry/primitives.h"
#include "operations/turn.h"
#include "operations/turn_threading.h"
#include "plan/plan.h"
#include "plan/spid.h"
#include "platform/core/host_error.h"
#include "platform/core/scope_guard.h"
#include "platform/core/stored_path.h"
#include "platform/documents/host_application.h"
#include "platform/documents/host_documents.h"
#include "platform/model_view.h"
#include "reports/sketch_drawing.h"
#include "simulation/tool_model_placement.h"

namespace zarvento {

namespace {

double Variable(CTurn& turn, std::string_view name) {
    const double* v = turn.GetNumericVariable(name);
    return v ? *v : 0.0;
}

// The units the operation moves the tool along, in order: each frame's own
// path, and a machine cycle's moves as the control makes them (its
// sub-frames). The rapid moves from the start point before the first move
// at feed and back to it after the last are left out: `first` and `end`
// bound the moves at the part.
struct SketchPath {
    StepArray<CUnit*> units;
    std::uint32_t first = 0, end = 0;
};

SketchPath PathOf(const CTurn& turn) {
    SketchPath path;
    std::vector<CCadreISO*> frames;
    turn.CollectFrames(frames);
    for (CCadreISO* frame : frames) {
        if (!frame) continue;
        frame->AddPathUnits(path.units);
        for (CCadreISO* move : frame->SubFrames())
            if (move && move != frame) move->AddPathUnits(path.units);
    }
    path.end = path.units.Count();
    while (path.first < path.end && (!path.units[path.first] || path.units[path.first]->IsRapid)) ++path.first;
    while (path.end > path.first && (!path.units[path.end - 1] || path.units[path.end - 1]->IsRapid)) --path.end;
    return path;
}

// The path drawn as 2D where it stands, over the section.
void DrawPath(const SketchPath& path) {
    for (std::uint32_t i = path.first; i < path.end; ++i)
        if (path.units[i]) path.units[i]->Draw2D(2);
}

}  // namespace

int AddToolModelView(DrawingDocument& drawing, const ParamTool& tool, double x, double y) {
    const std::string& modelFile = tool.sWorkFile;
    const std::filesystem::path path = StoredPathToPath(modelFile);
    std::error_code ec;
    if (modelFile.empty() || !std::filesystem::is_regular_file(path, ec)) return -1;
    HostDocuments& documents = ConnectHostApplication().Documents();
    HostDocumentPtr model;
    try {
        model = documents.Open(path.string(), false);
    } catch (const HostError&) {
        return -1;
    }
    const ScopeGuard closeAtExit([&documents, model] {
        try {
            if (model && documents.Contains(model)) documents.Close(model);
        } catch (const HostError&) {
            // The sheet's own failure is the one to report.
        }
    });
    const bool fromAbove = tool.ViewFromAbove();
    const double angle = tool.ViewTurn();
    const int view = drawing.AddModelView(modelFile, fromAbove ? "#Сверху" : "#Снизу", x, y, angle);
    DrawingView& v = drawing.View(view);
    v.switches = {true, false, false, false, false, false};
    // The tool as the simulation and the program see it, seen from the side
    // its spindle direction turns it to and turned by its mounting, about
    // its nose centre at the anchor.
    for (const OutlinePiece& p : ParamTool::ModelOutline(model, fromAbove, angle)) {
        if (p.kind == OutlinePiece::kLine)
            v.objects.LineSeg(x + p.start[0], y + p.start[1], x + p.end[0], y + p.end[1], 1);
        else
            v.objects.ArcByPoint(x + p.centre[0], y + p.centre[1], p.radius, x + p.start[0], y + p.start[1],
                                 x + p.end[0], y + p.end[1], p.direction, 1);
    }
    ++v.updates;
    return view;
}

namespace {

// The tool's model where it stands as its path begins at the part: its nose
// centre as the program puts it at the path's first point (moved back by the
// length corrections in use), as the simulation draws it there. The view's
// number, or -1 without a model or a path.
int PlaceToolView(DrawingDocument& drawing, const CTurn& turn, ParamTool& tool, const SketchPath& path) {
    if (path.first >= path.end) return -1;
    tool.LoadModel();
    tool.UpdateTipPosition();
    const Point3D& at = path.units[path.first]->StartPoint;
    double z = 0.0, x = 0.0;
    ToolModelOrigin(tool, at.z, at.x, turn.isCorrectLz ? tool.CorrectZ : 0.0, turn.isCorrectLx ? tool.CorrectX : 0.0, z,
                    x);
    // The drawing's Y is the contour's X, the negated radius.
    return AddToolModelView(drawing, tool, z, -x);
}

}  // namespace

double SketchCuttingDiameter(CTurn& turn) {
    const double mean = std::fabs(Variable(turn, "_DMID"));
    if (turn.kind == kTurnDRILL || turn.kind == kTurnPLASHKA) return mean;
    if (turn.kind == kTurnTHREADING) return 2.0 * mean;
    // The mean X of the moves at feed, a machine cycle's passes among them
    // (_DMID takes the operation's own frames alone, which hand a cycle's
    // passes to the control).
    const SketchPath path = PathOf(turn);
    double sum = 0.0;
    int count = 0;
    for (std::uint32_t i = 0; i < path.units.Count(); ++i)
        if (const CUnit* unit = path.units[i]; unit && !unit->IsRapid) {
            sum += (unit->StartPoint.x + unit->EndPoint.x) / 2.0;
            ++count;
        }
    return 2.0 * (count > 0 ? std::fabs(sum / count) : mean);
}

double SketchCuttingDepth(CTurn& turn) {
    // A thread's first pass is its _DEPT; the passes go on to its depth.
    if (const auto* thread = dynamic_cast<const CTurnTHREADING*>(&turn)) return thread->Depth;
    return Variable(turn, "_DEPT");
}

namespace {

// The operation's cutting data as a table.
void DrawCuttingTable(DrawingDocument& drawing, CTurn& turn, ParamTool* tool) {
    CuttingData data;
    data.position = turn.nToolPosition;
    if (tool) data.designation = SketchToolText(*tool);
    data.depth = SketchCuttingDepth(turn);
    data.diameter = SketchCuttingDiameter(turn);
    data.feed = Variable(turn, "_FEED");
    data.spindle = Variable(turn, "_SPIN");
    data.cuttingSpeed = Variable(turn, "_VCUT");
    data.nmin = Variable(turn, "_NMIN");
    data.nmax = Variable(turn, "_NMAX");
    data.constantSpeed = turn.isVconst;
    turn.CalcStatistics();
    data.time = turn.workTime + turn.idleTime;
    data.depth2 = turn.calc.finishDepth;
    data.feed2 = turn.calc.finishFeed;
    data.speed2 = turn.calc.finishSpeed;
    const CuttingTable layout = MakeCuttingTable(data);
    DrawingTable& table = drawing.AddTable(1, 8, 10.0, 50.0, 115.0, layout.y);
    for (int c = 0; c < 8; ++c) SetTableCellSize(table, c, layout.widths[c], 10.0);
    for (std::size_t r = 1; r < layout.rows.size(); ++r) table.AddRow(10.0);
    for (std::size_t r = 0; r < layout.rows.size(); ++r)
        for (int c = 0; c < 8; ++c)
            SetTableCellText(table, static_cast<int>(r), c, layout.rows[r][c], r > 0 && c == 1 ? 0 : 1);
    if (layout.secondPass)
        for (int c : {0, 1, 3, 7}) table.Merge(1, c, 2, c);
    ++table.updates;
}

}  // namespace

void CreateSketch(CTurn& turn, const std::string& fileName) {
    SketchScope scope(fileName);
    DrawingDocument& drawing = scope.Drawing();

    std::vector<std::unique_ptr<Contour>> portions;
    if (turn.workContour && turn.sourceContour) portions = MachinedPortions(*turn.workContour, *turn.sourceContour);

    double zmin = 0, xmin = 0, zmax = 0, xmax = 0;
    if (turn.sourceContour) {
        turn.sourceContour->GetBoundBox(zmin, xmin, zmax, xmax);
        DrawContourBothSides(*turn.sourceContour, 4);
    }
    if (turn.finalContour) DrawContourBothSides(*turn.finalContour, 1);

    DrawMachinedPortions(drawing, portions, xmin, zmax);

    const SketchPath path = PathOf(turn);
    DrawPath(path);

    if (turn.finalContour) {
        for (int side = 0; side < 2; ++side) {
            drawing.BeginHatch(0, 45.0, 3.0, std::nullopt);
            turn.finalContour->Draw2D(1);
            drawing.EndHatch();
            turn.finalContour->MirrorX();
        }
    }
    drawing.Objects().LineSeg(zmax + 5.0, 0, zmin - 5.0, 0, 3);
    drawing.BeginCompound();
    drawing.Objects().Circle(0, 0, 1.2, 1);
    drawing.EndCompound();

    ParamTool* tool = turn.GetTool();
    const int toolView = tool ? PlaceToolView(drawing, turn, *tool, path) : -1;

    scope.UseView(0);
    drawing.UpdateView(0);
    AddSketchText(drawing, 1.5, 2.0, "0");
    drawing.MoveView(0, 15.0 - zmin, xmin + 230.0);
    if (toolView >= 0) drawing.MoveView(toolView, 15.0 - zmin, xmin + 230.0);

    DrawCuttingTable(drawing, turn, tool);

    char title[64];
    std::snprintf(title, sizeof title, "Переход %d", turn.index + 1);
    AddSketchText(drawing, 0, 242.0, title);

    const double* roughness = nullptr;
    if (CPLAN* plan = ExistingPLAN()) roughness = plan->PlanParameters().GetParameter("MODEL.RGH");
    DrawingRoughness& mark = drawing.AddRoughness(350.0, 233.0, SketchRoughnessText(roughness));
    mark.switch1 = mark.switch2 = true;
    ++mark.updates;
    DrawSketchFrame(drawing);
    drawing.SetZoom(-3.0, -3.0, 403.0, 252.0);
    PlaceSketchOnSheet(drawing);
    scope.Finish();
}

}  // namespace zarvento
