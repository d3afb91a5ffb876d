// Machining regions and the final contour: the areas of material between the
// working and the source contour with their stock-side pairs, the finishing
// pieces, the working-contour check, the part as machined after the
// operation, and the offsets made through the host's 2D geometry.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "catalogs/param_tool.h"
#include "geometry/crossing_forward.h"
#include "geometry/drawn_units.h"
#include "geometry/exception.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "geometry/subtract_region.h"
#include "geometry/unit_locator.h"
#include "model/contour_builder.h"
#include "operations/plan_angle_trim.h"
#include "operations/turn.h"
#include "operations/turn_otrezka.h"
#include "operations/turn_threading.h"
#include "plan/plan.h"
#include "plan/spid.h"
#include "platform/drawings/document_2d.h"
#include "platform/drawings/drawn_chain.h"
#include "platform/offset/equidistant.h"

namespace zarvento {

namespace {

constexpr const char* kNoCommonAreaText =
    "Исходный контур и контур обработки должны пересекаться и образовывать хотя бы одну замкнутую область.\n";
constexpr const char* kNoCommonAreaHints =
    "Возможноые причины:\n"
    "1. Если Вы хотите проточить канавку, то выберите цикл \"Многопроходная канавка\"\n"
    "2. Если Вы хотите проточить поднутрение, то включите учет углов в плане резца в цикле \"Многопроходный токарный "
    "цкл\"\n"
    "3. Попробуйте немного продлить концы рабочего контуры, чтобы пересечь контур заготовки\n";
constexpr const char* kNothingLeftText =
    "Контур обработки не заходит в материал заготовки, оставшийся после предыдущих обработок.\n";
constexpr const char* kNoCrossingText = "Эквидистанта рабочего контура должна пересекать исходный контур.";
constexpr const char* kNoRegionText = "Рабочий контур совпадает с исходным контуром.\n";
constexpr const char* kNoRegionHint =
    "Возможно, что инструмент на продольной подаче не может зайти в область. Включите учет углов в плане резца или "
    "выберите цикл точения многопроходной канавки.";

// The end of a working contour turns back into the part (the turn from the
// neighbouring unit of the part, brought into (-pi, pi), is negative): the
// closing step prolongs it onto the stock.
bool TurnsBack(double a, double b) { return (b > a && b - a > PI) || (a > b && a - b < PI); }

// A crossing as the cuts of the second contour read it.
IntersectPoint OnSecond(const IntersectPoint& p) {
    IntersectPoint q = p;
    q.index1 = p.index2;
    return q;
}

struct PiecePair {
    std::unique_ptr<Contour> working, source;
};

// The pieces of the closed offset working contour and of the offset source
// between two neighbouring crossings; both null when the pair bounds no area.
PiecePair CutPair(const Contour& c, const Contour& s1, const IntersectPoint& a, const IntersectPoint& b) {
    PiecePair pair{c.CutPart(a, b), s1.CutPartCyclic(OnSecond(a), OnSecond(b))};
    if (!pair.working || !pair.source) return {};
    pair.working->MergeOverlappingUnits();
    pair.source->MergeOverlappingUnits();
    const Contour& pc = *pair.working;
    const Contour& ps = *pair.source;
    const bool degenerate = pc.Empty() || ps.Empty() ||
                            (pc.Count() == 1 && ps.Count() == 1 && ps.GetUnit(0)->IsOverlap(*pc.GetUnit(0))) ||
                            (pc.Count() == 1 && ps.GetUnit(0)->IsZeroLength());
    if (degenerate) return {};
    return pair;
}

// The closed contour cut along the line x = level (acrossX) or z = level,
// keeping what lies on the side below the level (keepBelow) or above it; the
// cut is closed along the line. A contour the line does not cut is kept.
std::unique_ptr<Contour> KeepSide(std::unique_ptr<Contour> closed, bool acrossX, double level, bool keepBelow) {
    constexpr double kFar = 100000.0;
    auto line = acrossX ? MakeLineContour(-kFar, level, kFar, level) : MakeLineContour(level, -kFar, level, kFar);
    IntersectPointList crossings(10);
    closed->Intersect(*line, crossings, true);
    const int n = static_cast<int>(crossings.Count());
    if (n < 2) return closed;
    const auto kept = [&](double z, double x) {
        const double v = acrossX ? x : z;
        return keepBelow ? v < level : v > level;
    };
    std::vector<std::unique_ptr<Contour>> pieces;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<Contour> piece = closed->CutPartCyclic(crossings[static_cast<std::uint32_t>(i)],
                                                               crossings[static_cast<std::uint32_t>((i + 1) % n)]);
        if (!piece || piece->Empty()) continue;
        IntersectPoint m;
        piece->GetMidPoint(m);
        if (kept(m.z, m.x)) pieces.push_back(std::move(piece));
    }
    if (pieces.empty()) return closed;
    auto result = std::make_unique<Contour>();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        result->AppendCopy(*pieces[k]);
        double ez = 0, ex = 0, sz = 0, sx = 0;
        pieces[k]->GetEndPoint(ex, ez);
        pieces[(k + 1) % pieces.size()]->GetStartPoint(sx, sz);
        if (!IsEqualPoint(ez, ex, sz, sx)) result->AddUnit(std::make_unique<CLineUnit>(ez, ex, sz, sx));
    }
    return result;
}

// Whether some unit of the working contour runs inside the source: material
// is left there for the operation.
bool LiesInside(const Contour& w, const Contour& s) {
    for (int i = 0; i < w.Count(); ++i) {
        IntersectPoint m;
        w.GetUnit(i)->GetMiddlePoint(m);
        if (s.IsPointInside(m.z, m.x) && !s.IsPointOnContour(m.z, m.x)) return true;
    }
    return false;
}

// The headless host has no contour tab to redraw the replaced contour in.
void ReplaceWorkingContour(CTurn& op, const Contour& w) { op.workContour = w.Clone(); }
// The same with a contour made afresh here (no relations, units that clone
// exactly): it is what a copy taking its units would be, and is kept itself.
void ReplaceWorkingContour(CTurn& op, std::unique_ptr<Contour> w) { op.workContour = std::move(w); }

