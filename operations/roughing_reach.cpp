// The reach of a roughing's passes: the working contour sampled along its
// units, each point against the feed moves' nose centres, the stock before
// the operation and the room the nose has there.
#include "operations/roughing_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "catalogs/param_tool.h"
#include "geometry/contour.h"
#include "geometry/number_format.h"
#include "geometry/primitives.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "operations/turn_mnogo_prohod.h"
#include "plan/spid.h"

namespace zarvento {

namespace {

// How much farther than the depth a pass may keep off: the rounding of the
// pass levels and what the nose's round leaves between two of them.
constexpr double kSlack = 0.01;
// A unit is sampled at points no farther apart than half the depth, and at
// most this often.
constexpr int kMaxSamplesPerUnit = 1000;
// How far off the working contour its side towards the part is probed.
constexpr double kSideProbe = 0.01;
// The centres on either side of the last near one tried at the next point
// (the passes' ends meet the contour one pass apart, a feed and its exit
// between), and the points the centres are searched one by one for before
// their index is built.
constexpr std::size_t kWalkAround = 8;
constexpr int kMostScans = 4;
// A point this much nearer a centre than asked, by the bound from the last
// near point, is nearer whatever the rounding of the measures.
constexpr double kNearSlack = 1e-9;

Point2D Offset(Point2D p, Point2D direction, double by) { return {p.x + by * direction.x, p.y + by * direction.y}; }

double PointDistance(const ClearanceOutline& outline, Point2D p, double within) {
    return outline.NearestDistance(p, within);
}

// Whether the outline comes nearer the point than `near` (searched within
// `within`, as PointDistance(outline, p, within) < near answers), the search
// ending at the first piece that does.
bool Nearer(const ClearanceOutline& outline, Point2D p, double within, double near) {
    if (within == near) return outline.ComesNearer(p, near);
    return outline.Distance(Curve2D::Line(p, p), within, near) < near;
}

// How far a chord may stand off the arc it stands for.
constexpr double kChordSagitta = 1e-3;

// The point of a line piece nearest to p.
Point2D NearestOnLine(const Curve2D& line, Point2D p) {
    const double vx = line.b.x - line.a.x, vy = line.b.y - line.a.y, vv = vx * vx + vy * vy;
    const double t = vv > 0.0 ? std::clamp(((p.x - line.a.x) * vx + (p.y - line.a.y) * vy) / vv, 0.0, 1.0) : 0.0;
    return {line.a.x + t * vx, line.a.y + t * vy};
}

// Whether the part lies on the left of the working contour's travel, judged
// at the middle of its longest unit of the part's own (not a prolongation
// onto the stock): the side whose probe comes nearer the part or into it;
// else (a profile that bounds no area, the working contour on it) the side
// nearer the regions the operation machined, whose working sides run the
// nose's radius off the contour away from the part; else the side of the
// nearest feed move. Nothing when none tells.
std::optional<bool> PartOnTheLeft(const CTurn& op, const ParamTool& tool, const ClearanceOutline& section,
                                  const FeedCentresNear& cuts) {
    const Contour& work = *op.workContour;
    const CUnit* longest = nullptr;
    double longestLength = 0.0;
    for (int i = 0; i < work.Count(); ++i) {
        const CUnit* u = work.GetUnit(i);
        if (u->IsMarked || (u->Kind != kUnitLine && u->Kind != kUnitArc)) continue;
        if (const double length = u->GetLength(); !longest || length > longestLength)
            longest = u, longestLength = length;
    }
    if (!longest || longest->IsZeroLength()) return std::nullopt;
    const Curve2D piece = PieceOf(*longest, 0.0, 0.0);
    const Point2D m = piece.At(0.5), t = piece.Tangent(0.5), left{-t.y, t.x};
    constexpr double kWithin = 100.0;
    const auto signedDistance = [&](Point2D q) {
        const double d = PointDistance(section, q, kWithin);
        return section.Inside(q) ? -d : d;
    };
    const double onLeft = signedDistance(Offset(m, left, kSideProbe));
    const double onRight = signedDistance(Offset(m, left, -kSideProbe));
    if (std::fabs(onLeft - onRight) >= 0.5 * kSideProbe) return onLeft < onRight;
    if (const double r = tool.r; r > 4.0 * kSideProbe && !op.calc.regionList.empty()) {
        Contour sides;
        for (const auto& region : op.calc.regionList) sides.AppendCopy(*region);
        sides.Move(tool.dNoseDx, -tool.dNoseDy);
        const ClearanceOutline machined(sides);
        const double nearLeft = PointDistance(machined, Offset(m, left, 0.5 * r), kWithin);
        const double nearRight = PointDistance(machined, Offset(m, left, -0.5 * r), kWithin);
        if (std::fabs(nearLeft - nearRight) >= 0.5 * r) return nearLeft > nearRight;
    }
    std::optional<Curve2D> nearest;
    double best = 0.0;
    for (std::size_t k = 0; k < cuts.Count(); ++k) {
        const Curve2D c = cuts.Piece(k);
        const double d = c.Distance(m);
        if (!nearest || d < best) nearest = c, best = d;
    }
    if (!nearest) return std::nullopt;
    const Point2D q = NearestOnLine(*nearest, m);
    const double side = (q.x - m.x) * left.x + (q.y - m.y) * left.y;
    if (std::fabs(side) < 1e-9) return std::nullopt;
    return side < 0.0;
}

}  // namespace

// The lines are those an outline takes from a contour of them, without the
// contour: the points as its units would give them back (+ 0.0 turns a -0
// into 0 as there), none of no length.
std::vector<FeedCentresNear::Line> FeedCentres(const std::vector<ClearanceMove>& moves, const ParamTool& tool) {
    std::vector<FeedCentresNear::Line> centres;
    centres.reserve(moves.size());
    const double dz = tool.dNoseDx, dx = -tool.dNoseDy;
    const auto add = [&](Point2D a, Point2D b) {
        const Point2D from{a.x + dz + 0.0, a.y + dx + 0.0}, to{b.x + dz + 0.0, b.y + dx + 0.0};
        if (IsEqualPoint(a.x + dz, a.y + dx, b.x + dz, b.y + dx)) return;
        centres.push_back({from, to});
    };
    for (const ClearanceMove& m : moves) {
        if (m.rapid || m.cycleProfile) continue;
        const Curve2D& c = m.piece;
        if (!c.arc || !(c.r > kChordSagitta)) {
            add(c.a, c.b);
            continue;
        }
        const double step = 2.0 * std::acos(1.0 - kChordSagitta / c.r);
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(c.sweep) / step)), 1, 10000);
        Point2D from = c.a;
        for (int k = 1; k <= n; ++k) {
            const Point2D to = k == n ? c.b : c.At(static_cast<double>(k) / n);
            add(from, to);
            from = to;
        }
    }
    return centres;
}

