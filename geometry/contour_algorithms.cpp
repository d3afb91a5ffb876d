// Contour algorithms over the unit sequence: boxes and lengths, intersection
// of two contours, cuts, midpoints, shape checks, reordering, clean-up and
// the simplified copies.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/complex_unit.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "geometry/simulation_hook.h"
#include "geometry/unit_locator.h"

namespace zarvento {

namespace {

// Pairs of one contour's units are looked for with this box slack: a point
// on both units lies within EPS of each box, so boxes up to 2 EPS apart may
// still share a point.
double PairSlack() { return 4.0 * EPS; }

// Points equal within EPS, found through a grid of EPS cells so that the
// unique test of Intersect stays linear in the number of crossings.
class NearPointSet {
public:
    NearPointSet() : cell_(EPS > 0.0 ? EPS : kDefaultEps) {}

    void Add(double z, double x) {
        if (!std::isfinite(z) || !std::isfinite(x)) return;
        grid_[Key(Cell(z), Cell(x))].push_back({z, x});
    }
    bool Contains(double z, double x) const {
        if (!std::isfinite(z) || !std::isfinite(x)) return false;
        const std::int64_t cz = Cell(z), cx = Cell(x);
        for (std::int64_t dz = -1; dz <= 1; ++dz)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto it = grid_.find(Key(cz + dz, cx + dx));
                if (it == grid_.end()) continue;
                for (const Point2& p : it->second)
                    if (IsEqualPoint(p.a, p.b, z, x)) return true;
            }
        return false;
    }

private:
    std::int64_t Cell(double v) const {
        const double c = std::floor(v / cell_);
        constexpr double kLimit = 4.0e18;
        return static_cast<std::int64_t>(std::clamp(c, -kLimit, kLimit));
    }
    static std::uint64_t Key(std::int64_t cz, std::int64_t cx) {
        return static_cast<std::uint64_t>(cz) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cx);
    }

    double cell_;
    std::unordered_map<std::uint64_t, std::vector<Point2>> grid_;
};

// The interval test of Intersect, with EPS slack; inline, as it is asked for
// every pair a long contour makes.
// A loop over many pairs reads EPS once and hands it in.
inline bool Overlaps(double a1, double a2, double b1, double b2, double eps = EPS) {
    return (a1 - eps < b1 && b1 < a2 + eps) || (b1 - eps < a1 && a1 < b2 + eps);
}

inline bool BoxesOverlap(const UnitBox& a, const UnitBox& b, double eps = EPS) {
    return Overlaps(a.zmin, a.zmax, b.zmin, b.zmax, eps) && Overlaps(a.xmin, a.xmax, b.xmin, b.xmax, eps);
}

// RoughUnitBox, inline for the loops over every unit of a long contour.
inline UnitBox RoughBox(const CUnit& unit) {
    // A line's box is that of its ends, as its own GetBoundBox gives it.
    if (unit.Kind == kUnitLine)
        return UnitBox::OfSegment(unit.StartPoint.z, unit.StartPoint.x, unit.EndPoint.z, unit.EndPoint.x);
    if (unit.Kind != kUnitArc) {
        BoundBox b;
        unit.GetBoundBox(b);
        return {b.zmin, b.xmin, b.zmax, b.xmax};
    }
    const double r = static_cast<const CArcUnit&>(unit).Radius;
    const double zc = unit.CentrePoint.z, xc = unit.CentrePoint.x;
    return {
        std::min({zc - r, unit.StartPoint.z, unit.EndPoint.z}), std::min({xc - r, unit.StartPoint.x, unit.EndPoint.x}),
        std::max({zc + r, unit.StartPoint.z, unit.EndPoint.z}), std::max({xc + r, unit.StartPoint.x, unit.EndPoint.x})};
}

// A box that holds the unit's exact box (GetBoundBox's) whatever its values:
// an arc's is made of every value the exact box may take (its ends, the
// centre, the centre a radius either way along each axis), from the bounds
// GetBoundBox starts from and passing over NaN as it does. Other kinds give
// their exact box, as RoughBox does.
inline UnitBox HoldingBox(const CUnit& unit) {
    if (unit.Kind != kUnitArc) return RoughBox(unit);
    UnitBox box{1e6, 1e6, -1e6, -1e6};
    const auto take = [&box](double z, double x) {
        if (z < box.zmin) box.zmin = z;
        if (z > box.zmax) box.zmax = z;
        if (x < box.xmin) box.xmin = x;
        if (x > box.xmax) box.xmax = x;
    };
    const double r = static_cast<const CArcUnit&>(unit).Radius;
    const double zc = unit.CentrePoint.z, xc = unit.CentrePoint.x;
    take(unit.StartPoint.z, unit.StartPoint.x);
    take(unit.EndPoint.z, unit.EndPoint.x);
    take(zc, xc);
    take(zc - r, xc - r);
    take(zc + r, xc + r);
    return box;
}

// Probes of at most this many units skip the sweep.
constexpr std::size_t kShortProbe = 4;
// A long contour meets a partner of at most this many units (a probe line, a
// stock's outline with its corners rounded) pair by pair: its units are
// passed over on the boxes holding them, which costs less than the sweep's
// exact boxes and sorting.
constexpr std::size_t kFewPartners = 8;

// Every pair of boxes that passes BoxesOverlap passes this too, and so does
// any pair with the second box grown: a necessary test on a rough box.
bool MayOverlap(const UnitBox& a, const UnitBox& b, double eps = EPS) {
    return b.zmin < a.zmax + eps && a.zmin < b.zmax + eps && b.xmin < a.xmax + eps && a.xmin < b.xmax + eps;
}

