// The process-wide NC modal state and its reset.
#include "nc/modal_state.h"

#include "platform/core/process_state.h"

namespace zarvento {

ModalStateRecord ModalState;

// The library's state reset zeroes the whole record, so the version text and error list kept by
// ResetModalState are cleared too.
ZARVENTO_STATE_RESET { ModalState = ModalStateRecord{}; }

// Besides the version text and error list, builtInTextWritten, furtherText2 and refusedWords also
// keep their values here.
void ResetModalState() {
    ModalStateRecord& m = ModalState;
    m.position[0] = m.position[1] = m.position[2] = 0.0;
    // -1: no tool change yet, unlike 0 at load.
    m.previousTool = -1;
    m.spindleState = 5;
    m.spindleReverse = 0;
    m.constantSpeed = 0;
    m.spindleSpeed = m.feed = m.cuttingSpeed = m.minSpindleSpeed = m.maxSpindleSpeed = 0.0;
    m.lastMoveRapid = 0;
    m.writtenX.clear();
    m.writtenZ.clear();
    m.frameCounter = 0.0;
    m.lastLineNumbered = 0;
    m.exportRun = 0;
    m.heldLine.clear();
    m.furtherText1.clear();
    m.templateActive = 0;
    m.templatesEnabled = 1;
    m.loopIndex = 0.0;
    m.textLines = m.textBytes = 0;
    m.textFull = 0;
}

// The old value is saved first, so nested guards restore correctly in turn.
ExportRunGuard::ExportRunGuard() : saved_(ModalState.exportRun) { ModalState.exportRun = 1; }
ExportRunGuard::~ExportRunGuard() { ModalState.exportRun = saved_; }

}  // namespace zarvento