FeedCentresNear::FeedCentresNear(std::vector<Line> lines) : lines_(std::move(lines)) {}

FeedCentresNear::~FeedCentresNear() = default;

const ClearanceOutline& FeedCentresNear::Outline() {
    // Lines are the outline's pieces as they are: the indices stay the same.
    if (!outline_) {
        std::vector<Curve2D> pieces;
        pieces.reserve(lines_.size());
        for (std::size_t k = 0; k < lines_.size(); ++k) pieces.push_back(Piece(k));
        outline_ = std::make_unique<ClearanceOutline>(std::move(pieces));
    }
    return *outline_;
}

// Inline: the search one by one asks it of every centre.
inline bool FeedCentresNear::PieceNearer(const Line& line, Point2D p, double distance) {
    const Point2D a = line.a, b = line.b;
    const Box2D box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return box.Overlaps({p.x, p.y, p.x, p.y}, distance) && Curve2D::Line(a, b).Distance(p) < distance;
}

bool FeedCentresNear::Nearer(Point2D p, double distance) {
    if (!(distance > 0.0)) return false;
    // The centre that came near the last point lies no farther from this
    // one than from there plus the way between: points a little apart along
    // a pass are answered without a search.
    if (nearBy_ < distance && nearBy_ + Dist(nearAt_, p) < distance - kNearSlack) return true;
    if (!Search(p, distance)) return false;
    nearAt_ = p;
    nearBy_ = hint_ >= 0 ? Piece(static_cast<std::size_t>(hint_)).Distance(p) : kNone;
    return true;
}

bool FeedCentresNear::Search(Point2D p, double distance) {
    if (!(distance < 1e12)) return Outline().ComesNearer(p, distance, &hint_);
    // A centre that comes nearer answers whatever the search that finds it;
    // the index's search asks the same of the centres it visits, so a search
    // of them all that finds none answers as it does.
    const std::vector<Line>& centres = lines_;
    // The last near centre first, then those on either side of it, nearest first.
    const auto tried = [&](std::size_t k) {
        if (k >= centres.size() || !PieceNearer(centres[k], p, distance)) return false;
        hint_ = static_cast<int>(k);
        return true;
    };
    const std::size_t at = hint_ >= 0 ? static_cast<std::size_t>(hint_) : 0;
    for (std::size_t d = 0; d <= kWalkAround; ++d)
        if (tried(at + d) || (d > 0 && d <= at && tried(at - d))) return true;
    if (!outline_ && scans_ < kMostScans) {
        ++scans_;
        for (std::size_t k = 0; k < centres.size(); ++k)
            if (PieceNearer(centres[k], p, distance)) {
                hint_ = static_cast<int>(k);
                return true;
            }
        return false;
    }
    return Outline().ComesNearer(p, distance, &hint_);
}

