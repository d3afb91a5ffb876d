// The clearance check of tool paths: outlines indexed in a grid, the nose
// circle's centre path of every move measured against them exactly.
#include "operations/path_clearance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "catalogs/param_tool.h"
#include "geometry/arc_unit.h"
#include "geometry/complex_unit.h"
#include "geometry/contour.h"
#include "geometry/number_format.h"
#include "geometry/primitives.h"
#include "nc/cadre_s_f.h"
#include "operations/swept_stock.h"
#include "operations/tap_die_clearance.h"
#include "operations/thread_clearance.h"
#include "operations/tool_sweep.h"
#include "operations/turn.h"
#include "operations/turn_mnogo_prohod.h"
#include "plan/spid.h"
#include "platform/core/numbers.h"
#include "platform/core/process_state.h"
#include "platform/documents/settings_record.h"

namespace zarvento {

Curve2D PieceOf(const CUnit& unit, double dz, double dx) {
    const Point2D a{unit.StartPoint.z + dz, unit.StartPoint.x + dx};
    const Point2D b{unit.EndPoint.z + dz, unit.EndPoint.x + dx};
    if (unit.Kind != kUnitArc) return Curve2D::Line(a, b);
    const auto& arc = static_cast<const CArcUnit&>(unit);
    // Polar angles run from +Z towards +X, and DirVector 1 travels clockwise.
    Curve2D c = Curve2D::Arc({arc.CentrePoint.z + dz, arc.CentrePoint.x + dx}, arc.Radius, arc.GetStartPolarAngle(),
                             -arc.DirVector * arc.GetSweep());
    c.a = a;
    c.b = b;
    return c;
}

namespace {

// An arc cut where it turns in y (at its top and bottom), so that every
// piece crosses a horizontal line at most once.
void AddMonotonePieces(const Curve2D& c, std::vector<Curve2D>& out) {
    if (!c.arc || c.sweep == 0.0) {
        out.push_back(c);
        return;
    }
    std::vector<double> cuts;
    for (double turn : {0.5 * PI, 1.5 * PI}) {
        const double along = c.sweep > 0 ? NormalizeAngle(turn - c.a0) : NormalizeAngle(c.a0 - turn);
        const double t = along / std::abs(c.sweep);
        if (t > 1e-12 && t < 1.0 - 1e-12) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
    double t0 = 0.0;
    Point2D p0 = c.a;
    for (double t : cuts) {
        const Point2D p = c.At(t);
        out.push_back(c.Sub(t0, t, p0, p));
        t0 = t;
        p0 = p;
    }
    out.push_back(c.Sub(t0, 1.0, p0, c.b));
}

// Where a piece that runs monotonically in y crosses the height y (which lies
// between its ends).
double CrossingAt(const Curve2D& c, double y) {
    if (!c.arc) return c.a.x + (y - c.a.y) * (c.b.x - c.a.x) / (c.b.y - c.a.y);
    const double dy = y - c.c.y;
    const double w = std::sqrt(std::max(0.0, c.r * c.r - dy * dy));
    const Point2D mid = c.At(0.5);
    return mid.x >= c.c.x ? c.c.x + w : c.c.x - w;
}

// The piece's box; a line's worked out here, as Curve2D::Box does it, since
// the queries ask for one every time (inline, for the same reason).
inline Box2D BoxOf(const Curve2D& c) {
    if (c.arc) return c.Box();
    return {std::min(c.a.x, c.b.x), std::min(c.a.y, c.b.y), std::max(c.a.x, c.b.x), std::max(c.a.y, c.b.y)};
}

Box2D Grown(Box2D box, double by) {
    box.xmin -= by;
    box.ymin -= by;
    box.xmax += by;
    box.ymax += by;
    return box;
}

// The side of the index's cells as a share of the side that gives each
// piece one cell of the outline's box.
constexpr double kCellOfShare = 0.6;

// The most cells searched for the outline near a route's end before its
// depth is measured.
constexpr long kEndCells = 64;

// Ends closer than this continue one another.
constexpr double kJoin = 1e-6;

// More than where a stretch of a line ends can stray off the line's box by
// rounding.
constexpr double kStretchSlack = 1e-6;

// How much farther than the clearance a short piece kept clear is measured:
// the pieces after it that stay within that much of its end keep clear
// without a search of the outline (a path that follows the part at an
// allowance measures once every few moves). A piece longer than this is
// measured no farther: its search would cost more than the few pieces after
// it could be spared.
constexpr double kFollowReach = 0.2;
// A distance this much over the clearance is over it whatever the rounding
// of the measures.
constexpr double kFollowSlack = 1e-6;

// One outline followed along the path: the in-or-out state of the end of the
// last piece measured against it, which the next piece inherits when it
// starts there and kept clear of the outline.
struct Follower {
    explicit Follower(const ClearanceOutline* o) : outline(o) {}

    const ClearanceOutline* outline = nullptr;
    Point2D end;
    bool known = false;
    bool inside = false;
    // The end of the last piece measured clear and how far off the outline
    // all of it lay at least: a point within s of that end lies at least
    // `clearBy` - s off. Negative: none.
    Point2D measuredEnd;
    double clearBy = -1.0;

    // Whether the piece keeps farther than `clear` off the outline, told by
    // the last measure where the piece stays near enough its end, else by
    // measuring it (a short one a little farther, for the pieces after it).
    // False where the outline comes within `clear` of the piece or about as
    // near: the caller measures it then as it is asked.
    bool KeepsClear(const Curve2D& piece, double clear) {
        const double room = clear + kFollowSlack;
        const double length = piece.Length();
        // Every point of the piece lies within its start's distance and its
        // length of the measured end.
        if (clearBy > room && clearBy - (Dist(measuredEnd, piece.a) + length) >= room) return true;
        clearBy = -1.0;
        const double d = outline->Distance(piece, length < kFollowReach ? clear + kFollowReach : clear);
        if (d < room) return false;
        clearBy = d;
        measuredEnd = piece.b;
        return true;
    }

    // How far a nose circle of `limit` about the piece reaches past the
    // outline's surface; nothing when it keeps clear.
    std::optional<double> Reach(const Curve2D& piece, double limit, double tolerance) {
        const double clear = limit - tolerance;
        if (clear > 0.0) {
            const double d = KeepsClear(piece, clear) ? clear : outline->Distance(piece, clear);
            if (d < clear) {
                known = false;
                return std::max(limit - d, outline->Depth(piece, limit));
            }
            // Clear of the surface, the whole piece lies on one side of it.
            if (!known || Dist(end, piece.a) > kJoin) inside = outline->InsideOff(piece.a, clear);
            known = true;
            end = piece.b;
        } else {
            // A point tool runs along the surface itself: the piece enters the
            // outline where a point of it lies inside, farther from the
            // surface than the tolerance.
            known = false;
            clearBy = -1.0;
            const int n = std::clamp(static_cast<int>(piece.Length() / 0.01), 8, 10000);
            for (int k = 0; k <= n; ++k) {
                const Point2D p = piece.At(static_cast<double>(k) / n);
                if (const double d = outline->Distance(Curve2D::Line(p, p), tolerance);
                    d >= tolerance && outline->InsideOff(p, d))
                    return outline->Depth(piece, limit);
            }
            return std::nullopt;
        }
        if (!inside) return std::nullopt;
        return outline->Depth(piece, limit);
    }
};

PathTamper& Tamper() {
    static PathTamper tamper = nullptr;
    return tamper;
}

ZARVENTO_STATE_RESET { Tamper() = nullptr; }

// Whether an outline takes the unit as a piece: a line or an arc of some length.
bool TakenAsPiece(const CUnit& unit) {
    return (unit.Kind == kUnitLine || unit.Kind == kUnitArc) && !unit.IsZeroLength();
}

// Calls `visit` with the unit, or with each unit of its chain where it is a
// complex one (a face of the part made of lines and arcs, a torus or a
// B-spline surface, is one unit of the section, its outline its chain's);
// stops, returning false, where `visit` does.
template <class Visit>
bool VisitSimpleUnits(const CUnit& unit, Visit& visit) {
    if (unit.Kind != kUnitComplex) return visit(unit);
    const auto& chain = static_cast<const CComplexUnit&>(unit);
    for (int k = 0; k < chain.SubUnitCount(); ++k)
        if (const CUnit* sub = chain.SubUnit(k); sub && !VisitSimpleUnits(*sub, visit)) return false;
    return true;
}

// The same over every unit of the outline, in order.
template <class Visit>
bool ForEachSimpleUnit(const Contour& outline, Visit&& visit) {
    for (int i = 0; i < outline.Count(); ++i)
        if (!VisitSimpleUnits(*outline.GetUnit(i), visit)) return false;
    return true;
}

}  // namespace

void AppendPieces(const CUnit& unit, double dz, double dx, std::vector<Curve2D>& out) {
    const auto append = [&](const CUnit& simple) {
        if (TakenAsPiece(simple)) out.push_back(PieceOf(simple, dz, dx));
        return true;
    };
    VisitSimpleUnits(unit, append);
}

// ---------------------------------------------------------------- the outline index

std::vector<Curve2D> ClearanceOutline::UnitsOf(const Contour& outline) {
    std::vector<Curve2D> units;
    units.reserve(static_cast<std::size_t>(std::max(0, outline.Count())));
    for (int i = 0; i < outline.Count(); ++i) AppendPieces(*outline.GetUnit(i), 0.0, 0.0, units);
    return units;
}

ClearanceOutline::ClearanceOutline(const Contour& outline) : ClearanceOutline(UnitsOf(outline)) {}

ClearanceOutline::ClearanceOutline(const std::vector<Curve2D>& units) : ClearanceOutline(MonotonePieces(units)) {}

ClearanceOutline::ClearanceOutline(std::vector<Curve2D>&& units) : ClearanceOutline(MonotonePieces(std::move(units))) {}

ClearanceOutline::Monotone ClearanceOutline::MonotonePieces(const std::vector<Curve2D>& units) {
    Monotone monotone;
    if (units.empty()) return monotone;
    monotone.closed = Dist(units.back().b, units.front().a) <= kJoin;
    monotone.pieces.reserve(units.size());
    for (const Curve2D& c : units) AddMonotonePieces(c, monotone.pieces);
    return monotone;
}

ClearanceOutline::Monotone ClearanceOutline::MonotonePieces(std::vector<Curve2D>&& units) {
    // A line runs monotonically in y as it is (AddMonotonePieces keeps it whole).
    const bool linesOnly =
        std::none_of(units.begin(), units.end(), [](const Curve2D& c) { return c.arc && c.sweep != 0.0; });
    if (!linesOnly || units.empty()) {
        Monotone monotone = MonotonePieces(static_cast<const std::vector<Curve2D>&>(units));
        std::vector<Curve2D>().swap(units);
        return monotone;
    }
    Monotone monotone;
    monotone.closed = Dist(units.back().b, units.front().a) <= kJoin;
    monotone.pieces = std::move(units);
    return monotone;
}

ClearanceOutline::ClearanceOutline(Monotone monotone) : pieces_(std::move(monotone.pieces)), closed_(monotone.closed) {
    if (pieces_.empty()) return;
    boxes_.reserve(pieces_.size());
    for (const Curve2D& c : pieces_) boxes_.push_back(BoxOf(c));
    bounds_ = boxes_.front();
    for (const Box2D& b : boxes_) bounds_.Add(b);
    // The box shared out a piece a cell, then the cells cut finer: the cost
    // of a query follows the pieces near it, and an outline runs through few
    // of its box's cells, each holding many pieces. Long pieces are measured
    // in stretches of the plain share.
    const double width = bounds_.xmax - bounds_.xmin, height = bounds_.ymax - bounds_.ymin;
    const double n = static_cast<double>(pieces_.size());
    const double share = std::max({std::sqrt(width * height / n), std::max(width, height) / (4.0 * n), 1e-6});
    stretch_ = 8.0 * share;
    cell_ = kCellOfShare * share;
    columns_ = static_cast<int>(width / cell_) + 1;
    rows_ = static_cast<int>(height / cell_) + 1;

    // Each piece's span of cells, worked out once for both passes below.
    struct Span {
        int firstRow, lastRow, firstColumn, lastColumn;
    };
    std::vector<Span> spans;
    spans.reserve(boxes_.size());
    for (const Box2D& b : boxes_) spans.push_back({Row(b.ymin), Row(b.ymax), Column(b.xmin), Column(b.xmax)});
    // The cells of a piece's span, each named by its place in the index.
    const auto forCells = [this](const Span& span, auto&& visit) {
        for (int row = span.firstRow; row <= span.lastRow; ++row) {
            const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
            for (int column = span.firstColumn; column <= span.lastColumn; ++column)
                visit(base + static_cast<std::size_t>(column));
        }
    };
    // A counting sort of the pieces by cell: each cell's count, summed up to
    // where the cell ends; the pieces then put in from the last, each into
    // the place before its cells' ends, leave every cell's pieces in their
    // order and the sums at where the cells start (the last, after all
    // cells, at where they all end).
    std::vector<int> starts(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_) + 1, 0);
    for (const Span& span : spans) forCells(span, [&starts](std::size_t cell) { ++starts[cell]; });
    for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
    cellItems_.resize(static_cast<std::size_t>(starts.back()));
    for (std::size_t i = spans.size(); i-- > 0;)
        forCells(spans[i],
                 [&](std::size_t cell) { cellItems_[static_cast<std::size_t>(--starts[cell])] = static_cast<int>(i); });
    cellStart_ = std::move(starts);
    seen_.assign(pieces_.size(), 0);
}

// The pieces of a row's cells from `first` to `last`, each once a search:
// the cells lie side by side in the index, so their pieces, cell after cell,
// are one run of it. False once a visit answers false.
template <class Visit>
bool ClearanceOutline::VisitRow(int row, int first, int last, Visit& visit) const {
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    const int end = cellStart_[base + static_cast<std::size_t>(last) + 1];
    for (int k = cellStart_[base + static_cast<std::size_t>(first)]; k < end; ++k) {
        const int item = cellItems_[static_cast<std::size_t>(k)];
        if (seen_[static_cast<std::size_t>(item)] == visit_) continue;
        seen_[static_cast<std::size_t>(item)] = visit_;
        if constexpr (std::is_same_v<decltype(visit(item)), bool>) {
            if (!visit(item)) return false;
        } else {
            visit(item);
        }
    }
    return true;
}

// A visit that answers a bool ends the search when it answers false.
template <class Visit>
void ClearanceOutline::ForCellsOf(const Box2D& box, Visit&& visit) const {
    if (pieces_.empty() || !box.Overlaps(bounds_, 0.0)) return;
    BeginVisit();
    const int firstRow = Row(box.ymin), lastRow = Row(box.ymax);
    const int firstColumn = Column(box.xmin), lastColumn = Column(box.xmax);
    for (int row = firstRow; row <= lastRow; ++row)
        if (!VisitRow(row, firstColumn, lastColumn, visit)) return;
}

// The cells of `reach` as ForCellsOf visits them, in rings about those of
// `core` (a box within it), nearest first. Before each ring after the first,
// `done` is told how near the core a piece not visited yet may still lie;
// true ends the search, as does a visit that answers false.
template <class Visit, class Done>
void ClearanceOutline::ForCellsOutward(const Box2D& core, const Box2D& reach, Visit&& visit, Done&& done) const {
    if (pieces_.empty() || !reach.Overlaps(bounds_, 0.0)) return;
    BeginVisit();
    const int firstRow = Row(reach.ymin), lastRow = Row(reach.ymax);
    const int firstColumn = Column(reach.xmin), lastColumn = Column(reach.xmax);
    const int coreTop = std::clamp(Row(core.ymin), firstRow, lastRow);
    const int coreBottom = std::clamp(Row(core.ymax), firstRow, lastRow);
    const int coreLeft = std::clamp(Column(core.xmin), firstColumn, lastColumn);
    const int coreRight = std::clamp(Column(core.xmax), firstColumn, lastColumn);
    // Each ring reaches a cell further out, until one lies wholly outside `reach`.
    for (int ring = 0;; ++ring) {
        const int top = coreTop - ring, bottom = coreBottom + ring, left = coreLeft - ring, right = coreRight + ring;
        if (ring > 0) {
            if (top < firstRow && bottom > lastRow && left < firstColumn && right > lastColumn) return;
            // A piece not visited has no cell within ring - 1 of the core's:
            // it lies that many cells off the core, less one for the rounding
            // of the cells' edges.
            if (done(static_cast<double>(ring - 2) * cell_)) return;
        }
        for (int row = std::max(top, firstRow); row <= std::min(bottom, lastRow); ++row) {
            if (ring == 0 || row == top || row == bottom) {
                if (!VisitRow(row, std::max(left, firstColumn), std::min(right, lastColumn), visit)) return;
            } else {
                if (left >= firstColumn && !VisitRow(row, left, left, visit)) return;
                if (right <= lastColumn && !VisitRow(row, right, right, visit)) return;
            }
        }
    }
}

bool ClearanceOutline::ComesNearer(Point2D p, double distance, int* hint) const {
    // No distance comes below none (nor below a NaN).
    if (!(distance > 0.0)) return false;
    if (!(distance < 1e12)) return Distance(Curve2D::Line(p, p), distance, distance) < distance;
    // Until a piece comes nearer than `distance`, the search's least distance
    // stays `distance` itself: which pieces it measures, and whether one comes
    // nearer, do not depend on the order they are visited in. (A piece that
    // does has its box in the cells searched.)
    const Box2D box{p.x, p.y, p.x, p.y};
    const auto nearer = [&](int item) {
        if (!boxes_[static_cast<std::size_t>(item)].Overlaps(box, distance)) return false;
        // The curve distance of the point to the piece, as Distance measures
        // it, is the least of values among which is the piece's Distance(p)
        // itself (or 0 where they cross): below `distance` whenever that is,
        // so that alone is asked.
        return pieces_[static_cast<std::size_t>(item)].Distance(p) < distance;
    };
    if (hint && *hint >= 0 && static_cast<std::size_t>(*hint) < pieces_.size() && nearer(*hint)) return true;
    int found = -1;
    ForCellsOutward(
        box, Grown(box, distance),
        [&](int item) {
            if (!nearer(item)) return true;
            found = item;
            return false;
        },
        [&](double farOff) { return farOff >= distance; });
    if (found < 0) return false;
    if (hint) *hint = found;
    return true;
}

double ClearanceOutline::NearestDistance(Point2D p, double within) const {
    const Curve2D point = Curve2D::Line(p, p);
    // No distance comes below none (nor below a NaN), and a search without
    // bound goes over the whole outline anyway.
    if (!(within > 0.0) || !(within < 1e12)) return Distance(point, within);
    // What PieceDistance measures of a point, the pieces taken nearest
    // first: a piece whose box keeps farther than `best`, or whose distance
    // from the point does, is passed over, and the least of the others'
    // curve distances is the answer, whatever order they come in.
    double best = within;
    const Box2D box{p.x, p.y, p.x, p.y};
    ForCellsOutward(
        box, Grown(box, within),
        [&](int item) {
            const auto k = static_cast<std::size_t>(item);
            if (!boxes_[k].Overlaps(box, best) || pieces_[k].Distance(p) >= best) return;
            best = std::min(best, CurveDistance(point, pieces_[k]));
        },
        [&](double farOff) { return farOff >= best; });
    return best;
}

double ClearanceOutline::Distance(const Curve2D& piece, double within, double enough) const {
    // A long piece is measured a stretch at a time: the cells searched are
    // those along it, not its whole box.
    const double length = piece.Length();
    if (pieces_.empty() || !(length > 2.0 * stretch_)) return PieceDistance(piece, within, enough);
    // A line whose box keeps farther than `within` from the outline's, with
    // room to spare for the rounding of where its stretches end, has every
    // stretch's search find nothing. (An arc's stretches lie on its circle,
    // which its ends as given may stray from.)
    if (!piece.arc && within < 1e12 && !Grown(BoxOf(piece), within + kStretchSlack).Overlaps(bounds_, 0.0))
        return within;
    const int n = std::clamp(static_cast<int>(std::ceil(length / stretch_)), 2, 1 << 20);
    double best = within;
    Point2D from = piece.a;
    for (int k = 0; k < n && best > 0.0 && !(best < enough); ++k) {
        const Point2D to = k + 1 == n ? piece.b : piece.At(static_cast<double>(k + 1) / n);
        best = std::min(
            best, PieceDistance(piece.Sub(static_cast<double>(k) / n, static_cast<double>(k + 1) / n, from, to), best,
                                enough));
        from = to;
    }
    return best;
}

bool ClearanceOutline::BoxesNear(const Box2D& box, double slack, long cells, std::size_t most,
                                 std::vector<Box2D>& out) const {
    out.clear();
    const Box2D reach = Grown(box, slack);
    if (pieces_.empty() || !reach.Overlaps(bounds_, 0.0)) return true;
    const long searched = static_cast<long>(Row(reach.ymax) - Row(reach.ymin) + 1) *
                          static_cast<long>(Column(reach.xmax) - Column(reach.xmin) + 1);
    if (searched > static_cast<long>(static_cast<double>(cells) / (kCellOfShare * kCellOfShare))) return false;
    bool complete = true;
    ForCellsOf(reach, [&](int item) {
        const Box2D& b = boxes_[static_cast<std::size_t>(item)];
        if (!b.Overlaps(box, slack)) return true;
        if (out.size() == most) return complete = false;
        out.push_back(b);
        return true;
    });
    return complete;
}

double ClearanceOutline::PieceDistance(const Curve2D& piece, double within, double enough) const {
    double best = within;
    const Box2D box = BoxOf(piece);
    // Any piece of the outline will do for a search without bound.
    const Box2D reach = within < 1e12 ? Grown(box, within) : Grown(bounds_, 1.0);
    if (pieces_.empty() || !reach.Overlaps(bounds_, 0.0)) return best;
    // The piece lies within `spread` of its box's centre: a unit farther than
    // best + spread from that point cannot come nearer than best, which
    // spares the exact measure for most units of a dense outline. Worked out
    // when a unit's box first comes near enough.
    Point2D centre;
    double spread = -1.0;
    // The cells of the reach row by row, as ForCellsOf visits them. A unit
    // whose box keeps farther than `best` from the piece's is passed over
    // before it is marked: `best` only falls, so it keeps so in every other
    // cell it lies in, and the units measured, in their order, are those a
    // visit that marks every unit first would measure. Stopping at the first
    // distance below `enough` answers as the whole search would.
    BeginVisit();
    double farX = box.xmax + best, farY = box.ymax + best;
    const int firstRow = Row(reach.ymin), lastRow = Row(reach.ymax);
    const int firstColumn = Column(reach.xmin), lastColumn = Column(reach.xmax);
    // Held in locals: the marks written below would otherwise have the
    // vectors' data read again for every unit.
    const int* const items = cellItems_.data();
    const Box2D* const boxes = boxes_.data();
    unsigned* const seen = seen_.data();
    const unsigned visit = visit_;
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
        const int end = cellStart_[base + static_cast<std::size_t>(lastColumn) + 1];
        for (int k = cellStart_[base + static_cast<std::size_t>(firstColumn)]; k < end; ++k) {
            const auto item = static_cast<std::size_t>(items[static_cast<std::size_t>(k)]);
            // Box2D::Overlaps(box, best), the piece's side of it grown once a
            // `best`; asked first whether the unit starts past the piece's
            // top, where most units of the cells searched turn out to lie.
            const Box2D& b = boxes[item];
            if (!(b.ymin <= farY && box.xmin <= b.xmax + best && b.xmin <= farX && box.ymin <= b.ymax + best) ||
                seen[item] == visit)
                continue;
            seen[item] = visit;
            if (spread < 0.0) {
                centre = {0.5 * (box.xmin + box.xmax), 0.5 * (box.ymin + box.ymax)};
                // (A bound, so a square root a little over the exact half diagonal does.)
                const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
                spread = 0.5 * std::sqrt(w * w + h * h) * (1.0 + 1e-12);
            }
            const Curve2D& unit = pieces_[item];
            if (unit.Distance(centre) - spread >= best) continue;
            best = std::min(best, CurveDistance(piece, unit));
            if (best < enough) return best;
            farX = box.xmax + best;
            farY = box.ymax + best;
        }
    }
    return best;
}

