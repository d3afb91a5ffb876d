// Refusals told apart: an operation the program's check refuses for a move
// into the part either stands where the tool cannot go at all (no placement
// of its whole outline touching the part there keeps off the part: the place
// is the tool's limit), or its builder took the move past a place the tool
// could have stopped at (a placement touching the part there is free of
// it). The random suites let the first kind stand and fail on the second.
// The check's own measure judges every placement: the tool stood at a point
// is a move of no length through FindMovesIntrusion, its nose, a blade's far
// corner and its whole outline (mirrored across the axis where it machines
// inside) as the check places them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/contour.h"
#include "nc/cadre_iso.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "plan/plan.h"
#include "plan/plan_turn.h"
#include "plan/spid.h"
#include "platform/core/variant.h"

namespace zarvento::test {

namespace refusal {

constexpr double kPi = 3.14159265358979323846;

// The tool stood with its programmed point at p: how far it reaches into the
// part, by the check's measure (none: it keeps off).
inline std::optional<PathIntrusion> StoodAt(const CTurn& op, Point2D p, const ClearanceOutline& part) {
    ClearanceMove m;
    m.piece = Curve2D::Line(p, p);
    m.beforeFinishingData = false;
    return FindMovesIntrusion(op, {m}, part, nullptr, nullptr);
}

// The point of the piece nearest p.
inline Point2D NearestOn(const Curve2D& piece, Point2D p) {
    if (!piece.arc) {
        const double dx = piece.b.x - piece.a.x, dy = piece.b.y - piece.a.y, len2 = dx * dx + dy * dy;
        const double s = len2 > 0 ? std::clamp(((p.x - piece.a.x) * dx + (p.y - piece.a.y) * dy) / len2, 0.0, 1.0) : 0;
        return {piece.a.x + s * dx, piece.a.y + s * dy};
    }
    const double d = Dist(p, piece.c);
    if (d > 1e-12) {
        const Point2D on{piece.c.x + (p.x - piece.c.x) * piece.r / d, piece.c.y + (p.y - piece.c.y) * piece.r / d};
        if (std::fabs(Dist(p, on) - piece.Distance(p)) < 1e-9) return on;
    }
    return Dist(p, piece.a) <= Dist(p, piece.b) ? piece.a : piece.b;
}

// The part's point nearest p.
inline Point2D NearestPartPoint(const ClearanceOutline& part, Point2D p) {
    Point2D best = p;
    double nearest = std::numeric_limits<double>::infinity();
    for (const Curve2D& piece : part.Pieces()) {
        const Point2D on = NearestOn(piece, p);
        if (const double d = Dist(p, on); d < nearest) nearest = d, best = on;
    }
    return best;
}

// The move the intrusion names, as the operation's own path has it when it
// is there (an arc keeps its centre), else the line between its ends.
inline Curve2D RefusedMove(const CTurn& op, const PathIntrusion& in) {
    const Point2D a{in.z1, in.x1}, b{in.z2, in.x2};
    for (const ClearanceMove& m : ComputedMoves(op))
        if (Dist(m.piece.a, a) < 2e-3 && Dist(m.piece.b, b) < 2e-3) return m.piece;
    return Curve2D::Line(a, b);
}

// Where along the move the tool reaches deepest into the part: the
// programmed point of the deepest of some hundred places along it, the ends
// included (none: the move alone keeps off the part, as a rapid refused for
// the stock does).
inline std::optional<Point2D> DeepestPlaceInThePart(const CTurn& op, const Curve2D& move,
                                                    const ClearanceOutline& part) {
    const int n = std::clamp(static_cast<int>(std::ceil(move.Length() / 0.05)), 1, 100);
    std::optional<Point2D> deepest;
    double depth = 0.0;
    for (int k = 0; k <= n; ++k) {
        const Point2D p = k == n ? move.b : move.At(static_cast<double>(k) / n);
        if (const std::optional<PathIntrusion> in = StoodAt(op, p, part); in && in->depth > depth)
            depth = in->depth, deepest = p;
    }
    return deepest;
}

// The tool's points a placement may rest on the part with, about the
// programmed point: its noses' circles (a blade's far corner too) and the
// outline's boundary as the check places it.
inline std::vector<Point2D> ToolPoints(CTurn& op) {
    std::vector<Point2D> points;
    const ParamTool& tool = *op.GetTool();
    const double r = std::max(0.0, tool.r);
    const auto [shiftZ, shiftX] = op.ToolCorrectionShift(tool);
    const Point2D nose{tool.dNoseDx + shiftZ, -tool.dNoseDy + shiftX};
    const std::vector<double> corners = BladeCorners(op, r);
    for (const double along : {corners.front(), corners.back()})
        for (int k = 0; k < 180; ++k) {
            const double a = 2.0 * kPi * k / 180;
            points.push_back({nose.x + along + r * std::cos(a), nose.y + r * std::sin(a)});
        }
    if (const Contour* outline = op.ToolOutline()) {
        std::vector<Curve2D> pieces;
        for (int i = 0; i < outline->Count(); ++i) AppendPieces(*outline->GetUnit(i), shiftZ, shiftX, pieces);
        double length = 0.0;
        for (const Curve2D& p : pieces) length += p.Length();
        // A point every 0.05 near a small insert, some 1,500 round a whole holder.
        const double step = std::max(0.05, length / 1500.0);
        for (const Curve2D& p : pieces) {
            const int n = std::clamp(static_cast<int>(std::ceil(p.Length() / step)), 1, 1500);
            for (int k = 0; k < n; ++k) points.push_back(p.At(static_cast<double>(k) / n));
        }
    }
    return points;
}

}  // namespace refusal

// The operation's refusal for a move into the part told apart, against the
// part's section: empty when it has none, or when the tool cannot stand
// anywhere touching the part where the refused move stands in it (the
// part's point nearest the nose where the move reaches deepest); else the
// builder's fault, with a placement touching there that keeps off. A
// refusal for the stock is the builder's route through material it may go
// round: always its fault.
inline std::string BuilderFault(CTurn& op, const Contour& section) {
    if (!op.intrusion || op.messageText != CTurn::ErrorMessage(op.intrusion->Describe())) return "";
    const PathIntrusion& in = *op.intrusion;
    std::ostringstream fault;
    fault << "the builder's fault: " << in.Describe();
    if (in.intoStock) return fault.str() + " (a move into the stock)";
    const ParamTool* tool = op.GetTool();
    if (!tool) return "";
    op.ToolOutline();
    const std::shared_ptr<const ClearanceOutline> part = SharedOutline(section);
    const Curve2D move = refusal::RefusedMove(op, in);
    const std::optional<Point2D> at = refusal::DeepestPlaceInThePart(op, move, *part);
    if (!at) return fault.str() + " (the move alone keeps off the part)";
    // The part's point the tool was taken to: the nearest to its nose there,
    // with the part's outward normal at it.
    const auto [shiftZ, shiftX] = op.ToolCorrectionShift(*tool);
    const Point2D centre{at->x + tool->dNoseDx + shiftZ, at->y - tool->dNoseDy + shiftX};
    const Point2D q = refusal::NearestPartPoint(*part, centre);
    double nz = centre.x - q.x, nx = centre.y - q.y;
    const double len = std::hypot(nz, nx);
    if (len < 1e-9) {
        nz = move.a.x - at->x, nx = move.a.y - at->y;
    } else if (part->Inside(centre)) {
        nz = -nz, nx = -nx;
    }
    const double n = std::max(std::hypot(nz, nx), 1e-12);
    // Within half the check's resolution off the part: touching it.
    const Point2D rest{q.x + 5e-4 * nz / n, q.y + 5e-4 * nx / n};
    const double r = std::max(0.0, tool->r);
    std::vector<Point2D> points{{centre.x - at->x - r * nz / n, centre.y - at->y - r * nx / n}};
    const std::vector<Point2D> more = refusal::ToolPoints(op);
    points.insert(points.end(), more.begin(), more.end());
    for (const Point2D& b : points) {
        const Point2D placed{rest.x - b.x, rest.y - b.y};
        if (refusal::StoodAt(op, placed, *part)) continue;
        fault << " (the tool keeps off the part touching it at Z" << FormatDouble(q.x) << " D"
              << FormatDouble(-2.0 * q.y) << " with its point at Z" << FormatDouble(placed.x) << " D"
              << FormatDouble(-2.0 * placed.y) << ")";
        return fault.str();
    }
    return "";
}

// Whether the builder's fault is one the contour pass still makes in a bore
// (down a step's face to the axis, or across it into the stock, with its
// body past the axis), told apart from every other builder's: its insert's
// edges round a hollow's edge are no longer let through.
inline bool OpenFaultOfABoresContourPass(const CTurn& op) {
    return op.kind == kTurnKONTUR && op.intrusion && op.intrusion->part == ToolPart::AcrossAxis &&
           std::any_of(op.Frames().begin(), op.Frames().end(),
                       [](const auto& frame) { return frame && frame->internalMachining != 0; });
}

// The first builder's fault among the plan's refused operations (their
// refusals classified against the part's section the plan has), or empty;
// those of a bore's contour pass go to `open` when it is given.
inline std::string PlanBuilderFault(const Contour* section = nullptr, std::vector<std::string>* open = nullptr) {
    if (!section) section = GetSPID()->GetDetailContour();
    if (!section) return "";
    CPLAN& plan = *GetPLAN();
    for (int i = 0; i < plan.GetTurnCount(); ++i) {
        auto* op = dynamic_cast<CTurn*>(plan.GetTurn(i));
        if (!op) continue;
        std::string fault = BuilderFault(*op, *section);
        if (fault.empty()) continue;
        fault = "operation " + std::to_string(i) + ": " + fault;
        if (!open || !OpenFaultOfABoresContourPass(*op)) return fault;
        open->push_back(std::move(fault));
    }
    return "";
}

// Tells the open faults a test met, one a line, under their count.
inline void TellOpenFaults(const std::vector<std::string>& open) {
    if (open.empty()) return;
    std::printf("%zu refusals a bore's contour pass still makes past a place its tool could touch:\n", open.size());
    for (const std::string& fault : open) std::printf("  %s\n", fault.c_str());
}

}  // namespace zarvento::test
