// CycleListTexts: the texts of a list parameter's entries, read and written as
// an array of kEntries texts that are all empty at first. Room is taken only
// as far as an entry is written: a cycle has 40 parameter slots and most
// have no list, and every slot's texts were made, copied and destroyed with
// each copy of a cycle.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/exception.h"
#include "platform/core/check.h"

namespace zarvento {

class CycleListTexts {
public:
    static constexpr std::size_t kEntries = 20;

    std::string& operator[](std::size_t i) {
        // The callers read and write entries below the list's limit only.
        if (ZARVENTO_NEVER(i >= kEntries)) throw Exception(BrokenInvariantText("CycleListTexts"));
        if (i >= texts_.size()) texts_.resize(i + 1);
        return texts_[i];
    }
    const std::string& operator[](std::size_t i) const {
        static const std::string kUnwritten;
        if (ZARVENTO_NEVER(i >= kEntries)) throw Exception(BrokenInvariantText("CycleListTexts"));
        return i < texts_.size() ? texts_[i] : kUnwritten;
    }
    // Every entry takes the text, as std::array::fill gives it.
    void fill(const std::string& text) { texts_.assign(text.empty() ? 0 : kEntries, text); }
    static constexpr std::size_t size() { return kEntries; }

private:
    std::vector<std::string> texts_;
};

}  // namespace zarvento
