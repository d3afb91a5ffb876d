// The groove operation: its tool choice, its record values and its path of
// one plunge chosen by the groove's direction and the tool's binding.
#include "operations/turn_kanavka.h"

#include <algorithm>
#include <cmath>

#include "catalogs/param_tool.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "nc/cadre_g04.h"
#include "nc/frame_text_format.h"
#include "operations/kind_support.h"
#include "operations/turn_mnogo_prohod.h"
#include "plan/stored_value.h"
#include "platform/documents/storage_record.h"

namespace zarvento {

CTurnKANAVKA::CTurnKANAVKA() {
    kind = kTurnKANAVKA;
    sNameTurn = "Канавка";
    sDescription = sNameTurn +
                   " (позволяет точить простую канавку одним движением. Для многопроходных канавок нужно выбрать "
                   "Многопроходную)";
    ReplaceWorkBuilder(std::make_unique<CContourBuilderKanavka>());
    typeKey = "Turning";
    Vrezanie = 1.0;
    Nshp = Nshp2 = 500.0;
    Spod = Spod2 = 0.05;
    UpdateContourBuilder();
}

CTurnKANAVKA& CTurnKANAVKA::operator=(const CTurnKANAVKA& other) {
    if (this == &other) return *this;
    CTurn::operator=(other);
    indPrivaz = other.indPrivaz;
    Pause = other.Pause;
    isPrivazFromTool = other.isPrivazFromTool;
    UpdateContourBuilder();
    return *this;
}

void CTurnKANAVKA::UpdateContourBuilder() { GrooveBuilder().grooveDirection = indNapr ? 1 : 0; }

namespace {

// The blade against the groove: the program drives the blade's point, so
// its two corners are the width apart, and one plunge cuts exactly that.
constexpr double kWidthTolerance = 0.001;

// The width of a groove contour, between its ends along the groove: along Z
// for a groove cut across the axis, along X for a face groove.
double GrooveWidth(const Contour& groove, bool face) {
    const Point3D& s = groove.GetFirstUnit()->StartPoint;
    const Point3D& e = groove.GetLastUnit()->EndPoint;
    return face ? std::fabs(e.x - s.x) : std::fabs(e.z - s.z);
}

// Whether one plunge of the tool cuts a groove of the width: a form tool
// that adapts to the contour is made for its groove; a blade without a
// width cannot be told to fit.
bool BladeFits(const ParamTool& tool, double width) {
    if (tool.Adapt) return true;
    double blade = 0.0;
    return tool.GetVariable("width", blade) && blade > 0.0 && std::fabs(blade - width) <= kWidthTolerance;
}

}  // namespace

bool CTurnKANAVKA::IsInnerGroove() const {
    if (indNapr || !workContour || workContour->Empty()) return false;
    // Across the axis, a groove running towards +Z is plunged away from the
    // axis (the path's plunge line): it lies in a bore.
    return workContour->GetLastUnit()->EndPoint.z > workContour->GetFirstUnit()->StartPoint.z + 1e-6;
}

void CTurnKANAVKA::SetupTool() {
    // Grooving tools first, cut-off tools when the turret has none; of the
    // kind, a blade for the groove's side (a bar reaching into a bore, or a
    // blade for the outside) before one for the other side, and of those
    // the first as wide as the groove, else the first (the path then says
    // the blade does not fit). A face groove takes any side.
    const bool face = indNapr != 0;
    const bool inner = IsInnerGroove();
    const bool known = workContour && !workContour->Empty();
    const double width = known ? GrooveWidth(*workContour, face) : 0.0;
    for (const int toolKind : {kGroovingToolKind, kCutOffToolKind}) {
        nToolPosition = BestToolOfKind(toolKind, [&](const ParamTool& tool) {
            const bool side = face || tool.isInter == inner;
            return (side ? 2 : 0) + (known && BladeFits(tool, width) ? 1 : 0);
        });
        if (nToolPosition >= 0) break;
    }
    CTurn::SetupTool();
}

bool CTurnKANAVKA::SaveKindValues(StorageRecord& record) {
    record.AddNamedValue("indPrivaz", Variant::I4(indPrivaz));
    record.AddNamedValue("Pause", Variant::R8(Pause));
    return true;
}

bool CTurnKANAVKA::LoadKindValues(StorageRecord& record) {
    record.ReadNamedValue("indPrivaz");
    indPrivaz = record.ReadBuffer().ToI4();
    Pause = ReadStoredR8(record, "Pause");
    UpdateContourBuilder();
    return true;
}

namespace {

// The pieces the stock of a groove stands in, in their order along the
// working contour, joined by lines across what lies between them: a groove
// a machine cycle cut but for its corners keeps a piece in each, and the
// blade plunges into the groove they span, not into the first alone.
std::unique_ptr<Contour> Joined(const std::vector<std::unique_ptr<Contour>>& pieces) {
    std::unique_ptr<Contour> joined = pieces.front()->Clone();
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        if (pieces[k]->Empty() || joined->Empty()) continue;
        const Point3D a = joined->GetLastUnit()->EndPoint, b = pieces[k]->GetFirstUnit()->StartPoint;
        if (!IsEqualPoint(a.z, a.x, b.z, b.x)) joined->AddUnit(std::make_unique<CLineUnit>(a.z, a.x, b.z, b.x));
        joined->AppendCopy(*pieces[k]);
    }
    return joined;
}

}  // namespace

