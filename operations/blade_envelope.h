// What a blade's two corners leave the corner the program drives: the blade's
// edge runs on along Z from that corner to the other, so the driven corner
// keeps off the material widened along Z by the span between them, and the
// blade reaches the material with every valley narrower than the span
// bridged.
#pragma once

#include <memory>
#include <optional>

#include "geometry/contour.h"

namespace zarvento {

class ParamTool;

// The span along Z from the nose centre of the corner the program drives to
// the other corner's (the sign its side): a tool with a blade width (a
// grooving or cut-off blade) spans its width less both corners' radii
// towards the side its nose centre lies on from the programmed point; 0 for
// any other tool.
double BladeSpan(const ParamTool& tool);

// Where the driven corner may go along an open chain of the part, and what
// the blade reaches there.
struct BladeRoom {
    // The boundary of the material beside the chain swept by the blade's
    // edge, a segment from the driven corner `span` on along Z: the driven
    // corner on it keeps the edge off the material. It keeps to the chain's
    // orientation and to its span along Z, but past the end the far corner
    // lies towards: there the chain holds nothing (the stock past a back
    // face, the air), and a face at that end turned away from the far
    // corner is followed by the far corner, the driven one past the end.
    std::unique_ptr<Contour> path;
    // The chain as the blade reaches it from there: the widened chain
    // narrowed back from the other side, so that a valley narrower than the
    // span, which the edge cannot enter, is bridged; within the chain's span
    // along Z.
    std::unique_ptr<Contour> reached;
};

// The blade's room along the chain, its material towards the axis (or away
// from it with `materialTowardsAxis` false). None, for the caller to keep
// the chain, when there is nothing to widen (no span) or the chain holds a
// unit that is neither a line nor an arc.
std::optional<BladeRoom> BladeRoomAlong(const Contour& chain, double span, bool materialTowardsAxis);

}  // namespace zarvento
