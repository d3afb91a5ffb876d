// The sweep of a chisel thread's passes, the room the part leaves it and the
// groove band the clearance check holds its passes to.
#include "operations/thread_clearance.h"

#include <algorithm>
#include <cmath>

#include "catalogs/param_tool.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "operations/path_clearance.h"
#include "operations/turn_threading.h"

namespace zarvento {

namespace {

// The crest line's X at z, prolonged past its ends.
double LineX(const ThreadSweep& s, double z) { return s.a.y + (z - s.a.x) * (s.b.y - s.a.y) / (s.b.x - s.a.x); }

// How far below the crest line a point lies, in X, towards the material.
double Below(const ThreadSweep& s, double deeper, Point2D p) { return deeper * (p.y - LineX(s, p.x)); }

// How much deeper below the crest line a point lies when moved by o.
double BelowShift(const ThreadSweep& s, double deeper, Point2D o) {
    return deeper * (o.y - o.x * (s.b.y - s.a.y) / (s.b.x - s.a.x));
}

// The length along the normal of the lines parallel to the crest line that
// one unit of X across them makes.
double NormalScale(const ThreadSweep& s) {
    const double slope = (s.b.y - s.a.y) / (s.b.x - s.a.x);
    return std::sqrt(1.0 + slope * slope);
}

// How far the point lies outside the band: past its ends along Z, below the
// thread's depth.
double OutsideBand(const ThreadBand& band, Point2D p) {
    const double along = std::max({band.lo - p.x, p.x - band.hi, 0.0});
    const double below = std::max(0.0, Below(band.sweep, band.deeper, p) - band.sweep.depth) / NormalScale(band.sweep);
    return std::hypot(along, below);
}

double Reach(const ThreadBand& band, const ClearanceOutline& part, const Curve2D& centre, const ThreadInsert& insert,
             double tolerance) {
    const double r = insert.r;
    const Box2D box = centre.Box();
    // The points of the outline that come within the part's span across the
    // axis somewhere along the piece; the rest cannot meet it.
    const Box2D& bounds = part.Bounds();
    std::vector<Point2D> outline;
    for (const Point2D& o : insert.outline)
        if (box.ymax + o.y >= bounds.ymin && box.ymin + o.y <= bounds.ymax) outline.push_back(o);
    // A line keeps its depth below the crest line linear along it: an insert
    // whose reach stays in the band at both ends stays in it all along.
    if (!centre.arc) {
        double back = -r, ahead = r, below = r * NormalScale(band.sweep);
        for (const Point2D& o : outline) {
            back = std::min(back, o.x);
            ahead = std::max(ahead, o.x);
            below = std::max(below, BelowShift(band.sweep, band.deeper, o));
        }
        const double deepest =
            std::max(Below(band.sweep, band.deeper, centre.a), Below(band.sweep, band.deeper, centre.b)) + below;
        if (box.xmin + back >= band.lo - tolerance && box.xmax + ahead <= band.hi + tolerance &&
            deepest <= band.sweep.depth + tolerance)
            return 0.0;
    }
    // Otherwise the insert is followed along the piece, as the outline's
    // depth is: each point of it outside the band and inside the part is as
    // deep as the nearer of the part's surface and the band.
    const int n = std::clamp(static_cast<int>(centre.Length() / 0.01), 16, 4000);
    const int around = r > 1e-9 ? 24 : 0;
    double deepest = 0.0;
    const auto probe = [&](Point2D p) {
        const double outside = OutsideBand(band, p);
        if (outside <= deepest || !part.Inside(p)) return;
        deepest = std::max(deepest, part.Distance(Curve2D::Line(p, p), outside));
    };
    for (int k = 0; k <= n; ++k) {
        const Point2D c = centre.At(static_cast<double>(k) / n);
        for (int i = 0; i <= around; ++i) {
            const double angle = 2.0 * PI * i / std::max(around, 1);
            probe(i == around ? c : Point2D{c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
        }
        for (const Point2D& o : outline) probe({c.x + o.x, c.y + o.y});
    }
    return deepest;
}

}  // namespace

ThreadInsert ThreadInsertOf(const CTurn& op) {
    ThreadInsert insert;
    const ParamTool* tool = op.GetTool();
    if (!tool) return insert;
    insert.r = std::max(0.0, tool->r);
    const Contour* outline = op.GetToolContour();
    if (!outline) return insert;
    // The outline's (0, 0) is the programmed point; the nose centre lies off it.
    double dz = 0.0, dx = 0.0;
    tool->NoseCentre(dz, dx);
    // Points no further apart than a tenth of a millimetre along each unit.
    for (int i = 0; i < outline->Count(); ++i) {
        const Curve2D& piece = insert.pieces.emplace_back(PieceOf(*outline->GetUnit(i), -dz, -dx));
        const int n = std::clamp(static_cast<int>(std::ceil(piece.Length() / 0.1)), 1, 1000);
        for (int k = 0; k < n; ++k) insert.outline.push_back(piece.At(static_cast<double>(k) / n));
    }
    return insert;
}

ThreadShifts ThreadShiftsOf(const CTurn& op, double sigma) {
    ThreadShifts shifts;
    const auto* thread = dynamic_cast<const CTurnTHREADING*>(&op);
    if (!thread) return shifts;
    const int starts = std::max(1, thread->Nzahod);
    shifts.back = op.Spod / starts * (starts - 1);
    const CycleParameter* flank = thread->Cycle().FindParam("P2");
    const double side = std::tan(PI / 6.0) * thread->Depth;
    if (op.indShema == 1) {
        shifts.back += side;
    } else if (flank && flank->ListIndex() != 0) {
        (sigma < 0.0 ? shifts.ahead : shifts.back) += side;
    }
    return shifts;
}

std::vector<ThreadSweep> ThreadSweepsOf(const CTurn& op, double noseRadius) {
    std::vector<ThreadSweep> sweeps;
    const auto* thread = dynamic_cast<const CTurnTHREADING*>(&op);
    if (!thread || !op.workContour || op.workContour->Count() == 0) return sweeps;
    const CUnit& line = *op.workContour->GetUnit(0);
    if (std::fabs(line.StartPoint.z - line.EndPoint.z) < EPS) return sweeps;
    const int repetitions = std::clamp(thread->Nrep, 1, kMaxThreadPasses);
    // The machine cycle steps along Z before every repetition, the first
    // too; the passes from the second on.
    const int firstStep = op.indShema == 1 ? 1 : 0;
    for (int r = 0; r < repetitions; ++r) {
        const double shift = thread->dZ0rep + (r + firstStep) * thread->dZrep;
        const CLineUnit moved(line.StartPoint.z + shift, line.StartPoint.x, line.EndPoint.z + shift, line.EndPoint.x);
        ThreadLine cut;
        if (!ExtendThreadLine(moved, op.indNapr, op.Vrezanie, op.Perebeg, cut)) continue;
        ThreadSweep s;
        s.a = {moved.StartPoint.z, moved.StartPoint.x};
        s.b = {moved.EndPoint.z, moved.EndPoint.x};
        s.depth = thread->Depth;
        const ThreadShifts shifts = ThreadShiftsOf(op, cut.sigma);
        const double from = (cut.start + cut.back * shifts.back).z, to = (cut.end - cut.back * shifts.ahead).z;
        s.runOutAtLo = to < from;
        s.r = noseRadius;
        s.lo = std::min(from, to) - noseRadius;
        s.hi = std::max(from, to) + noseRadius;
        sweeps.push_back(s);
    }
    return sweeps;
}

namespace {

// The stretches along Z where the outline lies across the crest line, on
// the side away from the material, chord by chord: a line is its own chord,
// an arc is followed closely enough.
template <class Visit>
void ForEachCrossing(const ClearanceOutline& outline, const ThreadSweep& sweep, double deeper, double tolerance,
                     Visit&& visit) {
    const auto across = [&](Point2D p, Point2D q) {
        const double wp = Below(sweep, deeper, p) + tolerance, wq = Below(sweep, deeper, q) + tolerance;
        if (wp >= 0.0 && wq >= 0.0) return;
        double z1 = p.x, z2 = q.x;
        if (wp >= 0.0) z1 = p.x + (q.x - p.x) * wp / (wp - wq);
        if (wq >= 0.0) z2 = p.x + (q.x - p.x) * wp / (wp - wq);
        visit(std::min(z1, z2), std::max(z1, z2));
    };
    for (const Curve2D& piece : outline.Pieces()) {
        const int chords = piece.arc ? 64 : 1;
        Point2D p = piece.a;
        for (int k = 1; k <= chords; ++k) {
            const Point2D q = k == chords ? piece.b : piece.At(static_cast<double>(k) / chords);
            across(p, q);
            p = q;
        }
    }
}

}  // namespace

ThreadRoom RoomAlongThread(const ClearanceOutline& part, const ThreadSweep& sweep, double tolerance) {
    ThreadRoom room;
    // The material's side: just off the middle of the line.
    const double probe = std::max(10.0 * tolerance, 1e-3);
    const Point2D mid{0.5 * (sweep.a.x + sweep.b.x), 0.5 * (sweep.a.y + sweep.b.y)};
    const bool towardsAxis = part.Inside({mid.x, mid.y + probe});
    if (towardsAxis == part.Inside({mid.x, mid.y - probe})) return room;
    room.deeper = towardsAxis ? 1.0 : -1.0;
    const double zmin = std::min(sweep.a.x, sweep.b.x), zmax = std::max(sweep.a.x, sweep.b.x);
    ForEachCrossing(part, sweep, room.deeper, tolerance, [&](double lo, double hi) {
        if (lo + hi < zmin + zmax) {
            room.lo = std::max(room.lo, hi);
        } else {
            room.hi = std::min(room.hi, lo);
        }
    });
    return room;
}

void NarrowRoomByStock(ThreadRoom& room, const ClearanceOutline& stock, const ThreadSweep& sweep, double tolerance) {
    if (room.deeper == 0.0 || stock.Empty()) return;
    const double zmin = std::min(sweep.a.x, sweep.b.x), zmax = std::max(sweep.a.x, sweep.b.x);
    // Stock across the line itself is stock not yet turned to the thread, no
    // obstacle past its end.
    ForEachCrossing(stock, sweep, room.deeper, tolerance, [&](double lo, double hi) {
        if (sweep.runOutAtLo && hi <= zmin + tolerance) room.lo = std::max(room.lo, hi);
        if (!sweep.runOutAtLo && lo >= zmax - tolerance) room.hi = std::min(room.hi, lo);
    });
    // Past the bar's end towards the chuck there is no bar to cut.
    room.lo = std::max(room.lo, stock.Bounds().xmin);
}

void WidenForInsert(ThreadSweep& sweep, double deeper, const ThreadInsert& insert, const ClearanceOutline& part) {
    if (insert.pieces.empty() || deeper == 0.0) return;
    const Box2D& bounds = part.Bounds();
    // How far the outline reaches along Z (towards: -1 or +1) from the nose
    // centre at z at the thread's depth, the nose radius at least: a line
    // cut at the part's span exactly, an arc through points close together.
    const auto reach = [&](double z, double towards) {
        const double x = LineX(sweep, z) + deeper * (sweep.depth - sweep.r);
        const double from = bounds.ymin - x, to = bounds.ymax - x;
        double farthest = sweep.r;
        const auto take = [&](Point2D o) {
            if (o.y >= from && o.y <= to) farthest = std::max(farthest, towards * o.x);
        };
        for (const Curve2D& piece : insert.pieces) {
            if (piece.arc) {
                const int n = std::clamp(static_cast<int>(std::ceil(piece.Length() / 0.005)), 1, 10000);
                for (int k = 0; k <= n; ++k) take(piece.At(static_cast<double>(k) / n));
                continue;
            }
            take(piece.a);
            take(piece.b);
            for (const double y : {from, to})
                if ((piece.a.y - y) * (piece.b.y - y) < 0.0)
                    take({piece.a.x + (piece.b.x - piece.a.x) * (y - piece.a.y) / (piece.b.y - piece.a.y), y});
        }
        return farthest;
    };
    const double lo = sweep.lo + sweep.r, hi = sweep.hi - sweep.r;
    sweep.lo = lo - reach(lo, -1.0);
    sweep.hi = hi + reach(hi, 1.0);
}

std::vector<ThreadBand> ThreadBandsOf(const CTurn& op, const ClearanceOutline& part, const ThreadInsert& insert,
                                      double tolerance, const ClearanceOutline* stock) {
    std::vector<ThreadBand> bands;
    if (part.Empty()) return bands;
    for (ThreadSweep sweep : ThreadSweepsOf(op, insert.r)) {
        ThreadRoom room = RoomAlongThread(part, sweep, tolerance);
        if (room.deeper == 0.0) continue;
        if (stock) NarrowRoomByStock(room, *stock, sweep, tolerance);
        WidenForInsert(sweep, room.deeper, insert, part);
        bands.push_back({sweep, room.deeper, std::max(sweep.lo, room.lo), std::min(sweep.hi, room.hi)});
    }
    return bands;
}

double OutsideThreadBands(const std::vector<ThreadBand>& bands, Point2D p) {
    double least = std::numeric_limits<double>::infinity();
    for (const ThreadBand& band : bands) least = std::min(least, OutsideBand(band, p));
    return least;
}

double ThreadPassReach(const std::vector<ThreadBand>& bands, const ClearanceOutline& part, const Curve2D& centre,
                       const ThreadInsert& insert, double tolerance) {
    double least = bands.empty() ? 0.0 : std::numeric_limits<double>::infinity();
    for (const ThreadBand& band : bands) {
        least = std::min(least, Reach(band, part, centre, insert, tolerance));
        if (least <= tolerance) break;
    }
    return least;
}

// ---------------------------------------------------------------- the groove cut so far

ThreadGroove::ThreadGroove(const std::vector<ThreadBand>& bands) : cut_(bands), reached_(bands.size(), false) {}

void ThreadGroove::Cut(const Curve2D& centre, double r) {
    const Box2D box = centre.Box();
    for (std::size_t k = 0; k < cut_.size(); ++k) {
        ThreadBand& band = cut_[k];
        if (box.xmax + r < band.lo || box.xmin - r > band.hi) continue;
        // The nose's lowest point below the crest line, at the deeper end.
        const double deepest =
            std::max(Below(band.sweep, band.deeper, centre.a), Below(band.sweep, band.deeper, centre.b)) +
            r * NormalScale(band.sweep);
        band.sweep.depth = reached_[k] ? std::max(band.sweep.depth, deepest) : deepest;
        reached_[k] = true;
    }
}

std::vector<ThreadBand> ThreadGroove::Reached() const {
    std::vector<ThreadBand> cut;
    for (std::size_t k = 0; k < cut_.size(); ++k)
        if (reached_[k]) cut.push_back(cut_[k]);
    return cut;
}

bool ThreadGroove::Holds(const ClearanceOutline& material, const Curve2D& centre, double r, double tolerance) const {
    // Along the groove the helix turns past the tool: a move along it, or
    // slanting, cuts the thread's flanks.
    if (centre.arc || std::fabs(centre.a.x - centre.b.x) > 1e-6) return false;
    const std::vector<ThreadBand> cut = Reached();
    if (cut.empty()) return false;
    ThreadInsert nose;
    nose.r = r;
    return ThreadPassReach(cut, material, centre, nose, tolerance) <= tolerance;
}

// ---------------------------------------------------------------- the travel past the line's end

namespace {

// Whether a point lies in the band's groove (or above it) and not on its
// edge: material there is the thread's own to cut. The groove's bottom is
// the nose's own path: a point on it is the insert's, to the machine's
// resolution.
bool InGroove(const ThreadBand& band, Point2D p) {
    constexpr double kEdge = 1e-6, kBottom = 1e-3;
    return p.x > band.lo + kEdge && p.x < band.hi - kEdge &&
           Below(band.sweep, band.deeper, p) < band.sweep.depth + kBottom;
}

// Points along a piece: its ends, and along an arc no further apart than
// 5 micrometres (where a straight piece can meet it).
void AddSamples(const Curve2D& c, std::vector<Point2D>& out) {
    const int n = c.arc ? std::clamp(static_cast<int>(std::ceil(c.Length() / 0.005)), 1, 20000) : 1;
    for (int k = 0; k <= n; ++k) out.push_back(k == n ? c.b : c.At(static_cast<double>(k) / n));
}

Curve2D MovedBy(Curve2D c, Point2D by) {
    c.a = {c.a.x + by.x, c.a.y + by.y};
    c.b = {c.b.x + by.x, c.b.y + by.y};
    c.c = {c.c.x + by.x, c.c.y + by.y};
    return c;
}

// Whether the point lies inside the polygon (crossings of a ray towards -x).
bool InPolygon(const std::vector<Point2D>& polygon, Point2D p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2D& a = polygon[i];
        const Point2D& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) < p.x) inside = !inside;
    }
    return inside;
}

// The insert moved along the line past its end, against one material: its
// outline and the material's near the way, sampled where a straight piece
// can meet them, and the nearest contact found so far.
class Travel {
public:
    Travel(const ClearanceOutline& material, const ThreadBand& band, const ThreadInsert& insert, Point2D from,
           Point2D d, double limit)
        : material_(material), band_(band), d_(d), limit_(limit) {
        result_.travel = limit;
        // The nose circle in two halves, and the outline.
        if (insert.r > 1e-9) {
            tool_.push_back(Curve2D::Arc(from, insert.r, 0.0, PI));
            tool_.push_back(Curve2D::Arc(from, insert.r, PI, PI));
        }
        for (const Curve2D& piece : insert.pieces) tool_.push_back(MovedBy(piece, from));
        if (tool_.empty()) tool_.push_back(Curve2D::Line(from, from));
        for (const Curve2D& piece : tool_) AddSamples(piece, toolPoints_);
        for (const Curve2D& piece : insert.pieces) AddSamples(MovedBy(piece, from), outline_);
        Box2D swept = tool_.front().Box();
        for (const Curve2D& piece : tool_) swept.Add(piece.Box());
        extent_ = std::hypot(swept.xmax - swept.xmin, swept.ymax - swept.ymin);
        Box2D ahead = swept;
        ahead.xmin += d.x * limit, ahead.xmax += d.x * limit, ahead.ymin += d.y * limit, ahead.ymax += d.y * limit;
        swept.Add(ahead);
        for (const Curve2D& piece : material.Pieces()) {
            if (!piece.Box().Overlaps(swept, 1e-6)) continue;
            near_.push_back(&piece);
            AddSamples(piece, materialPoints_);
        }
        from_ = from;
        r_ = insert.r;
    }

