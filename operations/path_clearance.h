// The clearance check of tool paths: it reads an operation's frames as the
// machine will run them and trusts no path builder. Every feed move keeps the
// tool out of the part's section; every rapid keeps it out of the part and
// out of the stock it cannot pass through: the stock as it stands before the
// operation until the first feed move, and all along what the operation
// leaves of it. The tool is its nose circle, measured exactly, and the rest
// of its outline from its model as the simulation cuts with it (ToolSweep):
// its insert's edges and its holder, and where the operation machines
// inside, what of it lies past the spindle's axis.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/offset/curve_2d.h"

namespace zarvento {

class CCadreISO;
class Contour;
class CTurn;
class CUnit;

// A line or an arc unit as an exact piece in the (z, x) plane, moved by (dz, dx).
Curve2D PieceOf(const CUnit& unit, double dz, double dx);
// The unit's exact pieces, moved by (dz, dx), appended to `out`: a line's or
// an arc's of some length, and each of those of a complex unit's chain (one
// face of the part made of lines and arcs, a torus or a B-spline surface).
void AppendPieces(const CUnit& unit, double dz, double dx, std::vector<Curve2D>& out);

// A closed outline (a part's section, a stock) indexed for clearance queries:
// its units as exact pieces in a grid of cells, so that a query costs the
// pieces near the move and not the whole outline. An open outline (a bare
// profile) bounds no area: only moves that come near it are found.
class ClearanceOutline {
public:
    explicit ClearanceOutline(const Contour& outline);
    // The outline of these units (lines and arcs of some length, in order).
    explicit ClearanceOutline(const std::vector<Curve2D>& units);
    // The same, the units let go of before the index is built.
    explicit ClearanceOutline(std::vector<Curve2D>&& units);
    // The units of the contour an outline is made of.
    static std::vector<Curve2D> UnitsOf(const Contour& outline);
    // An outline's units cut into pieces that run monotonically in y (arcs at
    // their top and bottom), and whether they close: all the index is made of.
    struct Monotone {
        std::vector<Curve2D> pieces;
        bool closed = false;
    };
    static Monotone MonotonePieces(const std::vector<Curve2D>& units);
    // The same, taking the units: lines alone are their own pieces, kept
    // rather than copied; otherwise the units are let go of once cut.
    static Monotone MonotonePieces(std::vector<Curve2D>&& units);
    explicit ClearanceOutline(Monotone monotone);

