/*
 * Sorts a bottle count into three kinds and finds the left and right neighbours of a bottle by
 * walking the rows until one ends past its index.
 */
#include "puzzle/board_rows.h"

namespace game {

int GetRowKind(int count, int lo, int hi) {
    if (count <= lo)
        return 1;
    if (count > hi)
        return 3;
    return 2;
}

RowNeighbours GetRowNeighbours(int count, int rows, int index) {
    RowNeighbours result;
    if (index < 0 || index >= count || rows <= 0)
        return result;
    int start = 0;
    for (int r = 0; r < rows; ++r) {
        // 7 bottles in 3 rows make rows of 3, 2 and 2, so index 3 starts the second row and has
        // only 4 beside it.
        const int end = start + count / rows + (r < count % rows ? 1 : 0);
        if (index < end) {
            if (index - 1 >= start)
                result.left = index - 1;
            if (index + 1 < end)
                result.right = index + 1;
            return result;
        }
        start = end;
    }
    return result;
}

}  // namespace game
