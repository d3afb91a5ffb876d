// What a tool path prolonged at its ends keeps clear of (Contour::ExtendEnds):
// whether a point lies inside it, and whether a short probe (a circle about
// the tool's place, the prolonging segment) meets it. A whole contour
// answers as itself; an obstacle of many units may answer from those near
// each question, as long as it answers as the whole contour would.
#pragma once

namespace zarvento {

class Contour;

class ProlongObstacle {
public:
    virtual ~ProlongObstacle() = default;
    // Contour::IsPointInside of the whole obstacle.
    virtual bool Inside(double z, double x) const = 0;
    // Whether Intersect of the probe with the whole obstacle (not unique)
    // finds a point.
    virtual bool Meets(const Contour& probe) const = 0;
};

}  // namespace zarvento
