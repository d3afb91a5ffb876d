// The registered resets of process-wide state: a reset whose code went with
// an unloaded module is dropped before it could be called; the others stay
// and keep running.
#include "platform/core/process_state.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "test_support.h"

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

// What the process's last resets leave to its end: objects of memory alone,
// never destroyed there, yet no longer reachable; a sanitizer build frees
// them all the same, so that its leak check sees the rest.
int destroyed = 0;
struct Counted {
    ~Counted() { ++destroyed; }
};
std::unique_ptr<Counted> owned;
std::vector<std::unique_ptr<Counted>> held;
bool sawAtExit = false;
void DropHeld() {
    sawAtExit = ResettingAtExit();
    DropOrLeave(owned);
    ClearOrLeave(held);
}

TEST(ProcessStateTest, TheLastResetsLeaveMemoryOnlyObjectsToTheProcessEnd) {
    RegisterStateReset(&DropHeld);
    struct Case {
        bool atExit;
        int destroyed;  // of the two objects
    };
    for (const Case c : {Case{false, 2}, Case{true, test::kSanitizedBuild ? 2 : 0}}) {
        owned = std::make_unique<Counted>();
        held.push_back(std::make_unique<Counted>());
        destroyed = 0;
        c.atExit ? ResetProcessStateAtExit() : ResetProcessState();
        EXPECT_EQ(sawAtExit, c.atExit && !test::kSanitizedBuild);
        EXPECT_FALSE(ResettingAtExit());
        EXPECT_EQ(owned, nullptr);
        EXPECT_TRUE(held.empty());
        EXPECT_EQ(destroyed, c.destroyed) << "at exit: " << c.atExit;
    }
}

}  // namespace
}  // namespace zarvento
