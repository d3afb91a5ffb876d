// Object registry: an open-addressed table of addresses, so that registering
// and removing many contours stays linear. Every contour and every NC frame's
// path passes here twice, so a look-up is a multiplication and a short probe
// rather than a node of a general hash set.
#include "geometry/object_registry.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/messages.h"
#include "platform/core/process_state.h"

namespace zarvento {

namespace {

// A set of addresses with linear probing in a table of a power of two
// slots, at most half of them full; an empty slot holds null, and the null
// address itself, never a live object's, is kept aside. Removal moves the
// later members of the run back, so no slot is left marked as removed.
class AddressSet {
public:
    bool Insert(const void* p) {
        if (!p) return !std::exchange(holdsNull_, true);
        if (2 * (count_ + 1) > slots_.size()) Grow();
        std::size_t i = Home(p);
        while (slots_[i]) {
            if (slots_[i] == p) return false;
            i = (i + 1) & mask_;
        }
        slots_[i] = p;
        ++count_;
        return true;
    }

    bool Erase(const void* p) {
        if (!p) return std::exchange(holdsNull_, false);
        if (count_ == 0) return false;
        std::size_t i = Home(p);
        while (slots_[i] != p) {
            if (!slots_[i]) return false;
            i = (i + 1) & mask_;
        }
        // Close the hole: a later member of the run whose home does not lie
        // cyclically in (hole, its slot] moves into it.
        for (std::size_t j = (i + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j]);
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = nullptr;
        --count_;
        return true;
    }

    bool Contains(const void* p) const {
        if (!p) return holdsNull_;
        if (count_ == 0) return false;
        for (std::size_t i = Home(p); slots_[i]; i = (i + 1) & mask_)
            if (slots_[i] == p) return true;
        return false;
    }

    std::size_t Size() const { return count_ + (holdsNull_ ? 1 : 0); }

    void clear() { *this = AddressSet(); }

private:
    // Fibonacci hashing: the top bits of the address times the golden ratio.
    std::size_t Home(const void* p) const {
        const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void Grow() {
        std::vector<const void*> old(slots_.empty() ? std::size_t{64} : 2 * slots_.size(), nullptr);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        shift_ = 64;
        for (std::size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
        for (const void* p : old) {
            if (!p) continue;
            std::size_t i = Home(p);
            while (slots_[i]) i = (i + 1) & mask_;
            slots_[i] = p;
        }
    }

    std::vector<const void*> slots_;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 64;
    bool holdsNull_ = false;
};

// Made before every other static of the program or library it is linked
// into, and so torn down after all of them: statics that still hold contours
// at the end unregister them as they go.
AddressSet registry __attribute__((init_priority(101)));

AddressSet& Registry() { return registry; }

}  // namespace

// At the process's last resets it still holds the plan's contours, which are
// left to the process's end as they are.
ZARVENTO_STATE_RESET { ClearOrLeave(Registry()); }

void RegisterObject(const void*, const void* object) {
    if (!Registry().Insert(object)) ShowMessageBox("Object dublicate");
}

void UnregisterObject(const void*, const void* object) {
    if (!Registry().Erase(object)) ShowMessageBox("Object not exist");
}

bool IsObjectRegistered(const void* object) { return Registry().Contains(object); }

std::size_t RegisteredObjectCount() { return Registry().Size(); }

}  // namespace zarvento
