// One step's geometry: the figure the tool outline sweeps along a line or an
// arc move, its removal from the stock, the rapid-cut and boring-zone checks,
// a machine cycle's region and the tool's equidistant about an arc.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/exception.h"
#include "geometry/outline_sweep.h"
#include "geometry/primitives.h"
#include "geometry/simulation_hook.h"
#include "geometry/subtract_region.h"
#include "model/simulation_changed_units.h"
#include "plan/spid.h"
#include "platform/core/check.h"
#include "platform/core/messages.h"
#include "platform/documents/work_document_scope.h"
#include "platform/drawings/document_2d.h"
#include "post/program.h"
#include "simulation/simulation.h"
#include "simulation/simulation_messages.h"

namespace zarvento {

namespace {

// Mirrors the tool outline and its base point across the axis for a scope,
// and says so to the moves it is swept along.
class MirroredTool {
public:
    MirroredTool(Contour& tool, bool& mirrored) : tool_(tool), mirrored_(mirrored) {
        Invert();
        mirrored_ = true;
    }
    ~MirroredTool() {
        Invert();
        mirrored_ = false;
    }
    MirroredTool(const MirroredTool&) = delete;
    MirroredTool& operator=(const MirroredTool&) = delete;

private:
    void Invert() {
        for (int k = 0; k < tool_.Count(); ++k) tool_.GetUnit(k)->InvertX();
        tool_.BasePoint.x = -tool_.BasePoint.x;
    }
    Contour& tool_;
    bool& mirrored_;
};

// The orientation of a closed outline from its points (the shoelace sum):
// true when it runs counter-clockwise with Z to the right and X up.
bool RunsCounterClockwise(const Contour& outline) {
    IntersectPointList points(100);
    for (int k = 0; k < outline.Count(); ++k) {
        const CUnit& unit = *outline.GetUnit(k);
        IntersectPoint start;
        start.z = unit.StartPoint.z;
        start.x = unit.StartPoint.x;
        points.Add(start);
        if (unit.Kind == kUnitArc) unit.GetPointsByStep(points, std::max(unit.GetLength() / 8.0, EPS), 0);
    }
    double area = 0.0;
    for (std::uint32_t k = 0; k < points.Count(); ++k) {
        const IntersectPoint& a = points[k];
        const IntersectPoint& b = points[(k + 1) % points.Count()];
        area += a.z * b.x - b.z * a.x;
    }
    return area > 0.0;
}

// The corners of a closed outline: the start of each unit (an arc's with
// its centre), less the starts that only split one line or one circle in two.
struct OutlineCorner {
    int kind;
    double z, x;
    double centreZ = 0.0, centreX = 0.0;
};

bool SplitsOneCarrier(const CUnit& prev, const CUnit& unit) {
    if (prev.Kind == kUnitLine && unit.Kind == kUnitLine) {
        // The split point's distance from the chord of both lines.
        const double dz = unit.EndPoint.z - prev.StartPoint.z, dx = unit.EndPoint.x - prev.StartPoint.x;
        const double chord = std::hypot(dz, dx);
        if (chord <= EPS) return false;
        const double off = (unit.StartPoint.z - prev.StartPoint.z) * dx - (unit.StartPoint.x - prev.StartPoint.x) * dz;
        const double along =
            (unit.StartPoint.z - prev.StartPoint.z) * dz + (unit.StartPoint.x - prev.StartPoint.x) * dx;
        return std::fabs(off) / chord <= EPS && along > 0.0 && along < chord * chord;
    }
    if (prev.Kind == kUnitArc && unit.Kind == kUnitArc) {
        const double r1 = static_cast<const CArcUnit&>(prev).Radius, r2 = static_cast<const CArcUnit&>(unit).Radius;
        return std::fabs(r1 - r2) <= EPS &&
               IsEqualPoint(prev.CentrePoint.z, prev.CentrePoint.x, unit.CentrePoint.z, unit.CentrePoint.x);
    }
    return false;
}

std::vector<OutlineCorner> OutlineCorners(const Contour& outline) {
    std::vector<OutlineCorner> corners;
    const int n = outline.Count();
    corners.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const CUnit& unit = *outline.GetUnit(k);
        if (n > 2 && SplitsOneCarrier(*outline.GetUnit((k + n - 1) % n), unit)) continue;
        OutlineCorner corner{unit.Kind, unit.StartPoint.z, unit.StartPoint.x};
        if (unit.Kind == kUnitArc) {
            corner.centreZ = unit.CentrePoint.z;
            corner.centreX = unit.CentrePoint.x;
        }
        corners.push_back(corner);
    }
    return corners;
}

// How far a figure reaches into the stock before a step counts as cutting
// it: the smallest move a program writes. Less is the rounding of the
// sweep's offsets, by which a flank flush with a face shaves a sliver of a
// millionth of a millimetre off it.
constexpr double kFlushReach = 0.001;

// The largest distance from the start or the middle of a unit of `from` to
// the outline `to`.
double FarthestDeparture(const Contour& from, const Contour& to) {
    IntersectPointList nearest(4);
    double farthest = 0.0;
    for (int k = 0; k < from.Count(); ++k) {
        const CUnit& unit = *from.GetUnit(k);
        IntersectPoint middle;
        unit.GetMidPoint(middle, unit.StartPoint.z, unit.StartPoint.x, unit.EndPoint.z, unit.EndPoint.x);
        for (const auto& [z, x] : {std::pair{unit.StartPoint.z, unit.StartPoint.x}, std::pair{middle.z, middle.x}}) {
            double best = 1e300;
            for (int u = 0; u < to.Count() && best > 0.0; ++u) {
                nearest.SetCountZero();
                to.GetUnit(u)->GetNearestPoint(z, x, nearest, 0);
                for (const IntersectPoint& p : nearest) best = std::min(best, std::hypot(p.z - z, p.x - x));
            }
            farthest = std::max(farthest, best);
        }
    }
    return farthest;
}

bool SameCorner(const OutlineCorner& a, const OutlineCorner& b) {
    return a.kind == b.kind && IsEqualPoint(a.z, a.x, b.z, b.x) &&
           IsEqualPoint(a.centreZ, a.centreX, b.centreZ, b.centreX);
}

}  // namespace