// How far past a face a contour must run to count as running past it.
constexpr double kPastFace = 1e-3;

// Whether the part's back face lies away from the axis from the point at
// radius x (a bore's contour, the allowance off the wall or on it) rather
// than towards it (an outside one).
bool PartLiesOutwards(const Contour& part, const BoundBox& box, double x) {
    const double inFront = box.zmin + kPastFace;
    const bool outwards = part.IsPointInside(inFront, x - kPastFace);
    if (outwards != part.IsPointInside(inFront, x + kPastFace)) return outwards;
    // Off the part: the side of the nearest place where the face begins. On
    // the face itself (a contour that runs on past a chamfer at its edge
    // crosses the face's plane inside the ring it makes) the nearest edge of
    // the face is the contour's own side: the outside's edge lies away from
    // the axis, the bore's towards it.
    const auto across = MakeLineContour(inFront, box.xmax + 1.0, inFront, box.xmin - 1.0);
    IntersectPointList crossings(10);
    part.Intersect(*across, crossings, true);
    double nearest = x;
    for (std::uint32_t k = 0; k < crossings.Count(); ++k)
        if (nearest == x || std::fabs(crossings[k].x - x) < std::fabs(nearest - x)) nearest = crossings[k].x;
    return outwards ? nearest > x : nearest < x;
}

// A working contour that runs towards the chuck out past the part's back
// face while the stock goes on beyond it (prolonged onto the stock along its
// last diameter, or bridged there over an undercut) goes on past the face
// only as far as the nose needs to finish up to the face (its centre reaches
// the face's plane, its edge `reach` beyond), and there turns out onto the
// stock: away from the axis on the outside, towards it in a bore. No pass
// then runs on through the stock the part is to be cut off from, nor leaves
// through what still stands of it, and the stock beyond stays for the chuck.
// This takes the end of the contour that runs that way (a bore's contour,
// from its back towards the face, starts there: it is turned round for the
// cut and back after it).
//
// A contour made of the part's units knows where those end: its own end at
// the back. Whatever the prolonging made of it there (on along the last
// diameter over the part's narrower body behind, down the back face from a
// fillet or a round on its edge), it runs on from that end towards the chuck
// only as far as the nose needs, and there leaves the same way.
struct BackFaceStop {
    // The contour turned round when its start runs past the face; null when
    // the end does.
    std::unique_ptr<Contour> turned;
    // Where the contour (as turned) stops: its units up to the point are kept.
    IntersectPoint at;
    // The plane the contour runs on to along the axis from there, and how far
    // out along x the closing line goes from that plane.
    double stopZ = 0.0;
    double hitX = 0.0;
};

// How far out along x (side +1: towards the axis, in a bore; -1: away from
// it) the closing line at the plane z goes from x: out past the stock's
// surface, far enough for the nose's offset of this line to meet that of the
// contour before it; a bore's never past the axis. None where the stock does
// not stand just behind the plane there.
std::optional<double> ClosingLineReach(const Contour& source, double z, double x, double side, double reach) {
    const BoundBox stock = source.GetBoundBox();
    const double behind = z - kPastFace;
    if (!(stock.zmin < behind) || !source.IsPointInside(behind, x)) return std::nullopt;
    const double outside = side > 0 ? stock.xmax + 1.0 : stock.xmin - 1.0;
    const auto ray = MakeLineContour(behind, x, behind, outside);
    IntersectPointList onStock(10);
    ray->Intersect(source, onStock, true);
    double hitX = outside;
    for (std::uint32_t k = 0; k < onStock.Count(); ++k)
        hitX = side > 0 ? std::min(hitX, onStock[k].x) : std::max(hitX, onStock[k].x);
    if (!(side * (hitX - outside) < 0.0)) return std::nullopt;
    hitX = side > 0 ? std::max(hitX, x + std::max(reach, 0.0)) + 1.0 : std::min(hitX, x - std::max(reach, 0.0)) - 1.0;
    if (side > 0) hitX = std::min(hitX, 0.0);
    if (IsEqualPoint(z, x, z, hitX)) return std::nullopt;
    return hitX;
}

// Where the working contour stops at the back face; empty when neither end
// runs that far past the face into the stock, or when the end past it
// already leaves along x, away from the part (an exit made before).
std::optional<BackFaceStop> FindBackFaceStop(const Contour& w, const Contour& source, const Contour* part,
                                             double reach) {
    if (!part || part->Empty() || w.Empty() || source.Empty()) return std::nullopt;
    const BoundBox partBox = part->GetBoundBox();
    const double zStop = partBox.zmin - std::max(reach, 0.0);
    const BoundBox stock = source.GetBoundBox();
    double sx = 0, sz = 0, ex = 0, ez = 0;
    w.GetStartPoint(sx, sz);
    w.GetEndPoint(ex, ez);
    if (!(stock.zmin < zStop - kPastFace)) return std::nullopt;
    const bool endPast = ez < zStop - kPastFace, startPast = sz < zStop - kPastFace;
    if (endPast == startPast) return std::nullopt;
    BackFaceStop stop;
    if (startPast) stop.turned = ReverseContour(w.Clone());
    const Contour& c = stop.turned ? *stop.turned : w;

    const auto face = MakeLineContour(zStop, stock.xmax + 1.0, zStop, stock.xmin - 1.0);
    IntersectPointList crossings(10);
    c.Intersect(*face, crossings, true);
    if (crossings.Count() == 0) return std::nullopt;
    // Where the contour leaves that plane behind for good, and the stock just
    // behind the plane there, out to its surface on the side away from the
    // part (the part lies towards the axis from an outside contour).
    const IntersectPoint at = crossings[crossings.Count() - 1];
    const bool bore = PartLiesOutwards(*part, partBox, at.x);
    const double side = bore ? 1.0 : -1.0;  // the way out, along x
    const CUnit& last = *c.GetLastUnit();
    if (std::fabs(last.EndPoint.z - last.StartPoint.z) <= kPastFace && last.StartPoint.z < zStop - kPastFace &&
        side * (last.EndPoint.x - last.StartPoint.x) > 0.0)
        return std::nullopt;
    const std::optional<double> hitX = ClosingLineReach(source, zStop, at.x, side, reach);
    if (!hitX) return std::nullopt;

    // Nothing of the contour before the crossing: no stop.
    const CUnit& crossing = *c.GetUnit(at.index1);
    const bool pieceBefore = !IsEqualPoint(crossing.StartPoint.z, crossing.StartPoint.x, at.z, at.x);
    if (at.index1 == 0 && !pieceBefore) return std::nullopt;
    stop.at = at;
    stop.stopZ = at.z;
    stop.hitX = *hitX;
    return stop;
}

