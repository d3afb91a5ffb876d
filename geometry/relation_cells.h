// RelationCells: the cells of a contour's unit-relation matrix that have been
// set, kept by row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zarvento {

// A gap joins a unit to its neighbours, so a row (a unit) nearly always holds
// two cells at most: those are kept in the row itself, and any further ones
// of the row beside the rows, by key. A cell is so found and set without a
// search, and without a node made for it.
class RelationCells {
public:
    // Rows (and columns) 0 to size - 1, all 0.
    explicit RelationCells(int size) : rows_(static_cast<std::size_t>(std::max(size, 0))) {}

    // Row and column are below the size (the contour checks them). Inline:
    // the builder asks for a cell at every join.
    int Get(int i, int j) const {
        const Row& row = rows_[static_cast<std::size_t>(i)];
        if (row.column[0] == j) return row.value[0];
        if (row.column[1] == j) return row.value[1];
        return more_.empty() ? 0 : GetAside(i, j);
    }
    // 0 clears the cell.
    void Set(int i, int j, int value) {
        Row& row = rows_[static_cast<std::size_t>(i)];
        for (int k = 0; k < 2; ++k)
            if (row.column[k] == j) {
                row.value[k] = value;
                if (value == 0) row.column[k] = -1;
                return;
            }
        SetNotInRow(row, i, j, value);
    }
    // Calls visit(i, j, value) for every cell that is not 0, row by row and
    // along each row.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        std::vector<std::pair<int, int>> row;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            row.clear();
            for (int k = 0; k < 2; ++k)
                if (rows_[i].column[k] >= 0) row.emplace_back(rows_[i].column[k], rows_[i].value[k]);
            for (auto more = more_.lower_bound(Key(static_cast<int>(i), 0));
                 more != more_.end() && (more->first >> 32) == i; ++more)
                row.emplace_back(static_cast<int>(more->first & 0xFFFFFFFFu), more->second);
            std::sort(row.begin(), row.end());
            for (const auto& [j, value] : row) visit(static_cast<int>(i), j, value);
        }
    }

private:
    // Two cells of the row, each a column (-1 for none) and its value (not 0).
    struct Row {
        std::int32_t column[2] = {-1, -1};
        std::int32_t value[2] = {0, 0};
    };
    int GetAside(int i, int j) const;
    // Sets a cell the row does not hold in itself.
    void SetNotInRow(Row& row, int i, int j, int value);
    static std::uint64_t Key(int i, int j) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)) << 32 | static_cast<std::uint32_t>(j);
    }

    std::vector<Row> rows_;
    // The cells of the rows that hold more than two, past the two in the row.
    std::map<std::uint64_t, int> more_;
};

}  // namespace zarvento
