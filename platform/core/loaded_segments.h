// The segments the loader mapped for the program and every module it loaded,
// read from their program headers. Which module holds an address is told by
// these ranges: dladdr also looks for the nearest symbol, a walk of every
// symbol of the module, which for a library of thousands of symbols is a
// measurable part of a short run.
#pragma once

#include <cstdint>
#include <functional>

namespace zarvento {

// One loaded segment: its addresses [first, end) and the name the loader gave
// its module (empty for the program itself).
struct LoadedSegment {
    std::uintptr_t first = 0, end = 0;
    const char* module = "";
};

// Calls `visit` for each loaded segment with a size, module by module, until
// it returns false.
void ForEachLoadedSegment(const std::function<bool(const LoadedSegment&)>& visit);

}  // namespace zarvento
