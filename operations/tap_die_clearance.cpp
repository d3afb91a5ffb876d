// The front of a tap or a die followed along its stroke against an outline.
#include "operations/tap_die_clearance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "catalogs/param_tool.h"
#include "geometry/contour.h"
#include "geometry/primitives.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "operations/turn_plashka.h"

namespace zarvento {

namespace {

// The farthest a contour's units' ends lie from the axis, and the nearest.
struct RadialSpan {
    double least = std::numeric_limits<double>::infinity();
    double most = 0.0;
};

RadialSpan SpanOf(const Contour& contour) {
    RadialSpan span;
    for (int i = 0; i < contour.Count(); ++i) {
        const CUnit& unit = *contour.GetUnit(i);
        for (const double x : {unit.StartPoint.x, unit.EndPoint.x}) {
            span.least = std::min(span.least, std::fabs(x));
            span.most = std::max(span.most, std::fabs(x));
        }
    }
    return span;
}

// A point's place on the front's sweep: how far along the move the front
// reaches it (0 at the start, 1 at the end) and at what radius off the
// move's line.
struct SweepPlace {
    double along = 0.0, radius = 0.0;
};

}  // namespace

std::optional<StrokeFront> StrokeFrontOf(const CTurn& op) {
    if (!dynamic_cast<const CTurnPLASHKA*>(&op) || !op.workContour || op.workContour->Empty()) return std::nullopt;
    const ParamTool* tool = op.GetTool();
    if (!tool) return std::nullopt;
    const RadialSpan work = SpanOf(*op.workContour);
    StrokeFront front;
    if (tool->GetType() == CTurnPLASHKA::kTapKind) {
        // The tap's tip is as wide as the hole it enters.
        front.outer = work.least;
    } else if (tool->GetType() == CTurnPLASHKA::kDieKind) {
        front.inner = work.most;
        double diameter = 0.0;
        if (tool->GetVariable("Do", diameter) && diameter > 0.0) {
            front.outer = 0.5 * diameter;
        } else if (const Contour* outline = op.GetToolContour(); outline && !outline->Empty()) {
            // The outline is drawn from the tool's point on the axis.
            front.outer = SpanOf(*outline).most;
        }
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(front.outer) || front.outer <= front.inner) return std::nullopt;
    return front;
}

double StrokeFrontReach(const StrokeFront& front, const Curve2D& move, const ClearanceOutline& outline,
                        double tolerance) {
    // Points are (z, x) as Point2D (x, y), x the negated radius.
    const Point2D a = move.a, b = move.b;
    const double vz = b.x - a.x, vx = b.y - a.y;
    if (move.arc || outline.Empty() || vz > -tolerance) return 0.0;
    const double r1 = front.inner + tolerance, r2 = front.outer - tolerance;
    if (r1 >= r2) return 0.0;
    // The front at the move's point p spans x from p.x - r2 to p.x - r1: it
    // sweeps the parallelogram of these corners.
    const Point2D corners[4] = {{a.x, a.y - r1}, {b.x, b.y - r1}, {b.x, b.y - r2}, {a.x, a.y - r2}};
    Box2D box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point2D& c : corners) box.Add({c.x, c.y, c.x, c.y});
    const auto place = [&](Point2D q) {
        const double t = (q.x - a.x) / vz;
        return SweepPlace{t, a.y + t * vx - q.y};
    };
    const double slack = 1e-9;
    const auto swept = [&](Point2D q) {
        const SweepPlace s = place(q);
        return s.along >= -slack && s.along <= 1.0 + slack && s.radius >= r1 - slack && s.radius <= r2 + slack;
    };
    std::vector<Curve2D> edges;
    for (int k = 0; k < 4; ++k) edges.push_back(Curve2D::Line(corners[k], corners[(k + 1) % 4]));
    // The front first meets the material where a piece of the outline within
    // the sweep lies farthest back along the move (at greatest Z): where a
    // piece runs in the sweep, at one of its ends there, its crossings of the
    // sweep's sides, or an arc's point of greatest Z.
    double first = -std::numeric_limits<double>::infinity();
    std::vector<CurveHit> hits;
    for (const Curve2D& piece : outline.Pieces()) {
        if (!piece.Box().Overlaps(box, tolerance)) continue;
        std::vector<Point2D> candidates{piece.a, piece.b};
        if (piece.arc) {
            const double along = piece.sweep > 0.0 ? NormalizeAngle(-piece.a0) : NormalizeAngle(piece.a0);
            if (along <= std::fabs(piece.sweep)) candidates.push_back({piece.c.x + piece.r, piece.c.y});
        }
        hits.clear();
        for (const Curve2D& edge : edges) IntersectCurves(piece, edge, 1e-12, hits);
        for (const CurveHit& h : hits) candidates.push_back(h.p);
        for (const Point2D& q : candidates)
            if (swept(q)) first = std::max(first, q.x);
    }
    const double length = std::hypot(vz, vx);
    if (first == -std::numeric_limits<double>::infinity()) {
        // No piece within the sweep: it lies wholly in the material or
        // wholly out of it.
        const Point2D middle{b.x, b.y - 0.5 * (r1 + r2)};
        return outline.Closed() && outline.Inside(middle) ? length : 0.0;
    }
    return std::max(0.0, (first - b.x) / -vz * length);
}

}  // namespace zarvento
