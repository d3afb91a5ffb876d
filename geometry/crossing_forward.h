// The travel direction of one contour across another, with the crossings it
// was read from.
#pragma once

#include "geometry/contour.h"
#include "geometry/intersect_point.h"

namespace zarvento {

// Contour::IsCrossingForward of `c` over `other`, which it may rotate in the
// same way. `crossings` is emptied and holds the crossings it read last: when
// the answer is true, those that c.Intersect(other, list, true) gives now.
bool IsCrossingForward(const Contour& c, Contour& other, IntersectPointList& crossings);

}  // namespace zarvento