    // Whether it stands in the material where it starts (touching it does
    // not count, to the machine's resolution).
    bool StandsIn() {
        constexpr double kTouch = 1e-3;
        const auto touches = [&](Point2D q) {
            for (const Curve2D& piece : tool_)
                if (piece.Distance(q) < kTouch) return true;
            return false;
        };
        // How far it went in, along the way it moves: a point of the insert
        // back to where it left the material, a point of the material on to
        // the insert's edge it came in over. The deepest is the place, its
        // depth a travel below 0.
        for (const Point2D& p : toolPoints_)
            if (!InGroove(band_, p) && material_.Inside(p) && material_.Distance(Curve2D::Line(p, p), kTouch) >= kTouch)
                Within(p, -1.0, material_.Pieces(), p);
        for (const Point2D& q : materialPoints_)
            if (!InGroove(band_, q) && (Dist(q, from_) < r_ || (outline_.size() > 2 && InPolygon(outline_, q))) &&
                !touches(q))
                Within(q, 1.0, tool_, q);
        result_.already = result_.met;
        return result_.met;
    }

    // Moving on, the insert's points run into the material's pieces and the
    // material's points into the insert's: the nearest of either is the first
    // contact of the two outlines.
    void FollowOutlines() {
        std::vector<CurveHit> hits;
        for (const Point2D& p : toolPoints_) {
            const Curve2D ray = Curve2D::Line(p, {p.x + d_.x * limit_, p.y + d_.y * limit_});
            for (const Curve2D* piece : near_) {
                hits.clear();
                IntersectCurves(ray, *piece, 1e-9, hits);
                for (const CurveHit& h : hits)
                    if (!InGroove(band_, h.p)) Meet(h.t1 * limit_, h.p);
            }
        }
        for (const Point2D& q : materialPoints_) {
            if (InGroove(band_, q)) continue;
            const Curve2D ray = Curve2D::Line(q, {q.x - d_.x * limit_, q.y - d_.y * limit_});
            for (const Curve2D& piece : tool_) {
                hits.clear();
                IntersectCurves(ray, piece, 1e-9, hits);
                for (const CurveHit& h : hits) Meet(h.t1 * limit_, q);
            }
        }
    }

