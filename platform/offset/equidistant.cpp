// Equidistant: the raw offset (piece offsets joined by arcs about the corners),
// split at its own crossings, and the pieces nearer than the distance to the
// source dropped. Candidate pairs and distance queries go through a box tree,
// so the work grows as n log n with the number of pieces.
#include "platform/offset/equidistant.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/core/check.h"
#include "platform/core/numbers.h"

namespace zarvento {

namespace {

bool Finite(Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Point2D LeftNormal(Point2D t) { return {-t.y, t.x}; }

Point2D Along(Point2D p, Point2D dir, double s) { return {p.x + s * dir.x, p.y + s * dir.y}; }

double Angle(Point2D from, Point2D to) { return std::atan2(to.y - from.y, to.x - from.x); }

// How an error names the unit at index i.
std::string UnitName(std::size_t i) { return "unit " + std::to_string(i + 1); }

// Puts an arc's end points on its circle as exactly as the numbers allow.
// Read from a model, the ends of an arc miss its circle by the rounding of
// the data; the circle about a neighbour's end that bounds the offset then
// reaches past the arc's own offset by as much, cuts a crumb off its end,
// and the offset falls apart there. The centre moves along the
// perpendicular through the chord's middle, but no farther than a few times
// the miss: over a short chord that move grows as the chord shrinks and
// would turn the arc's tangents, and a short arc keeps its centre and takes
// the ends' mean distance as its radius instead.
void FitArcToEnds(Curve2D& c) {
    const Point2D m{0.5 * (c.a.x + c.b.x), 0.5 * (c.a.y + c.b.y)};
    const double chord = Dist(c.a, c.b);
    if (!(chord > 0.0)) return;
    const double miss = std::max(std::abs(Dist(c.a, c.c) - c.r), std::abs(Dist(c.b, c.c) - c.r));
    // An arc that lies on its ends to the last digits keeps them.
    if (miss <= 1e-12 * (1.0 + c.r)) return;
    const Point2D n{-(c.b.y - c.a.y) / chord, (c.b.x - c.a.x) / chord};
    const double h = (c.c.x - m.x) * n.x + (c.c.y - m.y) * n.y;
    const Point2D centre = Along(m, n, h);
    if (Dist(centre, c.c) <= 4.0 * miss) c.c = centre;
    c.r = 0.5 * (Dist(c.a, c.c) + Dist(c.b, c.c));
    const double a0 = Angle(c.c, c.a);
    double turn = Angle(c.c, c.b) - (a0 + c.sweep);
    turn -= 2 * PI * std::round(turn / (2 * PI));
    c.sweep += turn;
    c.a0 = a0;
}

// A unit's distance to a point: a segment's inline, for the inner loop of
// the keeping test of dense chains.
inline double DistanceTo(const Curve2D& c, Point2D p) { return c.arc ? c.Distance(p) : c.SegmentDistance(p); }

// The middle of an arc's part between parameters t1 and t2, worked out as
// arc.Sub(t1, t2, ...).At(0.5) works it out, without making the part.
Point2D ArcMiddle(const Curve2D& arc, double t1, double t2) {
    const double phi = (arc.a0 + t1 * arc.sweep) + 0.5 * ((t2 - t1) * arc.sweep);
    return {arc.c.x + arc.r * std::cos(phi), arc.c.y + arc.r * std::sin(phi)};
}

Curve2D Reversed(const Curve2D& c) {
    if (!c.arc) return Curve2D::Line(c.b, c.a);
    Curve2D r = c;
    r.a = c.b;
    r.b = c.a;
    r.a0 = c.a0 + c.sweep;
    r.sweep = -c.sweep;
    return r;
}

// The distance between two boxes, worked out as Box2D::Distance works out a
// point's (for a box of one point it is the same number).
inline double Gap(const Box2D& b, const Box2D& region) {
    const double dx = std::max({b.xmin - region.xmax, 0.0, region.xmin - b.xmax});
    const double dy = std::max({b.ymin - region.ymax, 0.0, region.ymin - b.ymax});
    return std::sqrt(dx * dx + dy * dy);
}

// A bounding-volume tree over boxes: median splits along the longer axis.
class BoxTree {
public:
    explicit BoxTree(const std::vector<Box2D>& boxes) {
        // The splits compare the boxes' doubled centres; each entry carries
        // its centre, so a comparison reads no other array (the entries are
        // moved exactly as their indices would be).
        std::vector<Entry> entries(boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            entries[i] = {{boxes[i].xmin + boxes[i].xmax, boxes[i].ymin + boxes[i].ymax}, static_cast<int>(i)};
        nodes_.reserve(boxes.size() / 2 + 1);
        if (!entries.empty()) root_ = Build(boxes, entries, 0, static_cast<int>(entries.size()));
        // The leaves' boxes in leaf order, read one after the other by a walk.
        order_.resize(entries.size());
        leafBoxes_.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            order_[i] = entries[i].index;
            leafBoxes_[i] = boxes[static_cast<std::size_t>(entries[i].index)];
        }
    }

    // A tree over the boxes of a chain's units in the chain's order: each
    // node holds a run of neighbouring units, halved at its middle, and its
    // box is the union of its children's. Built in linear time, without
    // sorting; for walks whose outcome does not depend on the order the
    // boxes are met in (or that tell when it does).
    static BoxTree InChainOrder(std::vector<Box2D> boxes) {
        BoxTree tree;
        tree.order_.resize(boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) tree.order_[i] = static_cast<int>(i);
        tree.leafBoxes_ = std::move(boxes);
        tree.nodes_.reserve(tree.leafBoxes_.size() / (kRunLeaf / 4) + 1);
        if (!tree.leafBoxes_.empty()) tree.root_ = tree.BuildRuns(0, static_cast<int>(tree.leafBoxes_.size()));
        return tree;
    }

    // Calls visit(slot) for the leaf slots of the boxes within `slack` of
    // `region`, in the order a walk meets them: the order is the tree's own,
    // the same for every region.
    template <class Visit>
    void VisitMeeting(const Box2D& region, double slack, Visit&& visit) const {
        Walk([&](const Box2D& b) { return b.Overlaps(region, slack); }, visit);
    }

    // Calls visit(slot) for the leaf slots of the boxes nearer than `radius`
    // to `region` (a box: to a point in it). The distances are worked out as
    // a box's distance to a point is, and a region holding the point lies no
    // farther from any box than the point does, to the last bit: every box
    // nearer than the radius to a point of the region is among them.
    template <class Visit>
    void VisitNear(const Box2D& region, double radius, Visit&& visit) const {
        Walk([&](const Box2D& b) { return Gap(b, region) < radius; }, visit);
    }

    const Box2D& LeafBox(int slot) const { return leafBoxes_[static_cast<std::size_t>(slot)]; }
    const std::vector<Box2D>& LeafBoxes() const { return leafBoxes_; }
    int Index(int slot) const { return order_[static_cast<std::size_t>(slot)]; }

private:
    struct Entry {
        Point2D centre;
        int index = 0;
    };

    struct Node {
        Box2D box;
        int left = -1, right = -1;  // children, or -1 for a leaf
        int lo = 0, hi = 0;         // leaf range in order_
    };

    int Build(const std::vector<Box2D>& boxes, std::vector<Entry>& entries, int lo, int hi) {
        Node node;
        node.box = boxes[static_cast<std::size_t>(entries[static_cast<std::size_t>(lo)].index)];
        for (int i = lo + 1; i < hi; ++i)
            node.box.Add(boxes[static_cast<std::size_t>(entries[static_cast<std::size_t>(i)].index)]);
        node.lo = lo;
        node.hi = hi;
        const int id = static_cast<int>(nodes_.size());
        nodes_.push_back(node);
        if (hi - lo <= 4) return id;
        const bool alongX = node.box.xmax - node.box.xmin >= node.box.ymax - node.box.ymin;
        const int mid = lo + (hi - lo) / 2;
        const auto first = entries.begin() + lo, middle = entries.begin() + mid, last = entries.begin() + hi;
        if (alongX)
            std::nth_element(first, middle, last,
                             [](const Entry& a, const Entry& b) { return a.centre.x < b.centre.x; });
        else
            std::nth_element(first, middle, last,
                             [](const Entry& a, const Entry& b) { return a.centre.y < b.centre.y; });
        const int left = Build(boxes, entries, lo, mid);
        const int right = Build(boxes, entries, mid, hi);
        nodes_[static_cast<std::size_t>(id)].left = left;
        nodes_[static_cast<std::size_t>(id)].right = right;
        return id;
    }

    BoxTree() = default;

    // The most units a leaf of the chain-order tree holds. Its walks are
    // for near boxes, of which a middle has few: leaves larger than the
    // sorted tree's spare a good part of the nodes the walks test, at a few
    // more leaf boxes tested.
    static constexpr int kRunLeaf = 16;

    int BuildRuns(int lo, int hi) {
        const int id = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
        Node node;
        node.lo = lo;
        node.hi = hi;
        if (hi - lo <= kRunLeaf) {
            node.box = leafBoxes_[static_cast<std::size_t>(lo)];
            for (int i = lo + 1; i < hi; ++i) node.box.Add(leafBoxes_[static_cast<std::size_t>(i)]);
        } else {
            const int mid = lo + (hi - lo) / 2;
            node.left = BuildRuns(lo, mid);
            node.right = BuildRuns(mid, hi);
            node.box = nodes_[static_cast<std::size_t>(node.left)].box;
            node.box.Add(nodes_[static_cast<std::size_t>(node.right)].box);
        }
        nodes_[static_cast<std::size_t>(id)] = node;
        return id;
    }

    // Calls visit(slot) for every leaf slot whose box `accept` takes, below
    // nodes it takes.
    template <class Accept, class Visit>
    void Walk(Accept&& accept, Visit&& visit) const {
        if (root_ < 0) return;
        // Splits at the middle keep the depth under 33 for any int count, and a
        // depth-first walk holds at most depth + 1 nodes.
        std::array<int, 72> stack;
        std::size_t top = 0;
        stack[top++] = root_;
        while (top > 0) {
            const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
            if (!accept(n.box)) continue;
            if (n.left < 0) {
                for (int i = n.lo; i < n.hi; ++i)
                    if (accept(leafBoxes_[static_cast<std::size_t>(i)])) visit(i);
                continue;
            }
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }

    std::vector<int> order_;        // the boxes' indices in leaf order
    std::vector<Box2D> leafBoxes_;  // the boxes in the same order
    std::vector<Node> nodes_;
    int root_ = -1;
};

// A tree over a chain's units in the chain's order: each node holds a run of
// neighbouring units, halved at its middle, bounded by a rectangle along the
// run's chord. Along a smooth stretch a run's rectangle is far thinner than
// its box, so a point at the distance from the chain is near the rectangles
// of the runs by its foot only, not of all the runs the box of whose
// stretch reaches it. Each rectangle is widened by `margin` (far above the
// rounding of its corners and of a distance to it), so a point nearer than
// a radius to a unit, as the unit's own distance says, is nearer than the
// radius and the margin to every rectangle the unit lies in.
class RunTree {
public:
    RunTree(const std::vector<Curve2D>& chain, const std::vector<Box2D>& boxes, double margin)
        : chain_(chain), boxes_(boxes), margin_(margin) {
        runs_.reserve(chain.size() / 2 + 1);
        if (!chain.empty()) Build(0, static_cast<int>(chain.size()));
    }

    // The way from the whole chain down to the run of one unit: that run and
    // the other half at each level, the highest first. A point offset from
    // that unit finds its nearest units in the run, then in the halves from
    // the lowest level up.
    struct Way {
        int first = -1;  // the unit's run; -1 for a unit outside the chain
        // Halving keeps the depth under 33 for any int count.
        std::array<int, 33> halves{};
        std::size_t count = 0;
    };

    Way WayTo(int from) const {
        Way way;
        if (runs_.empty()) return way;
        if (from < 0 || from >= runs_.front().hi) {
            // The walk takes the whole tree.
            way.halves[way.count++] = 0;
            return way;
        }
        int at = 0;
        while (runs_[static_cast<std::size_t>(at)].left >= 0) {
            const Run& run = runs_[static_cast<std::size_t>(at)];
            const bool inLeft = from < runs_[static_cast<std::size_t>(run.left)].hi;
            way.halves[way.count++] = inLeft ? run.right : run.left;
            at = inLeft ? run.left : run.right;
        }
        way.first = at;
        return way;
    }

    // Whether unit k lies in the run a way leads to.
    bool Ends(const Way& way, int k) const {
        if (way.first < 0) return false;
        const Run& run = runs_[static_cast<std::size_t>(way.first)];
        return run.lo <= k && k < run.hi;
    }

    // Drops from a way the halves nearer than `radius` (and the margin) to
    // no point within `spread` of `centre`: a walk along it for such a
    // point leaves out only halves whose rectangle it would not go into.
    // One margin more covers the rounding of the distances.
    void Narrow(Way& way, Point2D centre, double spread, double radius) const {
        const double reach = radius + spread + 2 * margin_;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < way.count; ++i)
            if (SquaredDistance(runs_[static_cast<std::size_t>(way.halves[i])], centre) < reach * reach)
                way.halves[kept++] = way.halves[i];
        way.count = kept;
    }

    // Calls visit(k) for the units in the runs along a way nearer than
    // `radius` (and the margin) to `p` until it returns true; whether it
    // did. The run the way leads to is taken first, whole (the point is
    // offset from one of its units), then the halves from the lowest level
    // up, each walked down.
    template <class Visit>
    bool AnyNear(const Way& way, Point2D p, double radius, Visit&& visit) const {
        if (way.first >= 0) {
            const Run& first = runs_[static_cast<std::size_t>(way.first)];
            for (int k = first.lo; k < first.hi; ++k)
                if (visit(k)) return true;
        }
        // A depth-first walk below the last half adds at most one run a level.
        std::array<int, 72> stack;
        std::copy(way.halves.begin(), way.halves.begin() + static_cast<std::ptrdiff_t>(way.count), stack.begin());
        return WalkDown(stack, way.count, p, radius + margin_, visit);
    }

private:
    // Walks down from the runs on the stack, the top one first.
    template <class Visit>
    bool WalkDown(std::array<int, 72>& stack, std::size_t top, Point2D p, double reach, Visit& visit) const {
        while (top > 0) {
            const Run& run = runs_[static_cast<std::size_t>(stack[--top])];
            if (!(SquaredDistance(run, p) < reach * reach)) continue;
            if (run.left < 0) {
                for (int k = run.lo; k < run.hi; ++k)
                    if (visit(k)) return true;
                continue;
            }
            stack[top++] = run.left;
            stack[top++] = run.right;
        }
        return false;
    }

    struct Run {
        Point2D origin, axis;                           // the chord's start and direction
        double smin = 0, smax = 0, tmin = 0, tmax = 0;  // along the axis and its left normal
        int left = -1, right = -1;
        int lo = 0, hi = 0;
    };

    static void Bound(Run& run, Point2D q) {
        const double dx = q.x - run.origin.x, dy = q.y - run.origin.y;
        const double s = dx * run.axis.x + dy * run.axis.y, t = dy * run.axis.x - dx * run.axis.y;
        run.smin = std::min(run.smin, s);
        run.smax = std::max(run.smax, s);
        run.tmin = std::min(run.tmin, t);
        run.tmax = std::max(run.tmax, t);
    }

    // The square of a point's distance to a run's rectangle: the margin
    // lies far above the rounding of either, so comparing squares with the
    // square of the reach lets in every run a distance would.
    static double SquaredDistance(const Run& run, Point2D p) {
        const double dx = p.x - run.origin.x, dy = p.y - run.origin.y;
        const double s = dx * run.axis.x + dy * run.axis.y, t = dy * run.axis.x - dx * run.axis.y;
        const double ds = std::max({run.smin - s, 0.0, s - run.smax});
        const double dt = std::max({run.tmin - t, 0.0, t - run.tmax});
        return ds * ds + dt * dt;
    }

    static Point2D Corner(const Run& run, double s, double t) {
        return {run.origin.x + s * run.axis.x - t * run.axis.y, run.origin.y + s * run.axis.y + t * run.axis.x};
    }

    int Build(int lo, int hi) {
        const int id = static_cast<int>(runs_.size());
        runs_.emplace_back();
        Run run;
        run.lo = lo;
        run.hi = hi;
        run.origin = chain_[static_cast<std::size_t>(lo)].a;
        const Point2D end = chain_[static_cast<std::size_t>(hi - 1)].b;
        const double dx = end.x - run.origin.x, dy = end.y - run.origin.y, len = std::sqrt(dx * dx + dy * dy);
        // A chord too short to give a direction (a closed run) takes any.
        run.axis = len > 1e-150 ? Point2D{dx / len, dy / len} : Point2D{1, 0};
        // Every run holds its chord's start: the bounds start there.
        if (hi - lo <= kLeafUnits) {
            for (int k = lo; k < hi; ++k) {
                const Curve2D& c = chain_[static_cast<std::size_t>(k)];
                if (!c.arc) {
                    Bound(run, c.a);
                    Bound(run, c.b);
                    continue;
                }
                // An arc lies in its box.
                const Box2D& b = boxes_[static_cast<std::size_t>(k)];
                for (Point2D q : {Point2D{b.xmin, b.ymin}, Point2D{b.xmax, b.ymin}, Point2D{b.xmin, b.ymax},
                                  Point2D{b.xmax, b.ymax}})
                    Bound(run, q);
            }
        } else {
            const int mid = lo + (hi - lo) / 2;
            run.left = Build(lo, mid);
            run.right = Build(mid, hi);
            for (const int child : {run.left, run.right}) {
                const Run& c = runs_[static_cast<std::size_t>(child)];
                for (const double cs : {c.smin, c.smax})
                    for (const double ct : {c.tmin, c.tmax}) Bound(run, Corner(c, cs, ct));
            }
        }
        run.smin -= margin_;
        run.smax += margin_;
        run.tmin -= margin_;
        run.tmax += margin_;
        runs_[static_cast<std::size_t>(id)] = run;
        return id;
    }

    // The most units a run at the bottom holds. The parts offset from the
    // units of one such run share their way down; a few units more a run
    // share it among more parts, at a few more units asked by each.
    static constexpr int kLeafUnits = 8;

    const std::vector<Curve2D>& chain_;
    const std::vector<Box2D>& boxes_;
    const double margin_;
    std::vector<Run> runs_;
};

std::vector<Box2D> BoxesOf(const std::vector<Curve2D>& pieces) {
    std::vector<Box2D> boxes;
    boxes.reserve(pieces.size());
    for (const Curve2D& c : pieces) boxes.push_back(c.Box());
    return boxes;
}

struct Split {
    double t;
    Point2D p;
};

// A crossing found on a raw piece, in the order found.
struct FoundSplit {
    std::size_t piece;
    Split split;
};

// The crossings of every raw piece in one list: piece i's are at[from[i]]
// up to at[from[i + 1]], in the order they were found (then sorted).
struct Crossings {
    std::vector<std::size_t> from;
    std::vector<Split> at;

    // The crossings found, gathered piece by piece in the order found.
    static Crossings Gather(const std::vector<FoundSplit>& found, std::size_t pieces) {
        Crossings c;
        c.from.assign(pieces + 1, 0);
        for (const FoundSplit& f : found) ++c.from[f.piece + 1];
        for (std::size_t i = 0; i < pieces; ++i) c.from[i + 1] += c.from[i];
        c.at.resize(found.size());
        std::vector<std::size_t> next(c.from.begin(), c.from.end() - 1);
        for (const FoundSplit& f : found) c.at[next[f.piece]++] = f.split;
        return c;
    }
    std::size_t Count(std::size_t piece) const { return from[piece + 1] - from[piece]; }
    const Split* Begin(std::size_t piece) const { return at.data() + from[piece]; }
    const Split* End(std::size_t piece) const { return at.data() + from[piece + 1]; }
};

// A piece of the raw offset that survived: the raw piece it comes from,
// between parameters t1 and t2, from a to b. Its curve is made when the
// chains are (see OffsetRun::CurveOf): the parts cut away need none.
struct Kept {
    int raw = 0;
    double t1 = 0, t2 = 1;
    Point2D a, b;
};

}  // namespace

const char* EquidistantErrorText(EquidistantError error) {
    switch (error) {
        case EquidistantError::None: return "no error";
        case EquidistantError::EmptyChain: return "the chain to offset holds no segments or arcs";
        case EquidistantError::NonFiniteValue: return "a coordinate, radius or distance is not a finite number";
        case EquidistantError::ZeroLengthUnit: return "a segment or arc of the chain has no length";
        case EquidistantError::ZeroRadius: return "an arc of the chain has a radius of 0 or less";
        case EquidistantError::ArcOffCircle: return "an arc end point does not lie on the arc's circle";
        case EquidistantError::DisconnectedChain:
            return "the chain is broken: a unit does not start where the one before ends";
        case EquidistantError::BadSide: return "the side must be 0 (left) or 1 (right)";
        case EquidistantError::Vanished: return "nothing is left of the offset at this distance";
        case EquidistantError::Internal: return "the offset broke an invariant of its own";
    }
    return "unknown error";
}

void Equidistant::Fail(EquidistantError error, std::string message) {
    if (error_ != EquidistantError::None) return;
    error_ = error;
    message_ = std::string(EquidistantErrorText(error)) + (message.empty() ? "" : ": " + message);
    chain_.clear();
}

Equidistant::Equidistant(std::vector<Curve2D> chain) : chain_(std::move(chain)) {
    double scale = 1.0;
    for (const Curve2D& c : chain_) {
        for (Point2D p : {c.a, c.b, c.c}) scale = std::max({scale, std::abs(p.x), std::abs(p.y)});
        scale = std::max(scale, c.r);
    }
    Check(scale);
}

Equidistant::Reader::Reader(std::size_t count) { made_.chain_.reserve(count); }

void Equidistant::Reader::Line(Point2D from, Point2D to) {
    ++read_;
    if (made_.error_ != EquidistantError::None) return;
    made_.chain_.push_back(Curve2D::Line(from, to));
}

void Equidistant::Reader::Arc(Point2D centre, double radius, Point2D from, Point2D to, int direction) {
    const std::size_t i = read_++;
    if (made_.error_ != EquidistantError::None) return;
    if (!Finite(centre) || !Finite(from) || !Finite(to) || !std::isfinite(radius))
        return made_.Fail(EquidistantError::NonFiniteValue, UnitName(i));
    const double a1 = Angle(centre, from), a2 = Angle(centre, to);
    const double sweep = direction < 0 ? -NormalizeAngle(a1 - a2) : NormalizeAngle(a2 - a1);
    // The drawn end points stand; the check compares them with the circle.
    made_.chain_.push_back(Curve2D::ArcWithEnds(centre, radius, a1, sweep, from, to));
}

void Equidistant::Reader::Circle(Point2D centre, double radius) {
    ++read_;
    if (made_.error_ != EquidistantError::None) return;
    std::vector<Curve2D>& chain = made_.chain_;
    chain.push_back(Curve2D::Arc(centre, radius, 0.0, PI));
    chain.push_back(Curve2D::Arc(centre, radius, PI, PI));
    chain.back().b = chain[chain.size() - 2].a;
}

void Equidistant::Reader::Polyline(const std::vector<Point2D>& points) {
    ++read_;
    if (made_.error_ != EquidistantError::None) return;
    for (std::size_t k = 1; k < points.size(); ++k) made_.chain_.push_back(Curve2D::Line(points[k - 1], points[k]));
}

Equidistant Equidistant::Reader::Finish() {
    if (made_.error_ != EquidistantError::None) return std::move(made_);
    double scale = 1.0;
    const auto widen = [&scale](Point2D p) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) scale = std::max({scale, std::abs(p.x), std::abs(p.y)});
    };
    for (const Curve2D& c : made_.chain_) {
        widen(c.a);
        widen(c.b);
        // A segment read has no centre or radius (both 0): they widen nothing.
        if (!c.arc) continue;
        widen(c.c);
        if (std::isfinite(c.r)) scale = std::max(scale, c.r);
    }
    made_.Check(scale);
    return std::move(made_);
}

