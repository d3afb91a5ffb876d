// The process-wide table of NC address words.
#include "nc/address_table.h"

#include <algorithm>
#include <cmath>

#include "platform/core/process_state.h"

namespace zarvento {

// Constant-initialized, so every template field can reach the table through Global() with no
// first-use guard.
constinit AddressTable AddressTable::global_;

// A process state reset empties the words, the saved copy and the failed formulas, and reindexes.
ZARVENTO_STATE_RESET { AddressTable::Global().Clear(); }

namespace {
// Only leading blanks, CR and LF are stripped; trailing characters stay part of the name.
std::string_view TrimLeadingBreaks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    return s;
}
}  // namespace

void AddressTable::AddWord(std::string_view name) {
    name = TrimLeadingBreaks(name);
    // A name already present is left as it is, with no reindex and nothing kept by live marks.
    for (const Word& w : words_)
        if (w.name == name) return;
    // Live marks take the whole table before the word count grows, since their value buffers match
    // the old count.
    KeepMarkedTables();
    words_.push_back(Word{std::string(name), 1e10, std::string(), 1.0});
    IndexWords();
}

void AddressTable::SetFormula(std::string_view name, std::string formula) {
    for (Word& w : words_)
        if (w.name == name) {
            KeepMarkedTables();
            w.formula = std::move(formula);
            return;
        }
}

// Factors change here, so live marks first keep the whole table. The mode is handed back
// unchanged.
int AddressTable::Reset(int mode, const std::function<bool(const std::string&, double&)>& evaluate) {
    KeepMarkedTables();
    failedFormulas_.clear();
    for (Word& w : words_) {
        w.lastValue = 100000.0;
        w.factor = 1.0;
        if (w.formula.empty() || !evaluate) continue;
        double v = 0.0;
        if (evaluate(w.formula, v)) {
            // A result within 1e-6 of zero, such as 0.0000005, leaves the factor at 1.0.
            if (std::fabs(v) > 0.000001) w.factor = v;
            continue;
        }
        // One METRIC statement gives its formula to all its words: one entry.
        const auto same = [&w](const FailedFormula& f) { return f.formula == w.formula; };
        // Words that fail on the same formula text share one entry. If X and then Z fail on the
        // same text, the entry's words read "X, Z".
        auto failed = std::find_if(failedFormulas_.begin(), failedFormulas_.end(), same);
        if (failed == failedFormulas_.end())
            failedFormulas_.push_back({w.formula, w.name, {}});
        else
            failed->words += ", " + w.name;
    }
    return mode;
}

const std::string* AddressTable::FindWord(std::string_view line, int& start, double& value, char suffix,
                                          double& scaled) {
    const WordPlace place = LocateWord(line, start);
    if (place.index == std::string::npos) return nullptr;
    start = place.start;
    return TakeWord(place.index, value, suffix, scaled);
}

AddressTable::WordPlace AddressTable::LocateWord(std::string_view line, int start) const {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.empty()) return {};
    const Word* best = nullptr;
    const auto last = static_cast<unsigned char>(line.back());
    // Only the bucket of words whose last character equals the line's last character is scanned.
    for (std::uint32_t k = lastStart_[last]; k < lastStart_[last + 1u]; ++k) {
        const Word& w = words_[byLast_[k]];
        if (w.name.empty() || w.name.size() > line.size()) continue;
        const std::size_t at = line.size() - w.name.size();
        // The cast keeps a negative start, such as -1, from being compared as a huge unsigned
        // value. The name must begin strictly after start.
        if (static_cast<long long>(at) <= start) continue;
        // The last characters are equal: the words looked at end in the line's.
        const std::size_t rest = w.name.size() - 1;
        if (line.substr(at, rest) != std::string_view(w.name).substr(0, rest)) continue;
        // Only a strictly longer name replaces the best, so among equal lengths the earliest in
        // table order wins. For words "X" and "AX" and the line "N10 AX", "AX" wins at 4.
        if (best == nullptr || w.name.size() > best->name.size()) best = &w;
    }
    if (best == nullptr) return {};
    return WordPlace{static_cast<std::size_t>(best - words_.data()), static_cast<int>(line.size() - best->name.size())};
}

