#pragma once
// Grids that suit a small screen and the keyboard.

class QTableView;

namespace controls {

// The light green of the program's grid headers and status bar.
inline constexpr auto kMoneyGreen = "#C0DCC0";

// Sizes every column of `view` to its header and cells and lets `stretchColumn` take the
// remaining width (it shrinks first when the grid is narrow). Tab leaves the grid instead of
// walking its cells.
void fitGrid(QTableView* view, int stretchColumn);

}  // namespace controls