double ClearanceOutline::PointDistance(Point2D p) const {
    // Rings of growing reach: a point deep inside costs a few searches, not
    // the whole outline.
    const double whole = std::max(bounds_.xmax - bounds_.xmin, bounds_.ymax - bounds_.ymin) + bounds_.Distance(p);
    for (double within = cell_;; within *= 2.0) {
        double best = within;
        ForCellsOf(Grown({p.x, p.y, p.x, p.y}, within),
                   [&](int item) { best = std::min(best, pieces_[static_cast<std::size_t>(item)].Distance(p)); });
        if (best < within || within > whole) return best;
    }
}

double ClearanceOutline::Depth(const Curve2D& piece, double r) const {
    if (pieces_.empty()) return -r;
    // A line from a point to itself is one sample: the others are the same point.
    const bool point = !piece.arc && piece.a.x == piece.b.x && piece.a.y == piece.b.y;
    const int n = point ? 0 : std::clamp(static_cast<int>(piece.Length() / 0.01), 16, 4000);
    double deepest = -1e300;
    for (int k = 0; k <= n; ++k) {
        const Point2D p = n == 0 ? piece.a : piece.At(static_cast<double>(k) / n);
        const double d = PointDistance(p);
        deepest = std::max(deepest, InsideOff(p, d) ? r + d : r - d);
    }
    return deepest;
}