void Equidistant::Check(double scale) {
    if (error_ != EquidistantError::None) return;
    // Contour points count as equal within 1e-6; the chain is read with that slack.
    linkTol_ = std::max(2e-6, 1e-12 * scale);
    geomTol_ = 1e-9 + 1e-11 * scale;
    const double zeroTol = 1e-9 * scale;
    if (chain_.empty()) return Fail(EquidistantError::EmptyChain, "");
    for (std::size_t i = 0; i < chain_.size(); ++i) {
        const Curve2D& c = chain_[i];
        if (!Finite(c.a) || !Finite(c.b) ||
            (c.arc && (!Finite(c.c) || !std::isfinite(c.r) || !std::isfinite(c.a0) || !std::isfinite(c.sweep))))
            return Fail(EquidistantError::NonFiniteValue, UnitName(i));
        if (c.arc && c.r <= zeroTol) return Fail(EquidistantError::ZeroRadius, UnitName(i));
        if (c.arc) {
            // The end points must lie on the circle, where the start angle and sweep put them.
            const double slack = linkTol_ + 1e-9 * c.r;
            const Curve2D exact = Curve2D::Arc(c.c, c.r, c.a0, c.sweep);
            if (std::abs(Dist(c.a, c.c) - c.r) > slack || std::abs(Dist(c.b, c.c) - c.r) > slack ||
                Dist(exact.a, c.a) > 2 * slack || Dist(exact.b, c.b) > 2 * slack)
                return Fail(EquidistantError::ArcOffCircle, UnitName(i));
        }
        // A segment's length is the distance of its ends.
        if (Dist(c.a, c.b) <= zeroTol || (c.arc && c.Length() <= zeroTol))
            return Fail(EquidistantError::ZeroLengthUnit, UnitName(i));
    }
    // Travel order: a unit drawn the other way round is turned to follow its neighbour.
    const auto meets = [&](Point2D p, Point2D q) { return Dist(p, q) <= linkTol_; };
    if (chain_.size() > 1 && !meets(chain_[0].b, chain_[1].a) && !meets(chain_[0].b, chain_[1].b) &&
        (meets(chain_[0].a, chain_[1].a) || meets(chain_[0].a, chain_[1].b)))
        chain_[0] = Reversed(chain_[0]);
    for (std::size_t i = 1; i < chain_.size(); ++i) {
        bool joined = meets(chain_[i - 1].b, chain_[i].a);
        if (!joined && meets(chain_[i - 1].b, chain_[i].b)) {
            chain_[i] = Reversed(chain_[i]);
            joined = meets(chain_[i - 1].b, chain_[i].a);
        }
        if (!joined)
            return Fail(EquidistantError::DisconnectedChain,
                        "unit " + std::to_string(i + 1) + " does not start where unit " + std::to_string(i) + " ends");
        chain_[i].a = chain_[i - 1].b;
    }
    closed_ = chain_.size() > 1 && meets(chain_.back().b, chain_.front().a);
    if (closed_) chain_.back().b = chain_.front().a;
    for (Curve2D& c : chain_)
        if (c.arc) FitArcToEnds(c);
}

