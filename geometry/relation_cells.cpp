// RelationCells: the cells beside the rows.
#include "geometry/relation_cells.h"

namespace zarvento {

int RelationCells::GetAside(int i, int j) const {
    const auto more = more_.find(Key(i, j));
    return more == more_.end() ? 0 : more->second;
}

void RelationCells::SetNotInRow(Row& row, int i, int j, int value) {
    // It may lie beside the row; a new one takes a free place in the row
    // before it goes there.
    if (!more_.empty()) {
        const auto more = more_.find(Key(i, j));
        if (more != more_.end()) {
            if (value == 0)
                more_.erase(more);
            else
                more->second = value;
            return;
        }
    }
    if (value == 0) return;
    for (int k = 0; k < 2; ++k)
        if (row.column[k] < 0) {
            row.column[k] = j;
            row.value[k] = value;
            return;
        }
    more_.emplace(Key(i, j), value);
}

}  // namespace zarvento
