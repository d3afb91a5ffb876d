// The single-pass contour operation: its path with the lead-in and lead-out
// modes, its tool choice, its stored values and the trajectory from a sketch.
#include "operations/turn_kontur.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "catalogs/param_tool.h"
#include "geometry/arc_unit.h"
#include "geometry/primitives.h"
#include "model/contour_builder.h"
#include "operations/blade_envelope.h"
#include "operations/path_clearance.h"
#include "operations/plan_angle_trim.h"
#include "plan/spid.h"
#include "platform/core/messages.h"
#include "platform/core/numbers.h"
#include "platform/documents/storage_record.h"
#include "platform/host/object_reference.h"

namespace zarvento {

namespace {

// The lead angle of a mode: 0 follows the contour, 1 to 4 the four axis
// directions, anything else the angle the user gave.
double LeadAngle(std::int32_t mode, double tangentRadians, double given) {
    switch (mode) {
        case 0: return tangentRadians * 180.0 / PI;
        case 1: return 0.0;
        case 2: return 90.0;
        case 3: return 180.0;
        case 4: return 270.0;
        default: return given;
    }
}

// How near a lead line may bring the nose to the part: the clearance
// check's resolution, well under it.
constexpr double kLeadTolerance = 1e-4;

// How far a straight line from the path's point p in the direction of the
// angle keeps the nose circle (radius r, its centre at (dz, dx) from the
// point) off the part, up to `length`. The nose touches the part at p: a
// direction into the part keeps off for no length at all.
//
// The stock the pass leaves standing (the bar behind the part's back face,
// the core of a bore not yet drilled) may lie nearer the point than the
// nose's radius: a lead keeps off it no nearer than the point itself does,
// so that it never runs on into stock the pass does not cut.
double ClearLeadLength(const ClearanceOutline& part, const ClearanceOutline* stock, double pz, double px,
                       double angleDegrees, double length, double r, double dz, double dx) {
    if (part.Empty() || r <= kLeadTolerance || !(length > 0.0)) return length;
    const double a = angleDegrees * PI / 180.0, uz = std::cos(a), ux = std::sin(a);
    const Point2D from{pz + dz, px + dx};
    if (stock && (stock->Empty() || stock->Inside(from))) stock = nullptr;
    const double stockFloor = stock ? stock->Distance(Curve2D::Line(from, from), r) - kLeadTolerance : 0.0;
    // The nearest approach over a growing stretch never grows: bisection.
    const auto clear = [&](double t) {
        const Curve2D stretch = Curve2D::Line(from, {from.x + t * uz, from.y + t * ux});
        if (part.Distance(stretch, r) < r - kLeadTolerance) return false;
        return !stock || stock->Distance(stretch, r) >= stockFloor;
    };
    if (clear(length)) return length;
    double lo = 0.0, hi = length;
    for (int i = 0; i < 40 && hi - lo > 1e-6; ++i) (clear(0.5 * (lo + hi)) ? lo : hi) = 0.5 * (lo + hi);
    return lo;
}

}  // namespace

CTurnKONTUR& CTurnKONTUR::operator=(const CTurnKONTUR& other) {
    if (this == &other) return *this;
    CTurn::operator=(other);
    SposobTrajectory = other.SposobTrajectory;
    pEskiz = other.pEskiz;
    return *this;
}

void CTurnKONTUR::SetupTool() {
    nToolPosition = -1;
    CSPID& spid = *GetSPID();
    for (int i = 0; i < static_cast<int>(spid.tools.size()); ++i) {
        const ParamTool* tool = spid.GetTool(i);
        const int type = tool ? tool->GetType() : -1;
        if (type >= 10 && type <= 12) {
            nToolPosition = i;
            break;
        }
    }
    CTurn::SetupTool();
}

std::unique_ptr<Contour> CTurnKONTUR::GetSketchContour() {
    if (!pEskiz) return nullptr;
    // A builder of its own: the working-contour builder keeps its source.
    CContourBuilder builder;
    builder.buildMethod = CContourBuilder::kFromSketch;
    builder.sketch = pEskiz;
    builder.secondLoadingMode = true;
    return builder.CreateContourFromSketch();
}

bool CTurnKONTUR::CreateContourPath() {
    indShema = 0;
    if (!CTurn::CreateContourPath()) return false;
    const Contour& region = *calc.regionList.front();

    std::unique_ptr<Contour> c;
    if (SposobTrajectory) {
        // Without the trajectory the opening frames would reach the program
        // without their closing ones: the operation must show as failed.
        if (!pEskiz) return ReportError(kLostSketchText), FailPath();
        c = GetSketchContour();
        if (!c || c->Empty()) return ReportError("Не задан рабочий контур"), FailPath();
    } else {
        c = region.Clone();
    }
    if (!indNapr) c = ReverseContour(std::move(c));
    if (!c || c->Empty()) return FailPath();
    if (const Contour* outline = GetTool() && GetTool()->r > 0.0 ? ToolOutline() : nullptr) {
        c = TrimBehindTheInsertsEdges(std::move(c), *outline, *GetTool());
        if (!c || c->Empty()) return FailPath();
    }

    const double aIn = LeadAngle(VrezanieSposob, c->GetFirstUnit()->GetStartAngle(), VrezanieAngle);
    const double aOut = LeadAngle(PerebegSposob, c->GetLastUnit()->GetEndAngle(), PerebegAngle);
    VrezanieAngle = aIn;
    PerebegAngle = aOut;

    // The offset is taken in the contour's own direction whichever way the pass runs.
    if (!indNapr) c = ReverseContour(std::move(c));
    // A blade's corner keeps its other corner off the part: it follows the
    // contour widened along Z by the span between them, and the blade
    // reaches the contour but for the valleys narrower than that span.
    const double span = GetTool() ? BladeSpan(*GetTool()) : 0.0;
    std::unique_ptr<Contour> reached;
    if (std::optional<BladeRoom> room = BladeRoomAlong(*c, span, !MachinesInside())) {
        if (room->path->Empty()) return FailPath();
        reached = std::move(room->reached);
        c = std::move(room->path);
    }
    // What the pass left behind its edges stays on the part for the next
    // operation (a groove, say, that the insert cannot enter).
    if (!SposobTrajectory) CreateFinalContour(reached ? reached.get() : c.get());
    c = OffsetContourByRadius(std::move(c), 'w');
    if (!c || c->Empty()) return FailPath();
    ApplyToolOffsets(*c);
    if (!indNapr) c = ReverseContour(std::move(c));
    // The leads start where the pass does within the lathe's reach: a lead
    // at another angle than the pass's own leaves the pass's end inside the
    // path, where the trim below no longer reaches it.
    TrimToLatheReach(*c);
    if (c->Empty()) return FailPath();

    // A lead line the given angle would take into the part (a lead-out
    // towards the axis from a diameter, a lead-in across a shoulder) keeps
    // to the stretch that stays off it, or continues the pass's own tangent
    // where that keeps off farther; the angles shown stay the ones asked for.
    double lengthIn = Vrezanie, lengthOut = Perebeg, angleIn = aIn, angleOut = aOut;
    std::optional<ClearanceOutline> part, stock;
    if (const Contour* section = GetSPID()->GetDetailContour(); section && !section->Empty()) part.emplace(*section);
    if (!SposobTrajectory && finalContour && !finalContour->Empty()) stock.emplace(*finalContour);
    const ParamTool* tool = GetTool();
    if (part && tool) {
        const double r = tool->r, dz = tool->dNoseDx, dx = -tool->dNoseDy;
        // A blade's edge as circles of its corners' radius, near enough that
        // what stands between two reaches one.
        const int circles =
            span == 0.0 ? 0
                        : std::clamp(static_cast<int>(std::ceil(std::fabs(span) / std::max(0.5 * r, 0.05))), 1, 1000);
        const auto clearLength = [&](double pz, double px, double angle, double length) {
            const ClearanceOutline* left = stock ? &*stock : nullptr;
            for (int k = 0; k <= circles && length > 0.0; ++k) {
                const double along = k == 0 ? 0.0 : span * k / circles;
                length = ClearLeadLength(*part, left, pz, px, angle, length, r, dz + along, dx);
            }
            return length;
        };
        const auto lead = [&](double pz, double px, double& angle, double& length, double tangent, double away) {
            const double asked = length;
            length = clearLength(pz, px, angle + away, asked);
            if (length >= asked - 1e-6) return;
            const double along = clearLength(pz, px, tangent + away, asked);
            if (along > length + 1e-6) {
                angle = tangent;
                length = along;
            }
            // A stump too short to show is no lead at all.
            if (length < 1e-3) length = 0.0;
        };
        double sx = 0, sz = 0, ex = 0, ez = 0;
        c->GetStartPoint(sx, sz);
        c->GetEndPoint(ex, ez);
        const double tangentIn = c->GetFirstUnit()->GetStartAngle() * 180.0 / PI;
        const double tangentOut = c->GetLastUnit()->GetEndAngle() * 180.0 / PI;
        if (lengthIn > 1e-6) lead(sz, sx, angleIn, lengthIn, tangentIn, -180.0);
        if (lengthOut > 1e-6) lead(ez, ex, angleOut, lengthOut, tangentOut, 0.0);
    }
    c->PrependLine(lengthIn, angleIn - 180.0, false);
    c->AppendLine(lengthOut, angleOut, false);
    c->MergeOverlappingUnits();
    if (Perebeg < -1e-6 && c->Count() > 1) c->DeleteUnit(c->GetLastUnit());
    return AddPass(*c);
}

bool CTurnKONTUR::AddPass(Contour& c) {
    // A boring bar's run towards the axis at the bore's end (its bottom, the
    // lead-out) stops where its back, mirrored across the axis, keeps off
    // the wall the pass leaves; what lies nearer the axis it cannot reach.
    const bool inside = MachinesInside();
    const double nearest = inside ? NearestToTheAxisLeaving(c, AcrossAxisReach(true)) : kNoAxisLimit;
    double ex = 0, ez = 0, sx = 0, sz = 0, reachX = 0, chuckZ = 0;
    c.GetEndPoint(ex, ez);
    GetLatheReach(reachX, chuckZ);
    const bool heldOff = nearest < reachX - EPS && ex > nearest + EPS;
    TrimToLatheReach(c, nearest);
    if (c.Empty()) return FailPath();

    c.GetEndPoint(ex, ez);
    c.GetStartPoint(sx, sz);
    MoveToStart(sx, sz);
    for (int i = 0; i < c.Count(); ++i) {
        const CUnit& unit = *c.GetUnit(i);
        AddUnitFrame(unit, unit.IsRapid);
    }
    // Held off the axis there, it goes out of the bore along it first, to
    // the level the pass came in at.
    if (heldOff && sz > ez + EPS) {
        AddRapidRoute(ex, ez, ex, sz, kZFirst);
        ez = sz;
    }
    ReturnToHome(ex, ez);
    // The checks follow a boring bar's body past the axis along every move.
    for (const auto& frame : frames) frame->internalMachining = inside ? 1 : 0;
    FinishContourPath();
    return true;
}

bool CTurnKONTUR::MachinesInside() const {
    const ParamTool* tool = GetTool();
    return tool && tool->isInter;
}

bool CTurnKONTUR::SaveKindValues(StorageRecord& record) {
    record.AddNamedValue("SposobTrajectory", Variant::Bool(SposobTrajectory));
    if (SposobTrajectory) record.AddNamedValue("pEskiz", Variant::Dispatch(pEskiz));
    return true;
}

bool CTurnKONTUR::LoadKindValues(StorageRecord& record) {
    record.ReadNamedValue("SposobTrajectory");
    if (record.ReadBuffer().Type() != VarType::Empty) SposobTrajectory = record.ReadBuffer().ToBool();
    if (!SposobTrajectory) return true;
    record.ReadNamedValue("pEskiz");
    const Variant& value = record.ReadBuffer();
    pEskiz.reset();
    if (value.Type() == VarType::Dispatch) pEskiz = std::dynamic_pointer_cast<HostSketch>(value.AsDispatch());
    if (ProceduralReference(pEskiz, 3, 5) == 0) {
        pEskiz.reset();
        HostMessageBox(kLostSketchText, kCaption, MB_OK_);
    }
    return true;
}

}  // namespace zarvento