// The last of the contour's units made from a unit of the part (its end is
// the contour's own end), or -1 when none was.
int LastOwnUnit(const Contour& c) {
    for (int i = c.Count() - 1; i >= 0; --i)
        if (c.GetUnit(i)->SourceUnit) return i;
    return -1;
}

// Which way along x leaves the part from its own end at (z, x): the way on
// which a line behind it reaches the stock's surface without meeting the
// part (over the part's narrower body behind a step, away from it), or where
// both do (behind the part's back face) the side the back face's edge lies
// on; 0 where neither does.
double WayOut(const Contour& part, const Contour& source, double z, double x) {
    const BoundBox stock = source.GetBoundBox();
    const double behind = z - kPastFace;
    const auto clear = [&](double to) { return !RunsInside(CLineUnit(behind, x, behind, to), part); };
    const bool towards = clear(std::min(stock.xmax + 1.0, 0.0)), away = clear(stock.xmin - 1.0);
    if (towards != away) return towards ? 1.0 : -1.0;
    if (!towards) return 0.0;
    return PartLiesOutwards(part, part.GetBoundBox(), x) ? 1.0 : -1.0;
}

// The stop of a contour made of the part's units at its own end at the back
// (the end lying nearer the chuck): none where its units end there on the
// stock, or where the prolonging leaves that end along x away from the part
// already (the end turns up a shoulder it meets, say). Elsewhere the contour
// runs on from its own end along the axis towards the chuck, and turns out
// onto the stock there: as far as the nose needs to finish the end (`reach`,
// or `runOn` for a thread's run-out past the part's back face), and short of
// the back face as far again as the nose's radius `r` for an end that drops
// towards the axis (the nose leaves a round or a fillet on a step's face at
// its foot), so that the way out never turns back over the end it left. At
// the back face the nose's centre stops on the face's plane, the stock
// behind standing for the chuck. Null without such an end:
// the contour has no units of the part, or they end at the same z.
std::optional<std::optional<BackFaceStop>> FindOwnEndStop(const Contour& w, const Contour& source, const Contour* part,
                                                          double r, double runOn) {
    if (!part || part->Empty() || w.Empty() || source.Empty()) return std::nullopt;
    const int lastOwn = LastOwnUnit(w);
    if (lastOwn < 0) return std::nullopt;
    int firstOwn = 0;
    while (!w.GetUnit(firstOwn)->SourceUnit) ++firstOwn;
    const Point3D& ownStart = w.GetUnit(firstOwn)->StartPoint;
    const Point3D& ownEnd = w.GetUnit(lastOwn)->EndPoint;
    if (std::fabs(ownStart.z - ownEnd.z) <= kPastFace) return std::nullopt;
    BackFaceStop stop;
    if (ownStart.z < ownEnd.z) stop.turned = ReverseContour(w.Clone());
    const Contour& c = stop.turned ? *stop.turned : w;
    const int own = stop.turned ? c.Count() - 1 - firstOwn : lastOwn;
    std::optional<BackFaceStop> none;
    if (own == c.Count() - 1) return none;
    const CUnit& end = *c.GetUnit(own);
    const double ez = end.EndPoint.z, ex = end.EndPoint.x;
    const double side = WayOut(*part, source, ez, ex);
    if (side == 0.0) return none;
    // The prolonging leaves along x away from the part: nothing to stop.
    const CUnit& next = *c.GetUnit(own + 1);
    if (side * std::sin(next.GetStartAngle()) > kPastFace && std::fabs(std::cos(next.GetStartAngle())) <= kPastFace)
        return none;
    const double back = part->GetBoundBox().zmin;
    const bool atBackFace = ez <= back + kPastFace;
    const double reach = std::max({r, atBackFace ? runOn : 0.0, 0.0});
    if (atBackFace) {
        // The nose's centre goes no farther than the face's plane: it leaves
        // a curve dropping to the face where its centre reaches the plane.
        stop.stopZ = back - reach;
        // An allowance wider than the nose's radius takes the end past that
        // plane: the contour stops where it crosses it.
        if (ez < stop.stopZ - kPastFace) {
            const BoundBox stock = source.GetBoundBox();
            const auto plane = MakeLineContour(stop.stopZ, stock.xmax + 1.0, stop.stopZ, stock.xmin - 1.0);
            IntersectPointList crossings(10);
            c.Intersect(*plane, crossings, true);
            const IntersectPoint* last = nullptr;
            for (std::uint32_t k = 0; k < crossings.Count(); ++k)
                if (crossings[k].index1 <= own) last = &crossings[k];
            if (!last) return none;
            const std::optional<double> hitX = ClosingLineReach(source, stop.stopZ, last->x, side, reach);
            if (!hitX) return none;
            stop.at = *last;
            stop.hitX = *hitX;
            return stop;
        }
    } else {
        const double drop = std::max(0.0, -side * std::sin(end.GetEndAngle()));
        stop.stopZ = ez - reach - std::max(r, 0.0) * drop;
    }
    const std::optional<double> hitX = ClosingLineReach(source, stop.stopZ, ex, side, reach);
    if (!hitX) return none;
    stop.at.z = ez;
    stop.at.x = ex;
    stop.at.index1 = own;
    stop.hitX = *hitX;
    return stop;
}