namespace {

// The offset of one chain at one distance, phase by phase. `dd` is the signed
// distance (left of travel when positive), `d` its size and `tol` the
// crossing tolerance at that distance.
class OffsetRun {
public:
    OffsetRun(const std::vector<Curve2D>& chain, bool closed, double distance, double geomTol, double linkTol)
        : chain_(chain),
          closed_(closed),
          dd_(distance),
          d_(std::abs(distance)),
          tol_(geomTol + 1e-12 * d_),
          joinTol_(std::max(tol_, 0.5 * linkTol)),
          startTangent_(chain.size()),
          endTangent_(chain.size()),
          turn_(chain.size(), std::numeric_limits<double>::quiet_NaN()) {
        // Every phase asks for the units' tangents at their ends, some more
        // than once: each is worked out once (a segment's is the same along it).
        for (std::size_t i = 0; i < chain.size(); ++i) {
            startTangent_[i] = chain[i].Tangent(0);
            endTangent_[i] = chain[i].arc ? chain[i].Tangent(1) : startTangent_[i];
        }
    }

    // Phase 1, the raw offset: each unit's offset, joined about the shared
    // corner by an arc of radius d turning the way the chain turns. At a
    // concave corner that arc runs backwards into a loop, which the trimming
    // removes (between two segments the offsets are cut at their crossing
    // instead). False when nothing is left (every arc shrank to its centre).
    bool BuildRawOffset() {
        UnitOffsets units = OffsetUnits();
        CutConcaveCorners(units);
        JoinUnitOffsets(units);
        unitOffsets_ = std::move(units.pieces);
        if (raw_.empty()) return false;
        if (closed_) raw_.back().b = raw_.front().a;
        // The raw offset is one continuous chain.
        for (std::size_t k = 1; k < raw_.size(); ++k)
            if (ZARVENTO_NEVER(raw_[k].a.x != raw_[k - 1].b.x || raw_[k].a.y != raw_[k - 1].b.y)) return Break();
        return true;
    }

