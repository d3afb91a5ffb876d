// What an operation leaves of its working contour: the contour sampled along
// the part's units the operation was given, each point against the nose
// centres of its feed moves and, where they keep off, against the tool's
// whole outline swept along them and the stock that stood there before.
#include "operations/work_left.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "catalogs/param_tool.h"
#include "geometry/arc_unit.h"
#include "geometry/contour.h"
#include "geometry/number_format.h"
#include "operations/path_clearance.h"
#include "operations/roughing_reach.h"
#include "operations/swept_stock.h"
#include "operations/turn.h"
#include "operations/turn_mnogo_prohod.h"
#include "plan/spid.h"
#include "platform/documents/settings_record.h"

namespace zarvento {

namespace {

// The contour is sampled at points this far apart at most, each piece at
// most this often, the whole contour at most at this many points (beyond it
// each piece once).
constexpr double kSampleStep = 0.2;
constexpr int kMostPerPiece = 200;
constexpr std::size_t kMostSamples = 50000;
// How far off the contour its side towards the part is probed.
constexpr double kSideProbe = 1e-3;
// How far a point is searched for the stock's outline or the part's.
constexpr double kWithin = 1e6;

// The nose circle as an outline, for a tool whose model gives none.
std::unique_ptr<Contour> NoseCircle(const ParamTool& tool) {
    const double r = std::max(tool.r, 1e-3);
    const double z = tool.dNoseDx, x = -tool.dNoseDy;
    auto circle = std::make_unique<Contour>();
    circle->AddUnit(std::make_unique<CArcUnit>(z, x, r, z + r, x, z - r, x, 1));
    circle->AddUnit(std::make_unique<CArcUnit>(z, x, r, z - r, x, z + r, x, 1));
    return circle;
}

bool KindLeavesWork(const CTurn& op) {
    return op.kind == kTurnMnogoProhod || op.kind == kTurnKONTUR || op.kind == kTurnKANAVKA;
}

// A sample the operation leaves material at.
struct LeftPoint {
    int unit = 0;
    double depth = 0.0;
    Point2D at;
    bool noseOnly = false;
};

}  // namespace

std::vector<WorkLeftStretch> FindWorkLeft(const CTurn& op, const std::vector<ClearanceMove>& moves, double tolerance) {
    if (!KindLeavesWork(op) || !op.IsActive() || op.Frames().empty() || !op.messageText.empty()) return {};
    const ParamTool* tool = op.GetTool();
    const Contour* part = GetSPID()->GetDetailContour();
    if (!tool || !part || part->Empty() || !op.workChoice || !op.prevFinalContour || op.prevFinalContour->Empty())
        return {};
    // What the machine compensates is no nose path: its moves run on the contour.
    if (op.MachineCompensatesRadius() && !op.CorrectsRadius()) return {};
    const double r = std::max(0.0, tool->r);
    const double allowance = op.isPripuskW ? std::max(0.0, op.PripuskW) : 0.0;
    FeedCentresNear cuts(FeedCentres(moves, *tool));
    if (cuts.Count() == 0) return {};
    // The outlines are indexed only where the nose keeps off the contour
    // (the indices the program's check made of them are taken again).
    std::shared_ptr<const ClearanceOutline> section, stock;
    // The sweep of the whole tool, made only where the nose keeps off.
    std::optional<SweptStock> swept;
    std::unique_ptr<Contour> placed;
    const auto sweptStock = [&]() -> const SweptStock& {
        if (swept) return *swept;
        const Contour* outline = op.GetToolContour();
        if (!outline || outline->Empty()) outline = (placed = NoseCircle(*tool)).get();
        if (const auto [shiftZ, shiftX] = op.ToolCorrectionShift(*tool); shiftZ != 0.0 || shiftX != 0.0) {
            if (!placed) placed = outline->Clone();
            placed->Move(shiftZ, shiftX);
            outline = placed.get();
        }
        swept.emplace(*outline);
        for (const ClearanceMove& m : moves)
            if (!m.rapid && (!m.source || m.source->noMaterial == 0)) swept->Take(m.piece);
        return *swept;
    };
    // The units the operation was given, as their exact pieces; a dense
    // contour (more units than samples wanted) at the units' starts alone.
    int selected = 0;
    for (int i = 0; i < op.workChoice->Count() && i < part->Count(); ++i)
        if (op.workChoice->GetUnit(i)->Selected) ++selected;
    const bool sparse = static_cast<std::size_t>(selected) * 4 > kMostSamples;
    std::vector<LeftPoint> left;
    std::vector<Curve2D> unitPieces;
    for (int unit = 0; unit < op.workChoice->Count() && unit < part->Count(); ++unit) {
        if (!op.workChoice->GetUnit(unit)->Selected) continue;
        unitPieces.clear();
        AppendPieces(*part->GetUnit(unit), 0.0, 0.0, unitPieces);
        for (std::size_t j = 0; j < unitPieces.size(); ++j) {
            const Curve2D& piece = unitPieces[j];
            // Each piece from its start, and the last piece of a stretch of
            // the units to its end too: a corner leaves most.
            const int n =
                sparse ? 1 : std::clamp(static_cast<int>(std::ceil(piece.Length() / kSampleStep)), 1, kMostPerPiece);
            const bool stretchEnds = j + 1 == unitPieces.size() && (unit + 1 >= op.workChoice->Count() ||
                                                                    !op.workChoice->GetUnit(unit + 1)->Selected);
            const int last = stretchEnds ? n : n - 1;
            for (int k = 0; k <= last; ++k) {
                const double t = static_cast<double>(k) / n;
                const Point2D p = piece.At(t);
                // The nose came within the allowance.
                if (cuts.Nearer(p, r + allowance + tolerance)) continue;
                // No more stock stood over the point than the allowance.
                if (!stock) stock = SharedOutline(*op.prevFinalContour);
                if (!stock->Inside(p)) continue;
                const double over = stock->NearestDistance(p, kWithin);
                if (over <= allowance + tolerance) continue;
                const double depth = std::min(over, sweptStock().Beyond(p)) - allowance;
                if (!(depth > tolerance)) continue;
                // The side away from the part, and whether the nose fits there.
                const Point2D tangent = piece.Tangent(t);
                Point2D out{-tangent.y, tangent.x};
                if (!section) section = SharedOutline(*part);
                if (section->Inside({p.x + kSideProbe * out.x, p.y + kSideProbe * out.y})) out = {-out.x, -out.y};
                const Point2D centre{p.x + (r + allowance) * out.x, p.y + (r + allowance) * out.y};
                const bool fits =
                    r <= tolerance || (!section->Inside(centre) &&
                                       section->NearestDistance(centre, r + allowance) >= r + allowance - tolerance);
                // An operation that leaves an allowance leaves what its nose
                // rounds to the one that takes the allowance.
                if (!fits && allowance > 0.0) continue;
                // A corner belongs to the units on both sides of it.
                if (j == 0 && k == 0 && unit > 0 && op.workChoice->GetUnit(unit - 1)->Selected)
                    left.push_back({unit - 1, depth, p, !fits});
                left.push_back({unit, depth, p, !fits});
            }
        }
    }
    // Points of neighbouring units make one stretch.
    std::vector<WorkLeftStretch> stretches;
    for (const LeftPoint& l : left) {
        if (!stretches.empty() && l.unit <= stretches.back().lastUnit + 1 && l.unit >= stretches.back().firstUnit) {
            WorkLeftStretch& s = stretches.back();
            s.lastUnit = std::max(s.lastUnit, l.unit);
            s.noseOnly = s.noseOnly && l.noseOnly;
            if (l.depth > s.depth) s.depth = l.depth, s.z = l.at.x, s.x = l.at.y;
            continue;
        }
        stretches.push_back({l.unit, l.unit, l.depth, l.at.x, l.at.y, l.noseOnly});
    }
    return stretches;
}

std::string DescribeWorkLeft(const CTurn& op, const std::vector<WorkLeftStretch>& left) {
    if (left.empty()) return {};
    std::string text = "Обработка оставляет материал на рабочем контуре:";
    bool reach = false, nose = false;
    for (std::size_t k = 0; k < left.size(); ++k) {
        const WorkLeftStretch& s = left[k];
        text += (k == 0 ? " " : "; ");
        text += s.firstUnit == s.lastUnit ? "звено " + std::to_string(s.firstUnit)
                                          : "звенья " + std::to_string(s.firstUnit) + "-" + std::to_string(s.lastUnit);
        // Internal X is the negated radius; the text gives the diameter as the program does.
        text += " - до " + MessageFigure(s.depth) + " мм (у Z" + MessageFigure(s.z) + " D" + MessageFigure(-2.0 * s.x) +
                ")";
        (s.noseOnly ? nose : reach) = true;
    }
    text += ".";
    if (reach) {
        const auto* multi = dynamic_cast<const CTurnMnogoProhod*>(&op);
        if (multi && op.indShema == 0 && op.indCycleElementar == 0 && op.calc.undercutsIgnored)
            text +=
                "\nВозможно, что инструмент на продольной подаче не может зайти в область. Включите учет углов в "
                "плане резца или выберите цикл точения многопроходной канавки; место, недоступное резцу, "
                "обработайте "
                "другим резцом или со второго установа.";
        else if (op.kind == kTurnKANAVKA || (multi && op.indCycleElementar == 1))
            text += "\nКанавочный резец не проходит туда всей режущей частью: выберите более узкий резец.";
        else if (multi)
            text +=
                "\nРезец не проходит туда всей режущей частью: выберите цикл точения многопроходной канавки, "
                "другой резец или обработайте это место со второго установа.";
        else
            text +=
                "\nРезец не проходит туда всей режущей частью: обработайте это место резцом с другими углами в "
                "плане или со второго установа.";
    }
    if (nose && op.GetTool())
        text += "\nРадиус при вершине резца (" + MessageFigure(op.GetTool()->r) +
                " мм) не помещается в углах контура: их обработает резец с меньшим радиусом.";
    return text;
}

std::string WorkLeftNotice(const CTurn& op, const std::vector<ClearanceMove>& moves) {
    double accuracy = SettingsRecord::Global().accuracy;
    if (!std::isfinite(accuracy) || accuracy <= 0.0) accuracy = 0.01;
    return DescribeWorkLeft(op, FindWorkLeft(op, moves, accuracy));
}

std::string WorkLeftNotice(const CTurn& op) {
    if (!op.IsActive() || op.Frames().empty()) return {};
    return WorkLeftNotice(op, ComputedMoves(op));
}

}  // namespace zarvento
