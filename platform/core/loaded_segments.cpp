/*
 * Lists the address ranges the loader mapped for the program and each loaded module, segment by
 * segment, through dl_iterate_phdr, and stops the whole walk once the visitor returns false.
 */
#include "platform/core/loaded_segments.h"

#include <link.h>

namespace zarvento {

using Visit = std::function<bool(const LoadedSegment&)>;

void ForEachLoadedSegment(const Visit& visit) {
    const Visit* target = &visit;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const Visit& call = **static_cast<const Visit**>(data);
            for (ElfW(Half) k = 0; k < info->dlpi_phnum; ++k) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[k];
                if (segment.p_type != PT_LOAD || segment.p_memsz == 0) continue;
                // Segment addresses are relative to the module's load base, so dlpi_addr is added
                // to get the address in this process.
                const std::uintptr_t first = info->dlpi_addr + segment.p_vaddr;
                if (!call({first, first + segment.p_memsz, info->dlpi_name ? info->dlpi_name : ""})) return 1;
            }
            return 0;
        },
        &target);
}

}  // namespace zarvento
