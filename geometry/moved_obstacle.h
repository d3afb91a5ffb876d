// A contour moved (by a tool's offsets, say) as an obstacle of prolonging
// (Contour::ExtendEnds), without moving all of it: each question is put to
// clones, moved as the whole contour would be, of the units whose boxes
// come near it, each with its neighbours. The inside test's probe runs
// along -Z from the point and meets only units across its X, and its vertex
// rules read the neighbours of the units it meets; a probe meets only units
// whose boxes meet its own. So the answers are the whole moved contour's.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "geometry/box_pairs.h"
#include "geometry/prolong_obstacle.h"

namespace zarvento {

class Contour;

class MovedObstacle final : public ProlongObstacle {
public:
    // `move` moves a contour as the source is to be moved: the same shift
    // for every contour, made unit by unit. The source outlives the obstacle.
    MovedObstacle(const Contour& source, std::function<void(Contour&)> move);
    ~MovedObstacle() override;

    bool Inside(double z, double x) const override;
    bool Meets(const Contour& probe) const override;

private:
    // Clones of the units picked (their indices), each with its neighbours,
    // in the contour's order, moved.
    std::unique_ptr<Contour> Near(std::vector<int>& picked) const;

    const Contour& source_;
    std::function<void(Contour&)> move_;
    std::vector<UnitBox> boxes_;      // the moved units' boxes, widened
    std::unique_ptr<Contour> whole_;  // the whole moved contour, where boxes cannot tell
};

}  // namespace zarvento