std::unique_ptr<Contour> CTurnKANAVKA::WholeGroove(const Contour& region) {
    const ParamTool* tool = GetTool();
    if ((tool && tool->Adapt) || !workContour || workContour->Empty() || region.Empty()) return nullptr;
    // The depth the point reaches comes from the working contour's offset,
    // as the region's does; the walls from its ends, the nose radius in from
    // each (a wall the part's own face makes is not in the working contour,
    // so the offset alone would not stop the point short of it).
    std::unique_ptr<Contour> offset = workContour->GetSimpleContour();
    if (offset) offset = OffsetContourByRadius(std::move(offset), 'w');
    if (!offset || offset->Empty()) return nullptr;
    const BoundBox depth = offset->GetBoundBox();
    const Point3D& s = workContour->GetFirstUnit()->StartPoint;
    const Point3D& e = workContour->GetLastUnit()->EndPoint;
    const bool face = indNapr;
    const double r = NoseOffsetRadius('w');
    double a = face ? s.x : s.z, b = face ? e.x : e.z;
    const double way = b < a ? -1.0 : 1.0;
    a += way * r;
    b -= way * r;
    // A groove no wider than the nose's two corners leaves the point no room;
    // a region as wide as the point's room is the groove already. Stock left
    // across the whole groove (a wedge a finishing edge could not follow down
    // a wall) may give a region reaching past the room at a wall: the plunge
    // is still into the groove between its walls.
    const double room = (b - a) * way;
    if (room <= kWidthTolerance || std::fabs(room - GrooveWidth(region, face)) <= kWidthTolerance) return nullptr;
    const double lo = face ? depth.zmin : depth.xmin, hi = face ? depth.zmax : depth.xmax;
    if (hi - lo < kWidthTolerance) return nullptr;
    // The groove's span between its ends across the whole depth: what the
    // plunge takes of it is the box and the ends.
    auto groove = std::make_unique<Contour>();
    auto line = [&](double a1, double d1, double a2, double d2) {
        if (face)
            groove->AddUnit(std::make_unique<CLineUnit>(d1, a1, d2, a2));
        else
            groove->AddUnit(std::make_unique<CLineUnit>(a1, d1, a2, d2));
    };
    line(a, lo, a, hi);
    line(a, hi, b, hi);
    line(b, hi, b, lo);
    ApplyToolOffsets(*groove);
    return groove;
}

bool CTurnKANAVKA::CreateContourPath() {
    if (!CTurn::CreateContourPath()) return false;
    std::unique_ptr<Contour> region = Joined(calc.regionList);
    const std::unique_ptr<Contour> stock = Joined(calc.pairedList);
    if (std::unique_ptr<Contour> groove = WholeGroove(*region)) region = std::move(groove);
    if (!CutGroove(*region, *stock)) return FailPath();
    FinishContourPath();
    return true;
}