bool ClearanceOutline::Inside(Point2D p) const {
    if (!closed_ || pieces_.empty() || p.y < bounds_.ymin || p.y > bounds_.ymax || p.x < bounds_.xmin) return false;
    // Crossings of the ray from p towards -x, each piece counted on its
    // half-open span in y so that a shared end counts once.
    bool inside = false;
    ForCellsOf({bounds_.xmin, p.y, p.x, p.y}, [&](int item) {
        const Curve2D& c = pieces_[static_cast<std::size_t>(item)];
        if ((c.a.y > p.y) == (c.b.y > p.y)) return;
        if (CrossingAt(c, p.y) < p.x) inside = !inside;
    });
    return inside;
}

bool ClearanceOutline::InsideOff(Point2D p, double clearance) const {
    return Inside({p.x, p.y + kSideProbeShare * clearance});
}

double ClearanceOutline::InsideDepth(const Curve2D& piece, const std::function<double(Point2D)>& beyondPlanned) const {
    if (!closed_ || pieces_.empty() || !piece.Box().Overlaps(bounds_, 0.0)) return 0.0;
    // Between two crossings of the outline the piece lies on one side of it.
    std::vector<double> cuts{0.0, 1.0};
    std::vector<CurveHit> hits;
    ForCellsOf(Grown(piece.Box(), kJoin), [&](int item) {
        hits.clear();
        IntersectCurves(piece, pieces_[static_cast<std::size_t>(item)], 1e-12, hits);
        for (const CurveHit& h : hits) cuts.push_back(std::clamp(h.t1, 0.0, 1.0));
    });
    std::sort(cuts.begin(), cuts.end());
    const double length = piece.Length();
    double deepest = 0.0;
    for (std::size_t k = 1; k < cuts.size(); ++k) {
        const double t0 = cuts[k - 1], t1 = cuts[k];
        if ((t1 - t0) * length <= 1e-9) continue;
        // A piece running on along a diameter of the outline (a pass leaving
        // the face along the journal it turned) lies on its line.
        const Point2D middle = piece.At(0.5 * (t0 + t1));
        // A piece lying along the outline (an edge going up the face it
        // stands on) crosses it nowhere where it leaves it: its middle on
        // the outline tells no side, and each point tells its own.
        const double off = PointDistance(middle);
        const bool along = off <= kJoin;
        if (!along && !InsideOff(middle, off)) continue;
        const int n = std::clamp(static_cast<int>((t1 - t0) * length / 0.01), 2, 4000);
        for (int i = 0; i <= n; ++i) {
            const Point2D p = piece.At(t0 + (t1 - t0) * i / n);
            const double depth = PointDistance(p);
            if (along && depth > kJoin && !InsideOff(p, depth)) continue;
            deepest = std::max(deepest, beyondPlanned && depth > deepest ? std::min(depth, beyondPlanned(p)) : depth);
        }
    }
    return deepest;
}

