// Machine-cycle output of the multi-pass operation: a region handed to the
// post-processor's turning cycle whole, or cut into trapezoids when the
// cycle only takes those, one cycle frame each.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/line_unit.h"
#include "geometry/primitives.h"
#include "nc/cadre_line_g01.h"
#include "operations/cycle_moves.h"
#include "operations/kind_support.h"
#include "operations/turn_mnogo_prohod.h"
#include "post/post_processor.h"

namespace zarvento {

namespace {

using PointMap = std::function<void(double& z, double& x)>;

// A copy of a contour of lines with every point mapped; rapid flags kept.
std::unique_ptr<Contour> MapLines(const Contour& c, const PointMap& map) {
    auto out = std::make_unique<Contour>();
    for (int i = 0; i < c.Count(); ++i) {
        const CUnit& u = *c.GetUnit(i);
        double z1 = u.StartPoint.z, x1 = u.StartPoint.x, z2 = u.EndPoint.z, x2 = u.EndPoint.x;
        map(z1, x1);
        map(z2, x2);
        out->AddUnit(std::make_unique<CLineUnit>(z1, x1, z2, x2, u.IsRapid));
    }
    return out;
}

bool AllLines(const Contour& c) {
    for (int i = 0; i < c.Count(); ++i)
        if (c.GetUnit(i)->Kind != 'L') return false;
    return true;
}

// The first unit of a cycle's profile, after the approach from the start
// point (its first `approach` units) and any rapid, at which it turns back
// along Z (alongZ) or X: it runs the other way than the units before it, or
// turns inside itself (an arc past its extreme). -1 when it never does.
int FirstTurnBack(const Contour& profile, int approach, bool alongZ) {
    constexpr double kZero = 0.001;
    int sense = 0;
    for (int i = approach; i < profile.Count(); ++i) {
        const CUnit& u = *profile.GetUnit(i);
        if (u.IsRapid) continue;
        const double a = alongZ ? u.StartPoint.z : u.StartPoint.x, b = alongZ ? u.EndPoint.z : u.EndPoint.x;
        BoundBox box;
        u.GetBoundBox(box);
        const double low = alongZ ? box.zmin : box.xmin, high = alongZ ? box.zmax : box.xmax;
        if (low < std::min(a, b) - kZero || high > std::max(a, b) + kZero) return i;
        if (std::fabs(b - a) <= kZero) continue;
        const int s = b > a ? 1 : -1;
        if (sense != 0 && s != sense) return i;
        sense = s;
    }
    return -1;
}

// How deep a point of a cycle's profile lies below the start point's level,
// towards the profile.
struct Depth {
    double x0 = 0.0, sense = 1.0;

    double operator()(const Point3D& p) const { return sense * (p.x - x0); }
};

// The units of a profile, an arc cut where it turns across the axis (at its
// top or bottom): each part runs one way across it.
std::vector<UnitPtr> MonotoneAcross(const Contour& c) {
    std::vector<UnitPtr> out;
    for (int i = 0; i < c.Count(); ++i) {
        const CUnit& u = *c.GetUnit(i);
        IntersectPointList turns(2);
        if (u.Kind == kUnitArc) {
            const double r = static_cast<const CArcUnit&>(u).Radius;
            for (const double side : {-1.0, 1.0}) {
                const double z = u.CentrePoint.z, x = u.CentrePoint.x + side * r;
                if (u.IsPointOnUnit(z, x) && !IsEqualPoint(z, x, u.StartPoint.z, u.StartPoint.x) &&
                    !IsEqualPoint(z, x, u.EndPoint.z, u.EndPoint.x))
                    turns.Add({z, x});
            }
        }
        if (turns.Count() == 0) {
            out.push_back(u.Clone());
            continue;
        }
        UnitList parts(4);
        u.SplitAtPoints(parts, turns);
        for (std::uint32_t k = 0; k < parts.Count(); ++k) out.push_back(std::move(parts[k]));
    }
    return out;
}

// Where a unit that runs one way across the axis reaches the diameter x.
Point3D AtDiameter(const CUnit& u, double x) {
    const Point3D& a = u.StartPoint;
    const Point3D& b = u.EndPoint;
    if (std::fabs(b.x - a.x) < EPS) return a;
    Point3D p = b;
    p.x = x;
    if (u.Kind != kUnitArc) {
        p.z = a.z + (x - a.x) / (b.x - a.x) * (b.z - a.z);
        return p;
    }
    CLineUnit probe(std::min(a.z, b.z) - 1.0, x, std::max(a.z, b.z) + 1.0, x);
    IntersectPointList found(2);
    u.Intersect(&probe, found);
    if (found.Count() > 0) p.z = found[0].z;
    return p;
}

// A pocket of a cycle's profile: a stretch where the profile runs deeper
// than it has been since its first point, from where it leaves that level to
// where it is back at it.
struct Pocket {
    Point3D from, to;