    // Phase 2, the splitters of an open chain: where the raw offset can enter
    // the band of width d round the source other than by crossing itself
    // (caps at the free ends, the far sides of units the offset winds round).
    // A closed chain has none. The crossing search numbers them after the
    // raw pieces, whose list it reads as it is, without a copy.
    std::vector<Curve2D> Splitters() const {
        // Room for the most splitters there can be (two a unit and the end's
        // cap) at once: grown by doubling, a dense chain's list took twice its size.
        std::vector<Curve2D> splitters;
        if (!closed_) splitters.reserve(2 * chain_.size() + 1);
        ForEachSplitter([&](Splitter splitter) { splitters.push_back(Made(splitter)); });
        return splitters;
    }

    // Phase 3: the crossings of each raw piece with the raw offset and the
    // splitters, as parameters along it, sorted. Every search gives each
    // piece the same crossings (those of the pieces whose boxes meet its
    // own), only in another order. Sorted along the piece they are then the
    // same, unless two of them lie at one parameter and differ: there the
    // order they came in decides which comes first, and the order a sorted
    // box tree over the raw pieces and the splitters meets them in is the one
    // that holds (`sortedOrder` takes it always). The search through trees
    // in the chain's order is built in linear time; the sorted tree only for
    // such a tie.
    Crossings FindCrossings(bool sortedOrder) const {
        const auto throughSorted = [&] {
            // The raw pieces' boxes come first, then the splitters'.
            const std::vector<Curve2D> splitters = Splitters();
            std::vector<Box2D> boxes(raw_.size() + splitters.size());
            const auto boxOf = [](const Curve2D& c) { return c.Box(); };
            const auto afterRaw = std::transform(raw_.begin(), raw_.end(), boxes.begin(), boxOf);
            std::transform(splitters.begin(), splitters.end(), afterRaw, boxOf);
            Crossings splits = Crossings::Gather(CrossingsThrough(BoxTree(boxes), splitters, boxes), raw_.size());
            SortAlongPieces(splits);
            return splits;
        };
        if (sortedOrder) return throughSorted();
        Crossings splits = Crossings::Gather(CrossingsInChainOrder(), raw_.size());
        if (SortAlongPieces(splits)) return splits;
        return throughSorted();
    }

    // Sorts each piece's crossings by their parameter; false when two at one
    // parameter differ.
    static bool SortAlongPieces(Crossings& splits) {
        const auto same = [](const Split& p, const Split& q) {
            return std::bit_cast<std::uint64_t>(p.t) == std::bit_cast<std::uint64_t>(q.t) &&
                   std::bit_cast<std::uint64_t>(p.p.x) == std::bit_cast<std::uint64_t>(q.p.x) &&
                   std::bit_cast<std::uint64_t>(p.p.y) == std::bit_cast<std::uint64_t>(q.p.y);
        };
        bool told = true;
        for (std::size_t i = 0; i + 1 < splits.from.size(); ++i) {
            if (splits.Count(i) < 2) continue;  // most pieces cross nothing
            const auto s = splits.at.begin() + static_cast<std::ptrdiff_t>(splits.from[i]);
            const auto e = splits.at.begin() + static_cast<std::ptrdiff_t>(splits.from[i + 1]);
            std::sort(s, e, [](const Split& p, const Split& q) { return p.t < q.t; });
            for (auto k = s + 1; told && k != e; ++k) told = (k - 1)->t < k->t || same(*(k - 1), *k);
        }
        return told;
    }

    // The crossings found through one tree over the boxes of the raw pieces
    // and the splitters, numbered in that order.
    std::vector<FoundSplit> CrossingsThrough(const BoxTree& tree, const std::vector<Curve2D>& splitters,
                                             const std::vector<Box2D>& boxes) const {
        const std::size_t nraw = raw_.size();
        std::vector<FoundSplit> splits;
        std::vector<CurveHit> hits;
        // A raw piece crosses only the raw pieces after it (the ones before
        // it have crossed it already): the index tells those apart before the
        // box does, and the ones up to the run's first piece are passed over
        // for all of the run at once.
        std::vector<Candidate> met;
        ForEachRun(
            nraw, [&](std::size_t k) -> const Box2D& { return boxes[k]; },
            [&](std::size_t first, std::size_t last, const Box2D& around) {
                met.clear();
                tree.VisitMeeting(around, tol_, [&](int slot) {
                    const auto j = static_cast<std::size_t>(tree.Index(slot));
                    if (j >= nraw || j > first) met.push_back({tree.LeafBox(slot), j});
                });
                for (std::size_t i = first; i < last; ++i)
                    for (const Candidate& m : met) {
                        if (m.index < nraw && m.index <= i) continue;
                        // A box of the tree is one of its pieces.
                        if (ZARVENTO_NEVER(m.index >= nraw + splitters.size())) return static_cast<void>(Break());
                        if (m.box.Overlaps(boxes[i], tol_))
                            Cross(i, m.index, m.index < nraw ? raw_[m.index] : splitters[m.index - nraw], splits, hits);
                    }
            });
        return splits;
    }

