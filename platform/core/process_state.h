// Process-wide state of the system is gathered per subsystem; each owner
// registers a reset so that tests (and a new document) start clean.
#pragma once

#include <memory>
#include <utility>

namespace zarvento {

// Registers a reset that ResetProcessState runs. Call it from a static
// initialiser of the owning file (see ZARVENTO_STATE_RESET): a file the
// linker leaves out has no state to reset.
void RegisterStateReset(void (*reset)());

// Runs every registered reset, in registration order.
void ResetProcessState();

// Says that the process ends once the command under way is done (the
// command-line program running one command); off by default, so that tests,
// benchmarks and scripts running commands in one process tear down in full.
void SetCommandEndsProcess(bool ends);
bool CommandEndsProcess();

// Runs every registered reset as the process's last: what a reset would only
// give back to the heap (objects in memory alone) it may leave to the
// process's end, which takes it back whole; everything else it does as
// always (folders and locks removed, files written). A sanitizer build frees
// everything, so its leak check still sees what was left.
void ResetProcessStateAtExit();

// Whether the resets under way are the process's last ones.
bool ResettingAtExit();

// Lets go of `owner`'s object: destroyed, or, in the process's last resets,
// handed over to the process's end undestroyed. For objects whose
// destructors touch memory alone.
template <class T>
void DropOrLeave(std::unique_ptr<T>& owner) {
    if (ResettingAtExit())
        static_cast<void>(owner.release());
    else
        owner.reset();
}

// Empties the container `value`: cleared, or, in the process's last resets,
// its contents handed over to the process's end unfreed.
template <class T>
void ClearOrLeave(T& value) {
    if (ResettingAtExit()) static_cast<void>(new T(std::move(value)));
    value.clear();
}

// Drops the resets whose code no longer lies in any loaded module: a library
// module that was unloaded took its state with it.
void DropStateResetsOfUnloadedModules();

}  // namespace zarvento

#define ZARVENTO_CONCAT_INNER(a, b) a##b
#define ZARVENTO_CONCAT(a, b) ZARVENTO_CONCAT_INNER(a, b)
// ZARVENTO_STATE_RESET { body } registers body as a reset of this file's state.
#define ZARVENTO_STATE_RESET                                                                \
    static void ZARVENTO_CONCAT(zarventoReset_, __LINE__)();                                \
    static const bool ZARVENTO_CONCAT(zarventoResetRegistered_, __LINE__) =                 \
        (::zarvento::RegisterStateReset(&ZARVENTO_CONCAT(zarventoReset_, __LINE__)), true); \
    static void ZARVENTO_CONCAT(zarventoReset_, __LINE__)()
