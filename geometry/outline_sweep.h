// The figure a closed outline (a tool's, placed by its base point, the
// point the path drives) sweeps along one move: what a cut along the move
// takes from the stock. The simulation cuts each step with it, and the plan
// the stock a machine cycle's moves leave.
#pragma once

#include <memory>

#include "geometry/contour.h"

namespace zarvento {

// The outline is placed at the move's end (its base point there); null when
// the move is no arc (for the arc sweep).
std::unique_ptr<Contour> SweepOutlineAlongLine(Contour& outline, const CUnit& move);
std::unique_ptr<Contour> SweepOutlineAlongArc(Contour& outline, const CUnit& move);

}  // namespace zarvento
