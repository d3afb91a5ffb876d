// The path statistics of an operation: its frames' lengths and times summed,
// with the working time of a cut at constant spindle speed from the path.
#include "nc/cadre_f.h"
#include "nc/cadre_g96.h"
#include "nc/cadre_s.h"
#include "nc/cadre_s_f.h"
#include "nc/cycle_auto.h"
#include "nc/modal_state.h"
#include "operations/turn.h"
#include "platform/documents/settings_record.h"

namespace zarvento {

CTurn::FrameRates CTurn::StartingRates() const { return {Spod, Nshp, Vconst, Nmin, Nmax}; }

PathStatistics CTurn::TimedFrameStatistics(CCadreISO& frame, FrameRates& rates) const {
    // A slower feed near the axis (a cut-off's last stretch) or a finishing
    // pass's own speed and feed are frames of the path: the program writes
    // them, and the moves after them run at them.
    if (dynamic_cast<const CCadre_F*>(&frame)) {
        rates.feed = frame.feed;
    } else if (dynamic_cast<const CCadre_S_F*>(&frame)) {
        rates.feed = frame.feed;
        rates.spindleSpeed = frame.spindleSpeed;
    } else if (dynamic_cast<const CCadre_S*>(&frame)) {
        rates.spindleSpeed = frame.spindleSpeed;
    } else if (dynamic_cast<const CCadre_G96*>(&frame)) {
        rates.cuttingSpeed = frame.spindleSpeed;
        rates.minSpeed = frame.minSpindleSpeed;
        rates.maxSpeed = frame.maxSpindleSpeed;
    }
    const double feed = frame.feed > 1e-6 ? frame.feed : rates.feed;
    ModalState.feed = feed;
    ModalState.cuttingSpeed = rates.cuttingSpeed;
    ModalState.minSpindleSpeed = rates.minSpeed;
    ModalState.maxSpindleSpeed = rates.maxSpeed;
    const auto* cycle = frame.kindLetter == 'U' ? dynamic_cast<const CCycle_Auto*>(&frame) : nullptr;
    if (cycle && !cycle->groupFlag && !cycle->SubFrames().empty()) return CycleMoveStatistics(*cycle, rates, feed);
    PathStatistics s = frame.GetStatistics();
    // A speed or feed that counts as zero leaves no finite time; the
    // operation carries its message for that already.
    if (!isVconst)
        s.workTime = rates.spindleSpeed >= 1e-6 && feed >= 1e-6 ? s.workLength / rates.spindleSpeed / feed : 0.0;
    return s;
}

PathStatistics CTurn::CycleMoveStatistics(const CCycle_Auto& cycle, const FrameRates& rates, double feed) const {
    // The control's moves of the cycle, each at its own feed, and at the
    // speed its cycle's blocks set (a finishing pass's G97 S... F... before
    // G70), else at the rates the cycle starts with.
    PathStatistics total;
    for (CCadreISO* move : cycle.SubFrames()) {
        const double moveFeed = move->feed > 1e-6 ? move->feed : feed;
        const bool constant = move->ownSpeed ? move->constantSpeed != 0 : isVconst;
        const double speed = move->ownSpeed ? move->spindleSpeed : constant ? rates.cuttingSpeed : rates.spindleSpeed;
        ModalState.feed = moveFeed;
        ModalState.constantSpeed = constant ? 1 : 0;
        ModalState.cuttingSpeed = speed;
        move->CreatePathFigure();
        PathStatistics s = move->GetStatistics();
        if (!constant) s.workTime = speed >= 1e-6 && moveFeed >= 1e-6 ? s.workLength / speed / moveFeed : 0.0;
        total.AddTimesAndLengths(s);
        total.count += s.count;
    }
    ModalState.constantSpeed = isVconst ? 1 : 0;
    ModalState.cuttingSpeed = rates.cuttingSpeed;
    ModalState.feed = feed;
    return total;
}

PathStatistics CTurn::CalcStatistics() {
    PathStatistics total;
    if (HasMessage() || isExclude) return total;
    ModalState.constantSpeed = isVconst ? 1 : 0;
    FrameRates rates = StartingRates();
    for (const auto& frame : frames) {
        const PathStatistics s = TimedFrameStatistics(*frame, rates);
        total.AddTimesAndLengths(s);
        total.count += s.count;
    }
    ModalState.cuttingSpeed = Vconst;
    ModalState.minSpindleSpeed = Nmin;
    ModalState.maxSpindleSpeed = Nmax;
    ModalState.feed = Spod;
    const SettingsRecord& settings = SettingsRecord::Global();
    // The settings keep the rapid speed at 0.5 m/min or more; a damaged value
    // must still not turn the idle time infinite.
    const double idleMoves = settings.rapidSpeed > 1e-6 ? total.idleLength * 0.001 / settings.rapidSpeed : 0.0;
    total.auxTime = idleMoves + total.auxTime + settings.spindleTime * 2.0 / 60.0;
    workTime = total.workTime;
    idleTime = total.auxTime;
    workLength = total.workLength;
    idleLength = total.idleLength;
    return total;
}

}  // namespace zarvento