    // The same crossings searched for in two trees in the chain's order: the
    // raw pieces' crossings with each other through the tree of their boxes,
    // then the splitters' with the raw pieces through the same tree. A
    // splitter rarely meets the raw offset: the arcs about the corners are
    // looked for by a box that holds them and made only where that box meets
    // a raw piece's.
    std::vector<FoundSplit> CrossingsInChainOrder() const {
        const std::size_t nraw = raw_.size();
        std::vector<FoundSplit> splits;
        std::vector<CurveHit> hits;
        // The tree takes the boxes over and keeps them in the pieces' order.
        const BoxTree tree = BoxTree::InChainOrder(BoxesOf(raw_));
        const std::vector<Box2D>& rawBoxes = tree.LeafBoxes();
        std::vector<std::size_t> met;
        ForEachRun(
            nraw, [&](std::size_t k) -> const Box2D& { return rawBoxes[k]; },
            [&](std::size_t first, std::size_t last, const Box2D& around) {
                met.clear();
                tree.VisitMeeting(around, tol_, [&](int slot) {
                    if (const auto j = static_cast<std::size_t>(tree.Index(slot)); j > first) met.push_back(j);
                });
                for (std::size_t i = first; i < last; ++i)
                    for (const std::size_t j : met)
                        if (j > i && rawBoxes[j].Overlaps(rawBoxes[i], tol_)) Cross(i, j, raw_[j], splits, hits);
            });
        if (closed_) return splits;
        // The splitters in their order, each with a box that holds it: its
        // own, but for the arc about a corner a box worked out without
        // angles. A splitter is made only where that box meets a raw piece's.
        std::vector<std::pair<Splitter, Box2D>> splitters;
        splitters.reserve(2 * chain_.size() + 1);
        ForEachSplitter([&](Splitter splitter) { splitters.push_back({splitter, Bound(splitter)}); });
        const auto boundOf = [&](std::size_t k) -> const Box2D& { return splitters[k].second; };
        ForEachRun(splitters.size(), boundOf, [&](std::size_t first, std::size_t last, const Box2D& around) {
            met.clear();
            tree.VisitMeeting(around, tol_,
                              [&](int slot) { met.push_back(static_cast<std::size_t>(tree.Index(slot))); });
            for (std::size_t k = first; k < last && !met.empty(); ++k)
                for (const std::size_t i : met) {
                    if (!splitters[k].second.Overlaps(rawBoxes[i], tol_)) continue;
                    const Curve2D splitter = Made(splitters[k].first);
                    if (splitters[k].first.kind == SplitterKind::Corner && !splitter.Box().Overlaps(rawBoxes[i], tol_))
                        continue;
                    Cross(i, nraw + k, splitter, splits, hits);
                }
        });
        return splits;
    }

    // The crossings of raw piece i with piece j (a raw piece after it, or a
    // splitter numbered after the raw pieces), added to both raw pieces'.
    void Cross(std::size_t i, std::size_t j, const Curve2D& other, std::vector<FoundSplit>& splits,
               std::vector<CurveHit>& hits) const {
        const std::size_t nraw = raw_.size();
        hits.clear();
        const bool next = j == i + 1;
        const bool wrap = closed_ && i == 0 && j == nraw - 1;
        // The points where neighbours meet, dropped below, are not worked
        // out at all where there is one of them.
        if (next != wrap)
            IntersectCurvesPassingOver(raw_[i], other, tol_, next ? raw_[i].b : raw_[i].a, 10 * tol_, hits);
        else
            IntersectCurves(raw_[i], other, tol_, hits);
        for (const CurveHit& h : hits) {
            // Neighbours meet at their shared end; that is no crossing.
            if (next && Dist(h.p, raw_[i].b) <= 10 * tol_) continue;
            if (wrap && Dist(h.p, raw_[i].a) <= 10 * tol_) continue;
            splits.push_back({i, {h.t1, h.p}});
            if (j < nraw) splits.push_back({j, {h.t2, h.p}});
        }
    }

    // Calls meet(first, last, around) for the runs of neighbouring boxes
    // (boxOf(k) for k below `count`) that share one walk of a box tree,
    // `around` the box round each run: at most kRunParts, spanning no more
    // than the distance.
    template <class BoxOf, class Meet>
    void ForEachRun(std::size_t count, BoxOf&& boxOf, Meet&& meet) const {
        for (std::size_t first = 0, last = 0; first < count; first = last) {
            Box2D around = boxOf(first);
            for (last = first + 1; last < count && last - first < kRunParts; ++last) {
                Box2D wider = around;
                wider.Add(boxOf(last));
                if (!(wider.xmax - wider.xmin <= d_ && wider.ymax - wider.ymin <= d_)) break;
                around = wider;
            }
            meet(first, last, around);
        }
    }

    // The kinds of splitters: a unit's offset on the far side, the arc on
    // the far side about the corner where a unit starts, the circle about
    // where a unit starts, and the circle about the chain's end.
    enum class SplitterKind : std::uint8_t { FarSide, Corner, Circle, EndCap };

    // A splitter as the unit it is made from.
    struct Splitter {
        SplitterKind kind = SplitterKind::FarSide;
        std::size_t unit = 0;
    };

    // Calls visit(splitter) for the splitters in their order.
    template <class Visit>
    void ForEachSplitter(Visit&& visit) const {
        if (closed_) return;
        // Between two units whose offsets on the far side exist and end at the
        // shared point's far normal (segments, and arcs that keep a radius
        // there), the band's edge about that point is only the arc on the far
        // side when that side is convex (the near side's is the raw offset's
        // own join). The whole circle would do as well, but on a dense
        // polyline (or an offset of one, with a round at every corner) every
        // raw piece would meet hundreds of them.
        const auto farSideKept = [&](const Curve2D& u) { return !u.arc || u.r + u.Direction() * dd_ > tol_; };
        for (std::size_t i = 0; i < chain_.size(); ++i) {
            const Curve2D& c = chain_[i];
            if (!c.arc || std::abs(c.r + c.Direction() * dd_) > tol_) visit({SplitterKind::FarSide, i});
            if (i > 0 && farSideKept(c) && farSideKept(chain_[i - 1])) {
                if (TurnsTowards(i)) visit({SplitterKind::Corner, i});
                continue;
            }
            visit({SplitterKind::Circle, i});
        }
        visit({SplitterKind::EndCap, chain_.size() - 1});
    }

    Curve2D Made(Splitter splitter) const {
        const Curve2D& c = chain_[splitter.unit];
        switch (splitter.kind) {
            case SplitterKind::FarSide: {
                if (!c.arc) {
                    const Point2D nl = LeftNormal(startTangent_[splitter.unit]);
                    return Curve2D::Line(Along(c.a, nl, -dd_), Along(c.b, nl, -dd_));
                }
                const double rr = c.r + c.Direction() * dd_;
                return rr > 0 ? Curve2D::Arc(c.c, rr, c.a0, c.sweep) : Curve2D::Arc(c.c, -rr, c.a0 + PI, c.sweep);
            }
            case SplitterKind::Corner:
                return Curve2D::Arc(c.a, d_, Angle(c.a, Along(c.a, LeftNormal(endTangent_[splitter.unit - 1]), -dd_)),
                                    Turn(splitter.unit));
            case SplitterKind::Circle: return Curve2D::Arc(c.a, d_, 0.0, 2 * PI);
            case SplitterKind::EndCap: break;
        }
        return Curve2D::Arc(c.b, d_, 0.0, 2 * PI);
    }

    // Whether the chain turns towards the offset side where unit i starts
    // (Turn(i) * dd_ > 0): the cross product of the tangents tells it
    // without the angle, whose sign it has, where neither it nor the
    // distance is so small that the product could round to nothing.
    bool TurnsTowards(std::size_t i) const {
        const Point2D t1 = endTangent_[i - 1], t2 = startTangent_[i];
        const double cross = t1.x * t2.y - t1.y * t2.x;
        if (std::abs(cross) >= 1e-150 && std::abs(dd_) >= 1e-150) return (cross > 0) == (dd_ > 0);
        return Turn(i) * dd_ > 0.0;
    }

