// HostFaults: armed failures and call counters.
#include "platform/core/host_faults.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "platform/core/process_state.h"

namespace zarvento {

namespace {
struct Armed {
    HRESULT code;
    int skip;
    int times;
};
// Every host call passes here: names are found by hash, without a string
// made for the lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
template <typename T>
using ByName = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;
ByName<Armed> armed;
ByName<int> calls;

// The counters last found, by where their names lay: a call site passes the
// same text at the same address every time, so most calls find their counter
// here without hashing the name. The text is compared all the same, so a name
// made at run time in a buffer that once held another is never miscounted.
// A name of 8 to 24 characters, nearly every one, is compared as three words
// kept beside its counter (the first, the middle and the last eight bytes,
// overlapping for the shorter ones), without a call out for the comparison.
struct RecentCall {
    std::array<std::uint64_t, 3> words{};
    std::size_t size = 0;
    const std::string* name = nullptr;
    int* count = nullptr;
};
constexpr int kRecentBits = 8;
std::array<RecentCall, std::size_t{1} << kRecentBits> recent{};
// Set by a test that runs a whole command: the command's own reset at its
// end must not take away what the test armed and counted.
bool heldThroughResets = false;

// The name's text as the words a recent call keeps; false for a length they
// do not cover, whose text is compared whole.
bool NameWords(std::string_view name, std::array<std::uint64_t, 3>& words) {
    const std::size_t n = name.size();
    if (n < 8 || n > 24) return false;
    std::memcpy(&words[0], name.data(), 8);
    std::memcpy(&words[1], name.data() + (n > 16 ? 8 : n - 8), 8);
    std::memcpy(&words[2], name.data() + n - 8, 8);
    return true;
}

// The counter found in the map (made at the name's first call) and kept in
// the recent slot.
int& CounterFromMap(std::string_view call, RecentCall& slot) {
    auto c = calls.find(call);
    if (c == calls.end()) c = calls.emplace(std::string(call), 0).first;
    // The map's nodes stay where they are until the counters are cleared.
    slot.size = call.size();
    if (!NameWords(call, slot.words)) slot.words = {};
    slot.name = &c->first;
    slot.count = &c->second;
    return c->second;
}

// The recent slot of the call's name: the one its address picks.
RecentCall& RecentSlot(std::string_view call) {
    // The address's bits mixed: names of one file lie side by side, and
    // those of two files some multiple of a power of two apart, which the
    // low bits alone would send to the same slot.
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(call.data())) * 0x9E3779B97F4A7C15ULL;
    return recent[static_cast<std::size_t>(mixed >> (64 - kRecentBits))];
}

// Raises the armed error for this call, if any; reached only while something is armed.
[[gnu::noinline]] void FailIfArmed(std::string_view call) {
    auto it = armed.find(call);
    if (it == armed.end()) return;
    if (it->second.skip > 0) {
        --it->second.skip;
        return;
    }
    const HRESULT code = it->second.code;
    if (--it->second.times <= 0) armed.erase(it);
    throw HostError(code, "host call " + std::string(call) + " failed");
}

// A call whose name is not among the recent words: its text compared with
// the slot's name, else counted through the map. Kept out of line, so that
// the common call saves no registers for it.
[[gnu::noinline]] void CheckSlowly(std::string_view call, RecentCall& slot) {
    const bool known = slot.count && *slot.name == call;
    ++(known ? *slot.count : CounterFromMap(call, slot));
    if (!armed.empty()) FailIfArmed(call);
}
}  // namespace

ZARVENTO_STATE_RESET {
    if (!heldThroughResets) HostFaults::Clear();
}

void HostFaults::HoldThroughResets(bool hold) { heldThroughResets = hold; }

void HostFaults::Arm(std::string call, HRESULT code, int skip, int times) {
    armed[std::move(call)] = Armed{code, skip, times};
}

void HostFaults::Clear() {
    armed.clear();
    calls.clear();
    recent.fill({});
}

void HostFaults::Check(std::string_view call) {
    RecentCall& slot = RecentSlot(call);
    std::array<std::uint64_t, 3> words;
    if (!slot.count || slot.size != call.size() || !NameWords(call, words)) return CheckSlowly(call, slot);
    if (((words[0] ^ slot.words[0]) | (words[1] ^ slot.words[1]) | (words[2] ^ slot.words[2])) != 0)
        return CheckSlowly(call, slot);
    ++*slot.count;
    if (!armed.empty()) FailIfArmed(call);
}

int HostFaults::TotalCalls() {
    int total = 0;
    for (const auto& [name, count] : calls) total += count;
    return total;
}

bool HostFaults::IsArmed(std::string_view call) { return armed.find(call) != armed.end(); }

int HostFaults::Calls(std::string_view call) {
    auto c = calls.find(call);
    return c == calls.end() ? 0 : c->second;
}

std::vector<std::string> HostFaults::CalledNames() {
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const auto& [name, count] : calls) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zarvento
