// The list of registered resets of process-wide state.
#include "platform/core/process_state.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/loaded_segments.h"
#include "platform/core/scope_guard.h"

namespace zarvento {

namespace {

using Reset = void (*)();

std::vector<Reset>& Resets() {
    static std::vector<Reset> resets;
    return resets;
}

// The sanitizers' leak check must see every object freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
constexpr bool kSanitizedBuild = __has_feature(address_sanitizer) || __has_feature(leak_sanitizer);
#else
constexpr bool kSanitizedBuild = false;
#endif

bool commandEndsProcess = false;
bool resettingAtExit = false;

using AddressRange = std::pair<std::uintptr_t, std::uintptr_t>;  // [first, end)

// The address ranges of every loaded module's segments, sorted.
std::vector<AddressRange> LoadedSegments() {
    std::vector<AddressRange> ranges;
    ForEachLoadedSegment([&ranges](const LoadedSegment& segment) {
        ranges.emplace_back(segment.first, segment.end);
        return true;
    });
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

bool InSomeRange(const std::vector<AddressRange>& ranges, std::uintptr_t address) {
    // The last range that starts at or before the address.
    auto after = std::upper_bound(ranges.begin(), ranges.end(), AddressRange{address, UINTPTR_MAX});
    return after != ranges.begin() && address < std::prev(after)->second;
}

}  // namespace

void RegisterStateReset(Reset reset) { Resets().push_back(reset); }

void ResetProcessState() {
    // A reset registers none; the list stays as it is while it runs.
    const std::vector<Reset> resets = Resets();
    for (Reset r : resets) r();
}

void SetCommandEndsProcess(bool ends) { commandEndsProcess = ends; }

bool CommandEndsProcess() { return commandEndsProcess; }

void ResetProcessStateAtExit() {
    const auto atExit = SetForScope(resettingAtExit, !kSanitizedBuild);
    ResetProcessState();
}

bool ResettingAtExit() { return resettingAtExit; }

void DropStateResetsOfUnloadedModules() {
    const std::vector<AddressRange> loaded = LoadedSegments();
    std::erase_if(Resets(), [&loaded](Reset r) { return !InSomeRange(loaded, reinterpret_cast<std::uintptr_t>(r)); });
}

}  // namespace zarvento