    // A box that holds a splitter: its own, but for the arc about a corner
    // one worked out without angles: where the tangents turn by less than
    // a quarter, the box of the far normals' ends widened by the height of
    // the arc over its chord (the arc keeps within that height of its
    // chord; for such a turn it is at most pi^2/32 of the distance times
    // the square of the tangents' cross product, the turn's sine), else
    // the whole circle's box. The slack is far above the rounding of the
    // arc's ends and of its box.
    Box2D Bound(Splitter splitter) const {
        if (splitter.kind != SplitterKind::Corner) return Made(splitter).Box();
        const std::size_t i = splitter.unit;
        const Point2D v = chain_[i].a;
        const Point2D t1 = endTangent_[i - 1], t2 = startTangent_[i];
        const double slack = 1e-9 * (1.0 + d_ + std::abs(v.x) + std::abs(v.y));
        if (!(t1.x * t2.x + t1.y * t2.y > 0.0))
            return {v.x - d_ - slack, v.y - d_ - slack, v.x + d_ + slack, v.y + d_ + slack};
        const double sine = t1.x * t2.y - t1.y * t2.x;
        const Point2D p = Along(v, LeftNormal(t1), -dd_);
        const Point2D q = Along(v, LeftNormal(t2), -dd_);
        const double grow = d_ * (PI * PI / 32) * sine * sine + slack;
        return {std::min(p.x, q.x) - grow, std::min(p.y, q.y) - grow, std::max(p.x, q.x) + grow,
                std::max(p.y, q.y) + grow};
    }

    // Phase 4: the raw pieces split at their crossings (sorted along each),
    // keeping the parts whose middle lies no nearer than d to the source.
    // Parts of a dense chain's offset share the ways down the runs' tree
    // unless `alone` says each goes the whole way (see KeepFarPartsByRuns).
    std::vector<Kept> KeepFarParts(const Crossings& splits, bool alone) const {
        const std::vector<Part> parts = SplitRawPieces(splits);
        std::vector<Box2D> boxes = BoxesOf(chain_);
        // Valid parts sit at d up to rounding; invalid ones near a crossing of
        // nearly tangent pieces fall short by little, so the margin stays tight.
        const double reach = d_ - 0.01 * tol_;
        // Where the units are short beside the distance, the boxes of many of
        // them by a middle's foot reach it (their number grows as the root of
        // the units' count); the thin rectangles of the runs do not.
        double length = 0;
        for (const Curve2D& c : chain_) length += c.Length();
        if (length < kDenseUnits * reach * static_cast<double>(chain_.size()))
            return KeepFarPartsByRuns(parts, boxes, reach, alone);
        return KeepFarPartsByBoxes(parts, std::move(boxes), reach);
    }

    // Phase 5, chaining: a kept part goes on with the next one in raw order
    // when that starts at its end, otherwise with the part that starts there
    // and comes soonest after it (the loop in between was cut away). The
    // successor of each part, or -1 at the end of an open chain.
    std::vector<long> LinkKeptParts(const std::vector<Kept>& kept) const {
        const std::size_t nk = kept.size();
        const double linkTol = LinkTolerance();
        std::vector<long> succ(nk, -1);
        std::vector<bool> claimed(nk, false);
        // The parts by the x of their starts, sorted for the search of the
        // part that starts where another ends once a few searches have gone
        // through all parts: an open offset without loops cut away makes
        // one, for its last part.
        std::vector<std::size_t> byX;
        std::size_t searches = 0;
        for (std::size_t k = 0; k < nk; ++k) {
            const Point2D end = kept[k].b;
            const std::size_t natural = (k + 1) % nk;
            if ((k + 1 < nk || closed_) && !claimed[natural] && Dist(kept[natural].a, end) <= linkTol && natural != k) {
                succ[k] = static_cast<long>(natural);
                claimed[natural] = true;
                continue;
            }
            // Of the parts that start at the end, the one soonest after k.
            std::size_t best = nk;
            std::size_t bestGap = nk;
            const auto consider = [&](std::size_t q) {
                if (q == k && nk > 1) return;
                if (claimed[q] || Dist(kept[q].a, end) > linkTol) return;
                const std::size_t gap = (q + nk - k) % nk;
                if (gap < bestGap) {
                    bestGap = gap;
                    best = q;
                }
            };
            if (++searches <= kSearchesThroughAll) {
                for (std::size_t q = 0; q < nk; ++q)
                    if (kept[q].a.x >= end.x - linkTol && kept[q].a.x <= end.x + linkTol) consider(q);
            } else {
                if (byX.empty()) {
                    byX.resize(nk);
                    for (std::size_t q = 0; q < nk; ++q) byX[q] = q;
                    std::sort(byX.begin(), byX.end(),
                              [&](std::size_t p, std::size_t q) { return kept[p].a.x < kept[q].a.x; });
                }
                auto it = std::lower_bound(byX.begin(), byX.end(), end.x - linkTol,
                                           [&](std::size_t q, double x) { return kept[q].a.x < x; });
                for (; it != byX.end() && kept[*it].a.x <= end.x + linkTol; ++it) consider(*it);
            }
            if (best < nk) {
                succ[k] = static_cast<long>(best);
                claimed[best] = true;
            }
        }
        return succ;
    }

    // Phase 6: the chains along the successors, from the parts nothing leads
    // to first (the open chains), then the closed ones.
    void CollectChains(const std::vector<Kept>& kept, const std::vector<long>& succ,
                       std::vector<EquidistantChain>& chains) const {
        const std::size_t nk = kept.size();
        std::vector<bool> visited(nk, false);
        std::vector<bool> hasPred(nk, false);
        for (std::size_t k = 0; k < nk; ++k) {
            // A successor is a kept part.
            if (ZARVENTO_NEVER(succ[k] >= static_cast<long>(nk))) return static_cast<void>(Break());
            if (succ[k] >= 0) hasPred[static_cast<std::size_t>(succ[k])] = true;
        }
        for (std::size_t k = 0; k < nk; ++k)
            if (!hasPred[k] && !visited[k]) FollowChain(kept, succ, k, visited, chains);
        for (std::size_t k = 0; k < nk; ++k)
            if (!visited[k]) FollowChain(kept, succ, k, visited, chains);
    }

private:
    // A part of a raw piece between crossings, with the point it is judged by.
    struct Part {
        Kept kept;
        Point2D mid;
    };

    // A box met by a walk, with the index of its piece or unit.
    struct Candidate {
        Box2D box;
        std::size_t index = 0;
    };

    // The searches for a part that starts where another ends that go through
    // all parts before the parts are sorted by their starts' x.
    static constexpr std::size_t kSearchesThroughAll = 4;

    // The most neighbours (raw pieces, or parts) that share one walk of a box tree.
    static constexpr std::size_t kRunParts = 8;

    // The raw pieces split at their crossings, in raw order; crossings nearer
    // than the tolerance to a part's start or the piece's end are passed over.
    std::vector<Part> SplitRawPieces(const Crossings& splits) const {
        // Room for a part a piece and one more a crossing, the most there can be.
        std::vector<Part> parts;
        parts.reserve(raw_.size() + splits.at.size());
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            // The length is asked only where there are crossings to pass over.
            const double len = splits.Count(i) == 0 ? 0.0 : raw_[i].Length();
            double t0 = 0;
            Point2D p0 = raw_[i].a;
            const auto emit = [&](double t1, Point2D p1) {
                // A segment is judged where it was offset, not where its
                // ends were moved onto its neighbours' (see unitOffsets_).
                const Point2D mid = raw_[i].arc
                                        ? ArcMiddle(raw_[i], t0, t1)
                                        : unitOffsets_[static_cast<std::size_t>(rawUnit_[i])].At(0.5 * (t0 + t1));
                parts.push_back({{static_cast<int>(i), t0, t1, p0, p1}, mid});
                t0 = t1;
                p0 = p1;
            };
            for (const Split* sp = splits.Begin(i); sp != splits.End(i); ++sp) {
                if ((sp->t - t0) * len <= tol_ || (1.0 - sp->t) * len <= tol_) continue;
                emit(sp->t, sp->p);
            }
            emit(1.0, raw_[i].b);
        }
        return parts;
    }

