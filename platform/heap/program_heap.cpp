#include "platform/heap/program_heap.h"

#if ZARVENTO_MIMALLOC
#include <mimalloc.h>
#endif

namespace zarvento {

#if ZARVENTO_MIMALLOC
namespace {

// The loader runs a program's pre-initialisers before any library's
// initialiser, and so before the process's first allocation: the heap's
// first segment is then reserved for large pages like every later one. Set
// in main, the option came too late for it: the libraries' initialisers had
// already touched its first 2 MiB in small pages, about a hundred faults that
// every job paid (a sixth of a 1,000-segment job's time).
void TakeLargePagesFromTheStart(int, char**, char**) { mi_option_enable(mi_option_large_os_pages); }

using PreInitialiser = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] const PreInitialiser kTakeLargePages = TakeLargePagesFromTheStart;

}  // namespace
#endif

void SetUpProgramHeap() {
#if ZARVENTO_MIMALLOC
    // Read when a segment is reserved, so every segment after this call asks
    // for large pages (transparent huge pages on Linux, by madvise). Already
    // set before the first allocation in a program that links this library.
    mi_option_enable(mi_option_large_os_pages);
#endif
}

}  // namespace zarvento
