// How near a roughing's passes come to its working contour: wherever the
// nose can touch the contour and more than one depth of cut of stock stands
// over it, a feed move must come within that depth. A path whose passes stop
// short leaves the next tool more than it can take and is no roughing.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/offset/curve_2d.h"

namespace zarvento {

class ClearanceOutline;
class CTurn;
class ParamTool;
struct ClearanceMove;

// The nose centres of a roughing's feed moves, asked point after point along
// the working contour whether one comes nearer than a distance: as
// ClearanceOutline::ComesNearer of their outline answers. The passes meet
// the contour in the order its points run (or the reverse), so the centre
// that came near the last point, or one of the few on either side of it,
// nearly always comes near the next; only a point none of those comes near
// has the centres searched, one by one for the first few such points and
// after them through the outline's index, built then.
class FeedCentresNear {
public:
    // A line of the chain of centres, by its ends: the Curve2D::Line of
    // them, in the third of its room.
    struct Line {
        Point2D a, b;
    };

    explicit FeedCentresNear(std::vector<Line> lines);
    ~FeedCentresNear();
    FeedCentresNear(const FeedCentresNear&) = delete;
    FeedCentresNear& operator=(const FeedCentresNear&) = delete;

    bool Nearer(Point2D p, double distance);
    // ClearanceOutline::NearestDistance of their outline.
    double NearestDistance(Point2D p, double within);
    // The centres, in order: the outline's pieces.
    std::size_t Count() const { return lines_.size(); }
    Curve2D Piece(std::size_t k) const { return Curve2D::Line(lines_[k].a, lines_[k].b); }
    // Whether the outline's index was built (for the tests).
    bool Indexed() const { return outline_ != nullptr; }

private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();

    // ComesNearer's own test of one piece.
    static bool PieceNearer(const Line& line, Point2D p, double distance);
    // Nearer's search of the centres, naming the one found in `hint_`.
    bool Search(Point2D p, double distance);
    const ClearanceOutline& Outline();

    std::vector<Line> lines_;
    std::unique_ptr<ClearanceOutline> outline_;
    int hint_ = -1;  // the centre that came near the last point
    int scans_ = 0;  // points the centres were searched one by one for
    // The last point searched that a centre came near, and how near it came.
    Point2D nearAt_;
    double nearBy_ = kNone;
};

// The nose centres of the feed moves, as one chain of lines (an arc as
// chords): the moves drive the tool's point, the nose's centre lies off it.
std::vector<FeedCentresNear::Line> FeedCentres(const std::vector<ClearanceMove>& moves, const ParamTool& tool);

// A place on the working contour that the passes leave too far off.
struct StockLeft {
    double z = 0.0, x = 0.0;  // the point of the working contour (x the negative radius)
    double left = 0.0;        // how far the nearest feed move's nose keeps off it, mm
    double depth = 0.0;       // the depth of cut it should have come within

    // The operation's error text: where, how much and against what depth.
    std::string Describe() const;
};

// The first point of the operation's working contour that the feed moves
// (the operation's, computed or as written) leave farther off than `depth`
// (the depth of cut, and the finishing allowance when the operation finishes
// itself) where the nose fits against the contour and the stock before the
// operation stands thicker than that over it; none when the passes reach it
// everywhere. Reads the working contour the passes were made for, the stock
// before them and the operation's tool. `section`, when given, is the plan's
// part section already indexed. The moves are taken, and let go of once
// their feed moves' nose centres are drawn: a dense path's moves are not
// held all through the search.
std::optional<StockLeft> FindStockLeft(const CTurn& op, std::vector<ClearanceMove> moves, double depth,
                                       const ClearanceOutline* section = nullptr);

// The depth a multi-pass roughing in elementary moves must come within (its
// depth of cut and finishing allowance); none for any other operation, whose
// moves need not reach its working contour so (a contour pass follows it, a
// machine cycle makes its passes itself, a groove plunges).
std::optional<double> RoughingReachDepth(const CTurn& op);

// The main job's check of a roughing's moves as written: false, with the
// operation's error message set, when they stop short of its working contour.
// `section` and the moves as FindStockLeft takes them.
bool CheckRoughingReach(CTurn& op, std::vector<ClearanceMove> moves, const ClearanceOutline* section = nullptr);

}  // namespace zarvento