// Sorts the crossings of one unit by their length along it. Short lists take
// the exchange sort, whose order of equal lengths callers have always seen;
// long ones a stable sort, which differs only among exactly equal lengths.
void SortByLength(std::vector<IntersectPoint>& t) {
    constexpr std::size_t kExchangeSortLimit = 256;
    if (t.size() > kExchangeSortLimit) {
        std::stable_sort(t.begin(), t.end(),
                         [](const IntersectPoint& l, const IntersectPoint& r) { return l.length < r.length; });
        return;
    }
    for (std::size_t p = 0; p < t.size(); ++p)
        for (std::size_t q = p + 1; q < t.size(); ++q)
            if (t[q].length < t[p].length) std::swap(t[p], t[q]);
}

bool IsEndOf(const CUnit& unit, double z, double x) {
    return IsEqualPoint(unit.StartPoint.z, unit.StartPoint.x, z, x) ||
           IsEqualPoint(unit.EndPoint.z, unit.EndPoint.x, z, x);
}

bool StartsWhereEnds(const CUnit& next, const CUnit& prev) {
    return IsEqualPoint(next.StartPoint.z, next.StartPoint.x, prev.EndPoint.z, prev.EndPoint.x);
}

std::unique_ptr<Contour> SizedOrNull(std::vector<UnitPtr>& units) {
    if (units.empty()) return nullptr;
    auto contour = std::make_unique<Contour>();
    // The units as AddUnit would store them one by one (it refuses a null
    // one), handed over whole.
    std::erase_if(units, [](const UnitPtr& unit) { return !unit; });
    contour->SwapUnits(units);
    return contour;
}

}  // namespace

// ---------------------------------------------------------------- boxes, lengths

namespace {

// The lines' part of the contour's box, folded as there: each bound is a
// bound of a line's box, or infinite where no line gives one.
UnitBox LinesBox(const std::vector<UnitPtr>& units) {
    constexpr double kNone = std::numeric_limits<double>::infinity();
    UnitBox box{kNone, kNone, -kNone, -kNone};
    for (const UnitPtr& unit : units) {
        if (unit->Kind != kUnitLine) continue;
        const UnitBox line = RoughBox(*unit);
        if (line.zmin < box.zmin) box.zmin = line.zmin;
        if (line.zmax > box.zmax) box.zmax = line.zmax;
        if (line.xmin < box.xmin) box.xmin = line.xmin;
        if (line.xmax > box.xmax) box.xmax = line.xmax;
    }
    return box;
}

// Whether the arc's exact box can change no bound of the contour's: the box
// holding it lies strictly within the lines' box. Its exact box then lies
// there too (GetBoundBox takes at least its start, whose coordinates it has,
// and no value outside the holding box), so none of its values is a least
// or greatest one, nor ties with one.
bool WithinLines(const CUnit& arc, const UnitBox& lines) {
    if (std::isnan(arc.StartPoint.z) || std::isnan(arc.StartPoint.x)) return false;
    const UnitBox h = HoldingBox(arc);
    return lines.zmin < h.zmin && h.zmax < lines.zmax && lines.xmin < h.xmin && h.xmax < lines.xmax;
}

}  // namespace

void Contour::GetBoundBox(double& zmin, double& xmin, double& zmax, double& xmax) const {
    // Folded in locals, written once; a line's box (as its GetBoundBox gives
    // it) without the call. An arc's exact box (its sweep against the axes)
    // is dear: arcs within the lines' box are passed over, that box made at
    // the first arc.
    double z0 = 1e6, x0 = 1e6, z1 = -1e6, x1 = -1e6;
    std::optional<UnitBox> lines;
    for (const UnitPtr& unit : units_) {
        BoundBox b;
        if (unit->Kind == kUnitArc) {
            if (!lines) lines = LinesBox(units_);
            if (WithinLines(*unit, *lines)) continue;
        }
        if (unit->Kind == kUnitLine) {
            // A line's box holds its least value below its greatest, or is
            // NaN at both (std::min and std::max hand on a NaN first end
            // and pass over a NaN second one): its least can lower only the
            // least, its greatest raise only the greatest, as below.
            const UnitBox line = RoughBox(*unit);
            if (line.zmin < z0) z0 = line.zmin;
            if (line.zmax > z1) z1 = line.zmax;
            if (line.xmin < x0) x0 = line.xmin;
            if (line.xmax > x1) x1 = line.xmax;
            continue;
        }
        unit->GetBoundBox(b);
        for (double z : {b.zmin, b.zmax}) {
            if (z < z0) z0 = z;
            if (z > z1) z1 = z;
        }
        for (double x : {b.xmin, b.xmax}) {
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
        }
    }
    zmin = z0;
    xmin = x0;
    zmax = z1;
    xmax = x1;
}

BoundBox Contour::GetBoundBox() const {
    BoundBox box;
    GetBoundBox(box.zmin, box.xmin, box.zmax, box.xmax);
    return box;
}

std::vector<UnitBox> Contour::GetUnitBoxes() const {
    // Sized at once and written in place: no room to check per unit.
    std::vector<UnitBox> boxes(units_.size());
    UnitBox* out = boxes.data();
    for (const UnitPtr& unit : units_) {
        // A line's box without the call.
        if (unit->Kind == kUnitLine) {
            *out++ = RoughBox(*unit);
            continue;
        }
        BoundBox b;
        unit->GetBoundBox(b);
        *out++ = {b.zmin, b.xmin, b.zmax, b.xmax};
    }
    return boxes;
}