namespace {

bool SameCurve(const Curve2D& p, const Curve2D& q) {
    return p.arc == q.arc && p.a.x == q.a.x && p.a.y == q.a.y && p.b.x == q.b.x && p.b.y == q.b.y &&
           (!p.arc || (p.c.x == q.c.x && p.c.y == q.c.y && p.r == q.r && p.a0 == q.a0 && p.sweep == q.sweep));
}

// What a unit's piece is made of: its kind, ends, and an arc's centre,
// radius and sense. Pieces of units whose keys agree bit for bit are the
// same to the last bit, so a contour met again is known without working out
// its arcs' angles.
struct UnitKey {
    double start[2];
    double end[2];
    double centre[2];
    double radius;
    std::int32_t kind;
    std::int32_t dir;
};
static_assert(sizeof(UnitKey) == 8 * sizeof(double), "a unit's key has no padding");

// The key of one unit UnitsOf takes.
UnitKey KeyOf(const CUnit& unit) {
    UnitKey key{};
    key.start[0] = unit.StartPoint.z;
    key.start[1] = unit.StartPoint.x;
    key.end[0] = unit.EndPoint.z;
    key.end[1] = unit.EndPoint.x;
    key.kind = static_cast<std::int32_t>(unit.Kind);
    if (unit.Kind == kUnitArc) {
        const auto& arc = static_cast<const CArcUnit&>(unit);
        key.centre[0] = arc.CentrePoint.z;
        key.centre[1] = arc.CentrePoint.x;
        key.radius = arc.Radius;
        key.dir = arc.DirVector;
    }
    return key;
}

// The keys of the units UnitsOf takes, in the same order.
std::vector<UnitKey> KeysOf(const Contour& outline) {
    std::vector<UnitKey> keys;
    keys.reserve(static_cast<std::size_t>(std::max(0, outline.Count())));
    ForEachSimpleUnit(outline, [&keys](const CUnit& unit) {
        if (TakenAsPiece(unit)) keys.push_back(KeyOf(unit));
        return true;
    });
    return keys;
}

// Whether two values are the same bit for bit.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Whether the unit's key would be this one, field by field.
bool HasKey(const CUnit& unit, const UnitKey& key) {
    if (key.kind != static_cast<std::int32_t>(unit.Kind) || !SameBits(key.start[0], unit.StartPoint.z) ||
        !SameBits(key.start[1], unit.StartPoint.x) || !SameBits(key.end[0], unit.EndPoint.z) ||
        !SameBits(key.end[1], unit.EndPoint.x))
        return false;
    if (unit.Kind != kUnitArc) return true;
    const auto& arc = static_cast<const CArcUnit&>(unit);
    return SameBits(key.centre[0], arc.CentrePoint.z) && SameBits(key.centre[1], arc.CentrePoint.x) &&
           SameBits(key.radius, arc.Radius) && key.dir == arc.DirVector;
}

// Whether the units UnitsOf takes of the outline have these keys bit for
// bit, in order: the same as comparing KeysOf with them, without making
// the keys of the whole outline first. With `sameEps` (the keys were made
// under the EPS that holds now), a unit with the next key's kind and ends
// is taken as the unit that key was made of was: whether a line or an arc
// has a length is a matter of its ends and EPS alone.
template <class Matches>
bool UnitsMatch(const Contour& outline, std::size_t count, bool sameEps, Matches matches) {
    std::size_t j = 0;
    const bool all = ForEachSimpleUnit(outline, [&](const CUnit& unit) {
        if (sameEps && j < count && matches(unit, j)) {
            ++j;
            return true;
        }
        if (!TakenAsPiece(unit)) return true;
        if (j == count || !matches(unit, j)) return false;
        ++j;
        return true;
    });
    return all && j == count;
}

bool HasKeys(const Contour& outline, const std::vector<UnitKey>& keys, bool sameEps) {
    return UnitsMatch(outline, keys.size(), sameEps,
                      [&keys](const CUnit& unit, std::size_t j) { return HasKey(unit, keys[j]); });
}

// Whether the pieces are lines alone: each is then the piece of one unit,
// in order, and stands for that unit's key.
bool LinesOnly(const std::vector<Curve2D>& pieces) {
    return std::none_of(pieces.begin(), pieces.end(), [](const Curve2D& c) { return c.arc; });
}

// The same as HasKeys for an outline of lines alone, told from its pieces:
// a line unit whose piece is the next one (as the pieces' comparison below
// would find it) makes the same outline.
bool HasLinePieces(const Contour& outline, const std::vector<Curve2D>& pieces, bool sameEps) {
    return UnitsMatch(outline, pieces.size(), sameEps, [&pieces](const CUnit& unit, std::size_t j) {
        const Curve2D& piece = pieces[j];
        return unit.Kind == kUnitLine && piece.a.x == unit.StartPoint.z + 0.0 && piece.a.y == unit.StartPoint.x + 0.0 &&
               piece.b.x == unit.EndPoint.z + 0.0 && piece.b.y == unit.EndPoint.x + 0.0;
    });
}

// The outlines indexed last, with the keys of the units each was made of,
// the latest first; the count of units of the contour it was asked for
// first, so that a contour of another count is not walked for its keys (it
// may still hold the same pieces, and is then found by them).
struct SharedEntry {
    int unitCount = 0;
    double eps = 0.0;  // the EPS the keys were made under
    // None for an outline of lines alone: its pieces stand for the keys.
    std::vector<UnitKey> keys;
    std::shared_ptr<const ClearanceOutline> outline;