    // The groove ends across the line where the room does: material that
    // runs on past that end (bar past the part) has no outline there.
    void CrossRoomEnds() {
        if (std::fabs(d_.x) < 1e-12) return;
        const double past = d_.x > 0.0 ? 1e-6 : -1e-6;
        for (const double end : {band_.lo, band_.hi}) {
            if (!std::isfinite(end)) continue;
            for (const Point2D& p : toolPoints_) {
                const double travel = (end - p.x) / d_.x;
                if (travel < 0.0 || travel >= result_.travel) continue;
                const Point2D at{end, p.y + d_.y * travel};
                if (material_.Inside({end + past, at.y}) && !InGroove(band_, {end + past, at.y})) Meet(travel, at);
            }
        }
    }

    const ThreadObstacle& Result() const { return result_; }

private:
    // A point standing inside: the distance from it along the way (sense 1)
    // or back against it (-1) to the nearest of the pieces, as far as the
    // insert reaches along it, is how deep it went in; `at` is where.
    template <class Pieces>
    void Within(Point2D from, double sense, const Pieces& pieces, Point2D at) {
        const double reach = 2.0 * r_ + extent_;
        const Point2D to{from.x + sense * d_.x * reach, from.y + sense * d_.y * reach};
        const Curve2D ray = Curve2D::Line(from, to);
        const Box2D box = ray.Box();
        double depth = reach;
        std::vector<CurveHit> hits;
        for (const Curve2D& piece : pieces) {
            if (!piece.Box().Overlaps(box, 1e-6)) continue;
            hits.clear();
            IntersectCurves(ray, piece, 1e-9, hits);
            for (const CurveHit& h : hits) depth = std::min(depth, h.t1 * reach);
        }
        // Back over a room's end, where the groove ends across the line, a
        // point of the insert left the material it stands in (bar past the part).
        if (sense < 0.0 && std::fabs(d_.x) > 1e-12) {
            for (const double end : {band_.lo, band_.hi}) {
                const double u = std::isfinite(end) ? (end - from.x) / (sense * d_.x) : -1.0;
                if (u >= 0.0) depth = std::min(depth, u);
            }
        }
        if (!result_.met || -depth < result_.travel) {
            result_.travel = -depth;
            result_.at = at;
            result_.met = true;
        }
    }

    void Meet(double travel, Point2D at) {
        if (result_.met && travel >= result_.travel) return;
        result_.travel = std::max(0.0, travel);
        result_.at = at;
        result_.met = true;
    }

    const ClearanceOutline& material_;
    const ThreadBand& band_;
    Point2D d_, from_;
    double limit_ = 0.0, r_ = 0.0;
    double extent_ = 0.0;  // the diagonal of the insert's box
    std::vector<Curve2D> tool_;
    std::vector<Point2D> toolPoints_, outline_, materialPoints_;
    std::vector<const Curve2D*> near_;
    ThreadObstacle result_;
};

}  // namespace

ThreadObstacle FreeTravel(const ClearanceOutline& material, const ThreadBand& band, const ThreadInsert& insert,
                          Point2D from, Point2D d, double limit) {
    if (material.Empty() || !(limit > 0.0)) {
        ThreadObstacle none;
        none.travel = limit;
        return none;
    }
    Travel travel(material, band, insert, from, d, limit);
    if (travel.StandsIn()) return travel.Result();
    travel.FollowOutlines();
    travel.CrossRoomEnds();
    return travel.Result();
}

}  // namespace zarvento
