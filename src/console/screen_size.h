#pragma once
// The PC text screen's size: 25 rows of 80 columns, and the pending column 81
// where the cursor stands after a glyph in column 80.
constexpr int screen_rows = 25;
constexpr int screen_cols = 80;
constexpr int pending_col = 81;
