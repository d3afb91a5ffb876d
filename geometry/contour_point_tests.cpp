// Contour algorithms that probe a contour with lines: point on and inside,
// passing inside, travel direction, crossing order and the inside point.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/contour.h"
#include "geometry/crossing_forward.h"
#include "geometry/line_unit.h"
#include "geometry/number_format.h"
#include "geometry/primitives.h"
#include "geometry/unit_locator.h"
#include "platform/core/messages.h"

namespace zarvento {

namespace {

// The probes reach this far; contours of turned parts are far smaller.
constexpr double kProbeReach = 10000.0;
// Slack of the unit indexes, in EPS: wider than the tolerance of a point on a unit.
constexpr double kLocatorSlack = 16.0;
// Pairs of crossings looked at by a scan over the units before the indexes are made.
constexpr std::uint32_t kScannedPairs = 2;
// Contours up to this many units are scanned whole for the arcs a probe touches.
constexpr int kShortScan = 64;

// Side of a neighbour at a vertex by the x change of its chord: +1 when it
// lies towards larger x, -1 towards smaller x, 0 when level.
int ChordSide(const CUnit& unit, bool isPrev) {
    const double away = isPrev ? unit.StartPoint.x - unit.EndPoint.x : unit.EndPoint.x - unit.StartPoint.x;
    if (away > EPS) return 1;
    if (away < -EPS) return -1;
    return 0;
}

int NeighbourSide(const CUnit& unit, bool isPrev) {
    if (unit.Kind == kUnitLine) return ChordSide(unit, isPrev);
    double a = isPrev ? unit.GetEndAngle() - PI : unit.GetStartAngle();
    if (a < 0.0) a += 2.0 * PI;
    if (a > 2.0 * PI - EPS) a -= 2.0 * PI;
    if (std::fabs(a) < EPS || std::fabs(a - PI) < EPS) return ChordSide(unit, isPrev);
    return a < PI ? 1 : -1;
}

// A level neighbour runs along the probe. Counting it as lying below makes
// the two vertices of a level stretch count once between them exactly when
// the outline passes from one side to the other (a half-open crossing rule).
int SideForCount(const CUnit& unit, bool isPrev) {
    const int side = NeighbourSide(unit, isPrev);
    return side == 0 ? -1 : side;
}

std::string CrossingReport(double z, double x, const std::vector<IntersectPoint>& crossings) {
    std::string text =
        "Nper=" + std::to_string(crossings.size()) + "\nz=" + FormatFixed(z, 7) + "  x=" + FormatFixed(x, 7) + "\n\n";
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        text +=
            "z" + n + "=" + FormatFixed(crossings[k].z, 7) + "  x" + n + "=" + FormatFixed(crossings[k].x, 7) + "\n";
    }
    return text;
}

}  // namespace

std::unique_ptr<Contour> MakeLineContour(double z1, double x1, double z2, double x2) {
    auto contour = Contour::ContourSized(1);
    contour->AddUnit(std::make_unique<CLineUnit>(z1, x1, z2, x2));
    return contour;
}

bool Contour::IsPointOnContour(double z, double x) const {
    for (const UnitPtr& unit : units_)
        if (unit->IsPointOnUnit(z, x, 0)) return true;
    return false;
}

namespace {

// IsPointOnUnitNear with EPS given (read once by a loop over many units).
inline bool OnUnitNear(const CUnit& unit, double z, double x, double eps) {
    BoundBox b;
    if (unit.Kind == kUnitLine) {
        // A line's box, as its GetBoundBox makes it, without the call.
        b.zmin = std::min(unit.StartPoint.z, unit.EndPoint.z);
        b.xmin = std::min(unit.StartPoint.x, unit.EndPoint.x);
        b.zmax = std::max(unit.StartPoint.z, unit.EndPoint.z);
        b.xmax = std::max(unit.StartPoint.x, unit.EndPoint.x);
    } else {
        unit.GetBoundBox(b);
    }
    return z > b.zmin - eps && z < b.zmax + eps && x > b.xmin - eps && x < b.xmax + eps && unit.IsPointOnUnit(z, x, 0);
}

}  // namespace

bool IsPointOnUnitNear(const CUnit& unit, double z, double x) { return OnUnitNear(unit, z, x, EPS); }

