// Equidistant: the offset of an open or closed chain of segments and arcs at a
// distance to one side, as exact segments and arcs. Round joins at convex
// corners, trimmed concave corners, loops and vanished arcs removed.
#pragma once

#include <string>
#include <vector>

#include "platform/offset/curve_2d.h"

namespace zarvento {

enum class EquidistantError {
    None,
    EmptyChain,      // nothing to offset
    NonFiniteValue,  // a coordinate, radius or distance is not a finite number
    ZeroLengthUnit,  // a segment or arc without length
    ZeroRadius,      // an arc of radius 0
    ArcOffCircle,    // an arc end point does not lie on its circle
    DisconnectedChain,
    BadSide,
    Vanished,  // the offset at this distance leaves nothing
    Internal,  // an invariant of the offset broke (a fault of ours)
};

// English text of an error, for logs and test output.
const char* EquidistantErrorText(EquidistantError error);

struct EquidistantChain {
    std::vector<Curve2D> pieces;
    bool closed = false;
};

struct EquidistantResult {
    EquidistantError error = EquidistantError::None;
    std::string message;
    // Each chain is continuous; a closed source gives closed chains. The
    // first chain is the one nearest the start of the source.
    std::vector<EquidistantChain> chains;
};

class Equidistant {
public:
    // Takes the pieces in travel order (each starting where the one before ends;
    // a piece drawn the other way round is turned) and checks them. An arc's
    // start angle and sweep must lead to its end points.
    explicit Equidistant(std::vector<Curve2D> chain);
    // Reads a drawn chain one object at a time (see below).
    class Reader;

    EquidistantError Error() const { return error_; }
    const std::string& Message() const { return message_; }
    bool Closed() const { return closed_; }
    const std::vector<Curve2D>& Source() const { return chain_; }

    // Offset at `distance` to the left of the direction of travel; a negative
    // distance offsets to the right. Distance 0 returns the chain itself.
    EquidistantResult Execute(double distance) const;
    // The same with every piece's crossings taken in the order a sorted box
    // tree meets them, which Execute does only where that order tells, and
    // each part of a dense chain's offset measured along the whole way down
    // the runs' tree rather than the way it shares with its neighbours: the
    // same offset to the last bit, for the tests that show it.
    EquidistantResult ExecuteInSortedOrder(double distance) const;

private:
    Equidistant() = default;
    EquidistantResult Run(double distance, bool sortedOrder) const;
    void Fail(EquidistantError error, std::string message);
    void Check(double scale);

    std::vector<Curve2D> chain_;
    bool closed_ = false;
    double linkTol_ = 0;  // ends closer than this count as one point
    double geomTol_ = 0;  // crossing and splitting tolerance
    EquidistantError error_ = EquidistantError::None;
    std::string message_;
};

// Reads a chain as a drawing holds it, one object at a time: segments, arcs
// by their centre, radius, end points and direction, circles and polylines;
// Finish checks the chain. An error names the object by its place among all
// read or skipped. (A 2D document's objects are read so in drawn_chain.h.)
class Equidistant::Reader {
public:
    explicit Reader(std::size_t count);
    void Line(Point2D from, Point2D to);
    // Direction 1 runs counter-clockwise from `from` to `to`, -1 clockwise;
    // the drawn end points stand, and the check compares them with the circle.
    void Arc(Point2D centre, double radius, Point2D from, Point2D to, int direction);
    void Circle(Point2D centre, double radius);
    void Polyline(const std::vector<Point2D>& points);
    void Skip() { ++read_; }  // an object of a type the offset ignores
    Equidistant Finish();

private:
    Equidistant made_;
    std::size_t read_ = 0;
};

}  // namespace zarvento
