#pragma once
// The PC text screen's size: 25 rows of 80 columns, and the pending column 81
// where the cursor stands after a glyph in column 80; its tab stops.
constexpr int screen_rows = 25;
constexpr int screen_cols = 80;
constexpr int pending_col = 81;

// A tab stop stands at every eighth column, 9, 17 and so on to the pending
// column: a tab in col goes on to the first stop after it.
constexpr int tab_stop_after(int col) { return ((col - 1) / 8 + 1) * 8 + 1; }