namespace {

// Whether the ray from a point off the outline towards -Z crosses it an odd
// number of times.
bool ProbeCrossesOddly(const Contour& contour, double z, double x, bool report) {
    const auto probe = MakeLineContour(z, x, z - kProbeReach, x);
    IntersectPointList found(10);
    probe->Intersect(contour, found, true);

    const int n = contour.Count();
    std::vector<IntersectPoint> crossings;
    std::vector<char> atVertex;
    for (const IntersectPoint& c : found) {
        const int k = c.index2;
        const CUnit& unit = *contour.GetUnit(k);
        int prev = -1, next = -1;
        if (IsEqualPoint(c.z, c.x, unit.EndPoint.z, unit.EndPoint.x)) {
            prev = k;
            next = k + 1 < n ? k + 1 : 0;
        } else if (IsEqualPoint(c.z, c.x, unit.StartPoint.z, unit.StartPoint.x)) {
            prev = k > 0 ? k - 1 : n - 1;
            next = k;
        }
        if (prev >= 0) {
            // Both neighbours on one side: the outline touches the probe and turns back.
            if (SideForCount(*contour.GetUnit(prev), true) == SideForCount(*contour.GetUnit(next), false)) continue;
        }
        crossings.push_back(c);
        atVertex.push_back(prev >= 0 ? 1 : 0);
    }
    // A probe through the top or bottom of an arc's circle only touches it.
    // The arcs are looked at in the contour's order; on a long contour only
    // those crossed, found from the crossings.
    const auto dropTouch = [&](int k) {
        const CUnit& unit = *contour.GetUnit(k);
        if (unit.Kind != kUnitArc) return;
        const double r = static_cast<const CArcUnit&>(unit).Radius;
        for (std::size_t c = 0; c < crossings.size(); ++c) {
            if (crossings[c].index2 != k || atVertex[c]) continue;
            const double zc = unit.CentrePoint.z, xc = unit.CentrePoint.x;
            if (IsEqualPoint(crossings[c].z, crossings[c].x, zc, xc - r) ||
                IsEqualPoint(crossings[c].z, crossings[c].x, zc, xc + r)) {
                crossings.erase(crossings.begin() + static_cast<std::ptrdiff_t>(c));
                atVertex.erase(atVertex.begin() + static_cast<std::ptrdiff_t>(c));
                return;
            }
        }
    };
    if (n <= kShortScan) {
        for (int k = 0; k < n; ++k) dropTouch(k);
    } else if (!crossings.empty()) {
        std::vector<int> crossed;
        crossed.reserve(crossings.size());
        for (const IntersectPoint& c : crossings) crossed.push_back(c.index2);
        std::sort(crossed.begin(), crossed.end());
        crossed.erase(std::unique(crossed.begin(), crossed.end()), crossed.end());
        for (const int k : crossed) dropTouch(k);
    }
    if (report) HostTextOutput(CrossingReport(z, x, crossings));
    return crossings.size() % 2 == 1;
}

}  // namespace

bool Contour::IsPointInside(double z, double x, bool report) const {
    const double eps = EPS;
    for (const UnitPtr& unit : units_)
        if (OnUnitNear(*unit, z, x, eps)) return false;
    return ProbeCrossesOddly(*this, z, x, report);
}

bool Contour::IsPointInside(double z, double x, UnitLocator& near) const {
    for (int k : near.Candidates(z, x))
        if (IsPointOnUnitNear(*GetUnit(k), z, x)) return false;
    return ProbeCrossesOddly(*this, z, x, false);
}

bool Contour::PassesInside(const Contour& other) const {
    IntersectPointList crossings(10);
    Intersect(other, crossings, true);
    if (crossings.Count() < 2) return false;
    // Two dense contours that run along each other (a working contour on the
    // part's own outline) cross at nearly every unit: the units that hold each
    // crossing, and those of the other contour near each midpoint, are found
    // through indexes instead of a scan per crossing. A midpoint on the other
    // contour is never inside it.
    // Mostly the first pair decides: the indexes are made only once the
    // scans would cost more, and find the same units.
    std::optional<UnitLocator> mine, theirs;
    for (std::uint32_t k = 0; k + 1 < crossings.Count(); ++k) {
        IntersectPoint mid;
        bool onOther = false;
        if (k < kScannedPairs) {
            GetMidPointBetween(mid, crossings[k], crossings[k + 1]);
            for (int u = 0; u < other.Count() && !onOther; ++u)
                onOther = IsPointOnUnitNear(*other.GetUnit(u), mid.z, mid.x);
        } else {
            if (!mine) mine.emplace(*this, kLocatorSlack * EPS);
            if (!theirs) theirs.emplace(other, kLocatorSlack * EPS);
            GetMidPointBetween(mid, crossings[k], crossings[k + 1], *mine);
            for (int u : theirs->Candidates(mid.z, mid.x))
                if (IsPointOnUnitNear(*other.GetUnit(u), mid.z, mid.x)) {
                    onOther = true;
                    break;
                }
        }
        if (!onOther && ProbeCrossesOddly(other, mid.z, mid.x, false)) return true;
    }
    return false;
}

bool IsSegmentInside(const Contour& contour, double z1, double x1, double z2, double x2) {
    return MakeLineContour(z1, x1, z2, x2)->PassesInside(contour);
}