    // Whether the move's stretch along Z comes within `margin` of the pocket's.
    bool Meets(const PathIntrusion& m, double margin) const {
        return std::max(m.z1, m.z2) >= std::min(from.z, to.z) - margin &&
               std::min(m.z1, m.z2) <= std::max(from.z, to.z) + margin;
    }
};

// The profile with the pockets `bridge` names (by their order along it)
// bridged along Z at the level each leaves; `pockets` gets every pocket (one
// less deep than the controls' thousandth is none). A profile that ends in a
// pocket keeps that one.
std::unique_ptr<Contour> BridgePockets(const Contour& profile, const Depth& depth, const std::vector<bool>& bridge,
                                       std::vector<Pocket>& pockets) {
    constexpr double kShallow = 0.001;
    pockets.clear();
    auto out = std::make_unique<Contour>();
    std::vector<UnitPtr> units = MonotoneAcross(profile);
    if (units.empty()) return out;
    double level = depth(units.front()->StartPoint);  // the least depth so far
    double deepest = 0.0;
    Point3D from;
    std::vector<UnitPtr> held;  // the units of the pocket being passed
    bool inside = false;
    for (UnitPtr& u : units) {
        const double d1 = depth(u->StartPoint), d2 = depth(u->EndPoint);
        if (!inside && d2 > d1 + EPS) {
            // Outside a pocket the profile lies no deeper than the level: it
            // leaves it where it starts down.
            inside = true;
            from = u->StartPoint;
            deepest = level;
        }
        if (!inside) {
            level = std::min(level, d2);
            out->AddUnit(std::move(u));
            continue;
        }
        if (d2 > level + EPS) {
            deepest = std::max(deepest, d2);
            held.push_back(std::move(u));
            continue;
        }
        // Back at the level within this unit.
        const Point3D to = d1 <= level + EPS ? u->StartPoint : AtDiameter(*u, from.x);
        const std::size_t k = pockets.size();
        const bool pocket = deepest > level + kShallow;
        if (pocket) pockets.push_back({from, to});
        if (pocket && k < bridge.size() && bridge[k]) {
            out->AddUnit(std::make_unique<CLineUnit>(from.z, from.x, to.z, from.x));
            if (!IsEqualPoint(to.z, to.x, u->EndPoint.z, u->EndPoint.x))
                out->AddUnit(u->CloneWithEnds(to.z, from.x, u->EndPoint.z, u->EndPoint.x));
        } else {
            for (UnitPtr& h : held) out->AddUnit(std::move(h));
            out->AddUnit(std::move(u));
        }
        held.clear();
        inside = false;
        level = std::min(level, d2);
    }
    for (UnitPtr& h : held) out->AddUnit(std::move(h));
    out->MergeOverlappingUnits();
    return out;
}

// The closed contour with its stretch between two of its points (either
// first) replaced by the line between them; null when either is not on it.
std::unique_ptr<Contour> WithLineBetween(const Contour& c, Point3D a, Point3D b) {
    int ia = -1, ib = -1;
    for (int i = 0; i < c.Count() && (ia < 0 || ib < 0); ++i) {
        if (ia < 0 && c.GetUnit(i)->IsPointOnUnit(a.z, a.x)) ia = i;
        if (ib < 0 && c.GetUnit(i)->IsPointOnUnit(b.z, b.x)) ib = i;
    }
    if (ia < 0 || ib < 0) return nullptr;
    if (ia > ib ||
        (ia == ib && c.GetUnit(ia)->GetLengthToPoint(a.z, a.x) > c.GetUnit(ib)->GetLengthToPoint(b.z, b.x))) {
        std::swap(ia, ib);
        std::swap(a, b);
    }
    auto out = std::make_unique<Contour>();
    for (int i = 0; i < ia; ++i) out->AddUnit(c.GetUnit(i)->Clone());
    const CUnit& first = *c.GetUnit(ia);
    const CUnit& last = *c.GetUnit(ib);
    if (!IsEqualPoint(first.StartPoint.z, first.StartPoint.x, a.z, a.x))
        out->AddUnit(first.CloneWithEnds(first.StartPoint.z, first.StartPoint.x, a.z, a.x));
    out->AddUnit(std::make_unique<CLineUnit>(a.z, a.x, b.z, b.x));
    if (!IsEqualPoint(b.z, b.x, last.EndPoint.z, last.EndPoint.x))
        out->AddUnit(last.CloneWithEnds(b.z, b.x, last.EndPoint.z, last.EndPoint.x));
    for (int i = ib + 1; i < c.Count(); ++i) out->AddUnit(c.GetUnit(i)->Clone());
    return out;
}

std::string PointText(double z, double x) {
    char text[64];
    std::snprintf(text, sizeof text, "Z%.3f D%.3f", std::fabs(z) < 5e-4 ? 0.0 : z,
                  std::fabs(x) < 2.5e-4 ? 0.0 : -2.0 * x);
    return text;
}

}  // namespace

CCycle_Auto* CTurnMnogoProhod::TurningCycleDefinition() {
    CCycle_Auto* definition = postProcessor.GetCycleOfType("Turning", indCycle);
    if (!definition) return nullptr;
    definition->SetParentParameters(&Parameters());
    definition->CalcParameters(false);
    return definition;
}

std::unique_ptr<Contour> CTurnMnogoProhod::MachineCycleContour(bool layersFromStart, bool fromFreeEnd) {
    calc.feedDirection = 0;
    OnePieceAlongPass = OnePieceAcrossPass = false;
    if (!calc.regionContour || !calc.pairedContour || calc.regionContour->Empty() || calc.pairedContour->Empty())
        return nullptr;
    std::unique_ptr<Contour> W = calc.regionContour->Clone();
    // The host's rectangle of the drawn stock side is the stock side's own
    // box; nothing is left drawn in the user's document for it.
    const BoundBox box = calc.pairedContour->GetBoundBox();
    const double a = Vrezanie, o = Perebeg;

    const Point3D s0 = W->GetFirstUnit()->StartPoint, e0 = W->GetLastUnit()->EndPoint;
    const double x1 = s0.x, z1 = s0.z, xn = e0.x, zn = e0.z;
    double rx = 0.0, rz = 0.0;
    if (std::fabs(z1 - zn) >= 0.001 && std::fabs(x1 - xn) >= 0.001) {
        // A control that lays its layers a depth apart from the start
        // point's level starts on the stock's: its first layer cuts a full
        // depth into the stock, where the elementary passes' first does,
        // never air over the bar (the start stands the approach ahead of the
        // stock). Other cycles start the overrun off it.
        const double off = layersFromStart ? 0.0 : o;
        bool reverse = false;
        if (z1 < zn) {
            rx = box.xmax + off;
            rz = xn < x1 ? box.zmax + a : box.zmin - a;
            internalMachining = true;
            reverse = xn < x1;
        } else {
            rx = box.xmin - off;
            rz = x1 < xn ? box.zmin - a : box.zmax + a;
            reverse = x1 < xn;
        }
        if (fromFreeEnd) {
            rz = box.zmax + a;
            reverse = z1 < zn;
        }
        if (reverse) W = ReverseContour(std::move(W));
    } else if (std::fabs(z1 - zn) < 0.001) {
        OnePieceAcrossPass = true;
        rz = xn < x1 ? box.zmax : box.zmin;
        rx = indNapr ? box.xmax : box.xmin;
        if ((xn < x1) != static_cast<bool>(indNapr)) W = ReverseContour(std::move(W));
        if (W->Count() == 1) {
            // A lone face is cut in the direction it now runs, on through
            // the stock to the overrun.
            rz = x1 <= xn ? box.zmin - a : box.zmax + a;
            rx = indNapr ? box.xmax + a : box.xmin - a;
            CUnit& line = *W->GetFirstUnit();
            line.SetEndPoint(line.EndPoint.z, indNapr ? box.xmin - o : box.xmax + o);
        }
    } else {
        OnePieceAlongPass = true;
        rx = zn <= z1 ? box.xmin : box.xmax;
        rz = indNapr ? box.zmin : box.zmax;
        if ((zn > z1) != static_cast<bool>(indNapr)) W = ReverseContour(std::move(W));
        if (W->Count() == 1) {
            rx = zn <= z1 ? box.xmin - a : box.xmax + a;
            rz = indNapr ? box.zmin - a : box.zmax + a;
            CUnit& line = *W->GetFirstUnit();
            line.SetEndPoint(indNapr ? box.zmax + o : box.zmin - o, line.EndPoint.x);
        }
    }
    // Nothing of the cycle goes past the spindle's axis or the region's back
    // end: not the overrun of a lone face or diameter, nor the start point.
    double axisX = 0.0, chuckZ = 0.0;
    GetLatheReach(axisX, chuckZ);
    // The reach's back end is the bar's, in the points the program drives.
    const double backZ =
        std::isfinite(chuckZ) ? chuckZ + MachineCycleBackZ() - sourceContour->GetBoundBox().zmin : chuckZ;
    if (W->Count() == 1) {
        CUnit& line = *W->GetFirstUnit();
        line.SetEndPoint(std::max(line.EndPoint.z, backZ), std::min(line.EndPoint.x, axisX));
    }
    rx = std::min(rx, axisX);
    rz = std::max(rz, backZ);
    calc.retractX = rx;
    calc.retractZ = rz;

    // Lead lines from the start point's levels to the contour's ends.
    const Point3D s1 = W->GetFirstUnit()->StartPoint, e1 = W->GetLastUnit()->EndPoint;
    if (std::fabs(s1.z - e1.z) >= 0.001) {
        if (std::fabs(rz - s1.z) > 1e-6) W->InsertUnit(0, std::make_unique<CLineUnit>(rz, s1.x, s1.z, s1.x));
        if (std::fabs(e1.x - rx) > 1e-6) W->AddUnit(std::make_unique<CLineUnit>(e1.z, e1.x, e1.z, rx));
    } else {
        if (std::fabs(rx - s1.x) > 1e-6) W->InsertUnit(0, std::make_unique<CLineUnit>(s1.z, rx, s1.z, s1.x));
        if (std::fabs(e1.z - rz) > 1e-6) W->AddUnit(std::make_unique<CLineUnit>(e1.z, e1.x, rz, e1.x));
    }
    W->MergeOverlappingUnits();
    return W;
}

void CTurnMnogoProhod::OutputMachineCycle() {
    CCycle_Auto* definition = TurningCycleDefinition();
    if (!definition) return;
    std::unique_ptr<Contour> W = MachineCycleContour(definition->RunsAsControlCycle());
    if (!W) return;

    const std::string demands = definition->profilDemands;
    if (demands.empty() || demands == " ") {
        OutputWholeRegion(*definition, *W, true);
        return;
    }
    // A control that reads the region as one profile (a G71 of type II, or
    // of type I) takes it only while it does not turn back along Z (nor X).
    std::string why;
    static const char* const kProfiles[] = {kMonotoneXZ, kMonotoneZ};
    for (const char* form : kProfiles) {
        if (demands.find(form) == std::string::npos) continue;
        const std::unique_ptr<Contour> profile = CycleProfile(*W);
        const int approach = profile->Count() - W->Count();
        const int z = FirstTurnBack(*profile, approach, true);
        const int x = form == kMonotoneXZ ? FirstTurnBack(*profile, approach, false) : -1;
        if (z < 0 && x < 0) {
            OutputWholeRegion(*definition, *W, form == kMonotoneZ);
            return;
        }
        if (why.empty()) {
            const CUnit& u = *profile->GetUnit(z >= 0 ? z : x);
            why = std::string(z >= 0 ? kTurnsBackZText : kTurnsBackXText) + PointText(u.StartPoint.z, u.StartPoint.x);
        }
    }
    static const char* const kForms[] = {"TrapecG1", "TrapecG2", "TrapecG3", "TrapecG4",
                                         "TrapecV1", "TrapecV2", "TrapecV3", "TrapecV4"};
    for (int k = 0; k < 8; ++k) {
        if (demands.find(kForms[k]) == std::string::npos) continue;
        const bool fitted = k < 4 ? OutputTrapezoidsG(*W, k + 1) : OutputTrapezoidsV(*W, k - 3);
        if (fitted) {
            // As after the whole-region cycle: the tool leaves the part from
            // the retract point rather than staying there for the next operation.
            ReturnToHome(calc.retractX, calc.retractZ);
            return;
        }
    }
    ReportError(std::string(kCycleRefusalText) + definition->GetGCode() + (why.empty() ? "" : "\n" + why));
}

std::unique_ptr<Contour> CTurnMnogoProhod::CycleProfile(const Contour& W) const {
    // From the start point across to the profile's first level, then the
    // region as the cycle takes it, back out to the start point's level:
    // the finished shape a G71 names from its P block to its Q block.
    auto profile = std::make_unique<Contour>();
    const Point3D s = W.GetFirstUnit()->StartPoint;
    if (!IsEqualPoint(calc.retractZ, calc.retractX, s.z, s.x)) {
        // The control enters every layer along this block, in its mode: a
        // rapid, unless it runs through the stock (a cycle begun behind the
        // part's back face, where the bar goes on).
        auto entry = std::make_unique<CLineUnit>(calc.retractZ, calc.retractX, s.z, s.x, true);
        IntersectPointList through(1);
        if (sourceContour) {
            Contour line;
            line.AddUnit(entry->Clone());
            line.Intersect(*sourceContour, through, true);
        }
        entry->IsRapid = through.Count() == 0;
        profile->AddUnit(std::move(entry));
    }
    for (int i = 0; i < W.Count(); ++i) profile->AddUnit(W.GetUnit(i)->Clone());
    return profile;
}

void CTurnMnogoProhod::OutputWholeRegion(CCycle_Auto& definition, const Contour& W, bool pockets) {
    std::vector<LeftStretch> bridges;
    bool clear = true;
    std::unique_ptr<CCycle_Auto> frame = ClearedRegionFrame(definition, W, pockets, bridges, clear);
    // A cycle run from behind the part towards its free end that still takes
    // the tool in (at a shoulder facing the chuck, which the insert's
    // trailing edge cannot reach) is run from the free end instead, as the
    // elementary passes are, when that keeps clear: what lies deeper there is
    // bridged.
    const bool towardsFreeEnd = W.GetFirstUnit()->StartPoint.z < W.GetLastUnit()->EndPoint.z - 0.001;
    if (!clear && towardsFreeEnd) {
        const double rx = calc.retractX, rz = calc.retractZ;
        const bool inside = internalMachining;
        bool freeClear = true;
        std::vector<LeftStretch> freeBridges;
        std::unique_ptr<Contour> fromFreeEnd = MachineCycleContour(definition.RunsAsControlCycle(), true);
        std::unique_ptr<CCycle_Auto> freeFrame =
            fromFreeEnd ? ClearedRegionFrame(definition, *fromFreeEnd, false, freeBridges, freeClear) : nullptr;
        if (freeFrame && freeClear) {
            frame = std::move(freeFrame);
            bridges = std::move(freeBridges);
        } else {
            calc.retractX = rx;
            calc.retractZ = rz;
            internalMachining = inside;
        }
    }
    if (!clear) {
        calc.controlCycleRefused = true;
        calc.refusedCycle = definition.GetGCode();
        return;
    }
    calc.leftStretches.insert(calc.leftStretches.end(), bridges.begin(), bridges.end());
    const double rx = calc.retractX, rz = calc.retractZ;
    MoveToStart(rx, rz);
    AddFrame(std::move(frame));
    curX = rx;
    curZ = rz;
    ReturnToHome(rx, rz);
}

std::unique_ptr<CCycle_Auto> CTurnMnogoProhod::ClearedRegionFrame(CCycle_Auto& definition, const Contour& W,
                                                                  bool pockets, std::vector<LeftStretch>& bridges,
                                                                  bool& clear) {
    // The control's moves of the cycle are judged as the program's check
    // will judge them. A pocket its plunges or its contour pass would take
    // the tool into a wall of is bridged, and left to a later operation;
    // where the moves meet the part outside every pocket, all of them are
    // (a cycle of type I). Without pockets (a description of type I alone)
    // every one is bridged from the first.
    const double rx = calc.retractX, rz = calc.retractZ;
    const Depth depth{rx, W.GetFirstUnit()->StartPoint.x >= rx ? 1.0 : -1.0};
    std::vector<Pocket> found;
    BridgePockets(W, depth, {}, found);
    std::vector<bool> bridged(found.size(), !pockets);
    const double margin = std::max(0.0, calc.finishAllowance) + std::max(0.0, Rtool) + 0.01;
    std::unique_ptr<CCycle_Auto> frame;
    // Each round bridges one pocket more at least, or is the last.
    for (std::size_t round = 0; round <= found.size() + 1; ++round) {
        bridges.clear();
        for (std::size_t k = 0; k < found.size(); ++k)
            if (bridged[k]) bridges.push_back({found[k].from.z, found[k].from.x, found[k].to.z, found[k].from.x});
        std::vector<Pocket> again;
        frame = WholeRegionFrame(definition, *BridgePockets(W, depth, bridged, again), bridges);
        const std::optional<PathIntrusion> met = ControlMovesIntrusion(*this, *frame, {rx, 0.0, rz});
        clear = !met;
        if (clear) break;
        bool more = false;
        for (std::size_t k = 0; k < found.size(); ++k)
            if (!bridged[k] && found[k].Meets(*met, margin)) bridged[k] = more = true;
        if (!more)
            for (std::size_t k = 0; k < found.size(); ++k)
                if (!bridged[k]) bridged[k] = more = true;
        if (!more) break;
    }
    return frame;
}

std::unique_ptr<CCycle_Auto> CTurnMnogoProhod::WholeRegionFrame(CCycle_Auto& definition, const Contour& W,
                                                                const std::vector<LeftStretch>& bridges) {
    const double rx = calc.retractX, rz = calc.retractZ;
    auto R1 = calc.regionContour->Clone();
    auto stock = ReverseContour(calc.pairedContour->Clone());
    for (int i = 0; i < stock->Count(); ++i) R1->AddUnit(stock->GetUnit(i)->Clone());
    // The region less the pockets bridged, where it has their ends.
    for (const LeftStretch& b : bridges) {
        Point3D from, to;
        from.z = b.z1, from.x = b.x1, to.z = b.z2, to.x = b.x2;
        if (auto less = WithLineBetween(*R1, from, to)) R1 = std::move(less);
    }
    std::unique_ptr<Contour> R2;
    if (isCorrectRadius && Rtool > 0.0001) {
        R2 = MakeEquidistant(R1.get(), Rtool, 'v');
        if (R2) RemoveToolOffsets(*R2);
    }
    if (!R2) R2 = R1->Clone();
    std::unique_ptr<Contour> profile = CycleProfile(W);
    // A profile that turns back across the axis is read as one only when its
    // first block names both axes. So is one whose first block runs along Z
    // alone (a face roughed from the bar's edge): a control takes a G71's
    // first block with X in it, never with Z alone.
    const bool turnsBack = FirstTurnBack(*profile, profile->Count() - W.Count(), false) >= 0;
    const CUnit& first = *profile->GetFirstUnit();
    const bool alongZ = std::fabs(first.EndPoint.x - first.StartPoint.x) < 0.0005;
    std::unique_ptr<CCycle_Auto> frame =
        MakeCycleFrame(*this, definition, rx, rz, std::move(R1), std::move(R2), std::move(profile));
    frame->statePrintStart = turnsBack || alongZ ? 1 : 0;
    return frame;
}

bool CTurnMnogoProhod::OutputTrapezoidsG(const Contour& piece, int form) {
    return OutputTrapezoids(piece, form, false);
}

bool CTurnMnogoProhod::OutputTrapezoidsV(const Contour& piece, int form) { return OutputTrapezoids(piece, form, true); }

bool CTurnMnogoProhod::OutputTrapezoids(const Contour& piece, int form, bool stepsAlongX) {
    CCycle_Auto* definition = TurningCycleDefinition();
    if (!definition || piece.Empty() || !AllLines(piece)) return false;
    const bool mirrorZ = form == 2 || form == 4, mirrorX = form == 3 || form == 4;
    const PointMap mirror = [=](double& z, double& x) {
        if (mirrorZ) z = -z;
        if (mirrorX) x = -x;
    };
    // Steps along X are the steps along Z with the axes exchanged and turned,
    // so that one decomposition serves both.
    const PointMap toWork = [=](double& z, double& x) {
        if (!stepsAlongX) return;
        const double zz = z;
        z = -x;
        x = -zz;
    };
    std::unique_ptr<Contour> C = piece.Clone();
    if (OnePieceAcrossPass != stepsAlongX) C = ReverseContour(std::move(C));
    C = MapLines(*C, [&](double& z, double& x) {
        mirror(z, x);
        toWork(z, x);
    });
    double rz = C->GetFirstUnit()->StartPoint.z;

    std::vector<std::unique_ptr<Contour>> traps;
    const int n = C->Count();
    for (int i = 0; i < n; ++i) {
        const CUnit& u = *C->GetUnit(i);
        const double z1 = u.StartPoint.z, x1 = u.StartPoint.x, z2 = u.EndPoint.z, x2 = u.EndPoint.x;
        const Point3D third = i + 1 < n ? C->GetUnit(i + 1)->EndPoint : u.EndPoint;
        const double z3 = third.z, x3 = third.x;
        double zs = z1, xs = x1, ze = z2, xe = x2;
        if (std::fabs(x2 - x1) >= 0.001) {
            if (!(i > 0 && x2 < x1)) return false;
        } else if (z2 < z1 - 0.001 && x3 < x2 - 0.001 && z3 < z2 + 1e-6) {
            zs = z2;
            xs = x2;
            ze = z3;
            xe = x3;
            ++i;
        } else {
            return false;
        }
        auto trap = std::make_unique<Contour>();
        trap->AddUnit(std::make_unique<CLineUnit>(rz, x3, rz, x1, true));
        trap->AddUnit(std::make_unique<CLineUnit>(rz, x1, zs, xs));
        trap->AddUnit(std::make_unique<CLineUnit>(zs, xs, ze, xe));
        trap->AddUnit(std::make_unique<CLineUnit>(ze, xe, rz, x3, true));
        traps.push_back(std::move(trap));
    }
    if (traps.empty()) return false;
    if (mirrorZ && !stepsAlongX) rz = -rz;
    if (mirrorX && stepsAlongX) rz = -rz;
    // The retract point: the level just found on the stepping axis, the
    // region's start point on the other.
    double px = calc.retractX, pz = calc.retractZ;
    if (stepsAlongX)
        px = -rz;
    else
        pz = rz;
    const double homeX = px, homeZ = pz;
    MoveToStart(px, pz);
    for (auto it = traps.rbegin(); it != traps.rend(); ++it) {
        std::unique_ptr<Contour> trap = MapLines(**it, [&](double& z, double& x) {
            toWork(z, x);
            mirror(z, x);
        });
        if (stepsAlongX) trap = ReverseContour(std::move(trap));
        const Point3D p = trap->GetFirstUnit()->StartPoint;
        AddLineFrame(px, pz, p.x, p.z, -1.0, true);
        std::unique_ptr<Contour> bare = trap->Clone();
        RemoveToolOffsets(*bare);
        std::unique_ptr<Contour> offset = MakeEquidistant(bare.get(), Rtool, 'v');
        if (!offset) offset = bare->Clone();
        AddFrame(MakeCycleFrame(*this, *definition, p.x, p.z, trap->Clone(), std::move(offset), nullptr));
        auto stay = std::make_unique<CCadre_LineG01>(p.x, p.z, p.x, p.z, -1.0, true, true, false);
        stay->CreatePathFigure();
        AddFrame(std::move(stay));
        px = p.x;
        pz = p.z;
    }
    AddLineFrame(px, pz, homeX, homeZ, -1.0, true);
    if (std::fabs(px - homeX) < 1e-6 && std::fabs(pz - homeZ) < 1e-6) {
        auto stay = std::make_unique<CCadre_LineG01>(homeX, homeZ, homeX, homeZ, -1.0, true, true, false);
        stay->CreatePathFigure();
        AddFrame(std::move(stay));
    }
    curX = calc.retractX = homeX;
    curZ = calc.retractZ = homeZ;
    return true;
}

}  // namespace zarvento