bool StockOutlineChanged(const Contour& before, const Contour& after) {
    // The same units in the same order: unchanged, at once.
    bool changed = before.Count() != after.Count();
    for (int k = 0; !changed && k < after.Count(); ++k) {
        const CUnit& a = *before.GetUnit(k);
        const CUnit& b = *after.GetUnit(k);
        changed = a.Kind != b.Kind || !IsEqualPoint(a.StartPoint.z, a.StartPoint.x, b.StartPoint.z, b.StartPoint.x);
    }
    if (!changed) return false;
    // A figure that only touches the stock (a tool's flank flush with a
    // face) leaves the same outline, begun at another unit or with a side
    // split where the figure's edge ended: the same corners, taken round
    // from wherever the first of them lies now.
    const std::vector<OutlineCorner> was = OutlineCorners(before), is = OutlineCorners(after);
    if (was.empty()) return true;
    const std::size_t n = was.size();
    for (std::size_t shift = 0; n == is.size() && shift < n; ++shift) {
        if (!SameCorner(was[0], is[shift])) continue;
        bool same = true;
        for (std::size_t k = 1; same && k < n; ++k) same = SameCorner(was[k], is[(k + shift) % n]);
        if (same) return false;
    }
    // Other corners that lie no deeper than the rounding of the sweep are
    // still a touch.
    return FarthestDeparture(before, after) > kFlushReach || FarthestDeparture(after, before) > kFlushReach;
}

std::unique_ptr<Contour> CSimulation::SweepTool(int i) {
    if (!toolContour_ || i <= 0 || i >= static_cast<int>(points_.Count())) return nullptr;
    const SimulationPoint& from = points_[static_cast<std::uint32_t>(i - 1)];
    const SimulationPoint& to = points_[static_cast<std::uint32_t>(i)];
    if (!to.unit) return nullptr;
    const UnitPtr move = to.unit->CloneWithEnds(from.z, from.x, to.z, to.x);
    if (!move) return nullptr;
    // The mirrored outline runs along the move's mirror image.
    if (toolMirrored_) move->InvertX();
    if (move->Kind == kUnitLine) return SweepToolAlongLine(*move);
    if (move->Kind == kUnitArc) return SweepToolAlongArc(*move);
    return nullptr;
}

