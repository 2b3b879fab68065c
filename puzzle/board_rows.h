#pragma once
// The rows of the normal board grid, as the neighbour rule of bottles sees them:
// rows are filled in board order and the first (count mod rows) rows hold one more.

namespace game {

// 1 when count <= lo, 3 when count > hi, otherwise 2.
int GetRowKind(int count, int lo, int hi);

struct RowNeighbours {
    int left = -1;  // -1: none in the row
    int right = -1;
};

// Both absent outside 0 <= index < count or without rows.
RowNeighbours GetRowNeighbours(int count, int rows, int index);

}  // namespace game