// Whether a chisel thread runs its run-out off the part's back face at
// `back`: its line ends there and is cut towards it. A plan just read has
// calculated none of its operations yet: the line is then built from what
// it was picked on.
bool RunsOffTheBack(CTurn& thread, double back) {
    std::unique_ptr<Contour> built;
    const Contour* work = thread.workContour.get();
    if (!work || work->Empty()) {
        if (thread.tableWorkContour)
            built = thread.tableWorkContour->Clone();
        else if (thread.workBuilder)
            built = thread.workBuilder->Build();
        work = built.get();
    }
    if (!work || work->Empty()) return false;
    const CUnit& crest = *work->GetUnit(0);
    ThreadLine line;
    if (!ExtendThreadLine(crest, thread.indNapr, 0.0, 0.0, line)) return false;
    return line.end.z < line.start.z && line.end.z < back + kPastFace;
}

// The width of a cut-off's blade: its tool's where the tool gives one (the
// cut-off takes it from there when it is calculated), else its own.
double BladeWidth(const CTurnOTREZKA& cutOff) {
    double width = 0.0;
    if (const ParamTool* tool = cutOff.GetTool(); tool && tool->GetVariable("width", width)) return width;
    return cutOff.Width;
}

// The kinds whose passes along the working contour stop at the part's back
// face, and run on past it for a later thread's run-out.
bool StopsAtTheBackFace(const CTurn& op) {
    return (op.kind == kTurnMnogoProhod && op.indShema == 0) || op.kind == kTurnKONTUR;
}

// How far past the part's back face the last diameter runs on for a thread
// after the operation: where a chisel thread runs its run-out off the back
// face and a cut-off after it parts the part off there, the stock over the
// cut-off's width goes anyway, and it is turned down first, as a machinist
// does, so that the run-out lies in turned stock. 0 otherwise, and where the
// bar does not reach past that stretch (the stock beyond stays for the chuck).
double RunOnForThreadRunOut(const CTurn& op, const Contour& source, const Contour* part) {
    if (!part || part->Empty() || source.Empty()) return 0.0;
    const double back = part->GetBoundBox().zmin;
    const CPLAN& plan = *GetPLAN();
    bool runOutPastBack = false;
    for (int i = std::max(op.index + 1, 0); i < plan.GetTurnCount(); ++i) {
        auto* later = dynamic_cast<CTurn*>(plan.GetTurn(i));
        if (!later || later->isExclude) continue;
        if (later->kind == kTurnTHREADING) {
            runOutPastBack = runOutPastBack || RunsOffTheBack(*later, back);
        } else if (const auto* cutOff = dynamic_cast<const CTurnOTREZKA*>(later); cutOff && runOutPastBack) {
            const double width = std::max(BladeWidth(*cutOff), 0.0);
            return source.GetBoundBox().zmin < back - width - kPastFace ? width : 0.0;
        }
    }
    return 0.0;
}

}  // namespace

bool CTurn::ReadsLaterTurn(const PlanTurn& later) const {
    // Only a cut-off changes what an earlier operation makes of the plan
    // after it: the turning before a thread run off the back face runs on
    // over its width (RunOnForThreadRunOut).
    if (later.kind != kTurnOTREZKA || later.isExclude || !StopsAtTheBackFace(*this)) return false;
    const CPLAN& plan = *GetPLAN();
    const int from = plan.GetTurn(index) == this ? index : plan.IndexOfTurn(this);
    const int to = plan.IndexOfTurn(&later);
    if (from < 0) return false;
    for (int i = from + 1; i < to; ++i) {
        const PlanTurn* between = plan.GetTurn(i);
        if (between->kind == kTurnTHREADING && !between->isExclude) return true;
    }
    return false;
}

namespace {

// The working contour stopped at the back face: its units up to the stop,
// on along the axis to the stop's plane where it is not there yet, then the
// line out onto the stock. The units are taken from the contour (or from its
// turned copy), which the caller replaces by the result.
std::unique_ptr<Contour> StoppedAtTheBackFace(Contour& w, BackFaceStop stop) {
    const bool turned = stop.turned != nullptr;
    std::vector<UnitPtr> units = (turned ? *stop.turned : w).TakeUnits();
    const IntersectPoint& at = stop.at;
    const auto index = static_cast<std::size_t>(at.index1);
    auto kept = Contour::ContourSized(at.index1 + 3);
    for (std::size_t i = 0; i < index; ++i) kept->AddUnit(std::move(units[i]));
    UnitPtr& crossing = units[index];
    if (!IsEqualPoint(crossing->StartPoint.z, crossing->StartPoint.x, at.z, at.x)) {
        crossing->SetEndPoint(at.z, at.x);
        kept->AddUnit(std::move(crossing));
    }
    const auto add = [&kept](double z1, double x1, double z2, double x2) {
        if (IsEqualPoint(z1, x1, z2, x2)) return;
        auto line = std::make_unique<CLineUnit>(z1, x1, z2, x2);
        line->IsMarked = true;
        kept->AddUnit(std::move(line));
    };
    add(at.z, at.x, stop.stopZ, at.x);
    add(stop.stopZ, at.x, stop.stopZ, stop.hitX);
    return turned ? ReverseContour(std::move(kept)) : std::move(kept);
}

// Whether each end of the working contour turns back into the part there.
struct EndFlags {
    bool start = false, end = false;
};

// The end flags from the operation's own working contour: its units still
// know the part units they came from.
EndFlags EndsTurningBack(const Contour& work, const Contour* part) {
    EndFlags flags;
    if (work.Empty()) return flags;
    const CUnit* first = work.GetFirstUnit();
    flags.start = first->IsMarked;
    if (!flags.start && first->SourceUnit && part) {
        if (const CUnit* p = part->GetPrevUnit(first->SourceUnit))
            flags.start = TurnsBack(p->GetEndAngle(), first->SourceUnit->GetStartAngle());
    }
    const CUnit* last = work.GetLastUnit();
    flags.end = last->IsMarked;
    if (!flags.end && last->SourceUnit && part) {
        if (const CUnit* n = part->GetNextUnit(last->SourceUnit))
            flags.end = TurnsBack(last->SourceUnit->GetEndAngle(), n->GetStartAngle());
    }
    return flags;
}

// Whether the two contours have units of the same kinds between the same points.
bool SameUnits(const Contour& a, const Contour& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        const CUnit &u = *a.GetUnit(i), &v = *b.GetUnit(i);
        if (u.Kind != v.Kind || !IsEqualPoint(u.StartPoint.z, u.StartPoint.x, v.StartPoint.z, v.StartPoint.x) ||
            !IsEqualPoint(u.EndPoint.z, u.EndPoint.x, v.EndPoint.z, v.EndPoint.x))
            return false;
    }
    return true;
}