double FeedCentresNear::NearestDistance(Point2D p, double within) { return Outline().NearestDistance(p, within); }

std::string StockLeft::Describe() const {
    // Internal X is the negated radius; the text gives the diameter as the program does.
    return "Проходы не доходят до рабочего контура: у точки Z" + MessageFigure(z) + " D" + MessageFigure(-2.0 * x) +
           " остается " + MessageFigure(left) + " мм при глубине резания " + MessageFigure(depth) + " мм";
}

std::optional<StockLeft> FindStockLeft(const CTurn& op, std::vector<ClearanceMove> moves, double depth,
                                       const ClearanceOutline* section) {
    const ParamTool* tool = op.GetTool();
    const Contour* part = GetSPID()->GetDetailContour();
    if (!tool || !part || part->Empty() || !op.workContour || op.workContour->Empty() || !op.sourceContour ||
        op.sourceContour->Empty() || !(depth > 0.0))
        return std::nullopt;
    const double r = std::max(0.0, tool->r);
    const Contour& work = *op.workContour;
    std::optional<ClearanceOutline> ownSection;
    if (!section) section = &ownSection.emplace(*part);
    // Without a feed move nothing is reached. The moves go once their nose
    // centres are drawn (by their ends alone); the centres' index is built
    // only where walking them does not answer.
    FeedCentresNear cuts(FeedCentres(moves, *tool));
    std::vector<ClearanceMove>().swap(moves);
    const ClearanceOutline stock(*op.sourceContour);
    // The working contour's index is wanted only at a point the passes leave
    // stock at, seldom: it is built then.
    std::optional<ClearanceOutline> working;
    const std::optional<bool> partLeft = PartOnTheLeft(op, *tool, *section, cuts);
    if (!partLeft) return std::nullopt;

    const double reach = r + depth + kSlack;
    const double stockZmin = stock.Bounds().xmin;
    std::vector<Curve2D> surface;
    for (int i = 0; i < work.Count(); ++i) AppendPieces(*work.GetUnit(i), 0.0, 0.0, surface);
    for (const Curve2D& piece : surface) {
        const int n = std::clamp(static_cast<int>(std::ceil(piece.Length() / (0.5 * depth))), 1, kMaxSamplesPerUnit);
        for (int k = 0; k < n; ++k) {
            // Inside the unit: at a corner the nose has no one side to stand on.
            const double at = (static_cast<double>(k) + 0.5) / n;
            const Point2D p = piece.At(at);
            if (cuts.Nearer(p, reach)) continue;
            // No more than one depth of stock over the point, or none at all.
            if (!stock.Inside(p) || Nearer(stock, p, depth + kSlack, depth + kSlack)) continue;
            // Where the nose cannot touch the point (a valley narrower than
            // it, past the axis, into the chuck), nothing reaches it.
            const Point2D t = piece.Tangent(at);
            const Point2D away = *partLeft ? Point2D{t.y, -t.x} : Point2D{-t.y, t.x};
            const Point2D c = Offset(p, away, r);
            if (c.y > 1e-6 || c.x - r < stockZmin - 1e-6) continue;
            if (r > kSlack) {
                if (!working) working.emplace(work);
                if (Nearer(*working, c, r, r - kSlack) || Nearer(*section, c, r, r - kSlack)) continue;
            }
            StockLeft left;
            left.z = p.x;
            left.x = p.y;
            left.left = cuts.NearestDistance(p, 1e6) - r;
            left.depth = depth;
            return left;
        }
    }
    return std::nullopt;
}

std::optional<double> RoughingReachDepth(const CTurn& op) {
    const auto* roughing = dynamic_cast<const CTurnMnogoProhod*>(&op);
    if (!roughing || roughing->indShema != 0 || roughing->indCycleElementar != 0) return std::nullopt;
    return roughing->DepthPass + std::max(0.0, roughing->calc.finishAllowance);
}

bool CheckRoughingReach(CTurn& op, std::vector<ClearanceMove> moves, const ClearanceOutline* section) {
    const std::optional<double> depth = RoughingReachDepth(op);
    if (!depth) return true;
    const std::optional<StockLeft> left = FindStockLeft(op, std::move(moves), *depth, section);
    if (!left) return true;
    // Reported as the recalculation does: into the message, no box.
    const bool silent = std::exchange(op.isSilent, true);
    op.ReportError(left->Describe());
    op.isSilent = silent;
    return false;
}

}  // namespace zarvento
