// The NC address words of the machine with their last written values and
// scaling factors: one process-wide table, filled from the post-processor
// description and consulted while template fields are written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvento {

class AddressTable {
public:
    struct Word {
        std::string name;
        double lastValue = 1e10;  // 100000.0 after a reset: nothing written yet
        std::string formula;      // scaling formula, empty by default
        double factor = 1.0;
    };

    // The table every template field writes through: made before any code
    // runs (no guard to pass on each of the thousands of fields a program has).
    static AddressTable& Global() { return global_; }

    // Appends a word unless one of that name exists; leading blanks, CR and LF
    // are not part of the name.
    void AddWord(std::string_view name);
    void SetFormula(std::string_view name, std::string formula);
    // Before a program is written: last values forgotten, factors recomputed
    // by the evaluator (a value of about zero leaves the factor at 1.0). A
    // formula the evaluator fails on leaves its words at 1.0 too, and is
    // listed in FailedFormulas until the next reset: the words would write
    // unscaled numbers, so no program may be made of them.
    int Reset(int mode, const std::function<bool(const std::string& formula, double& value)>& evaluate = {});

    // A scaling formula the last Reset could not evaluate: its text, the
    // words that have it ("X, Z") and why (the caller of Reset may fill it).
    struct FailedFormula {
        std::string formula;
        std::string words;
        std::string why;
    };
    const std::vector<FailedFormula>& FailedFormulas() const { return failedFormulas_; }
    std::vector<FailedFormula>& FailedFormulas() { return failedFormulas_; }
    // The longest word that ends the line (trailing blanks ignored) and begins
    // after start. It hands back its last value in value, stores the new value
    // times its factor (100000.0 for suffix 'f') and gives the scaled value.
    // Null when no word ends the line.
    const std::string* FindWord(std::string_view line, int& start, double& value, char suffix, double& scaled);
    // Where FindWord finds its word: the word's place in the table (npos:
    // none ends the line) and where its name begins in the line.
    struct WordPlace {
        std::size_t index = std::string::npos;
        int start = -1;
    };
    WordPlace LocateWord(std::string_view line, int start) const;
    // What FindWord does with the word it found, for a place LocateWord gave
    // while the names stood as they stand (NamesVersion unchanged).
    const std::string* TakeWord(std::size_t index, double& value, char suffix, double& scaled) {
        Word& word = words_[index];
        lastFound_ = index;
        const double newValue = value;
        value = word.lastValue;
        scaled = newValue * word.factor;
        word.lastValue = suffix == 'f' ? 100000.0 : scaled;
        return &word.name;
    }
    // Changes whenever the words' names may have changed (a word added, the
    // table replaced or cleared), so that a place located before stands while
    // it is the same. Tables share a version only as a copy and its source,
    // while their names are the same.
    std::uint64_t NamesVersion() const { return namesVersion_; }
    // The last written value of the word with exactly that name, or null.
    const double* LastValue(std::string_view name) const;
    // What a word now stands at as written (a field decides what it wrote).
    void SetLastValue(std::string_view name, double value);
    // The same for the word FindWord has just given (its name as given).
    void SetFoundLastValue(const std::string* found, double value) {
        // Nearly always the word FindWord gave last.
        if (lastFound_ < words_.size() && &words_[lastFound_].name == found) {
            words_[lastFound_].lastValue = value;
            return;
        }
        SetOtherFoundLastValue(found, value);
    }
    // Every word's last value forgotten (as after a reset, factors kept): the
    // next field of each writes, as after a move the words do not follow.
    void ForgetValues();
    void SaveValues();
    void RestoreValues();
    void Clear();

    const std::vector<Word>& Words() const { return words_; }
    // Puts back a table taken from Words() (its last values with it).
    void SetWords(std::vector<Word> words) {
        KeepMarkedTables();
        words_ = std::move(words);
        IndexWords();
    }

    // The table as it stands, to be put back as SetWords(Words()) would,
    // without copying every word: only the last values are kept, until the
    // words themselves change (a word added, a formula or a factor set, the
    // table replaced); then the whole table as it stood is kept. Marks live
    // on the stack and end in the reverse order of their making.
    class ValueMark {
    public:
        explicit ValueMark(AddressTable& table);
        ~ValueMark();
        ValueMark(const ValueMark&) = delete;
        ValueMark& operator=(const ValueMark&) = delete;

        // The table back as it stood at the mark.
        void Restore();

    private:
        friend class AddressTable;
        // Called before the words change otherwise than in their values.
        void KeepWhole(const std::vector<Word>& words);

        // The last values as they stood, in the table's buffer of the
        // mark's depth (made once, as a mark is made per block).
        std::vector<double>& Values() const { return table_.markValues_[depth_]; }

        AddressTable& table_;
        ValueMark* outer_;
        std::size_t depth_;
        std::vector<Word> whole_;
        bool keptWhole_ = false;
    };

private:
    static AddressTable global_;

    // SetFoundLastValue of a word other than the one found last.
    void SetOtherFoundLastValue(const std::string* found, double value);

    void KeepMarkedTables();
    // After the names changed: byLast_ and lastStart_ made anew.
    void IndexWords();

    std::vector<Word> words_;
    // The words by the last character of their names, each character's in
    // table order ('\0' for an empty name): byLast_[lastStart_[c]] up to
    // byLast_[lastStart_[c + 1]]. FindWord looks only at the words that can
    // end the line.
    std::vector<std::uint32_t> byLast_;
    std::array<std::uint32_t, 257> lastStart_{};
    std::vector<Word> saved_;
    std::vector<FailedFormula> failedFormulas_;
    std::size_t lastFound_ = 0;  // where FindWord found its last word
    std::uint64_t namesVersion_ = 0;
    ValueMark* mark_ = nullptr;  // the innermost live mark
    // The marks' last values, one buffer per depth of nesting.
    std::vector<std::vector<double>> markValues_;
};

}  // namespace zarvento