    bool Knows(const Contour& contour) const {
        const bool sameEps = SameBits(eps, EPS);
        if (unitCount != contour.Count()) return false;
        return keys.empty() ? HasLinePieces(contour, outline->Pieces(), sameEps) : HasKeys(contour, keys, sameEps);
    }
};
constexpr std::size_t kSharedOutlines = 4;

std::vector<SharedEntry>& SharedOutlines() {
    static std::vector<SharedEntry> entries;
    return entries;
}

ZARVENTO_STATE_RESET { SharedOutlines().clear(); }

}  // namespace

std::shared_ptr<const ClearanceOutline> SharedOutline(const Contour& outline) {
    std::vector<SharedEntry>& entries = SharedOutlines();
    const auto take = [&](std::size_t k) {
        std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(k),
                    entries.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        return entries.front().outline;
    };
    // Units the same bit for bit make the same pieces: no two entries hold
    // equal pieces, so this finds the one the pieces' comparison would.
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].Knows(outline)) return take(k);
    // An index is made of its pieces alone (whether they close follows from
    // their ends): equal pieces make the same index, and the entries keep
    // no copy of the units besides their own pieces.
    ClearanceOutline::Monotone monotone = ClearanceOutline::MonotonePieces(ClearanceOutline::UnitsOf(outline));
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::vector<Curve2D>& known = entries[k].outline->Pieces();
        if (known.size() != monotone.pieces.size() ||
            !std::equal(known.begin(), known.end(), monotone.pieces.begin(), SameCurve))
            continue;
        return take(k);
    }
    auto made = std::make_shared<const ClearanceOutline>(std::move(monotone));
    if (entries.size() == kSharedOutlines) entries.pop_back();
    std::vector<UnitKey> keys = LinesOnly(made->Pieces()) ? std::vector<UnitKey>() : KeysOf(outline);
    entries.insert(entries.begin(), SharedEntry{outline.Count(), EPS, std::move(keys), made});
    return made;
}

// ---------------------------------------------------------------- the path check

std::string PathIntrusion::Describe() const {
    // Internal X is the negated radius; the text gives diameters as the program does.
    const std::string move = "перемещение из Z" + MessageFigure(z1) + " D" + MessageFigure(-2.0 * x1) + " в Z" +
                             MessageFigure(z2) + " D" + MessageFigure(-2.0 * x2) +
                             (block.empty() ? std::string() : " (" + block + ")");
    if (stockEnd)
        return "Инструмент выходит за вылет заготовки к патрону на " + MessageFigure(depth) + " мм: доходит до Z" +
               MessageFigure(*stockEnd - depth) + " при торце заготовки Z" + MessageFigure(*stockEnd) + ", " + move;
    // What of the tool meets the material, when it is not the nose.
    const char* with = part == ToolPart::Edge     ? " режущей кромкой"
                       : part == ToolPart::Holder ? " державкой"
                       : part == ToolPart::AcrossAxis ? " частью инструмента за осью шпинделя"
                                                      : "";
    return std::string(rapid ? "Ускоренное перемещение врезается в " : "Траектория врезается в ") +
           (intoStock ? "заготовку на " : "деталь на ") + MessageFigure(depth) + " мм" + with + ": " + move;
}

std::string ClearanceMove::Block() const {
    if (line == nullptr) return std::string();
    const std::size_t first = line->find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line->substr(first);
}

std::vector<ClearanceMove> ComputedMoves(const CTurn& op) {
    std::vector<ClearanceMove> moves;
    bool beforeFinishingData = true;
    const auto& frames = op.Frames();
    for (std::size_t k = 0; k < frames.size(); ++k) {
        CCadreISO& frame = *frames[k];
        if (dynamic_cast<const CCadre_S_F*>(&frame)) beforeFinishingData = false;
        StepArray<CUnit*> units(4);
        frame.AddPathUnits(units);
        for (std::uint32_t u = 0; u < units.Count(); ++u) {
            ClearanceMove m;
            m.piece = PieceOf(*units[u], 0.0, 0.0);
            m.rapid = frame.rapid != 0;
            m.thread = frame.feedIsStep != 0 && !m.rapid;
            m.beforeFinishingData = beforeFinishingData;
            m.frame = static_cast<int>(k);
            m.source = &frame;
            moves.push_back(std::move(m));
        }
    }
    return moves;
}

