// What an operation leaves of the working contour it was given: the
// stretches its moves at feed keep farther off than its allowance, told to
// the user as a notice (the operation keeps its moves) with why and what to do.
#pragma once

#include <string>
#include <vector>

namespace zarvento {

class CTurn;
struct ClearanceMove;

// One stretch of the working contour the operation leaves material on.
struct WorkLeftStretch {
    int firstUnit = 0, lastUnit = 0;  // the part section's units, as the work field names them
    double depth = 0.0;               // the most it leaves over its allowance, mm
    double z = 0.0, x = 0.0;          // where (x the negated radius)
    // The nose fits nowhere there: a corner or a hollow narrower than its
    // radius; otherwise the nose would fit and the tool's edges, its plan
    // angles or its reach keep it out.
    bool noseOnly = false;
};

// The stretches of the working contour the operation was given (its units
// of the part's section, before any trimming by the tool's plan angles)
// that its feed moves (the operation's, computed or as written), the
// tool's whole outline swept along them, keep more than `tolerance` farther
// off than its allowance, where the stock before it stood that far over the
// contour. For the multi-pass turning, the contour and the groove
// operations; none for the others, for one that is excluded, has no frames
// or has a message.
std::vector<WorkLeftStretch> FindWorkLeft(const CTurn& op, const std::vector<ClearanceMove>& moves, double tolerance);

// The notice: the stretches with their units, depth and place, and what
// would take them (plan angles, a groove strategy, another tool, a second
// setup). Empty for no stretch.
std::string DescribeWorkLeft(const CTurn& op, const std::vector<WorkLeftStretch>& left);

// FindWorkLeft of the moves to the settings' accuracy (what the
// simulation's check compares the part with), described.
std::string WorkLeftNotice(const CTurn& op, const std::vector<ClearanceMove>& moves);
// The same of the operation's computed moves.
std::string WorkLeftNotice(const CTurn& op);

}  // namespace zarvento