UnitBox RoughUnitBox(const CUnit& unit) { return RoughBox(unit); }

void ContoursBoundingBox(const Contour& a, const Contour& b, BoundBox& box) {
    ContoursBoundingBox(a.GetBoundBox(), b.GetBoundBox(), box);
}

void ContoursBoundingBox(const BoundBox& ba, const BoundBox& bb, BoundBox& box) {
    box.zmin = box.xmin = 1e6;
    box.zmax = box.xmax = -1e6;
    for (double z : {ba.zmin, ba.zmax, bb.zmin, bb.zmax}) {
        box.zmin = std::min(box.zmin, z);
        box.zmax = std::max(box.zmax, z);
    }
    for (double x : {ba.xmin, ba.xmax, bb.xmin, bb.xmax}) {
        box.xmin = std::min(box.xmin, x);
        box.xmax = std::max(box.xmax, x);
    }
}

double Contour::GetLength() const {
    double sum = 0.0;
    for (const UnitPtr& unit : units_) sum += unit->GetLength();
    return sum;
}

double Contour::GetLength3D() const {
    double sum = 0.0;
    for (const UnitPtr& unit : units_) sum += unit->GetLength3D();
    return sum;
}

// ---------------------------------------------------------------- Intersect

namespace {

// A pair of units whose boxes may meet, with the other unit's exact box.
struct UnitPairBoxes {
    int mine = 0;
    int theirs = 0;
    UnitBox box;
};

// The pairs a short probe makes with units of the other contour: each is
// looked at once, and its exact box made only where its rough box comes near.
// `unitAt` gives the k-th unit looked at and its slot.
template <class UnitAt>
void ShortProbeScan(const std::vector<UnitBox>& mine, int count, UnitAt unitAt, std::vector<UnitPairBoxes>& pairs) {
    // The loop runs over every unit of a long contour per probe unit: the
    // slack is read once, and a line (most units) is tested on its own box.
    const double eps = EPS;
    for (int i = 0; i < static_cast<int>(mine.size()); ++i) {
        const UnitBox& a = mine[static_cast<std::size_t>(i)];
        // MayOverlap(a, box, eps) for a line's box, its sums with the probe's
        // box made once and its axes asked narrower first: a probe across
        // the contour (a ray, a pass line) has most lines off its own level.
        const double zmin = a.zmin, xmin = a.xmin, zTop = a.zmax + eps, xTop = a.xmax + eps;
        const bool acrossZ = a.xmax - a.xmin < a.zmax - a.zmin;
        const auto lineMayOverlap = [&](const CUnit& line) {
            const auto onZ = [&] {
                const double z1 = line.StartPoint.z, z2 = line.EndPoint.z;
                return std::min(z1, z2) < zTop && zmin < std::max(z1, z2) + eps;
            };
            const auto onX = [&] {
                const double x1 = line.StartPoint.x, x2 = line.EndPoint.x;
                return std::min(x1, x2) < xTop && xmin < std::max(x1, x2) + eps;
            };
            return acrossZ ? onX() && onZ() : onZ() && onX();
        };
        for (int k = 0; k < count; ++k) {
            const auto [j, unitPointer] = unitAt(k);
            const CUnit& unit = *unitPointer;
            if (unit.Kind == kUnitLine) {
                // A line's box is its exact one.
                if (lineMayOverlap(unit))
                    pairs.push_back(
                        {i, j,
                         UnitBox::OfSegment(unit.StartPoint.z, unit.StartPoint.x, unit.EndPoint.z, unit.EndPoint.x)});
                continue;
            }
            if (!MayOverlap(a, RoughBox(unit))) continue;
            BoundBox b;
            unit.GetBoundBox(b);
            pairs.push_back({i, j, {b.zmin, b.xmin, b.zmax, b.xmax}});
        }
    }
}

// The pairs of a long contour's units with the few of the other whose boxes
// pass BoxesOverlap, in the order of the units. A unit's exact box is made
// (into `mine`) only where the box holding it comes near a partner: most
// units of a long contour lie far from a probe line or a short stock, and an
// arc's exact box is dear. The other slots of `mine` are left as they are.
void ShortPartnerPairs(const std::vector<UnitPtr>& units, const std::vector<UnitBox>& theirs,
                       std::vector<UnitBox>& mine, std::vector<UnitPairBoxes>& pairs) {
    const double eps = EPS;
    const int partners = static_cast<int>(theirs.size());
    for (int i = 0; i < static_cast<int>(units.size()); ++i) {
        const CUnit& unit = *units[static_cast<std::size_t>(i)];
        const UnitBox holding = HoldingBox(unit);
        int j = 0;
        while (j < partners && !MayOverlap(theirs[static_cast<std::size_t>(j)], holding, eps)) ++j;
        if (j == partners) continue;
        UnitBox& box = mine[static_cast<std::size_t>(i)];
        if (unit.Kind == kUnitArc) {
            BoundBox b;
            unit.GetBoundBox(b);
            box = {b.zmin, b.xmin, b.zmax, b.xmax};
        } else {
            box = holding;
        }
        for (; j < partners; ++j)
            if (BoxesOverlap(box, theirs[static_cast<std::size_t>(j)], eps))
                pairs.push_back({i, j, theirs[static_cast<std::size_t>(j)]});
    }
}

// The pairs with every unit of the other contour, whose units are given.
std::vector<UnitPairBoxes> ShortProbePairs(const std::vector<UnitBox>& mine, const std::vector<UnitPtr>& theirs) {
    std::vector<UnitPairBoxes> pairs;
    const UnitPtr* units = theirs.data();
    ShortProbeScan(
        mine, static_cast<int>(theirs.size()),
        [units](int k) { return std::pair<int, const CUnit*>(k, units[static_cast<std::size_t>(k)].get()); }, pairs);
    return pairs;
}

// The pairs with the listed units of the other contour.
std::vector<UnitPairBoxes> ShortProbePairs(const std::vector<UnitBox>& mine, const Contour& other,
                                           const std::vector<int>& only) {
    std::vector<UnitPairBoxes> pairs;
    ShortProbeScan(
        mine, static_cast<int>(only.size()),
        [&](int k) {
            const int j = only[static_cast<std::size_t>(k)];
            return std::pair<int, const CUnit*>(j, other.GetUnit(j));
        },
        pairs);
    return pairs;
}

// The crossings of the pairs, in pair order, each unit's own sorted along it.
void IntersectPairs(const Contour& self, const Contour& other, const std::vector<UnitBox>& mine,
                    const std::vector<UnitPairBoxes>& pairs, IntersectPointList& points, bool unique) {
    NearPointSet found;
    if (unique)
        for (const IntersectPoint& p : points) found.Add(p.z, p.x);

    std::vector<IntersectPoint> t;
    IntersectPointList scratch(5);
    std::size_t next = 0;
    while (next < pairs.size()) {
        const int i = pairs[next].mine;
        const CUnit& unit = *self.GetUnit(i);
        t.clear();
        for (; next < pairs.size() && pairs[next].mine == i; ++next) {
            const int j = pairs[next].theirs;
            if (!BoxesOverlap(mine[static_cast<std::size_t>(i)], pairs[next].box)) continue;
            scratch.SetCountZero();
            unit.Intersect(other.GetUnit(j), scratch);
            for (IntersectPoint p : scratch) {
                if (unique) {
                    if (found.Contains(p.z, p.x)) continue;
                    found.Add(p.z, p.x);
                }
                p.index1 = i;
                p.index2 = j;
                t.push_back(p);
            }
        }
        for (IntersectPoint& p : t) p.length = unit.GetLengthToPoint(p.z, p.x);
        SortByLength(t);
        for (const IntersectPoint& p : t) points.Add(p);
    }
}

}  // namespace

