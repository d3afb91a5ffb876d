// The moves a Fanuc-T kind of control makes of its canned cycles: roughing
// layers and the contour pass, the finishing pass, thread passes with their
// infeed, pecks and tapping strokes.
#include "post/control_cycles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/numbers.h"

namespace zarvento {

namespace {

// Lengths below this are no move; a layer this near the profile's deepest
// point is the contour pass's.
constexpr double kTiny = 1e-6;
constexpr double kLevelTolerance = 1e-4;
// No program a control takes runs a cycle into more layers or passes.
constexpr long kMaxLayers = 10000;
constexpr int kMaxPasses = 10000;

WrittenMove Move(int g, double z1, double x1, double z2, double x2, double feed) {
    WrittenMove m;
    m.g = g;
    m.z1 = z1, m.x1 = x1, m.z2 = z2, m.x2 = x2;
    m.feed = feed;
    return m;
}

// The roughing cycle's own plane: u runs along Z the way the profile goes,
// d is the depth below the start point's level towards the profile.
struct Plane {
    double z0 = 0.0, x0 = 0.0;
    double du = 1.0, sd = 1.0;

    double U(double z) const { return du * z; }
    double D(double x) const { return sd * (x - x0); }
    double Z(double u) const { return du * u; }
    double X(double d) const { return x0 + sd * d; }
};

struct Point {
    double u = 0.0, d = 0.0;
};

// A piece of the profile in the cycle's plane, monotone in u and in d: a
// line, or a part of an arc between its extremes.
struct Piece {
    Point a, b;
    bool arc = false;
    double cu = 0.0, cd = 0.0, r = 0.0;
    double angle1 = 0.0, sweep = 0.0;  // the arc's start angle and sweep in the plane