std::vector<double> BladeCorners(const CTurn& op, double r) {
    std::vector<double> along{0.0};
    if (const auto* groove = dynamic_cast<const CTurnMnogoProhod*>(&op);
        groove && groove->indCycleElementar == 1 && groove->WidthTool > 2.0 * r) {
        const double span = groove->WidthTool - 2.0 * r;
        const double width = groove->indPrivazTool == 0 ? span : -span;
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(width) / std::max(0.5 * r, 0.05))), 1, 1000);
        for (int k = 1; k <= n; ++k) along.push_back(width * k / n);
    }
    return along;
}

namespace {

// The tool's outline beyond its nose followed against the part and the
// stock, as the simulation cuts with it: along every move but those of a
// frame that removes nothing (a tap's or die's) and the thread passes held
// to their groove; against the stock along rapids. Where a frame machines
// inside, the outline mirrored across the axis too, along all its moves:
// against the stock the operation began from, less what its moves up to
// and with the one at hand took.
class OutlineCheck {
public:
    struct Found {
        OutlineReach reach;
        bool intoStock = false;
    };

    OutlineCheck(const CTurn& op, Point2D nose, double r, const ClearanceLimits& limits,
                 const std::vector<ThreadBand>& threadBands)
        : planned_(&threadBands),
          excused_(&threadBands),
          strokes_(op.kind == kTurnPLASHKA),
          inside_(MachinesInside(op)) {
        const Contour* outline = op.GetToolContour();
        if (!outline || outline->Empty()) return;
        // Placed as the simulation places it: moved by the tool's length
        // corrections the operation applies.
        if (const auto [shiftZ, shiftX] = op.ToolCorrectionShift(*op.GetTool()); shiftZ != 0.0 || shiftX != 0.0) {
            shifted_ = outline->Clone();
            shifted_->Move(shiftZ, shiftX);
            outline = shifted_.get();
        }
        // Only the mirrored outline asks what the moves took.
        if (inside_) swept_.emplace(*outline);
        ToolSweep::Setup setup;
        setup.nose = nose;
        setup.r = r;
        // A thread's groove is the thread's own, whatever move at feed
        // reaches in; a rapid, only what of it the passes cut already.
        if (!threadBands.empty()) setup.beyondPlanned = [this](Point2D p) { return OutsideThreadBands(*excused_, p); };
        double accuracy = limits.outlineTolerance > 0.0 ? limits.outlineTolerance : SettingsRecord::Global().accuracy;
        if (!std::isfinite(accuracy) || accuracy <= 0.0) accuracy = 0.01;
        setup.tolerance = std::max(limits.tolerance, accuracy);
        setup.noseTolerance = limits.tolerance;
        direct_.emplace(*outline, setup);
        setup.acrossAxis = true;
        acrossTolerance_ = setup.tolerance;
        // Against the stock it began from, what the operation took is no material.
        setup.beyondPlanned = [this](Point2D p) {
            return excuseSwept_        ? Taken(p)
                   : planned_->empty() ? std::numeric_limits<double>::infinity()
                                       : OutsideThreadBands(*excused_, p);
        };
        across_.emplace(*outline, setup);
    }
    // The sweeps ask the check what the move at hand may reach.
    OutlineCheck(const OutlineCheck&) = delete;
    OutlineCheck& operator=(const OutlineCheck&) = delete;

    void Follow(const ClearanceOutline& part, const ClearanceOutline* before, const ClearanceOutline* after) {
        for (std::optional<ToolSweep>* sweep : {&direct_, &across_}) {
            if (!*sweep) continue;
            // Followed in the same order by both, so that the indices agree.
            part_ = (*sweep)->Follow(part);
            if (before) before_ = (*sweep)->Follow(*before);
            beforeOutline_ = before;
            if (after) after_ = (*sweep)->Follow(*after);
        }
    }

    // The first material the move takes the outline into. A rapid cuts
    // nothing: of a thread's groove only what the passes before it cut is
    // free to it, and only straight across the axis (a rapid slanting
    // along the line, as a machine cycle's infeed along the flank, meets
    // the flank the passes left).
    // A move back over the stretch the tool has travelled (`retraced`)
    // sweeps no stock its outline has not swept: only the part is asked.
    std::optional<Found> Check(const ClearanceMove& m, bool rapid, bool fed, bool threadPass, bool retraced,
                               const ThreadGroove& groove) {
        std::vector<ThreadBand> cut;
        const bool across = !m.piece.arc && std::fabs(m.piece.a.x - m.piece.b.x) <= 1e-6;
        if (rapid && across && !planned_->empty()) cut = groove.Reached();
        if (rapid) excused_ = &cut;
        const std::optional<Found> met = Met(m, rapid && !retraced, fed, threadPass);
        excused_ = planned_;
        return met;
    }

    // Both sweeps are measured along the move once.
    void Advance(const Curve2D& move) {
        const double length = move.Length();
        if (direct_) direct_->Advance(move, length);
        if (across_) across_->Advance(move, length);
    }

    // What of the tool a thread pass held to its groove reaches the part with.
    ToolPart PartOfPass(const Curve2D& move) const {
        return direct_ && part_ >= 0 ? direct_->PartAt(part_, move) : ToolPart::Nose;
    }

private:
    // `rapid`: the stock is asked too.
    std::optional<Found> Met(const ClearanceMove& m, bool rapid, bool fed, bool threadPass) {
        // A move read from a script's text has no frame to ask: a tap's or
        // die's feed moves are its strokes, as their frames would say.
        const bool removes = m.source ? m.source->noMaterial == 0 : !(strokes_ && !rapid);
        if (swept_ && removes) swept_->Take(m.piece);
        if (direct_ && removes && !threadPass)
            if (auto found = Reach(*direct_, m.piece, !rapid, fed)) return found;
        // So is whether it machines inside: its operation's frames say.
        const bool inside = m.source ? m.source->internalMachining != 0 : inside_;
        if (across_ && removes && inside)
            if (auto found = ReachAcross(m.piece)) return found;
        return std::nullopt;
    }

    // As the simulation tells it: by the flag of the operation's frames.
    static bool MachinesInside(const CTurn& op) {
        return std::any_of(op.Frames().begin(), op.Frames().end(),
                           [](const auto& frame) { return frame && frame->internalMachining != 0; });
    }

    std::optional<Found> Reach(ToolSweep& sweep, const Curve2D& move, bool partOnly, bool fed) const {
        if (auto reach = sweep.Reach(part_, move)) return Found{*reach, false};
        if (partOnly) return std::nullopt;
        if (before_ >= 0 && !fed)
            if (auto reach = sweep.Reach(before_, move)) return Found{*reach, true};
        if (after_ >= 0)
            if (auto reach = sweep.Reach(after_, move)) return Found{*reach, true};
        return std::nullopt;
    }

    // The mirrored outline against the part, the stock as it stands at the
    // move and the stock the operation leaves.
    std::optional<Found> ReachAcross(const Curve2D& move) {
        if (auto reach = across_->Reach(part_, move)) return Found{*reach, false};
        if (before_ >= 0) {
            excuseSwept_ = true;
            const std::optional<OutlineReach> reach = across_->Reach(before_, move);
            excuseSwept_ = false;
            if (reach) return Found{*reach, true};
            // Where the move ends, as the simulation looks at each point.
            if (const double depth = DeepestAcross(*beforeOutline_, move.b); depth > acrossTolerance_)
                return Found{{depth, ToolPart::AcrossAxis}, true};
        }
        if (after_ >= 0)
            if (auto reach = across_->Reach(after_, move)) return Found{*reach, true};
        return std::nullopt;
    }