const double* AddressTable::LastValue(std::string_view name) const {
    for (const Word& w : words_)
        if (w.name == name) return &w.lastValue;
    return nullptr;
}

void AddressTable::SetLastValue(std::string_view name, double value) {
    for (Word& w : words_)
        if (w.name == name) {
            w.lastValue = value;
            return;
        }
}

void AddressTable::SetOtherFoundLastValue(const std::string* found, double value) {
    for (Word& w : words_)
        if (&w.name == found) {
            w.lastValue = value;
            return;
        }
}

void AddressTable::ForgetValues() {
    for (Word& w : words_) w.lastValue = 100000.0;
}

void AddressTable::SaveValues() { saved_ = words_; }

void AddressTable::RestoreValues() {
    // An empty save does not wipe a filled table. With no save and no words, the assignment
    // changes nothing.
    if (!saved_.empty() || words_.empty()) {
        KeepMarkedTables();
        words_ = saved_;
        IndexWords();
    }
}

void AddressTable::Clear() {
    KeepMarkedTables();
    words_.clear();
    saved_.clear();
    failedFormulas_.clear();
    IndexWords();
}

namespace {
unsigned char LastOf(const AddressTable::Word& w) {
    return w.name.empty() ? '\0' : static_cast<unsigned char>(w.name.back());
}
}  // namespace

// A counting sort over last characters. For "X", "Z", "AX", lastStart_ at 'X' is 0 and at 'X'+1 is
// 2, and byLast_ becomes {0, 2, 1}.
void AddressTable::IndexWords() {
    // Shared by every table, so that a version is never met again.
    static std::uint64_t lastVersion = 0;
    namesVersion_ = ++lastVersion;
    lastStart_.fill(0);
    for (const Word& w : words_) ++lastStart_[LastOf(w) + 1u];
    for (std::size_t c = 1; c < lastStart_.size(); ++c) lastStart_[c] += lastStart_[c - 1];
    byLast_.resize(words_.size());
    std::array<std::uint32_t, 256> next{};
    std::copy(lastStart_.begin(), lastStart_.end() - 1, next.begin());
    for (std::size_t i = 0; i < words_.size(); ++i) byLast_[next[LastOf(words_[i])]++] = static_cast<std::uint32_t>(i);
}

void AddressTable::KeepMarkedTables() {
    // Each live mark, innermost first, keeps the table once before its words change.
    for (ValueMark* m = mark_; m != nullptr; m = m->outer_) m->KeepWhole(words_);
}

// The depth picks a reused buffer, so nested marks made per block do not allocate each time.
AddressTable::ValueMark::ValueMark(AddressTable& table)
    : table_(table), outer_(table.mark_), depth_(table.mark_ != nullptr ? table.mark_->depth_ + 1 : 0) {
    if (table.markValues_.size() <= depth_) table.markValues_.resize(depth_ + 1);
    std::vector<double>& values = Values();
    values.resize(table.words_.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = table.words_[i].lastValue;
    table.mark_ = this;
}

// The mark only unlinks itself; the table is put back only by Restore.
AddressTable::ValueMark::~ValueMark() { table_.mark_ = outer_; }

void AddressTable::ValueMark::KeepWhole(const std::vector<Word>& words) {
    // Only the first change is kept, since later ones no longer show the table as it stood at the
    // mark.
    if (keptWhole_) return;
    // Until now only last values changed: the words are those of the mark.
    whole_ = words;
    const std::vector<double>& values = Values();
    // Values may have moved since the mark, so the copy takes the mark's values back.
    for (std::size_t i = 0; i < whole_.size(); ++i) whole_[i].lastValue = values[i];
    keptWhole_ = true;
}

void AddressTable::ValueMark::Restore() {
    if (keptWhole_) {
        // SetWords also reindexes and lets outer marks keep the table first.
        table_.SetWords(whole_);
        return;
    }
    const std::vector<double>& values = Values();
    // This relies on the word count being unchanged since the mark, which KeepWhole ensures.
    for (std::size_t i = 0; i < values.size(); ++i) table_.words_[i].lastValue = values[i];
}

}  // namespace zarvento
