// The figure a closed outline sweeps along a line or an arc move: the
// outline at the move's end and the generators its vertices and arcs trace,
// cut at their crossings, so that a region subtraction takes what it covered.
#include "geometry/outline_sweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/primitives.h"

namespace zarvento {

namespace {

// Shorter than this, a unit or a radius is no part of a machined outline:
// cuts meeting within the tolerances of their crossings leave it.
constexpr double kSliver = 1e-5;

// A generator of the swept figure: the move S translated by an offset.
UnitPtr Translated(const CUnit& move, double dz, double dx) {
    UnitPtr copy = move.Clone();
    copy->Move(dz, dx);
    return copy;
}

// The figure E made of the generators: each generator's crossings with the
// figure so far are collected, then every unit is cut at the collected points
// that lie strictly inside it, so that the subtraction finds the regions the
// outline covered.
class SweptFigure {
public:
    explicit SweptFigure(std::unique_ptr<Contour> endOutline) : figure_(std::move(endOutline)) {}

    void Add(UnitPtr generator) {
        if (!generator) return;
        Contour one;
        const CUnit* unit = one.GetUnit(one.AddUnit(std::move(generator)));
        figure_->Intersect(one, crossings_, false);
        figure_->AddUnit(one.RemoveUnit(unit));
    }

