// A machine cycle's moves on the control as its sub-frames, and the stock
// its roughing leaves.
#include "operations/cycle_moves.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "catalogs/param_tool.h"
#include "geometry/exception.h"
#include "geometry/outline_sweep.h"
#include "geometry/subtract_region.h"
#include "nc/address_table.h"
#include "nc/cadre_arc_g03.h"
#include "nc/cadre_g04.h"
#include "nc/cadre_line_g01.h"
#include "nc/cycle_auto.h"
#include "nc/modal_state.h"
#include "operations/turn.h"
#include "operations/written_program_check.h"
#include "plan/spid.h"
#include "plan/synchronization.h"
#include "post/written_program_reader.h"

namespace zarvento {

namespace {

// Writing a cycle's blocks aside touches what the program's own text pass
// keeps: the modal state, the address words' last values and the cycle's
// numbering. All of it is put back on every way out.
class AsideText {
public:
    explicit AsideText(CCycle_Auto& cycle)
        : cycle_(cycle),
          modal_(ModalState),
          words_(AddressTable::Global().Words()),
          frameNumber_(cycle.frameNumber),
          usedTemplate_(cycle.usedTemplate),
          lineCount_(cycle.templateLineCount) {
        ModalState.exportRun = 0;
    }
    ~AsideText() {
        ModalState = modal_;
        AddressTable::Global().SetWords(words_);
        cycle_.frameNumber = frameNumber_;
        cycle_.usedTemplate = usedTemplate_;
        cycle_.templateLineCount = lineCount_;
    }
    AsideText(const AsideText&) = delete;
    AsideText& operator=(const AsideText&) = delete;

private:
    CCycle_Auto& cycle_;
    const ModalStateRecord modal_;
    const std::vector<AddressTable::Word> words_;
    const std::int32_t frameNumber_;
    const CycleCodeLists* const usedTemplate_;
    const std::int32_t lineCount_;
};

// The cycle's blocks as the program writes them after the rapid move to the
// cycle's start, which leaves the address words as the cycle finds them.
std::vector<std::string> CycleBlocks(CCycle_Auto& cycle, const FramePoint& from) {
    std::vector<std::string> lines;
    std::vector<std::string> before;
    CCadre_LineG01 to(from.x, from.z, from.x, from.z, -1.0, true, true);
    to.CodeParameters()->parent = cycle.parentProvider;
    to.SetModalState();
    to.SetOutputCoordinates();
    to.WriteText(before, 1);
    cycle.WriteText(lines, 2);
    return lines;
}

std::unique_ptr<CCadreISO> SubFrameOf(const WrittenMove& m, const CCycle_Auto& cycle) {
    const double feed = m.feed > 0.0 ? m.feed : cycle.feed;
    std::unique_ptr<CCadreISO> frame;
    if (m.g == 4) {
        frame = std::make_unique<CCadre_G04>(m.dwell);
    } else if (m.Arc() && m.r > 0.0) {
        // Clockwise in the internal (z, x) plane is the G02 frame.
        if (m.sweep < 0.0)
            frame = std::make_unique<CCadre_ArcG02>(m.cx, m.cz, m.r, m.x1, m.z1, m.x2, m.z2, feed, false);
        else
            frame = std::make_unique<CCadre_ArcG03>(m.cx, m.cz, m.r, m.x1, m.z1, m.x2, m.z2, feed, false);
    } else {
        frame = std::make_unique<CCadre_LineG01>(m.x1, m.z1, m.x2, m.z2, feed, m.Rapid());
    }
    frame->feed = feed;
    if (m.g == 32) frame->feedIsStep = 1;
    frame->spindleSpeed = cycle.spindleSpeed;
    frame->constantSpeed = cycle.constantSpeed;
    if (m.speed > 0.0) {
        // The cycle's own blocks set it (a finishing pass's G96 or G97).
        frame->ownSpeed = 1;
        frame->spindleSpeed = m.speed;
        if (m.speedMode != 0) frame->constantSpeed = m.speedMode == 96 ? 1 : 0;
    }
    frame->toolNumber = cycle.toolNumber;
    frame->operation = cycle.operation;
    frame->cycleLine = m.line;
    frame->CreatePathFigure();
    return frame;
}

bool IsRoughing(const CCycle_Auto& cycle) { return cycle.cycleType == "Turning"; }

// Units shorter than the program can write (0.001 mm) go from the stock a
// cycle leaves: where the tool's outline grazes a corner of the stock the
// subtraction leaves a notch of its nose 1e-4 long across the corner, over
// which the next operation's offset of the stock no longer closes. A line
// beside the notch takes its place.
void DropSlivers(Contour& stock) {
    constexpr double kSliver = 0.001;
    for (int k = 0; k < stock.Count() && stock.Count() > 3;) {
        CUnit& unit = *stock.GetUnit(k);
        if (unit.GetLength() >= kSliver) {
            ++k;
            continue;
        }
        const int n = stock.Count();
        CUnit& next = *stock.GetUnit((k + 1) % n);
        CUnit& prev = *stock.GetUnit((k + n - 1) % n);
        if (next.Kind == kUnitLine) {
            next.SetStartPoint(unit.StartPoint.z, unit.StartPoint.x);
        } else if (prev.Kind == kUnitLine) {
            prev.SetEndPoint(unit.EndPoint.z, unit.EndPoint.x);
        } else {
            ++k;
            continue;
        }
        stock.DeleteUnit(&unit);
    }
}

}  // namespace

bool AttachControlMoves(CCycle_Auto& cycle, const FramePoint& from) {
    cycle.ReleaseSubFrames();
    if (cycle.groupFlag || !cycle.RunsAsControlCycle()) return false;
    std::vector<WrittenMove> moves;
    {
        AsideText aside(cycle);
        const std::vector<std::string> lines = CycleBlocks(cycle, from);
        WrittenProgramFormat format = ProgramTextFormat();
        format.z0 = from.z;
        format.x0 = from.x;
        format.controlCycles = true;
        WrittenProgramReader reader(format);
        for (std::size_t k = 0; k < lines.size(); ++k) reader.Read(lines[k], static_cast<int>(k), moves);
        reader.Finish();
        // Blocks the control refuses make no moves it could be trusted with.
        if (!reader.Faults().empty()) moves.clear();
        for (const WrittenMove& m : moves) cycle.AddSubFrame(SubFrameOf(m, cycle));
    }
    return !moves.empty();
}

namespace {

// A cycle the control makes its moves of by rules of its own (its
// description does not run it as a Fanuc-T canned cycle) is written with
// its blocks read as its profile alone. A group's members are written each
// as a cycle of its own.
void AddUncheckedCycles(const CCycle_Auto& cycle, std::vector<std::string>& codes) {
    if (cycle.groupFlag) {
        for (const auto& member : cycle.members)
            if (member->included) AddUncheckedCycles(*member, codes);
        return;
    }
    if (cycle.RunsAsControlCycle()) return;
    if (std::find(codes.begin(), codes.end(), cycle.GetGCode()) == codes.end()) codes.push_back(cycle.GetGCode());
}

// The stock less the tool's outline swept along every cutting move of the
// roughing cycles' sub-frames; null when none has one or the tool has no outline.
std::unique_ptr<Contour> StockAfterCycles(CTurn& op, const Contour& stock,
                                          const std::vector<const CCycle_Auto*>& cycles) {
    const Contour* outline = op.ToolOutline();
    const ParamTool* tool = op.GetTool();
    if (!outline || !tool || outline->Empty()) return nullptr;
    std::unique_ptr<Contour> cutter = outline->Clone();
    // The outline moves with the tool's length corrections, as in the simulation.
    const auto [shiftZ, shiftX] = op.ToolCorrectionShift(*tool);
    cutter->Move(shiftZ, shiftX);
    std::unique_ptr<Contour> left = stock.GetSimpleContour();
    if (!left) return nullptr;
    const CSPID& spid = *GetSPID();
    bool swept = false;
    for (const CCycle_Auto* cycle : cycles) {
        if (!IsRoughing(*cycle)) continue;
        for (CCadreISO* move : cycle->SubFrames()) {
            if (move->rapid) continue;
            const Contour& path = move->Path();
            for (int k = 0; k < path.Count(); ++k) {
                const CUnit& unit = *path.GetUnit(k);
                std::unique_ptr<Contour> figure =
                    unit.Kind == kUnitArc ? SweepOutlineAlongArc(*cutter, unit) : SweepOutlineAlongLine(*cutter, unit);
                if (!figure) continue;
                RemovedUnitList removed(100);
                AddedUnitList added(100);
                try {
                    SubtractRegion(*left, *figure, spid.innerPointZ, spid.innerPointX, removed, added, 0, 0);
                } catch (const Exception&) {
                    // A step the subtraction cannot take removes nothing, as
                    // in the simulation.
                }
                left->MergeOverlappingUnits();
                swept = true;
            }
        }
    }
    if (!swept) return nullptr;
    DropSlivers(*left);
    left->ShiftStartToExtreme();
    if (left->DetermineDirection()) left->Reverse();
    for (int i = 0; i < left->Count(); ++i) left->GetUnit(i)->IsMarked = false;
    return left;
}

}  // namespace

std::vector<std::string> UncheckedCycles(const CTurn& op) {
    std::vector<std::string> codes;
    for (const auto& frame : op.Frames())
        if (const auto* cycle = frame->kindLetter == 'U' ? dynamic_cast<const CCycle_Auto*>(frame.get()) : nullptr)
            AddUncheckedCycles(*cycle, codes);
    return codes;
}

std::optional<PathIntrusion> ControlMovesIntrusion(CTurn& op, CCycle_Auto& cycle, const FramePoint& from) {
    const Contour* section = GetSPID()->GetDetailContour();
    if (!section || !AttachControlMoves(cycle, from)) return std::nullopt;
    std::vector<ClearanceMove> moves;
    for (CCadreISO* frame : cycle.SubFrames()) {
        const Contour& path = frame->Path();
        for (int k = 0; k < path.Count(); ++k) {
            ClearanceMove& m = moves.emplace_back();
            m.piece = PieceOf(*path.GetUnit(k), 0.0, 0.0);
            m.rapid = frame->rapid != 0;
            m.beforeFinishingData = false;
            m.source = frame;
        }
    }
    op.ToolOutline();
    const std::shared_ptr<const ClearanceOutline> part = SharedOutline(*section);
    const std::shared_ptr<const ClearanceOutline> before =
        op.prevFinalContour ? SharedOutline(*op.prevFinalContour) : nullptr;
    ClearanceLimits limits;
    limits.tolerance = kWrittenTolerance;
    // Rapids keep off what the cycle leaves as well: the stock after it is
    // swept only for moves that pass without it.
    std::optional<PathIntrusion> met = FindMovesIntrusion(op, moves, *part, before.get(), nullptr, limits);
    if (met || !op.sourceContour) return met;
    const std::unique_ptr<Contour> left = StockAfterCycles(op, *op.sourceContour, {&cycle});
    if (!left) return met;
    return FindMovesIntrusion(op, moves, *part, before.get(), SharedOutline(*left).get(), limits);
}

void AttachOperationCycleMoves(CTurn& op) {
    // The user is told which cycles' moves go unchecked.
    for (const std::string& code : UncheckedCycles(op)) ShowUncheckedCycleNotice(op.postProcessor.GetName(), code);
    bool roughing = false;
    const CCadreISO* before = nullptr;
    for (const auto& frame : op.Frames()) {
        // Every machine cycle carries its letter; the cast settles it.
        auto* cycle = frame->kindLetter == 'U' ? dynamic_cast<CCycle_Auto*>(frame.get()) : nullptr;
        // The control runs the cycle from where the frame before it left the tool.
        if (cycle && AttachControlMoves(*cycle, before ? before->end : cycle->start) && IsRoughing(*cycle))
            roughing = true;
        before = frame.get();
    }
    if (!roughing || !op.sourceContour) return;
    if (std::unique_ptr<Contour> left = StockAfterCycleMoves(op, *op.sourceContour)) op.finalContour = std::move(left);
}

std::unique_ptr<Contour> StockAfterCycleMoves(CTurn& op, const Contour& stock) {
    std::vector<const CCycle_Auto*> cycles;
    for (const auto& frame : op.Frames())
        if (const auto* cycle = frame->kindLetter == 'U' ? dynamic_cast<const CCycle_Auto*>(frame.get()) : nullptr)
            cycles.push_back(cycle);
    return StockAfterCycles(op, stock, cycles);
}

}  // namespace zarvento