std::unique_ptr<Contour> CSimulation::SweepToolAlongLine(const CUnit& move) {
    if (!toolContour_) return nullptr;
    return SweepOutlineAlongLine(*toolContour_, move);
}

std::unique_ptr<Contour> CSimulation::SweepToolAlongArc(const CUnit& move) {
    if (!toolContour_ || move.Kind != kUnitArc) return nullptr;
    return SweepOutlineAlongArc(*toolContour_, move);
}

void CSimulation::DrawNewUnits(const AddedUnitList& added) {
    if (Is2D() || preCalculation_) return;
    for (CUnit* unit : added) unit->CreateTessellationFace(stockColour_);
}

int CSimulation::RemoveMaterial(int i, bool rapid, bool swept) {
    if (!stock_ || i < 0 || i >= static_cast<int>(points_.Count())) return 0;
    const SimulationPoint& point = points_[static_cast<std::uint32_t>(i)];
    std::unique_ptr<Contour> figure;
    if (swept && !perRevolution_ && i > 0) {
        figure = SweepTool(i);
    } else if (toolContour_) {
        figure = toolContour_->Clone();
        figure->MoveTo(point.z, toolMirrored_ ? -point.x : point.x);
    }
    if (!figure) return 0;
    // The stock is one closed outline, as the plan gives it and every step
    // leaves it: otherwise the step removes nothing and says why.
    const auto closed = [](const Contour& c) {
        if (c.Empty()) return false;
        const Point3D &first = c.GetFirstUnit()->StartPoint, &last = c.GetLastUnit()->EndPoint;
        return IsEqualPoint(first.z, first.x, last.z, last.x);
    };
    if (!ZARVENTO_ALWAYS(closed(*stock_))) {
        AddMessage(currentFrameNumber_,
                   "Error: кадр " + CurrentLabel() + " - " + BrokenInvariantText(kBrokenRemovalMessage));
        return 0;
    }
    rapidCut_ = false;
    const std::unique_ptr<Contour> before = rapid ? stock_->Clone() : nullptr;

    // The check run tells what it does in the host's text output and draws
    // the stock, the part and the arrangement of the step before the last.
    const bool diagnose = Is2D();
    Document2D* drawing = diagnose ? (drawing2D_ ? drawing2D_.get() : &ActiveDocument2D()) : nullptr;
    std::unique_ptr<ActiveDocument2DSwitch> drawInto;
    if (drawing) drawInto = std::make_unique<ActiveDocument2DSwitch>(*drawing);
    const bool lastButOne = diagnose && i == pointCount_ - 2;
    if (diagnose && i == 0) {
        stock_->Draw2D(1);
        HostTextOutput("Niterations " + std::to_string(pointCount_));
    }
    if (lastButOne) {
        drawing->Circle(insideZ_, insideX_, 0.5, 1);
        if (CSPID* spid = ExistingSPID(); spid && spid->GetDetailContour()) spid->GetDetailContour()->Draw2D(1);
        HostTextOutput("iteration " + std::to_string(i));
    }

    RemovedUnitList removed(100);
    AddedUnitList added(100);
    int pieces = 0;
    try {
        pieces = SubtractRegion(*stock_, *figure, insideZ_, insideX_, removed, added, i, pointCount_);
    } catch (const Exception&) {
        // No vertex of the arrangement can be seen from the part's inside
        // point: the stock stays as it was, as for any step that removes
        // nothing.
        pieces = 0;
    }
    if (pieces >= 2) {
        ++stockVersion_;
        DrawNewUnits(added);
        SimulationChangedUnits& merged = SimulationChangedUnits::Instance();
        merged.Clear();
        stock_->MergeOverlappingUnits();
        if (!Is2D() && !preCalculation_)
            for (CUnit* unit : merged.Units()) unit->CreateTessellationFace(stockColour_);
        if (before) rapidCut_ = StockOutlineChanged(*before, *stock_);
    } else {
        pieces = 0;
    }
    if (lastButOne) {
        drawing->RefreshView(2);
        HostTextOutput("iteration " + std::to_string(i) + " Nper=" + std::to_string(pieces) +
                       "  N=" + std::to_string(stock_->Count()));
    }
    return pieces;
}

