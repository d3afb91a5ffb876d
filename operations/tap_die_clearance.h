// What a tap or a die meets along its stroke. Neither takes material the
// simulation counts (the thread is cut into a surface that is there), so
// the tool's outline is not swept along the stroke; what leads it is
// followed instead: a tap's tip, a disc of the hole's radius, and a die's
// front face, the ring from the thread's diameter out to the die's. That
// front must not run into the part (a blind hole's bottom, a shoulder
// behind a stud's thread), nor into stock still standing (a hole never
// drilled, a bar never turned down to the thread).
#pragma once

#include <optional>

#include "platform/offset/curve_2d.h"

namespace zarvento {

class ClearanceOutline;
class CTurn;

// The leading face of a tap or a die: the radii it spans about the line of
// its stroke.
struct StrokeFront {
    double inner = 0.0;  // a tap's 0, a die's thread radius
    double outer = 0.0;  // a tap's hole radius, a die's outer radius
};

// The front of a tap and die operation's tool: the hole's or the thread's
// radius from its working contour, a die's outer diameter from its model
// variable "Do" (else its outline). None for another operation, a tool of
// another kind, or a size not known.
std::optional<StrokeFront> StrokeFrontOf(const CTurn& op);

// How far the front, carried along a feed move, runs on past where it first
// meets the outline's material, measured along the move; 0 when it keeps
// clear. Only a line that advances the front (towards -Z) is measured: on a
// move back out the front trails. The front's edges are held `tolerance`
// in, so that a tap's disc sliding along the hole's wall, or a die's bore
// along the thread's crest, meets nothing.
double StrokeFrontReach(const StrokeFront& front, const Curve2D& move, const ClearanceOutline& outline,
                        double tolerance);

}  // namespace zarvento
