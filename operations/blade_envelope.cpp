// The blade's room along a chain: the material swept by the blade's edge is
// the material's boundary followed by one end of the edge or the other (the
// faces turned towards -Z by the far end, those turned towards +Z by the
// driven one) with the edge itself laid along Z where the boundary turns
// from the one to the other; where those pieces cross, the loops they close
// lie inside and go.
#include "operations/blade_envelope.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogs/param_tool.h"
#include "geometry/arc_unit.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"

namespace zarvento {

namespace {

// Ends closer along Z than this are one place: well under what a path
// shows, well over the rounding of a translated copy.
constexpr double kAlongTolerance = 1e-7;

// A piece of the chain that runs monotonously across the axis: towards the
// material (its face turned towards -Z in a chain running towards -Z), away
// from it, or along Z.
enum class Facing { kMinusZ, kPlusZ, kAlong };

Facing FacingOf(const CUnit& piece) {
    const double dx = piece.EndPoint.x - piece.StartPoint.x;
    if (std::fabs(dx) <= 1e-12) return Facing::kAlong;
    return dx > 0.0 ? Facing::kMinusZ : Facing::kPlusZ;
}

// The chain's lines and arcs (complex units opened into theirs), each arc
// cut where it runs along Z (at its points nearest and farthest from the
// axis), so that every piece runs one way across the axis. False for a
// unit of another kind.
bool MonotonePieces(const Contour& chain, std::vector<UnitPtr>& pieces) {
    for (int i = 0; i < chain.Count(); ++i) {
        const CUnit& unit = *chain.GetUnit(i);
        if (unit.Kind == kUnitComplex) {
            const std::unique_ptr<Contour> inner = unit.GetContour();
            if (!inner || !MonotonePieces(*inner, pieces)) return false;
            continue;
        }
        if (unit.IsZeroLength()) continue;
        if (unit.Kind == kUnitLine) {
            pieces.push_back(unit.Clone());
            continue;
        }
        if (unit.Kind != kUnitArc) return false;
        const auto& arc = static_cast<const CArcUnit&>(unit);
        IntersectPointList cuts(2);
        for (const double a : {0.5 * PI, 1.5 * PI}) {
            if (!arc.IsAngleInside(a)) continue;
            IntersectPoint p;
            p.z = arc.CentrePoint.z + arc.Radius * std::cos(a);
            p.x = arc.CentrePoint.x + arc.Radius * std::sin(a);
            cuts.Add(p);
        }
        UnitList split(3);
        arc.SplitAtPoints(split, cuts);
        for (UnitPtr& piece : split) pieces.push_back(std::move(piece));
    }
    return true;
}

void AddLine(Contour& c, double z1, double x1, double z2, double x2) {
    if (IsEqualPoint(z1, x1, z2, x2)) return;
    c.AddUnit(std::make_unique<CLineUnit>(z1, x1, z2, x2));
}

// Cuts the chain where it first goes past `limit` along Z (below it with
// `below`, else above), keeping what comes before.
void CutWherePast(Contour& c, double limit, bool below) {
    const auto past = [&](double z) { return below ? z < limit - kAlongTolerance : z > limit + kAlongTolerance; };
    for (int i = 0; i < c.Count(); ++i) {
        CUnit& unit = *c.GetUnit(i);
        BoundBox box;
        unit.GetBoundBox(box);
        if (!past(below ? box.zmin : box.zmax)) continue;
        // Where it crosses the limit first along the unit.
        bool keepsSome = false;
        if (!past(unit.StartPoint.z)) {
            CLineUnit across(limit, -1e7, limit, 1e7);
            IntersectPointList found(4);
            unit.Intersect(&across, found);
            double first = -1.0;
            Point3D at;
            for (const IntersectPoint& p : found) {
                const double length = unit.GetLengthToPoint(p.z, p.x);
                if (first < 0.0 || length < first) {
                    first = length;
                    at.z = p.z;
                    at.x = p.x;
                }
            }
            keepsSome = first >= 0.0 && !IsEqualPoint(at.z, at.x, unit.StartPoint.z, unit.StartPoint.x);
            if (keepsSome) unit.SetEndPoint(at.z, at.x);
        }
        while (c.Count() > i + (keepsSome ? 1 : 0)) c.DeleteUnit(c.GetLastUnit());
        return;
    }
}

// Keeps the chain between zmin and zmax along Z: from its end towards +Z to
// where it first goes past zmin, and from the other to where it first goes
// past zmax.
void KeepWithin(Contour& c, double zmin, double zmax) {
    if (c.Empty()) return;
    const bool towardsMinusZ = c.GetFirstUnit()->StartPoint.z >= c.GetLastUnit()->EndPoint.z;
    if (!towardsMinusZ) c.Reverse();
    CutWherePast(c, zmin, true);
    c.Reverse();
    CutWherePast(c, zmax, false);
    if (towardsMinusZ) c.Reverse();
}

// The widening itself, for material towards +x and the far corner towards
// +Z (the material swept by a segment from -span to 0): the chain run
// towards -Z so that the air lies on its left. Past the chain's end towards
// -Z lies what the chain does not hold (the stock past a back face, the
// air): a face turned that way is followed there by the far corner, the
// driven one past the end.
std::unique_ptr<Contour> WidenTowardsMinusZ(const Contour& chain, double span) {
    std::vector<UnitPtr> pieces;
    if (!MonotonePieces(chain, pieces) || pieces.empty()) return nullptr;
    const bool reversed = pieces.front()->StartPoint.z < pieces.back()->EndPoint.z;
    if (reversed) {
        std::reverse(pieces.begin(), pieces.end());
        for (UnitPtr& piece : pieces) piece->Reverse();
    }
    auto out = Contour::ContourSized(static_cast<int>(2 * pieces.size()));
    // The end of the edge that follows the boundary so far: 0 the driven
    // corner, -span the far one. A run along Z is the edge's own line from
    // where the one before it left off to where the next takes up.
    double shift = 0.0;
    bool inRun = false;
    Point3D runStart;
    for (UnitPtr& piece : pieces) {
        const Facing facing = FacingOf(*piece);
        if (facing == Facing::kAlong) {
            if (!inRun) runStart = piece->StartPoint;
            inRun = true;
            continue;
        }
        const double next = facing == Facing::kMinusZ ? -span : 0.0;
        const Point3D& p = piece->StartPoint;
        // The chain's own start takes up where its first face puts it.
        if (inRun) {
            AddLine(*out, runStart.z + shift, runStart.x, p.z + next, p.x);
            inRun = false;
        } else if (next != shift && !out->Empty()) {
            AddLine(*out, p.z + shift, p.x, p.z + next, p.x);
        }
        piece->Move(next, 0.0);
        out->AddUnit(std::move(piece));
        shift = next;
    }
    // A run at the chain's end goes on to the end with the driven corner,
    // or with the far one where the driven one stands past the end already
    // (the run shorter than the span after a face turned towards -Z).
    if (inRun) {
        const Point3D& end = pieces.back()->EndPoint;
        const double from = runStart.z + shift;
        AddLine(*out, from, runStart.x, end.z <= from ? end.z : end.z + shift, end.x);
    }
    out->RemoveLoops();
    out->RemoveZeroLengthUnits();
    out->MergeOverlappingUnits();
    // Loops the pieces' crossings did not close (a touch the crossings
    // missed) would leave the edge in the material: no widening then.
    if (out->HasSelfIntersection()) return nullptr;
    if (reversed) out->Reverse();
    return out;
}

// The chain turned into the frame of the widening (and back: each turn is
// its own inverse).
void ToFrame(Contour& c, bool mirrorX, bool mirrorZ) {
    if (mirrorX) c.MirrorX();
    if (mirrorZ) c.MirrorZ();
}

std::unique_ptr<Contour> Widened(const Contour& chain, double span, bool materialTowardsAxis) {
    const bool mirrorX = !materialTowardsAxis, mirrorZ = span < 0.0;
    std::unique_ptr<Contour> c = chain.Clone();
    ToFrame(*c, mirrorX, mirrorZ);
    std::unique_ptr<Contour> widened = WidenTowardsMinusZ(*c, std::fabs(span));
    if (widened) ToFrame(*widened, mirrorX, mirrorZ);
    return widened;
}

}  // namespace

double BladeSpan(const ParamTool& tool) {
    double width = 0.0;
    if (!tool.GetVariable("width", width)) return 0.0;
    const double span = width - 2.0 * std::max(tool.r, 0.0);
    if (!(span > kAlongTolerance)) return 0.0;
    // The tip positions whose nose centre lies towards +Z of the point the
    // program drives, and towards -Z; a blade driven at its middle has no
    // side to tell.
    switch (tool.nP) {
        case 2:
        case 3:
        case 7: return span;
        case 1:
        case 4:
        case 5: return -span;
        default: return 0.0;
    }
}

std::optional<BladeRoom> BladeRoomAlong(const Contour& chain, double span, bool materialTowardsAxis) {
    if (!(std::fabs(span) > kAlongTolerance) || chain.Empty()) return std::nullopt;
    BladeRoom room;
    room.path = Widened(chain, span, materialTowardsAxis);
    if (!room.path || room.path->Empty()) return std::nullopt;
    // Narrowed back: the air beside the widened chain widened by the edge
    // turned about (the material's complement on the other side, the far
    // corner on the other side of the driven one), within the chain's span.
    room.reached = Widened(*room.path, -span, !materialTowardsAxis);
    if (!room.reached) return std::nullopt;
    const BoundBox bounds = chain.GetBoundBox();
    KeepWithin(*room.reached, bounds.zmin, bounds.zmax);
    return room;
}

}  // namespace zarvento