    // Units shorter on average than this share of the distance count as
    // dense: the keeping test walks the runs' tree for their offsets.
    static constexpr double kDenseUnits = 1.0 / 16;

    // The keeping test part by part through the runs' tree. A part is too
    // near when a unit's box and the unit itself are nearer than the reach.
    // Neighbouring parts offset from units of one run share the way down to
    // it, left with the halves near the box round their middles: each part
    // walks along it as along the whole way (as it does `alone`). The parts
    // sharing a way stay close beside the reach, or it would keep most halves.
    std::vector<Kept> KeepFarPartsByRuns(const std::vector<Part>& parts, const std::vector<Box2D>& boxes, double reach,
                                         bool alone) const {
        const RunTree runs(chain_, boxes, tol_);
        const double runSpan = 0.5 * reach;
        std::vector<Kept> kept;
        kept.reserve(parts.size());
        const auto unitOf = [&](const Part& part) { return rawUnit_[static_cast<std::size_t>(part.kept.raw)]; };
        int lastNear = -1;
        for (std::size_t first = 0, last = 0; first < parts.size(); first = last) {
            RunTree::Way way = runs.WayTo(unitOf(parts[first]));
            last = first + 1;
            if (!alone) {
                Box2D around{parts[first].mid.x, parts[first].mid.y, parts[first].mid.x, parts[first].mid.y};
                for (; last < parts.size() && runs.Ends(way, unitOf(parts[last])); ++last) {
                    Box2D wider = around;
                    const Point2D m = parts[last].mid;
                    wider.Add({m.x, m.y, m.x, m.y});
                    if (!(wider.xmax - wider.xmin <= runSpan && wider.ymax - wider.ymin <= runSpan)) break;
                    around = wider;
                }
                const double width = around.xmax - around.xmin, height = around.ymax - around.ymin;
                runs.Narrow(way, {around.xmin + 0.5 * width, around.ymin + 0.5 * height},
                            0.5 * std::sqrt(width * width + height * height), reach);
            }
            for (std::size_t k = first; k < last; ++k) {
                const Point2D mid = parts[k].mid;
                // Units this short are about as near as their boxes (most
                // boxes a walk meets are nearer than the reach): the unit is
                // asked first.
                const auto nearer = [&](int unit) {
                    return DistanceTo(chain_[static_cast<std::size_t>(unit)], mid) < reach &&
                           boxes[static_cast<std::size_t>(unit)].Distance(mid) < reach;
                };
                // Parts cut away come in runs, mostly too near the same unit:
                // the unit found last is asked first.
                if (lastNear >= 0 && nearer(lastNear)) continue;
                const bool near = runs.AnyNear(way, mid, reach, [&](int unit) {
                    if (!nearer(unit)) return false;
                    lastNear = unit;
                    return true;
                });
                if (!near) kept.push_back(parts[k].kept);
            }
        }
        return kept;
    }

    // The same test through the units' boxes, neighbouring parts sharing one
    // walk of the boxes' tree: it collects the boxes nearer than the reach to
    // the box round their middles, among them every box nearer than the
    // reach to one of the middles, and each middle is measured against those
    // alone, as the walk for it alone would measure it. The runs stay short
    // beside the reach, or they would collect more boxes than they save walks.
    std::vector<Kept> KeepFarPartsByBoxes(const std::vector<Part>& parts, std::vector<Box2D> boxes,
                                          double reach) const {
        const BoxTree sourceTree = BoxTree::InChainOrder(std::move(boxes));
        const double runSpan = 0.5 * reach;
        std::vector<Kept> kept;
        kept.reserve(parts.size());
        std::vector<Candidate> near;
        const auto nearer = [&](const Candidate& c, Point2D mid) {
            return c.box.Distance(mid) < reach && chain_[c.index].Distance(mid) < reach;
        };
        // The unit found nearer last, or none. Parts cut away come in runs,
        // mostly too near the same unit: it is asked first.
        Candidate lastNear{{}, chain_.size()};
        for (std::size_t first = 0, last = 0; first < parts.size(); first = last) {
            // A run starts at a part that unit leaves: the parts it cuts away
            // need no walk.
            last = first + 1;
            if (lastNear.index < chain_.size() && nearer(lastNear, parts[first].mid)) continue;
            Box2D around{parts[first].mid.x, parts[first].mid.y, parts[first].mid.x, parts[first].mid.y};
            for (; last < parts.size() && last - first < kRunParts; ++last) {
                Box2D wider = around;
                const Point2D m = parts[last].mid;
                wider.Add({m.x, m.y, m.x, m.y});
                if (!(wider.xmax - wider.xmin <= runSpan && wider.ymax - wider.ymin <= runSpan)) break;
                around = wider;
            }
            near.clear();
            sourceTree.VisitNear(around, reach, [&](int slot) {
                near.push_back({sourceTree.LeafBox(slot), static_cast<std::size_t>(sourceTree.Index(slot))});
            });
            for (std::size_t k = first; k < last; ++k) {
                const Point2D mid = parts[k].mid;
                if (k > first && lastNear.index < chain_.size() && nearer(lastNear, mid)) continue;
                const auto found =
                    std::find_if(near.begin(), near.end(), [&](const Candidate& c) { return nearer(c, mid); });
                if (found != near.end()) {
                    lastNear = *found;
                    continue;
                }
                kept.push_back(parts[k].kept);
            }
        }
        return kept;
    }

    // The offsets of the units alone, with where each starts and ends.
    struct UnitOffsets {
        std::vector<Point2D> start, end;
        std::vector<Curve2D> pieces;
        std::vector<bool> hasPiece;  // false for an arc shrunk to its centre
    };