    bool Empty() const { return pieces_.empty(); }
    const Box2D& Bounds() const { return bounds_; }
    // The least distance from the piece to the outline when it is below
    // `within`, else `within`: only the cells near the piece are searched.
    // With `enough`, the search stops at the first distance found below it:
    // the answer is below `enough` exactly when the least distance is (then
    // not always the least), for a caller that asks only whether it is.
    double Distance(const Curve2D& piece, double within,
                    double enough = -std::numeric_limits<double>::infinity()) const;
    // Whether the outline comes nearer the point than `distance`: as
    // Distance(Curve2D::Line(p, p), distance, distance) < distance answers,
    // the cells about the point searched first. With `hint`, the piece it
    // names (one that came nearer a point before) is tried first, and the
    // piece found is named there.
    bool ComesNearer(Point2D p, double distance, int* hint = nullptr) const;
    // The least distance from the point to the outline when it is below
    // `within`, else `within`, as Distance(Curve2D::Line(p, p), within)
    // answers: the cells about the point searched first, the search ending
    // where no piece left can come nearer than the nearest found. A point
    // asked about within the whole outline measures the pieces near it, not
    // all of them.
    double NearestDistance(Point2D p, double within) const;
    // The boxes of the outline's pieces that come within `slack` of the box,
    // into `out`. False, with `out` incomplete, where that would search more
    // than `cells` cells of a piece's share of the outline's box (the index's
    // own are finer) or find more than `most` boxes.
    bool BoxesNear(const Box2D& box, double slack, long cells, std::size_t most, std::vector<Box2D>& out) const;
    // Whether the point lies inside a closed outline; a point on the outline
    // may go either way.
    bool Inside(Point2D p) const;
    // The same for a point at least `clearance` off the outline, told from a
    // point that near it off its line across the axis: a point on the line
    // of a diameter of the outline has the probe run along that diameter,
    // whose ends a hair apart the crossings cannot count.
    bool InsideOff(Point2D p, double clearance) const;
    // Whether the outline closes, so that it bounds an area.
    bool Closed() const { return closed_; }
    // How far the piece reaches into a closed outline at its deepest: the
    // greatest distance to the outline of its points that lie inside (found
    // between its crossings of the outline, sampled along them); 0 when none
    // does or the outline is open. `beyondPlanned`, when given, says how far
    // a point lies beyond what the plan cuts by design (a thread's groove):
    // a point reaches no farther.
    double InsideDepth(const Curve2D& piece, const std::function<double(Point2D)>& beyondPlanned = {}) const;
    // How far a circle of radius r running along the piece reaches past the
    // outline's surface at its deepest (sampled along the piece); 0 or less
    // when it keeps clear.
    double Depth(const Curve2D& piece, double r) const;
    // The outline's pieces, each monotone in y.
    const std::vector<Curve2D>& Pieces() const { return pieces_; }

private:
    double PieceDistance(const Curve2D& piece, double within, double enough) const;
    double PointDistance(Point2D p) const;
    template <class Visit>
    bool VisitRow(int row, int first, int last, Visit& visit) const;
    template <class Visit>
    void ForCellsOf(const Box2D& box, Visit&& visit) const;
    template <class Visit, class Done>
    void ForCellsOutward(const Box2D& core, const Box2D& reach, Visit&& visit, Done&& done) const;
    // The index's row and column holding the height / length `v`: asked
    // for every piece of the index and for every search, so kept inline.
    int Row(double v) const { return CellAt((v - bounds_.ymin) / cell_, rows_); }
    int Column(double v) const { return CellAt((v - bounds_.xmin) / cell_, columns_); }
    // The cell `q` cells along the index, of `count`: the floor of `q` held to
    // the cells there are. A quotient short of one cell (a negative one, or one
    // that is no number) is the first; one past the last, the last; between,
    // the floor is the truncation, which costs no rounding of its own.
    static int CellAt(double q, int count) {
        if (!(q >= 1.0)) return 0;
        if (!(q < static_cast<double>(count))) return count - 1;
        return static_cast<int>(q);
    }
    // A new search's mark: a piece is visited once a search.
    void BeginVisit() const {
        if (++visit_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0u);
            visit_ = 1;
        }
    }

    // Pieces that run monotonically in y (arcs are split at their top and bottom).
    std::vector<Curve2D> pieces_;
    std::vector<Box2D> boxes_;
    Box2D bounds_;
    bool closed_ = false;
    double cell_ = 1.0;
    double stretch_ = 8.0;  // the longest stretch of a piece Distance measures at once
    int columns_ = 0, rows_ = 0;
    std::vector<int> cellStart_;  // per cell, where its pieces start in cellItems_
    std::vector<int> cellItems_;
    mutable std::vector<unsigned> seen_;
    mutable unsigned visit_ = 0;
};

// The contour's outline indexed, shared with the callers that last asked
// for an outline of the same units: the routes and the checks of a job index
// the part's section and the stock once, not at every route. The units are
// compared whole at every call, so that a contour changed since is indexed
// anew. Not for use by more than one thread.
std::shared_ptr<const ClearanceOutline> SharedOutline(const Contour& outline);

// What of the tool reaches past a surface: its nose circle, a cutting edge
// of its outline (a corner and the units that run from it), the rest of the
// outline (the holder), or what of the outline lies past the spindle's axis
// (mirrored onto the material there where the operation machines inside).
enum class ToolPart { Nose, Edge, Holder, AcrossAxis };

// What the check found wrong with a path: the first move that reaches too far.
struct PathIntrusion {
    int frame = -1;                                 // index among the operation's frames
    bool rapid = false;                             // a rapid move (else a feed move)
    bool intoStock = false;                         // into stock the move may not pass through (else into the part)
    ToolPart part = ToolPart::Nose;                 // what of the tool reaches it
    double depth = 0.0;                             // how far the tool reaches past what it must keep clear of
    double z1 = 0.0, x1 = 0.0, z2 = 0.0, x2 = 0.0;  // the move's ends as programmed
    std::string block;                              // the block as written, when the move was read from it
    // Past the stock's back end towards the chuck: the Z of that end (the
    // tool reaches `depth` beyond it); no number for every other intrusion.
    std::optional<double> stockEnd;

    // The operation's error text: what, where and how deep.
    std::string Describe() const;
};

