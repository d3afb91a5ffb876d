// The moves a machine cycle makes on the control, held as the cycle frame's
// elementary sub-frames: the cycle's blocks written as the program writes
// them, read back as the control runs them (post/control_cycles.h). The
// simulation, the drawing, the statistics, the setup sheet and the cost
// estimate go to those sub-frames, the written program's check reads the
// same blocks the same way, and the stock a roughing cycle leaves for the
// next operation is what the tool takes along them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "operations/path_clearance.h"

namespace zarvento {

class CCycle_Auto;
class Contour;
class CTurn;
struct FramePoint;

// Gives the cycle frame the moves its blocks make when the control runs them
// from `from` (replacing any it had), when its description runs it as a
// control's canned cycle. True when it has them; a cycle its description
// gives no path keeps none.
bool AttachControlMoves(CCycle_Auto& cycle, const FramePoint& from);

// The G codes of the machine cycles among the operation's frames (a
// group's included members too) whose description gives them no path: the
// control makes their moves by rules of its own, and the program's check
// reads them as their profile alone. Each once, in the order written.
std::vector<std::string> UncheckedCycles(const CTurn& op);

// The first place where the moves the control makes of the cycle frame, run
// from `from`, take the operation's tool (its whole outline) into the part,
// or on a rapid before the first cut into the stock the operation begins
// with: the program's check of those moves as written. None when they keep
// clear, or when the cycle makes no moves the library knows.
std::optional<PathIntrusion> ControlMovesIntrusion(CTurn& op, CCycle_Auto& cycle, const FramePoint& from);

// Every machine cycle among the operation's frames gets its moves; a
// roughing cycle's moves then give the operation the stock it leaves. A
// cycle its description gives no path is told as written unchecked, once a
// synchronisation (ShowUncheckedCycleNotice).
void AttachOperationCycleMoves(CTurn& op);

// The stock after the operation's roughing cycles, from the stock it began
// with: the tool's outline swept along every cutting move of their
// sub-frames taken from it. Null when no roughing cycle has moves or the
// tool has no outline.
std::unique_ptr<Contour> StockAfterCycleMoves(CTurn& op, const Contour& stock);

}  // namespace zarvento
