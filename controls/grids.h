#pragma once
// Grids that suit a small screen and the keyboard.

class QTableView;

namespace controls {

// Sizes every column of `view` to its header and cells and lets `stretchColumn` take the
// remaining width (it shrinks first when the grid is narrow). Tab leaves the grid instead of
// walking its cells.
void fitGrid(QTableView* view, int stretchColumn);

}  // namespace controls