// The working contour of elementary turning trimmed where the tool's plan
// angles cannot follow it into an undercut. True when the operation's
// working contour became a copy of the new w.
bool TrimByPlanAngles(CTurn& op, std::unique_ptr<Contour>& w, const Contour& s, const ParamTool* tool) {
    TurnCalculation& calc = op.calc;
    calc.undercutsIgnored = op.SetPlanAnglesFromTool(nullptr, w.get());
    // Angles no tool has (none given, say) would bridge the whole
    // contour: the undercuts are left out as when the angles are not
    // heeded.
    if (!calc.undercutsIgnored && !(calc.fi > 0.0 && calc.fi1 >= 0.0 && calc.fi + calc.fi1 < 180.0))
        calc.undercutsIgnored = true;
    std::unique_ptr<Contour> trimmed;
    bool replaced = false;
    if (!calc.undercutsIgnored) {
        if (tool && tool->isLeft && tool->M34 == 4) std::swap(calc.fi, calc.fi1);
        trimmed = TrimContourByPlanAngles(*w, calc.fi, calc.fi1, s, op.internalMachining, false);
        if (trimmed) ReplaceWorkingContour(op, *trimmed);
        replaced = trimmed != nullptr;
    } else {
        trimmed = TrimContourByPlanAngles(*w, 90.0, 0.0, s, op.internalMachining, op.indNapr);
    }
    if (trimmed) w = std::move(trimmed);
    // Passes towards the free end lead with the insert's second edge, which
    // the nose alone (undercuts ignored) does not stand for: the passes keep
    // to what both edges, as the tool's outline draws them, can follow, and
    // leave the rest for another tool.
    const Contour* outline = op.indNapr && tool && tool->r > 0.0 ? op.ToolOutline() : nullptr;
    if (!outline) return replaced;
    std::unique_ptr<Contour> edged = TrimBehindTheInsertsEdges(w->Clone(), *outline, *tool);
    if (!edged || edged->Empty() || SameUnits(*edged, *w)) return replaced;
    w = std::move(edged);
    ReplaceWorkingContour(op, *w);
    return true;
}

// Whether every unit is a line or an arc with length that clones exactly:
// the simplified copy of a copy of such a contour is the contour again.
bool HasPlainUnitsOnly(const Contour& c) {
    for (int i = 0; i < c.Count(); ++i) {
        const CUnit& u = *c.GetUnit(i);
        if ((u.Kind != kUnitLine && u.Kind != kUnitArc) || u.IsZeroLength() || !u.ClonesExactly()) return false;
    }
    return true;
}

// The final contour cuts the stock with the working contour simplified and
// merged. The region's w is followed against it: where w (merged once since
// it was what the working contour simplifies to, and perhaps again without
// a change) is that cutter already, a copy of w serves.
class FinalCutter {
public:
    // w is now what the working contour simplifies to (same) or not.
    void Fresh(bool same) {
        simpleIsW_ = same;
        merged_ = false;
    }
    // w comes merged as it is made.
    void Merged() { merged_ = true; }
    void Merge(Contour& w) {
        const int before = w.Count();
        w.MergeOverlappingUnits();
        if (merged_ && w.Count() != before) simpleIsW_ = false;
        merged_ = true;
    }
    // Whether w, merged, is the cutter; else the cutter is to be made.
    bool IsCutter() const { return simpleIsW_ && merged_; }

private:
    bool simpleIsW_ = false;
    bool merged_ = false;
};

// The builder that closes the offset working contour onto the stock,
// prolonging its ends along their own directions.
void SetUpCloser(CContourBuilder& closer, const Contour& w) {
    closer.buildMethod = CContourBuilder::kFromFaces;
    closer.accuracy = 0.01;
    closer.startMode = kExtendAtAngle;
    closer.endMode = kExtendAtAngle;
    closer.startAngle = (w.GetFirstUnit()->GetStartAngle() + PI) * 180.0 / PI;
    closer.endAngle = w.GetLastUnit()->GetEndAngle() * 180.0 / PI;
}

// The stock offset by the nose's radius; null when it has none.
std::unique_ptr<Contour> OffsetStock(CTurn& op, std::unique_ptr<Contour> s, bool throughAxis, bool cycleTurning) {
    std::unique_ptr<Contour> s1 = op.OffsetContourByRadius(std::move(s), 's');
    if (!s1) return nullptr;
    if (!s1->DetermineDirection()) s1->Reverse();
    // The stock is no loose block: the bar goes on through the axis, and the
    // nose's centre takes what lies at the axis from the axis itself.
    if (throughAxis) s1 = KeepSide(std::move(s1), true, 0.0, true);
    // A machine cycle runs its profile to its end whatever lies there: the
    // region stops at the part's back face and the overrun past it, and
    // never lets the nose past the bar's back end, where the chuck holds it.
    if (cycleTurning) s1 = KeepSide(std::move(s1), false, op.MachineCycleBackZ() + op.NoseOffsetRadius('s'), false);
    return s1;
}