bool CTurnKANAVKA::CutGroove(const Contour& H, const Contour& S) {
    bool adapt = false;
    double bladeWidth = 0.0;
    isPrivazFromTool = false;
    if (const ParamTool* tool = GetTool()) {
        double value = 0.0;
        if (tool->GetVariable("base", value)) {
            std::int32_t corner = 0;
            if (TruncateToInt32(value + 0.01, corner)) {
                indPrivaz = corner;
                isPrivazFromTool = true;
            }
        }
        adapt = tool->Adapt;
        if (!tool->GetVariable("width", bladeWidth)) bladeWidth = 0.0;
        calc.depthOfCut = bladeWidth;
    }

    // An adaptive tool follows the whole working contour, yet plunges no
    // deeper than the region.
    const Contour& G = adapt && workContour && !workContour->Empty() ? *workContour : H;
    if (G.Empty()) return ReportError("Невозможно рассчитать траекторию"), false;
    BoundBox box;
    ContoursBoundingBox(G, S, box);
    if (adapt) {
        BoundBox regionBox;
        ContoursBoundingBox(H, S, regionBox);
        box.xmin = regionBox.xmin;
    }

    const Point3D& p0 = G.GetFirstUnit()->StartPoint;
    const Point3D& pe = G.GetLastUnit()->EndPoint;
    const double z0 = p0.z, x0 = p0.x, ze = pe.z, xe = pe.x;
    const double width = indNapr ? std::fabs(xe - x0) : std::fabs(ze - z0);
    // 0.1 itself is a usable width, whatever the rounding of the end points.
    if (width < 0.1 - 1e-9) return ReportError(kGrooveWidthMessage), false;
    // The blade against the groove, when the tool gives its width; a form
    // tool that adapts to the contour is made for its groove. The region is
    // where the point the program drives may go: the groove less the nose
    // radius at either wall, as the blade's own span between its two corners
    // is its width less the radius of each. Equal spans are one plunge; a
    // wider blade cuts into a wall, a narrower one leaves a strip standing,
    // and either is refused.
    if (bladeWidth > 0.0 && !adapt) {
        const double span = bladeWidth - 2.0 * NoseOffsetRadius('w');
        if (span > width + kWidthTolerance) return ReportError(CTurnMnogoProhod::kGrooveWidthText), false;
        if (span < width - kWidthTolerance) return ReportError(kBladeNarrower), false;
    }

    constexpr double eps = 1e-6;
    const double vr = Vrezanie;
    double sx = x0, sz = z0, ex = x0, ez = z0;
    if (!indNapr) {
        const double za = std::max(box.zmin, ze), zb = std::min(box.zmax, z0);
        if (ze < z0 - eps) {
            sx = box.xmin - vr;
            ex = box.xmax;
            sz = ez = indPrivaz == 0 ? za : zb;
        } else if (ze > z0 + eps) {
            sx = box.xmax + vr;
            ex = box.xmin;
            sz = ez = indPrivaz == 0 ? zb : za;
        }
    } else {
        const double xm = (box.xmin + box.xmax) / 2.0;
        if (xe < x0 - eps) {
            sz = box.zmax + vr;
            ez = box.zmin;
            sx = ex = indPrivaz == 0 ? box.xmin : indPrivaz == 1 ? xm : box.xmax;
        } else if (xe > x0 + eps) {
            sz = box.zmin - vr;
            ez = box.zmax;
            sx = ex = indPrivaz == 0 ? box.xmax : indPrivaz == 1 ? xm : box.xmin;
        }
    }

    MoveToStart(sx, sz);
    AddLineFrame(sx, sz, ex, ez, -1.0, false);
    if (Pause > 0.01) AddFrame(std::make_unique<CCadre_G04>(Pause));
    AddLineFrame(ex, ez, sx, sz, -1.0, true);
    ReturnToHome(sx, sz);
    return true;
}

}  // namespace zarvento