    std::unique_ptr<Contour> Finish() {
        std::vector<IntersectPoint> distinct;
        for (const IntersectPoint& p : crossings_) {
            const bool known = std::any_of(distinct.begin(), distinct.end(),
                                           [&](const IntersectPoint& q) { return IsEqualPoint(p.z, p.x, q.z, q.x); });
            if (!known) distinct.push_back(p);
        }
        auto result = std::make_unique<Contour>();
        IntersectPointList inside(10);
        UnitList pieces(10);
        for (int k = 0; k < figure_->Count(); ++k) {
            const CUnit& unit = *figure_->GetUnit(k);
            inside.SetCountZero();
            for (const IntersectPoint& p : distinct) {
                if (IsEqualPoint(p.z, p.x, unit.StartPoint.z, unit.StartPoint.x) ||
                    IsEqualPoint(p.z, p.x, unit.EndPoint.z, unit.EndPoint.x))
                    continue;
                if (unit.IsPointOnUnit(p.z, p.x, 0)) inside.Add(p);
            }
            if (inside.Empty()) {
                result->AddUnit(unit.Clone());
                continue;
            }
            pieces.RemoveAll();
            unit.SplitAtPoints(pieces, inside);
            // A cut at a point within the tolerance of another leaves a
            // piece without length; an arc whose ends meet would read as
            // its whole circle.
            for (UnitPtr& piece : pieces)
                if (!piece->IsZeroLength()) result->AddUnit(std::move(piece));
        }
        return result;
    }

private:
    std::unique_ptr<Contour> figure_;
    IntersectPointList crossings_{100};
};

// The polar angle brought into [0, 2*PI).
double PolarAngle(double a) {
    a = std::fmod(a, 2 * PI);
    return a < 0.0 ? a + 2 * PI : a;
}

// Whether the arc's circle runs out of the outline just past an end of the
// arc: an edge meets the arc there at a corner, not along its tangent (where
// the circle stays inside, as a nose's does between its flanks).
bool CircleLeavesOutline(const Contour& outline, const CArcUnit& arc) {
    constexpr double kPast = 0.05;  // radians past the end
    for (const double a :
         {arc.GetStartPolarAngle() + arc.DirVector * kPast, arc.GetEndPolarAngle() - arc.DirVector * kPast}) {
        if (!outline.IsPointInside(arc.CentrePoint.z + arc.Radius * std::cos(a),
                                   arc.CentrePoint.x + arc.Radius * std::sin(a)))
            return true;
    }
    return false;
}

// Adds the pieces of a ring an arc of the outline sweeps along an arc move
// where the arc itself reaches the ring. The ring's point at a polar angle is
// the arc circle's point at that angle turned by `turn` (0 for the outer
// ring, PI for the inner): off the arc, the piece is none of the figure's
// boundary and ends inside the stock. True when some piece was left out.
bool AddRingOnArc(SweptFigure& figure, UnitPtr ring, const CArcUnit& arc, double turn) {
    auto& whole = static_cast<CArcUnit&>(*ring);
    IntersectPointList cuts(2);
    for (const double end : {arc.GetStartPolarAngle(), arc.GetEndPolarAngle()}) {
        const double a = PolarAngle(end + turn);
        IntersectPoint p;
        p.z = whole.CentrePoint.z + whole.Radius * std::cos(a);
        p.x = whole.CentrePoint.x + whole.Radius * std::sin(a);
        if (!whole.IsAngleInside(a) || IsEqualPoint(p.z, p.x, whole.StartPoint.z, whole.StartPoint.x) ||
            IsEqualPoint(p.z, p.x, whole.EndPoint.z, whole.EndPoint.x))
            continue;
        cuts.Add(p);
    }
    UnitList pieces(3);
    if (cuts.Empty())
        pieces.Add(std::move(ring));
    else
        whole.SplitAtPoints(pieces, cuts);
    bool left = false;
    for (UnitPtr& piece : pieces) {
        if (piece->IsZeroLength()) continue;
        const auto& part = static_cast<const CArcUnit&>(*piece);
        const double middle = part.GetStartPolarAngle() - part.DirVector * part.GetSweep() / 2;
        if (arc.IsAngleInside(PolarAngle(middle + turn)))
            figure.Add(std::move(piece));
        else
            left = true;
    }
    return left;
}

// The rings the outline's arc k sweeps along an arc move: its centre follows
// the move, and the arc sweeps the ring between R - r and R + r about the
// move's centre (nothing inside when the tool's arc is the larger). Where the
// arc's circle runs out of the outline, a ring stands only where the arc
// itself reaches it, and the traces of the arc's ends go on from there (the
// end's own where no line starts at it).
void AddArcRings(SweptFigure& figure, const Contour& tool, int k, const CUnit& move) {
    const auto& nose = static_cast<const CArcUnit&>(*tool.GetUnit(k));
    const double baseZ = tool.BasePoint.z, baseX = tool.BasePoint.x;
    const double R = static_cast<const CArcUnit&>(move).Radius;
    const bool cornered = CircleLeavesOutline(tool, nose);
    bool cutShort = false;
    for (const double radius : {R - nose.Radius, R + nose.Radius}) {
        // A move about the tool arc's own centre sweeps no ring inside.
        if (!(radius > kSliver)) continue;
        UnitPtr generator = Translated(move, nose.CentrePoint.z - baseZ, nose.CentrePoint.x - baseX);
        static_cast<CArcUnit&>(*generator).SetRadius(radius);
        if (cornered)
            cutShort |= AddRingOnArc(figure, std::move(generator), nose, radius > R ? 0.0 : PI);
        else
            figure.Add(std::move(generator));
    }
    if (!cutShort) return;
    figure.Add(Translated(move, nose.StartPoint.z - baseZ, nose.StartPoint.x - baseX));
    const CUnit& next = *tool.GetUnit((k + 1) % tool.Count());
    if (next.Kind == kUnitArc || !IsEqualPoint(next.StartPoint.z, next.StartPoint.x, nose.EndPoint.z, nose.EndPoint.x))
        figure.Add(Translated(move, nose.EndPoint.z - baseZ, nose.EndPoint.x - baseX));
}

}  // namespace

std::unique_ptr<Contour> SweepOutlineAlongLine(Contour& tool, const CUnit& move) {
    tool.MoveTo(move.EndPoint.z, move.EndPoint.x);
    SweptFigure figure(tool.Clone());
    const double baseZ = tool.BasePoint.z, baseX = tool.BasePoint.x;
    const double a = AngleOfVector(move.EndPoint.z, move.EndPoint.x, move.StartPoint.z, move.StartPoint.x);
    IntersectPointList across(2);
    for (int k = 0; k < tool.Count(); ++k) {
        const CUnit& u = *tool.GetUnit(k);
        if (u.Kind != kUnitArc) {
            figure.Add(Translated(move, u.StartPoint.z - baseZ, u.StartPoint.x - baseX));
            continue;
        }
        // The arc's two points across the move bound what it sweeps. A point
        // of the circle off the arc is none of the outline: its trace would
        // run outside what the outline covers and end in the stock. The arc
        // reaches furthest that way at its nearer end, traced instead (once;
        // its end is traced already where a line starts there).
        const auto& arc = static_cast<const CArcUnit&>(u);
        const CUnit& next = *tool.GetUnit((k + 1) % tool.Count());
        bool endTraced =
            next.Kind != kUnitArc && IsEqualPoint(next.StartPoint.z, next.StartPoint.x, u.EndPoint.z, u.EndPoint.x);
        bool startTraced = false;
        across.SetCountZero();
        arc.AddOppositePoints(a + PI / 2, across, 0);
        for (const IntersectPoint& p : across) {
            const Point3D* at = nullptr;
            if (!arc.IsAngleInside(AngleOfVector(arc.CentrePoint.z, arc.CentrePoint.x, p.z, p.x))) {
                const bool nearStart = Distance(p.z, p.x, u.StartPoint.z, u.StartPoint.x) <=
                                       Distance(p.z, p.x, u.EndPoint.z, u.EndPoint.x);
                bool& traced = nearStart ? startTraced : endTraced;
                if (traced) continue;
                traced = true;
                at = nearStart ? &u.StartPoint : &u.EndPoint;
            }
            figure.Add(Translated(move, (at ? at->z : p.z) - baseZ, (at ? at->x : p.x) - baseX));
        }
    }
    return figure.Finish();
}

std::unique_ptr<Contour> SweepOutlineAlongArc(Contour& tool, const CUnit& move) {
    if (move.Kind != kUnitArc) return nullptr;
    tool.MoveTo(move.EndPoint.z, move.EndPoint.x);
    SweptFigure figure(tool.Clone());
    const double baseZ = tool.BasePoint.z, baseX = tool.BasePoint.x;
    const double R = static_cast<const CArcUnit&>(move).Radius;
    for (int k = 0; k < tool.Count(); ++k) {
        const CUnit& u = *tool.GetUnit(k);
        if (u.Kind != kUnitArc) {
            figure.Add(Translated(move, u.StartPoint.z - baseZ, u.StartPoint.x - baseX));
            continue;
        }
        AddArcRings(figure, tool, k, move);
    }
    // Where the move runs parallel to a straight edge of the outline, the
    // figure's boundary leaves the trace of one end of the edge for the other:
    // the edge itself closes it there, so the outline stands there too.
    const auto& arc = static_cast<const CArcUnit&>(move);
    std::vector<double> placed;
    for (int k = 0; k < tool.Count(); ++k) {
        const CUnit& u = *tool.GetUnit(k);
        if (u.Kind == kUnitArc || u.IsZeroLength()) continue;
        const double edge = AngleOfVector(u.StartPoint.z, u.StartPoint.x, u.EndPoint.z, u.EndPoint.x);
        for (const double side : {PI / 2, 3 * PI / 2}) {
            const double polar = NormalizeAngle(edge + side, 0.0);
            const bool known = std::any_of(placed.begin(), placed.end(), [&](double a) {
                return std::fabs(std::remainder(a - polar, 2 * PI)) < arc.GetAngleTolerance();
            });
            if (known || !arc.IsAngleInside(polar)) continue;
            const double z = arc.CentrePoint.z + R * std::cos(polar), x = arc.CentrePoint.x + R * std::sin(polar);
            if (IsEqualPoint(z, x, move.StartPoint.z, move.StartPoint.x) ||
                IsEqualPoint(z, x, move.EndPoint.z, move.EndPoint.x))
                continue;
            placed.push_back(polar);
            auto outline = tool.Clone();
            outline->MoveTo(z, x);
            for (int j = 0; j < outline->Count(); ++j) figure.Add(outline->GetUnit(j)->Clone());
        }
    }
    return figure.Finish();
}

}  // namespace zarvento