bool RunsInside(const CUnit& unit, const Contour& contour) {
    const double length = unit.GetLength();
    if (!(length > EPS)) return false;
    IntersectPointList crossings(8);
    for (int i = 0; i < contour.Count(); ++i) unit.Intersect(contour.GetUnit(i), crossings);
    // The cuts along the unit: its ends and the crossings, by length.
    std::vector<std::pair<double, IntersectPoint>> cuts;
    cuts.reserve(crossings.Count() + 2);
    IntersectPoint start, end;
    start.z = unit.StartPoint.z;
    start.x = unit.StartPoint.x;
    end.z = unit.EndPoint.z;
    end.x = unit.EndPoint.x;
    cuts.emplace_back(0.0, start);
    cuts.emplace_back(length, end);
    for (std::uint32_t k = 0; k < crossings.Count(); ++k)
        cuts.emplace_back(unit.GetLengthToPoint(crossings[k].z, crossings[k].x), crossings[k]);
    std::sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (cuts[k + 1].first - cuts[k].first <= EPS) continue;
        const IntersectPoint &a = cuts[k].second, &b = cuts[k + 1].second;
        IntersectPoint middle;
        unit.GetMidPoint(middle, a.z, a.x, b.z, b.x);
        if (contour.IsPointInside(middle.z, middle.x) && !contour.IsPointOnContour(middle.z, middle.x)) return true;
    }
    return false;
}

bool Contour::DetermineDirection() const {
    if (Empty()) return false;
    return DetermineDirection(GetBoundBox());
}

bool Contour::DetermineDirection(const BoundBox& box) const {
    if (Empty()) return false;
    const double z0 = GetFirstUnit()->StartPoint.z;
    const bool maxSide = box.zmax - z0 > z0 - box.zmin;
    const double probeZ = maxSide ? 0.5 * (z0 + box.zmax) : 0.5 * (z0 + box.zmin);
    IntersectPointList crossings(10);
    MakeLineContour(probeZ, -kProbeReach, probeZ, kProbeReach)->Intersect(*this, crossings, true);
    if (crossings.Count() < 2) {
        ShowMessageBox("Ошибка определения направления контура");
        return true;
    }
    const int a = crossings[0].index2, b = crossings[crossings.Count() - 1].index2;
    return maxSide ? a > b : b > a;
}

bool Contour::IsCrossingForward(Contour& other) const {
    IntersectPointList crossings(10);
    return zarvento::IsCrossingForward(*this, other, crossings);
}

bool IsCrossingForward(const Contour& c, Contour& other, IntersectPointList& crossings) {
    crossings.SetCountZero();
    c.Intersect(other, crossings, true);
    if (crossings.Count() < 2) return true;
    const IntersectPoint first = crossings[0], last = crossings[crossings.Count() - 1];
    if (first.index2 == last.index2) {
        const CUnit& unit = *other.GetUnit(first.index2);
        return unit.GetLengthToPoint(last.z, last.x) > unit.GetLengthToPoint(first.z, first.x);
    }
    if (last.index2 > first.index2) return true;
    other.RotateToIndex(first.index2);
    crossings.SetCountZero();
    c.Intersect(other, crossings, true);
    if (crossings.Count() < 2) return true;
    return crossings[crossings.Count() - 1].index2 > crossings[0].index2;
}

namespace {

// The units whose boxes reach the diagonal of `box` from its greatest corner
// to its least, or come near it: the diagonal, which spans the whole
// contour, meets no other unit. A unit is left out only when its whole box
// lies on one side of the diagonal's line, farther than any tolerance of a
// crossing test.
std::vector<int> UnitsNearDiagonal(const Contour& contour, const BoundBox& box) {
    const double dz = box.zmin - box.zmax, dx = box.xmin - box.xmax;
    const double length = std::hypot(dz, dx);
    const double margin = std::max(0.01, 1e4 * EPS);
    std::vector<int> units;
    units.reserve(static_cast<std::size_t>(contour.Count()));
    for (int k = 0; k < contour.Count(); ++k) {
        BoundBox b;
        contour.GetUnit(k)->GetBoundBox(b);
        // Signed distances of the box's corners from the diagonal's line; a
        // NaN corner is on neither side, so its unit is kept.
        bool above = true, below = true;
        for (const double cz : {b.zmin, b.zmax}) {
            for (const double cx : {b.xmin, b.xmax}) {
                const double d = length > 0.0 ? (dz * (cx - box.xmax) - dx * (cz - box.zmax)) / length : 0.0;
                above = above && d > margin;
                below = below && d < -margin;
            }
        }
        if (!above && !below) units.push_back(k);
    }
    return units;
}

}  // namespace

int Contour::FindInsidePoint(double& z, double& x, BoundBox* boxOut) const {
    const std::unique_ptr<Contour> expanded = ExpandComplex();
    const Contour& work = expanded ? *expanded : *this;
    const BoundBox box = GetBoundBox();
    if (boxOut) *boxOut = box;
    IntersectPointList crossings(100);
    MakeLineContour(box.zmax, box.xmax, box.zmin, box.xmin)
        ->IntersectUnits(work, UnitsNearDiagonal(work, box), crossings, true);
    for (std::uint32_t k = 0; k + 1 < crossings.Count(); ++k) {
        z = 0.5 * (crossings[k].z + crossings[k + 1].z);
        x = 0.5 * (crossings[k].x + crossings[k + 1].x);
        if (IsPointInside(z, x)) return static_cast<int>(crossings.Count());
    }
    // No middle lies inside: report no crossings so that callers do not take
    // an outside point for an inside one.
    return crossings.Count() < 2 ? static_cast<int>(crossings.Count()) : 0;
}

}  // namespace zarvento