// Closes an offset working contour onto the offset stock and finds where it
// crosses it; null, with the error reported, when it crosses it less than twice.
struct RegionCloser {
    CTurn& op;
    CContourBuilder& closer;
    Contour& s1;
    EndFlags ends;

    std::unique_ptr<Contour> operator()(std::unique_ptr<Contour> offset, IntersectPointList& points) const {
        std::unique_ptr<Contour> c = closer.CloseContourToSource(std::move(offset), nullptr, ends.start, ends.end);
        if (!c) return nullptr;
        // The crossings the direction was read from serve unless the
        // contour is turned round.
        if (!IsCrossingForward(*c, s1, points)) {
            c->Reverse();
            points.SetCountZero();
            c->Intersect(s1, points, true);
        }
        if (points.Count() < 2) {
            op.ReportError(kNoCrossingText);
            return nullptr;
        }
        return c;
    }
};

// Whether the piece's middle `m` lies inside the area once shifted to where
// the tool's nose centre would be. A dense profile gives a piece per unit or
// so: the area's units near each point come from an index of them.
bool InsideAfterShift(const ParamTool* tool, IntersectPoint m, const Contour& area, UnitLocator& near) {
    if (tool) {
        m.z -= tool->dNoseDx;
        m.x += tool->dNoseDy;
    }
    return area.IsPointInside(m.z, m.x, near);
}

// Whether the piece of the nose's path, at its middle `m`, runs inside the
// stock's offset by the nose radius: the nose meets stock along it. A tool whose offsets put the
// nose's centre on the path (or shift it along one axis only) leaves the
// shifted point a radius off the part: a sliver of stock thinner than that
// under the piece's middle, such as the wedge roughing leaves at a pocket's
// wall, is found this way.
bool RunsInsideOffset(const IntersectPoint& m, const Contour& offsetStock, UnitLocator& near) {
    return offsetStock.IsPointInside(m.z, m.x, near) && !offsetStock.IsPointOnContour(m.z, m.x);
}

// The part as machined: the stock simplified and merged, less the region
// the cutter (the working contour simplified and merged) bounds.
bool CutFinalContour(CTurn& op, std::unique_ptr<Contour> w) {
    std::unique_ptr<Contour> s = op.sourceContour ? op.sourceContour->GetSimpleMergedContour() : nullptr;
    if (!s) return false;
    op.finalContour.reset();
    const CSPID& spid = *GetSPID();
    RemovedUnitList removed(100);
    AddedUnitList added(100);
    try {
        SubtractRegion(*s, std::move(w), spid.innerPointZ, spid.innerPointX, removed, added, 0, 0);
    } catch (const Exception&) {
        // No vertex seen from the part's inner point: the subtraction left
        // the stock as it was, and so does the operation.
    }
    std::unique_ptr<Contour>& finalContour = op.finalContour;
    finalContour = Contour::CopyTaking(std::move(s));
    finalContour->MergeOverlappingUnits();
    finalContour->ShiftStartToExtreme();
    if (finalContour->DetermineDirection()) finalContour->Reverse();
    for (int i = 0; i < finalContour->Count(); ++i) finalContour->GetUnit(i)->IsMarked = false;
    return true;
}

// The working contour offset and closed onto the stock. Given `cutter`, the
// offset only reads w (or copies it) and w goes on whole as that cutter.
std::unique_ptr<Contour> CloseWorkingOffset(CTurn& op, const RegionCloser& closeOnto, std::unique_ptr<Contour> w,
                                            std::unique_ptr<Contour>* cutter, IntersectPointList& crossings) {
    if (!cutter) return closeOnto(op.OffsetContourByRadius(std::move(w), 'w'), crossings);
    std::unique_ptr<Contour> c = closeOnto(op.OffsetContourByRadius(*w, 'w'), crossings);
    *cutter = Contour::CopyTaking(std::move(w));
    return c;
}

}  // namespace

void CTurn::ClearRegions() {
    calc.regionSource = nullptr;
    calc.regionContour.reset();
    calc.pairedContour.reset();
    calc.regionList.clear();
    calc.regionList.shrink_to_fit();
    calc.pairedList.clear();
    calc.pairedList.shrink_to_fit();
    calc.finishList.clear();
    calc.finishList.shrink_to_fit();
}

bool CTurn::CheckWorkContour(const Contour& contour) {
    // Self-intersection first: a crossing contour often has breaks as well.
    if (contour.HasSelfIntersection()) {
        ReportError("Рабочий контур не должен самопересекаться");
        return false;
    }
    if (contour.HasBreaks()) {
        ReportError("У звеньев рабочего контура не совпадают узлы");
        return false;
    }
    return true;
}

bool CTurn::CreateRegionAndFinalContour() {
    ClearRegions();
    if (!workContour || !sourceContour) return false;
    // The passes that follow the part end at its back face (a machine's
    // cycle takes the profile as it is given).
    if (StopsAtTheBackFace(*this)) {
        const ParamTool* tool = GetTool();
        const Contour* part = GetSPID()->GetDetailContour();
        const double r = tool ? tool->r : 0.0, runOn = RunOnForThreadRunOut(*this, *sourceContour, part);
        std::optional<std::optional<BackFaceStop>> stop = FindOwnEndStop(*workContour, *sourceContour, part, r, runOn);
        if (!stop) stop = FindBackFaceStop(*workContour, *sourceContour, part, std::max(r, runOn));
        if (*stop) ReplaceWorkingContour(*this, StoppedAtTheBackFace(*workContour, std::move(**stop)));
    }
    // Only the multi-pass, groove and drilling kinds machine an area; the
    // others follow one contour.
    if (kind != kTurnMnogoProhod && kind != kTurnKANAVKA && kind != kTurnDRILL) {
        std::unique_ptr<Contour> w = workContour->GetSimpleContour();
        if (!w || !CheckWorkContour(*w)) return false;
        std::unique_ptr<Contour> s = sourceContour->GetSimpleContour();
        if (!s) return false;
        const bool threading = kind == kTurnTHREADING || kind == kTurnPLASHKA;
        if (threading) {
            w = OffsetContourByRadius(std::move(w), 'w');
            if (!w) return false;
            ApplyToolOffsets(*w);
        } else if (isAutoTool) {
            SetupTool();
        }
        calc.regionList.push_back(std::move(w));
        calc.pairedList.push_back(std::move(s));
        if (threading && isAutoTool) SetupTool();
        CreateFinalContour();
        return true;
    }
    return CreateAreaRegions();
}

