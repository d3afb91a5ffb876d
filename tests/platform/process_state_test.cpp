// The registered resets of process-wide state: a reset whose code went with
// an unloaded module is dropped before it could be called; the others stay
// and keep running.
#include "platform/core/process_state.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zarvento {
namespace {

int ownResets = 0;
void CountOwnReset() { ++ownResets; }

TEST(ProcessStateTest, ResetsWhoseCodeIsGoneAreDroppedAndTheOthersStay) {
    // Pages no loaded module maps stand for the code of an unloaded module;
    // calling either would end the process.
    const long page = sysconf(_SC_PAGESIZE);
    void* gone = mmap(nullptr, static_cast<std::size_t>(page) * 2, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(gone, MAP_FAILED);
    RegisterStateReset(reinterpret_cast<void (*)()>(gone));
    RegisterStateReset(reinterpret_cast<void (*)()>(static_cast<char*>(gone) + page + 16));
    RegisterStateReset(&CountOwnReset);
    DropStateResetsOfUnloadedModules();
    ownResets = 0;
    ResetProcessState();
    EXPECT_EQ(ownResets, 1);
    // Dropping again keeps what is loaded.
    DropStateResetsOfUnloadedModules();
    ResetProcessState();
    EXPECT_EQ(ownResets, 2);
    munmap(gone, static_cast<std::size_t>(page) * 2);
}

}  // namespace
}  // namespace zarvento
