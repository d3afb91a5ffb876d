// The list of registered resets of process-wide state.
#include "platform/core/process_state.h"

#include <link.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarvento {

namespace {

using Reset = void (*)();

std::vector<Reset>& Resets() {
    static std::vector<Reset> resets;
    return resets;
}

using AddressRange = std::pair<std::uintptr_t, std::uintptr_t>;  // [first, end)

// The address ranges of every loaded module's segments, sorted. Only the
// modules' program headers are read: asking the loader which module holds
// each address (dladdr) searches that module's symbols every time, which
// for a library of thousands of symbols made unloading one a measurable part
// of a short run.
std::vector<AddressRange> LoadedSegments() {
    std::vector<AddressRange> ranges;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& out = *static_cast<std::vector<AddressRange>*>(data);
            for (ElfW(Half) k = 0; k < info->dlpi_phnum; ++k) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[k];
                if (segment.p_type != PT_LOAD || segment.p_memsz == 0) continue;
                const std::uintptr_t first = info->dlpi_addr + segment.p_vaddr;
                out.emplace_back(first, first + segment.p_memsz);
            }
            return 0;
        },
        &ranges);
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

void DropStateResetsOfUnloadedModules() {
    const std::vector<AddressRange> loaded = LoadedSegments();
    std::erase_if(Resets(), [&loaded](Reset r) { return !InSomeRange(loaded, reinterpret_cast<std::uintptr_t>(r)); });
}

}  // namespace zarvento