void Contour::Intersect(const Contour& other, IntersectPointList& points, bool unique) const {
    if (units_.size() <= kShortProbe) {
        // A probe of a unit or two against a long contour, as the point and
        // trimming tests make one per unit.
        const std::vector<UnitBox> mine = GetUnitBoxes();
        IntersectPairs(*this, other, mine, ShortProbePairs(mine, other.units_), points, unique);
        return;
    }
    const std::vector<UnitBox> theirs = other.GetUnitBoxes();
    if (theirs.size() <= kFewPartners) {
        // A long contour against a few units (a probe line, a short stock):
        // each pair is looked at, in the order the sweep hands them out,
        // without sorting the long contour's boxes. The sweep finds every pair
        // the interval test accepts, and only those are intersected; only the
        // boxes of the units paired are read.
        std::vector<UnitBox> mine(units_.size());
        std::vector<UnitPairBoxes> pairs;
        ShortPartnerPairs(units_, theirs, mine, pairs);
        IntersectPairs(*this, other, mine, pairs, points, unique);
        return;
    }
    const std::vector<UnitBox> mine = GetUnitBoxes();
    // The sweep widens by EPS on every side, which takes in every pair the
    // interval test below accepts; that test then decides exactly.
    const std::vector<BoxPair> found = OverlappingBoxPairs(mine, theirs, EPS);
    std::vector<UnitPairBoxes> pairs;
    pairs.reserve(found.size());
    for (const auto& [i, j] : found) pairs.push_back({i, j, theirs[static_cast<std::size_t>(j)]});
    IntersectPairs(*this, other, mine, pairs, points, unique);
}

void Contour::IntersectUnits(const Contour& other, const std::vector<int>& units, IntersectPointList& points,
                             bool unique) const {
    const std::vector<UnitBox> mine = GetUnitBoxes();
    IntersectPairs(*this, other, mine, ShortProbePairs(mine, other, units), points, unique);
}

// ---------------------------------------------------------------- cuts

namespace {

// A geometry-only copy of the unit with new ends; null when the unit makes no
// copy (a gap) or the piece has no length.
UnitPtr Piece(const CUnit& unit, const double* start, const double* end, bool keepMarker) {
    // A complex unit's own simple copy is empty; its piece is cut from the
    // geometry of its sub-units instead.
    UnitPtr copy =
        unit.Kind == kUnitComplex ? static_cast<const CComplexUnit&>(unit).GetGeometryCopy() : unit.GetSimpleCopy();
    if (!copy) return nullptr;
    if (start) copy->SetStartPoint(start[0], start[1]);
    if (end) copy->SetEndPoint(end[0], end[1]);
    if (keepMarker) copy->FromComplex = unit.FromComplex;
    if (copy->IsZeroLength()) return nullptr;
    if (copy->Kind == kUnitComplex && static_cast<const CComplexUnit&>(*copy).SubUnitCount() == 0) return nullptr;
    return copy;
}

void AddPiece(std::vector<UnitPtr>& pieces, UnitPtr piece) {
    if (piece) pieces.push_back(std::move(piece));
}

}  // namespace