    Point At(double t) const {
        if (!arc) return {a.u + (b.u - a.u) * t, a.d + (b.d - a.d) * t};
        const double angle = angle1 + sweep * t;
        return {cu + r * std::cos(angle), cd + r * std::sin(angle)};
    }
};

bool Inside(double angle, double from, double sweep) {
    // Whether the angle lies strictly inside the sweep begun at `from`.
    double rel = sweep >= 0 ? angle - from : from - angle;
    rel = std::fmod(rel, 2 * PI);
    if (rel < 0) rel += 2 * PI;
    return rel > 1e-9 && rel < std::fabs(sweep) - 1e-9;
}

// The profile's moves in the cycle's plane, arcs cut at their extremes in d.
// False when the profile turns back along u after its first move (the
// approach from the start, which the allowance may move behind it).
bool PiecesOf(const std::vector<WrittenMove>& profile, const Plane& p, std::vector<Piece>& pieces) {
    for (const WrittenMove& m : profile) {
        Piece piece;
        piece.a = {p.U(m.z1), p.D(m.x1)};
        piece.b = {p.U(m.z2), p.D(m.x2)};
        if (&m == &profile.front()) {
            pieces.push_back(piece);
            continue;
        }
        if (!(m.Arc() && m.r > kTiny)) {
            if (piece.b.u < piece.a.u - kLevelTolerance) return false;
            pieces.push_back(piece);
            continue;
        }
        // The map to the plane turns the sense of the arc when it mirrors.
        piece.arc = true;
        piece.cu = p.U(m.cz);
        piece.cd = p.D(m.cx);
        piece.r = m.r;
        piece.angle1 = std::atan2(piece.a.d - piece.cd, piece.a.u - piece.cu);
        piece.sweep = m.sweep * p.du * p.sd;
        // Along u an arc may not reach past its ends (at its extremes, the
        // angles 0 and pi), by more than the words' rounding moves them.
        if (piece.b.u < piece.a.u - kLevelTolerance) return false;
        if (Inside(0.0, piece.angle1, piece.sweep) && piece.cu + piece.r > piece.b.u + kLevelTolerance) return false;
        if (Inside(PI, piece.angle1, piece.sweep) && piece.cu - piece.r < piece.a.u - kLevelTolerance) return false;
        // Cut where d is extreme (angles +-pi/2), so that each part is monotone.
        std::vector<double> cuts{0.0};
        for (const double extreme : {PI / 2, -PI / 2}) {
            if (!Inside(extreme, piece.angle1, piece.sweep)) continue;
            double rel = piece.sweep >= 0 ? extreme - piece.angle1 : piece.angle1 - extreme;
            rel = std::fmod(rel, 2 * PI);
            if (rel < 0) rel += 2 * PI;
            const double at = rel / std::fabs(piece.sweep);
            if (at > 1e-6 && at < 1.0 - 1e-6) cuts.push_back(at);
        }
        cuts.push_back(1.0);
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            Piece part = piece;
            part.angle1 = piece.angle1 + piece.sweep * cuts[k];
            part.sweep = piece.sweep * (cuts[k + 1] - cuts[k]);
            part.a = part.At(0.0);
            part.b = part.At(1.0);
            pieces.push_back(part);
        }
    }
    return true;
}

// Where a monotone piece reaches the level d = level (it crosses it).
double CrossingU(const Piece& piece, double level) {
    if (!piece.arc) {
        const double span = piece.b.d - piece.a.d;
        if (std::fabs(span) < kTiny) return piece.a.u;
        return piece.a.u + (level - piece.a.d) / span * (piece.b.u - piece.a.u);
    }
    // Monotone in d: halving finds it to the last bit in a fixed number of steps.
    double lo = 0.0, hi = 1.0;
    const bool rising = piece.b.d > piece.a.d;
    for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        if ((piece.At(mid).d < level) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return piece.At((lo + hi) / 2).u;
}

struct Interval {
    double ua = 0.0, ub = 0.0;
};

// The stretches along u where the level lies above the profile (the profile
// deeper than the level): material the layer cuts. A profile running on the
// level is not deeper: an arc's end and the line after it differ there in
// the last bits, and read one deeper and the other not the layer would run
// on past the profile's rise.
std::vector<Interval> MaterialAt(const std::vector<Piece>& pieces, double level) {
    std::vector<Interval> out;
    bool inside = false;
    double from = 0.0;
    for (const Piece& piece : pieces) {
        const bool a = piece.a.d > level + kTiny, b = piece.b.d > level + kTiny;
        if (a == b) continue;
        const double u = CrossingU(piece, level);
        if (b) {
            from = u;
        } else if (u > from + kLevelTolerance) {
            out.push_back({from, u});
        }
        inside = b;
    }
    if (inside && !pieces.empty() && pieces.back().b.u > from + kLevelTolerance)
        out.push_back({from, pieces.back().b.u});
    return out;
}

// The roughing's moves, made in the cycle's plane.
class Roughing {
public:
    Roughing(const RoughingCycle& cycle, const Plane& plane, int plungeG)
        : cycle_(cycle), plane_(plane), plungeG_(plungeG) {}

    void Layers(const std::vector<Piece>& pieces, double deepest) {
        Point p{plane_.U(plane_.z0), 0.0};
        const double uStart = p.u;
        for (long i = 1; i <= kMaxLayers; ++i) {
            const double level = static_cast<double>(i) * cycle_.depth;
            if (level >= deepest - kLevelTolerance) break;
            // Nothing lies behind the start point: the cycle's area begins there.
            std::vector<Interval> stretches;
            for (Interval s : MaterialAt(pieces, level)) {
                s.ua = std::max(s.ua, uStart);
                if (s.ub > s.ua + kLevelTolerance) stretches.push_back(s);
            }
            // Type I cuts no pocket: only a stretch from the start side.
            if (!cycle_.pockets && !stretches.empty())
                stretches.resize(stretches.front().ua <= uStart + kLevelTolerance ? 1 : 0);
            levels_.push_back({level, stretches});
            for (std::size_t k = 0; k < stretches.size(); ++k) {
                const Interval s = stretches[k];
                if (k == 0 && s.ua <= uStart + kLevelTolerance) {
                    Travel(p, uStart, levels_.size() - 1);
                    Add(plungeG_, p, {uStart, level});
                    if (s.ua > uStart + kTiny) Add(1, {uStart, level}, {s.ua, level});
                } else {
                    Travel(p, s.ua, levels_.size() - 1);
                    Add(1, p, {s.ua, level});
                }
                Add(1, {s.ua, level}, {s.ub, level});
                p = {s.ub, level};
                if (cycle_.retract > kTiny) {
                    const Point back{s.ub - std::min(cycle_.retract, s.ub - s.ua), level - cycle_.retract};
                    Add(1, p, back);
                    p = back;
                }
            }
            Travel(p, uStart, levels_.size());
        }
        Add(0, p, {uStart, 0.0});
    }

    std::vector<WrittenMove>& Moves() { return moves_; }

private:
    struct Level {
        double level = 0.0;
        std::vector<Interval> stretches;
    };

    void Add(int g, Point a, Point b) {
        if (std::fabs(a.u - b.u) < kTiny && std::fabs(a.d - b.d) < kTiny) return;
        moves_.push_back(Move(g, plane_.Z(a.u), plane_.X(a.d), plane_.Z(b.u), plane_.X(b.d), cycle_.feed));
    }

    // The depth the tool may travel at between u1 and u2: just above the
    // deepest of the first `count` levels that was cut all the way across,
    // else the start point's level.
    double TravelDepth(double u1, double u2, std::size_t count) const {
        const double lo = std::min(u1, u2), hi = std::max(u1, u2);
        for (std::size_t j = count; j-- > 0;)
            for (const Interval& s : levels_[j].stretches)
                if (s.ua <= lo + kLevelTolerance && s.ub >= hi - kLevelTolerance)
                    return std::max(0.0, levels_[j].level - cycle_.retract);
        return 0.0;
    }

    // Rapid out to the travel depth, along to u and (no deeper) there.
    void Travel(Point& p, double u, std::size_t count) {
        if (std::fabs(p.u - u) < kTiny) return;
        const double travel = TravelDepth(p.u, u, count);
        if (travel < p.d - kTiny) {
            Add(0, p, {p.u, travel});
            p.d = travel;
        }
        Add(0, p, {u, p.d});
        p.u = u;
    }

    const RoughingCycle& cycle_;
    const Plane& plane_;
    const int plungeG_;
    std::vector<Level> levels_;
    std::vector<WrittenMove> moves_;
};

WrittenMove Shifted(WrittenMove m, double dz, double dx) {
    m.z1 += dz, m.z2 += dz, m.cz += dz;
    m.x1 += dx, m.x2 += dx, m.cx += dx;
    return m;
}

// The profile's moves from the start along it at feed (its first block in its
// own mode), then back to the start, X first.
void ContourPass(const std::vector<WrittenMove>& profile, double z0, double x0, double feed,
                 std::vector<WrittenMove>& out) {
    for (std::size_t k = 0; k < profile.size(); ++k) {
        WrittenMove m = profile[k];
        // A rapid in the profile is a cut of the profile as any other move.
        if (k > 0 && m.g == 0) m.g = 1;
        if (k == 0) m.z1 = z0, m.x1 = x0;
        m.feed = feed;
        out.push_back(m);
    }
    const WrittenMove& last = out.back();
    const double z = last.z2, x = last.x2;
    if (std::fabs(x - x0) > kTiny) out.push_back(Move(0, z, x, z, x0, feed));
    if (std::fabs(z - z0) > kTiny) out.push_back(Move(0, z, x0, z0, x0, feed));
}

bool SetUpPlane(double z0, double x0, const std::vector<WrittenMove>& profile, Plane& plane, std::string& fault) {
    plane.z0 = z0, plane.x0 = x0;
    const double along = profile.back().z2 - profile.front().z2;
    if (std::fabs(along) < kLevelTolerance) {
        fault = "the profile has no length along Z";
        return false;
    }
    plane.du = along > 0 ? 1.0 : -1.0;
    // The depth runs from the start towards the profile's furthest point.
    double furthest = 0.0;
    for (const WrittenMove& m : profile)
        for (const double x : {m.x1, m.x2})
            if (std::fabs(x - x0) > std::fabs(furthest)) furthest = x - x0;
    if (std::fabs(furthest) < kLevelTolerance) {
        fault = "the profile does not leave the start point's level";
        return false;
    }
    plane.sd = furthest > 0 ? 1.0 : -1.0;
    return true;
}

}  // namespace

std::vector<WrittenMove> RoughingMoves(const RoughingCycle& cycle, double z0, double x0,
                                       const std::vector<WrittenMove>& profile, std::string& fault) {
    fault.clear();
    if (profile.empty()) return fault = "the profile has no moves", std::vector<WrittenMove>();
    if (!(cycle.depth > kTiny) || !std::isfinite(cycle.depth))
        return fault = "no depth of cut above zero", std::vector<WrittenMove>();
    if (!(cycle.retract >= 0.0) || !std::isfinite(cycle.retract))
        return fault = "a retract below zero", std::vector<WrittenMove>();
    // The finishing shape is the profile moved by the allowance; the start stays.
    std::vector<WrittenMove> shape;
    shape.reserve(profile.size());
    for (const WrittenMove& m : profile) shape.push_back(Shifted(m, cycle.allowanceZ, cycle.allowanceX));
    shape.front().z1 = z0, shape.front().x1 = x0;
    Plane plane;
    if (!SetUpPlane(z0, x0, shape, plane, fault)) return {};
    std::vector<Piece> pieces;
    if (!PiecesOf(shape, plane, pieces)) return fault = "the profile turns back along Z", std::vector<WrittenMove>();
    double deepest = 0.0;
    for (const Piece& p : pieces) deepest = std::max({deepest, p.a.d, p.b.d});
    if (!std::isfinite(deepest)) return fault = "a profile no control reaches", std::vector<WrittenMove>();
    if (deepest / cycle.depth > static_cast<double>(kMaxLayers))
        return fault = "too many layers", std::vector<WrittenMove>();
    Roughing roughing(cycle, plane, profile.front().g == 0 ? 0 : 1);
    roughing.Layers(pieces, deepest);
    std::vector<WrittenMove> out = std::move(roughing.Moves());
    ContourPass(shape, z0, x0, cycle.feed, out);
    return out;
}

std::vector<WrittenMove> FinishingMoves(double z0, double x0, const std::vector<WrittenMove>& profile, double feed,
                                        std::string& fault) {
    fault.clear();
    if (profile.empty()) return fault = "the profile has no moves", std::vector<WrittenMove>();
    std::vector<WrittenMove> out;
    ContourPass(profile, z0, x0, feed, out);
    return out;
}

std::vector<WrittenMove> ThreadingMoves(const ThreadingCycle& c, double z0, double x0, std::string& fault) {
    fault.clear();
    if (!(c.height > kTiny) || !std::isfinite(c.height)) return fault = "no thread height", std::vector<WrittenMove>();
    if (!(c.firstCut > kTiny) || !std::isfinite(c.firstCut))
        return fault = "no depth of the first cut", std::vector<WrittenMove>();
    if (!(c.lead > kTiny) || !std::isfinite(c.lead)) return fault = "no lead", std::vector<WrittenMove>();
    // Radii: the root's line from the start's Z to the end, the start outside
    // it (an outer thread) or inside.
    const double rEnd = -c.xEnd, rStart = rEnd + c.taper, rA = -x0;
    const double length = c.zEnd - z0;
    if (std::fabs(length) < kLevelTolerance) return fault = "the thread has no length", std::vector<WrittenMove>();
    const double out = rA > rStart ? 1.0 : -1.0;
    const double along = length > 0 ? 1.0 : -1.0;
    const double flank = std::tan(std::clamp(c.angle, 0.0, 179.0) * PI / 360.0);
    const auto rootAt = [&](double z) { return rStart + (rEnd - rStart) * (z - z0) / length; };

    std::vector<double> depths;
    const double rough = c.height - std::max(0.0, c.finishAllowance);
    double last = 0.0;
    for (int n = 1; last < rough - kTiny; ++n) {
        if (n > kMaxPasses) return fault = "too many passes", std::vector<WrittenMove>();
        double depth = c.firstCut * std::sqrt(static_cast<double>(n));
        if (n > 1 && depth - last < c.minimumCut) depth = last + c.minimumCut;
        depth = std::min(depth, rough);
        depths.push_back(depth);
        last = depth;
    }
    for (int k = 0; k < std::min(c.finishingPasses, kMaxPasses); ++k) depths.push_back(c.height);

    std::vector<WrittenMove> moves;
    for (const double depth : depths) {
        const double zs = z0 + along * depth * flank;
        const double rs = rootAt(zs) + out * (c.height - depth);
        const double pull = std::min(std::max(0.0, c.chamfer), std::fabs(c.zEnd - zs));
        const double zc = c.zEnd - along * pull;
        const double rc = rootAt(zc) + out * (c.height - depth);
        moves.push_back(Move(0, z0, -rA, zs, -rs, c.lead));
        moves.push_back(Move(32, zs, -rs, zc, -rc, c.lead));
        double ze = zc, re = rc;
        if (pull > kTiny) {
            // The pull-out runs at 45 degrees out of the thread, still in step.
            ze = c.zEnd;
            re = rc + out * pull;
            moves.push_back(Move(32, zc, -rc, ze, -re, c.lead));
        }
        moves.push_back(Move(0, ze, -re, ze, -rA, c.lead));
        moves.push_back(Move(0, ze, -rA, z0, -rA, c.lead));
    }
    return moves;
}

std::vector<WrittenMove> PeckDrillingMoves(double z0, double x0, double zEnd, double peck, double dwell, double feed,
                                           double clearance, std::string& fault) {
    fault.clear();
    std::vector<WrittenMove> moves;
    const double total = std::fabs(zEnd - z0);
    if (!std::isfinite(total)) return fault = "a hole no control reaches", moves;
    if (total < kTiny) return moves;
    const double along = zEnd > z0 ? 1.0 : -1.0;
    if (!(peck > kTiny) || !std::isfinite(peck)) peck = total;
    if (total / peck > kMaxPasses) return fault = "too many pecks", moves;
    double done = 0.0, from = z0;
    for (;;) {
        done = std::min(total, done + peck);
        const double bottom = z0 + along * done;
        moves.push_back(Move(1, from, x0, bottom, x0, feed));
        if (done >= total - kTiny) {
            if (dwell > 0.0) {
                WrittenMove wait = Move(4, bottom, x0, bottom, x0, feed);
                wait.dwell = dwell;
                moves.push_back(wait);
            }
            moves.push_back(Move(0, bottom, x0, z0, x0, feed));
            break;
        }
        moves.push_back(Move(0, bottom, x0, z0, x0, feed));
        from = bottom - along * std::min(std::max(0.0, clearance), done);
        moves.push_back(Move(0, z0, x0, from, x0, feed));
    }
    return moves;
}

std::vector<WrittenMove> TappingMoves(double z0, double x0, double zEnd, double lead, double dwell) {
    std::vector<WrittenMove> moves;
    if (std::fabs(zEnd - z0) < kTiny) return moves;
    moves.push_back(Move(1, z0, x0, zEnd, x0, lead));
    if (dwell > 0.0) {
        WrittenMove wait = Move(4, zEnd, x0, zEnd, x0, lead);
        wait.dwell = dwell;
        moves.push_back(wait);
    }
    moves.push_back(Move(1, zEnd, x0, z0, x0, lead));
    return moves;
}

}  // namespace zarvento
