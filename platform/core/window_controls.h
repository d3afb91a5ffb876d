// The host's window controls made since the process started, by kind: a
// batch job makes none of them, and its tests count them to hold it to that.
#pragma once

#include <cstddef>

namespace zarvento {

enum class WindowControlKind { Tree, List };

// Called by each control as it is made (a copy included).
void NoteWindowControlMade(WindowControlKind kind);
// How many of that kind were made so far. Only counted up, never put back
// (no reset): what is read is a difference.
std::size_t WindowControlsMade(WindowControlKind kind);

}  // namespace zarvento