std::unique_ptr<Contour> Contour::CutPartCyclic(const IntersectPoint& p1, const IntersectPoint& p2) const {
    if (IsEqualPoint(p1.z, p1.x, p2.z, p2.x)) return nullptr;
    const int i1 = p1.index1, i2 = p2.index1, n = Count();
    if (i1 < 0 || i1 >= n || i2 < 0 || i2 >= n) return nullptr;
    const double a[2] = {p1.z, p1.x}, b[2] = {p2.z, p2.x};
    const CUnit& first = *GetUnit(i1);
    std::vector<UnitPtr> pieces;
    // p2 behind p1 on one unit of a longer contour: the cyclic piece runs all
    // the way round rather than backwards along that unit.
    const bool roundTrip = i1 == i2 && n > 1 && first.GetLengthToPoint(p2.z, p2.x) < first.GetLengthToPoint(p1.z, p1.x);
    if (i1 == i2 && !roundTrip) {
        AddPiece(pieces, Piece(first, a, b, false));
        return SizedOrNull(pieces);
    }
    AddPiece(pieces, Piece(first, a, nullptr, false));
    for (int k = i1 + 1; k < n && k != i2; ++k) AddPiece(pieces, Piece(*GetUnit(k), nullptr, nullptr, false));
    if (i2 <= i1)
        for (int k = 0; k < i2; ++k) AddPiece(pieces, Piece(*GetUnit(k), nullptr, nullptr, false));
    AddPiece(pieces, Piece(*GetUnit(i2), nullptr, b, false));
    return SizedOrNull(pieces);
}

std::unique_ptr<Contour> Contour::CutPart(const IntersectPoint& p1, const IntersectPoint& p2) const {
    if (IsEqualPoint(p1.z, p1.x, p2.z, p2.x)) return nullptr;
    const int i1 = p1.index1, i2 = p2.index1, n = Count();
    if (i1 < 0 || i1 >= n || i2 < 0 || i2 >= n) return nullptr;
    const double a[2] = {p1.z, p1.x}, b[2] = {p2.z, p2.x};
    std::vector<UnitPtr> pieces;
    if (i1 == i2) {
        AddPiece(pieces, Piece(*GetUnit(i1), a, b, true));
        return SizedOrNull(pieces);
    }
    AddPiece(pieces, Piece(*GetUnit(i1), a, nullptr, true));
    for (int k = i1 + 1; k < i2; ++k) AddPiece(pieces, Piece(*GetUnit(k), nullptr, nullptr, true));
    AddPiece(pieces, Piece(*GetUnit(i2), nullptr, b, true));
    return SizedOrNull(pieces);
}

// ---------------------------------------------------------------- midpoints

namespace {

// The unit indices from `first` on by `step`, `count` of them, for a range-for
// (Clang 14, which builds the fuzz targets, cannot take libstdc++ 12's views).
class IndexRun {
public:
    IndexRun(int first, int step, int count) : first_(first), step_(step), count_(count) {}
    struct Iterator {
        int k, step;
        int operator*() const { return k; }
        Iterator& operator++() {
            k += step;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return k != other.k; }
    };
    Iterator begin() const { return {first_, step_}; }
    Iterator end() const { return {first_ + step_ * count_, step_}; }

private:
    int first_, step_, count_;
};

// A list walked from its end, for a range-for (the same reason).
template <class List>
struct Backwards {
    const List& list;
    auto begin() const { return list.rbegin(); }
    auto end() const { return list.rend(); }
};
template <class List>
Backwards(const List&) -> Backwards<List>;

// Whether the unit may hold the point: a line holds none farther than
// EPS / cos 45 degrees off its box (an arc, and a line shorter than EPS
// both ways, whose carrier may run off anywhere, are always asked).
bool MayHold(const CUnit& unit, double z, double x) {
    if (unit.Kind != kUnitLine) return true;
    if (std::fabs(unit.EndPoint.z - unit.StartPoint.z) < EPS && std::fabs(unit.EndPoint.x - unit.StartPoint.x) < EPS)
        return true;
    const UnitBox b = RoughBox(unit);
    const double m = 2.0 * EPS;
    return z > b.zmin - m && z < b.zmax + m && x > b.xmin - m && x < b.xmax + m;
}

// The first of the units at `indices` that holds the point, else the unit
// the point was found on.
template <class Indices>
int UnitHolding(const Contour& c, Indices&& indices, const IntersectPoint& p) {
    for (int k : indices) {
        const CUnit& unit = *c.GetUnit(k);
        if (MayHold(unit, p.z, p.x) && unit.IsPointOnUnit(p.z, p.x, 0)) return k;
    }
    return p.index1;
}

// The point between p1 on unit u1 and p2 on unit u2: the middle of the two
// on one unit, else the end of u1.
IntersectPoint& MidPointOnUnits(const Contour& c, IntersectPoint& out, const IntersectPoint& p1, int u1,
                                const IntersectPoint& p2, int u2) {
    out = IntersectPoint{};
    const CUnit* unit = c.GetUnit(u1);
    if (!unit) return out;
    if (u1 == u2) {
        unit->GetMidPoint(out, p1.z, p1.x, p2.z, p2.x);
    } else {
        out.z = unit->EndPoint.z;
        out.x = unit->EndPoint.x;
    }
    out.index1 = out.index2 = 0;
    out.length = 0.0;
    return out;
}

}  // namespace

IntersectPoint& Contour::GetMidPointBetween(IntersectPoint& out, const IntersectPoint& p1,
                                            const IntersectPoint& p2) const {
    const int n = Count();
    return MidPointOnUnits(*this, out, p1, UnitHolding(*this, IndexRun(n - 1, -1, n), p1), p2,
                           UnitHolding(*this, IndexRun(0, 1, n), p2));
}

