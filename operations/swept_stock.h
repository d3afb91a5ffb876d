// SweptStock: what a tool's outline swept along moves took, asked point by
// point: the program's check of a boring bar mirrored across the axis, and
// the measure of what an operation leaves of its working contour.
#pragma once

#include <vector>

#include "operations/path_clearance.h"

namespace zarvento {

// What an operation's moves so far took off the stock it began from: the
// tool's outline swept along every move that removes material. The
// simulation cuts that away before it mirrors the outline across the axis,
// so the mirrored outline meets the stock as it stands at the move, not as
// the operation leaves it.
class SweptStock {
public:
    explicit SweptStock(const Contour& outline);

    void Take(const Curve2D& move);

    // How far the point lies from what the moves took: 0 within it,
    // infinity before any move.
    double Beyond(Point2D p) const;

    // The outline's points, a millimetre apart at most.
    const std::vector<Point2D>& Points() const { return points_; }

private:
    struct Taken {
        Curve2D move;
        Box2D box;  // the box the tool sweeps along it
    };

    ClearanceOutline tool_;
    std::vector<Point2D> points_;
    std::vector<Taken> taken_;
};

}  // namespace zarvento