    UnitOffsets OffsetUnits() const {
        const std::size_t n = chain_.size();
        UnitOffsets u{std::vector<Point2D>(n), std::vector<Point2D>(n), {}, std::vector<bool>(n, false)};
        // Each piece is made once, in its place (an arc shrunk to its centre
        // holds an empty one).
        u.pieces.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Curve2D& c = chain_[i];
            if (!c.arc) {
                const Point2D nl = LeftNormal(startTangent_[i]);
                u.start[i] = Along(c.a, nl, dd_);
                u.end[i] = Along(c.b, nl, dd_);
                u.pieces.push_back(Curve2D::Line(u.start[i], u.end[i]));
                u.hasPiece[i] = true;
                continue;
            }
            // Left of a counter-clockwise arc lies towards its centre.
            const double rr = c.r - c.Direction() * dd_;
            u.start[i] = Along(c.c, {std::cos(c.a0), std::sin(c.a0)}, rr);
            u.end[i] = Along(c.c, {std::cos(c.a0 + c.sweep), std::sin(c.a0 + c.sweep)}, rr);
            if (std::abs(rr) <= tol_) {
                u.start[i] = u.end[i] = c.c;  // the arc shrinks to its centre: no piece
                u.pieces.emplace_back();
                continue;
            }
            // A negative radius runs through the centre onto the far side; the
            // trimming takes it away again.
            u.pieces.push_back(rr > 0 ? Curve2D::ArcWithEnds(c.c, rr, c.a0, c.sweep, u.start[i], u.end[i])
                                      : Curve2D::ArcWithEnds(c.c, -rr, c.a0 + PI, c.sweep, u.start[i], u.end[i]));
            u.hasPiece[i] = true;
        }
        return u;
    }

    // Two segments that meet at a concave corner: their offsets cross just
    // short of it and are cut there at once. The loop a join would make is
    // of the size of the turn; between neighbours of a dense polyline that
    // barely turn it lies within rounding of the distance the keeping test
    // tells it by, and a piece of it could stay in the offset. A corner that
    // swallows a whole offset is left to the loop and the test.
    void CutConcaveCorners(UnitOffsets& u) const {
        const std::size_t n = chain_.size();
        const auto cutConcave = [&](std::size_t i, std::size_t j) {
            if (!u.hasPiece[i] || !u.hasPiece[j] || chain_[i].arc || chain_[j].arc) return;
            const Point2D t1 = endTangent_[i], t2 = startTangent_[j];
            if ((t1.x * t2.y - t1.y * t2.x) * dd_ <= 0.0) return;
            const Point2D p = u.pieces[i].a, q = u.pieces[j].a;
            const Point2D r1{u.pieces[i].b.x - p.x, u.pieces[i].b.y - p.y};
            const Point2D r2{u.pieces[j].b.x - q.x, u.pieces[j].b.y - q.y};
            const double denom = r1.x * r2.y - r1.y * r2.x;
            if (denom == 0.0) return;
            const Point2D w{q.x - p.x, q.y - p.y};
            const double t = (w.x * r2.y - w.y * r2.x) / denom, v = (w.x * r1.y - w.y * r1.x) / denom;
            if (!(t > 0.0 && t < 1.0 && v > 0.0 && v < 1.0)) return;
            const Point2D x = Along(p, r1, t);
            u.pieces[i].b = u.end[i] = x;
            u.pieces[j].a = u.start[j] = x;
        };
        for (std::size_t i = 0; i + 1 < n; ++i) cutConcave(i, i + 1);
        if (closed_ && n > 1) cutConcave(n - 1, 0);
    }

    void JoinUnitOffsets(UnitOffsets& u) {
        const std::size_t n = chain_.size();
        raw_.reserve(2 * n + 1);
        rawUnit_.reserve(2 * n + 1);
        const auto addJoin = [&](std::size_t i, std::size_t j) {
            const Point2D e = u.end[i], s = u.start[j];
            if (Dist(e, s) <= joinTol_) return false;
            double turn = Turn(j);
            // Turning straight back: the join goes round the tip, away from the offset side.
            if (std::abs(turn) > PI - 1e-12) turn = dd_ > 0 ? -PI : PI;
            const Point2D v = chain_[i].b;
            const Curve2D join = Curve2D::ArcWithEnds(v, d_, Angle(v, e), turn, raw_.empty() ? e : raw_.back().b, s);
            raw_.push_back(join);
            rawUnit_.push_back(static_cast<int>(i));
            return true;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (u.hasPiece[i]) {
                raw_.push_back(u.pieces[i]);
                if (raw_.size() > 1) raw_.back().a = raw_[raw_.size() - 2].b;
                rawUnit_.push_back(static_cast<int>(i));
            }
            if (i + 1 < n) addJoin(i, i + 1);
        }
        if (closed_ && !addJoin(n - 1, 0) && !raw_.empty()) raw_.back().b = raw_.front().a;
    }

    double LinkTolerance() const { return 100 * tol_; }

    // The curve of a kept part: its raw piece between its parameters.
    Curve2D CurveOf(const Kept& k) const { return raw_[static_cast<std::size_t>(k.raw)].Sub(k.t1, k.t2, k.a, k.b); }

    // The signed turn of the chain where unit j starts (from the unit before
    // it, the last one for the first), worked out once.
    double Turn(std::size_t j) const {
        double& turn = turn_[j];
        if (std::isnan(turn)) {
            const Point2D t1 = endTangent_[j == 0 ? chain_.size() - 1 : j - 1], t2 = startTangent_[j];
            turn = std::atan2(t1.x * t2.y - t1.y * t2.x, t1.x * t2.x + t1.y * t2.y);
        }
        return turn;
    }

    // One chain from part `start` along the successors: the parts of one raw
    // piece that follow each other become one again, slivers and crumbs go.
    void FollowChain(const std::vector<Kept>& kept, const std::vector<long>& succ, std::size_t start,
                     std::vector<bool>& visited, std::vector<EquidistantChain>& chains) const {
        const std::size_t nk = kept.size();
        const double linkTol = LinkTolerance();
        // The parts in the chain's order, those of one raw piece that follow
        // each other made one as they come.
        std::vector<Kept> merged;
        std::size_t cur = start;
        for (std::size_t steps = 0; steps < nk && !visited[cur]; ++steps) {
            visited[cur] = true;
            const Kept& k = kept[cur];
            if (!merged.empty() && merged.back().raw == k.raw && merged.back().t2 == k.t1) {
                merged.back().t2 = k.t2;
                merged.back().b = k.b;
            } else {
                merged.push_back(k);
            }
            if (succ[cur] < 0) break;
            cur = static_cast<std::size_t>(succ[cur]);
        }
        const bool isClosed = succ[merged.empty() ? start : cur] >= 0 && cur == start;
        EquidistantChain chain;
        chain.closed = isClosed;
        chain.pieces.reserve(merged.size());
        for (const Kept& k : merged) {
            Curve2D c = CurveOf(k);
            if (!chain.pieces.empty()) c.a = chain.pieces.back().b;
            if (c.Length() <= linkTol && merged.size() > 1) {
                // A sliver: its neighbours meet across it.
                if (!chain.pieces.empty()) chain.pieces.back().b = c.b;
                continue;
            }
            chain.pieces.push_back(c);
        }
        // Where three pieces cross almost at one point, a few micrometres of one
        // may pass the distance test beside the chain that goes through; such a
        // crumb is no part of the offset.
        const double crumb = 1e-4 * d_ + 1000 * tol_;
        // The sum only grows: it is added up until it passes the crumb.
        double length = 0;
        for (std::size_t k = 0; k < chain.pieces.size() && length <= crumb; ++k) length += chain.pieces[k].Length();
        if (chain.pieces.empty() || length <= crumb) return;
        if (isClosed) chain.pieces.back().b = chain.pieces.front().a;
        // An offset chain is continuous.
        for (std::size_t k = 1; k < chain.pieces.size(); ++k)
            if (ZARVENTO_NEVER(chain.pieces[k].a.x != chain.pieces[k - 1].b.x ||
                               chain.pieces[k].a.y != chain.pieces[k - 1].b.y))
                return static_cast<void>(Break());
        chains.push_back(std::move(chain));
    }

    // A broken invariant: the run gives no offset.
    bool Break() const {
        broken_ = true;
        return false;
    }

public:
    bool Broken() const { return broken_; }

private:
    mutable bool broken_ = false;
    const std::vector<Curve2D>& chain_;
    const bool closed_;
    const double dd_, d_, tol_;
    // Offsets of neighbours that miss each other by less than this meet
    // without a join: the turn between the units is the rounding of the
    // chain's data (a segment's end a nanometre off its arc's tangent, an
    // arc fitted to its ends), and the join of such a turn would be a crumb
    // of a loop, whose crossings with its neighbours, nearly tangent, fall
    // too far apart for the pieces to be linked again.
    const double joinTol_;
    std::vector<Point2D> startTangent_, endTangent_;
    mutable std::vector<double> turn_;  // NaN until worked out
    std::vector<Curve2D> raw_;
    std::vector<int> rawUnit_;  // the unit each raw piece offsets, or whose end it goes round
    // The units' own offsets (cut at the concave corners between segments),
    // as offset, before each raw piece was made to start where the one
    // before it ends. The ends of neighbouring offsets differ as much as the
    // chain's own data do (an arc's end a few nanometres off its circle, as a
    // section of a model gives it); a segment moved that much at one end
    // would have its middle judged nearer than the distance by half of it,
    // far past the keeping margin, and would be lost from the offset. An
    // arc is judged on its own circle already.
    std::vector<Curve2D> unitOffsets_;
};

EquidistantResult Failed(EquidistantError error, const std::string& what = {}) {
    EquidistantResult result;
    result.error = error;
    result.message = std::string(EquidistantErrorText(error)) + (what.empty() ? "" : ": " + what);
    return result;
}

}  // namespace

EquidistantResult Equidistant::Execute(double distance) const { return Run(distance, false); }

EquidistantResult Equidistant::ExecuteInSortedOrder(double distance) const { return Run(distance, true); }

EquidistantResult Equidistant::Run(double distance, bool sortedOrder) const {
    if (error_ != EquidistantError::None) {
        EquidistantResult result;
        result.error = error_;
        result.message = message_;
        return result;
    }
    if (!std::isfinite(distance)) return Failed(EquidistantError::NonFiniteValue, "the distance");
    EquidistantResult result;
    if (distance == 0.0) {
        result.chains.push_back({chain_, closed_});
        return result;
    }
    OffsetRun run(chain_, closed_, distance, geomTol_, linkTol_);
    const auto vanishedOrBroken = [&run] {
        return run.Broken() ? Failed(EquidistantError::Internal, BrokenInvariantText("offset"))
                            : Failed(EquidistantError::Vanished);
    };
    if (!run.BuildRawOffset()) return vanishedOrBroken();
    const Crossings splits = run.FindCrossings(sortedOrder);
    const std::vector<Kept> kept = run.KeepFarParts(splits, sortedOrder);
    if (kept.empty() || run.Broken()) return vanishedOrBroken();
    run.CollectChains(kept, run.LinkKeptParts(kept), result.chains);
    if (result.chains.empty() || run.Broken()) return vanishedOrBroken();
    return result;
}

}  // namespace zarvento
