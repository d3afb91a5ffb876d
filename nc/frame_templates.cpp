// The process-wide frame templates and built-in texts.
#include "nc/frame_templates.h"

#include <algorithm>

#include "platform/core/process_state.h"

namespace zarvento {

namespace {
// The map owns each template, keyed by kind; std::less<> lets Find and Set look a string_view up
// without building a string.
std::map<std::string, std::unique_ptr<CycleCodeLists>, std::less<>>& Slots() {
    static std::map<std::string, std::unique_ptr<CycleCodeLists>, std::less<>> slots;
    return slots;
}

// The kinds found last and their templates: a dense path asks for a few
// kinds (a rapid move and a feed move) block after block. Every change of
// the templates forgets them.
struct FoundKinds {
    static constexpr std::size_t kSize = 4;
    std::array<std::string, kSize> kinds;
    std::array<const CycleCodeLists*, kSize> templates{};
    std::size_t count = 0;
    std::size_t next = 0;  // the entry a new kind takes
    std::size_t last = 0;  // the entry found last, asked first
};

FoundKinds& Found() {
    static FoundKinds found;
    return found;
}

void ForgetLastFound() {
    FoundKinds& found = Found();
    // Only the counters are reset: the stale kinds and pointers stay in the arrays, but with count
    // 0 Find never reads them.
    found.count = 0;
    found.next = 0;
    found.last = 0;
}
}  // namespace

ZARVENTO_STATE_RESET {
    FrameTemplates::Clear();
    BuiltInFrameTexts::Global() = BuiltInFrameTexts{};
}

bool FrameTemplates::IsKindName(std::string_view kind) {
    for (std::string_view k : kKindNames)
        if (k == kind) return true;
    return false;
}

const CycleCodeLists* FrameTemplates::Find(std::string_view kind) {
    FoundKinds& found = Found();
    // The entry found last is asked first, so a run of blocks of one kind costs one string
    // comparison.
    if (found.count > 0 && found.kinds[found.last] == kind) return found.templates[found.last];
    for (std::size_t i = 0; i < found.count; ++i) {
        if (i == found.last || found.kinds[i] != kind) continue;
        found.last = i;
        return found.templates[i];
    }
    // A kind with no template is cached too, as a null pointer, so a later miss skips the map.
    // Entries are replaced round-robin: with kSize 4, the fifth new kind overwrites entry 0.
    const auto it = Slots().find(kind);
    const CycleCodeLists* templ = it == Slots().end() ? nullptr : it->second.get();
    found.kinds[found.next].assign(kind);
    found.templates[found.next] = templ;
    found.last = found.next;
    found.next = (found.next + 1) % FoundKinds::kSize;
    found.count = std::min(found.count + 1, FoundKinds::kSize);
    return templ;
}

bool FrameTemplates::Set(std::string_view kind, std::unique_ptr<CycleCodeLists> templ) {
    if (!IsKindName(kind)) return false;
    // The cache is dropped before the map changes, since a cached pointer may be to a template
    // being replaced or erased, or a cached null may now have a template.
    ForgetLastFound();
    // A null template erases the kind's entry; erasing a kind with none still returns true.
    if (templ)
        Slots()[std::string(kind)] = std::move(templ);
    else if (const auto it = Slots().find(kind); it != Slots().end())
        Slots().erase(it);
    return true;
}

void FrameTemplates::Clear() {
    ForgetLastFound();
    Slots().clear();
}

BuiltInFrameTexts& BuiltInFrameTexts::Global() {
    static BuiltInFrameTexts texts;
    return texts;
}

void BuiltInFrameTexts::ApplyOlderLayoutKeys(const std::string& stringInit, const std::string& codeSynchron,
                                             const std::string& formatT, const std::string& stringOffset) {
    const BuiltInFrameTexts defaults;
    // Empty init and tool-call texts fall back to the defaults, an empty sync code keeps the
    // current one, and the offset text is taken even when empty.
    startText = stringInit.empty() ? defaults.startText : stringInit;
    if (!codeSynchron.empty()) syncCode = codeSynchron;
    toolCallFormat = formatT.empty() ? defaults.toolCallFormat : formatT;
    toolOffsetText = stringOffset;
}

}  // namespace zarvento