bool CTurn::CreateAreaRegions() {
    std::unique_ptr<Contour> w = workContour->GetSimpleMergedContour();
    std::unique_ptr<Contour> s = sourceContour->GetSimpleContour();
    if (!w || !s) return false;
    const ParamTool* tool = GetTool();
    const bool elementaryTurning = kind == kTurnMnogoProhod && indShema == 0 && indCycleElementar == 0;
    const bool cycleTurning = kind == kTurnMnogoProhod && indShema == 1 && indCycleElementar == 0;
    const EndFlags ends = EndsTurningBack(*workContour, GetSPID()->GetDetailContour());

    FinalCutter cutter;
    cutter.Fresh(true);
    cutter.Merged();
    if (!s->DetermineDirection()) s->Reverse();
    calc.undercutsIgnored = false;
    // A trim without a copy into the working contour may leave w changed.
    if (elementaryTurning) cutter.Fresh(TrimByPlanAngles(*this, w, *s, tool) && HasPlainUnitsOnly(*w));

    // A trimmed contour that fails the check falls back to the operation's
    // own; only the report of the first check is dropped, so whatever the
    // diagnosis found before (cutting data missing, say) still stands.
    const std::string messageBefore = messageText;
    if (!CheckWorkContour(*w)) {
        messageText = messageBefore;
        w = workContour->GetSimpleContour();
        cutter.Fresh(true);
        if (!w || !CheckWorkContour(*w)) return false;
    }
    if (calc.undercutsIgnored) {
        ReplaceWorkingContour(*this, *w);
        cutter.Fresh(HasPlainUnitsOnly(*w));
    }

    cutter.Merge(*w);
    s->MergeOverlappingUnits();
    if (!w->PassesInside(*s)) {
        ReportError(std::string(kNoCommonAreaText) + (LiesInside(*w, *s) ? "" : kNothingLeftText) +
                    (elementaryTurning ? kNoCommonAreaHints : ""));
        return false;
    }
    if (isAutoTool) SetupTool();

    CContourBuilder closer;
    SetUpCloser(closer, *w);
    // The finishing pieces come from an offset of their own.
    const bool finishing = calc.finishAllowance > EPS && indShema != 1;
    std::unique_ptr<Contour> wc = finishing ? w->Clone() : nullptr;
    std::unique_ptr<Contour> finalCutter;
    std::unique_ptr<Contour> sc = s->Clone();
    std::unique_ptr<Contour> s1 = OffsetStock(*this, std::move(s), elementaryTurning || cycleTurning, cycleTurning);
    if (!s1) return false;
    closer.sourceContour = s1.get();
    const RegionCloser closeOnto{*this, closer, *s1, ends};

    IntersectPointList crossings(10);
    std::unique_ptr<Contour> c =
        CloseWorkingOffset(*this, closeOnto, std::move(w), cutter.IsCutter() ? &finalCutter : nullptr, crossings);
    if (!c) return false;
    if (finishing) {
        const int n = static_cast<int>(crossings.Count());
        UnitLocator nearS1(*s1, 2.0 * EPS);
        for (int i = 0; i + 1 < n; ++i) {
            PiecePair pair = CutPair(*c, *s1, crossings[i], crossings[i + 1]);
            if (!pair.working) continue;
            IntersectPoint middle;
            pair.working->GetMidPoint(middle);
            if (!InsideAfterShift(tool, middle, *s1, nearS1)) continue;
            ApplyToolOffsets(*pair.working);
            JoinFinishingPiece(std::move(pair.working));
        }
        crossings.SetCountZero();
        c = closeOnto(OffsetContourByRadius(std::move(wc), 'c'), crossings);
        if (!c) return false;
    }
    wc.reset();

    bool noneFound = true;
    const int n = static_cast<int>(crossings.Count());
    UnitLocator nearSc(*sc, 2.0 * EPS), nearS1(*s1, 2.0 * EPS);
    for (int i = 0; i + 1 < n; ++i) {
        PiecePair pair = CutPair(*c, *s1, crossings[i], crossings[i + 1]);
        if (!pair.working) continue;
        IntersectPoint middle;
        pair.working->GetMidPoint(middle);
        if (!InsideAfterShift(tool, middle, *sc, nearSc) && !RunsInsideOffset(middle, *s1, nearS1)) continue;
        ApplyToolOffsets(*pair.working);
        ApplyToolOffsets(*pair.source);
        calc.regionList.push_back(std::move(pair.working));
        calc.pairedList.push_back(std::move(pair.source));
        noneFound = false;
    }
    if (noneFound) ReportError(std::string(kNoRegionText) + (elementaryTurning ? kNoRegionHint : ""));
    if (finalCutter)
        CutFinalContour(*this, std::move(finalCutter));
    else
        CreateFinalContour();
    return true;
}

double CTurn::MachineCycleBackZ() const {
    if (!sourceContour || sourceContour->Empty()) return -std::numeric_limits<double>::infinity();
    const double barBack = sourceContour->GetBoundBox().zmin;
    const Contour* part = GetSPID()->GetDetailContour();
    const double partBack = part && !part->Empty() ? part->GetBoundBox().zmin : barBack;
    return std::max(partBack - std::max(Perebeg, 0.0), barBack);
}

