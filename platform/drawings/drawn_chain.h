// The chain the offset reads from a 2D document's objects: its segments, arcs,
// circles and polylines, each as the document holds it.
#pragma once

#include <vector>

#include "platform/drawings/document_2d.h"
#include "platform/offset/equidistant.h"

namespace zarvento {

// One drawn segment or arc read into the chain, from the parameters the
// document keeps of it, so that a caller holding only the parameters reads
// the chain the objects would give.
inline void ReadDrawn(Equidistant::Reader& reader, const LineParam2D& line) {
    reader.Line({line.x1, line.y1}, {line.x2, line.y2});
}
inline void ReadDrawn(Equidistant::Reader& reader, const ArcParam2D& arc) {
    reader.Arc({arc.xc, arc.yc}, arc.rad, {arc.x1, arc.y1}, {arc.x2, arc.y2}, arc.direction);
}

// The chain of the objects in their order; an object of another type is
// skipped, and counted in the place an error names.
Equidistant ReadDrawnChain(const std::vector<const Object2D*>& objects);

}  // namespace zarvento
