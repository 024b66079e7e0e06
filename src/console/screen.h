#pragma once
// The PC text screen as a pure model: 25 rows of 80 cells, the current
// attribute, the cursor with its pending column 81, rows 1 to 24 scrolling and
// row 25 fixed, and the key line on row 25. No OS calls: a back end draws
// this model.
#include <cstdint>

#include "console/bytes.h"
#include "console/screen_size.h"

struct Cell {
    std::uint8_t code = 32;
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { hidden, underline, half_block };

struct ScreenState {
    Cell cells[screen_rows][screen_cols];  // [row - 1][col - 1]
    std::uint8_t attr = 0x07;              // current attribute: blink, bg, fg
    int row = 1;                           // 1..25
    int col = 1;                           // 1..81, 81 the pending column
    CursorShape shape = CursorShape::hidden;
    bool key_line = false;                 // row 25 shows the key line
    // Every cell is a space in this attribute, or -1 when that is not known:
    // clearing such a screen again changes nothing. Cells are written through
    // the functions here (and the key line's) only, which keep it true.
    int blank_in = 0x07;
    unsigned long bells = 0;               // console bells sounded so far
};

extern ScreenState screen;

// Back to the state at start: blank cells in 7 on 0, cursor at 1,1 hidden,
// key line off.
void reset_screen();

void clear_screen();
// Failure 5 outside fg 0-31, bg 0-15.
[[noreturn]] void refuse_colour();
inline void set_colour(int fg, int bg) {
    if (fg < 0 || fg > 31 || bg < 0 || bg > 15) refuse_colour();
    // Backgrounds 8 to 15 cannot show and never blink: they show as 0 to 7.
    screen.attr = static_cast<std::uint8_t>((fg >= 16 ? 0x80 : 0) | (bg % 8) << 4 | fg % 16);
}
void move_cursor(int row, int col);   // failure 5 outside row 1-25, col 1-80
                                      // (row 25 refused while the key line is on)

// Program text on the screen (program_text.h routes it here or to the
// redirected output): the bytes at the cursor, bytes below 32 acting as the
// PC's console does. With the fit rule a text that does not fit into the rest
// of the row starts on the next one; then_line_end ends the line after it.
void write_screen_text(const Bytes& s, bool fit_rule, bool then_line_end);

// For line entry: these always act on the screen, redirected or not.
void echo_line_end();
void put_glyphs(const Bytes& s);      // every byte a glyph, no fit rule
void cursor_back();                   // one cell back, from column 1 to 80 above
void show_cursor(CursorShape shape);
void sound_bell();

// The key line on row 25: ten 8-column fields numbered 1 to 10, shown while
// screen.key_line is on. Line entry switches it with Ctrl+T.
void toggle_key_line();
// At the program's end: a key line that is on goes off and row 25 is blanked.
void end_key_line();