    // How far the point lies beyond what the operation took off the stock it
    // began from (a thread's groove as planned taken with it).
    double Taken(Point2D p) const {
        const double beyond = swept_->Beyond(p);
        return planned_->empty() ? beyond : std::min(beyond, OutsideThreadBands(*excused_, p));
    }

    // How deep the outline, mirrored across the axis with the tool's point
    // at `at`, stands in what the operation left of the stock, by its points:
    // a point deep in solid stock, far from the stock's outline, is never
    // come near by the sweep, which follows that outline.
    double DeepestAcross(const ClearanceOutline& stock, Point2D at) const {
        double deepest = 0.0;
        for (const Point2D& v : swept_->Points()) {
            const Point2D p{at.x + v.x, -(at.y + v.y)};
            if (!stock.Inside(p)) continue;
            const double beyond = Taken(p);
            if (beyond > deepest) deepest = std::max(deepest, std::min(beyond, stock.NearestDistance(p, beyond)));
        }
        return deepest;
    }

    // The tool's outline where the length corrections move it, when they do.
    std::unique_ptr<Contour> shifted_;
    // The thread's groove as planned, and what of it the move at hand may reach.
    const std::vector<ThreadBand>* planned_;
    const std::vector<ThreadBand>* excused_;
    std::optional<ToolSweep> direct_, across_;
    std::optional<SweptStock> swept_;
    // The mirrored outline is measured against the stock it began from.
    bool excuseSwept_ = false;
    const ClearanceOutline* beforeOutline_ = nullptr;
    double acrossTolerance_ = 0.0;
    // The operation cuts with a tap or a die.
    bool strokes_ = false;
    // The operation machines inside.
    bool inside_ = false;
    // The materials as the sweeps follow them (-1: no such stock).
    int part_ = -1, before_ = -1, after_ = -1;
};

// The stretch along Z the tool has travelled at one diameter, without a
// break, in the operation: the tool keeps its outline whatever the move, so
// going back over the stretch sweeps only what its moves there swept, cut
// by a feed or found clear by a rapid. A drill leaving its hole meets no
// stock there, whatever shape the hole is taken to have.
class TravelledLine {
public:
    bool Holds(const Curve2D& p) const {
        return held_ && AlongZ(p) && std::fabs(p.a.y - x_) <= kSame && std::min(p.a.x, p.b.x) >= lo_ - kSame &&
               std::max(p.a.x, p.b.x) <= hi_ + kSame;
    }
    // The move travelled; `sweeps` false for one whose outline is not
    // followed (a thread pass, a tap's or die's stroke).
    void Take(const Curve2D& p, bool sweeps) {
        if (!sweeps || !AlongZ(p)) {
            held_ = false;
            return;
        }
        const double lo = std::min(p.a.x, p.b.x), hi = std::max(p.a.x, p.b.x);
        if (held_ && std::fabs(p.a.y - x_) <= kSame && lo <= hi_ + kSame && hi >= lo_ - kSame) {
            lo_ = std::min(lo_, lo);
            hi_ = std::max(hi_, hi);
            return;
        }
        held_ = true;
        x_ = p.a.y;
        lo_ = lo;
        hi_ = hi;
    }

private:
    static constexpr double kSame = 1e-6;
    static bool AlongZ(const Curve2D& p) { return !p.arc && std::fabs(p.a.y - p.b.y) <= kSame; }
    bool held_ = false;
    double x_ = 0.0, lo_ = 0.0, hi_ = 0.0;
};

}  // namespace

std::optional<PathIntrusion> FindMovesIntrusion(const CTurn& op, const std::vector<ClearanceMove>& moves,
                                                const ClearanceOutline& part, const ClearanceOutline* stockBefore,
                                                const ClearanceOutline* stockAfter, const ClearanceLimits& limits) {
    const ParamTool* tool = op.GetTool();
    if (!tool) return std::nullopt;
    const double r = std::max(0.0, tool->r);
    // The path drives the tool's point; its nose circle's centre lies off it,
    // and moves with the tool's length corrections.
    const auto [shiftZ, shiftX] = op.ToolCorrectionShift(*tool);
    const double dz = tool->dNoseDx + shiftZ, dx = -tool->dNoseDy + shiftX;
    bool fed = false;
    const std::vector<double> along = BladeCorners(op, r);
    std::vector<Follower> onPart(along.size(), Follower(&part)), onBefore(along.size(), Follower(stockBefore)),
        onAfter(along.size(), Follower(stockAfter));
    // A chisel thread's passes cut its groove into the part: they are held
    // to it instead of the part's surface.
    const ThreadInsert insert = ThreadInsertOf(op);
    const std::vector<ThreadBand> threadBands = ThreadBandsOf(op, part, insert, limits.tolerance, stockBefore);
    // What the passes cut so far: a retract straight out of it cuts nothing.
    ThreadGroove groove(threadBands);
    const auto inGroove = [&](const ClearanceOutline& material, const Curve2D& move) {
        return !threadBands.empty() && groove.Holds(material, move, r, limits.tolerance);
    };
    OutlineCheck outline(op, {dz, dx}, r, limits, threadBands);
    outline.Follow(part, stockBefore, stockAfter);
    // A tap's or die's stroke removes nothing the outline is followed for:
    // its front is followed instead.
    const std::optional<StrokeFront> front = StrokeFrontOf(op);
    // The stock's back end, where the chuck holds the bar: no move takes
    // the nose (the blade's last corner) past it, whatever it meets there.
    const double backEnd =
        stockBefore && !stockBefore->Empty() ? stockBefore->Bounds().xmin : -std::numeric_limits<double>::infinity();
    const double lowestNose = dz + *std::min_element(along.begin(), along.end()) - r;
    TravelledLine travelled;
    for (const ClearanceMove& m : moves) {
        const double allowance = m.beforeFinishingData ? limits.allowance : 0.0;
        const bool rapid = m.rapid && !m.cycleProfile;
        const bool threadPass = !threadBands.empty() && m.thread && !rapid;
        const bool retraced = rapid && travelled.Holds(m.piece);
        const auto found = [&](double depth, bool intoStock, ToolPart with) {
            PathIntrusion out;
            out.frame = m.frame;
            out.rapid = rapid;
            out.intoStock = intoStock;
            out.part = with;
            out.depth = depth;
            out.z1 = m.piece.a.x;
            out.x1 = m.piece.a.y;
            out.z2 = m.piece.b.x;
            out.x2 = m.piece.b.y;
            out.block = m.Block();
            return out;
        };
        for (std::size_t c = 0; c < along.size(); ++c) {
            Curve2D move = m.piece;
            const double mz = dz + along[c];
            move.a = {move.a.x + mz, move.a.y + dx};
            move.b = {move.b.x + mz, move.b.y + dx};
            move.c = {move.c.x + mz, move.c.y + dx};
            if (threadPass) {
                const double depth = ThreadPassReach(threadBands, part, move, insert, limits.tolerance);
                if (depth > limits.tolerance) return found(depth, false, outline.PartOfPass(m.piece));
                // Past the part the groove runs on into the stock, never into solid stock.
                if (stockBefore && !stockBefore->Empty()) {
                    const double into = ThreadPassReach(threadBands, *stockBefore, move, insert, limits.tolerance);
                    if (into > limits.tolerance) return found(into, true, ToolPart::Nose);
                }
                groove.Cut(move, r);
                continue;
            }
            if (!part.Empty())
                if (auto depth = onPart[c].Reach(move, r + (rapid ? 0.0 : allowance), limits.tolerance);
                    depth && !inGroove(part, move))
                    return found(*depth, false, ToolPart::Nose);
            if (!rapid || retraced) continue;
            for (Follower* stock : {fed ? nullptr : &onBefore[c], &onAfter[c]}) {
                if (!stock || !stock->outline || stock->outline->Empty()) continue;
                if (auto depth = stock->Reach(move, r, limits.tolerance); depth && !inGroove(*stock->outline, move))
                    return found(*depth, true, ToolPart::Nose);
            }
        }
        if (const double past = backEnd - (m.piece.Box().xmin + lowestNose); past > limits.tolerance) {
            PathIntrusion out = found(past, true, ToolPart::Nose);
            out.stockEnd = backEnd;
            return out;
        }
        if (front && !rapid) {
            if (const double depth = StrokeFrontReach(*front, m.piece, part, limits.tolerance);
                depth > limits.tolerance)
                return found(depth, false, ToolPart::Nose);
            // A tap cuts its thread into a hole that is there, a die onto a diameter turned
            // to the thread's: neither into stock still standing.
            if (stockBefore)
                if (const double depth = StrokeFrontReach(*front, m.piece, *stockBefore, limits.tolerance);
                    depth > limits.tolerance)
                    return found(depth, true, ToolPart::Nose);
        }
        if (const auto met = outline.Check(m, rapid, fed, threadPass, retraced, groove))
            return found(met->reach.depth, met->intoStock, met->reach.part);
        outline.Advance(m.piece);
        travelled.Take(m.piece, !threadPass && !front && (!m.source || m.source->noMaterial == 0));
        if (!rapid) fed = true;
    }
    return std::nullopt;
}