void CTurn::JoinFinishingPiece(std::unique_ptr<Contour> piece) {
    double sx = 0, sz = 0, ex = 0, ez = 0;
    piece->GetStartPoint(sx, sz);
    piece->GetEndPoint(ex, ez);
    for (auto& held : calc.finishList) {
        double hsx = 0, hsz = 0, hex = 0, hez = 0;
        held->GetStartPoint(hsx, hsz);
        held->GetEndPoint(hex, hez);
        if (IsEqualPoint(hez, hex, sz, sx)) {
            held->AppendCopy(*piece);
            return;
        }
        if (IsEqualPoint(hsz, hsx, ez, ex)) {
            piece->AppendCopy(*held);
            held = std::move(piece);
            return;
        }
    }
    calc.finishList.push_back(std::move(piece));
}

bool CTurn::CreateFinalContour(const Contour* reached) {
    if (!reached) reached = workContour.get();
    std::unique_ptr<Contour> w = reached ? reached->GetSimpleMergedContour() : nullptr;
    if (!w) return false;
    return CutFinalContour(*this, std::move(w));
}

namespace {

// The tries of an offset: an offset stock that does not close is tried
// nearer, eleven times at most, and the contour itself stands when none
// closes. `offsetAt` makes the offset at a distance.
template <typename OffsetAt>
std::unique_ptr<Contour> TryOffsets(const Contour& contour, double distance, char mode, bool clockwise,
                                    const OffsetAt& offsetAt) {
    std::unique_ptr<Contour> result;
    for (int attempt = 0; attempt <= 10; ++attempt) {
        result = offsetAt(distance);
        if (mode != 's' || result->IsClosed()) break;
        distance *= 0.75;
    }
    if (mode == 's' && !result->IsClosed()) result = contour.Clone();
    if (!clockwise) result->Reverse();
    return result;
}

// The style the offsets' objects are made in.
constexpr int kOffsetStyle = 4;

// Whether the direction is read from the drawn contour (the stock's and the
// part's outlines may come either way round); the others go clockwise.
bool ReadsDirection(char mode) { return mode == 's' || mode == 'v'; }

// The chain the document's engine would read from the objects the contour
// draws (a unit without length draws none), read from the units' drawn
// parameters without making the objects; none when a unit is neither a
// segment nor an arc (the contour cannot be drawn so).
std::optional<Equidistant> DrawnChain(const Contour& contour) {
    Equidistant::Reader reader(static_cast<std::size_t>(contour.Count()));
    if (!ForEachDrawnUnit(
            contour, 1, [&reader](const LineParam2D& line) { ReadDrawn(reader, line); },
            [&reader](const ArcParam2D& arc) { ReadDrawn(reader, arc); }))
        return std::nullopt;
    return reader.Finish();
}

// The offset as the work document makes it, in memory: the chain the drawing
// would make is offset by the document's own engine, and its pieces read
// back from the objects the document would hold, so every number is the one
// the round trip through the document gives.
std::unique_ptr<Contour> OffsetDrawnChain(const Contour& contour, const Equidistant& engine, double distance,
                                          char mode) {
    bool clockwise = true;
    if (std::vector<Object2D> drawn; ReadsDirection(mode) && contour.GetDrawnObjects(1, drawn)) {
        Contour read;
        read.LoadFromObjects(drawn, -1);
        clockwise = read.DetermineDirection();
    }
    const auto offsetAt = [&](double d) {
        auto result = std::make_unique<Contour>();
        if (!std::isfinite(d)) return result;
        EquidistantResult made = engine.Execute(clockwise ? d : -d);
        if (made.error != EquidistantError::None) return result;
        // The chains' pieces one after the other, as the document holds them.
        std::vector<Curve2D> pieces;
        for (EquidistantChain& c : made.chains) {
            if (pieces.empty())
                pieces = std::move(c.pieces);
            else
                pieces.insert(pieces.end(), c.pieces.begin(), c.pieces.end());
        }
        result->LoadFromCurves(pieces, kOffsetStyle, -1);
        return result;
    };
    return TryOffsets(contour, distance, mode, clockwise, offsetAt);
}

}  // namespace

std::unique_ptr<Contour> CTurn::MakeEquidistant(const Contour* contour, double distance, char mode) {
    if (!contour) return nullptr;
    if (isHeidenhain) return contour->Clone();
    Document2D& doc = ActiveDocument2D();
    // What is drawn into the hidden work document is deleted again before
    // anything else sees it: there the offset of a contour of lines and arcs
    // is made without the document.
    if (&doc == &HiddenWorkDocument2D())
        if (const std::optional<Equidistant> engine = DrawnChain(*contour))
            return OffsetDrawnChain(*contour, *engine, distance, mode);

    WorkObjects made(doc);
    doc.BeginObjectSet();
    // Drawing marks each unit with its object, so a copy is drawn; it goes
    // before the offset is made, which needs the memory more.
    contour->Clone()->Draw2D(1);
    const Ref2D group = made.Keep(doc.EndObjectSet());

    bool clockwise = true;
    if (ReadsDirection(mode)) {
        // The copies read for the direction go before the offset is made.
        WorkObjects copies(doc);
        Contour read;
        read.LoadFromHostObjects(doc, copies.Keep(doc.ObjectList(group, 0, 0.1, 1)), -1, 0.01);
        clockwise = read.DetermineDirection();
    }
    EquidistantRequest request;
    request.group = group;
    request.side = clockwise ? 0 : 1;
    request.option1 = (ReadsDirection(mode) && !(mode == 's' && kind == kTurnMnogoProhod)) ? 1 : 0;
    request.option2 = 0;
    request.style = kOffsetStyle;
    const auto offsetAt = [&](double d) {
        request.distance = request.distance2 = d;
        const Ref2D offset = made.Keep(doc.Equidistant(request).group);
        auto result = std::make_unique<Contour>();
        if (offset != 0) result->LoadFromHostObjects(doc, made.Keep(doc.ObjectList(offset, 0, 0.0001, 1)), -1, 0.01);
        return result;
    };
    return TryOffsets(*contour, distance, mode, clockwise, offsetAt);
}

}  // namespace zarvento
