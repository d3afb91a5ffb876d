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
        // The arc's centre follows the move; the arc sweeps the ring between
        // R - r and R + r about the move's centre (nothing inside when the
        // tool's arc is the larger).
        const double r = static_cast<const CArcUnit&>(u).Radius;
        for (const double radius : {R - r, R + r}) {
            // A move about the tool arc's own centre sweeps no ring inside.
            if (!(radius > kSliver)) continue;
            UnitPtr generator = Translated(move, u.CentrePoint.z - baseZ, u.CentrePoint.x - baseX);
            static_cast<CArcUnit&>(*generator).SetRadius(radius);
            figure.Add(std::move(generator));
        }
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