IntersectPoint& Contour::GetMidPointBetween(IntersectPoint& out, const IntersectPoint& p1, const IntersectPoint& p2,
                                            UnitLocator& units) const {
    // Each list of candidates is walked before the next is asked for.
    const int u1 = UnitHolding(*this, Backwards{units.Candidates(p1.z, p1.x)}, p1);
    return MidPointOnUnits(*this, out, p1, u1, p2, UnitHolding(*this, units.Candidates(p2.z, p2.x), p2));
}

namespace {

// The middle of the first unit at which the running sum of the lengths
// `lengthOf` gives passes L; an empty point when none does.
template <class Units, class LengthOf>
IntersectPoint& UnitMiddlePastLength(const Units& units, IntersectPoint& out, double L, LengthOf lengthOf) {
    out = IntersectPoint{};
    double sum = 0.0;
    for (std::size_t k = 0; k < units.size(); ++k) {
        sum += lengthOf(k);
        if (sum > L) {
            units[k]->GetMiddlePoint(out);
            break;
        }
    }
    return out;
}

}  // namespace

IntersectPoint& Contour::GetUnitMidPointAtLength(IntersectPoint& out, double L) const {
    return UnitMiddlePastLength(units_, out, L, [&](std::size_t k) { return units_[k]->GetLength(); });
}

IntersectPoint& Contour::GetMidPoint(IntersectPoint& out) const {
    // GetUnitMidPointAtLength at half the length, each unit's length (an
    // arc's costs an angle or two) taken once: the walk to the middle adds
    // the same lengths in the same order as the total.
    std::vector<double> lengths;
    lengths.reserve(units_.size());
    double total = 0.0;
    for (const UnitPtr& unit : units_) {
        lengths.push_back(unit->GetLength());
        total += lengths.back();
    }
    return UnitMiddlePastLength(units_, out, 0.5 * total, [&](std::size_t k) { return lengths[k]; });
}

// ---------------------------------------------------------------- shape checks

bool Contour::IsClosed() const {
    if (Empty()) return false;
    const CUnit& first = *units_.front();
    return StartsWhereEnds(first, *units_.back()) && !HasBreaks();
}

bool Contour::HasBreaks() const {
    for (std::size_t k = 1; k < units_.size(); ++k)
        if (!StartsWhereEnds(*units_[k], *units_[k - 1])) return true;
    return false;
}

namespace {

// Whether two lines cross somewhere other than at an end of both: what their
// Intersect and the end test below give, without the list and the calls.
bool LinesCrossInside(const CUnit& a, const CUnit& b) {
    double z = 0, x = 0;
    if (IntersectLines(a.StartPoint.z, a.StartPoint.x, a.EndPoint.z, a.EndPoint.x, b.StartPoint.z, b.StartPoint.x,
                       b.EndPoint.z, b.EndPoint.x, z, x) != 1)
        return false;
    if (IsEndOf(a, z, x) && IsEndOf(b, z, x)) return false;
    return a.IsPointOnUnit(z, x, 0) && b.IsPointOnUnit(z, x, 0);
}

}  // namespace

bool Contour::HasSelfIntersection() const {
    IntersectPointList list(10);
    for (const BoxPair& pair : SelfOverlappingBoxPairs(GetUnitBoxes(), PairSlack())) {
        const CUnit& a = *GetUnit(pair.first);
        const CUnit& b = *GetUnit(pair.second);
        // Most pairs are neighbouring lines meeting at their common end.
        if (a.Kind == kUnitLine && b.Kind == kUnitLine) {
            if (LinesCrossInside(a, b)) return true;
            continue;
        }
        list.SetCountZero();
        a.Intersect(&b, list);
        for (const IntersectPoint& p : list)
            if (!IsEndOf(a, p.z, p.x) || !IsEndOf(b, p.z, p.x)) return true;
    }
    return false;
}

// ---------------------------------------------------------------- reordering

void Contour::Reverse() {
    // In place: the units keep their identity and drawn state.
    std::reverse(units_.begin(), units_.end());
    for (UnitPtr& unit : units_) unit->Reverse();
}

void Contour::ShiftStartToExtreme() {
    if (Empty()) return;
    double least = 1e6;
    for (const UnitPtr& unit : units_)
        if (unit->StartPoint.z < least) least = unit->StartPoint.z;
    double greatest = -1e6;
    int chosen = -1;
    for (int k = 0; k < Count(); ++k) {
        const CUnit& unit = *GetUnit(k);
        if (std::fabs(unit.StartPoint.z - least) < EPS && unit.StartPoint.x > greatest) {
            greatest = unit.StartPoint.x;
            chosen = k;
        }
    }
    if (chosen > 0) RotateToIndex(chosen);
}

void Contour::ChainUnits() {
    for (int i = 0; i + 1 < Count(); ++i)
        for (int k = i + 1; k < Count(); ++k)
            if (StartsWhereEnds(*units_[static_cast<std::size_t>(k)], *units_[static_cast<std::size_t>(i)]))
                std::swap(units_[static_cast<std::size_t>(k)], units_[static_cast<std::size_t>(i) + 1]);
}

// ---------------------------------------------------------------- clean-up

