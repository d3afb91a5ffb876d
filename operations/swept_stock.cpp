// The tool's outline swept along moves, asked how far a point lies from it:
// each move seen from the point is the move turned half a turn about it,
// and the point is in the sweep where that meets the outline.
#include "operations/swept_stock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/numbers.h"

namespace zarvento {

namespace {

// The point less each point of the move: the move turned half a turn about
// the point.
Curve2D SeenFrom(const Curve2D& move, Point2D p) {
    const Point2D a{p.x - move.a.x, p.y - move.a.y}, b{p.x - move.b.x, p.y - move.b.y};
    if (!move.arc) return Curve2D::Line(a, b);
    return Curve2D::ArcWithEnds({p.x - move.c.x, p.y - move.c.y}, move.r, NormalizeAngle(move.a0 + PI), move.sweep, a,
                                b);
}

}  // namespace

SweptStock::SweptStock(const Contour& outline) : tool_(outline) {
    // The outline's points a millimetre apart at most.
    for (const Curve2D& piece : tool_.Pieces()) {
        const int n = std::clamp(static_cast<int>(std::ceil(piece.Length())), 1, 1000);
        for (int i = 0; i < n; ++i) points_.push_back(i == 0 ? piece.a : piece.At(static_cast<double>(i) / n));
    }
}

void SweptStock::Take(const Curve2D& move) {
    const Box2D path = move.Box();
    const Box2D& tool = tool_.Bounds();
    taken_.push_back(
        {move, {tool.xmin + path.xmin, tool.ymin + path.ymin, tool.xmax + path.xmax, tool.ymax + path.ymax}});
}

double SweptStock::Beyond(Point2D p) const {
    double best = std::numeric_limits<double>::infinity();
    if (tool_.Empty()) return best;
    // The latest moves first: what the last passes took holds most of what
    // the outline reaches.
    for (auto k = taken_.rbegin(); k != taken_.rend(); ++k) {
        if (k->box.Distance(p) >= best) continue;
        // The point as the tool placed along the move sees it.
        const Curve2D seen = SeenFrom(k->move, p);
        if (tool_.Inside(seen.a)) return 0.0;
        best = std::min(best, tool_.Distance(seen, best));
        if (best <= 0.0) return 0.0;
    }
    return best;
}

}  // namespace zarvento
