#pragma once
// The PC text screen as a pure model: 25 rows of 80 cells, the current
// attribute, the cursor with its pending column 81, rows 1 to 24 scrolling and
// row 25 fixed. No OS calls: the terminal layer draws this model.
#include <cstdint>

#include "console/bytes.h"

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;
constexpr int pending_col = 81;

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
// key line off, the redirected output's column count at 1.
void reset_screen();

void clear_screen();
void set_colour(int fg, int bg);      // failure 5 outside fg 0-31, bg 0-15
void move_cursor(int row, int col);   // failure 5 outside row 1-25, col 1-80
                                      // (row 25 refused while the key line is on)

// Program text. With standard output redirected these go to
// console_hooks.text_out instead of the screen (see redirected_output.h).
void put_text(const Bytes& s);
void put_line(const Bytes& s);
void line_end();                      // as put_line of the empty text

// For line entry: these always act on the screen, redirected or not, except
// put_prompt, which is program text.
void put_prompt(const Bytes& s);      // as put_text without the fit rule
void echo_line_end();
void put_glyphs(const Bytes& s);      // every byte a glyph, no fit rule
void cursor_back();                   // one cell back, from column 1 to 80 above
void show_cursor(CursorShape shape);
void sound_bell();
void toggle_key_line();