void Contour::RemoveLoops() {
    const int n = Count();
    if (n < 2) return;
    // Trimming only shortens units i and j, so the boxes found up front stay
    // wide enough for every later pair. A unit's partners (j > i) are asked
    // for in ascending order and only until the first that crosses it, and
    // only for the units the cuts keep: the units inside a loop, and the
    // pairs among them, are never looked at.
    const std::vector<UnitBox> boxes = GetUnitBoxes();
    const ChainBoxTree chain(boxes, PairSlack());
    std::vector<char> marked(static_cast<std::size_t>(n), 0);
    IntersectPointList list(5);
    for (int i = 0; i + 1 < n; ++i) {
        if (marked[static_cast<std::size_t>(i)]) continue;
        CUnit& a = *GetUnit(i);
        chain.FindAfter(i, [&](int j) {
            CUnit& b = *GetUnit(j);
            if (StartsWhereEnds(b, a)) return false;
            if (i == 0 && j == n - 1 && StartsWhereEnds(a, b)) return false;
            list.SetCountZero();
            a.Intersect(&b, list);
            if (list.Empty()) return false;
            for (int k = i + 1; k < j; ++k) marked[static_cast<std::size_t>(k)] = 1;
            a.SetEndPoint(list[0].z, list[0].x);
            b.SetStartPoint(list[0].z, list[0].x);
            return true;
        });
    }
    std::size_t k = 0;
    std::erase_if(units_, [&](const UnitPtr&) { return marked[k++] != 0; });
}

void Contour::RemoveZeroLengthUnits() {
    std::erase_if(units_, [](const UnitPtr& unit) { return unit->IsZeroLength(); });
}

namespace {

bool Overlaps(const CUnit& unit, const CUnit& prev) {
    if (unit.Kind == kUnitLine && prev.Kind == kUnitLine)
        return TouchOnOneCarrier(static_cast<const CLineUnit&>(unit), static_cast<const CLineUnit&>(prev));
    return unit.IsOverlap(prev);
}

// The ends of `unit` once `prev`, the unit before it, overlapping it, is
// merged into it: it starts at whichever start comes first along the common
// carrier and ends at whichever end comes last, so a unit that contains the
// other loses nothing.
std::pair<Point3D, Point3D> MergedEnds(const CUnit& prev, const CUnit& unit) {
    return {unit.IsPointOnUnit(prev.StartPoint.z, prev.StartPoint.x, 0) ? unit.StartPoint : prev.StartPoint,
            prev.IsPointOnUnit(unit.EndPoint.z, unit.EndPoint.x, 0) ? prev.EndPoint : unit.EndPoint};
}

// Merges `prev` into `unit`, which then covers both and holds the host
// objects of both.
void MergeInto(const CUnit& prev, CUnit& unit) {
    const auto [start, end] = MergedEnds(prev, unit);
    unit.SetStartPoint(start.z, start.x);
    unit.SetEndPoint(end.z, end.x);
    prev.CopyObjectsTo(unit);
}

}  // namespace

void Contour::MergeOverlappingUnits() {
    SimulationUnitList* simulation = GetSimulationUnitList();
    const bool tellSimulation = simulation && simulation->DefersHostDeletions();
    std::vector<char> marked(units_.size(), 0);
    for (std::size_t i = 1; i < units_.size(); ++i) {
        CUnit& prev = *units_[i - 1];
        CUnit& unit = *units_[i];
        if (!Overlaps(unit, prev)) continue;
        MergeInto(prev, unit);
        marked[i - 1] = 1;
        if (tellSimulation) simulation->AddChangedUnit(&unit);
    }
    std::size_t k = 0;
    std::erase_if(units_, [&](const UnitPtr& unit) {
        if (!marked[k++]) return false;
        if (tellSimulation) simulation->RemoveChangedUnit(unit.get());
        return true;
    });
}

// ---------------------------------------------------------------- simplified copies

namespace {

// A complex unit counts as its number of sub-units.
int ExpandedUnitCount(const CUnit& unit) {
    return unit.Kind == kUnitComplex ? static_cast<const CComplexUnit&>(unit).SubUnitCount() : 1;
}

// Clones of a complex unit's sub-units.
void AddSubUnits(std::vector<UnitPtr>& units, const CUnit& unit) {
    const auto& complex = static_cast<const CComplexUnit&>(unit);
    for (int i = 0; i < complex.SubUnitCount(); ++i)
        if (UnitPtr copy = complex.SubUnit(i)->Clone()) units.push_back(std::move(copy));
}

// Calls visit(bridge) for each of a gap's bridges that has length.
template <class Visit>
void ForEachBridgeWithLength(const CUnit& gap, Visit&& visit) {
    for (int b = 0; b < 2; ++b)
        if (const CUnit* bridge = gap.GetBridge(b); bridge && !bridge->IsZeroLength()) visit(*bridge);
}

// Clones of a gap's bridges that have length.
void AddBridges(std::vector<UnitPtr>& units, const CUnit& gap) {
    ForEachBridgeWithLength(gap, [&units](const CUnit& bridge) {
        if (UnitPtr copy = bridge.Clone()) units.push_back(std::move(copy));
    });
}

// The units GetSimpleContour copies, in its order: each unit with length, or
// in its place a gap's bridges and a complex unit's pieces that have length,
// the pieces' copies to be marked as taken from a complex unit.
template <class Visit>
void ForEachSimpleUnit(const std::vector<UnitPtr>& units, Visit&& visit) {
    for (const UnitPtr& unit : units) {
        if (!unit || unit->IsZeroLength()) continue;
        if (unit->Kind == kUnitGap) {
            ForEachBridgeWithLength(*unit, [&visit](const CUnit& bridge) { visit(bridge, false); });
        } else if (unit->Kind == kUnitComplex) {
            const auto& complex = static_cast<const CComplexUnit&>(*unit);
            for (int i = 0; i < complex.SubUnitCount(); ++i)
                if (const CUnit* sub = complex.SubUnit(i); sub && !sub->IsZeroLength()) visit(*sub, true);
        } else {
            visit(*unit, false);
        }
    }
}

// The copy GetSimpleContour makes of a unit; null when the unit makes none.
UnitPtr SimpleCopy(const CUnit& unit, bool fromComplex) {
    UnitPtr copy = unit.Clone();
    if (copy && fromComplex) copy->FromComplex = true;
    return copy;
}

// MergeOverlappingUnits run over the copies GetSimpleContour makes as they
// come, without copying the lines the merge drops. Whether two lines merge,
// and where the merged one ends, depends on their ends alone: a line that
// merges into the next is followed by the ends the merge gives it, and of a
// run of lines merging one into the next only the last, which the merge
// keeps, is copied. It takes the run's ends and, after its own host objects,
// those the earlier ones handed on. Other units are copied and merged as
// they come.
class MergingCopies {
public:
    void Add(const CUnit& unit, bool fromComplex) {
        if (unit.Kind == kUnitLine) {
            // A line never merges with a unit of another kind.
            if (!pending_ || !MergeLine(unit, fromComplex)) {
                Flush();
                Hold(unit, fromComplex);
            }
            return;
        }
        Flush();
        UnitPtr copy = SimpleCopy(unit, fromComplex);
        if (!copy) return;
        if (!units_.empty() && Overlaps(*copy, *units_.back())) {
            MergeInto(*units_.back(), *copy);
            units_.pop_back();
        }
        units_.push_back(std::move(copy));
    }