bool CSimulation::CheckBoringZone() {
    if (!toolContour_) return false;
    MirroredTool mirrored(*toolContour_, toolMirrored_);
    // The figure swept along a move leaves out the outline where the move
    // starts, which the step there cut: the mirrored outline there was cut
    // only when this check ran at that point too, and a sweep begun inside
    // the material cuts the stock apart. So it is cut first, a reach when it
    // changes the stock (where the check ran, the sweep to it left the stock
    // flush with it).
    bool atStart = false;
    if (pointIndex_ > 0 && stock_) {
        const std::unique_ptr<Contour> before = stock_->Clone();
        atStart = RemoveMaterial(pointIndex_ - 1, false, false) != 0 && StockOutlineChanged(*before, *stock_);
    }
    return RemoveMaterial(pointIndex_, false) != 0 || atStart;
}

void CSimulation::SetCycleOptions(std::uint8_t noMaterial, std::uint8_t feedIsStep) {
    noRemoval_ = noMaterial != 0;
    perRevolution_ = feedIsStep != 0;
}

void CSimulation::SimulateCycle(const Contour* region, std::int32_t frameNumber) {
    if (!region) return;
    SimulationChangedUnits& merged = SimulationChangedUnits::Instance();
    merged.Clear();
    if (!perRevolution_ && !noRemoval_ && stock_) {
        const std::unique_ptr<Contour> cutter = region->Clone();
        RemovedUnitList removed(100);
        AddedUnitList added(100);
        int pieces = 0;
        try {
            pieces = SubtractRegion(*stock_, *cutter, insideZ_, insideX_, removed, added, 0, 0);
        } catch (const Exception&) {
            pieces = 0;
        }
        if (pieces >= 2) {
            ++stockVersion_;
            DrawNewUnits(added);
        }
        stock_->MergeOverlappingUnits();
    }
    if (Is2D() || preCalculation_) return;
    for (CUnit* unit : merged.Units()) unit->CreateTessellationFace(stockColour_);
    // The frame names itself by its number in the text pass; the program
    // writes the block number its template gave it.
    if (beginning_ && beginning_->frameNumber == frameNumber) frameNumber = PrintedFrameNumber(*beginning_);
    // The region goes at once, without the tool's motion.
    AddMessage(currentFrameNumber_, "Warning: кадр N" + std::to_string(frameNumber) + " - Цикл не визуализируется");
}

std::unique_ptr<Contour> CSimulation::CreateToolEquidistant(double centreZ, double centreX, double radius) {
    if (!toolContour_) return nullptr;
    WorkDocumentScope work;
    Document2D& doc = work.Document();
    const std::unique_ptr<Contour> placed = toolContour_->Clone();
    placed->MoveTo(centreZ, centreX);
    doc.BeginObjectSet();
    placed->Draw2D(1);
    const Ref2D group = doc.EndObjectSet();
    // Offset away from the outline's inside: to the left of a clockwise one.
    EquidistantRequest request;
    request.group = group;
    request.side = RunsCounterClockwise(*placed) ? 1 : 0;
    request.distance = request.distance2 = radius;
    const Ref2D offset = doc.Equidistant(request).group;
    auto result = std::make_unique<Contour>();
    if (offset != 0) {
        const Ref2D plain = doc.ObjectList(offset, 0, EPS, 1);
        result->LoadFromHostObjects(doc, plain, -1, 0.01);
        doc.DeleteObject(plain);
        doc.DeleteObject(offset);
    }
    doc.DeleteObject(group);
    return result;
}

}  // namespace zarvento