struct ClearanceLimits {
    // Material the feed moves leave on the part until the frame that sets the
    // finishing cutting data (the test suites' roughing invariant; the main
    // job asks for none).
    double allowance = 0.0;
    // Intrusions this shallow are no cut: the resolution of a machine.
    double tolerance = 1e-3;
    // What the tool's outline beyond its nose may reach past a surface (at
    // least the tolerance): the accuracy the simulation compares the part
    // with; 0 takes the settings' accuracy.
    double outlineTolerance = 0.0;
};

// The first intrusion of the operation's path, or none. Outlines that are
// null or empty are not checked against.
std::optional<PathIntrusion> FindPathIntrusion(const CTurn& op, const ClearanceOutline& part,
                                               const ClearanceOutline* stockBefore, const ClearanceOutline* stockAfter,
                                               const ClearanceLimits& limits = {});

// One move of an operation as the check follows it: the travel of the
// tool's point, from the frames computed or from the program as written.
struct ClearanceMove {
    Curve2D piece;
    bool rapid = false;
    // Part of a machine cycle's profile: the control cuts along it with the
    // cycle's own moves, which the program does not spell out, so only the
    // part is checked against.
    bool cycleProfile = false;
    // A thread cut (G32): the frame is a thread pass.
    bool thread = false;
    // Before the frame that sets the finishing cutting data (the roughing
    // invariant's allowance holds until then).
    bool beforeFinishingData = true;
    int frame = -1;                     // index among the operation's frames
    const CCadreISO* source = nullptr;  // the frame that made the move, when known
    // The line of the text it was read from (its leading blanks not part of
    // the block), when read: the block is copied out of it only into a message.
    const std::string* line = nullptr;

    // The block the move was read from; empty when it was not read.
    std::string Block() const;
};

// The moves of the operation's computed frames, in order.
std::vector<ClearanceMove> ComputedMoves(const CTurn& op);

// A groove's blade drives the corner its cycle binds; the edge runs on along
// Z to the other corner, whose nose lies the width less both corners' radii
// off, followed as circles near enough that what stands between them reaches
// one. The offsets along Z of the circles followed (0: the nose), for a nose
// of radius r.
std::vector<double> BladeCorners(const CTurn& op, double r);

// The first intrusion of a sequence of the operation's moves (the
// operation gives the tool), or none. Outlines that are null or empty are
// not checked against. The tool's outline is the contour its model gave
// (`CTurn::GetToolContour`); a tool without one is its nose circle alone
// (for a groove's blade, the circles of its edge up to its other corner; for
// a thread's passes, the insert's nose). A tap's or die's feed moves carry
// its front (StrokeFrontReach) against the part and against the stock
// before the operation. No move takes the nose past the back end of the
// stock before the operation, where the chuck holds the bar (a drill run
// deeper than the bar is long).
std::optional<PathIntrusion> FindMovesIntrusion(const CTurn& op, const std::vector<ClearanceMove>& moves,
                                                const ClearanceOutline& part, const ClearanceOutline* stockBefore,
                                                const ClearanceOutline* stockAfter, const ClearanceLimits& limits = {});

// How far a nose circle of radius r, its centre driven along the route's
// units moved by (dz, dx), reaches past the outline's surface, measured as a
// rapid move of a path is measured; nothing when it keeps clear to the
// tolerance. Where the nose at an end of the route already reaches past the
// surface, the route may reach as far (and near that end, anywhere): what
// the tool meets where the route leaves it is the path's own.
std::optional<double> RouteReach(const Contour& route, double dz, double dx, double r, const ClearanceOutline& outline,
                                 double tolerance);

// The main job's check of one calculated operation against the plan's part
// and the stock before and after it. False, with the operation's error
// message set, when the path cuts into the part or crashes into the stock.
// The tool's contour is built from its model first when it has one.
bool CheckPathClearance(CTurn& op);
// The same check of moves of the operation other than its frames' (the
// program as written): false, with the error message set, on an intrusion.
// `section`, when given, is the plan's part section already indexed.
bool CheckMovesClearance(CTurn& op, const std::vector<ClearanceMove>& moves, const ClearanceLimits& limits = {},
                         const ClearanceOutline* section = nullptr);

// A test seam: a function every operation's path passes through right after
// it is built, so that a test can spoil a path and see it refused. Returns
// the previous one; null (the default) leaves paths as they are.
using PathTamper = void (*)(CTurn&);
PathTamper SetPathTamper(PathTamper tamper);
// Called by the operations once their path is complete.
void ApplyPathTamper(CTurn& op);

}  // namespace zarvento
