// The counts of the window controls made.
#include "platform/core/window_controls.h"

#include <array>
#include <atomic>

namespace zarvento {

namespace {

// One counter per WindowControlKind, indexed by the enumerator's value (Tree 0, List 1); a further
// kind would need the array grown past 2.
std::array<std::atomic<std::size_t>, 2> made{};

std::atomic<std::size_t>& Count(WindowControlKind kind) { return made[static_cast<std::size_t>(kind)]; }

}  // namespace

// Relaxed order is enough: each counter is read only as a running total and orders no other
// memory.
void NoteWindowControlMade(WindowControlKind kind) { Count(kind).fetch_add(1, std::memory_order_relaxed); }

std::size_t WindowControlsMade(WindowControlKind kind) { return Count(kind).load(std::memory_order_relaxed); }

}  // namespace zarvento