    std::unique_ptr<Contour> Finish() {
        Flush();
        return SizedOrNull(units_);
    }

private:
    void Hold(const CUnit& line, bool fromComplex) {
        pending_ = &line;
        fromComplex_ = fromComplex;
        merged_ = false;
        ends_.StartPoint = line.StartPoint;
        ends_.EndPoint = line.EndPoint;
    }

    // Merges the held line into `line` when they overlap.
    bool MergeLine(const CUnit& line, bool fromComplex) {
        const auto& next = static_cast<const CLineUnit&>(line);
        if (!TouchOnOneCarrier(next, ends_)) return false;
        const auto [start, end] = MergedEnds(ends_, next);
        ends_.SetStartPoint(start.z, start.x);
        ends_.SetEndPoint(end.z, end.x);
        // The held line's own objects go before those it was handed.
        if (pending_->HostObjectCount() > 0) {
            std::vector<HostObjectPtr> handed;
            for (int i = 0; i < pending_->HostObjectCount(); ++i) handed.push_back(pending_->HostObjects[i]);
            handed.insert(handed.end(), handedOn_.begin(), handedOn_.end());
            handedOn_ = std::move(handed);
        }
        pending_ = &line;
        fromComplex_ = fromComplex;
        merged_ = true;
        return true;
    }

    void Flush() {
        if (!pending_) return;
        UnitPtr copy = SimpleCopy(*pending_, fromComplex_);
        if (merged_) {
            copy->SetStartPoint(ends_.StartPoint.z, ends_.StartPoint.x);
            copy->SetEndPoint(ends_.EndPoint.z, ends_.EndPoint.x);
            for (const HostObjectPtr& object : handedOn_) copy->AddObject(object);
        }
        units_.push_back(std::move(copy));
        pending_ = nullptr;
        handedOn_.clear();
    }

    std::vector<UnitPtr> units_;
    // The line held back, not copied yet, with the ends the merges have given
    // it (in ends_) and the objects earlier lines handed on to it.
    const CUnit* pending_ = nullptr;
    bool fromComplex_ = false;
    bool merged_ = false;
    CLineUnit ends_{0.0, 0.0, 0.0, 0.0};
    std::vector<HostObjectPtr> handedOn_;
};

}  // namespace

std::unique_ptr<Contour> Contour::GetSimpleContour() const {
    std::vector<UnitPtr> units;
    ForEachSimpleUnit(units_, [&units](const CUnit& unit, bool fromComplex) {
        if (UnitPtr copy = SimpleCopy(unit, fromComplex)) units.push_back(std::move(copy));
    });
    return SizedOrNull(units);
}

std::unique_ptr<Contour> Contour::GetSimpleMergedContour() const {
    // A simulation told of each merged and dropped unit is told of the copies.
    if (const SimulationUnitList* simulation = GetSimulationUnitList();
        simulation && simulation->DefersHostDeletions()) {
        std::unique_ptr<Contour> simple = GetSimpleContour();
        if (simple) simple->MergeOverlappingUnits();
        return simple;
    }
    MergingCopies copies;
    ForEachSimpleUnit(units_, [&copies](const CUnit& unit, bool fromComplex) { copies.Add(unit, fromComplex); });
    return copies.Finish();
}

std::unique_ptr<Contour> Contour::ExpandGaps() const {
    std::vector<UnitPtr> units;
    for (const UnitPtr& unit : units_) {
        if (unit->Kind == kUnitGap)
            AddBridges(units, *unit);
        else
            units.push_back(unit->Clone());
    }
    return SizedOrNull(units);
}

std::unique_ptr<Contour> Contour::ExpandComplex() const {
    int expanded = 0;
    for (const UnitPtr& unit : units_) expanded += ExpandedUnitCount(*unit);
    if (expanded == Count()) return nullptr;
    std::vector<UnitPtr> units;
    for (const UnitPtr& unit : units_) {
        if (unit->Kind == kUnitGap) continue;
        if (unit->Kind == kUnitComplex)
            AddSubUnits(units, *unit);
        else
            units.push_back(unit->Clone());
    }
    return SizedOrNull(units);
}

}  // namespace zarvento
