// The moved obstacle: the shift found once off a unit it moves, the units'
// boxes moved by it, and the units near each question cloned and moved.
#include "geometry/moved_obstacle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"

namespace zarvento {

MovedObstacle::MovedObstacle(const Contour& source, std::function<void(Contour&)> move)
    : source_(source), move_(std::move(move)) {
    // The shift, read off a unit moved as the contour is.
    Contour probe;
    probe.AddUnit(std::make_unique<CLineUnit>(0.0, 0.0, 1.0, 0.0));
    move_(probe);
    const double dz = probe.GetUnit(0)->StartPoint.z, dx = probe.GetUnit(0)->StartPoint.x;
    // Far more than the moved numbers' rounding and the tolerance of crossings.
    const double margin = 1e-3 + 4.0 * EPS;
    boxes_.reserve(static_cast<std::size_t>(source.Count()));
    for (int i = 0; i < source.Count(); ++i) {
        const UnitBox b = RoughUnitBox(*source.GetUnit(i));
        if (!std::isfinite(b.zmin + b.xmin + b.zmax + b.xmax + dz + dx + margin)) {
            // A unit without a box to tell by: the whole contour is asked.
            whole_ = source.Clone();
            move_(*whole_);
            boxes_.clear();
            return;
        }
        boxes_.push_back({b.zmin + dz - margin, b.xmin + dx - margin, b.zmax + dz + margin, b.xmax + dx + margin});
    }
}

MovedObstacle::~MovedObstacle() = default;

bool MovedObstacle::Inside(double z, double x) const {
    if (whole_) return whole_->IsPointInside(z, x);
    std::vector<int> picked;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i].xmin <= x && x <= boxes_[i].xmax) picked.push_back(static_cast<int>(i));
    return Near(picked)->IsPointInside(z, x);
}

bool MovedObstacle::Meets(const Contour& probe) const {
    std::unique_ptr<Contour> near;
    if (!whole_) {
        const BoundBox p = probe.GetBoundBox();
        std::vector<int> picked;
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const UnitBox& b = boxes_[i];
            if (b.zmin <= p.zmax && p.zmin <= b.zmax && b.xmin <= p.xmax && p.xmin <= b.xmax)
                picked.push_back(static_cast<int>(i));
        }
        near = Near(picked);
    }
    IntersectPointList crossings(10);
    probe.Intersect(whole_ ? *whole_ : *near, crossings, false);
    return !crossings.Empty();
}

std::unique_ptr<Contour> MovedObstacle::Near(std::vector<int>& picked) const {
    const int n = source_.Count();
    const std::size_t found = picked.size();
    for (std::size_t k = 0; k < found; ++k) {
        const int i = picked[k];
        picked.push_back(i > 0 ? i - 1 : n - 1);
        picked.push_back(i + 1 < n ? i + 1 : 0);
    }
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    auto near = std::make_unique<Contour>();
    for (int i : picked) near->AddUnit(source_.GetUnit(i)->Clone());
    move_(*near);
    return near;
}

}  // namespace zarvento