std::optional<double> RouteReach(const Contour& route, double dz, double dx, double r, const ClearanceOutline& outline,
                                 double tolerance) {
    if (outline.Empty() || route.Empty()) return std::nullopt;
    // An end whose nose already reaches the material is where the
    // operation's path puts the tool: that reach is the path's, and no route
    // to it does with less. The route is held to no deeper than its deepest
    // end, and not at all within the nose's radius of such an end, where
    // reaching it may take crossing a profile that bounds no area.
    const CUnit& first = *route.GetFirstUnit();
    const CUnit& last = *route.GetLastUnit();
    double allowed = tolerance;
    std::vector<Point2D> deepEnds;
    for (const Point2D end : {Point2D{first.StartPoint.z + dz, first.StartPoint.x + dx},
                              Point2D{last.EndPoint.z + dz, last.EndPoint.x + dx}}) {
        // An end outside the outline with no piece's box within the nose's
        // radius less the tolerance keeps clear: its depth, r less the
        // distance, is not measured (a far end costs the whole outline).
        std::vector<Box2D> near;
        if (!outline.Inside(end) &&
            outline.BoxesNear({end.x, end.y, end.x, end.y}, std::max(0.0, r - tolerance + 1e-6), kEndCells, 0, near))
            continue;
        const double depth = outline.Depth(Curve2D::Line(end, end), r);
        if (depth <= tolerance) continue;
        allowed = std::max(allowed, depth + tolerance);
        deepEnds.push_back(end);
    }
    // The stretches of a piece that lie farther than r from every deep end
    // (a line's; an arc is measured whole).
    const auto stretches = [&](const Curve2D& piece) {
        std::vector<std::pair<double, double>> kept{{0.0, 1.0}};
        if (piece.arc) return kept;
        const double vx = piece.b.x - piece.a.x, vy = piece.b.y - piece.a.y, vv = vx * vx + vy * vy;
        for (const Point2D& end : deepEnds) {
            if (vv <= 0.0) {
                if (Dist(piece.a, end) < r) kept.clear();
                continue;
            }
            // |a + t v - end| < r between the roots t0 < t1.
            const double wx = piece.a.x - end.x, wy = piece.a.y - end.y;
            const double half = (vx * wx + vy * wy) / vv, c = (wx * wx + wy * wy - r * r) / vv;
            const double disc = half * half - c;
            if (disc <= 0.0) continue;
            const double t0 = -half - std::sqrt(disc), t1 = -half + std::sqrt(disc);
            std::vector<std::pair<double, double>> rest;
            for (const auto& [s0, s1] : kept) {
                if (std::min(s1, t0) > s0) rest.emplace_back(s0, std::min(s1, t0));
                if (s1 > std::max(s0, t1)) rest.emplace_back(std::max(s0, t1), s1);
            }
            kept = std::move(rest);
        }
        return kept;
    };
    Follower along(&outline);
    for (int i = 0; i < route.Count(); ++i) {
        const Curve2D piece = PieceOf(*route.GetUnit(i), dz, dx);
        for (const auto& [t0, t1] : stretches(piece)) {
            const Curve2D part = t0 <= 0.0 && t1 >= 1.0 ? piece : piece.Sub(t0, t1, piece.At(t0), piece.At(t1));
            if (auto depth = along.Reach(part, r, allowed)) return depth;
        }
    }
    return std::nullopt;
}

std::optional<PathIntrusion> FindPathIntrusion(const CTurn& op, const ClearanceOutline& part,
                                               const ClearanceOutline* stockBefore, const ClearanceOutline* stockAfter,
                                               const ClearanceLimits& limits) {
    return FindMovesIntrusion(op, ComputedMoves(op), part, stockBefore, stockAfter, limits);
}

namespace {

// The first intrusion of the moves against the part and the stock before
// and after the operation, as the main job judges: with the tool's whole
// outline, built from its model as the simulation builds it before it runs.
std::optional<PathIntrusion> JudgeMoves(CTurn& op, const std::vector<ClearanceMove>& moves,
                                        const ClearanceLimits& limits = {}, const ClearanceOutline* indexed = nullptr) {
    const Contour* section = GetSPID()->GetDetailContour();
    if (!section) return std::nullopt;
    op.ToolOutline();
    std::shared_ptr<const ClearanceOutline> own, before, after;
    if (!indexed) own = SharedOutline(*section);
    if (op.prevFinalContour) before = SharedOutline(*op.prevFinalContour);
    if (op.finalContour) after = SharedOutline(*op.finalContour);
    return FindMovesIntrusion(op, moves, indexed ? *indexed : *own, before.get(), after.get(), limits);
}

// The check reports as the recalculation does: into the message, no box.
bool Report(CTurn& op, const std::optional<PathIntrusion>& intrusion) {
    if (!intrusion) return true;
    const bool silent = std::exchange(op.isSilent, true);
    op.ReportError(intrusion->Describe());
    op.isSilent = silent;
    op.intrusion = std::make_shared<const PathIntrusion>(*intrusion);
    return false;
}

}  // namespace

bool CheckMovesClearance(CTurn& op, const std::vector<ClearanceMove>& moves, const ClearanceLimits& limits,
                         const ClearanceOutline* section) {
    return Report(op, JudgeMoves(op, moves, limits, section));
}

bool CheckPathClearance(CTurn& op) {
    if (!GetSPID()->GetDetailContour()) return true;
    // A path the machine compensates runs along the contour without the
    // nose's offset: the nose goes where the operation's corrected path
    // would, and that is the path judged.
    const bool compensated = op.MachineCompensatesRadius() && !op.CorrectsRadius();
    if (compensated) {
        op.SetCorrectsRadius(true);
        op.DiagnosticRaschetPath(op.index);
    }
    const std::optional<PathIntrusion> intrusion = JudgeMoves(op, ComputedMoves(op));
    if (compensated) {
        op.SetCorrectsRadius(false);
        op.DiagnosticRaschetPath(op.index);
    }
    return Report(op, intrusion);
}

PathTamper SetPathTamper(PathTamper tamper) { return std::exchange(Tamper(), tamper); }

void ApplyPathTamper(CTurn& op) {
    if (PathTamper tamper = Tamper()) tamper(op);
}

}  // namespace zarvento
